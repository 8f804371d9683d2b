#pragma once

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <vector>

namespace vesk {

/// Moves a whole installation's data between two databases of this system,
/// on either engine: a file to a server, a server to a file.
namespace DatabaseCopy {

/// What one table held and what arrived: rows and a checksum of every row's
/// values in a form both engines give alike (numbers as numbers, date-times
/// as "YYYY-MM-DD HH:MM:SS", NULL apart from an empty text), independent of
/// the rows' order.
struct TableCount {
    QString table;
    qint64 rows = 0;
    quint64 checksum = 0;
    bool operator==(const TableCount &) const = default;
};

/// Every table's rows and checksum (views left out), by table name in upper
/// case, in name order.
std::vector<TableCount> tableCounts(const QSqlDatabase &db);

/// Copies every table of `source` into `destination` in one transaction on
/// the destination: the destination's tables are emptied and filled table
/// by table; an empty server database first gets the schema. Each table is
/// then counted again on the destination; a row count or checksum that
/// differs from the source's undoes the whole copy. Refuses a destination
/// that holds orders, and a source or destination that is not a database of
/// this system's version. `progress` hears each table's name. Throws
/// VeskError; returns the counts both sides agree on.
std::vector<TableCount> copy(const QSqlDatabase &source, const QSqlDatabase &destination,
                             const std::function<void(const QString &table)> &progress = {});

} // namespace DatabaseCopy
} // namespace vesk
