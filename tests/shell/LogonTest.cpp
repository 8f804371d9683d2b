/*
 * Exercises logon through TfrmLogon and LogonService against a test database. Passwords are kept
 * by UserPassword as salted digests of the form "PBKDF2$count$...", and plain or lower-count ones
 * are upgraded on a successful logon. SupportAccount creates the support user once per
 * installation, with its own generated password and a notice file in the installation folder. Desk
 * seeds users covering the inactive, remembered, unset, trailing-blank and blank-administrator
 * cases, and logOn mimics typing the code and then the password. For RunLogon, whenTheDialogShows
 * must be registered before the call, because the dialog runs its own modal loop.
 */
#include "common/Sql.h"
#include "common/VeskError.h"
#include "app/LogonService.h"
#include "app/SupportAccount.h"
#include "app/UDmVesk.h"
#include "shell/ULOVUsuari.h"
#include "shell/ULogon.h"
#include "app/UserPassword.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace vesk;

namespace {

// By default the user is active ("0"), not remembered, of type "1", without a hint and not the
// default user. The description is "Usuário " plus the code, which later tests expect as the
// logged user's name, and a null QVariant password stores NULL.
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
    // A NULL column comes back as an empty string, because a null QVariant converts to empty text.
    return data.scalar("SELECT USU_SENACE FROM TPD_USUARI WHERE USU_IDENTI = ?", {id}).toString();
}

QString readNoticePassword(const QString &dir)
{
    QFile f(QDir(dir).filePath(SupportAccount::NoticeFileName));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // Takes the text between "Senha: " and the next carriage return. A missing notice gives an
    // empty string, which matches no stored password.
    return QString::fromUtf8(f.readAll()).section("Senha: ", 1).section('\r', 0, 0);
}

struct Desk {
    test::TestDatabase data;
    test::ScriptedInteraction ui;
    LogonService service{data.db()};

    Desk()
    {
        // ANA holds a plain password and the hint "GATO", BETO is inactive (status "1"), CAIO
        // holds a digest and the remember flag, DORA has NULL, and EVA's password ends in a blank.
        addUser(data, 2, "ANA", "ANA123", "0", "0", "1", "GATO");
        addUser(data, 3, "BETO", "X", "1");
        addUser(data, 4, "CAIO", UserPassword::hash("C1"), "0", "1");
        addUser(data, 5, "DORA", QVariant());
        addUser(data, 6, "EVA", "EVA ");
        addUser(data, 7, "ZECA", "  ", "0", "1", "0"); // an administrator without a password
    }

    // Types the code, moves to the password (what focus does), types the
    // password and presses OK when the dialog is still open.
    void logOn(TfrmLogon &dlg, const QString &code, const QString &password)
    {
        // Calls codeEntered and passwordEntered directly, because focus changes are not delivered
        // without a shown window.
        dlg.codeEntered();
        QTest::keyClicks(dlg.edtCod, code);
        dlg.passwordEntered();
        // Stops when the code alone logged the user on (the remember option) or when the dialog
        // cleared the code (unknown or inactive user), so no password is typed into a closed or
        // reset dialog.
        if (dlg.result() == QDialog::Accepted || dlg.edtCod->text().isEmpty())
            return;
        QTest::keyClicks(dlg.edtSenha, password);
        dlg.okClicked();
    }
};

} // namespace

