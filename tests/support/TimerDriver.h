#pragma once

#include <QMetaObject>
#include <QTimer>

namespace vesk::test {

/// Lets a running timer's time pass at once: the test says when the timer
/// is due instead of waiting on the wall clock (a loaded machine makes any
/// fixed wait too short). False when the timer is not running, that is,
/// when the screen would never have reached its tick.
inline bool elapse(QTimer *timer)
{
    if (!timer || !timer->isActive())
        return false;
    if (timer->isSingleShot())
        timer->stop();
    return QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
}

} // namespace vesk::test
