// "Exporta produtos": the store, the order and the price option chosen and
// remembered, the chosen store's prices in the snapshot, and the library
// asked for the product table in that order.
#include "DemoDesk.h"
#include "database/UVeskConst.h"
#include "inquiries/UPesqExpTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Every test gets its own settings folder and a copy of the fake library named libleiautex.so in
// the desk's folder; the fake writes each call it receives to leiautex-calls.log there.
class ProductTableExport : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The remembered choices live in this test's own folder.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        // FAKE_LEIAUTEX names the fake library file that is copied in; if the copy fails, the test
        // stops here.
        ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_LEIAUTEX), QDir(desk.dir()).filePath(QStringLiteral("libleiautex.so"))));
    }

    // Returns what the fake library logged, or an empty string when the log does not exist because
    // the library was never called.
    QString calls() const
    {
        QFile f(QDir(desk.dir()).filePath(QStringLiteral("leiautex-calls.log")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Opens the settings under the same organisation and application names the screen uses, so a
    // test can read or seed the remembered choices.
    static QSettings choices()
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("BRANNOX"), UVeskConst::DistributorShortName);
    }

    // Declared before desk, so the settings folder is created first and is removed only after the
    // desk has been destroyed.
    QTemporaryDir settings;
    DemoDesk desk;
};

} // namespace

TEST_F(ProductTableExport, TheChosenStoresPricesGoToTheLibraryAndTheChoicesAreRemembered)
{
    int store = 0;
    QString storeCode;
    {
        TfrmPesqExpTab screen(*desk.dm, *desk.engine, desk.ui);
        screen.show();
        // First use on this computer: code order, the first store, no price
        // computation.
        EXPECT_TRUE(screen.radCodigo->isChecked());
        EXPECT_FALSE(screen.chkCalclista->isChecked());
        ASSERT_GT(screen.cbxClient->count(), 1);
        EXPECT_EQ(screen.cbxClient->currentIndex(), 0);

        // Picks the second store and description order instead of the defaults checked above.
        screen.cbxClient->setCurrentIndex(1);
        screen.radDescricao->setChecked(true);
        // The store's id comes from the item data and its code from the first word of the item
        // text; both are compared after the screen has gone.
        store = screen.cbxClient->currentData().toInt();
        storeCode = screen.cbxClient->currentText().section(u' ', 0, 0);
        screen.exportPressed();
    }
    EXPECT_TRUE(desk.ui.errors.isEmpty()) << desk.ui.errors.join(u'\n').toStdString();
    // One call is expected, and the description order shows up in it as "order by pro_descri".
    EXPECT_EQ(calls(), QStringLiteral("ShowFrmLeiautex 1,7,1,0 | order by pro_descri,0\n"));
    // Every priced product of the catalogue, at that store's prices.
    EXPECT_GT(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_PCACHE")).toInt(), 100);
    // NOT > 0 also matches NULL prices, so a count of 0 means every cached row has a positive net
    // price.
    EXPECT_EQ(desk.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_PCACHE WHERE NOT PCA_ITP_VLRLIQ > 0")).toInt(), 0);
    // DISTINCT leaves a single store code only when every row was priced for the chosen store.
    EXPECT_EQ(desk.scalar(QStringLiteral("SELECT GROUP_CONCAT(DISTINCT PCA_CLI_CODEXT) FROM TPD_PCACHE")).toString(), storeCode);

    TfrmPesqExpTab again(*desk.dm, *desk.engine, desk.ui);
    again.show();
    EXPECT_TRUE(again.radDescricao->isChecked());
    EXPECT_EQ(again.cbxClient->currentData().toInt(), store);
    // Description order is remembered as "D"; the next test seeds code order as "C".
    EXPECT_EQ(choices().value(QStringLiteral("ExpPro_Ordena")).toString(), QStringLiteral("D"));
}

TEST_F(ProductTableExport, AStoreThatNoLongerExistsLeavesTheFirstAndNoStoreExportsNothing)
{
    {
        QSettings s = choices();
        // 987654 is a store id that is not in the list, so the screen falls back to index 0 while
        // still taking the seeded order and price option.
        s.setValue(QStringLiteral("ExpPro_CliIdenti"), 987654);
        s.setValue(QStringLiteral("ExpPro_Ordena"), QStringLiteral("C"));
        s.setValue(QStringLiteral("ExpPro_CalculaPreco"), true);
    }
    TfrmPesqExpTab screen(*desk.dm, *desk.engine, desk.ui);
    screen.show();
    EXPECT_EQ(screen.cbxClient->currentIndex(), 0);
    EXPECT_TRUE(screen.radCodigo->isChecked());
    EXPECT_TRUE(screen.chkCalclista->isChecked());

    // Index -1 leaves no store selected, so the export stops with a warning and the library is
    // never called.
    screen.cbxClient->setCurrentIndex(-1);
    screen.exportPressed();
    EXPECT_EQ(desk.ui.warnings, QStringList{QStringLiteral("Selecione uma loja !")});
    EXPECT_TRUE(calls().isEmpty());
}
