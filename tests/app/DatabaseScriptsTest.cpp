/*
 * Tests for loading SQL script files, running statements queued in TPD_SCRIPT, restoring the
 * backup archive and the startup and exit maintenance that combine them. The fixture makes a
 * program folder in the test database's own directory, with a TMP folder for pending scripts, a
 * ConfDb.ini naming this machine the server at version 12, a log file and a fixed clock. Its
 * helpers write files, read the day's log, build BKP/BACKUP.ZIP and read the stored version. Each
 * test calls the code under test on that folder and then checks the tables, SIS_VERSBD, the ini
 * and the log text. The parser test needs no fixture.
 */
#include "app/DatabaseMaintenance.h"
#include "app/DatabaseScripts.h"
#include "common/Clock.h"
#include "common/IniFile.h"
#include "common/VeskError.h"
#include "common/ULogFile.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

using namespace vesk;
using namespace vesk::DatabaseScripts;

namespace {

// Every file the code under test reads or writes lives under program, which is the test database's
// directory, so each test starts from an empty folder beside a fresh database.
class DatabaseScriptsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program = t.dir();
        // TMP is where the script files tested here are written for ApplyScriptFiles to find.
        QDir(program).mkpath("TMP");
        // Maquina=SERVIDOR is what lets scripts run at startup; the client case below rewrites
        // this line.
        writeFile("ConfDb.ini", "[VESK]\r\nMaquina=SERVIDOR\r\nVersao=12\r\n");
        // The IniFile is made after the file exists, so tests that rewrite ConfDb.ini must call
        // reload before the change is seen.
        config = std::make_unique<IniFile>(QDir(program).filePath("ConfDb.ini"));
    }
    void writeFile(const QString &relative, const QByteArray &content)
    {
        // Parent folders are created first so that paths such as TMP/a.sql work in a clean
        // directory.
        QDir().mkpath(QFileInfo(QDir(program).filePath(relative)).absolutePath());
        QFile f(QDir(program).filePath(relative));
        // An ASSERT inside a void helper only leaves the helper, so a failed open is reported but
        // the test goes on.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QString logText() const
    {
        // The log is chosen by the fixed clock's date. A failed open is ignored and gives empty
        // text, which makes the checks fail instead of crashing.
        QFile f(log.fileFor(clock.at().date()));
        f.open(QIODevice::ReadOnly);
        // Decoded as Latin-1, so accented messages such as "êxito" match only if the log stores
        // them in that encoding.
        return QString::fromLatin1(f.readAll());
    }
    static QByteArray fileBytes(const QString &path)
    {
        QFile f(path);
        // A missing file reads as an empty array, which any expected content then fails to equal.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // BKP/BACKUP.ZIP with the given entries (name, content).
    void writeBackup(const QList<QPair<QString, QByteArray>> &entries)
    {
        QDir(program).mkpath("BKP");
        // encodeName gives the local 8-bit form of the path, which libzip's char-based API
        // expects.
        const QByteArray archive = QFile::encodeName(QDir(program).filePath("BKP/BACKUP.ZIP"));
        int error = 0;
        // ZIP_TRUNCATE drops any archive left by an earlier call, so the restore test can build a
        // new archive on each loop.
        zip_t *zip = zip_open(archive.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        ASSERT_TRUE(zip);
        for (const auto &[name, content] : entries) {
            // With freep 0 libzip does not own the buffer. The QByteArray data must stay alive
            // until zip_close, which is why the archive is closed here while entries is still in
            // scope.
            zip_source_t *src = zip_source_buffer(zip, content.constData(), zip_uint64_t(content.size()), 0);
            // ZIP_FL_OVERWRITE lets a repeated name replace the earlier entry instead of failing
            // the add.
            ASSERT_GE(zip_file_add(zip, name.toUtf8().constData(), src, ZIP_FL_OVERWRITE), 0);
        }
        // zip_close is where the archive is actually written; a non-zero result means nothing
        // usable is on disk.
        ASSERT_EQ(zip_close(zip), 0);
    }
    int version() { return t.scalar("select SIS_VERSBD from TPD_SISTEM").toInt(); }

    // Compared without case, because scripts name tables in either case and SQLite treats table
    // names the same way.
    bool tableExists(const QString &name) { return t.db().tables().contains(name, Qt::CaseInsensitive); }

    Clock::Fixed clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0))};
    test::TestDatabase t;
    QString program;
    std::unique_ptr<IniFile> config;
    // Members start in declaration order, so t already exists when the log takes its directory.
    TLogFile log{t.dir()};
};

