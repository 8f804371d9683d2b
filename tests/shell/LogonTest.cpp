#include "common/Sql.h"
#include "shell/LogonService.h"
#include "shell/UDmVesk.h"
#include "shell/ULOVUsuari.h"
#include "shell/ULogon.h"
#include "shell/UserPassword.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>

using namespace vesk;

namespace {

void addUser(test::TestDatabase &data, int id, const QString &code, const QVariant &password,
             const QString &status = "0", const QString &remember = "0", const QString &type = "1",
             const QString &hint = QString(), const QString &isDefault = "0")
{
    data.exec("INSERT INTO TPD_USUARI (USU_IDENTI, USU_DESCRI, USU_CODACE, USU_SENACE, USU_TIPACE, USU_STATUS, "
              "USU_PADRAO, USU_LEMBRA, USU_DICSEN) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
              {id, "Usuário " + code, code, password, type, status, isDefault, remember, hint});
}

QString storedPassword(test::TestDatabase &data, int id)
{
    return data.scalar("SELECT USU_SENACE FROM TPD_USUARI WHERE USU_IDENTI = ?", {id}).toString();
}

struct Desk {
    test::TestDatabase data;
    test::ScriptedInteraction ui;
    LogonService service{data.db(), "KEV1958"};

    Desk()
    {
        addUser(data, 2, "ANA", "ANA123", "0", "0", "1", "GATO");
        addUser(data, 3, "BETO", "X", "1");
        addUser(data, 4, "CAIO", UserPassword::hash("C1"), "0", "1");
        addUser(data, 5, "DORA", QVariant());
        addUser(data, 6, "EVA", "EVA ");
    }

    // Types the code, moves to the password (what focus does), types the
    // password and presses OK when the dialog is still open.
    void logOn(TfrmLogon &dlg, const QString &code, const QString &password)
    {
        dlg.codeEntered();
        QTest::keyClicks(dlg.edtCod, code);
        dlg.passwordEntered();
        if (dlg.result() == QDialog::Accepted || dlg.edtCod->text().isEmpty())
            return;
        QTest::keyClicks(dlg.edtSenha, password);
        dlg.okClicked();
    }
};

} // namespace

