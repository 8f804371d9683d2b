#include "RoundPrice.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace vesk {

namespace {

// Relative distance under which a double is taken for the decimal it sits
// on. Far above the error of a few arithmetic steps on prices (about 1e-16
// per step), far below any difference a person could have meant.
constexpr double DecimalSnap = 1e-12;

constexpr std::int64_t Pow10[] = {
    1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL,
    1000000000LL, 10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL,
    100000000000000LL, 1000000000000000LL, 10000000000000000LL, 100000000000000000LL,
};
constexpr int MaxDigits = 17;

// Stage one: value x 10^d1 cut toward zero, as an exact integer.
bool cutToInteger(double value, int d1, std::int64_t &out)
{
    const double scaled = value * static_cast<double>(Pow10[d1]);
    if (!(std::fabs(scaled) < 9.0e18))
        return false;
    const double nearest = std::nearbyint(scaled);
    if (std::fabs(scaled - nearest) <= DecimalSnap * std::fabs(scaled))
        out = static_cast<std::int64_t>(nearest);
    else
        out = static_cast<std::int64_t>(std::trunc(scaled));
    return true;
}

// Stage two: t / 10^shift rounded half to even, in integers.
std::int64_t roundHalfEven(std::int64_t t, std::int64_t divisor)
{
    std::int64_t q = t / divisor;
    const std::int64_t r = t % divisor;
    const std::int64_t twice = 2 * (r < 0 ? -r : r);
    const int sign = t < 0 ? -1 : 1;
    if (twice > divisor || (twice == divisor && (q % 2) != 0))
        q += sign;
    return q;
}

} // namespace

double RoundPrice(double value, int d1, int d2)
{
    if (d1 >= 99 || !std::isfinite(value))
        return value;
    if (d1 < 0 || d2 < 0 || d1 > MaxDigits || d2 > MaxDigits)
        return value;
    std::int64_t t = 0;
    if (!cutToInteger(value, d1, t)) {
        // Beyond 64-bit integers no decimals are left to cut anyway.
        const double s = std::pow(10.0, d2);
        return std::nearbyint(value * s) / s;
    }
    if (d1 >= d2) {
        const std::int64_t r = roundHalfEven(t, Pow10[d1 - d2]);
        return static_cast<double>(r) / static_cast<double>(Pow10[d2]);
    }
    // Fewer decimals kept than asked for: the cut value is already exact.
    return static_cast<double>(t) / static_cast<double>(Pow10[d1]);
}

QString ListItem(const QString &text, int n)
{
    if (n < 1)
        return {};
    int start = 0;
    for (int i = 1; i < n; ++i) {
        const int sep = text.indexOf(u';', start);
        if (sep < 0)
            return {};
        start = sep + 1;
    }
    const int end = text.indexOf(u';', start);
    if (start > text.size())
        return {};
    return end < 0 ? text.mid(start) : text.mid(start, end - start);
}

double ListNumber(const QString &text, bool *ok)
{
    QString t = text.trimmed();
    if (t.isEmpty()) {
        if (ok)
            *ok = true;
        return 0.0;
    }
    t.remove(u'.');
    t.replace(u',', u'.');
    bool good = false;
    double v = 0.0;
    // Only digits, one point and a leading sign: "inf" and "nan" are no prices.
    bool plain = true;
    for (int i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (!(c.isDigit() || c == u'.' || ((c == u'-' || c == u'+') && i == 0)))
            plain = false;
    }
    if (plain)
        v = t.toDouble(&good);
    if (!good || !std::isfinite(v)) {
        if (ok)
            *ok = false;
        return 0.0;
    }
    if (ok)
        *ok = true;
    return v;
}

} // namespace vesk
