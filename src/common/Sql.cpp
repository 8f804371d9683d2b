#include "Sql.h"

#include "BatchStatement.h"
#include "Interaction.h"
#include "VeskError.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>

#include <sqlite3.h>

#include <memory>
#include <optional>
#include <vector>

namespace vesk::Sql {

Engine engineOf(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL") ? Engine::Postgres : Engine::Sqlite;
}

namespace {

// The engine's text and the statement go to the detail; what a person reads
// is the cause.
DbError failure(const QString &engineText, const QString &statement)
{
    QString text = engineText.trimmed();
    if (text.isEmpty())
        text = QStringLiteral("erro desconhecido");
    return DbError(userMessage(text), text + QStringLiteral(" [") + statement.simplified().left(200) + u']');
}

DbError describe(const QSqlQuery &q, const QString &sql)
{
    return failure(q.lastError().text(), sql);
}

// The statements of the savepoints of one nesting level, and the probe for
// a transaction the database ended on its own, prepared once for the
// outermost transaction and used by every step inside it: an order file
// opens a savepoint per item, and preparing these per item would cost more
// than the item's own insert.
struct SavepointStatements {
    QSqlQuery open, release, rollbackTo;
};

struct StatementCache {
    std::vector<std::unique_ptr<SavepointStatements>> levels; // index: depth - 1
    std::optional<QSqlQuery> probe, probeUndo;
};

// Connections opened by the application track their own transaction depth,
// since QSqlDatabase does not say whether one is open, and whether the
// database undid the outer transaction under a nested step.
struct ConnectionState {
    int depth = 0;
    QString lost; // why the outer transaction is gone; empty while it stands
    // On the server a failed statement spoils the transaction only up to
    // the innermost savepoint open at the time: rolling that back restores
    // it. The depth at which it failed tells which savepoint that is.
    int lostDepth = 0;
    bool recoverable = false;
    // Lives from the outermost BEGIN to its COMMIT or ROLLBACK: a connection
    // cannot be closed or reopened while a transaction is open on it.
    std::shared_ptr<StatementCache> cache;
};

QSqlQuery prepared(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    if (!q.prepare(sql))
        throw DbError(userMessage(q.lastError().text()), q.lastError().text() + QStringLiteral(" [") + sql + u']');
    return q;
}

StatementCache &cacheOf(ConnectionState &st)
{
    if (!st.cache)
        st.cache = std::make_shared<StatementCache>();
    return *st.cache;
}

SavepointStatements &savepointStatements(const QSqlDatabase &db, ConnectionState &st, int depth, const QString &name)
{
    StatementCache &c = cacheOf(st);
    if (c.levels.size() < size_t(depth))
        c.levels.resize(size_t(depth));
    auto &level = c.levels[size_t(depth - 1)];
    if (!level) {
        auto made = std::make_unique<SavepointStatements>();
        made->open = prepared(db, QStringLiteral("SAVEPOINT ") + name);
        made->release = prepared(db, QStringLiteral("RELEASE SAVEPOINT ") + name);
        made->rollbackTo = prepared(db, QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
        level = std::move(made);
    }
    return *level;
}

ConnectionState &state(const QSqlDatabase &db)
{
    static thread_local QHash<QString, ConnectionState> states;
    return states[db.connectionName()];
}

int &openOnThread()
{
    static thread_local int open = 0;
    return open;
}

bool isSqlite(const QSqlDatabase &db)
{
    return engineOf(db) == Engine::Sqlite;
}

enum class SavepointStep { Open, Release, RollbackTo };

// Runs one savepoint statement of a nesting level; the engine's text when it
// fails. SQLite runs the statements prepared once for the transaction; the
// server's driver prepares through SQL PREPARE, which takes no savepoint
// statement, so they go to it as they are.
std::optional<QString> savepointStep(const QSqlDatabase &db, ConnectionState &st, int level, const QString &name,
                                     SavepointStep step)
{
    if (!isSqlite(db)) {
        static const char *const verbs[] = {"SAVEPOINT ", "RELEASE SAVEPOINT ", "ROLLBACK TO SAVEPOINT "};
        QSqlQuery q(db);
        if (q.exec(QLatin1String(verbs[int(step)]) + name))
            return std::nullopt;
        return q.lastError().text();
    }
    SavepointStatements &sp = savepointStatements(db, st, level, name);
    QSqlQuery &q = step == SavepointStep::Open ? sp.open : step == SavepointStep::Release ? sp.release : sp.rollbackTo;
    if (q.exec())
        return std::nullopt;
    return q.lastError().text();
}

// Whether the database undid the outer transaction on its own. SQLite says
// so itself (it is back in autocommit mode) when its library may be called
// directly; otherwise a BEGIN tells: SQLite refuses it inside a transaction,
// so one that succeeds shows the outer transaction is gone.
bool sqliteTransactionGone(const QSqlDatabase &db)
{
    if (sqlite3 *handle = BatchStatement::directHandle(db))
        return sqlite3_get_autocommit(handle) != 0;
    ConnectionState &st = state(db);
    if (st.depth == 0) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("BEGIN")))
            return false;
        q.exec(QStringLiteral("ROLLBACK"));
        return true;
    }
    StatementCache &c = cacheOf(st);
    if (!c.probe) {
        c.probe = prepared(db, QStringLiteral("BEGIN"));
        c.probeUndo = prepared(db, QStringLiteral("ROLLBACK"));
    }
    if (!c.probe->exec())
        return false;
    c.probeUndo->exec();
    return true;
}