TEST(Logon, DialogCases)
{
    // In each case the code may be typed in lower case. codeAfter is what the code box holds
    // afterwards, upper-cased when the user was found and empty when the dialog refused the code.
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
        // Whoever typed the code first would choose the password.
        {"administrator without a password", "ZECA", "NOVA", QString("NOVA"), false, {LogonService::LockedMessage}, "ZECA"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Desk per case keeps one case's password upgrade or first password from leaking
        // into the next.
        Desk desk;
        TfrmLogon dlg(desk.service, desk.ui);
        int confirmations = 0;
        // A nullopt answer means the person cancelled the confirmation box, which the dialog
        // treats like a mismatch.
        dlg.confirmPassword = [&] { ++confirmations; return c.confirmation; };
        desk.logOn(dlg, c.code, c.password);
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(desk.ui.warnings, c.warnings);
        EXPECT_EQ(dlg.edtCod->text(), c.codeAfter);
        if (c.accepted) {
            EXPECT_EQ(dlg.loggedUser().USU_CODACE, c.codeAfter);
        }
        // Only DORA, whose password is NULL, is asked to confirm a first password; ZECA's blank
        // administrator password is refused with LockedMessage before any confirmation.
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
    // DORA's first password is stored as a digest. Its text does not appear in the column, and
    // matching is exact, so a trailing blank fails.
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
    // ANA's plain stored password was replaced by a digest as a side effect of the successful
    // logon.
    const QString ana = storedPassword(desk.data, 2);
    EXPECT_TRUE(UserPassword::isHashed(ana));
    // The digest still lets the user in.
    TfrmLogon again(desk.service, desk.ui);
    desk.logOn(again, "ANA", "ANA123");
    EXPECT_EQ(again.result(), QDialog::Accepted);
    // Two digests of the same text differ, so the salt is part of each stored value.
    EXPECT_NE(UserPassword::hash("X"), UserPassword::hash("X")); // salted
}

TEST(Logon, DigestsOfFewerRoundsAreUpgradedAndAbsurdCountsRefused)
{
    Desk desk;
    // What an installation wrote before the count followed current guidance.
    const QString old = "PBKDF2$60000$MDEyMzQ1Njc4OWFiY2RlZg==$"
                        "JTZVpEXHYyW4gG2frKLsDjxdyI9QwGK/FUgfBr31I/4=";
    // Puts the lower-count digest on ANA's row, which the logon below must upgrade.
    desk.data.exec("UPDATE TPD_USUARI SET USU_SENACE = ? WHERE USU_IDENTI = 2", {old});
    ASSERT_TRUE(UserPassword::matches(old, "C1"));
    EXPECT_TRUE(UserPassword::needsUpgrade(old));
    {
        TfrmLogon dlg(desk.service, desk.ui);
        desk.logOn(dlg, "ANA", "C1");
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
    }
    const QString caio = storedPassword(desk.data, 2);
    // The count is the second '$'-separated field of the stored digest, and after the logon it
    // equals kIterations.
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
    // An empty stored value matches nothing, not even an empty typed password.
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

TEST(Logon, PlainPasswordsLeftInTheTableBecomeDigests)
{
    Desk desk;
    const QString caio = storedPassword(desk.data, 4);
    // Counts only the rows converted. BETO counts even though inactive, CAIO's digest is left as
    // it is, DORA's NULL and ZECA's blanks are not passwords, and a second run therefore converts
    // 0.
    EXPECT_EQ(desk.service.replacePlainPasswords(), 3); // ANA, BETO, EVA
    for (int id : {2, 3, 6})
        EXPECT_TRUE(UserPassword::isHashed(storedPassword(desk.data, id))) << id;
    EXPECT_EQ(storedPassword(desk.data, 4), caio); // already a digest
    EXPECT_TRUE(storedPassword(desk.data, 5).isEmpty());
    EXPECT_EQ(storedPassword(desk.data, 7), "  "); // no password to keep
    EXPECT_EQ(desk.service.replacePlainPasswords(), 0);
    EXPECT_TRUE(UserPassword::matches(storedPassword(desk.data, 2), "ANA123"));
    // Still exact: the stored trailing blank is part of EVA's password.
    EXPECT_TRUE(UserPassword::matches(storedPassword(desk.data, 6), "EVA "));
    EXPECT_FALSE(UserPassword::matches(storedPassword(desk.data, 6), "EVA"));
}

TEST(Logon, EachInstallationGetsItsOwnSupportPasswordShownOnceInItsFolder)
{
    test::TestDatabase one, two;
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 0));
    const QString notice = SupportAccount::ensureAtStart(one.db(), one.dir(), now);
    ASSERT_EQ(notice, QDir(one.dir()).filePath("SENHA_SUPORTE.TXT"));
    // A second start on the same database returns an empty path, because the support user already
    // has its own password.
    EXPECT_TRUE(SupportAccount::ensureAtStart(one.db(), one.dir(), now).isEmpty()); // once only
    ASSERT_FALSE(SupportAccount::ensureAtStart(two.db(), two.dir(), now).isEmpty());

    QFile file(notice);
    // The notice must be unreadable and unwritable by group and others, leaving only its owner's
    // rights.
    EXPECT_EQ(file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    const QString password = text.section("Senha: ", 1).section('\r', 0, 0);
    // The generated password has 10 characters, all upper case, so the dialog's upper-casing of
    // what is typed still matches it.
    ASSERT_EQ(password.size(), 10) << text.toStdString();
    EXPECT_EQ(password, password.toUpper());
    // The second database got a different password from the first.
    EXPECT_NE(readNoticePassword(two.dir()), password);
    const QString stored = storedPassword(one, 1);
    EXPECT_TRUE(UserPassword::isHashed(stored));
    EXPECT_TRUE(UserPassword::matches(stored, password));
    EXPECT_EQ(one.scalar("SELECT USU_CODACE || '/' || USU_TIPACE FROM TPD_USUARI").toString(), "TESSALO/0");

    // The support user logs on with it, typed in lower case as people do.
    LogonService service(one.db());
    // The support user is neither the default user nor listed, so it can only be reached by typing
    // its code.
    EXPECT_FALSE(service.defaultUser().has_value());
    EXPECT_TRUE(service.pickList().empty()); // the support user is never listed
    test::ScriptedInteraction ui;
    TfrmLogon dlg(service, ui);
    QTest::keyClicks(dlg.edtCod, "tessalo");
    dlg.passwordEntered();
    // The typed lower-case password is accepted, because the dialog compares the upper-cased text
    // against the digest.
    QTest::keyClicks(dlg.edtSenha, password.toLower());
    dlg.okClicked();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.loggedUser().USU_TIPACE, "0");
    EXPECT_EQ(dlg.loggedUser().USU_DESCRI, "Tessalo Consultoria");
}

