/*
 * Keeps an order's money totals as exact integer sums of ten-thousandths. ItemContribution::of
 * turns an item into quantity-times-value amounts. add converts each amount with tenThousandths,
 * adds or subtracts it, and then reads every public total back through toCent. change takes an
 * item's earlier contribution off and puts its new one on, so the totals depend only on the items
 * and not on the order of the edits.
 */
#include "RunningTotals.h"

#include "rules/RoundPrice.h"

#include <cmath>

namespace vesk {

namespace {

// A value cut to four decimals, as a whole number of ten-thousandths.
qint64 tenThousandths(double value)
{
    const double cut = RoundPrice(value, 4, 4);
    // Non-finite values, and values of magnitude 9e14 or more, count as zero. This keeps cut *
    // 10000 below about 9e18, inside the qint64 range that llround returns.
    if (!std::isfinite(cut) || std::fabs(cut) >= 9.0e14)
        return 0;
    return std::llround(cut * 10000);
}

double toCent(qint64 tenThousandths)
{
    return RoundToCent(double(tenThousandths) / 10000);
}

} // namespace

ItemContribution ItemContribution::of(const OrderItem &item, int count)
{
    // The fraction is dropped toward zero, so 2.7 becomes 2 and -2.7 becomes -2. Each per-unit
    // value is then multiplied by that whole number.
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
    m_gross += sign * tenThousandths(c.gross);
    m_discount += sign * tenThousandths(c.discount);
    m_net += sign * tenThousandths(c.net);
    m_passOn += sign * tenThousandths(c.passOn);
    m_flex += sign * tenThousandths(c.flex);
    m_st += sign * tenThousandths(c.st);
    TotalQty += sign * c.qty;
    TotalGross = toCent(m_gross);
    TotalDiscount = toCent(m_discount);
    TotalNet = toCent(m_net);
    TotalPassOn = toCent(m_passOn);
    TotalFlex = toCent(m_flex);
    TotalST = toCent(m_st);
}

void RunningTotals::change(const ItemContribution &before, const ItemContribution &now)
{
    // ItemCount moves by before.count only here. The copy below has its count zeroed, so the
    // subtraction takes back the money sums and quantity but not the count.
    ItemCount += before.count;
    ItemContribution values = before;
    values.count = 0;
    add(values, -1);
    add(now);
}

} // namespace vesk
