/*
 * Works out the expected delivery date from the weekday of `now` and whether its time is later
 * than the unit's cut-off.
 */
#include "DeliveryDate.h"

namespace vesk {

QDate ExpectedDelivery(const QDateTime &now, const QString &cutOff)
{
    const QTime limit = QTime::fromString(cutOff, QStringLiteral("HH:mm"));
    if (!limit.isValid())
        return {};
    const bool after = now.time() > limit;
    const QDate today = now.date();
    switch (today.dayOfWeek()) {
    case Qt::Sunday:
        return today.addDays(2);
    case Qt::Friday:
        // For example, a Friday order after the cut-off is due on Tuesday, and one before it on
        // Saturday.
        return today.addDays(after ? 4 : 1);
    case Qt::Saturday:
        return today.addDays(3);
    default: // Monday to Thursday
        return today.addDays(after ? 2 : 1);
    }
}

} // namespace vesk
