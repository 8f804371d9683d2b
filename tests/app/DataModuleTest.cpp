/*
 * Tests the data module's start-up: how it finds its database from the program folder and an
 * optional "ConfDb.ini", the maintenance it runs on opening, and how it tells a foreign, busy,
 * newer or damaged database apart, along with its store lists and helpers. Installation keeps the
 * test database inside a temporary program folder, and most tests close the test's own connection
 * so the module opens the file itself. The scripted interaction collects errors and warnings, and
 * connections named in otherStations count as other stations. Static hooks such as
 * afterMaintenance and compactionWaitLimitMs are set by tests and put back afterwards. The server
 * tests run only when the test database is on a server.
 */
#include "common/Clock.h"
#include "common/DbDateTime.h"
#include "common/Sql.h"
#include "app/UDmVesk.h"
#include "support/FtpServer.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

#include <limits>

using namespace vesk;

namespace {

// A program folder holding the test database under the default name, with
// no "ConfDb.ini".
struct Installation {
    test::TestDatabase data;
    test::ScriptedInteraction ui;

    QString programDir() const { return data.dir(); }
    // The whole file is overwritten; with no file the module uses its defaults.
    void writeConfig(const QByteArray &text)
    {
        QFile f(QDir(programDir()).filePath("ConfDb.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(text);
    }
};

} // namespace

TEST(DataModule, WithoutConfigFileUsesTheProgramFolder)
{
    Installation inst;
    // The test connection is closed first so the module opens the file alone.
    inst.data.close();
    TdmVesk dm(inst.programDir(), inst.ui);
    ASSERT_TRUE(dm.isOpen()) << inst.ui.errors.join("|").toStdString();
    // With no config the database has the default name in the program folder, and the data folder
    // ends with a separator.
    EXPECT_EQ(dm.global().DatabaseFile, QDir(inst.programDir()).filePath("VeskData.db"));
    EXPECT_EQ(dm.global().DataDir, inst.programDir() + "/");
    EXPECT_EQ(dm.connectionSettings(false).mode, "ReadWrite");
    // Passing true yields the exclusive sharing mode, while the stored settings keep ReadWrite.
    EXPECT_TRUE(dm.BuildConnectionString(true).contains("Mode=Share Exclusive;"));
    EXPECT_TRUE(inst.ui.errors.isEmpty());
}

TEST(DataModule, BlankDataFolderIsTheProgramFolder)
{
    Installation inst;
    inst.data.close();
    // Not the working folder, which depends on who started the program.
    inst.writeConfig("[VESK]\r\nPathServer=\r\n");
    TdmVesk dm(inst.programDir(), inst.ui);
    ASSERT_TRUE(dm.isOpen());
    EXPECT_EQ(dm.global().DataDir, inst.programDir() + "/");
    // The import folder defaults to the data folder plus "Pedidos/".
    EXPECT_EQ(Sql::scalar(dm.connection(), "SELECT SIS_DIRIMP FROM TPD_SISTEM").toString(), inst.programDir() + "/Pedidos/");
}

TEST(DataModule, StartUpReopensOrdersClosedOnAnEarlierDayAndCreatesFolders)
{
    // Just after midnight: "yesterday" is three minutes back, and a clock
    // that ignored the date would keep it closed.
    Clock::Fixed clock(QDateTime(QDate(2027, 1, 1), QTime(0, 3)));
    Installation inst;
    const QString today = "2027-01-01 00:01:00";
    const QString yesterday = "2026-12-31 23:59:00";
    inst.data.exec("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_DATINI, PED_DATFIM) VALUES ('00000000001', '2', ?, ?)",
                   {today, today});
    inst.data.exec("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_DATINI, PED_DATFIM) VALUES ('00000000002', '2', ?, ?)",
                   {yesterday, yesterday});
    // Started yesterday, closed today: the day it was closed is what counts.
    inst.data.exec("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_DATINI, PED_DATFIM) VALUES ('00000000003', '2', ?, ?)",
                   {yesterday, today});
    // The import folder is cleared so start-up fills in its default, and the export folder points
    // at nested folders that do not exist yet.
    inst.data.exec("UPDATE TPD_SISTEM SET SIS_DIRIMP = NULL, SIS_DIREXP = ?", {inst.programDir() + "/saida/x/"});
    inst.data.close();

    TdmVesk dm(inst.programDir(), inst.ui);
    ASSERT_TRUE(dm.isOpen());
    QSqlQuery q = Sql::exec(dm.connection(), "SELECT PED_PEDPAL, PED_STATUS, PED_DATFIM FROM TPD_PEDIDO ORDER BY PED_PEDPAL");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(1).toString(), "2");
    EXPECT_FALSE(q.value(2).isNull());
    ASSERT_TRUE(q.next());
    // The order closed on the earlier day is reopened: status "0" and no end time.
    EXPECT_EQ(q.value(1).toString(), "0");
    EXPECT_TRUE(q.value(2).isNull());
    ASSERT_TRUE(q.next());
    // The order started the day before but closed today stays closed with its end time.
    EXPECT_EQ(q.value(1).toString(), "2");
    EXPECT_EQ(q.value(2).toString(), today);

