/*
 * Drives the admin screens through their widgets and public methods against a test database or a
 * whole test installation. Each test builds one screen, hands it a scripted interaction that
 * collects errors and warnings instead of showing them, then fills fields and emits by hand the
 * signals a user's typing would raise. It checks both what the widgets show afterwards and what
 * reached the database. The users screen is tested on password confirmation and on how a database
 * failure is reported, then come the settings screen, the cleaning window, a start-up that applies
 * a dropped update script and the about window's lines.
 */
#include "admin/UCadContro.h"
#include "admin/UCadUsuari.h"
#include "admin/ULimpaBase.h"
#include "admin/USobre.h"
#include "common/IniFile.h"
#include "database/UVeskConst.h"
#include "app/UserPassword.h"
#include "shell/ShellFixture.h"

#include "common/FailureLog.h"
#include "common/Sql.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTimer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace vesk;

TEST(UsersScreen, SecondUserMayTakeAnothersPasswordAfterConfirmingIt)
{
    test::TestDatabase t;
    // A user already holds a stored password digest, so the new user can later choose the same
    // password and the test can check that nothing gives this away.
    t.exec("insert into TPD_USUARI (USU_IDENTI, USU_DESCRI, USU_CODACE, USU_SENACE, USU_TIPACE, USU_STATUS) "
           "values (2, 'ANA', 'ANA', ?, '0', '0')",
           {UserPassword::hash("SOL")});
    TfrmCadUsuari screen(t.db(), 2);
    test::ScriptedInteraction ui;
    screen.setInteraction(&ui);
    // confirmPassword stands in for the prompt to retype the password; counting its calls shows it
    // is asked once for each finished edit of the field.
    int confirmations = 0;
    screen.confirmPassword = [&] {
        ++confirmations;
        return QStringLiteral("LUA");
    };
    ASSERT_EQ(screen.dbgUsuari->rowCount(), 1);
    // A saved user's blank box keeps the password; a new user has none.
    EXPECT_EQ(screen.edtSenha->placeholderText(), "(sem alteração)");

    screen.Incluir();
    EXPECT_TRUE(screen.isEditing());
    EXPECT_TRUE(screen.edtSenha->placeholderText().isEmpty());
    screen.edtNome->setText("BETO");
    screen.edtCodAce->setText("BETO");
    screen.cbxTipo->setCurrentIndex(screen.cbxTipo->findData("1"));
    // setCurrentIndex alone does not emit activated, so the test emits it to run the screen's
    // reaction to a user's choice of type.
    emit screen.cbxTipo->activated(screen.cbxTipo->currentIndex());
    // Type "1" can never be the default user.
    EXPECT_FALSE(screen.chkPadrao->isEnabled());
    // ANA's password: no word that it is someone's; a confirmation that
    // differs clears the field.
    screen.edtSenha->setText("SOL");
    // No focus change happens in a test, so editingFinished is emitted by hand; the screen then
    // asks for confirmation, gets a different text and clears the field.
    emit screen.edtSenha->editingFinished();
    EXPECT_EQ(ui.errors, QStringList{"Senha não confere, redigite"});
    EXPECT_TRUE(screen.edtSenha->text().isEmpty());
    EXPECT_EQ(confirmations, 1);

    screen.edtSenha->setText("LUA");
    emit screen.edtSenha->editingFinished();
    // Each finished edit asks again, so the second matching entry makes the count two.
    EXPECT_EQ(confirmations, 2);
    // The save adds the new user to the list, which now holds two rows.
    ASSERT_TRUE(screen.Gravar());
    EXPECT_EQ(screen.dbgUsuari->rowCount(), 2);
    // The stored default mark is "0" because the chosen type can never carry it.
    EXPECT_EQ(t.scalar("select USU_PADRAO from TPD_USUARI where USU_CODACE = 'BETO'").toString(), "0");
    // The column holds a digest, so it is checked with matches rather than compared with the typed
    // text.
    EXPECT_TRUE(UserPassword::matches(t.scalar("select USU_SENACE from TPD_USUARI where USU_CODACE = 'BETO'").toString(),
                                      "LUA"));
}

