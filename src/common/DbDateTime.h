#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vesk {

/// Date-times are written as ISO text in local time, "YYYY-MM-DD HH:MM:SS":
/// a database file keeps that text, so text order is time order; a server
/// keeps a timestamp and gives it back in the same form (the connection
/// asks for ISO dates). The date part on both is
/// `substr(CAST(col AS TEXT), 1, 10)`. All reads and writes go through these
/// helpers.
namespace DbDateTime {

QString toText(const QDateTime &dt);
QString toText(const QDate &d);
/// NULL for an invalid date-time.
QVariant toValue(const QDateTime &dt);
QVariant toValue(const QDate &d);
/// Accepts the stored form, a date alone, or a "T" separator.
QDateTime fromText(const QString &text);
QDateTime fromValue(const QVariant &v);
QString nowText();
QString todayText();

} // namespace DbDateTime
} // namespace vesk