DbError lostError(const QString &why)
{
    return DbError(QStringLiteral("A transação foi desfeita pelo banco de dados; nada foi gravado. ") + why);
}

} // namespace

// A statement that fails inside a transaction may have ended it (a full
// disk, an I/O error, RAISE(ROLLBACK)); once that happened nothing more may
// run on the connection until the outer transaction ends, or each statement
// would commit on its own.
static void checkStanding(const QSqlDatabase &db)
{
    ConnectionState &st = state(db);
    if (st.depth > 0 && !st.lost.isEmpty())
        throw lostError(st.lost);
}

static void noteFailure(const QSqlDatabase &db, const QString &message)
{
    ConnectionState &st = state(db);
    if (st.depth == 0 || !st.lost.isEmpty())
        return;
    if (isSqlite(db)) {
        if (sqliteTransactionGone(db)) {
            st.lost = message;
            st.recoverable = false;
        }
        return;
    }
    // The server refuses everything after a failure until the transaction
    // or the savepoint around the failed step is rolled back.
    st.lost = message;
    st.lostDepth = st.depth;
    st.recoverable = true;
}

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    checkStanding(db);
    QSqlQuery q(db);
    // A forward-only query on the server streams its rows, and the next
    // statement on the connection throws away the ones not yet read: a
    // loop that writes or looks up as it reads would stop early. There the
    // rows come whole.
    q.setForwardOnly(isSqlite(db));
    // The server prepares only queries and row changes: a statement without
    // values (the schema's CREATE, ANALYZE) goes as it is.
    if (values.isEmpty() && !isSqlite(db)) {
        if (!q.exec(sql)) {
            const DbError e = describe(q, sql);
            noteFailure(db, e.message());
            throw e;
        }
        return q;
    }
    if (!q.prepare(sql)) {
        const DbError e = describe(q, sql);
        noteFailure(db, e.message());
        throw e;
    }
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec()) {
        const DbError e = describe(q, sql);
        noteFailure(db, e.message());
        throw e;
    }
    return q;
}

int execCount(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(db, sql, values);
    return q.numRowsAffected();
}

QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q = exec(db, sql, values);
    if (!q.next())
        return {};
    return q.value(0);
}