// A screen that catches a database failure itself shows its cause in words
// and leaves the statement to the log.
TEST(UsersScreen, ADatabaseFailureShowsItsCauseAndLogsTheStatement)
{
    test::TestDatabase t;
    // The trigger makes every insert into the users table abort with a read-only message, so a
    // save fails without touching file permissions.
    t.exec("CREATE TRIGGER READ_ONLY BEFORE INSERT ON TPD_USUARI "
           "BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END");
    QStringList logged;
    // The writer collects logged details in a list local to this test; it is reset before the test
    // ends so later logging does not reach the list after it is gone.
    FailureLog::setWriter([&](const QString &detail) { logged << detail; });
    TfrmCadUsuari screen(t.db(), 2);
    test::ScriptedInteraction ui;
    screen.setInteraction(&ui);
    screen.confirmPassword = [] { return QStringLiteral("LUA"); };
    screen.Incluir();
    screen.edtNome->setText("BETO");
    screen.edtCodAce->setText("BETO");
    screen.edtSenha->setText("LUA");
    emit screen.edtSenha->editingFinished();
    // Gravar returns false and the user sees exactly one error.
    EXPECT_FALSE(screen.Gravar());
    FailureLog::setWriter({});

    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].contains("somente para leitura")) << ui.errors[0].toStdString();
    // The user's message names the cause but carries no SQL, which only the log holds.
    EXPECT_FALSE(ui.errors[0].contains("insert", Qt::CaseInsensitive)) << ui.errors[0].toStdString();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_TRUE(logged[0].contains("insert into TPD_USUARI", Qt::CaseInsensitive)) << logged[0].toStdString();
    EXPECT_TRUE(logged[0].contains("readonly")) << logged[0].toStdString();
    // The failed insert leaves the table empty.
    EXPECT_EQ(t.scalar("select COUNT(*) from TPD_USUARI").toInt(), 0);
}

TEST(SettingsScreen, BlankServerKeepsTheScreenOpenOnServerAndFoldersGetTheirSeparator)
{
    test::Installation inst;
    TdmVesk &dm = inst.open();
    ASSERT_TRUE(dm.isOpen());
    TfrmCadContro screen(dm, {});
    screen.setInteraction(&inst.ui);
    screen.show();
    // The connection page is shown first so the test can see the failure switch back to the first
    // page, where the server field is.
    screen.pnlConexao->setCurrentIndex(1);
    screen.edtDirImp->setText("/dados/entrada");
    screen.dbUsuFtp->setText("LOJA");
    screen.dbSenFtp->setText("x");
    // With the server URL blank the save is refused with a warning, the first page comes back and
    // focus goes to the server field.
    EXPECT_FALSE(screen.SaveSettings());
    EXPECT_EQ(inst.ui.warnings, QStringList{"Url do servidor não pode ficar em branco"});
    EXPECT_EQ(screen.pnlConexao->currentIndex(), 0);
    EXPECT_EQ(screen.focusWidget(), screen.dbSrvFtp);
    screen.dbSrvFtp->setText("https://servidor");
    EXPECT_TRUE(screen.SaveSettings());
    // The import folder typed without a trailing separator is stored with one.
    EXPECT_EQ(Sql::scalar(dm.connection(), "select SIS_DIRIMP from TPD_SISTEM").toString(), "/dados/entrada/");
}

TEST(CleaningWindow, RunsAtOnceAndReportsTheOutcome)
{
    test::TestDatabase t;
    t.exec("insert into TPD_CLIENT (CLI_IDENTI) values (1)");
    TfrmLimpaBase window(t.db(), true);
    test::ScriptedInteraction ui;
    window.setInteraction(&ui);
    // Apagar is called directly; on success the button hides, the closing timer starts and the
    // client table is emptied.
    window.Apagar();
    EXPECT_EQ(window.pnlAcao->text(), "Limpeza concluída com sucesso.");
    EXPECT_FALSE(window.btnApagar->isVisible());
    EXPECT_TRUE(window.tmrFechar->isActive());
    EXPECT_EQ(t.scalar("select count(*) from TPD_CLIENT").toInt(), 0);
}

