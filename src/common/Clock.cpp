#include "Clock.h"

#include <mutex>

namespace vesk {

namespace {
std::mutex &guard()
{
    static std::mutex m;
    return m;
}
} // namespace

Clock::Source &Clock::source()
{
    static Source s;
    return s;
}

QDateTime Clock::now()
{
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

} // namespace vesk
