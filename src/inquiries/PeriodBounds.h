#pragma once

#include <QDate>
#include <QString>

namespace vesk::PeriodBounds {

/// The first moment of an inquiry period (its start day at 00:00:00), as
/// stored date-times compare with it.
QString first(const QDate &start);

/// The last moment of an inquiry period: its end day at 23:59:00. A change
/// made within the seconds of the day's last minute falls outside, in the
/// automatic closing's list and the item transfer's targets alike.
QString last(const QDate &end);

} // namespace vesk::PeriodBounds
