// A flex value confirmed on the flex screen, posted to the order's item.
#include "FlexEntry.h"

#include "UDmPedido.h"

#include "rules/Flex.h"
#include "rules/RoundPrice.h"

namespace vesk {

bool PostFlexEntry(TdmPedido &engine, const OrderItem &confirmed)
{
    const OrderItem *item = engine.findItem(confirmed.ITP_PRO_IDENTI);
    if (!item)
        return false;
    // The adjustment against the reference value: for installations that
    // keep no adjustment it is the applied price that counts.
    const double adjustment = RoundPrice(confirmed.ITP_VLRFAT - FlexReference(*item), 4, 2);
    // The flex mark first: the adjustment's pricing is the last one, and
    // the post keeps the flex (no maximum-quantity warning for it).
    const bool ok = engine.EditItem(confirmed.ITP_PRO_IDENTI) && engine.SetItemQuantity(confirmed.ITP_QTDPED)
        && engine.SetItemFlexField(QStringLiteral("ITP_IFLAPL"), 1)
        && engine.SetItemFlexField(QStringLiteral("ITP_AJTFLX"), adjustment)
        && engine.PostItem(TdmPedido::PostOrigin::FlexEntry);
    if (!ok)
        engine.CancelItem();
    return ok;
}

} // namespace vesk
