/*
 * Tests the two pending-titles inquiry screens against one manager, two representatives, three
 * stores and four titles. The first screen lists every title and each store's credit, then narrows
 * the titles once a store is chosen from its grid or from the store pick list. The second chains
 * managers, representatives, stores and titles, each list narrowing the next, and runs advanced
 * searches that can then be filtered by due state. The installation type written to TPD_SISTEM
 * before open() decides which tabs the second screen shows, and tests that depend on due dates pin
 * the screen's today function.
 */
#include "InquiryFixture.h"
#include "StoreListDriver.h"
#include "screens/InquiryGrid.h"
#include "inquiries/PendingTitles.h"
#include "inquiries/UPesqPendTitulos.h"
#include "inquiries/UPesqPendTitulos2.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

/// Manager G100 over representatives R1 (stores 1 and 2) and R2 (store 2
/// again, and store 3 with code "812"); titles due yesterday, today and later.
struct Titles : test::Pharmacy {
    Titles()
    {
        // Store 3's code "812" contains "12" but does not start with it, which the chain test's
        // filter relies on; its ACL_TITAVC of 5 equals title N4's open amount.
        inst.data.exec("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC, CLI_CNPJ) VALUES (3, '812', 'Drogaria Tres', '99000111000099')");
        inst.data.exec("INSERT INTO TPD_ATUCLI (ACL_CLI_IDENTI, ACL_LIMCRE, ACL_CREUTI, ACL_TITVEN, ACL_TITAVC) VALUES (3, 0, 0, 0, 5)");
        // G100 has no REP_CODGEA of its own and both R1 and R2 name it there, so the second screen
        // shows G100 as the single manager over both.
        inst.data.exec("INSERT INTO TPD_REPRES (REP_IDENTI, REP_CODEXT, REP_DESCRI, REP_CODGER, REP_CODGEA) VALUES "
                       "(1, 'G100', 'GERENCIA SUL', 'G900', NULL), (2, 'R1', 'ANA', 'G900', 'G100'), (3, 'R2', 'BRUNO', 'G900', 'G100')");
        // Store 2 is linked to both R1 and R2, so a manager total that counted each link would see
        // its title twice.
        inst.data.exec("INSERT INTO TPD_CLIREP (CLR_CLI_IDENTI, CLR_REP_IDENTI) VALUES (1, 2), (2, 2), (2, 3), (3, 3)");
        // Every title is issued on 1 February in unit 10 as installment 1, with note and title
        // number equal and the open amount equal to the title value.
        auto title = [&](int store, const char *number, const char *due, double open) {
            inst.data.exec("INSERT INTO TPD_PENDEN (PEN_CLI_IDENTI, PEN_UNI_IDENTI, PEN_NUMNOT, PEN_NUMTIT, PEN_NUMPAR, PEN_DATEMI, "
                           "PEN_DATVEN, PEN_VLRTIT, PEN_VLRABE) VALUES (?, 10, ?, ?, 1, '2026-02-01 00:00:00', ?, ?, ?)",
                           {store, number, number, due, open, open});
        };
        // With today at 10 March, N1 is overdue by one day, N2 falls due today, N3 and N4 later;
        // open amounts sum to 100+200+80+5 = 385.
        title(1, "N1", "2026-03-09 00:00:00", 100);
        title(1, "N2", "2026-03-10 00:00:00", 200);
        title(2, "N3", "2026-03-20 00:00:00", 80);
        title(3, "N4", "2026-04-01 00:00:00", 5);
    }
};

// Reads the foreground colour the model reports for the row's first column, so the due colouring
// is checked without a view.
QColor textColour(GridModel &m, int row)
{
    return m.data(m.index(row, 0), Qt::ForegroundRole).value<QColor>();
}

} // namespace

