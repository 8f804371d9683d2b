#include "OrderFixture.h"
#include "orders/RunningTotals.h"

#include <gtest/gtest.h>

using namespace vesk;
using vesk::test::OrderFixture;

namespace {

OrderItem line(double quantity, double net, double discount = 0, double flex = 0)
{
    OrderItem i;
    i.ITP_QTDPED = quantity;
    i.ITP_VLRVEN = net + discount;
    i.ITP_VLRDES = discount;
    i.ITP_VLRLIQ = net;
    i.ITP_SLDFLX = flex;
    return i;
}

} // namespace

// The same items give the same totals whatever changes led to them: each
// money total is an exact sum read to the cent, never a double that drifts
// with every change.
TEST(RunningTotals, TheSameItemsGiveTheSameFigureWhateverTheOrderOfChanges)
{
    const OrderItem a = line(3, 0.1, 0.0125, -0.1);
    const OrderItem b = line(7, 0.7, 0.0125, 0.2);
    const OrderItem c = line(1, 0.2, 0.0125, -0.1);

    RunningTotals direct;
    for (const OrderItem &i : {a, b, c})
        direct.add(ItemContribution::of(i, 1));

    RunningTotals winding;
    winding.add(ItemContribution::of(c, 1));
    winding.add(ItemContribution::of(line(99, 1234.5678, 1.01, 3.33), 1));
    winding.add(ItemContribution::of(line(2, 0.3), 1));
    winding.add(ItemContribution::of(b, 1));
    winding.add(ItemContribution::of(line(99, 1234.5678, 1.01, 3.33), 1), -1);
    // An item changed twice, the second time to what it is now.
    winding.change(ItemContribution::of(line(2, 0.3), 0), ItemContribution::of(line(5, 0.33, 0.01), 0));
    winding.change(ItemContribution::of(line(5, 0.33, 0.01), 0), ItemContribution::of(a, 0));

    EXPECT_EQ(winding.ItemCount, 3);
    EXPECT_EQ(direct.ItemCount, 3);
    EXPECT_EQ(direct.TotalNet, 5.4);
    EXPECT_EQ(winding.TotalNet, direct.TotalNet);
    EXPECT_EQ(winding.TotalGross, direct.TotalGross);
    EXPECT_EQ(winding.TotalFlex, direct.TotalFlex);
    EXPECT_EQ(direct.TotalFlex, 0.0);
    // 11 x 0.0125 = 0.1375: the exact sum, read to the cent as prices are.
    EXPECT_EQ(direct.TotalDiscount, 0.14);
    EXPECT_EQ(winding.TotalDiscount, 0.14);
    // A total on a tie goes to the even cent: 10 x 0.0125 = 0.125.
    RunningTotals tie;
    tie.add(ItemContribution::of(line(10, 1, 0.0125), 1));
    EXPECT_EQ(tie.TotalDiscount, 0.12);
}

// The order row stores the totals in cents, and reading them back from the
// items gives exactly what the running totals showed.
TEST(RunningTotals, AReloadFromTheItemsGivesTheStoredFigure)
{
    OrderFixture f;
    f.data.exec("UPDATE TPD_TABPRE SET TBP_TABPRE = '0,10' WHERE TBP_PRO_IDENTI = 200");
    f.orderWith({{200, 3}, {100, 1}});
    TdmPedido &e = f.engine();
    ASSERT_TRUE(f.addItem(200, 6)); // changes the item: 0.1 x 6
    const RunningTotals running = e.totals;
    EXPECT_EQ(running.TotalNet, 10.6);
    EXPECT_EQ(f.data.scalar("SELECT PED_TOTLIQ FROM TPD_PEDIDO").toDouble(), 10.6);
    e.RefreshTotals(false);
    EXPECT_EQ(e.totals.ItemCount, running.ItemCount);
    EXPECT_EQ(e.totals.TotalNet, running.TotalNet);
    EXPECT_EQ(e.totals.TotalGross, running.TotalGross);
}
