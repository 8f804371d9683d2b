#pragma once

#include <QDate>
#include <QString>

namespace vesk {

/// A date as a person types it in a date field: day, month and year, with
/// or without separators. "13/12/2026", "13122026", "1/2/2026", "13.12.2026",
/// and two-digit years of this century ("13/12/26", "131226") all read.
/// Anything else, or a day the calendar does not have, is unreadable.
struct TypedDate {
    enum class State { Empty, Date, Unreadable };

    State state = State::Empty;
    QDate date; // valid only for State::Date

    static TypedDate read(const QString &text);
    /// "dd/MM/yyyy"; empty for a null date.
    static QString format(const QDate &date);
};

} // namespace vesk