TEST(PendingTitles, FirstScreenListsEveryTitleUntilAStoreIsChosen)
{
    Titles t;
    TdmVesk &dm = t.open();
    TfrmPesqPendTitulos screen(dm);
    screen.setInteraction(&t.inst.ui);
    screen.today = [] { return QDate(2026, 3, 10); };
    screen.ShowTitles();
    GridModel &titles = *screen.titles();
    // All four titles of all three stores are listed while no store is chosen.
    ASSERT_EQ(titles.rowCount(), 4);
    // Due yesterday is red, due today is not.
    EXPECT_EQ(titles.value(0, "PEN_NUMTIT").toString(), "N1");
    EXPECT_EQ(textColour(titles, 0), QColor(Qt::red));
    EXPECT_EQ(textColour(titles, 1), QColor(Qt::black));

    EXPECT_EQ(screen.credit()->rowCount(), 3);
    EXPECT_DOUBLE_EQ(screen.credit()->value(0, "CREDDISP").toDouble(), 750);
    // Choosing store 2 from the credit grid switches to the titles page (index 1) and leaves only
    // N3, the one title of store 2.
    screen.grdAtuCli->selectRow(screen.credit()->find("CLI_IDENTI", 2));
    screen.ChooseCurrentStore(true);
    EXPECT_EQ(screen.pgeTit->currentIndex(), 1);
    EXPECT_EQ(screen.lblRazSoc->text(), "L2 - Loja Dois");
    ASSERT_EQ(titles.rowCount(), 1);
    EXPECT_EQ(titles.value(0, "PEN_NUMTIT").toString(), "N3");

    // Lower-case "dois" still finds Loja Dois.
    screen.FilterStores("dois");
    EXPECT_EQ(screen.credit()->rowCount(), 1);
}

TEST(PendingTitles, BothScreensChooseTheStoreFromTheStorePickListOfStoresWithTitles)
{
    Titles t;
    TdmVesk &dm = t.open();
    // The premise of the test: more than one store has titles for this screen, so the pick list
    // has a choice to offer.
    ASSERT_GT(TfrmLOVClient::storeCount(dm, "frmPesqPendTitulos", QString()), 1);
    test::StoreChoiceScope plugged(dm);
    test::StoreListDriver stores;
    QString caption;
    // Runs when the list appears: records its caption and types DOIS, leaving Loja Dois as the
    // only match.
    stores.whenShown([&](TfrmLOVClient &lov) {
        caption = lov.windowTitle();
        lov.edtProcur->setText("DOIS");
    });
    TfrmPesqPendTitulos first(dm);
    first.setInteraction(&t.inst.ui);
    first.today = [] { return QDate(2026, 3, 10); };
    first.ChangeStore();
    EXPECT_TRUE(stores.shown);
    EXPECT_EQ(caption, "Selecione uma loja");
    EXPECT_EQ(first.lblRazSoc->text(), "L2 - Loja Dois");
    ASSERT_EQ(first.titles()->rowCount(), 1);
    EXPECT_EQ(first.titles()->value(0, "PEN_NUMTIT").toString(), "N3");

    // Cancelled on the second screen: no store, and it says so.
    test::StoreListDriver again;
    again.whenShown([](TfrmLOVClient &) {}, false);
    TfrmPesqPendTitulos2 second(dm);
    second.setInteraction(&t.inst.ui);
    second.ChooseStoreForSearch();
    EXPECT_TRUE(again.shown);
    EXPECT_EQ(t.inst.ui.warnings.value(0), "Cliente não encontrado ou não possui pendências !");
}

