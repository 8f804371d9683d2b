#include "RunningTotals.h"

#include <cmath>

namespace vesk {

ItemContribution ItemContribution::of(const OrderItem &item, int count)
{
    const double q = std::trunc(item.ITP_QTDPED);
    ItemContribution c;
    c.count = count;
    c.gross = q * item.ITP_VLRVEN;
    c.discount = q * item.ITP_VLRDES;
    c.net = q * item.ITP_VLRLIQ;
    c.passOn = q * item.ITP_VLRREP;
    c.flex = item.ITP_SLDFLX;
    c.st = q * item.ITP_ICMSTV;
    c.qty = q;
    return c;
}

void RunningTotals::add(const ItemContribution &c, int sign)
{
    ItemCount += sign * c.count;
    TotalGross += sign * c.gross;
    TotalDiscount += sign * c.discount;
    TotalNet += sign * c.net;
    TotalPassOn += sign * c.passOn;
    TotalFlex += sign * c.flex;
    TotalST += sign * c.st;
    TotalQty += sign * c.qty;
}

void RunningTotals::change(const ItemContribution &before, const ItemContribution &now)
{
    ItemCount += before.count;
    ItemContribution values = before;
    values.count = 0;
    add(values, -1);
    add(now);
}

} // namespace vesk
