#include "common/VeskError.h"
#include "database/UGlobal.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

TGlobal loadWith(test::TestDatabase &t, test::ScriptedInteraction &ui)
{
    TGlobal g;
    g.load(t.db(), ui);
    return g;
}

void setParameter(test::TestDatabase &t, const QString &group, const QVariant &value)
{
    t.exec("DELETE FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = ?", {group});
    t.exec("INSERT INTO TPD_DETPAR (CPA_CPA_IDENTI, DPA_IDENTI, DPA_PARCH1) VALUES (?, '1', ?)", {group, value});
}

} // namespace

TEST(GlobalSettings, MaxItemsBelowOneHundredFallsBackTo990)
{
    struct Case {
        QVariant stored;
        int expected;
    } cases[] = {{99, 990}, {100, 100}, {0, 990}, {QVariant(), 990}, {1500, 1500}};
    for (const Case &c : cases) {
        test::TestDatabase t;
        test::ScriptedInteraction ui;
        t.exec("UPDATE TPD_SISTEM SET SIS_MAXITP = ?", {c.stored});
        EXPECT_EQ(loadWith(t, ui).MaxItems, c.expected) << c.stored.toString().toStdString();
    }
}

TEST(GlobalSettings, FlagsAreTrueOnlyForUpperCaseS)
{
    test::TestDatabase t;
    test::ScriptedInteraction ui;
    t.exec("UPDATE TPD_SISTEM SET SIS_QBINAT = 's', SIS_QBRPSI = 'S', SIS_QBRFOR = 'N', SIS_ENVFEC = 'S', SIS_PRDINA = NULL");
    const TGlobal g = loadWith(t, ui);
    EXPECT_FALSE(g.SplitInactive);
    EXPECT_TRUE(g.SplitSpecial);
    EXPECT_FALSE(g.SplitSuppliers);
    EXPECT_TRUE(g.SendOnClose);
    EXPECT_FALSE(g.ShowInactive);
}

TEST(GlobalSettings, SearchDelayFromTimerParameter)
{
    struct Case {
        QVariant value;
        int ms;
    } cases[] = {{"1", 1000}, {"2", 2000}, {"abc", 200}, {QVariant(), 200},
                 {"1e12", 200},  // would overflow the milliseconds
                 {"-3", 200}, {"nan", 200}};
    for (const Case &c : cases) {
        test::TestDatabase t;
        test::ScriptedInteraction ui;
        setParameter(t, "TIMER_PESQ", c.value);
        EXPECT_EQ(loadWith(t, ui).SearchDelayMs, c.ms) << c.value.toString().toStdString();
    }
    test::TestDatabase t;
    test::ScriptedInteraction ui;
    t.exec("DELETE FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'TIMER_PESQ'");
    EXPECT_EQ(loadWith(t, ui).SearchDelayMs, 200);
}

TEST(GlobalSettings, CompanyConfigAndValidityAndBlockMode)
{
    test::TestDatabase t;
    test::ScriptedInteraction ui;
    t.exec("DELETE FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'EMP_CFGPAR'");
    t.exec("UPDATE TPD_SISTEM SET SIS_EMPRES = 7, SIS_DATATU = '2026-12-10 08:00:00', SIS_DIACON = 3");
    EXPECT_EQ(loadWith(t, ui).CompanyConfig, "0"); // no row for the company

    t.exec("INSERT INTO TPD_DETPAR (CPA_CPA_IDENTI, DPA_IDENTI, DPA_PARNB3) VALUES ('EMP_CFGPAR', '7', 2)");
    setParameter(t, "PRO_BLQQTD", "B");
    const TGlobal g = loadWith(t, ui);
    EXPECT_EQ(g.CompanyConfig, "2");
    EXPECT_EQ(g.QtyBlockMode, "B");
    EXPECT_EQ(g.DataValidUntil, QDateTime(QDate(2026, 12, 13), QTime(8, 0)));
    EXPECT_TRUE(g.isDataUpToDate(QDateTime(QDate(2026, 12, 13), QTime(8, 0))));
    EXPECT_FALSE(g.isDataUpToDate(QDateTime(QDate(2026, 12, 13), QTime(8, 1))));
    EXPECT_TRUE(ui.errors.isEmpty());

    // Days of validity that are no number or past any sense leave the data
    // out of date instead of valid for ever. A server's integer column
    // takes only the negative one.
    const QStringList badDays = test::TestDatabase::onServer() ? QStringList{"-1"}
                                                               : QStringList{"99999999999", "-1", "x"};
    for (const QString &days : badDays) {
        t.exec("UPDATE TPD_SISTEM SET SIS_DIACON = ?", {days});
        EXPECT_FALSE(loadWith(t, ui).DataValidUntil.isValid()) << days.toStdString();
    }
    t.exec("UPDATE TPD_SISTEM SET SIS_DIACON = 3");

    // A long code keeps every digit.
    t.exec("UPDATE TPD_DETPAR SET DPA_PARNB3 = 1234567 WHERE CPA_CPA_IDENTI = 'EMP_CFGPAR'");
    EXPECT_EQ(loadWith(t, ui).CompanyConfig, "1234567");
}

TEST(GlobalSettings, UnreadableSettingsRowFailsWithItsMessage)
{
    test::TestDatabase t;
    test::ScriptedInteraction ui;
    t.exec("DROP TABLE TPD_SISTEM");
    TGlobal g;
    try {
        g.load(t.db(), ui);
        FAIL() << "expected an error";
    } catch (const VeskError &e) {
        EXPECT_TRUE(e.message().startsWith("Não foi possivel ler as conf. do sistema\n"));
    }
    EXPECT_EQ(g.MaxItems, 990);
}

TEST(GlobalSettings, FoldersBelowTheDataFolderAreCreated)
{
    QTemporaryDir dir;
    TGlobal g;
    g.setDataDir(dir.path());
    EXPECT_EQ(g.DataDir, dir.path() + "/");
    EXPECT_EQ(g.CacheDir, dir.path() + "/CACHE/");
    EXPECT_TRUE(QFileInfo(g.MarketingDir).isDir());
    EXPECT_TRUE(QFileInfo(g.ImageDir).isDir());
}
