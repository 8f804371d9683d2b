#pragma once

#include "common/DbDateTime.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <optional>
#include <type_traits>
#include <variant>

namespace vesk::RowBinding {

// Explicit load and save of the typed rows: each row type lists its
// columns as (name, member) pairs, and these helpers read a result row
// into it or bind its values, in the listed order.

template <class Row, class Col>
QVariant get(const Row &row, const Col &c)
{
    // A link to another table that may be absent ("no kit", "no payment
    // term of its own") is stored as NULL when it is none; rows of older
    // versions may hold 0, which reads as none all the same.
    bool optionalLink = false;
    if constexpr (requires { c.optionalLink; })
        optionalLink = c.optionalLink;
    return std::visit([&row, optionalLink](auto m) -> QVariant {
        using T = std::decay_t<decltype(row.*m)>;
        if constexpr (std::is_same_v<T, std::optional<int>>) {
            const auto &o = row.*m;
            return o && *o != 0 ? QVariant(*o) : QVariant(QMetaType::fromType<int>());
        } else if constexpr (std::is_same_v<T, int>) {
            const int v = row.*m;
            return optionalLink && v == 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(v);
        } else if constexpr (std::is_same_v<T, QString>) {
            // Empty texts are stored as NULL, as the cursors of the system did.
            const QString &s = row.*m;
            return s.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
        } else {
            return QVariant::fromValue(row.*m);
        }
    }, c.member);
}

template <class Row, class Col>
void set(Row &row, const Col &c, const QVariant &v)
{
    std::visit([&row, &v](auto m) {
        using T = std::decay_t<decltype(row.*m)>;
        if constexpr (std::is_same_v<T, std::optional<int>>) {
            if (v.isNull())
                row.*m = std::nullopt;
            else
                row.*m = v.toInt();
        } else if constexpr (std::is_same_v<T, double>) {
            row.*m = v.isNull() ? 0.0 : v.toDouble();
        } else if constexpr (std::is_same_v<T, int>) {
            row.*m = v.isNull() ? 0 : v.toInt();
        } else if (v.isNull()) {
            row.*m = QString();
        } else if (v.typeId() == QMetaType::QDateTime) {
            // A server's timestamp, as a file keeps it.
            row.*m = DbDateTime::toText(v.toDateTime());
        } else if (v.typeId() == QMetaType::QDate) {
            row.*m = v.toDate().toString(Qt::ISODate);
        } else {
            row.*m = v.toString();
        }
    }, c.member);
}

/// Reads the current row of `q` (selected with the columns' names).
template <class Row, class Cols>
Row read(const QSqlQuery &q, const Cols &cols)
{
    Row row;
    const QSqlRecord rec = q.record();
    for (const auto &c : cols) {
        const int i = rec.indexOf(QLatin1String(c.name));
        if (i >= 0)
            set(row, c, q.value(i));
    }
    return row;
}

/// Reads the current row of `q` selected with `columnList(cols)`: each
/// value by its position, without looking names up row by row.
template <class Row, class Cols>
Row readInOrder(const QSqlQuery &q, const Cols &cols)
{
    Row row;
    int i = 0;
    for (const auto &c : cols)
        set(row, c, q.value(i++));
    return row;
}

template <class Cols>
QString columnList(const Cols &cols)
{
    QStringList names;
    for (const auto &c : cols)
        names << QLatin1String(c.name);
    return names.join(QStringLiteral(", "));
}

/// "INSERT INTO table (cols) VALUES (?, ...)" for the listed columns.
template <class Cols>
QString insertSql(const QString &table, const Cols &cols)
{
    QStringList marks;
    for (size_t i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + columnList(cols)
        + QStringLiteral(") VALUES (") + marks.join(QStringLiteral(", ")) + u')';
}

template <class Row, class Cols>
QVariantList values(const Row &row, const Cols &cols)
{
    QVariantList out;
    out.reserve(int(cols.size()));
    for (const auto &c : cols)
        out << get(row, c);
    return out;
}

} // namespace vesk::RowBinding