TEST(ScriptParser, StatementsCommentsAndTheEndMark)
{
    struct Case {
        const char *why;
        QStringList lines;
        QStringList statements;
        QList<int> lines_at;
    };
    const Case cases[] = {
        {"a statement spread over lines is joined with blanks",
         {"create table TPD_NOVA1", "  (A int);"}, {"create table TPD_NOVA1   (A int)"}, {1}},
        {"two statements on one line: the rest after ';' is ignored",
         {"insert into X values (1); insert into X values (2);"}, {"insert into X values (1)"}, {0}},
        {"'--' comments to the end of the line", {"delete from X -- ; not the end", "where A = 1;"},
         {"delete from X  where A = 1"}, {1}},
        {"';\"' does not end a statement", {"update X set B = ';\"';"}, {"update X set B = ';\"'"}, {0}},
        {"'#' on line 5 ends the script and drops the statement being built",
         {"insert into X values (1);", "insert into X values (2);", "", "insert into X", "values (3) # x;",
          "insert into X values (4);"},
         {"insert into X values (1)", "insert into X values (2)"}, {0, 1}},
        {"'--', '#' and ';' inside a quoted value are the value's",
         {"insert into X values ('a -- b; c # d;\"');", "insert into X values (2);"},
         {"insert into X values ('a -- b; c # d;\"')", "insert into X values (2)"}, {0, 1}},
        {"a doubled quote stays inside the text", {"update X set B = 'it''s; -- fine' -- ; comment", "where A = 1;"},
         {"update X set B = 'it''s; -- fine'  where A = 1"}, {1}},
        {"a quoted value over two lines", {"insert into X values ('a;", "# b');", "insert into X values (3);"},
         {"insert into X values ('a; # b')", "insert into X values (3)"}, {1, 2}},
    };
    // The reason text is streamed into each EXPECT so that a failure names the case that broke.
    for (const Case &c : cases) {
        QStringList got;
        QList<int> at;
        for (const ScriptStatement &s : parseStatements(c.lines)) {
            got << s.sql;
            at << s.line;
        }
        EXPECT_EQ(got, c.statements) << c.why;
        EXPECT_EQ(at, c.lines_at) << c.why;
    }
    // A quote never closed keeps the rest of the script: it is left over
    // as one incomplete statement, never run as several.
    const std::vector<ScriptStatement> open = parseStatements({"insert into X values (1);", "insert into X values ('a);",
                                                               "insert into X values (2);"});
    // The first statement is closed normally. The second opens a quote that never closes, so it
    // absorbs the third line, trailing ';' included, and is flagged incomplete on the last line's
    // index, 2.
    ASSERT_EQ(open.size(), 2u);
    EXPECT_TRUE(open[0].complete);
    EXPECT_FALSE(open[1].complete);
    EXPECT_EQ(open[1].sql, "insert into X values ('a); insert into X values (2);");
    EXPECT_EQ(open[1].line, 2);
    // The key is matched without case and blanks around '=' are allowed; the value comes back
    // upper-cased.
    EXPECT_EQ(versionOf("versao=13"), "13");
    EXPECT_EQ(versionOf("VERSAO = Layout"), "LAYOUT");
    // A different key or a word other than layout, such as "treze", yields an empty version.
    EXPECT_EQ(versionOf("VERSION=13"), "");
    EXPECT_EQ(versionOf("VERSAO=treze"), "");
}

