#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace vesk {

/// The expected delivery date of an order saved at `now` for a unit whose
/// cut-off today is `cutOff` ("HH:MM"): one or two working days ahead,
/// more across the weekend. An invalid date when the cut-off is no time.
QDate ExpectedDelivery(const QDateTime &now, const QString &cutOff);

} // namespace vesk
