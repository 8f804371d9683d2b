/*
 * Tests the user and settings admin functions straight against a test database, with no screen in
 * between. Before each test the fixture empties the users table and inserts the support user with
 * id 1, so new users get ids from 2 upwards in save order. user() builds an unsaved row with a
 * type and default mark, and defaults() reads back the ids that carry the default mark as a
 * comma-joined string. The tests cover id assignment and password digests, unique access codes,
 * how the default mark moves, settings validation and what a reinstallation clears.
 */
#include "admin/SettingsAdmin.h"
#include "admin/UserAdmin.h"
#include "common/VeskError.h"
#include "app/UserPassword.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Passed as the change time to every save, so results do not depend on the clock.
const QDateTime kNow(QDate(2026, 3, 10), QTime(9, 30));

class UserAdminTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Emptying the table first keeps the ids independent of any users the test database starts
        // with.
        t.exec("delete from TPD_USUARI");
        // The support user is there in every installation.
        t.exec("insert into TPD_USUARI (USU_IDENTI, USU_DESCRI, USU_CODACE, USU_SENACE, USU_TIPACE, USU_STATUS) "
               "values (1, 'SUPORTE', 'SUPORTE', ?, '0', '0')",
               {UserPassword::hash("SEGREDO")});
    }
    UserRow user(const QString &name, const QString &code, const QString &type = "0", const QString &isDefault = "0")
    {
        UserRow u;
        u.USU_DESCRI = name;
        u.USU_CODACE = code;
        u.USU_TIPACE = type;
        u.USU_PADRAO = isDefault;
        return u;
    }
    QString defaults()
    {
        return t.scalar("select group_concat(USU_IDENTI) from TPD_USUARI where USU_PADRAO = '1'").toString();
    }
    test::TestDatabase t;
};

TEST_F(UserAdminTest, FirstUserIsTwoAndTheSupportUserIsNeverListed)
{
    UserRow a = user("ANA", "ANA");
    // The fourth argument is the acting user, which the edit below shows recorded in USU_USUALT.
    UserAdmin::Save(t.db(), a, "abc1", 1, kNow);
    // Save writes the new id back into the row it was given.
    EXPECT_EQ(a.USU_IDENTI, 2);
    EXPECT_EQ(t.scalar("select USU_STATUS from TPD_USUARI where USU_IDENTI = 2").toString(), "0");
    // Stored as a digest, never as typed.
    const QString stored = t.scalar("select USU_SENACE from TPD_USUARI where USU_IDENTI = 2").toString();
    EXPECT_NE(stored, "abc1");
    EXPECT_TRUE(UserPassword::matches(stored, "abc1"));
    // The list leaves out the support user, so only the saved user appears.
    const auto list = UserAdmin::List(t.db());
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].USU_DESCRI, "ANA");
}

TEST_F(UserAdminTest, CodesAreUniqueAndPasswordsMayRepeat)
{
    UserRow a = user("ANA", "ANA");
    UserAdmin::Save(t.db(), a, "abc1", 1, kNow);
    // Id 0 stands for a user not yet saved, so a code held by anyone is reported taken; with the
    // owner's id 2 the same code passes.
    EXPECT_EQ(UserAdmin::CheckCode(t.db(), 0, "ANA"), "Código de acesso já utilizado por outro usuário, redigite");
    EXPECT_EQ(UserAdmin::CheckCode(t.db(), 2, "ANA"), ""); // her own code
    // A code or password of only spaces counts as blank and is refused.
    EXPECT_EQ(UserAdmin::CheckCode(t.db(), 0, " "), "Valor inválido para código de acesso, redigite");
    EXPECT_EQ(UserAdmin::CheckPassword(""), "Valor inválido para senha, redigite");
    EXPECT_EQ(UserAdmin::CheckPassword("  "), "Valor inválido para senha, redigite");

    // Another user's password is accepted: refusing it would tell whoever
    // edits users what that password is.
    UserRow b = user("BETO", "BETO");
    UserAdmin::Save(t.db(), b, "abc1", 1, kNow);
    EXPECT_TRUE(UserPassword::matches(t.scalar("select USU_SENACE from TPD_USUARI where USU_IDENTI = 3").toString(), "abc1"));
    UserRow c = user("CAIO", "ANA");
    // Save itself refuses a taken code by throwing, and the count stays at three: the support user
    // and two saved users.
    EXPECT_THROW(UserAdmin::Save(t.db(), c, "c1", 1, kNow), VeskError);
    EXPECT_EQ(t.scalar("select count(*) from TPD_USUARI").toInt(), 3);
}