Transaction::Transaction(QSqlDatabase db, Mode mode) : m_db(std::move(db))
{
    ConnectionState &st = state(m_db);
    if (mode == Mode::Exclusive && st.depth > 0)
        throw failure(QStringLiteral("exclusive transaction inside another transaction"), QStringLiteral("BEGIN EXCLUSIVE"));
    if (st.depth == 0) {
        if (isSqlite(m_db)) {
            const QString begin = mode == Mode::Exclusive ? QStringLiteral("BEGIN EXCLUSIVE") : QStringLiteral("BEGIN IMMEDIATE");
            QSqlQuery q(m_db);
            if (!q.exec(begin))
                throw failure(q.lastError().text(), begin);
        } else {
            if (!m_db.transaction())
                throw failure(m_db.lastError().text(), QStringLiteral("BEGIN"));
            // Writers wait for one another, as they do on a file; the wait
            // ends with the connection's lock time-out.
            QSqlQuery q(m_db);
            if (!q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(WriterLock))) {
                const QString msg = q.lastError().text();
                m_db.rollback();
                throw failure(msg, QStringLiteral("pg_advisory_xact_lock"));
            }
        }
        m_owns = true;
        st.lost.clear();
        st.recoverable = false;
    } else {
        if (st.lost.isEmpty() && isSqlite(m_db) && sqliteTransactionGone(m_db))
            st.lost = QStringLiteral("(transação encerrada por uma falha anterior)");
        if (!st.lost.isEmpty())
            throw lostError(st.lost);
        // A step inside a larger transaction gets a savepoint, so that its
        // failure undoes only its own writes.
        m_level = st.depth;
        m_savepoint = QStringLiteral("vesk_sp%1").arg(m_level);
        if (const auto error = savepointStep(m_db, st, m_level, m_savepoint, SavepointStep::Open))
            throw failure(*error, QStringLiteral("SAVEPOINT ") + m_savepoint);
    }
    ++st.depth;
    ++openOnThread();
}

void Transaction::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    ConnectionState &st = state(m_db);
    --st.depth;
    --openOnThread();
    if (m_owns) {
        st.lost.clear();
        st.cache.reset();
    }
}

// Undoes what was written since this transaction began; false when a
// savepoint could not be rolled back to because the database had already
// undone the whole transaction (the connection then refuses further steps).
bool Transaction::undo()
{
    ConnectionState &st = state(m_db);
    if (m_owns) {
        if (isSqlite(m_db)) {
            QSqlQuery q(m_db);
            q.exec(QStringLiteral("ROLLBACK"));
        } else {
            m_db.rollback();
        }
        return true;
    }
    if (m_savepoint.isEmpty())
        return true;
    // The savepoint is gone when the database undid the whole transaction:
    // the outer one must not go on as if it stood.
    if (const auto error = savepointStep(m_db, st, m_level, m_savepoint, SavepointStep::RollbackTo)) {
        if (st.lost.isEmpty())
            st.lost = userMessage(*error);
        st.recoverable = false;
        return false;
    }
    savepointStep(m_db, st, m_level, m_savepoint, SavepointStep::Release);
    // On the server, rolling back the step a statement failed in (or one
    // around it) makes the transaction usable again.
    if (st.recoverable && st.lostDepth > m_level) {
        st.lost.clear();
        st.recoverable = false;
    }
    return true;
}

void Transaction::rollback()
{
    if (m_done)
        return;
    m_done = true;
    const bool undone = undo();
    const QString why = state(m_db).lost;
    finish();
    if (m_owns && openOnThread() == 0)
        Interaction::releaseHeld();
    if (!undone)
        throw lostError(why);
}