TEST(Logon, SupportPasswordIsGeneratedOnlyWhereThereIsNone)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 0));
    struct Case {
        const char *name;
        // A QVariant holding a null string gives the support user a NULL password, while an
        // invalid QVariant inserts no support row at all.
        QVariant supportPassword; // invalid: no support user
        bool otherUser;
        bool generated;
    } cases[] = {
        {"support user without a password", QVariant(QMetaType(QMetaType::QString)), false, true},
        {"support user with a blank password", QString("   "), true, true},
        {"support user with its password", UserPassword::hash("MINHA"), false, false},
        // The password every installation shared before, as a digest or as
        // an older version kept it.
        {"support user with the once shared password", UserPassword::hash("KEV1958"), true, true},
        {"support user with the once shared password as typed", QString("KEV1958"), false, true},
        {"support user with a password close to the shared one", UserPassword::hash("KEV19580"), false, false},
        {"users but no support user", QVariant(), true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::TestDatabase data;
        if (c.supportPassword.isValid())
            addUser(data, 1, "TESSALO", c.supportPassword, "0", "0", "0");
        if (c.otherUser)
            addUser(data, 2, "ANA", "ANA123");
        const QString before = storedPassword(data, 1);
        const QString notice = SupportAccount::ensureAtStart(data.db(), data.dir(), now);
        EXPECT_EQ(!notice.isEmpty(), c.generated);
        EXPECT_EQ(QFile::exists(QDir(data.dir()).filePath("SENHA_SUPORTE.TXT")), c.generated);
        if (c.generated)
            EXPECT_TRUE(UserPassword::matches(storedPassword(data, 1), readNoticePassword(data.dir())));
        else
            EXPECT_EQ(storedPassword(data, 1), before);
        // Row 1 exists afterwards only if it was seeded or has just been generated.
        EXPECT_EQ(data.scalar("SELECT COUNT(*) FROM TPD_USUARI WHERE USU_IDENTI = 1").toInt(),
                  c.supportPassword.isValid() || c.generated ? 1 : 0);
    }

    // A folder where the notice cannot be written: nothing is stored either.
    test::TestDatabase data;
    const QString missing = QDir(data.dir()).filePath("nao-existe");
    // With a notice folder that does not exist, ensureAtStart throws VeskError and the user table
    // stays empty, so no password is stored that nobody could read.
    EXPECT_THROW(SupportAccount::ensureAtStart(data.db(), missing, now), VeskError);
    EXPECT_EQ(data.scalar("SELECT COUNT(*) FROM TPD_USUARI").toInt(), 0);
}