// With the database at 12, a script older than 12 is skipped. Scripts at 12 and above run,
// whatever the case of their extension, and so does the .lay file in the program folder.
TEST_F(DatabaseScriptsTest, VersionsAgainstTwelve)
{
    t.exec("update TPD_SISTEM set SIS_VERSBD = 12");
    writeFile("TMP/a11.sql", "VERSAO=11\r\ncreate table TPD_V11 (A int);\r\n");
    writeFile("TMP/b12.sql", "VERSAO=12\r\ncreate table TPD_V12 (A int);\r\n");
    writeFile("TMP/c13.sql", "VERSAO=13\r\ncreate table TPD_V13 (A int);\r\n");
    writeFile("TMP/d14.SQL", "VERSAO=14\r\ncreate table TPD_V14 (A int);\r\n");
    writeFile("e.lay", "versao=layout\r\ncreate table TPD_VLAY (A int);\r\n");

    // The last argument is the version handed to the run; the return value is the version finally
    // recorded.
    const QString recorded = ApplyScriptFiles(t.db(), program, *config, log, "12");
    EXPECT_FALSE(tableExists("TPD_V11"));
    EXPECT_TRUE(tableExists("TPD_V12"));
    EXPECT_TRUE(tableExists("TPD_V13"));
    EXPECT_TRUE(tableExists("TPD_V14"));
    EXPECT_TRUE(tableExists("TPD_VLAY"));
    // The layout file ran last and recorded the version it was given.
    EXPECT_EQ(recorded, "12");
    // Although the version 14 script ran, the layout file records "12" after it, so the database
    // and the ini both end at 12.
    EXPECT_EQ(version(), 12);
    EXPECT_EQ(config->value("VESK", "Versao"), "12");
    EXPECT_TRUE(pendingScriptFiles(program).isEmpty()); // every file deleted, run or not
    // The success line names the full path with the file's own upper-case extension.
    EXPECT_TRUE(logText().contains("Script " + QDir(program).filePath("TMP/d14.SQL") + " executado com êxito."));
}

TEST_F(DatabaseScriptsTest, StatementErrorsAreLoggedWithTheirLineAndSkipped)
{
    writeFile("TMP/s.sql",
              "VERSAO=20\r\n"
              "create table TPD_OK (A int);\r\n"
              "insert into TPD_NONE values (1);\r\n"
              "DROP TABLE TPD_GONE;\r\n"
              "drop table tpd_ok2;\r\n"
              "insert into TPD_OK values (7);\r\n");
    // TPD_OK2 exists so that the check below shows a lower-case drop leaving it in place.
    t.exec("create table TPD_OK2 (A int)");
    ApplyScriptFiles(t.db(), program, *config, log, "12");
    EXPECT_EQ(t.scalar("select A from TPD_OK").toInt(), 7);
    // Without an upper-case "TPD_" a DROP TABLE never runs.
    EXPECT_TRUE(tableExists("TPD_OK2"));
    // Errors in single statements do not stop the file's version from being recorded.
    EXPECT_EQ(version(), 20);
    EXPECT_EQ(config->value("VESK", "Versao"), "20");
    const QString text = logText();
    EXPECT_TRUE(text.contains("Erro na linha 3: ")) << text.toStdString();
    // The missing table of the DROP TABLE is not even tried.
    EXPECT_FALSE(text.contains("Erro na linha 4"));
}

// A value holding the marks of the script's syntax lands whole, and what
// follows it still runs; a quote left open is logged, not dropped silently.
TEST_F(DatabaseScriptsTest, QuotedMarksAreDataAndAnOpenQuoteIsReported)
{
    writeFile("TMP/q.sql",
              "VERSAO=21\r\n"
              "create table TPD_MSG (A varchar(60));\r\n"
              "insert into TPD_MSG values ('Promo #1; -- leia');\r\n"
              "create table TPD_DEPOIS (A int);\r\n"
              "insert into TPD_MSG values ('sem fim);\r\n"
              "create table TPD_NUNCA (A int);\r\n");
    // The second insert opens a quote that never closes, so it takes in the create of TPD_NUNCA
    // and neither of them runs.
    ApplyScriptFiles(t.db(), program, *config, log, "12");
    EXPECT_EQ(t.scalar("select A from TPD_MSG").toString(), "Promo #1; -- leia");
    EXPECT_TRUE(tableExists("TPD_DEPOIS"));
    EXPECT_FALSE(tableExists("TPD_NUNCA"));
    // A single row proves the unclosed insert never reached the database.
    EXPECT_EQ(t.scalar("select count(*) from TPD_MSG").toInt(), 1);
    const QString text = logText();
    // The incomplete statement is reported on the script's last line, 6.
    EXPECT_TRUE(text.contains("Erro na linha 6: comando incompleto no fim do script")) << text.toStdString();
}

