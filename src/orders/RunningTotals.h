#pragma once

#include "model/OrderItem.h"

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
};

} // namespace vesk
