#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

struct sqlite3;
struct sqlite3_stmt;

namespace vesk {

/// One statement run for many rows of a batch write (the items and
/// discounts of a whole order). On an SQLite connection whose driver runs on
/// the very SQLite library this program links, the values are bound straight
/// into SQLite's statement, as Qt's driver binds them (same types): the
/// driver names every positional value it binds (a text formatted and looked
/// up per value), which was most of the time of writing a whole order.
/// Everywhere else it is an ordinary prepared QSqlQuery.
class BatchStatement {
public:
    /// Throws DbError when the statement cannot be prepared.
    BatchStatement(const QSqlDatabase &db, const QString &sql);
    ~BatchStatement();
    BatchStatement(const BatchStatement &) = delete;
    BatchStatement &operator=(const BatchStatement &) = delete;

    /// Binds `values` in order and runs the statement; throws DbError.
    void run(const QVariantList &values);

    /// Rows the last run inserted, updated or deleted.
    int changes() const;

    /// Whether this statement binds straight into SQLite.
    bool direct() const { return m_stmt != nullptr; }

    /// Whether the connection's SQLite is the library this program calls:
    /// the source id the driver's engine reports (SELECT sqlite_source_id())
    /// equals the linked library's. A Qt built with its own copy of SQLite
    /// hands out handles of that copy, and calling another library on them
    /// would corrupt memory. Checked once per process, on the first SQLite
    /// connection asked.
    static bool sameSqliteLibrary(const QSqlDatabase &db);

    /// The connection's own SQLite handle when it may be called directly
    /// (`sameSqliteLibrary`); null otherwise.
    static sqlite3 *directHandle(const QSqlDatabase &db);

    /// Writes through QSqlQuery even where the direct path is safe (tests
    /// compare both paths).
    static void forceQueryPath(bool force);

private:
    void bind(int index, const QVariant &value);

    QSqlQuery m_query;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

} // namespace vesk
