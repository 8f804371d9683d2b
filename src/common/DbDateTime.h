#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace vesk {

/// Date-times live in the database as ISO text in local time,
/// "YYYY-MM-DD HH:MM:SS", so that text order is time order and the date part
/// is `substr(col, 1, 10)` on every engine. All reads and writes go through
/// these helpers.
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