TEST_F(DatabaseScriptsTest, InvalidFileIsDeletedAndStopsTheRun)
{
    writeFile("TMP/a.sql", "create table TPD_X (A int);\r\n");
    writeFile("TMP/b.sql", "VERSAO=30\r\ncreate table TPD_Y (A int);\r\n");
    // A file with no VERSAO line is rejected by throwing VeskError.
    try {
        ApplyScriptFiles(t.db(), program, *config, log, "12");
        FAIL() << "no error";
    } catch (const VeskError &e) {
        EXPECT_EQ(e.message(), "Arquivo inválido");
    }
    // The rejected file is deleted anyway, so it cannot stop the next start too.
    EXPECT_FALSE(QFile::exists(QDir(program).filePath("TMP/a.sql")));
    // b.sql, although valid, does not run once the error is thrown.
    EXPECT_FALSE(tableExists("TPD_Y"));
}

TEST_F(DatabaseScriptsTest, QueuedStatementsRunOnceEvenWhenOneFails)
{
    // Statement 2 fails, statement 4 would end the transaction the queue
    // runs in, and statement 5 queues a row of its own, which must stay for
    // the next start.
    t.exec("insert into TPD_SCRIPT (SCR_IDENTI, SCR_SCRIPT) values (1, 'update TPD_SISTEM set SIS_HISTOR = 44'), "
           "(2, 'update TPD_NADA set SIS_FTPPAS = ''SEGREDO1'''), (3, 'update TPD_SISTEM set SIS_DIACON = 5'), (4, ' commit'), "
           "(5, 'insert into TPD_SCRIPT (SCR_IDENTI, SCR_SCRIPT) values (9, ''update TPD_SISTEM set SIS_DIACON = 6'')'), "
           "(6, 'update TPD_SISTEM set SIS_SENPRX = ''SEGREDO2'' SEGREDO3')");
    ApplyQueuedStatements(t.db(), log);
    // Statements 1 and 3 took effect although statement 2 failed between them.
    EXPECT_EQ(t.scalar("select SIS_HISTOR from TPD_SISTEM").toInt(), 44);
    EXPECT_EQ(t.scalar("select SIS_DIACON from TPD_SISTEM").toInt(), 5);
    // Rows 1 to 6 are removed, failures included, while row 9, added by statement 5 during the
    // run, is kept.
    EXPECT_EQ(t.scalar("select group_concat(SCR_IDENTI) from TPD_SCRIPT").toString(), "9");
    // Each failure by its id and the engine's word; the log is sent to the
    // distributor, so no statement text (nor the token a syntax error quotes).
    const QString text = logText();
    EXPECT_TRUE(text.contains("ERRO (AplicaScript) - Script 2. ## ERRO: no such table: TPD_NADA.")) << text.toStdString();
    EXPECT_TRUE(text.contains("ERRO (AplicaScript) - Script 4. ## ERRO: comando de transação não permitido.")) << text.toStdString();
    EXPECT_TRUE(text.contains("ERRO (AplicaScript) - Script 6. ## ERRO: ")) << text.toStdString();
    // The word "update" is also checked, to show that no statement text reaches the log.
    for (const char *secret : {"SEGREDO", "SIS_FTPPAS", "update"})
        EXPECT_FALSE(text.contains(secret)) << secret;

    // On the next call the row queued by statement 5 runs and the queue ends up empty.
    ApplyQueuedStatements(t.db(), log);
    EXPECT_EQ(t.scalar("select SIS_DIACON from TPD_SISTEM").toInt(), 6);
    EXPECT_EQ(t.scalar("select count(*) from TPD_SCRIPT").toInt(), 0);
}

TEST_F(DatabaseScriptsTest, QueuedStatementsThatCannotBeClearedAreNotKept)
{
    // Run and emptied together: when the queue cannot be emptied, its
    // statements are undone too, so the next start does not run them twice.
    t.exec("insert into TPD_SCRIPT (SCR_IDENTI, SCR_SCRIPT) values (1, 'update TPD_SISTEM set SIS_HISTOR = SIS_HISTOR + 1')");
    t.exec("update TPD_SISTEM set SIS_HISTOR = 10");
    // The trigger makes every delete from TPD_SCRIPT fail, standing in for a queue that cannot be
    // cleared.
    t.exec("create trigger keep_queue before delete on TPD_SCRIPT begin select raise(abort, 'disco cheio'); end");
    ApplyQueuedStatements(t.db(), log);
    // 10 rather than 11 shows that the queued update was rolled back along with the failed clear.
    EXPECT_EQ(t.scalar("select SIS_HISTOR from TPD_SISTEM").toInt(), 10);
    EXPECT_EQ(t.scalar("select count(*) from TPD_SCRIPT").toInt(), 1);
    const QString text = logText();
    EXPECT_TRUE(text.contains("ERRO (AplicaScript) ao limpar script: ") && text.contains("disco cheio")) << text.toStdString();
}