TEST_F(UserAdminTest, DefaultMarkMovesAndOnlyTypeZeroCarriesIt)
{
    UserRow a = user("ANA", "ANA", "0", "1");
    UserAdmin::Save(t.db(), a, "a1", 1, kNow);
    UserRow b = user("BETO", "BETO", "1", "1");
    UserAdmin::Save(t.db(), b, "b1", 1, kNow);
    // A type "1" user asked to be default has the mark cleared, in the row passed in as well as in
    // the table.
    EXPECT_EQ(b.USU_PADRAO, "0");
    EXPECT_EQ(defaults(), "2");
    UserRow c = user("CAIO", "CAIO", "0", "1");
    UserAdmin::Save(t.db(), c, "c1", 1, kNow);
    // Saving user 4 as default takes the mark from user 2, so only one user holds it; user 3 never
    // had it.
    EXPECT_EQ(defaults(), "4");
    // Editing without a new password keeps the stored one.
    c.USU_DESCRI = "CAIO S";
    // An empty password keeps the stored digest, and the acting user 2 is recorded as the last to
    // change the row.
    UserAdmin::Save(t.db(), c, "", 2, kNow);
    EXPECT_TRUE(UserPassword::matches(t.scalar("select USU_SENACE from TPD_USUARI where USU_IDENTI = 4").toString(), "c1"));
    EXPECT_EQ(t.scalar("select USU_USUALT from TPD_USUARI where USU_IDENTI = 4").toInt(), 2);
    // ToggleActive flips status "0" to "1".
    UserAdmin::ToggleActive(t.db(), 4, 2, kNow);
    EXPECT_EQ(t.scalar("select USU_STATUS from TPD_USUARI where USU_IDENTI = 4").toString(), "1");
}

TEST(SettingsAdmin, FoldersGetTheirSeparatorAndBlankAddressesAreRefused)
{
    test::TestDatabase t;
    SystemSettings s = SettingsAdmin::Load(t.db());
    ASSERT_TRUE(s.exists);
    // The spaces around the folder are trimmed and a separator added, as the stored value further
    // down shows.
    s.SIS_DIRIMP = "  /dados/entrada ";
    s.SIS_CODACE = "LOJA";
    s.SIS_SENACE = "x";
    const auto problem = SettingsAdmin::Save(t.db(), s, kNow);
    ASSERT_TRUE(problem.has_value());
    // The blank server URL is reported before anything else is checked.
    EXPECT_EQ(problem->field, SettingsAdmin::Field::Server);
    EXPECT_EQ(problem->message, "Url do servidor não pode ficar em branco");
    s.SIS_WSURL1 = "https://servidor";
    // A history of 181 is refused with the history field named, while 60 is saved.
    s.SIS_HISTOR = 181;
    EXPECT_EQ(SettingsAdmin::Save(t.db(), s, kNow)->field, SettingsAdmin::Field::History);
    s.SIS_HISTOR = 60;
    // No value returned means nothing was refused and the settings were written.
    EXPECT_FALSE(SettingsAdmin::Save(t.db(), s, kNow).has_value());
    EXPECT_EQ(t.scalar("select SIS_DIRIMP from TPD_SISTEM").toString(), "/dados/entrada/");
    EXPECT_EQ(t.scalar("select SIS_HISTOR from TPD_SISTEM").toInt(), 60);
}

TEST(SettingsAdmin, ReinstallationForgetsStoresAndMarksTheDataOld)
{
    test::TestDatabase t;
    t.exec("insert into TPD_CLIENT (CLI_IDENTI) values (1), (2)");
    t.exec("insert into TPD_CTRIMP (CTI_NOMARQ) values ('x')");
    t.exec("update TPD_SISTEM set SIS_DATATU = '2026-03-10 06:00:00', SIS_STCARG = '1'");
    // Reinstall deletes the stores and import control rows, clears the last update time and resets
    // the load status to "0".
    SettingsAdmin::Reinstall(t.db());
    EXPECT_EQ(t.scalar("select count(*) from TPD_CLIENT").toInt(), 0);
    EXPECT_EQ(t.scalar("select count(*) from TPD_CTRIMP").toInt(), 0);
    EXPECT_TRUE(t.scalar("select SIS_DATATU from TPD_SISTEM").isNull());
    EXPECT_EQ(t.scalar("select SIS_STCARG from TPD_SISTEM").toString(), "0");
}

} // namespace
