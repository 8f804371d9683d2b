#pragma once

#include "model/OrderItem.h"

namespace vesk {

class TdmPedido;

/// Posts an item of the current order with the flex value confirmed on
/// the flex screen (`confirmed`: the item as the screen left it, with its
/// quantity, `ITP_AJTFLX` and `ITP_VLRFAT`): the item is priced again with
/// that adjustment and its flex mark, and written. False when the order
/// refuses the change (the item then stays as it was).
bool PostFlexEntry(TdmPedido &engine, const OrderItem &confirmed);

} // namespace vesk
