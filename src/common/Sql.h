#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <exception>
#include <initializer_list>

namespace vesk {

/// Small helpers around QSqlQuery: every value is bound, every failure
/// becomes a DbError carrying the engine's message.
namespace Sql {

/// Prepares and runs `sql` with positional values; throws DbError.
QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
/// Rows affected by a statement without result set.
int execCount(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
/// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});

/// Opens a write transaction and rolls it back on destruction unless
/// committed.
///
/// The outermost transaction of a connection takes the write lock at once
/// (`BEGIN IMMEDIATE` on SQLite): a step that reads and then writes would
/// otherwise fail at its first write, without waiting, whenever another
/// station writes. Nested use opens a savepoint inside the transaction
/// already open on the connection: a nested step that fails undoes only its
/// own writes, and the outer transaction decides whether everything is kept.
///
/// Some failures (a full disk, an I/O error, a trigger's RAISE(ROLLBACK))
/// make the database undo the whole transaction at once. From then on the
/// connection refuses further steps and the outer commit with a DbError, so
/// that later savepoints cannot commit half of the work on their own.
///
/// Messages given through `Interaction` while any transaction is open on the
/// thread are held and shown when the outermost one ends.
///
/// On the server the outermost transaction takes the writers' advisory lock
/// (`WriterLock`) right after `BEGIN`: writers wait for one another as on a
/// file, so a read followed by a write in one transaction sees what the
/// last writer committed. A failed statement ends the server's transaction
/// for every later statement: the connection refuses them until the
/// savepoint of the failed step is rolled back or the outer transaction
/// ends.
///
/// `Exclusive` is the start-up maintenance's opening: the outermost
/// transaction takes the database for this connection alone (`BEGIN
/// EXCLUSIVE` on SQLite), so that nobody else reads it either. It cannot be
/// nested: inside another transaction it throws DbError.
class Transaction {
public:
    enum class Mode { Write, Exclusive };
    explicit Transaction(QSqlDatabase db, Mode mode = Mode::Write);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    /// Undoes this transaction's writes now (a nested one: back to its
    /// savepoint) instead of at destruction. Throws DbError when the
    /// database had already undone the whole outer transaction: the caller
    /// cannot go on writing in it.
    void rollback();
    bool owns() const { return m_owns; }

private:
    void finish();
    bool undo();

    QSqlDatabase m_db;
    bool m_owns = false;
    bool m_done = false;
    bool m_finished = false;
    int m_level = 0; // nesting level of the savepoint; 0 for the outermost
    QString m_savepoint;
};

/// The engines a connection may run on.
enum class Engine { Sqlite, Postgres };
Engine engineOf(const QSqlDatabase &db);
inline bool onServer(const QSqlDatabase &db) { return engineOf(db) == Engine::Postgres; }

/// Advisory lock keys on the server. Every outermost write transaction
/// takes `WriterLock` for its duration, so that writers follow one another
/// as they do on a database file; the start-up maintenance holds
/// `MaintenanceLock` for its session.
inline constexpr qint64 WriterLock = 0x5645534B00000001LL;
inline constexpr qint64 MaintenanceLock = 0x5645534B00000002LL;

/// Write transactions open on this thread, over every connection.
int writeTransactionsOpen();

/// Whether a failure is another connection holding the database longer than
/// the busy time-out allows ("database is locked"), as opposed to a fault.
bool isBusy(const QString &message);
bool isBusy(const std::exception &e);

/// What a person reads for the engine's text of a failure: the cause (a lock
/// held too long by another station, a read-only file, a full disk) in
/// Portuguese, never the statement.
QString userMessage(const QString &engineText);

/// Whether a table or view exists in the database's own catalogue.
bool objectExists(const QSqlDatabase &db, const QString &name);
/// The columns of a table or view (empty when there is none). Names are
/// written without quotes, so on the server the table is found by its
/// lower-case name, as the server keeps it.
QSqlRecord record(const QSqlDatabase &db, const QString &table);
/// Whether a column exists on a table or view (catalogue check for names
/// that come from data).
bool columnExists(const QSqlDatabase &db, const QString &table, const QString &column);

} // namespace Sql
} // namespace vesk
