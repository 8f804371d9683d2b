/*
 * Implements the demo context's helpers: an unbiased bounded draw, a counting prepared inserter,
 * date texts relative to the reference day, product selection and money formatting.
 */
#include "DemoContext.h"

#include "common/DbDateTime.h"
#include "common/VeskError.h"

#include <QSqlError>

#include <cmath>
#include <set>

namespace vesk::demo {

int DemoRandom::between(int lo, int hi)
{
    if (hi <= lo)
        return lo;
    // Subtracting in 64 bits avoids overflow: lo = INT_MIN and hi = INT_MAX give a range of 2^32.
    const std::uint64_t range = std::uint64_t(std::int64_t(hi) - lo) + 1;
    // Reject the top slice that would make the remainder uneven.
    const std::uint64_t limit = UINT64_MAX - (UINT64_MAX % range);
    std::uint64_t v = next();
    while (v >= limit)
        v = next();
    return int(std::int64_t(lo) + std::int64_t(v % range));
}

RowWriter::RowWriter(const QSqlDatabase &db, const QString &table, const QStringList &columns)
    : m_query(db), m_table(table), m_columns(int(columns.size()))
{
    QStringList marks;
    for (int i = 0; i < m_columns; ++i)
        marks << QStringLiteral("?");
    const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                            .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    if (!m_query.prepare(sql))
        throw DbError(QStringLiteral("%1: %2").arg(table, m_query.lastError().text()));
}

void RowWriter::add(const QVariantList &values)
{
    // A row with too few or too many values is refused before anything is bound.
    if (values.size() != m_columns)
        throw VeskError(QStringLiteral("%1: %2 valores para %3 colunas").arg(m_table).arg(values.size()).arg(m_columns));
    for (int i = 0; i < m_columns; ++i)
        m_query.bindValue(i, values[i]);
    if (!m_query.exec())
        throw DbError(QStringLiteral("%1: %2").arg(m_table, m_query.lastError().text()));
    // Incremented only after a successful exec, so count() counts inserted rows.
    ++m_count;
}

QString DemoContext::at(int days, int hour, int minute, int second) const
{
    return DbDateTime::toText(QDateTime(today.addDays(days), QTime(hour, minute, second)));
}

std::vector<const DemoProduct *> DemoContext::sellable(bool medicines) const
{
    std::vector<const DemoProduct *> out;
    for (const DemoProduct &p : products)
        if (!p.deleted && p.medicine == medicines)
            out.push_back(&p);
    return out;
}

std::vector<const DemoProduct *> DemoContext::draw(const std::vector<const DemoProduct *> &from, int n)
{
    std::vector<const DemoProduct *> out;
    std::set<int> taken;
    // Caps the request at the pool size; when n is zero or less, the result is empty.
    n = std::min<int>(n, int(from.size()));
    while (int(out.size()) < n) {
        const DemoProduct *p = from[std::size_t(rng.between(0, int(from.size()) - 1))];
        // Distinctness is by product id; a repeated pick is discarded and drawn again.
        if (taken.insert(p->id).second)
            out.push_back(p);
    }
    return out;
}

const DemoUnit &DemoContext::unit(int id) const
{
    for (const DemoUnit &u : units)
        if (u.id == id)
            return u;
    // An unknown id falls back to the first unit.
    return units.front();
}

double cents(double v)
{
    // For example, 1.006 becomes 100.6, rounds to 101 and returns 1.01.
    return std::round(v * 100.0) / 100.0;
}

QString commaNumber(double v)
{
    // For example, 3.5 becomes "3,50".
    return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace vesk::demo
