/*
 * Converts QDate and QDateTime to the one stored text form and back. It also reads whatever a
 * driver returns: text, a typed date or a typed date-time.
 */
#include "DbDateTime.h"

#include "Clock.h"

namespace vesk::DbDateTime {

namespace {
const QString kFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

QString toText(const QDateTime &dt)
{
    return dt.isValid() ? dt.toString(kFormat) : QString();
}

QString toText(const QDate &d)
{
    // A date alone gets midnight, so it has the same form as a date-time and sorts among them.
    return d.isValid() ? d.toString(kDateFormat) + QStringLiteral(" 00:00:00") : QString();
}

QVariant toValue(const QDateTime &dt)
{
    // This is a null variant of string type rather than an empty string, so the column receives
    // NULL.
    return dt.isValid() ? QVariant(toText(dt)) : QVariant(QMetaType(QMetaType::QString));
}

QVariant toValue(const QDate &d)
{
    return d.isValid() ? QVariant(toText(d)) : QVariant(QMetaType(QMetaType::QString));
}

QDateTime fromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    // Only the first 19 characters are parsed, so fractional seconds or a zone suffix are dropped.
    QDateTime dt = QDateTime::fromString(t.left(19), kFormat);
    if (dt.isValid())
        return dt;
    dt = QDateTime::fromString(t.left(19), QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (dt.isValid())
        return dt;
    const QDate d = QDate::fromString(t.left(10), kDateFormat);
    return d.isValid() ? d.startOfDay() : QDateTime();
}

QDateTime fromValue(const QVariant &v)
{
    if (v.isNull())
        return {};
    // A server's timestamp carries no zone: what was written is the local
    // wall-clock time, whatever zone the driver labels it with.
    if (v.metaType().id() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return dt.isValid() ? QDateTime(dt.date(), dt.time()) : dt;
    }
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate().startOfDay();
    return fromText(v.toString());
}

QString nowText()
{
    return toText(Clock::now());
}

QString todayText()
{
    // Unlike toText(QDate), this gives the date with no time part.
    return Clock::today().toString(kDateFormat);
}

} // namespace vesk::DbDateTime