TEST_F(DatabaseScriptsTest, AFailingScriptLeavesEveryOrderInPlace)
{
    // The backup holds the database as it was before today's orders, and
    // beside it a program and a configuration of its own.
    const QByteArray oldDatabase = fileBytes(t.path());
    t.exec("insert into TPD_PEDIDO (PED_PEDPAL, PED_CLI_IDENTI, PED_STATUS) values ('00000000001', 1, '0'), "
           "('00000000002', 1, '2')");
    writeFile("vesk.conf", "[database]\nPassword=instalada\n");
    writeFile("vesk", "programa instalado");
    // Every entry in the backup differs from what is installed, so any restore would show up in
    // the checks below.
    writeBackup({{QFileInfo(t.path()).fileName(), oldDatabase},
                 {"vesk.conf", "[database]\nPassword=velha\n"},
                 {"vesk", "programa velho"},
                 {"ConfDb.ini", "[VESK]\r\nVersao=1\r\n"}});
    // The version cannot be recorded after its last statement: the file
    // fails as a whole.
    writeFile("TMP/v13.sql", "VERSAO=13\r\ndelete from TPD_PEDIDO;\r\ndrop table TPD_SISTEM;\r\n");

    ApplyScriptFiles(t.db(), program, *config, log, "12");

    // Both orders are still there: the script's delete was undone and the backup was not restored.
    EXPECT_EQ(t.scalar("select count(*) from TPD_PEDIDO").toInt(), 2);
    EXPECT_EQ(fileBytes(QDir(program).filePath("vesk.conf")), "[database]\nPassword=instalada\n");
    EXPECT_EQ(fileBytes(QDir(program).filePath("vesk")), "programa instalado");
    // Reloading reads the ini as it is on disk. Maquina is still there, which the backup's ini
    // lacks, so that file was not put back.
    config->reload();
    EXPECT_EQ(config->value("VESK", "Maquina"), "SERVIDOR");
    EXPECT_EQ(version(), 13); // a failed file is not run again
    const QString text = logText();
    EXPECT_TRUE(text.contains("Falha ao executar script")) << text.toStdString();
    EXPECT_TRUE(text.contains("desfeito; a base está como antes dele.")) << text.toStdString();
    // A failed script is now handled by rolling it back, with no restore attempted.
    EXPECT_FALSE(text.contains("Restaurando backup"));
}

TEST_F(DatabaseScriptsTest, RestoreTakesOnlyASoundDatabaseFromTheBackup)
{
    const QString dbName = QFileInfo(t.path()).fileName();
    // This copy, taken before the order is inserted, is the database the restore should bring
    // back.
    const QByteArray oldDatabase = fileBytes(t.path());
    t.exec("insert into TPD_PEDIDO (PED_PEDPAL, PED_CLI_IDENTI, PED_STATUS) values ('00000000001', 1, '0')");
    writeFile("vesk.conf", "instalado");

    struct Case {
        const char *why;
        QList<QPair<QString, QByteArray>> entries;
        const char *logged;
    };
    // Each refused archive must leave the one current order in place and log its own reason.
    const Case refused[] = {
        {"no database in the archive", {{"vesk.conf", "velho"}}, "o backup não tem o banco de dados"},
        {"a damaged copy", {{dbName, QByteArray(8192, 'x')}}, "banco de dados do backup recusado"},
        {"two copies", {{"A/" + dbName, oldDatabase}, {"B/" + dbName.toUpper(), oldDatabase}}, "mais de uma cópia"},
    };
    for (const Case &c : refused) {
        writeBackup(c.entries);
        EXPECT_FALSE(RestoreBackup(t.db(), program, log)) << c.why;
        EXPECT_EQ(t.scalar("select count(*) from TPD_PEDIDO").toInt(), 1) << c.why;
        EXPECT_TRUE(logText().contains(c.logged)) << c.why;
    }

    // The database is accepted even nested in folders, while vesk.conf and the entry that climbs
    // out of the folder are skipped.
    writeBackup({{"Arquivos/VESK/" + dbName, oldDatabase}, {"vesk.conf", "velho"}, {"../fora.txt", "x"}});
    ASSERT_TRUE(RestoreBackup(t.db(), program, log));
    // The same connection, open again on the restored file.
    EXPECT_EQ(t.scalar("select count(*) from TPD_PEDIDO").toInt(), 0);
    // The insert succeeding shows that the reopened connection can write.
    t.exec("insert into TPD_PEDIDO (PED_PEDPAL, PED_CLI_IDENTI, PED_STATUS) values ('00000000003', 1, '0')");
    EXPECT_EQ(fileBytes(QDir(program).filePath("vesk.conf")), "instalado");
    EXPECT_FALSE(QFile::exists(QDir(program).filePath("../fora.txt")));
    EXPECT_TRUE(QFile::exists(t.path() + ".anterior")); // the replaced file is kept for support
    // No restauracao-* working folder is left behind after success.
    EXPECT_TRUE(QDir(program).entryList({"restauracao-*"}, QDir::Dirs).isEmpty());
    const QString text = logText();
    EXPECT_TRUE(text.contains("Backup: entrada não restaurada: vesk.conf"));
    EXPECT_TRUE(text.contains("Backup restaurado com êxito."));

    // Without the archive the restore returns false and logs that it cannot find it.
    QFile::remove(QDir(program).filePath("BKP/BACKUP.ZIP"));
    EXPECT_FALSE(RestoreBackup(t.db(), program, log));
    EXPECT_TRUE(logText().contains("Não foi possível localizar o arquivo de backup."));
}

