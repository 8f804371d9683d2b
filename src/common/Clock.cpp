/*
 * Keeps one process-wide source of the current time behind a mutex; an empty source means the
 * system's local time. Fixed and Borrowed each swap in their own source when built and put the
 * previous one back when destroyed, so nested scopes must end in reverse order.
 */
#include "Clock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QVariant>

#include <mutex>

namespace vesk {

namespace {
std::mutex &guard()
{
    static std::mutex m;
    return m;
}

constexpr const char *LentNow = "veskLentNow";
} // namespace

Clock::Source &Clock::source()
{
    static Source s;
    return s;
}

QDateTime Clock::now()
{
    // The source is copied under the lock and called after the lock is released, so a slow source
    // never blocks setSource or other readers.
    Source s;
    {
        std::lock_guard lock(guard());
        s = source();
    }
    return s ? s() : QDateTime::currentDateTime();
}

void Clock::setSource(Source s)
{
    std::lock_guard lock(guard());
    source() = std::move(s);
}

Clock::Fixed::Fixed(const QDateTime &at) : m_at(at)
{
    std::lock_guard lock(guard());
    m_previous = source();
    source() = [this] { return m_at; };
}

Clock::Fixed::~Fixed()
{
    std::lock_guard lock(guard());
    source() = std::move(m_previous);
}

void Clock::lendTo(QObject *application)
{
    if (application)
        application->setProperty(LentNow, now());
}

Clock::Borrowed::Borrowed(QObject *application)
{
    const QDateTime lent = application ? application->property(LentNow).toDateTime() : QDateTime();
    if (!lent.isValid())
        return;
    // Taken once: a later call that lends nothing runs on the system's time.
    application->setProperty(LentNow, QVariant());
    QElapsedTimer since;
    since.start();
    std::lock_guard lock(guard());
    m_previous = source();
    // The lent moment moves on with real elapsed time: lent at 10:00:00 and read 1500 ms later, it
    // gives 10:00:01.5.
    source() = [lent, since] { return lent.addMSecs(since.elapsed()); };
    m_borrowed = true;
}

Clock::Borrowed::~Borrowed()
{
    if (!m_borrowed)
        return;
    std::lock_guard lock(guard());
    source() = std::move(m_previous);
}

} // namespace vesk