    const QString imp = Sql::scalar(dm.connection(), "SELECT SIS_DIRIMP FROM TPD_SISTEM").toString();
    EXPECT_EQ(imp, inst.programDir() + "/Pedidos/");
    // Start-up creates the default import folder on disk and the nested export folders too.
    EXPECT_TRUE(QFileInfo(imp).isDir());
    EXPECT_TRUE(QFileInfo(inst.programDir() + "/saida/x").isDir());
    EXPECT_EQ(Sql::scalar(dm.connection(), "SELECT SIS_DIREXP FROM TPD_SISTEM").toString(), inst.programDir() + "/saida/x/");
}

TEST(DataModule, ForeignDatabaseSetsTheConfigurationAside)
{
    Installation inst;
    inst.data.close();
    QFile::remove(inst.data.path());
    {
        // A separate connection writes a SQLite file holding only an unrelated table, so the file
        // is a valid database but not one of this program.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "foreign");
        other.setDatabaseName(inst.data.path());
        other.open();
        QSqlQuery(other).exec("CREATE TABLE CLIENTES (A INTEGER)");
        other.close();
    }
    // The handle left scope in the block above; removing the connection while a handle lived would
    // make Qt warn that it is still in use.
    QSqlDatabase::removeDatabase("foreign");
    inst.writeConfig("[VESK]\r\nMode=ReadWrite\r\n");

    {
        TdmVesk dm(inst.programDir(), inst.ui);
        EXPECT_FALSE(dm.isOpen());
    }
    ASSERT_EQ(inst.ui.warnings.size(), 1);
    // The single warning says the database is not recognised and the system will be set up again
    // on next use.
    EXPECT_EQ(inst.ui.warnings[0], "A base de dados não é reconhecida como uma base valida, seu sistema será "
                                   "reconfigurado na próxima utilização");
    EXPECT_FALSE(QFile::exists(QDir(inst.programDir()).filePath("ConfDb.ini")));
    // The config is renamed with the ".invalida-" prefix of its suffix rather than deleted, and
    // exactly one such copy exists.
    EXPECT_EQ(QDir(inst.programDir()).entryList({"ConfDb.ini.invalida-*"}).size(), 1);
}

TEST(DataModule, MissingDatabaseAtConfiguredPathIsNotCreated)
{
    Installation inst;
    // The configured file sits in a folder that does not exist.
    const QString elsewhere = inst.programDir() + "/outra/Base.db";
    // The section and key are in lower case, and the error naming this path shows they are still
    // read.
    inst.writeConfig("[vesk]\r\ndatasource=" + elsewhere.toUtf8() + "\r\n");
    {
        TdmVesk dm(inst.programDir(), inst.ui);
        EXPECT_FALSE(dm.isOpen());
    }
    // Opening does not create the configured file, and the one error names it.
    EXPECT_FALSE(QFile::exists(elsewhere));
    ASSERT_EQ(inst.ui.errors.size(), 1);
    EXPECT_TRUE(inst.ui.errors[0].contains("Erro na criação do módulo de dados do VESK."));
    EXPECT_TRUE(inst.ui.errors[0].contains(elsewhere));
}

TEST(DataModule, BusyDatabaseIsReportedAtStartUp)
{
    Installation inst;
    // Another installation is writing: it holds the write lock.
    inst.ui.otherStations << inst.data.db().connectionName();
    // The test connection takes the write lock and keeps it while the module tries to open.
    inst.data.exec("BEGIN EXCLUSIVE");
    {
        TdmVesk dm(inst.programDir(), inst.ui);
        EXPECT_FALSE(dm.isOpen());
    }
    // The lock is released only after the module is destroyed.
    inst.data.exec("ROLLBACK");
    ASSERT_EQ(inst.ui.errors.size(), 1);
    EXPECT_TRUE(inst.ui.errors[0].contains("em uso por outra estação"));
}

TEST(DataModule, FileThatIsNoDatabaseIsNotReportedAsInUse)
{
    Installation inst;
    inst.data.close();
    QFile text(inst.data.path());
    ASSERT_TRUE(text.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // 4096 bytes of 'x' replace the database, so the file is not SQLite at all.
    text.write(QByteArray(4096, 'x'));
    text.close();
    {
        TdmVesk dm(inst.programDir(), inst.ui);
        EXPECT_FALSE(dm.isOpen());
    }
    ASSERT_EQ(inst.ui.errors.size(), 1);
    EXPECT_TRUE(inst.ui.errors[0].contains("Erro na criação do módulo de dados do VESK."));
    // Such a file is reported as a failure to create the data module, never as in use.
    EXPECT_FALSE(inst.ui.errors[0].contains("em uso")) << inst.ui.errors[0].toStdString();
}

namespace {

// As the exclusive maintenance ends, another installation seizes the file
// and keeps it busy for longer than the shared opening waits.
// Another station takes the file exclusively the moment the maintenance
// lets it go, and holds it through the check.
struct SeizeAfterMaintenance {
    QString path;
    QString name = QUuid::createUuid().toString();
    bool seized = false;

    explicit SeizeAfterMaintenance(const QString &file) : path(file)
    {
        // The hook runs after the exclusive start-up maintenance: it opens its own connection to
        // the file and takes an exclusive lock, noting whether it succeeded.
        TdmVesk::afterMaintenance = [this] {
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
            db.setDatabaseName(path);
            db.open();
            QSqlQuery q(db);
            seized = q.exec("BEGIN EXCLUSIVE");
        };
    }
    ~SeizeAfterMaintenance()
    {
        // The hook is cleared first so no later start in the run takes the lock again.
        TdmVesk::afterMaintenance = nullptr;
        {
            // The handle lives only inside this block, so removeDatabase below runs with no handle
            // left.
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen()) {
                QSqlQuery(db).exec("ROLLBACK");
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
    }
};

} // namespace

TEST(DataModule, BusyDatabaseAtTheCheckKeepsTheConfiguration)
{
    Installation inst;
    inst.data.close();
    inst.writeConfig("[VESK]\r\nMode=ReadWrite\r\n");
    SeizeAfterMaintenance other(inst.data.path());
    // The seizing connection is named as another station, so its lock reads as busy and not as
    // foreign.
    inst.ui.otherStations << other.name;
    {
        TdmVesk dm(inst.programDir(), inst.ui);
        // The hook must have run for the rest of the test to mean anything.
        ASSERT_TRUE(other.seized);
        EXPECT_FALSE(dm.isOpen());
    }
    // Busy is not foreign: the configuration stays and nobody is told it
    // is invalid.
    EXPECT_TRUE(inst.ui.warnings.isEmpty()) << inst.ui.warnings.join("|").toStdString();
    // A busy database keeps the config file and produces no warning, only the in-use error.
    EXPECT_TRUE(QFile::exists(QDir(inst.programDir()).filePath("ConfDb.ini")));
    ASSERT_EQ(inst.ui.errors.size(), 1);
    EXPECT_TRUE(inst.ui.errors[0].contains("em uso por outra estação")) << inst.ui.errors[0].toStdString();
}

// A database of a newer program, or one damaged in the middle, is refused
// in its own words, and the installation keeps its configuration.
TEST(DataModule, NewerOrDamagedDatabaseIsRefusedAndTheConfigurationKept)
{
    {
        Installation inst;
        // A schema version above the program's own marks the file as written by a newer program.
        inst.data.exec("PRAGMA user_version = 99");
        inst.data.close();
        inst.writeConfig("[VESK]\r\nMode=ReadWrite\r\n");
        TdmVesk dm(inst.programDir(), inst.ui);
        EXPECT_FALSE(dm.isOpen());
        ASSERT_EQ(inst.ui.errors.size(), 1);
        EXPECT_TRUE(inst.ui.errors[0].contains("versão mais nova")) << inst.ui.errors[0].toStdString();
        EXPECT_TRUE(inst.ui.warnings.isEmpty());
        EXPECT_TRUE(QFile::exists(QDir(inst.programDir()).filePath("ConfDb.ini")));
    }
    {
        Installation inst;
        // Three thousand rows give the file enough pages for the damage to land among the data and
        // not in the header.
        for (int i = 1; i <= 3000; ++i)
            inst.data.exec("INSERT INTO TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_DESCRI) VALUES (?, ?, 'PRODUTO DE TESTE')",
                           {i, QString::number(i)});
        inst.data.close();
        QFile f(inst.data.path());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Worked example: a file of 100 pages gives 100*6/10 = 60, so page 60 of 4096 bytes is
        // overwritten, about 60% into the file and page-aligned.
        f.seek((f.size() / 4096) * 6 / 10 * 4096);
        f.write(QByteArray(4096, '\xFF'));
        f.close();
        TdmVesk dm(inst.programDir(), inst.ui);
        EXPECT_FALSE(dm.isOpen());
        ASSERT_EQ(inst.ui.errors.size(), 1);
        EXPECT_TRUE(inst.ui.errors[0].contains("danificado")) << inst.ui.errors[0].toStdString();
        // The message speaks of damage and never calls the file foreign.
        EXPECT_FALSE(inst.ui.errors[0].contains("não é um banco de dados do Vesk"));
    }
}

TEST(DataModule, StaleCompactionMarkerDoesNotHoldTheStart)
{
    Installation inst;
    inst.data.close();
    // An empty marker file with this name in the program folder stands for a compaction in
    // progress.
    QFile marker(QDir(inst.programDir()).filePath("qmttemp.db"));
    marker.open(QIODevice::WriteOnly);
    marker.close();
    const int saved = TdmVesk::compactionWaitLimitMs;
    // With a 300 ms limit the start stops waiting for the fresh marker and opens.
    TdmVesk::compactionWaitLimitMs = 300; // a fresh marker: give up quickly
    TdmVesk dm(inst.programDir(), inst.ui);
    TdmVesk::compactionWaitLimitMs = saved;
    EXPECT_TRUE(dm.isOpen());
}

TEST(DataModule, MarkerLeftByACrashedCompactionIsNotWaitedFor)
{
    Installation inst;
    inst.data.close();
    // A fresh marker, but nobody holds the database: a compaction holds it
    // from its first step, so this one died.
    QFile marker(QDir(inst.programDir()).filePath("qmttemp.db"));
    marker.open(QIODevice::WriteOnly);
    marker.close();
    // Waiting without end: a start that waited for this marker would never
    // finish, and the test run's time-out fails it.
    const int saved = TdmVesk::compactionWaitLimitMs;
    // Only the check that nobody holds the database lets this start go ahead, since the wait
    // itself never ends.
    TdmVesk::compactionWaitLimitMs = std::numeric_limits<int>::max();
    TdmVesk dm(inst.programDir(), inst.ui);
    TdmVesk::compactionWaitLimitMs = saved;
    EXPECT_TRUE(dm.isOpen());
}

TEST(DataModule, CompactionThreshold)
{
    struct Case {
        int start, current;
        bool compact;
    } cases[] = {{10, 15, true}, {10, 14, false}, {1, 2, true}, {0, 5, false}, {10, 10, false}, {10, 0, false}};
    for (const Case &c : cases)
        EXPECT_EQ(TdmVesk::grewEnoughToCompact(c.start, c.current), c.compact) << c.start << "->" << c.current;
}

TEST(DataModule, GrowthDuringTheRunCompactsAtExit)
{
    Installation inst;
    inst.data.close();
    {
        TdmVesk dm(inst.programDir(), inst.ui);
        ASSERT_TRUE(dm.isOpen());
        // The fresh database starts at no more than 1 MB.
        ASSERT_LE(dm.global().StartSizeMB, 1);
        // Grow the file by about 3 MB, then free the pages again: only a
        // compaction gives the space back.
        Sql::exec(dm.connection(), "CREATE TABLE TPD_TMPBIG (B BLOB)");
        for (int i = 0; i < 3; ++i)
            Sql::exec(dm.connection(), "INSERT INTO TPD_TMPBIG VALUES (randomblob(1048576))");
        Sql::exec(dm.connection(), "DELETE FROM TPD_TMPBIG");
        ASSERT_GE(TdmVesk::fileSizeMB(dm.global().DatabaseFile), 3);
    }
    EXPECT_TRUE(inst.ui.errors.isEmpty()) << inst.ui.errors.join("|").toStdString();
    // After the module is destroyed the file is below 1 MiB, so it was compacted at exit and its
    // marker removed.
    EXPECT_LT(QFileInfo(inst.data.path()).size(), 1048576);
    EXPECT_FALSE(QFile::exists(QDir(inst.programDir()).filePath("qmttemp.db")));
}

TEST(DataModule, StoreListsStartWithAllStoresRow)
{
    Installation inst;
    // Stores 5 and 7 share a name but have different codes, to check the order within one name.
    inst.data.exec("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC) VALUES (5, '0005', 'FARMA BOA'), (6, '0006', 'DROGA SUL'), "
                   "(7, '0004', 'FARMA BOA')");
    // Installed stores: the start-up cleaning keeps them.
    inst.data.exec("INSERT INTO TPD_CONTRO (CTR_CODCLI, CTR_CLI_IDENTI) VALUES ('0005', 5), ('0006', 6), ('0004', 7)");
    // Store 5: limit 1000 minus 250 used leaves 750 available; only it has titles to come, 80.
    inst.data.exec("INSERT INTO TPD_ATUCLI (ACL_CLI_IDENTI, ACL_LIMCRE, ACL_CREUTI, ACL_TITVEN, ACL_TITAVC) VALUES (5, 1000, 250, 0, 80), (6, 500, 0, 0, 0)");
    inst.data.exec("INSERT INTO TPD_UNIDAD (UNI_IDENTI, UNI_CODEXT, UNI_DESRED) VALUES (1, '02', 'CAMPINAS'), (2, '01', 'SAO PAULO')");
    inst.data.close();
    TdmVesk dm(inst.programDir(), inst.ui);
    ASSERT_TRUE(dm.isOpen());
    // Three stores plus the all-stores row, whose name begins with a space so it sorts first.
    ASSERT_EQ(dm.qryClient.size(), 4u);
    EXPECT_EQ(dm.qryClient[0].CLI_IDENTI, 0);
    EXPECT_EQ(dm.qryClient[0].CLI_RAZSOC, " TODOS");
    EXPECT_EQ(dm.qryClient[0].CLI_DESCRI, "TODOS");
    EXPECT_EQ(dm.qryClient[1].CLI_DESCRI, "0006 - DROGA SUL");
    // Stores of the same name in the order of their codes, on every engine.
    EXPECT_EQ(dm.qryClient[2].CLI_DESCRI, "0004 - FARMA BOA");
    EXPECT_EQ(dm.qryClient[3].CLI_DESCRI, "0005 - FARMA BOA");
    // The titles list holds the all-stores row and store 5.
    ASSERT_EQ(dm.qryClientTitulos.size(), 2u); // only the store with titles to come
    EXPECT_EQ(dm.qryClientTitulos[1].CLI_IDENTI, 5);
    ASSERT_EQ(dm.qryAtuCli.size(), 2u);
    EXPECT_EQ(dm.qryAtuCli[0].CREDDISP, 750);
    EXPECT_EQ(dm.qryAtuCli[0].CLIENTE, "0005 - FARMA BOA");
    EXPECT_EQ(dm.creditOf(6).ACL_LIMCRE, 500);
    ASSERT_EQ(dm.qryUnidad.size(), 2u);
    // Units are listed by their code and description: "01" comes before "02".
    EXPECT_EQ(dm.qryUnidad[0].UNI_DESRED2, "01 - SAO PAULO");
    // No store has a kit, so only the all-stores row is left.
    EXPECT_EQ(dm.qryClientPrePedido.size(), 1u); // no kit: the all-stores row only
}

TEST(DataModule, PreOrderListHoldsStoresWithACurrentKitOfTheirOwn)
{
    Clock::Fixed clock(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    Installation inst;
    const QString yesterday = "2026-02-28 23:59:59";
    inst.data.exec("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC) VALUES (5, '0005', 'FARMA BOA'), (6, '0006', 'DROGA SUL'), (7, '0007', 'VIDA')");
    inst.data.exec("INSERT INTO TPD_CONTRO (CTR_CODCLI, CTR_CLI_IDENTI) VALUES ('0005', 5), ('0006', 6), ('0007', 7)");
    // A validity end of 0 is open, like NULL; an end of yesterday is over.
    inst.data.exec("INSERT INTO TPD_KITCAB (KCB_IDENTI, KCB_GLOBAL, KCB_TIPUSU, KCB_DATINI, KCB_DATFIM) VALUES "
                   "(1, 'N', '0', 0, 0), (2, 'N', '0', NULL, ?), (3, 'N', '0', NULL, NULL)", {yesterday});
    inst.data.exec("INSERT INTO TPD_KITCLI (KCL_KCB_IDENTI, KCL_CLI_IDENTI) VALUES (1, 5), (2, 6), (3, 7)");
    inst.data.close();
    TdmVesk dm(inst.programDir(), inst.ui);
    ASSERT_TRUE(dm.isOpen());
    QList<int> ids;
    for (const StoreListRow &r : dm.qryClientPrePedido)
        ids << r.CLI_IDENTI;
    EXPECT_EQ(ids, QList<int>({0, 5, 7}));
}

TEST(DataModule, ExecuteInTransactionCommitsTogetherOrRollsBack)
{
    Installation inst;
    inst.data.close();
    TdmVesk dm(inst.programDir(), inst.ui);
    ASSERT_TRUE(dm.isOpen());
    // With false the insert stays uncommitted in the open transaction; the failing commit of cmdB
    // throws, reports the command's name and takes both inserts back, leaving a count of 0.
    dm.ExecuteInTransaction("cmdA", "INSERT INTO TPD_FALTAS (FAL_CLI_IDENTI, FAL_PRO_IDENTI, FAL_QTDFAL) VALUES (1, 1, 2)", {}, false);
    EXPECT_THROW(dm.ExecuteInTransaction("cmdB", "INSERT INTO TPD_NADA VALUES (1)", {}, true), VeskError);
    EXPECT_EQ(inst.ui.errors.last(), "Erro ao executar Commit para tabela cmdB");
    EXPECT_EQ(Sql::scalar(dm.connection(), "SELECT COUNT(*) FROM TPD_FALTAS").toInt(), 0);
    // A committed insert with a bound parameter returns the one affected row.
    EXPECT_EQ(dm.ExecuteInTransaction("cmdC", "INSERT INTO TPD_FALTAS (FAL_CLI_IDENTI, FAL_PRO_IDENTI, FAL_QTDFAL) VALUES (?, 1, 2)", {3}, true), 1);
    EXPECT_EQ(Sql::scalar(dm.connection(), "SELECT COUNT(*) FROM TPD_FALTAS").toInt(), 1);
}

TEST(DataModule, SplitTextDropsEmptyParts)
{
    // Empty parts, a trailing separator included, are dropped, and text without a separator gives
    // one part.
    EXPECT_EQ(TdmVesk::SplitText("A;;B;C;", ';'), QStringList({"A", "B", "C"}));
    EXPECT_EQ(TdmVesk::SplitText(";", ';'), QStringList());
    EXPECT_EQ(TdmVesk::SplitText("10", ';'), QStringList({"10"}));
}

TEST(DataModule, TestFtpAgainstARealServer)
{
    test::FtpServer server;
    ASSERT_TRUE(server.started()) << server.failure().toStdString();
    Installation inst;
    inst.data.close();
    {
        // By default the server must offer TLS, which the loopback one does not.
        TdmVesk dm(inst.programDir(), inst.ui);
        // By default TLS is required, and the loopback server offers none, so the test fails with
        // the connection error.
        EXPECT_FALSE(dm.allowsPlainFtp());
        EXPECT_FALSE(dm.TestFtp("ftp://" + server.address() + "/pasta", server.user(), server.password()));
        EXPECT_EQ(inst.ui.errors, QStringList{"Falha ao conectar no servidor FTP. Verifique."});
        inst.ui.errors.clear();
        // The collected messages are cleared so the next module's results stand alone.
        inst.ui.errorTitles.clear();
    }
    // FtpSemTLS=S allows plain FTP, and with it the same test connects.
    inst.writeConfig("[VESK]\r\nFtpSemTLS=S\r\n");
    TdmVesk dm(inst.programDir(), inst.ui);
    EXPECT_TRUE(dm.allowsPlainFtp());
    EXPECT_TRUE(dm.TestFtp("ftp://" + server.address() + "/pasta", server.user(), server.password()));
    EXPECT_TRUE(inst.ui.errors.isEmpty());
    // An address without a scheme and a wrong password fail, and the error carries the
    // connection-test title.
    EXPECT_FALSE(dm.TestFtp(server.address(), server.user(), "errada"));
    ASSERT_EQ(inst.ui.errors.size(), 1);
    EXPECT_EQ(inst.ui.errors[0], "Falha ao conectar no servidor FTP. Verifique.");
    EXPECT_EQ(inst.ui.errorTitles[0], "Teste de conexão");
}

// ---- the same installation on a server (run on the test server only) ----

namespace {

// A program folder whose "ConfDb.ini" points at the test database on the
// server; the password, if any, would come from the environment.
void pointAtServer(Installation &inst)
{
    // The config names the driver, host, port, database and user, with no password line.
    const DatabaseAddress &a = inst.data.address();
    inst.writeConfig(QStringLiteral("[VESK]\r\nProvider=QPSQL\r\nHost=%1\r\nPort=%2\r\nDatabase=%3\r\nUser=%4\r\n")
                         .arg(a.host)
                         .arg(a.port)
                         .arg(a.database, a.user)
                         .toUtf8());
}

} // namespace

TEST(DataModuleOnServer, StartsFromTheConfigurationAndTellsWhereTheDatabaseIs)
{
    if (!test::TestDatabase::onServer())
        GTEST_SKIP() << "server databases only";
    Clock::Fixed clock(QDateTime(QDate(2027, 1, 1), QTime(0, 3)));
    Installation inst;
    inst.data.exec("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_DATINI, PED_DATFIM) VALUES ('00000000001', '2', ?, ?)",
                   {"2027-01-01 00:01:00", "2027-01-01 00:01:00"});
    inst.data.exec("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_DATINI, PED_DATFIM) VALUES ('00000000002', '2', ?, ?)",
                   {"2026-12-31 23:59:00", "2026-12-31 23:59:00"});
    pointAtServer(inst);
    {
        TdmVesk dm(inst.programDir(), inst.ui);
        ASSERT_TRUE(dm.isOpen()) << inst.ui.errors.join("|").toStdString();
        EXPECT_TRUE(Sql::onServer(dm.connection()));
        EXPECT_TRUE(inst.ui.errors.isEmpty()) << inst.ui.errors.join("|").toStdString();
        EXPECT_TRUE(dm.global().DatabaseDescription.startsWith("PostgreSQL: " + inst.data.address().database))
            << dm.global().DatabaseDescription.toStdString();
        // A server database has no file, so its start size is 0.
        EXPECT_EQ(dm.global().StartSizeMB, 0);
        EXPECT_EQ(Sql::scalar(dm.connection(), "SELECT PED_STATUS FROM TPD_PEDIDO WHERE PED_PEDPAL = '00000000001'").toString(), "2");
        EXPECT_EQ(Sql::scalar(dm.connection(), "SELECT PED_STATUS FROM TPD_PEDIDO WHERE PED_PEDPAL = '00000000002'").toString(), "0");
        EXPECT_EQ(Sql::scalar(dm.connection(), "SELECT SIS_DIRIMP FROM TPD_SISTEM").toString(), inst.programDir() + "/Pedidos/");
        dm.ExecuteInTransaction("cmdA", "INSERT INTO TPD_FALTAS (FAL_CLI_IDENTI, FAL_PRO_IDENTI, FAL_QTDFAL) VALUES (1, 1, 2)", {}, false);
        EXPECT_THROW(dm.ExecuteInTransaction("cmdB", "INSERT INTO TPD_NADA VALUES (1)", {}, true), VeskError);
        EXPECT_EQ(Sql::scalar(dm.connection(), "SELECT COUNT(*) FROM TPD_FALTAS").toInt(), 0);
    }
    // Nothing of the server's address was mistaken for a file.
    EXPECT_FALSE(QFile::exists(QDir(inst.programDir()).filePath("VeskData.db.anterior")));
}

TEST(DataModuleOnServer, AnotherStationInItsStartUpMaintenanceIsReportedAsInUse)
{
    if (!test::TestDatabase::onServer())
        GTEST_SKIP() << "server databases only";
    Installation inst;
    pointAtServer(inst);
    // The test connection holds the maintenance advisory lock, as another station's start-up
    // maintenance would.
    Sql::exec(inst.data.db(), QStringLiteral("SELECT pg_advisory_lock(%1)").arg(Sql::MaintenanceLock));
    {
        TdmVesk dm(inst.programDir(), inst.ui);
        EXPECT_FALSE(dm.isOpen());
    }
    ASSERT_EQ(inst.ui.errors.size(), 1);
    EXPECT_TRUE(inst.ui.errors[0].contains("em uso por outra estação")) << inst.ui.errors[0].toStdString();
    // The configuration stays: the database is ours, only busy.
    EXPECT_TRUE(QFile::exists(QDir(inst.programDir()).filePath("ConfDb.ini")));
    // Releasing every advisory lock lets a second start open the database.
    Sql::exec(inst.data.db(), QStringLiteral("SELECT pg_advisory_unlock_all()"));
    TdmVesk again(inst.programDir(), inst.ui);
    EXPECT_TRUE(again.isOpen());
}