TEST_F(DatabaseScriptsTest, OnlyADamagedDatabaseNeedsTheBackup)
{
    // A freshly made test database should not need the backup.
    EXPECT_FALSE(RestoreNeeded(t.db()));
    // A copy with its last table page overwritten.
    for (int i = 0; i < 200; ++i)
        t.exec("insert into TPD_SCRIPT (SCR_IDENTI, SCR_SCRIPT) values (?, ?)", {i, QString(300, u'x')});
    QByteArray bytes = fileBytes(t.path());
    const int pageSize = t.scalar("pragma page_size").toInt();
    // Pages are numbered from 0; with 4096-byte pages a 61440-byte file holds 15 pages and the
    // last has index 14.
    const int lastPage = int(bytes.size() / pageSize) - 1;
    // More than three pages ensures the overwritten page is not the first page, which holds the
    // database header.
    ASSERT_GT(lastPage, 3);
    bytes.replace(lastPage * pageSize, pageSize, QByteArray(pageSize, '\x5a'));
    writeFile("danificado.db", bytes);
    {
        // A separately named connection checks the damaged copy and leaves the fixture's
        // connection alone.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "danificado");
        db.setDatabaseName(QDir(program).filePath("danificado.db"));
        ASSERT_TRUE(db.open());
        EXPECT_TRUE(RestoreNeeded(db));
        // The db object must be closed and gone out of scope before removeDatabase, or Qt warns
        // that the connection is still in use.
        db.close();
    }
    QSqlDatabase::removeDatabase("danificado");
}

TEST_F(DatabaseScriptsTest, StartupAppliesScriptsOnTheServerOnlyAndSkipsCleaningWhenDoneToday)
{
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 0));
    // SIS_DATATU falls earlier on the same day as now, so startup skips the cleaning.
    t.exec("update TPD_SISTEM set SIS_VERSBD = 12, SIS_DATATU = '2026-03-10 06:00:00'");
    t.exec("insert into TPD_CLIENT (CLI_IDENTI) values (8)"); // no control row: cleaning would remove it
    t.exec("insert into TPD_SCRIPT (SCR_IDENTI, SCR_SCRIPT) values (1, 'update TPD_SISTEM set SIS_HISTOR = 9')");
    writeFile("TMP/v13.sql", "VERSAO=13\r\ncreate table TPD_V13 (A int);\r\n");
    test::ScriptedInteraction ui;
    // The same Run is used for all three starts; only the ini and SIS_DATATU change between them.
    DatabaseMaintenance::Run run{t.db(), program, config.get(), &ui, now, QDir(program).filePath("marca"), {}};

    // The machine is made a client, so scripts must be left alone on this start.
    writeFile("ConfDb.ini", "[VESK]\r\nMaquina=CLIENTE\r\nVersao=12\r\n");
    config->reload();
    DatabaseMaintenance::RunStartupMaintenance(run);
    EXPECT_FALSE(tableExists("TPD_V13"));
    EXPECT_TRUE(QFile::exists(QDir(program).filePath("TMP/v13.sql"))); // never deleted on a client
    EXPECT_EQ(t.scalar("select SIS_HISTOR from TPD_SISTEM").toInt(), 9); // queued statements always run
    // The client row survives because the cleaning was skipped.
    EXPECT_EQ(t.scalar("select count(*) from TPD_CLIENT").toInt(), 1);

    // "servidor" in lower case still counts as the server, so the machine name is matched without
    // case.
    writeFile("ConfDb.ini", "[VESK]\r\nMaquina=servidor\r\nVersao=12\r\n");
    config->reload();
    DatabaseMaintenance::RunStartupMaintenance(run);
    EXPECT_TRUE(tableExists("TPD_V13"));
    EXPECT_EQ(version(), 13);
    // Reloaded again so the check sees the Versao that maintenance wrote to the file.
    config->reload();
    EXPECT_EQ(config->value("VESK", "Versao"), "13");
    EXPECT_TRUE(ui.errors.isEmpty());

    // Not updated today: the cleaning runs.
    t.exec("update TPD_SISTEM set SIS_DATATU = '2026-03-09 23:00:00'");
    DatabaseMaintenance::RunStartupMaintenance(run);
    EXPECT_EQ(t.scalar("select count(*) from TPD_CLIENT").toInt(), 0);
}

