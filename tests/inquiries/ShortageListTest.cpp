/*
 * Tests the shortage list screen, where quantities missing for a store are noted per product in
 * TPD_FALTAS. TfrmCadFaltas::create checks the store, asks for one through the pick list when
 * given 0, and returns null with a warning for an unknown store. AddQuantity adds a typed change
 * to the stored row, creating the row when absent, deleting it when it reaches zero and refusing a
 * change that would go below zero. The tests also drive the keyboard flow between product field
 * and grid, the search by code, barcode or description, and two connections adding to one row.
 */
#include "InquiryFixture.h"
#include "StoreListDriver.h"
#include "common/Sql.h"
#include "screens/InquiryGrid.h"
#include "shortages/ShortageList.h"
#include "shortages/UCadFaltas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>
#include <QApplication>
#include <QTest>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

struct Catalogue : test::Pharmacy {
    // QTemporaryDir removes its folder when the fixture is destroyed.
    QTemporaryDir settings; // the barcode option is the user's: kept apart

    Catalogue()
    {
        // setPath applies to the whole process, so it is done before any screen is created and
        // reads or writes user settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
        // PRO_SIGPOR 'B1' is the value isControlled accepts in the search test, 'MED' one it
        // refuses.
        inst.data.exec("INSERT INTO TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_DESCRI, PRO_CODBAR, PRO_SIGPOR, PRO_EMBVEN, PRO_QTDEMB) VALUES "
                       "(100, 'P100', 'AAS 100MG', '7891000000001', 'NC', 'CX', 20), "
                       "(200, 'P200', 'BUSCOPAN', '7891000000002', 'B1', 'CX', 10), "
                       "(300, 'P300', 'CEFALEXINA', '7891000000003', 'MED', 'CX', 8)");
        // Product 100 has two packagings, CX and UN, yet the grid still holds three rows, one per
        // product.
        inst.data.exec("INSERT INTO TPD_PROEMB (PEM_PRO_IDENTI, PEM_EMBVEN, PEM_QTDEMB) VALUES "
                       "(100, 'CX', 20), (100, 'UN', 1), (200, 'CX', 10), (300, 'CX', 8)");
        // 7891000000002 is also product 200's main barcode, so it is found without barcode mode;
        // 7890000009999 exists only here and is found only in barcode mode.
        inst.data.exec("INSERT INTO TPD_CODBAR (BAR_CODBAR, BAR_PRO_IDENTI) VALUES ('7891000000002', 200), ('7890000009999', 200)");
    }
};

// Reads store 1's stored quantity for a product straight from the table, bypassing the screen's
// model.
double noted(TdmVesk &dm, int product)
{
    const QVariant v = Sql::scalar(dm.connection(), "SELECT FAL_QTDFAL FROM TPD_FALTAS WHERE FAL_CLI_IDENTI = 1 AND FAL_PRO_IDENTI = ?", {product});
    // AddQuantity never leaves a negative quantity, so -1 cannot be mistaken for a stored value.
    return v.isValid() ? v.toDouble() : -1; // -1: no row
}

} // namespace

TEST(ShortageList, TypedQuantitiesAddUpAndNeverGoBelowZero)
{
    Catalogue c;
    TdmVesk &dm = c.open();
    std::unique_ptr<TfrmCadFaltas> screen(TfrmCadFaltas::create(dm, 1, c.inst.ui));
    ASSERT_TRUE(screen);
    // Pinned so FAL_DATALT can be compared exactly: 09:30 on 1 March.
    screen->now = [] { return QDateTime(QDate(2026, 3, 1), QTime(9, 30)); };
    GridModel &m = *screen->model();
    ASSERT_EQ(m.rowCount(), 3); // once per product, whatever its packagings
    const int row = m.find("PRO_IDENTI", 100);

    // The first add creates the row with 5, stamped with the pinned time, user 4 and the product
    // code P100.
    EXPECT_TRUE(screen->AddQuantity(row, 5));
    EXPECT_EQ(noted(dm, 100), 5);
    EXPECT_EQ(Sql::scalar(dm.connection(), "SELECT FAL_DATALT || ' ' || FAL_USUALT || ' ' || FAL_PRO_CODEXT FROM TPD_FALTAS").toString(),
              "2026-03-01 09:30:00 4 P100");
    // 5 - 6 would be -1, so nothing is stored and, as checked at the end, no warning is raised.
    EXPECT_FALSE(screen->AddQuantity(row, -6)); // refused silently
    EXPECT_EQ(noted(dm, 100), 5);
    // The entry column QTDFAL holds nothing after the refused change.
    EXPECT_TRUE(m.value(row, "QTDFAL").isNull());
    // 5 + 3 = 8, then 8 - 8 = 0 removes the row, so noted returns -1 and FAL_QTDFAL shows null.
    EXPECT_TRUE(screen->AddQuantity(row, 3));
    EXPECT_EQ(noted(dm, 100), 8);
    EXPECT_TRUE(screen->AddQuantity(row, -8));
    EXPECT_EQ(noted(dm, 100), -1);
    EXPECT_TRUE(m.value(row, "FAL_QTDFAL").isNull());
    EXPECT_TRUE(c.inst.ui.warnings.isEmpty());
}

