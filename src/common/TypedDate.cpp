/*
 * Reads typed dates into a TypedDate: read tries the separated pattern, then the packed one,
 * widens the year, and lets QDate refuse days the calendar lacks. format writes a date back as
 * dd/MM/yyyy.
 */
#include "TypedDate.h"

#include <QRegularExpression>

namespace vesk {

namespace {

// Years typed with two digits are this century's.
int fullYear(const QString &digits)
{
    const int year = digits.toInt();
    // Only the digit count decides: "26" is 2026, while "0026" stays 26 and is refused by read.
    return digits.size() == 2 ? 2000 + year : year;
}

TypedDate unreadable()
{
    return TypedDate{TypedDate::State::Unreadable, QDate()};
}

} // namespace

TypedDate TypedDate::read(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return TypedDate{};
    static const QRegularExpression separated(QStringLiteral("^(\\d{1,2})[/.-](\\d{1,2})[/.-](\\d{2}|\\d{4})$"));
    static const QRegularExpression packed(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
    QRegularExpressionMatch m = separated.match(t);
    if (!m.hasMatch())
        m = packed.match(t);
    if (!m.hasMatch())
        return unreadable();
    const int year = fullYear(m.captured(3));
    // The years the database and the reports know.
    if (year < 1900)
        return unreadable();
    // The first group is the day, so "31022026" is the 31st of February, invalid and unreadable.
    const QDate date(year, m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return unreadable();
    return TypedDate{State::Date, date};
}

QString TypedDate::format(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace vesk
