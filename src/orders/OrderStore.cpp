/*
 * Reads and writes an order's row, its items and their discount records in TPD_PEDIDO, TPD_ITEPED
 * and TPD_ITEMDS, always by order number. Reads build their column list from each row type's
 * column description and fill rows through RowBinding. Writes go through the OrderRows writers or
 * plain statements, inside whatever transaction the caller holds. Every item passes checkValues
 * before it is written, and deletes remove discount records, then items, then the order.
 */
#include "OrderStore.h"

#include "common/Sql.h"
#include "common/VeskError.h"
#include "model/OrderRows.h"
#include "model/RowBinding.h"

#include <QSqlQuery>

namespace vesk {

std::optional<Order> OrderStore::order(const QString &number) const
{
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT ") + RowBinding::columnList(Order::columns())
                                     + QStringLiteral(" FROM TPD_PEDIDO WHERE PED_PEDPAL = ?"), {number});
    // A number with no order row gives nullopt rather than an error.
    if (!q.next())
        return std::nullopt;
    return RowBinding::read<Order>(q, Order::columns());
}

std::vector<OrderItem> OrderStore::items(const QString &number) const
{
    std::vector<OrderItem> items;
    // Sorting by product gives callers a stable item order, the same one the discount read uses.
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT ") + RowBinding::columnList(OrderItem::columns())
                                     + QStringLiteral(" FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ? ORDER BY ITP_PRO_IDENTI"),
                            {number});
    while (q.next())
        items.push_back(RowBinding::readInOrder<OrderItem>(q, OrderItem::columns()));
    return items;
}

std::vector<ItemDiscount> OrderStore::discounts(const QString &number) const
{
    std::vector<ItemDiscount> discounts;
    QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT ") + RowBinding::columnList(ItemDiscount::columns())
                                     + QStringLiteral(" FROM TPD_ITEMDS WHERE IMD_ITP_PED_PEDPAL = ? "
                                                      "ORDER BY IMD_ITP_PRO_IDENTI, IMD_SEQUEN"),
                            {number});
    while (q.next())
        discounts.push_back(RowBinding::readInOrder<ItemDiscount>(q, ItemDiscount::columns()));
    return discounts;
}

void OrderStore::writeOrder(const Order &order)
{
    OrderRows::orders(m_db, OnKey::Replace).writeOnce(order);
}

void OrderStore::writeTotals(Order &order, const RunningTotals &totals)
{
    // The row is written first; the fields of `order` change only after the UPDATE has run, so the
    // caller's copy matches what was stored.
    Sql::exec(m_db, QStringLiteral(
        "UPDATE TPD_PEDIDO SET PED_QTDITE = ?, PED_TOTBRT = ?, PED_TOTDES = ?, PED_TOTLIQ = ?, PED_TOTREP = ?, "
        "PED_SLDFLX = ? WHERE PED_PEDPAL = ?"),
        {totals.ItemCount, totals.TotalGross, totals.TotalDiscount, totals.TotalNet, totals.TotalPassOn,
         totals.TotalFlex, order.PED_PEDPAL});
    order.PED_QTDITE = totals.ItemCount;
    order.PED_TOTBRT = totals.TotalGross;
    order.PED_TOTDES = totals.TotalDiscount;
    order.PED_TOTLIQ = totals.TotalNet;
    order.PED_TOTREP = totals.TotalPassOn;
    order.PED_SLDFLX = totals.TotalFlex;
}

void OrderStore::checkValues(const OrderItem &item)
{
    // An empty name means every numeric column holds a finite number. Otherwise the column's name
    // goes into the message beside the item's external code, so the user sees which value of which
    // product was refused.
    const QString bad = item.FirstNonFiniteColumn();
    if (!bad.isEmpty())
        throw VeskError(QStringLiteral("Valor inválido (%1) no item %2").arg(bad, item.ITP_PRO_CODEXT));
}

void OrderStore::writeItem(const OrderItem &item)
{
    checkValues(item);
    OrderRows::items(m_db, OnKey::Replace).writeOnce(item);
}

void OrderStore::writeItemDiscounts(const QString &number, int productId, const std::vector<ItemDiscount> &all)
{
    // Every record of this product is deleted first, so an item that now has fewer discounts keeps
    // no leftover sequences. Records in `all` that belong to other products are skipped, so the
    // order's whole discount vector can be passed.
    Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_ITEMDS WHERE IMD_ITP_PED_PEDPAL = ? AND IMD_ITP_PRO_IDENTI = ?"),
              {number, productId});
    const RowWriter<ItemDiscount> writer = OrderRows::itemDiscounts(m_db);
    for (const ItemDiscount &d : all)
        if (d.IMD_ITP_PRO_IDENTI == productId)
            writer.writeOnce(d);
}

void OrderStore::replaceItems(const QString &number, const std::vector<OrderItem> &items,
                              const std::vector<ItemDiscount> &discounts)
{
    Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_ITEMDS WHERE IMD_ITP_PED_PEDPAL = ?"), {number});
    Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?"), {number});
    // All items are checked before the first insert, so a bad value stops the call with the tables
    // emptied and nothing written; only the caller's transaction brings the old rows back.
    for (const OrderItem &item : items)
        checkValues(item);
    // The order holds one item per product, and its items were just
    // deleted: plain inserts, which a server takes many rows at a time.
    RowWriter<OrderItem> itemWriter = OrderRows::items(m_db, OnKey::Fail);
    for (const OrderItem &item : items)
        itemWriter.add(item);
    itemWriter.finish();
    RowWriter<ItemDiscount> discountWriter = OrderRows::itemDiscounts(m_db);
    for (const ItemDiscount &d : discounts)
        discountWriter.add(d);
    discountWriter.finish();
}

void OrderStore::deleteOrder(const QString &number)
{
    // Discount records go before items and items before the order, so no record is left pointing
    // at a deleted parent.
    Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_ITEMDS WHERE IMD_ITP_PED_PEDPAL = ?"), {number});
    Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?"), {number});
    Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_PEDIDO WHERE PED_PEDPAL = ?"), {number});
}

} // namespace vesk