TEST(ShortageList, OnlyNotedProductsAndTheSearch)
{
    Catalogue c;
    TdmVesk &dm = c.open();
    std::unique_ptr<TfrmCadFaltas> screen(TfrmCadFaltas::create(dm, 1, c.inst.ui));
    GridModel &m = *screen->model();
    screen->AddQuantity(m.find("PRO_IDENTI", 100), 2);
    screen->AddQuantity(m.find("PRO_IDENTI", 200), 4);
    screen->AddQuantity(m.find("PRO_IDENTI", 300), 1);
    // The box limits the grid to products with a noted quantity: all three at this point.
    screen->ChkSomenteItensPedidos->setChecked(true);
    ASSERT_EQ(m.rowCount(), 3);

    // Bringing the second to 0 takes it out; the cursor is on the one that followed.
    screen->grdFaltas->setCurrentIndex(m.index(1, 4));
    screen->AddQuantity(1, -4);
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.value(currentRow(screen->grdFaltas), "PRO_IDENTI").toInt(), 300);

    // Unchecked, every product is listed again for the search cases.
    screen->ChkSomenteItensPedidos->setChecked(false);
    // Without barcode mode: code, then the product's main barcode, then the description's start.
    struct Case {
        const char *text;
        bool barcodeMode;
        int product;
    } cases[] = {
        {"P300", false, 300},
        {"7891000000002", false, 200},
        {"BUS", false, 200},
        {"CEF", false, 300},
        {"7890000009999", true, 200}, // another barcode of the product, only in barcode mode
    };
    // Each case starts from row 0 and checks where Search puts the cursor.
    for (const Case &k : cases) {
        screen->ChkPosicionaPesquisa->setChecked(k.barcodeMode);
        screen->grdFaltas->setCurrentIndex(m.index(0, 4));
        screen->Search(k.text);
        EXPECT_EQ(m.value(currentRow(screen->grdFaltas), "PRO_IDENTI").toInt(), k.product) << k.text;
    }
    EXPECT_TRUE(ShortageList::isControlled("B1"));
    EXPECT_FALSE(ShortageList::isControlled("MED"));
    EXPECT_FALSE(ShortageList::isControlled(""));
}

TEST(ShortageList, AStoreThatDoesNotExistDoesNotOpen)
{
    Catalogue c;
    TdmVesk &dm = c.open();
    // Store 77 does not exist: no screen, only the warning.
    EXPECT_EQ(TfrmCadFaltas::create(dm, 77, c.inst.ui), nullptr);
    EXPECT_EQ(c.inst.ui.warnings, QStringList({"Atenção, selecione um cliente válido !"}));
}

TEST(ShortageList, TypingInTheGridSavesAndMovesToTheNextProduct)
{
    Catalogue c;
    TdmVesk &dm = c.open();
    std::unique_ptr<TfrmCadFaltas> screen(TfrmCadFaltas::create(dm, 1, c.inst.ui));
    screen->show();
    QApplication::setActiveWindow(screen.get());
    GridModel &m = *screen->model();
    screen->grdFaltas->setFocus();
    // Starts on the QTDFAL column of row 0, product 100.
    screen->grdFaltas->setCurrentIndex(m.index(0, m.columnOf("QTDFAL")));

    // A digit starts the edit; Enter saves and goes on to the next product.
    QTest::keyClicks(screen->grdFaltas, "7");
    // Enter goes to whichever widget holds focus after the digit, not to the grid itself;
    // processEvents lets queued handling finish before the checks.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(noted(dm, 100), 7);
    EXPECT_EQ(currentRow(screen->grdFaltas), 1);

    // A letter typed in the grid searches instead.
    QTest::keyClicks(screen->grdFaltas, "CEF");
    EXPECT_EQ(screen->edtProdut->text(), "CEF");
    EXPECT_EQ(m.value(currentRow(screen->grdFaltas), "PRO_IDENTI").toInt(), 300);
}

TEST(ShortageList, ProductThenEnterGoesToItsQuantityNotToTheSupplierFilter)
{
    Catalogue c;
    TdmVesk &dm = c.open();
    std::unique_ptr<TfrmCadFaltas> screen(TfrmCadFaltas::create(dm, 1, c.inst.ui));
    screen->show();
    QApplication::setActiveWindow(screen.get());
    GridModel &m = *screen->model();
    screen->edtProdut->setFocus();

    // BUSC and Enter move focus into the grid on product 200, in its QTDFAL column.
    QTest::keyClicks(screen->edtProdut, "BUSC");
    QTest::keyClick(screen->edtProdut, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), screen->grdFaltas);
    EXPECT_EQ(m.value(currentRow(screen->grdFaltas), "PRO_IDENTI").toInt(), 200);
    EXPECT_EQ(screen->grdFaltas->currentIndex().column(), m.columnOf("QTDFAL"));

    // What is typed next is the quantity, and Down leaves the supplier alone.
    const int supplier = screen->cbxFornec->currentIndex();
    // The typed 3 and Enter save 3 for product 200.
    QTest::keyClicks(QApplication::focusWidget(), "3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(noted(dm, 200), 3);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    EXPECT_EQ(screen->cbxFornec->currentIndex(), supplier);
}

