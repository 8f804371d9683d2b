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
    return db.driverName() == QLatin1String("QSQLITE");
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
    if (st.depth > 0 && st.lost.isEmpty() && isSqlite(db) && sqliteTransactionGone(db))
        st.lost = message;
}

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    checkStanding(db);
    QSqlQuery q(db);
    q.setForwardOnly(true);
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
        } else if (!m_db.transaction()) {
            throw failure(m_db.lastError().text(), QStringLiteral("BEGIN"));
        }
        m_owns = true;
        st.lost.clear();
    } else {
        if (st.lost.isEmpty() && isSqlite(m_db) && sqliteTransactionGone(m_db))
            st.lost = QStringLiteral("(transação encerrada por uma falha anterior)");
        if (!st.lost.isEmpty())
            throw lostError(st.lost);
        // A step inside a larger transaction gets a savepoint, so that its
        // failure undoes only its own writes.
        m_level = st.depth;
        m_savepoint = QStringLiteral("vesk_sp%1").arg(m_level);
        QSqlQuery &q = savepointStatements(m_db, st, m_level, m_savepoint).open;
        if (!q.exec())
            throw failure(q.lastError().text(), QStringLiteral("SAVEPOINT ") + m_savepoint);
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
    SavepointStatements &sp = savepointStatements(m_db, st, m_level, m_savepoint);
    if (!sp.rollbackTo.exec()) {
        if (st.lost.isEmpty())
            st.lost = userMessage(sp.rollbackTo.lastError().text());
        return false;
    }
    sp.release.exec();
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
        QSqlQuery &q = savepointStatements(m_db, st, m_level, m_savepoint).release;
        if (!q.exec()) {
            const DbError e = failure(q.lastError().text(), QStringLiteral("RELEASE SAVEPOINT ") + m_savepoint);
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
        || message.contains(QLatin1String("database table is locked"), Qt::CaseInsensitive);
}

bool objectExists(const QSqlDatabase &db, const QString &name)
{
    const QStringList tables = db.tables(QSql::AllTables);
    for (const QString &t : tables)
        if (t.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool columnExists(const QSqlDatabase &db, const QString &table, const QString &column)
{
    if (!objectExists(db, table))
        return false;
    const QSqlRecord rec = db.record(table);
    for (int i = 0; i < rec.count(); ++i)
        if (rec.fieldName(i).compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace vesk::Sql