TEST(Logon, SupportPasswordsTheDialogCanType)
{
    EXPECT_EQ(SupportAccount::typedForm("abc-12"), "ABC-12");
    // Refused inputs: empty, blanks only, 11 characters, a non-ASCII letter and a tab. Each throws
    // VeskError.
    for (const QString &bad : {QString(""), QString("   "), QString("ABCDEFGHIJK"), QString("SENHAÇ"), QString("A\tB")})
        EXPECT_THROW(SupportAccount::typedForm(bad), VeskError) << bad.toStdString();
    const QString generated = SupportAccount::generatePassword();
    // A generated password is already in typed form, so typedForm returns it unchanged.
    EXPECT_EQ(SupportAccount::typedForm(generated), generated);
    EXPECT_NE(SupportAccount::generatePassword(), generated);

    test::TestDatabase data;
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 0));
    SupportAccount::setPassword(data.db(), "primeira", now); // creates the user
    EXPECT_TRUE(UserPassword::matches(storedPassword(data, 1), "PRIMEIRA"));
    SupportAccount::setPassword(data.db(), "SEGUNDA", now); // replaces its password
    EXPECT_TRUE(UserPassword::matches(storedPassword(data, 1), "SEGUNDA"));
    // Never again the password all installations once shared.
    EXPECT_THROW(SupportAccount::setPassword(data.db(), "kev1958", now), VeskError);
    EXPECT_TRUE(UserPassword::matches(storedPassword(data, 1), "SEGUNDA"));
    EXPECT_EQ(data.scalar("SELECT COUNT(*) FROM TPD_USUARI").toInt(), 1);
}

TEST(Logon, KeysDriveTheDialog)
{
    Desk desk;
    TfrmLogon dlg(desk.service, desk.ui);
    dlg.show();
    dlg.activateWindow();
    // Focus checks need an active shown window, unlike the direct slot calls in Desk::logOn.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_TRUE(dlg.edtCod->hasFocus());
    QTest::keyClicks(dlg.edtCod, "ana");
    // Return in the code box moves focus to the password box, and Return there accepts the dialog.
    QTest::keyClick(dlg.edtCod, Qt::Key_Return);
    EXPECT_TRUE(dlg.edtSenha->hasFocus());
    QTest::keyClicks(dlg.edtSenha, "ana123");
    QTest::keyClick(dlg.edtSenha, Qt::Key_Return);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    TfrmLogon picking(desk.service, desk.ui);
    picking.pickUser = [] { return QString("CAIO"); };
    // F2 in the code box calls pickUser and writes the code it returns into the box.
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
    // BETO is inactive and therefore left out of the pick list.
    EXPECT_EQ(codes, QStringList({"ANA", "CAIO", "DORA", "EVA", "ZECA"}));

    TfrmLOVUsuari list(users);
    // The typed letter is upper-cased into the search box. Every description starts with
    // "Usuário", so "U" matches all users and the first, ANA, becomes the chosen code.
    EXPECT_TRUE(list.typeSearchKey(Qt::Key_U, "u"));
    EXPECT_EQ(list.edtPesquisa->text(), "U");
    EXPECT_FALSE(list.typeSearchKey(Qt::Key_X, "x")); // "UX" matches nobody: the box keeps "U"
    EXPECT_EQ(list.edtPesquisa->text(), "U");
    // Backspace drops the last character, and one character leaves an empty search.
    EXPECT_EQ(TfrmLOVUsuari::nextSearchText("A", Qt::Key_Backspace, ""), "");
    EXPECT_EQ(TfrmLOVUsuari::nextSearchText("AB", Qt::Key_Backspace, ""), "A");
    EXPECT_EQ(list.chosenCode(), "ANA");
}

namespace {

struct Installation {
    // The test database is closed before TdmVesk opens the same folder, so the data module holds
    // the only connection.
    test::TestDatabase data;
    test::ScriptedInteraction ui;
};

// Acts on the logon dialog once RunLogon has shown it.
void whenTheDialogShows(const std::function<void(TfrmLogon &)> &act)
{
    // A parentless timer polls every 5 ms from inside the dialog's modal loop. Once the active
    // modal widget is a TfrmLogon, the timer stops, schedules its own deletion and then acts, so
    // the action runs exactly once.
    auto *poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (auto *dlg = qobject_cast<TfrmLogon *>(QApplication::activeModalWidget())) {
            poll->stop();
            poll->deleteLater();
            act(*dlg);
        }
    });
    poll->start();
}

} // namespace