TEST(ShortageList, ChangingTheStoreUsesTheStorePickListWithItsSearch)
{
    Catalogue c;
    TdmVesk &dm = c.open();
    test::StoreChoiceScope plugged(dm);
    std::unique_ptr<TfrmCadFaltas> screen(TfrmCadFaltas::create(dm, 1, c.inst.ui));
    test::StoreListDriver stores;
    int startedOn = 0;
    int listed = 0;
    // Records the store the list opened on and how many remain after typing L2, which leaves one.
    stores.whenShown([&](TfrmLOVClient &lov) {
        startedOn = lov.chosenStoreId();
        lov.edtProcur->setText("L2");
        listed = lov.listedCount();
    });
    screen->ChangeStore();
    EXPECT_TRUE(stores.shown);
    EXPECT_EQ(startedOn, 1); // the list opens on the store being shown
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(screen->store(), 2);
    EXPECT_EQ(screen->lblRazSoc->text(), "L2 - Loja Dois");

    // Cancelled: the store stays.
    stores.whenShown([](TfrmLOVClient &) {}, false);
    screen->ChangeStore();
    EXPECT_EQ(screen->store(), 2);

    // Opened without a store, the list chooses it.
    stores.whenShown([](TfrmLOVClient &lov) { lov.edtProcur->setText("LOJA UM"); });
    std::unique_ptr<TfrmCadFaltas> chosen(TfrmCadFaltas::create(dm, 0, c.inst.ui));
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->store(), 1);
    EXPECT_TRUE(c.inst.ui.warnings.isEmpty());
}

TEST(ShortageList, TwoStationsAddToWhatTheListHoldsNotToWhatTheyShow)
{
    Catalogue c;
    // Stored before either screen opens, so both models load 5.
    c.inst.data.exec("INSERT INTO TPD_FALTAS (FAL_CLI_IDENTI, FAL_PRO_IDENTI, FAL_PRO_CODEXT, FAL_QTDFAL) VALUES (1, 100, 'P100', 5)");
    TdmVesk &dm = c.open();
    // The second station: its own program start and connection on the same file.
    test::ScriptedInteraction otherUi;
    // A second data module on the same directory, with its own interaction and user 9.
    TdmVesk other(c.inst.dir(), otherUi);
    ASSERT_TRUE(other.connection().isOpen());
    other.global().UserId = 9;
    std::unique_ptr<TfrmCadFaltas> here(TfrmCadFaltas::create(dm, 1, c.inst.ui));
    std::unique_ptr<TfrmCadFaltas> there(TfrmCadFaltas::create(other, 1, otherUi));
    ASSERT_TRUE(here && there);
    GridModel &mh = *here->model();
    GridModel &mt = *there->model();
    const int rh = mh.find("PRO_IDENTI", 100);
    const int rt = mt.find("PRO_IDENTI", 100);
    ASSERT_EQ(mh.value(rh, "FAL_QTDFAL").toInt(), 5);
    ASSERT_EQ(mt.value(rt, "FAL_QTDFAL").toInt(), 5);

    // Both show 5; 3 there and 2 here make 10, and each row shows the sum.
    EXPECT_TRUE(there->AddQuantity(rt, 3));
    EXPECT_TRUE(here->AddQuantity(rh, 2));
    EXPECT_EQ(noted(dm, 100), 10);
    EXPECT_EQ(mh.value(rh, "FAL_QTDFAL").toInt(), 10);
    EXPECT_EQ(Sql::scalar(dm.connection(), "SELECT FAL_USUALT FROM TPD_FALTAS").toInt(), 4);

    // Taking away the 8 shown there keeps what was added here meanwhile.
    EXPECT_TRUE(there->AddQuantity(rt, -8));
    EXPECT_EQ(noted(dm, 100), 2);
    EXPECT_EQ(mt.value(rt, "FAL_QTDFAL").toInt(), 2);

    // Bought into an order there: adding here starts a new row from what is
    // typed, and taking away from a row that is gone makes none.
    Sql::exec(other.connection(), "DELETE FROM TPD_FALTAS");
    EXPECT_TRUE(here->AddQuantity(rh, 1));
    EXPECT_EQ(noted(dm, 100), 1);
    // Taking 1 from a row that is gone creates nothing, and the shown quantity becomes null.
    Sql::exec(other.connection(), "DELETE FROM TPD_FALTAS");
    EXPECT_TRUE(here->AddQuantity(rh, -1));
    EXPECT_EQ(noted(dm, 100), -1);
    EXPECT_TRUE(mh.value(rh, "FAL_QTDFAL").isNull());
    EXPECT_TRUE(c.inst.ui.errors.isEmpty());
    EXPECT_TRUE(otherUi.errors.isEmpty());
}