TEST(StartupMaintenance, ScriptDroppedOnTheServerIsAppliedAtTheNextStart)
{
    test::Installation inst;
    // The machine is the server and its recorded database version is 0, so the script's version 5
    // is newer and is applied.
    inst.write("ConfDb.ini", "[VESK]\r\nMaquina=SERVIDOR\r\nVersao=0\r\n");
    // The script's first line carries its version and the rest are the statements to run.
    inst.write("TMP/atualiza.sql", "VERSAO=5\r\nCREATE TABLE TPD_NOVIDA (NOV_IDENTI INTEGER);\r\n");
    TdmVesk &dm = inst.open();
    ASSERT_TRUE(dm.isOpen());
    EXPECT_TRUE(dm.connection().tables().contains("TPD_NOVIDA"));
    EXPECT_EQ(Sql::scalar(dm.connection(), "select SIS_VERSBD from TPD_SISTEM").toInt(), 5);
    // The data module rewrites the ini file on disk, so the config is reloaded before its version
    // is read.
    dm.config().reload();
    EXPECT_EQ(dm.config().value("VESK", "Versao"), "5");
    // The script is removed once applied, so the next start does not run it again.
    EXPECT_FALSE(QFile::exists(inst.path("TMP/atualiza.sql")));
    EXPECT_TRUE(inst.ui.errors.isEmpty()) << inst.ui.errors.join('\n').toStdString();
}

TEST(AboutWindow, ParticularsFollowTheMachineRoleAndSkipOldAndForeignFiles)
{
    QTemporaryDir dir;
    // An ASSERT inside this lambda fails the test and returns only from the lambda, not from the
    // test.
    auto write = [&](const QString &name, const QByteArray &content) {
        QFile f(QDir(dir.path()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    write("vesk", "");
    write("vesk.OLD", "");
    write("libleiautex.so", "");
    write("vesk-bench-pricing", "");
    // Both programs get the executable bit, so the bench program is left out by its name and not
    // by a missing permission.
    for (const char *program : {"vesk", "vesk-bench-pricing"})
        QFile::setPermissions(QDir(dir.path()).filePath(program), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    write("ConfDb.ini", "[VESK]\r\nMaquina=CLIENTE\r\nPathServer=/srv/vesk\r\nVersao=14\r\n");
    IniFile client(QDir(dir.path()).filePath("ConfDb.ini"));
    const QString lines = TfrmSobre::Particulars(dir.path(), client).join('\n');
    EXPECT_TRUE(lines.contains(TfrmSobre::line("Dir. do servidor", "/srv/vesk"))) << lines.toStdString();
    EXPECT_TRUE(lines.contains("Versão da base de dados..............: 14"));
    // No database file is in the folder, so the size line is left out.
    EXPECT_FALSE(lines.contains("Tamanho da base de dados")); // no database file there
    EXPECT_TRUE(lines.contains("libleiautex.so"));
    // The program shows on its own line, its name followed by the padding dots.
    EXPECT_TRUE(lines.contains("\nvesk...")) << lines.toStdString();
    EXPECT_FALSE(lines.contains("OLD"));
    EXPECT_FALSE(lines.contains("bench")); // a program of the build, not of the installation

    // The server role has no server folder, so that line disappears.
    write("ConfDb.ini", "[VESK]\r\nMaquina=SERVIDOR\r\n");
    IniFile server(QDir(dir.path()).filePath("ConfDb.ini"));
    EXPECT_FALSE(TfrmSobre::Particulars(dir.path(), server).join('\n').contains("Dir. do servidor"));
    // In both examples here the label is padded with dots to 37 characters, then ": ", then the
    // value padded with spaces to 10 characters: "12MB" gets six spaces.
    EXPECT_EQ(TfrmSobre::line("Memória", "12MB"), "Memória..............................: 12MB      ");

    // The version and the build's date as the program writes them.
    TfrmSobre about(dir.path(), client);
    // The version constant is escaped so its dots match literally, followed by two spaces and the
    // build date as dd/mm/yyyy.
    const QRegularExpression version("^Versão: " + QRegularExpression::escape(UVeskConst::ProgramVersion)
                                     + "  \\(compilado em \\d\\d/\\d\\d/\\d{4}\\)$");
    EXPECT_TRUE(version.match(about.lblVersao->text()).hasMatch()) << about.lblVersao->text().toStdString();
}