TEST(Logon, DialogCases)
{
    struct Case {
        const char *name;
        QString code;
        QString password;
        std::optional<QString> confirmation;
        bool accepted;
        QStringList warnings;
        QString codeAfter;
    } cases[] = {
        {"unknown user", "ZE", "", {}, false, {"Usuário inválido"}, ""},
        {"inactive user", "BETO", "X", {}, false, {"Atenção usuário está inativo"}, ""},
        {"remember option", "caio", "", {}, true, {}, "CAIO"},
        {"first password confirmed", "DORA", "nova", QString("NOVA"), true, {}, "DORA"},
        {"first password not confirmed", "DORA", "NOVA", QString("OUTRA"), false, {"Sua senha não foi confirmada"}, "DORA"},
        {"first password cancelled", "DORA", "NOVA", std::nullopt, false, {"Sua senha não foi confirmada"}, "DORA"},
        {"wrong password", "ANA", "ANA12", {}, false, {"Senha inválida. Tente novamente"}, "ANA"},
        {"right password typed in lower case", "ana", "ana123", {}, true, {}, "ANA"},
        {"stored trailing blank never matches", "EVA", "EVA", {}, false, {"Senha inválida. Tente novamente"}, "EVA"},
        {"blank password", "ANA", "", {}, false, {"Atenção - É obrigatória a digitação do usuário e senha."}, "ANA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Desk desk;
        TfrmLogon dlg(desk.service, desk.ui);
        int confirmations = 0;
        dlg.confirmPassword = [&] { ++confirmations; return c.confirmation; };
        desk.logOn(dlg, c.code, c.password);
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(desk.ui.warnings, c.warnings);
        EXPECT_EQ(dlg.edtCod->text(), c.codeAfter);
        if (c.accepted) {
            EXPECT_EQ(dlg.loggedUser().USU_CODACE, c.codeAfter);
        }
        EXPECT_EQ(confirmations, c.code == "DORA" ? 1 : 0);
    }
}

TEST(Logon, PasswordsAreStoredAsDigestsAndPlainOnesUpgraded)
{
    Desk desk;
    {
        TfrmLogon dlg(desk.service, desk.ui);
        dlg.confirmPassword = [] { return std::optional<QString>("NOVA"); };
        desk.logOn(dlg, "DORA", "NOVA");
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    const QString dora = storedPassword(desk.data, 5);
    EXPECT_TRUE(UserPassword::isHashed(dora));
    EXPECT_FALSE(dora.contains("NOVA"));
    EXPECT_TRUE(UserPassword::matches(dora, "NOVA"));
    EXPECT_FALSE(UserPassword::matches(dora, "NOVA "));

    {
        TfrmLogon dlg(desk.service, desk.ui);
        desk.logOn(dlg, "ANA", "ANA123");
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    const QString ana = storedPassword(desk.data, 2);
    EXPECT_TRUE(UserPassword::isHashed(ana));
    // The digest still lets the user in.
    TfrmLogon again(desk.service, desk.ui);
    desk.logOn(again, "ANA", "ANA123");
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_NE(UserPassword::hash("X"), UserPassword::hash("X")); // salted
}

TEST(Logon, DigestsOfFewerRoundsAreUpgradedAndAbsurdCountsRefused)
{
    Desk desk;
    // What an installation wrote before the count followed current guidance.
    const QString old = "PBKDF2$60000$MDEyMzQ1Njc4OWFiY2RlZg==$"
                        "JTZVpEXHYyW4gG2frKLsDjxdyI9QwGK/FUgfBr31I/4=";
    desk.data.exec("UPDATE TPD_USUARI SET USU_SENACE = ? WHERE USU_IDENTI = 2", {old});
    ASSERT_TRUE(UserPassword::matches(old, "C1"));
    EXPECT_TRUE(UserPassword::needsUpgrade(old));
    {
        TfrmLogon dlg(desk.service, desk.ui);
        desk.logOn(dlg, "ANA", "C1");
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    const QString caio = storedPassword(desk.data, 2);
    EXPECT_EQ(caio.section('$', 1, 1).toInt(), UserPassword::kIterations);
    EXPECT_GE(UserPassword::kIterations, 600000);
    EXPECT_FALSE(UserPassword::needsUpgrade(caio));
    EXPECT_TRUE(UserPassword::matches(caio, "C1"));

    // A stored count is data: one that would hold the logon for hours, or
    // one that is no number, matches nothing.
    for (const QString &bad : {QString("PBKDF2$2147483647$MDEy$AD9x"), QString("PBKDF2$-5$MDEy$AD9x"),
                               QString("PBKDF2$99999999999$MDEy$AD9x"), QString("PBKDF2$$$")})
        EXPECT_FALSE(UserPassword::matches(bad, "C1")) << bad.toStdString();
    // Clear text of an older installation: exact, whatever the lengths.
    EXPECT_TRUE(UserPassword::matches("EVA ", "EVA "));
    EXPECT_FALSE(UserPassword::matches("EVA ", "EVA"));
    EXPECT_FALSE(UserPassword::matches("", ""));
}

TEST(Logon, HintAndRememberButton)
{
    struct Case {
        QString code;
        QStringList warnings;
    } cases[] = {
        {"", {"Informe primeiro o usuário."}},
        {"ANA", {"Sua dica para a senha é: \r\n\r\nGATO"}},
        {"EVA", {"Sua dica para senha esta em branco"}},
        {"ZE", {"Usuário inválido"}},
    };
    for (const Case &c : cases) {
        Desk desk;
        TfrmLogon dlg(desk.service, desk.ui);
        QTest::keyClicks(dlg.edtCod, c.code);
        dlg.rememberClicked();
        EXPECT_EQ(desk.ui.warnings, c.warnings) << c.code.toStdString();
    }
}

TEST(Logon, EmptyUsersTableGetsTheSupportUserWithTheConfiguredPassword)
{
    test::TestDatabase data;
    test::ScriptedInteraction ui;
    LogonService service(data.db(), "KEV1958");
    service.ensureSupportUser();
    service.ensureSupportUser(); // once only
    EXPECT_EQ(data.scalar("SELECT COUNT(*) FROM TPD_USUARI").toInt(), 1);
    EXPECT_FALSE(service.defaultUser().has_value());
    EXPECT_TRUE(service.pickList().empty()); // the support user is never listed
    EXPECT_TRUE(UserPassword::isHashed(storedPassword(data, 1)));

    TfrmLogon dlg(service, ui);
    QTest::keyClicks(dlg.edtCod, "tessalo");
    dlg.passwordEntered();
    QTest::keyClicks(dlg.edtSenha, "kev1958");
    dlg.okClicked();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.loggedUser().USU_TIPACE, "0");
    EXPECT_EQ(dlg.loggedUser().USU_DESCRI, "Tessalo Consultoria");
}

TEST(Logon, KeysDriveTheDialog)
{
    Desk desk;
    TfrmLogon dlg(desk.service, desk.ui);
    dlg.show();
    dlg.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_TRUE(dlg.edtCod->hasFocus());
    QTest::keyClicks(dlg.edtCod, "ana");
    QTest::keyClick(dlg.edtCod, Qt::Key_Return);
    EXPECT_TRUE(dlg.edtSenha->hasFocus());
    QTest::keyClicks(dlg.edtSenha, "ana123");
    QTest::keyClick(dlg.edtSenha, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    TfrmLogon picking(desk.service, desk.ui);
    picking.pickUser = [] { return QString("CAIO"); };
    QTest::keyClick(picking.edtCod, Qt::Key_F2);
    EXPECT_EQ(picking.edtCod->text(), "CAIO");
}

TEST(Logon, PickListListsActiveUsersAndSearchesByName)
{
    Desk desk;
    const auto users = desk.service.pickList();
    QStringList codes;
    for (const auto &u : users)
        codes << u.USU_CODACE;
    EXPECT_EQ(codes, QStringList({"ANA", "CAIO", "DORA", "EVA"}));

    TfrmLOVUsuari list(users);
    EXPECT_TRUE(list.typeSearchKey(Qt::Key_U, "u"));
    EXPECT_EQ(list.edtPesquisa->text(), "U");
    EXPECT_FALSE(list.typeSearchKey(Qt::Key_X, "x")); // "UX" matches nobody: the box keeps "U"
    EXPECT_EQ(list.edtPesquisa->text(), "U");
    EXPECT_EQ(TfrmLOVUsuari::nextSearchText("A", Qt::Key_Backspace, ""), "");
    EXPECT_EQ(TfrmLOVUsuari::nextSearchText("AB", Qt::Key_Backspace, ""), "A");
    EXPECT_EQ(list.chosenCode(), "ANA");
}

namespace {

struct Installation {
    test::TestDatabase data;
    test::ScriptedInteraction ui;

    void writeConf()
    {
        QFile f(QDir(data.dir()).filePath("vesk.conf"));
        f.open(QIODevice::WriteOnly);
        f.write("[logon]\nSupportPassword=KEV1958\n");
    }
};

} // namespace

TEST(Logon, RunLogonTakesTheDefaultUserWithoutADialogAndRefusesOnErrors)
{
    {
        Installation inst;
        inst.writeConf();
        addUser(inst.data, 7, "FABIO", "F", "0", "0", "2", QString(), "1");
        inst.data.close();
        TdmVesk dm(inst.data.dir(), inst.ui);
        ASSERT_TRUE(dm.isOpen());
        EXPECT_EQ(RunLogon(dm, inst.ui), LogonOutcome::LoggedOn);
        EXPECT_EQ(dm.global().UserId, 7);
        EXPECT_EQ(dm.global().UserType, "2");
        EXPECT_EQ(dm.global().UserName, "Usuário FABIO");
        EXPECT_EQ(SupportPasswordSetting(inst.data.dir()), "KEV1958");
    }
    {
        Installation inst;
        inst.data.close();
        TdmVesk dm(inst.data.dir(), inst.ui);
        ASSERT_TRUE(dm.isOpen());
        Sql::exec(dm.connection(), "DROP TABLE TPD_USUARI");
        EXPECT_EQ(RunLogon(dm, inst.ui), LogonOutcome::Failed);
        EXPECT_EQ(inst.ui.errors.size(), 1);
        EXPECT_EQ(dm.global().UserId, 0);
    }
}
