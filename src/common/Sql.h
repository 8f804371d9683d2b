#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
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

/// Opens a transaction and rolls it back on destruction unless committed.
/// Nested use opens a savepoint inside the transaction already open on the
/// connection: a nested step that fails undoes only its own writes, and the
/// outer transaction decides whether everything is kept.
class Transaction {
public:
    explicit Transaction(QSqlDatabase db, bool immediate = false);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    bool owns() const { return m_owns; }

private:
    QSqlDatabase m_db;
    bool m_owns = false;
    bool m_done = false;
    QString m_savepoint;
};

/// Whether a failure is another connection holding the database longer than
/// the busy time-out allows ("database is locked"), as opposed to a fault.
bool isBusy(const QString &message);
inline bool isBusy(const std::exception &e) { return isBusy(QString::fromUtf8(e.what())); }

/// Whether a table or view exists in the database's own catalogue.
bool objectExists(const QSqlDatabase &db, const QString &name);
/// Whether a column exists on a table or view (catalogue check for names
/// that come from data).
bool columnExists(const QSqlDatabase &db, const QString &table, const QString &column);

} // namespace Sql
} // namespace vesk
