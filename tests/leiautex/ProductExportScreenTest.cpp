// The library's product export screen: it starts by itself, writes the
// product table into its folder, offers it for saving and closes.
#include "LayoutFixture.h"
#include "common/Clock.h"
#include "leiautex/UExpPro.h"
#include "support/ScriptedInteraction.h"

#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::leiautex;
using namespace vesk::test;

namespace {

// Fixture with two snapshot rows and a products export layout. Its three item fields cover columns
// 1-6, 7-20 and 21-28, and the separator is a comma, so each row is written as a 28-character
// record.
class ProductExportScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The rows go in with 200 first, so the 100-before-200 order in kTable can only come from
        // the order clause passed to the screen.
        db.exec(QStringLiteral("INSERT INTO TPD_PCACHE (PCA_PRO_CODEXT, PCA_PRO_DESCRI, PCA_ITP_VLRLIQ, PCA_UNI_CODEXT, "
                               "PCA_CPG_CODEXT, PCA_CLI_CODEXT, PCA_DATCRI) VALUES "
                               "('200', 'DIPIRONA 500MG', 2.976, 'U01', '030', '0042', '2026-12-13 09:08:07'), "
                               "('100', 'AMOXICILINA 500MG', 10.2, 'U01', '030', '0042', '2026-12-13 09:08:07')"));
        TestLayout head;
        head.kind = FileKind::Products;
        head.direction = Direction::Export;
        head.source = QStringLiteral("TPD_PCACHE");
        head.separator = QStringLiteral(",");
        fx.addLayout(head, {{2, 2, 1, 6, QStringLiteral("PCA_PRO_CODEXT"), {}, DataType::Text, QStringLiteral("%-*s")},
                            {2, 2, 7, 20, QStringLiteral("PCA_PRO_DESCRI"), {}, DataType::Text, QStringLiteral("#")},
                            {2, 2, 21, 28, QStringLiteral("PCA_ITP_VLRLIQ"), {}, DataType::Decimal, QStringLiteral("%.2f")}});
        // The folder must exist before the run, because the writer opens no file in a missing
        // folder.
        tmpFolder = tmp.filePath(QStringLiteral("TMP"));
        QDir().mkpath(tmpFolder);
    }

    // Runs the screen as the library does; `answer` gives the name typed in
    // the save dialog.
    int run(const std::function<QString(TfrmExpPro &)> &answer)
    {
        TfrmExpPro screen(db.db(), ui, {0, QStringLiteral("7"), QStringLiteral("1"), 0},
                          {QStringLiteral(" order by pro_codext"), 0});
        EXPECT_TRUE(screen.initialise());
        // The folder is replaced after initialise and before exec, since the table is written
        // while exec runs.
        screen.writer().folder = tmpFolder;
        // This hook fires where the save dialog would open. It records what the screen showed at
        // that moment: the proposed name (folder name plus file name), the message pane text and
        // whether the start button was enabled. Its return value stands for the name the user
        // typed, and an empty string means a cancel.
        screen.askFileName = [&](const QString &folder, const QString &name) {
            proposed = QDir(folder).dirName() + u'/' + name;
            messages = screen.redDescri->toPlainText();
            startEnabled = screen.btnInicia->isEnabled();
            return answer(screen);
        };
        // This single-shot timer rejects the dialog after 20 seconds if it never closes. If the
        // timer is still active after exec, the screen closed on its own before that.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &screen, &QDialog::reject);
        guard.start(20000);
        const int result = screen.exec();
        EXPECT_TRUE(guard.isActive()) << "the screen did not close by itself";
        chosen = screen.chosenFile();
        return result;
    }

    // The pinned clock makes the proposed save name stable: DIC followed by the pinned moment as
    // yyyyMMddhhmmss.
    Clock::Fixed clock{QDateTime(QDate(2026, 12, 13), QTime(10, 11, 12))};
    TestDatabase db;
    LayoutFixture fx{db};
    ScriptedInteraction ui;
    QTemporaryDir tmp;
    QString tmpFolder;
    QString proposed, messages, chosen;
    bool startEnabled = true;
};

// Each record holds the code padded to 6 columns, the description cut to 14, and the net value
// with two places, zero-filled to 8 with a comma. So 10.2 becomes 00010,20 and 2.976 rounds to
// 00002,98, and each line ends in CR LF.
const QByteArray kTable = "100   AMOXICILINA 5000010,20\r\n200   DIPIRONA 500MG00002,98\r\n";
// The written file takes its name from the snapshot rows and ends in their PCA_DATCRI value as
// digits. It does not use the clock.
const QString kName = QStringLiteral("DICU0103000422026121309080" "7.TXT");

} // namespace

TEST_F(ProductExportScreen, WritesTheTableByItselfOffersItAndCloses)
{
    const QString mine = tmp.filePath(QStringLiteral("minha-tabela"));
    // exec returns Rejected even when the export succeeds, so success is judged by the captured
    // state, not by the result.
    EXPECT_EQ(run([&](TfrmExpPro &screen) {
                  // How docs/screens gets its picture of the screen.
                  const QString dir = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
                  if (!dir.isEmpty())
                      screen.grab().save(QDir(dir).filePath(QStringLiteral("exportacao-produtos.png")));
                  return mine;
              }),
              QDialog::Rejected);
    // The proposed name comes from the pinned clock, unlike the written file's name.
    EXPECT_EQ(proposed, QStringLiteral("PRODUTOS/DIC20261213101112"));
    EXPECT_FALSE(startEnabled);  // the product table is never started by hand
    EXPECT_TRUE(messages.contains(QStringLiteral("Gravando tabela TPD_PCACHE no arquivo texto."))) << messages.toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("Concluido com sucesso.")));
    // The screen appends .TXT to the name typed in the dialog.
    EXPECT_EQ(chosen, mine + QStringLiteral(".TXT"));
    // The file stays in its folder under the snapshot's name: the caller
    // copies it where it was saved.
    EXPECT_EQ(readFile(QDir(tmpFolder).filePath(kName)), kTable);
}

TEST_F(ProductExportScreen, CancelledSaveLeavesTheFileInItsFolderAndNoName)
{
    // An empty answer stands for a cancelled dialog. No file name is kept, but the table was
    // already written before the dialog appeared.
    EXPECT_EQ(run([](TfrmExpPro &) { return QString(); }), QDialog::Rejected);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_EQ(readFile(QDir(tmpFolder).filePath(kName)), kTable);
}