TEST(PendingTitles, SecondScreenChainsManagersRepresentativesStoresAndTitles)
{
    Titles t;
    // Written before open(); with type '5' the manager list is filled, whereas type '4' in the
    // next test hides that tab.
    t.inst.data.exec("UPDATE TPD_SISTEM SET SIS_TIPUSU = '5'");
    TdmVesk &dm = t.open();
    TfrmPesqPendTitulos2 screen(dm);
    screen.setInteraction(&t.inst.ui);
    screen.today = [] { return QDate(2026, 3, 10); };

    // Store 2 belongs to both representatives but counts once for their manager.
    GridModel &gea = *screen.managers();
    ASSERT_EQ(gea.rowCount(), 1);
    EXPECT_EQ(gea.value(0, "REP_CODGEA").toString(), "G100");
    EXPECT_EQ(gea.value(0, "REP_DESCRI").toString(), "GERENCIA SUL");
    // Four titles: N1 and N2 of store 1, N3 of store 2, N4 of store 3; store 2 sits under both
    // representatives yet adds one title.
    EXPECT_EQ(gea.value(0, "QTDTITULOS").toInt(), 4);
    EXPECT_DOUBLE_EQ(gea.value(0, "ACL_TITAVC").toDouble(), 385);
    // Earliest due is N1 on 9 March, latest N4 on 1 April; left(10) keeps only the date part of
    // the text.
    EXPECT_EQ(gea.value(0, "PRIVENC").toString().left(10), "2026-03-09");
    EXPECT_EQ(gea.value(0, "ULTVENC").toString().left(10), "2026-04-01");

    GridModel &reps = *screen.representatives();
    ASSERT_EQ(reps.rowCount(), 2);
    EXPECT_EQ(reps.value(0, "REP_DESCRI").toString(), "ANA");
    // ANA (R1) covers stores 1 and 2, so N1, N2 and N3 make 3.
    EXPECT_EQ(reps.value(0, "QTDTITULOS").toInt(), 3);
    EXPECT_EQ(screen.stores()->rowCount(), 2);
    EXPECT_EQ(screen.titles()->rowCount(), 1); // Loja Dois, first by name
    // Store 1 lists N1 and N2, with N2 (due 10 March) ahead of N1 (due 9 March).
    screen.grdCli->selectRow(screen.stores()->find("CLI_IDENTI", 1));
    ASSERT_EQ(screen.titles()->rowCount(), 2);
    EXPECT_EQ(screen.titles()->value(0, "PEN_NUMTIT").toString(), "N2"); // newest due date first

    // "12": the code from its start, the name and CNPJ anywhere.
    screen.chkTodos->setChecked(true);
    EXPECT_EQ(screen.stores()->rowCount(), 3);
    screen.edtFiltro->setText("12");
    QStringList found;
    for (int r = 0; r < screen.stores()->rowCount(); ++r)
        found << screen.stores()->value(r, "CLI_CODEXT").toString();
    EXPECT_EQ(found, QStringList({"L1"})); // CNPJ 11222333000144; "812" ends with 12
    // Code "1234" starts with "12", so it matches even with a name of "X" and an empty CNPJ.
    EXPECT_TRUE(PendingTitles::matchesStoreFilter("1234", "X", "", "12"));

    // The advanced search of a manager, then only what is overdue.
    screen.SearchTitles(PendingTitles::Scope::Manager, "G100");
    EXPECT_EQ(screen.pgcTitulos->currentIndex(), TfrmPesqPendTitulos2::TabAvan);
    EXPECT_EQ(screen.advanced()->rowCount(), 4);
    // Only N1 is overdue on 10 March; FilterDue(1) then gives the other three.
    screen.FilterDue(2);
    ASSERT_EQ(screen.advanced()->rowCount(), 1);
    EXPECT_EQ(screen.advanced()->value(0, "titulo").toString(), "N1");
    screen.FilterDue(1);
    EXPECT_EQ(screen.advanced()->rowCount(), 3);
}

TEST(PendingTitles, InstallationTypeHidesTheListsAbove)
{
    Titles t;
    // Type '4' hides the manager tab, leaving the representative tab visible and current with both
    // representatives listed.
    t.inst.data.exec("UPDATE TPD_SISTEM SET SIS_TIPUSU = '4'");
    TdmVesk &dm = t.open();
    TfrmPesqPendTitulos2 screen(dm);
    screen.setInteraction(&t.inst.ui);
    EXPECT_FALSE(screen.pgcTitulos->isTabVisible(TfrmPesqPendTitulos2::TabGea));
    EXPECT_TRUE(screen.pgcTitulos->isTabVisible(TfrmPesqPendTitulos2::TabRep));
    EXPECT_EQ(screen.pgcTitulos->currentIndex(), TfrmPesqPendTitulos2::TabRep);
    EXPECT_EQ(screen.representatives()->rowCount(), 2);
}
