#pragma once

#include "model/OrderItem.h"
#include "rules/RoundPrice.h"

#include <QString>

namespace vesk {

/// The limits the flex rules met for an item: the balance limit kind ("0"
/// the order's balance only, "1" the order's plus the representative's,
/// "2" no limit) and the balance control ("S" blocks closing, "A" warns,
/// "N" none), the strictest of the rules applied.
struct FlexLimits {
    QString limitKind = QStringLiteral("2");
    QString control = QStringLiteral("N");

    /// Takes the stricter of each of `other`'s values.
    void tighten(const FlexLimits &other);
};

/// What the flex rules give an item, before anything is written to it.
struct FlexOutcome {
    double maxUp = 0;      // largest surcharge, percent
    double maxDown = 0;    // largest discount, percent
    double adjustment = 0; // per unit, from rules that move the price
    double balance = 0;    // per unit, from rules that move the balance
    FlexLimits limits;
};

/// A flex entry turned into values: the unit value without and with tax
/// substitution, and the percentage against the reference value.
struct FlexInput {
    double unit = 0;
    double unitWithTax = 0;
    double percent = 0;
};

/// The entry modes of the flex screen.
namespace FlexMode {
inline const QString Total = QStringLiteral("TOTAL");
inline const QString TotalWithTax = QStringLiteral("TOTAL C/IMPOSTO");
inline const QString Unit = QStringLiteral("UNITARIO");
inline const QString UnitWithTax = QStringLiteral("UNITARIO C/IMPOSTO");
inline const QString Percent = QStringLiteral("PERCENTUAL");
} // namespace FlexMode

/// The reference value flex is measured against: the billed value of the
/// discount rules without the flex-included amount.
double FlexReference(const OrderItem &item);

/// Converts what the user typed in one of the `FlexMode` modes. Throws
/// EFlexInvalido for an item without a reference or billed value (nothing
/// to measure against) and for an unknown mode.
FlexInput ConvertFlexInput(const OrderItem &item, const QString &mode, double value);

/// The three values the flex screen offers: the largest surcharge, the
/// reference value and the largest discount the item's limits allow.
struct FlexSuggestions {
    FlexInput maximum;
    FlexInput standard;
    FlexInput minimum;
};
/// Throws EFlexInvalido for an item without a reference or billed value.
FlexSuggestions SuggestFlex(const OrderItem &item);

} // namespace vesk
