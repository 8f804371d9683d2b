// The item pipeline: the checks before a change, the field handlers, the
// rules before posting and the write of each change.
#include "UDmPedido.h"

#include "common/DbDateTime.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "rules/RoundPrice.h"

#include <algorithm>
#include <cmath>

namespace vesk {

const OrderItem *TdmPedido::findItem(int productId) const
{
    const auto it = std::find_if(qryItePed.begin(), qryItePed.end(),
                                 [productId](const OrderItem &i) { return i.ITP_PRO_IDENTI == productId; });
    return it == qryItePed.end() ? nullptr : &*it;
}

void TdmPedido::afterItemChange(const Saved &before, int productId)
{
    // One step: the order row on its first item, the item, its discount
    // records and the order's totals, together or not at all.
    try {
        Sql::Transaction tx(m_db);
        if (!m_orderInDb || qryPedido.PED_QTDITE == 0)
            PostOrder();
        if (const OrderItem *item = findItem(productId))
            writeItem(*item);
        writeItemDiscounts(productId);
        writeOrderTotals();
        tx.commit();
    } catch (const VeskError &e) {
        if (m_modes.Interactive)
            m_ui.error(FailureLog::shown(e));
        restore(before);
        throw;
    }
}

void TdmPedido::removeItem(int productId)
{
    qryItePed.erase(std::remove_if(qryItePed.begin(), qryItePed.end(),
                                   [productId](const OrderItem &i) { return i.ITP_PRO_IDENTI == productId; }),
                    qryItePed.end());
    qryIteMds.erase(std::remove_if(qryIteMds.begin(), qryIteMds.end(),
                                   [productId](const ItemDiscount &d) { return d.IMD_ITP_PRO_IDENTI == productId; }),
                    qryIteMds.end());
}

void TdmPedido::WriteAsOneStep(const std::function<void()> &step)
{
    const Saved before = save();
    LastWriteError.clear();
    try {
        Sql::Transaction tx(m_db);
        step();
        if (!LastWriteError.isEmpty())
            throw DbError(LastWriteError);
        tx.commit();
    } catch (...) {
        // The transaction is gone: the rows go back to what the database
        // holds again, and the product list and the shortages follow.
        CancelItem();
        restore(before);
        SyncListWithItems();
        try {
            loadShortages();
        } catch (const VeskError &) {
            // Read again with the next change of the order.
        }
        throw;
    }
}

} // namespace vesk
