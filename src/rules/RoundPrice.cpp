#include "RoundPrice.h"

#include <charconv>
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

qint64 Cents(double value)
{
    const double rounded = RoundPrice(value, 4, 2);
    // Beyond what a 64-bit count of cents holds no money value is meant.
    if (!std::isfinite(rounded) || std::fabs(rounded) >= 9.0e16)
        return 0;
    return std::llround(rounded * 100);
}

double RoundToCent(double value)
{
    return RoundPrice(value, 4, 2);
}

QStringView ListItemView(QStringView text, int n)
{
    if (n < 1)
        return {};
    // The lists are short: a plain scan beats the string search's set-up.
    const QChar *c = text.data();
    const qsizetype size = text.size();
    qsizetype start = 0;
    for (int i = 1; i < n; ++i) {
        while (start < size && c[start] != u';')
            ++start;
        if (start == size)
            return {};
        ++start;
    }
    qsizetype end = start;
    while (end < size && c[end] != u';')
        ++end;
    return text.mid(start, end - start);
}

QString ListItem(const QString &text, int n)
{
    return ListItemView(text, n).toString();
}

double ListNumber(QStringView text, bool *ok)
{
    auto result = [ok](bool good, double v) {
        if (ok)
            *ok = good;
        return good ? v : 0.0;
    };
    text = text.trimmed();
    if (text.isEmpty())
        return result(true, 0.0);
    // Only digits, the separators and a leading sign: "inf", "nan" and
    // exponents are no prices. "." groups thousands, "," marks decimals.
    char buffer[64];
    std::size_t used = 0;
    bool decimal = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        char out = 0;
        if (c.isDigit() && c.unicode() < 128)
            out = char(c.unicode());
        else if (c == u'.')
            continue;
        else if (c == u',' && !decimal)
            out = '.', decimal = true;
        else if ((c == u'-' || c == u'+') && i == 0)
            out = char(c.unicode());
        else
            return result(false, 0.0);
        if (used + 1 >= sizeof buffer)
            return result(false, 0.0);
        buffer[used++] = out;
    }
    // Separators alone ("." or "...") leave no digit to read.
    if (used == 0)
        return result(false, 0.0);
    const char *begin = buffer[0] == '+' ? buffer + 1 : buffer;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(begin, buffer + used, v);
    return result(ec == std::errc() && end == buffer + used && std::isfinite(v), v);
}

} // namespace vesk
