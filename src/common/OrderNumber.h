#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vesk {

/// Order numbers: the settings row's counter, raised and read in one
/// statement (`UPDATE ... RETURNING`) inside a write transaction, so that
/// stations sharing the file or the server never get the same number. Numbers are never reused; one taken by an order that is
/// later discarded is lost.
namespace OrderNumber {

/// Adds 1 to `SIS_SEQPED` and returns the new value as 11 digits with
/// leading zeros. Throws DbError. When the connection already has a
/// transaction open, the increment joins it.
QString next(const QSqlDatabase &db);

/// 41 -> "00000000041".
QString format(qint64 n);

} // namespace OrderNumber
} // namespace vesk
