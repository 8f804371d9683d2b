// What a person reads when a statement fails: the cause, never the
// statement; the engine's text and the statement stay in the detail that
// goes to the log.
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace vesk;

namespace {

// Each instance adds its own QSQLITE connection under a name made unique by the shared counter,
// e.g. "failure-1" then "failure-2", so writer, readOnly, impatient and holder can all point at
// the same file at once; the destructor closes it and removes it.
class Connection {
public:
    Connection(const QString &path, const QString &options) : m_name(QStringLiteral("failure-%1").arg(++s_count))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        // The options decide how each connection fails: QSQLITE_OPEN_READONLY refuses writes, and
        // QSQLITE_BUSY_TIMEOUT=1 gives up on a held lock after one millisecond rather than
        // waiting.
        db.setConnectOptions(options);
        db.open();
    }
    ~Connection()
    {
        // The handle fetched here with open set to false is a temporary gone by the next line, so
        // removeDatabase finds no live handle to the connection.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    // Passing false returns the registered connection without trying to open it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }

private:
    // One counter for every Connection in the test binary, so names never repeat across tests.
    static inline int s_count = 0;
    QString m_name;
};

// Runs the step and returns the DbError it throws. A step that ends normally records a non-fatal
// failure and yields an empty DbError, so the case's later checks fail rather than the test
// stopping. Any other exception type passes through.
DbError failureOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const DbError &e) {
        return e;
    }
    ADD_FAILURE() << "the step did not fail";
    return DbError(QString());
}

} // namespace

TEST(SqlFailure, NamesTheCauseAndKeepsTheStatementForTheLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.db"));
    Connection writer(path, QString());
    Sql::exec(writer.db(), QStringLiteral("CREATE TABLE T (A INTEGER)"));
    Sql::exec(writer.db(), QStringLiteral("CREATE TABLE FULL_DISK (A INTEGER)"));
    // Every insert into FULL_DISK is aborted with the engine's own full-disk wording, which the
    // full-disk case expects to be reported as that cause.
    Sql::exec(writer.db(), QStringLiteral("CREATE TRIGGER FULL BEFORE INSERT ON FULL_DISK "
                                          "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END"));
    // Opened after the tables exist; readOnly fails on any insert, and impatient stops waiting for
    // a held lock almost at once.
    Connection readOnly(path, QStringLiteral("QSQLITE_OPEN_READONLY"));
    Connection impatient(path, QStringLiteral("QSQLITE_BUSY_TIMEOUT=1"));

    const QString insert = QStringLiteral("INSERT INTO T VALUES (?)");
    struct Case {
        const char *why;
        bool lockHeld; // by another connection
        std::function<void()> step;
        QString message;
        QString statement; // the statement the detail names
    } cases[] = {
        {"a file opened read-only (a read-only share)", false, [&] { Sql::exec(readOnly.db(), insert, {1}); },
         QStringLiteral("O banco de dados está somente para leitura: verifique a permissão de gravação no arquivo do "
                        "banco de dados e na sua pasta."),
         insert},
        {"another station holds the write lock past the time-out", true, [&] { Sql::exec(impatient.db(), insert, {1}); },
         QStringLiteral("O banco de dados está em uso por outra estação e não foi liberado a tempo. Aguarde e tente "
                        "novamente."),
         insert},
        {"the lock is taken at the start of a write transaction", true, [&] { Sql::Transaction tx(impatient.db()); },
         QStringLiteral("O banco de dados está em uso por outra estação e não foi liberado a tempo. Aguarde e tente "
                        "novamente."),
         QStringLiteral("BEGIN IMMEDIATE")},
        {"a full disk", false, [&] { Sql::exec(writer.db(), QStringLiteral("INSERT INTO FULL_DISK VALUES (1)")); },
         QStringLiteral("Não há espaço em disco para gravar no banco de dados."),
         QStringLiteral("INSERT INTO FULL_DISK")},
    };

    // A second writer whose BEGIN IMMEDIATE holds the write lock during the lockHeld cases.
    Connection holder(path, QString());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        if (c.lockHeld)
            Sql::exec(holder.db(), QStringLiteral("BEGIN IMMEDIATE"));
        const DbError e = failureOf(c.step);
        EXPECT_EQ(e.message(), c.message);
        // The detail need only contain the statement, so the full-disk case names just its start,
        // "INSERT INTO FULL_DISK", and the transaction case names the BEGIN IMMEDIATE its
        // constructor issues.
        EXPECT_TRUE(e.detail().contains(c.statement)) << e.detail().toStdString();
        // Retrying callers still recognise a lock held too long.
        EXPECT_EQ(Sql::isBusy(e), c.lockHeld);
        // Releasing the lock after each lock case leaves the file free, so the full-disk insert on
        // writer does not meet a held lock.
        if (c.lockHeld)
            Sql::exec(holder.db(), QStringLiteral("ROLLBACK"));
    }

    // A fault of the program keeps the engine's words, without the statement.
    const DbError fault = failureOf([&] { Sql::exec(writer.db(), QStringLiteral("SELECT NOPE FROM T")); });
    // A fault in the statement itself is not mapped to a cause: the message is a fixed prefix
    // followed by the engine's text.
    EXPECT_TRUE(fault.message().startsWith(QStringLiteral("Erro no banco de dados: no such column: NOPE")))
        << fault.message().toStdString();
    EXPECT_FALSE(fault.message().contains(QStringLiteral("SELECT")));
    // The detail keeps the failed statement, wrapped in square brackets.
    EXPECT_TRUE(fault.detail().contains(QStringLiteral("[SELECT NOPE FROM T]")));
    EXPECT_FALSE(Sql::isBusy(fault));
}