Transaction::~Transaction()
{
    if (!m_done) {
        try {
            undo();
        } catch (...) {
            // Preparing the statement failed: the outer transaction is
            // treated as gone, as when the rollback itself fails.
            ConnectionState &st = state(m_db);
            if (!m_owns && st.lost.isEmpty())
                st.lost = QStringLiteral("(transação encerrada por uma falha anterior)");
            st.recoverable = false;
        }
    }
    finish();
    if (m_owns && openOnThread() == 0) {
        try {
            Interaction::releaseHeld();
        } catch (...) {
            // Nothing may escape a destructor; what was held stays held
            // for the next release.
        }
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    m_done = true;
    ConnectionState &st = state(m_db);
    if (!m_owns) {
        if (!st.lost.isEmpty())
            throw lostError(st.lost);
        if (isSqlite(m_db) && sqliteTransactionGone(m_db)) {
            st.lost = QStringLiteral("(transação encerrada por uma falha anterior)");
            throw lostError(st.lost);
        }
        if (const auto error = savepointStep(m_db, st, m_level, m_savepoint, SavepointStep::Release)) {
            const DbError e = failure(*error, QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
            if (st.lost.isEmpty())
                st.lost = e.message();
            throw e;
        }
        return;
    }
    if (!st.lost.isEmpty()) {
        const QString why = st.lost;
        m_done = false; // the destructor rolls back whatever is left
        throw lostError(why);
    }
    if (isSqlite(m_db)) {
        QSqlQuery q(m_db);
        if (!q.exec(QStringLiteral("COMMIT"))) {
            const QString msg = q.lastError().text();
            q.exec(QStringLiteral("ROLLBACK"));
            throw failure(msg, QStringLiteral("COMMIT"));
        }
    } else if (!m_db.commit()) {
        const QString msg = m_db.lastError().text();
        m_db.rollback();
        throw failure(msg, QStringLiteral("COMMIT"));
    }
    finish();
    if (openOnThread() == 0)
        Interaction::releaseHeld();
}

int writeTransactionsOpen()
{
    return openOnThread();
}

QString userMessage(const QString &engineText)
{
    if (isBusy(engineText))
        return QStringLiteral("O banco de dados está em uso por outra estação e não foi liberado a tempo. "
                              "Aguarde e tente novamente.");
    if (engineText.contains(QLatin1String("readonly"), Qt::CaseInsensitive)
        || engineText.contains(QLatin1String("read-only"), Qt::CaseInsensitive))
        return QStringLiteral("O banco de dados está somente para leitura: verifique a permissão de gravação "
                              "no arquivo do banco de dados e na sua pasta.");
    if (engineText.contains(QLatin1String("disk is full"), Qt::CaseInsensitive))
        return QStringLiteral("Não há espaço em disco para gravar no banco de dados.");
    if (engineText.contains(QLatin1String("disk I/O error"), Qt::CaseInsensitive))
        return QStringLiteral("Erro de leitura ou gravação no disco do banco de dados.");
    return QStringLiteral("Erro no banco de dados: ") + engineText;
}

bool isBusy(const std::exception &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return isBusy(db->detail()) || isBusy(db->message());
    return isBusy(QString::fromUtf8(e.what()));
}

bool isBusy(const QString &message)
{
    return message.contains(QLatin1String("database is locked"), Qt::CaseInsensitive)
        || message.contains(QLatin1String("database is busy"), Qt::CaseInsensitive)
        || message.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive)
        // The server's lock time-out and the failures a retry resolves.
        || message.contains(QLatin1String("lock timeout"), Qt::CaseInsensitive)
        || message.contains(QLatin1String("could not serialize access"), Qt::CaseInsensitive)
        || message.contains(QLatin1String("deadlock detected"), Qt::CaseInsensitive);
}

bool objectExists(const QSqlDatabase &db, const QString &name)
{
    const QStringList tables = db.tables(QSql::AllTables);
    for (const QString &t : tables)
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QSqlRecord record(const QSqlDatabase &db, const QString &table)
{
    return db.record(onServer(db) ? table.toLower() : table);
}

bool columnExists(const QSqlDatabase &db, const QString &table, const QString &column)
{
    if (!objectExists(db, table))
        return false;
    const QSqlRecord rec = record(db, table);
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace vesk::Sql
