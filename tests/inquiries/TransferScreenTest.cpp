/*
 * Tests the order-transfer screen and the SQL behind it against a fixture database. Each test
 * makes orders through the fixture's engine and saves them, then changes their validity, status
 * and dates with direct UPDATEs so the screen's filters have rows to leave out. The screen is
 * always built with a fixed "now", so its period limits do not depend on the clock. Assertions
 * check the screen's captions and report and the rows left in TPD_PEDIDO and TPD_ITEPED. One test
 * compares the transfer's target query with the automatic closing's list on the same rows, and
 * another replaces the store prompt with a scripted chooser.
 */
#include "common/Sql.h"
#include "inquiries/AutomaticClosing.h"
#include "screens/InquiryGrid.h"
#include "inquiries/TransferTargets.h"
#include "inquiries/UPesqPedido3.h"
#include "orders/OrderFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <gtest/gtest.h>

using namespace vesk;

TEST(TransferScreen, TargetsCaptionsAndTheTransferInTheDatabase)
{
    test::OrderFixture f;
    const QString source = f.orderWith({{100, 2}, {200, 3}});
    const QString target = f.orderWith({{200, 1}});
    const QString closed = f.orderWith({{100, 1}});
    const QString invalid = f.orderWith({{100, 1}});
    // Called before the UPDATEs below, so they act on orders that are already saved.
    f.engine().SaveOrDiscardOrder();
    // Every order becomes valid and starts inside the 1 March period; the next two lines then
    // exclude one order by status '2' and one by PED_VALIDO 'N', so `target` is the only candidate
    // left besides the source.
    f.data.exec("UPDATE TPD_PEDIDO SET PED_VALIDO = 'S', PED_DATINI = '2026-03-01 10:00:00'");
    f.data.exec("UPDATE TPD_PEDIDO SET PED_STATUS = '2' WHERE PED_PEDPAL = ?", {closed});
    f.data.exec("UPDATE TPD_PEDIDO SET PED_VALIDO = 'N' WHERE PED_PEDPAL = ?", {invalid});

    TfrmPesqPedido3 screen(f.data.db(), f.global, f.engine(), 1, QDate(2026, 3, 1), QDate(2026, 3, 1), source, nullptr,
                           QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    screen.setInteraction(&f.ui);
    // Only the other valid, open order of the period.
    ASSERT_EQ(screen.targets()->rowCount(), 1);
    EXPECT_EQ(screen.targets()->value(0, "PED_PEDPAL").toString(), target);
    EXPECT_EQ(screen.lblTitulo->text(), "Escolha qual pedido irá receber os itens do pedido " + source);

    // The caption follows the delete box: unchecked means copying, checked means moving.
    EXPECT_EQ(screen.btnTransfere->text(), "Copiar i&tens");
    screen.ckbDeleta->setChecked(true);
    EXPECT_EQ(screen.btnTransfere->text(), "Transferir i&tens");
    EXPECT_EQ(screen.btnNovo->text(), "Transferir itens para um &novo pedido");

    // Transfer(false) moves the items into the selected existing order, not into a new one.
    screen.grdPedido->selectRow(0);
    screen.Transfer(false);
    EXPECT_EQ(screen.lastReport(), "Itens transferidos com sucesso.");
    // The reload flag must be back to false once the transfer ends.
    EXPECT_FALSE(f.global.OrderReloading);
    // With the delete box checked, the source order is removed: 0 rows are left for its number.
    EXPECT_EQ(Sql::scalar(f.data.db(), "SELECT COUNT(*) FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {source}).toInt(), 0);
    // Worked case: the target had product 200 x1 and the source had 200 x3, which merge into one
    // line of 4; product 100 was not in the target and arrives with the source's 2.
    EXPECT_DOUBLE_EQ(Sql::scalar(f.data.db(), "SELECT ITP_QTDPED FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ? AND ITP_PRO_IDENTI = 200",
                                 {target}).toDouble(), 4);
    EXPECT_DOUBLE_EQ(Sql::scalar(f.data.db(), "SELECT ITP_QTDPED FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ? AND ITP_PRO_IDENTI = 100",
                                 {target}).toDouble(), 2);
}

TEST(TransferScreen, WithoutTargetsOnlyANewOrderIsOffered)
{
    test::OrderFixture f;
    const QString source = f.orderWith({{100, 2}});
    f.engine().SaveOrDiscardOrder();
    f.data.exec("UPDATE TPD_PEDIDO SET PED_VALIDO = 'S', PED_DATINI = '2026-03-01 10:00:00'");
    TfrmPesqPedido3 screen(f.data.db(), f.global, f.engine(), 0, QDate(2026, 3, 1), QDate(2026, 3, 1), source, nullptr,
                           QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    // The source is the only order in the period and is never its own target, so the list is
    // empty.
    EXPECT_EQ(screen.targets()->rowCount(), 0);
    // With no target to pick, only the new-order button stays usable.
    EXPECT_FALSE(screen.btnTransfere->isEnabled());
    EXPECT_TRUE(screen.btnNovo->isEnabled());
}

TEST(TransferScreen, TargetsEndThePeriodAtTheMinuteTheAutomaticClosingDoes)
{
    // The same open, valid orders, started and changed at the same moment:
    // the transfer's targets and the closing's list take the same ones.
    test::OrderFixture f;
    // `at` is used as both the start and the change moment of one order; `inPeriod` says whether
    // both queries must return that order.
    struct Case {
        const char *at;
        bool inPeriod;
    };
    // The period ends on 2 March. 23:59:00 is still inside, but 23:59:30, in the same minute, is
    // not, so the limit is 23:59:00 inclusive and not the end of the day.
    const Case cases[] = {
        {"2026-03-01 00:00:00", true},
        {"2026-03-02 23:58:59", true},
        {"2026-03-02 23:59:00", true},
        {"2026-03-02 23:59:30", false},
        {"2026-03-03 00:00:00", false},
    };
    QStringList expected;
    for (const Case &c : cases) {
        const QString number = f.orderWith({{100, 1}});
        f.engine().SaveOrDiscardOrder();
        f.data.exec("UPDATE TPD_PEDIDO SET PED_VALIDO = 'S', PED_DATINI = ?, PED_DATALT = ? WHERE PED_PEDPAL = ?",
                    {QString::fromLatin1(c.at), QString::fromLatin1(c.at), number});
        if (c.inPeriod)
            expected << number;
    }
    const QDateTime now(QDate(2026, 3, 5), QTime(9, 0));
    // Sorts what it finds, so the comparison does not depend on the order the query returns rows
    // in.
    auto numbers = [&](const QString &sql, const QVariantList &values) {
        QStringList found;
        QSqlQuery q = Sql::exec(f.data.db(), sql, values);
        while (q.next())
            found << q.value(0).toString();
        found.sort();
        return found;
    };
    QVariantList values;
    // Fills `values` with the parameters that the query on the next line binds.
    const QString targets = transferTargetsSql("none", 1, QDate(2026, 3, 1), QDate(2026, 3, 2), now, values);
    EXPECT_EQ(numbers(targets, values), expected);
    const QString closing = AutomaticClosing::listSql(1, QDate(2026, 3, 1), QDate(2026, 3, 2), now, values);
    EXPECT_EQ(numbers(closing, values), expected);
}

TEST(TransferScreen, ANewOrderForAChainGetsTheStoreFromTheScreensStoreList)
{
    test::OrderFixture f;
    // A second client, 2, with control and unit rows, so the chooser can name it as a store.
    f.data.exec("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC, CLI_CNPJ, CLI_LISPRE, CLI_GRPPRC, CLI_ZNTRIB) "
                "VALUES (2, 'L2', 'Loja Dois', '55666777000188', 'L', 'G', 'SP')");
    f.data.exec("INSERT INTO TPD_CONTRO (CTR_CODCLI, CTR_CLI_IDENTI, CTR_CPG_IDENTI, CTR_UNI_IDENTI, CTR_PED_TIPPED) "
                "VALUES ('L2', 2, 5, 10, 'NR')");
    f.data.exec("INSERT INTO TPD_CLIUNI (CUN_CLI_IDENTI, CUN_UNI_IDENTI, CUN_UNI_UNILOG) VALUES (2, 10, 10)");
    const QString source = f.orderWith({{100, 2}});
    f.engine().SaveOrDiscardOrder();
    f.data.exec("UPDATE TPD_PEDIDO SET PED_VALIDO = 'S', PED_DATINI = '2026-03-01 10:00:00'");
    TfrmPesqPedido3 screen(f.data.db(), f.global, f.engine(), 0, QDate(2026, 3, 1), QDate(2026, 3, 1), source, nullptr,
                           QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    screen.setInteraction(&f.ui);
    QList<int> offeredFrom;
    int answer = -1;
    // Takes the place of the store dialog: it records the store offered as current and returns
    // `answer`, where -1 cancels.
    screen.setStoreChooser([&](int current) {
        offeredFrom << current;
        return answer;
    });
    const auto orders = [&] { return Sql::scalar(f.data.db(), "SELECT COUNT(*) FROM TPD_PEDIDO").toInt(); };

    // Cancelled: nothing is created or moved.
    screen.Transfer(true);
    // The chooser is asked once and is given 1 as the current store.
    EXPECT_EQ(offeredFrom, QList<int>{1});
    EXPECT_TRUE(screen.lastReport().isEmpty());
    EXPECT_EQ(orders(), 1);
    // No prompt went through the scripted interaction; the chooser took their place.
    EXPECT_TRUE(f.ui.picks.isEmpty() && f.ui.questions.isEmpty());

    // Answering 2 creates a new order for client 2, which is found as the only order other than
    // the source.
    answer = 2;
    screen.Transfer(true);
    EXPECT_EQ(screen.lastReport(), "Itens transferidos com sucesso.");
    EXPECT_EQ(Sql::scalar(f.data.db(), "SELECT PED_CLI_IDENTI FROM TPD_PEDIDO WHERE PED_PEDPAL <> ?", {source}).toInt(), 2);
    // The engine's own choice is left as it was.
    EXPECT_FALSE(f.engine().ChooseTransferStore);
}
