#pragma once

#include <QString>
#include <QStringView>

namespace vesk {

/// The money rounding of the commercial rules, in two stages: the value is
/// first cut (toward zero) to `d1` decimals, and that cut value is rounded
/// to `d2` decimals with ties going to the even neighbour. `d1` of 99 or
/// more leaves the value alone.
///
/// Both stages work on the decimal value the number stands for: a double
/// that lies within a tiny relative distance of a decimal with `d1` places
/// (1.035 is stored as 1.03499999...) counts as that decimal, so a price
/// typed or computed as 1.035 rounds as the tie it is.
double RoundPrice(double value, int d1, int d2);

/// A money value in whole cents, by the rule prices are rounded with
/// (`RoundPrice(value, 4, 2)`: cut to four decimals, a tie to the even
/// cent). Every money decision and every stored total goes through it, so
/// that 0.125 is 12 cents wherever it is compared, shown or stored, and
/// binary noise (99.99999999 for 100.00) never decides. A value that is no
/// number counts as 0.
qint64 Cents(double value);
/// The same value rounded to the cent, as a total is stored.
double RoundToCent(double value);

/// The n-th element (counting from 1) of a ";"-separated per-unit list, or
/// the empty text when n is below 1 or beyond the last element.
QString ListItem(const QString &text, int n);
/// The same element as a view into `text` (no copy).
QStringView ListItemView(QStringView text, int n);

/// A number written in a per-unit list: "," is the decimal separator and
/// "." the thousands separator. Empty text is 0. Sets `ok` false (and
/// returns 0) for text that is not a finite number.
double ListNumber(QStringView text, bool *ok = nullptr);

} // namespace vesk
