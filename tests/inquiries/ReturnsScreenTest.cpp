#include "InquiryFixture.h"
#include "screens/InquiryGrid.h"
#include "inquiries/OrderReturns.h"
#include "inquiries/UPesqRetPed.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

/// Order 4 of store 1, bought by file, served in two parts: a pre-invoice
/// with an invoice, then a pre-invoice alone; a return of the same number
/// on another day belongs to another order.
struct TwoDeliveries : test::Pharmacy {
    TwoDeliveries()
    {
        order("00000000004", 1, "2026-03-01 11:00:00", "4");
        inst.data.exec("UPDATE TPD_PEDIDO SET PED_PEDIMP = 'S', PED_DATIMP = '2026-03-01 10:30:00', PED_EXTERN = 'PDV-77'");
        ret(1, "00000000004", 1, "2026-03-01 09:00:00", "2026-03-02 19:00:00", "5230001", "418001", "2026-03-03 06:00:00", 40, "FATURADO");
        ret(2, "00000000004", 1, "2026-03-01 09:00:00", "2026-03-01 19:00:00", "5230002", QVariant(), "0001-01-01 00:00:00", 2.5, "FATURADO PARCIAL");
        ret(3, "00000000004", 1, "2026-03-05 09:00:00", "2026-03-05 19:00:00", "5230009", QVariant(), QVariant(), 99, "FATURADO");
        auto item = [&](int ret, int seq, double ordered, double billed, const char *sit) {
            inst.data.exec("INSERT INTO TPD_RETITE (RIT_RPD_IDENTI, RIT_PRO_IDENTI, RIT_PRO_CODEXT, RIT_PRO_DESCRI, RIT_QTDPED, "
                           "RIT_QTDFAT, RIT_VLRLIQ, RIT_SEQITE, RIT_SITITE, RIT_DESSIT) VALUES (?, ?, ?, 'PRODUTO', ?, ?, 2, ?, ?, ?)",
                           {ret, seq, QString("P%1").arg(seq), ordered, billed, seq, sit, QString(sit) == "1" ? "FALTA NO ESTOQUE" : ""});
        };
        item(1, 1, 10, 10, "0");
        item(1, 2, 10, 6, "2");
        item(1, 3, 5, 0, "1");
        item(2, 4, 3, 3, "0");
        item(2, 5, 3, 3, "0");
    }
};

} // namespace

TEST(ReturnsScreen, TwoPartialDeliveriesReadAsBlocksWithTheirTotals)
{
    TwoDeliveries t;
    TdmVesk &dm = t.open();
    TfrmPesqRetPed screen(dm.connection(), "00000000004", 1, QDate(2026, 3, 1));

    // Both returns of the day, by service date; the other day's is not the order's.
    GridModel &returns = *screen.returns();
    ASSERT_EQ(returns.rowCount(), 2);
    EXPECT_EQ(returns.value(0, "RPD_PRENOT").toString(), "5230002");
    EXPECT_EQ(returns.value(1, "RPD_PRENOT").toString(), "5230001");
    // An issue date of year 1 shows empty.
    EXPECT_EQ(returns.data(returns.index(0, returns.columnOf("RPD_DATEMI"))).toString(), "");
    EXPECT_EQ(returns.data(returns.index(1, returns.columnOf("RPD_DATEMI"))).toString(), "03/03/2026 06:00");
    EXPECT_DOUBLE_EQ(screen.totals().RPD_TOTLIQ, 42.5);
    EXPECT_DOUBLE_EQ(screen.totals().RPD_TOTBRT, 44.5);

    // Items grouped by pre-invoice, the document columns merged over each block.
    GridModel &items = *screen.items();
    ASSERT_EQ(items.rowCount(), 5);
    EXPECT_EQ(items.value(0, "RPD_PRENOT").toString(), "5230001");
    EXPECT_EQ(screen.spanAt(0, 0), 3);
    EXPECT_EQ(screen.spanAt(1, 0), 0);
    EXPECT_EQ(screen.spanAt(3, 0), 2);
    EXPECT_EQ(screen.spanAt(0, 1), 3);
    // The pre-invoice alone has no invoice number: merged within its own block only.
    EXPECT_EQ(screen.spanAt(3, 1), 2);
    EXPECT_DOUBLE_EQ(items.value(1, "RIT_TOTLIQ").toDouble(), 12);

    struct Icon {
        int row, billing, cut;
    } icons[] = {
        {0, OrderReturns::BilledFull, OrderReturns::NoCut},
        {1, OrderReturns::BilledShort, OrderReturns::BillingCut},
        {2, OrderReturns::Missing, OrderReturns::OutOfStock},
    };
    for (const Icon &i : icons) {
        EXPECT_EQ(OrderReturns::billingIcon(items.value(i.row, "RIT_QTDPED").toDouble(), items.value(i.row, "RIT_QTDFAT").toDouble()), i.billing) << i.row;
        EXPECT_EQ(OrderReturns::cutIcon(items.value(i.row, "RIT_SITITE").toString()), i.cut) << i.row;
        const QVariant cutIcon = items.data(items.index(i.row, items.columnOf("RIT_SITITE_IMGIDX")), Qt::DecorationRole);
        EXPECT_EQ(cutIcon.isValid(), i.cut != OrderReturns::NoCut) << i.row;
    }

    EXPECT_EQ(screen.lblPedImp->text(), "Ped. importado em 01/03/2026 10:30");
    EXPECT_EQ(screen.lblPedExt->text(), "Número interno: PDV-77");
}
