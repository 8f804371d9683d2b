#include "app/HistoryCleaning.h"
#include "common/Sql.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

const QDate kToday(2026, 3, 10);

QString daysAgo(int n, const QString &time = QStringLiteral(" 23:59:00"))
{
    return kToday.addDays(-n).toString(Qt::ISODate) + time;
}

class HistoryCleaningTest : public ::testing::Test {
protected:
    void order(const QString &n, const QString &state, const QString &created)
    {
        t.exec("insert into TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_DATINI) values (?, ?, ?)", {n, state, created});
        t.exec("insert into TPD_ITEPED (ITP_PED_PEDPAL, ITP_PRO_IDENTI) values (?, 1)", {n});
    }
    void ret(int id, const QString &changed, int store = 0)
    {
        t.exec("insert into TPD_RETPED (RPD_IDENTI, RPD_DATALT, RPD_CLI_IDENTI) values (?, ?, ?)", {id, changed, store});
        t.exec("insert into TPD_RETITE (RIT_RPD_IDENTI, RIT_PRO_IDENTI) values (?, 1)", {id});
        t.exec("insert into TPD_RETLTO (RLT_RIT_RPD_IDENTI, RLT_RIT_PRO_IDENTI) values (?, 1)", {id});
    }
    QStringList column(const QString &sql)
    {
        QSqlQuery q = Sql::exec(t.db(), sql);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    test::TestDatabase t;
    test::ScriptedInteraction ui;
};

TEST_F(HistoryCleaningTest, ZeroHistoryKeepsSevenDaysOfOrdersAndFifteenOfReturns)
{
    t.exec("update TPD_SISTEM set SIS_HISTOR = 0");
    order("00000000001", "3", daysAgo(7));  // the seventh day is kept, late in the day or not
    order("00000000002", "3", daysAgo(8, " 00:00:01"));
    order("00000000003", "4", daysAgo(30));
    order("00000000004", "1", daysAgo(400)); // not sent: stays whatever its age
    order("00000000005", "0", daysAgo(400));
    order("00000000006", "2", daysAgo(400));
    ret(1, daysAgo(15));
    ret(2, daysAgo(16));
    t.exec("insert into TPD_CTRIMP (CTI_NOMARQ, CTI_DTBAIX) values ('a', ?), ('b', ?)", {daysAgo(15), daysAgo(16)});

    const QString error = HistoryCleaning::Run(t.db(), ui, kToday, HistoryCleaning::StoreScope::Window, {});
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(column("select PED_PEDPAL from TPD_PEDIDO order by 1"),
              (QStringList{"00000000001", "00000000004", "00000000005", "00000000006"}));
    EXPECT_EQ(t.scalar("select count(*) from TPD_ITEPED").toInt(), 4);
    EXPECT_EQ(column("select RPD_IDENTI from TPD_RETPED"), QStringList{"1"});
    EXPECT_EQ(column("select RIT_RPD_IDENTI from TPD_RETITE"), QStringList{"1"});
    EXPECT_EQ(column("select RLT_RIT_RPD_IDENTI from TPD_RETLTO"), QStringList{"1"});
    EXPECT_EQ(column("select CTI_NOMARQ from TPD_CTRIMP"), QStringList{"a"});
}

TEST_F(HistoryCleaningTest, LongerHistoryIsHonoured)
{
    t.exec("update TPD_SISTEM set SIS_HISTOR = 30");
    order("00000000001", "3", daysAgo(20));
    order("00000000002", "3", daysAgo(31));
    HistoryCleaning::CleanOrders(t.db(), ui, kToday);
    EXPECT_EQ(column("select PED_PEDPAL from TPD_PEDIDO"), QStringList{"00000000001"});
}

TEST_F(HistoryCleaningTest, StoresNoControlRowNamesLoseTheirRows)
{
    // 1: installed; 2: served through its representative; 3: returns only;
    // 4: operator list only; 5: nothing at all.
    t.exec("insert into TPD_CLIENT (CLI_IDENTI, CLI_REP_IDENTI) values (1, null), (2, 70), (3, null), (4, null), (5, null)");
    t.exec("insert into TPD_CONTRO (CTR_CODCLI, CTR_CLI_IDENTI) values ('A', 1)");
    t.exec("insert into TPD_CONTRO (CTR_CODCLI, CTR_REP_IDENTI) values ('R', 70)");
    t.exec("insert into TPD_OPLCLI (OCL_OPL_IDENTI, OCL_CLI_IDENTI) values (9, 4)");
    ret(1, daysAgo(0), 3);
    for (int store = 1; store <= 5; ++store) {
        t.exec("insert into TPD_FALTAS (FAL_CLI_IDENTI, FAL_PRO_IDENTI) values (?, 1)", {store});
        t.exec("insert into TPD_NEGESP (NGE_IDENTI, NGE_CLI_IDENTI) values (?, ?)", {100 + store, store});
        t.exec("insert into TPD_NEGDET (NDT_NGE_IDENTI, NDT_PRO_IDENTI) values (?, 1)", {100 + store});
    }

    HistoryCleaning::CleanStores(t.db(), ui, HistoryCleaning::StoreScope::Maintenance);
    // The maintenance run keeps the store an operator still serves.
    EXPECT_EQ(column("select CLI_IDENTI from TPD_CLIENT order by 1"), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(column("select FAL_CLI_IDENTI from TPD_FALTAS order by 1"), (QStringList{"1", "2", "4"}));

    HistoryCleaning::CleanStores(t.db(), ui, HistoryCleaning::StoreScope::Window);
    EXPECT_EQ(column("select CLI_IDENTI from TPD_CLIENT order by 1"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column("select NGE_CLI_IDENTI from TPD_NEGESP order by 1"), (QStringList{"1", "2"}));
    EXPECT_EQ(column("select NDT_NGE_IDENTI from TPD_NEGDET order by 1"), (QStringList{"101", "102"}));
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST_F(HistoryCleaningTest, FailingStepKeepsItsErrorAndTheNextStepRuns)
{
    t.exec("update TPD_SISTEM set SIS_HISTOR = 0");
    order("00000000002", "3", daysAgo(30));
    t.exec("insert into TPD_CLIENT (CLI_IDENTI) values (5)");
    // A trigger makes deleting an old return fail.
    ret(2, daysAgo(60));
    t.exec("create trigger no_delete before delete on TPD_RETPED begin select raise(abort, 'bloqueado'); end");
    QStringList steps;
    const QString error = HistoryCleaning::Run(t.db(), ui, kToday, HistoryCleaning::StoreScope::Window,
                                               [&](const QString &s) { steps << s; });
    EXPECT_TRUE(error.startsWith("Erro ao limpar retornos (")) << error.toStdString();
    EXPECT_EQ(ui.errors, QStringList{"Erro ao executar Commit para tabela TPD_RETPED"});
    EXPECT_EQ(steps.size(), 4);
    // The failed return was rolled back whole; the other steps did their work.
    EXPECT_EQ(t.scalar("select count(*) from TPD_RETITE").toInt(), 1);
    EXPECT_EQ(t.scalar("select count(*) from TPD_PEDIDO").toInt(), 0);
    EXPECT_EQ(t.scalar("select count(*) from TPD_CLIENT").toInt(), 0);
}

TEST_F(HistoryCleaningTest, DiscountStepStopsWhenItsTimeIsUp)
{
    for (int i = 1; i <= 5; ++i) {
        t.exec("insert into TPD_METDES (MDE_IDENTI, MDE_SITREG) values (?, 'D')", {QString::number(i)});
        t.exec("insert into TPD_DETMET (DME_MDE_IDENTI, DME_SITREG) values (?, 'A')", {QString::number(i)});
    }
    t.exec("insert into TPD_METDES (MDE_IDENTI, MDE_SITREG) values ('9', 'A')");
    t.exec("insert into TPD_DETMET (DME_MDE_IDENTI, DME_SITREG) values ('9', 'D')");
    double clock = 0;
    // Each rule takes 25 seconds: three start within the minute.
    HistoryCleaning::CleanDiscounts(t.db(), ui, [&] { return (clock += 25) - 25; });
    EXPECT_EQ(column("select MDE_IDENTI from TPD_METDES order by 1"), (QStringList{"4", "5", "9"}));
    EXPECT_EQ(t.scalar("select count(*) from TPD_DETMET").toInt(), 3);
    // The next run finishes the rules and the deleted details.
    HistoryCleaning::CleanDiscounts(t.db(), ui, [] { return 0.0; });
    EXPECT_EQ(column("select MDE_IDENTI from TPD_METDES"), QStringList{"9"});
    EXPECT_EQ(t.scalar("select count(*) from TPD_DETMET").toInt(), 0);
}

} // namespace
