#pragma once

#include "model/OrderItem.h"

#include <QtGlobal>

namespace vesk {

/// What one item adds to its order's totals.
struct ItemContribution {
    int count = 0;
    double gross = 0;
    double discount = 0;
    double net = 0;
    double passOn = 0;
    double flex = 0;
    double st = 0;
    double qty = 0;

    /// The quantity counts as a whole number (its fraction dropped).
    static ItemContribution of(const OrderItem &item, int count);
};

/// The current order's totals, adjusted item by item.
///
/// The money totals are kept as exact sums of the items' values (each cut
/// to four decimals, as prices are) and read rounded to the cent by the
/// rule every money value is rounded with. So the same items give the same
/// figure whatever the order of the changes that led to them, and a
/// reload from the database gives the figure the running totals showed.
struct RunningTotals {
    int ItemCount = 0;
    double TotalGross = 0;
    double TotalDiscount = 0;
    double TotalNet = 0;
    double TotalPassOn = 0;
    double TotalFlex = 0;
    double TotalST = 0;
    double TotalQty = 0;

    void add(const ItemContribution &c, int sign = 1);
    /// An item posted: the count moves by `before.count` (1 for a new
    /// item), the sums by what the item adds now less what it added before.
    void change(const ItemContribution &before, const ItemContribution &now);

private:
    // The exact sums, in ten-thousandths.
    qint64 m_gross = 0;
    qint64 m_discount = 0;
    qint64 m_net = 0;
    qint64 m_passOn = 0;
    qint64 m_flex = 0;
    qint64 m_st = 0;
};

} // namespace vesk
