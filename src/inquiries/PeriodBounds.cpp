/*
 * Formats an inquiry period's bounds as stored date-time text: the start day at 00:00 and the end
 * day at 23:59.
 */
#include "PeriodBounds.h"

#include "common/DbDateTime.h"

#include <QDateTime>

namespace vesk::PeriodBounds {

QString first(const QDate &start)
{
    return DbDateTime::toText(QDateTime(start, QTime(0, 0)));
}

QString last(const QDate &end)
{
    return DbDateTime::toText(QDateTime(end, QTime(23, 59)));
}

} // namespace vesk::PeriodBounds