TEST(Logon, RunLogonTakesTheDefaultUserWithoutADialogAndRefusesOnErrors)
{
    {
        Installation inst;
        // FABIO is the default user (last argument "1") of type "2", so RunLogon logs him on
        // without showing the dialog.
        addUser(inst.data, 7, "FABIO", "F", "0", "0", "2", QString(), "1");
        inst.data.close();
        TdmVesk dm(inst.data.dir(), inst.ui);
        ASSERT_TRUE(dm.isOpen());
        EXPECT_EQ(RunLogon(dm, inst.ui), LogonOutcome::LoggedOn);
        EXPECT_EQ(dm.global().UserId, 7);
        EXPECT_EQ(dm.global().UserType, "2");
        EXPECT_EQ(dm.global().UserName, "Usuário FABIO");
        // Never typed, yet no longer kept as typed; no support user made in
        // a table that has users.
        const QString stored = Sql::scalar(dm.connection(), "SELECT USU_SENACE FROM TPD_USUARI WHERE USU_IDENTI = 7").toString();
        // The start converted the plain password even though it was never typed, and it created no
        // support user, because the table already had one.
        EXPECT_TRUE(UserPassword::isHashed(stored));
        EXPECT_TRUE(UserPassword::matches(stored, "F"));
        EXPECT_EQ(Sql::scalar(dm.connection(), "SELECT COUNT(*) FROM TPD_USUARI").toInt(), 1);
        EXPECT_TRUE(inst.ui.warnings.isEmpty());
    }
    {
        Installation inst;
        inst.data.close();
        TdmVesk dm(inst.data.dir(), inst.ui);
        ASSERT_TRUE(dm.isOpen());
        // With the user table gone, RunLogon returns Failed, shows exactly one error and leaves
        // UserId at 0.
        Sql::exec(dm.connection(), "DROP TABLE TPD_USUARI");
        EXPECT_EQ(RunLogon(dm, inst.ui), LogonOutcome::Failed);
        EXPECT_EQ(inst.ui.errors.size(), 1);
        EXPECT_EQ(dm.global().UserId, 0);
    }
}

TEST(Logon, FirstStartGeneratesTheSupportPasswordAndItsFirstLogonRemovesTheNotice)
{
    Installation inst;
    inst.data.close();
    TdmVesk dm(inst.data.dir(), inst.ui);
    ASSERT_TRUE(dm.isOpen());
    const QString notice = QDir(inst.data.dir()).filePath("SENHA_SUPORTE.TXT");
    QString typed;
    whenTheDialogShows([&](TfrmLogon &dlg) {
        // The notice is read inside the callback because RunLogon writes it at start, before the
        // dialog appears.
        typed = readNoticePassword(inst.data.dir());
        QTest::keyClicks(dlg.edtCod, "TESSALO");
        dlg.passwordEntered();
        QTest::keyClicks(dlg.edtSenha, typed);
        dlg.okClicked();
    });
    ASSERT_EQ(RunLogon(dm, inst.ui), LogonOutcome::LoggedOn);
    EXPECT_EQ(typed.size(), 10);
    EXPECT_EQ(dm.global().UserId, 1);
    EXPECT_EQ(dm.global().UserType, "0");
    // The support user's first logon deletes the notice.
    EXPECT_FALSE(QFile::exists(notice));
    // The desk is told where the password is, never what it is.
    ASSERT_EQ(inst.ui.warnings.size(), 1);
    EXPECT_TRUE(inst.ui.warnings[0].contains(notice)) << inst.ui.warnings[0].toStdString();
    EXPECT_FALSE(inst.ui.warnings[0].contains(typed));
}

TEST(Logon, DefaultAdministratorWithoutAPasswordIsNotLoggedOn)
{
    Installation inst;
    addUser(inst.data, 1, "TESSALO", UserPassword::hash("SUPORTE1"), "0", "0", "0");
    // ZECA is a default administrator with a NULL password, so the dialog is shown instead of a
    // silent logon, and rejecting it returns Refused.
    addUser(inst.data, 7, "ZECA", QVariant(), "0", "0", "0", QString(), "1");
    inst.data.close();
    TdmVesk dm(inst.data.dir(), inst.ui);
    ASSERT_TRUE(dm.isOpen());
    bool shown = false;
    whenTheDialogShows([&](TfrmLogon &dlg) {
        shown = true;
        dlg.reject();
    });
    EXPECT_EQ(RunLogon(dm, inst.ui), LogonOutcome::Refused);
    EXPECT_TRUE(shown);
    EXPECT_EQ(dm.global().UserId, 0);
}