TEST_F(DatabaseScriptsTest, InvalidScriptOnTheServerFailsTheMaintenanceWithBothMessages)
{
    // A script with no VERSAO line is invalid and fails the startup.
    writeFile("TMP/x.sql", "nada\r\n");
    test::ScriptedInteraction ui;
    DatabaseMaintenance::Run run{t.db(), program, config.get(), &ui, QDateTime(QDate(2026, 3, 10), QTime(9, 0)),
                                 QDir(program).filePath("marca"), {}};
    try {
        DatabaseMaintenance::RunStartupMaintenance(run);
        FAIL() << "no error";
    } catch (const VeskError &e) {
        // The caller receives the general message, while the user sees the detail shown below.
        EXPECT_EQ(e.message(), "Erro ao inicializar o banco");
    }
    ASSERT_EQ(ui.errors.size(), 1);
    // Exactly one error is shown, and it ends with the message from ApplyScriptFiles.
    EXPECT_TRUE(ui.errors[0].endsWith("DESCR. DO ERRO: Arquivo inválido"));
}

} // namespace

namespace {

// A WaitDisplay that writes what the window would show into a list owned by the test: titles start
// with "# " and finished steps with "+ ".
struct RecordedSteps : DatabaseMaintenance::WaitDisplay {
    QStringList *log;
    explicit RecordedSteps(QStringList *l) : log(l) {}
    void setTitle(const QString &text) override { *log << "# " + text; }
    void setStep(const QString &text, bool done) override { *log << (done ? "+ " : "") + text; }
};

TEST_F(DatabaseScriptsTest, WaitingWindowShowsEachStepAndTheOutcome)
{
    QStringList steps;
    // Each window the maintenance opens now records into steps for the rest of this test.
    DatabaseMaintenance::waitDisplayFactory = [&] { return std::make_unique<RecordedSteps>(&steps); };
    test::ScriptedInteraction ui;
    DatabaseMaintenance::Run run{t.db(), program, config.get(), &ui, QDateTime(QDate(2026, 3, 10), QTime(9, 0)),
                                 QDir(program).filePath("marca"), [] { return 0.0; }};
    DatabaseMaintenance::RunStartupMaintenance(run);
    DatabaseMaintenance::RunExitMaintenance(run);
    // The factory is cleared because it captures steps, a local that is gone once this test ends.
    DatabaseMaintenance::waitDisplayFactory = nullptr;
    // Startup shows its title, one step per cleaned table, the completion mark and compaction.
    // Exit's title comes next, at index 8.
    EXPECT_EQ(steps.mid(0, 8), (QStringList{"# Aguarde preparando o sistema...",
                                            "Aguarde, limpando base: Controle de Importação",
                                            "Aguarde, limpando base: Pedidos", "Aguarde, limpando base: Retornos",
                                            "Aguarde, limpando base: Clientes", "Aguarde, limpando base: Descontos",
                                            "+ Limpeza concluída com sucesso.", "Compactando banco de dados"}));
    EXPECT_EQ(steps[8], "# Aguarde, não desligue sua maquina");
    // Exit's last step is the optimization, so the list ends with it.
    EXPECT_EQ(steps.last(), "Otimizando sistema para próxima utilização");
}

} // namespace
