// Loading and writing the order engine's rows.
#include "UDmPedido.h"

#include "common/DbDateTime.h"
#include "common/Sql.h"

#include <QSqlQuery>

namespace vesk {


std::optional<Order> TdmPedido::loadOrder(const QString &number) const
{
    // A matching number is served from qryPedido in memory, so callers see the current order with
    // any header edits not yet written, and the store is not read. Any other number goes to
    // m_store.order, and an empty optional there means no order is loaded.
    if (m_hasOrder && qryPedido.PED_PEDPAL == number)
        return qryPedido;
    return m_store.order(number);
}

std::vector<OrderItem> TdmPedido::loadItems(const QString &number) const
{
    return m_store.items(number);
}

// Returns true without reloading when the number is already the current order, so edits to it are
// kept. A false result leaves the current order, items and store data as they were.
bool TdmPedido::locate(const QString &number)
{
    if (m_hasOrder && qryPedido.PED_PEDPAL == number)
        return true;
    const std::optional<Order> order = loadOrder(number);
    if (!order)
        return false;
    // The order came from the store here, so it is marked as present in the database.
    loadCurrent(*order, true);
    return true;
}

void TdmPedido::loadCurrent(const Order &order, bool inDb)
{
    // This is compared before qryPedido is overwritten: the old order's store against the new
    // one's. When they match, the loaded store data and shortage list are kept rather than read
    // again.
    const bool sameStore = m_hasOrder && qryPedido.PED_CLI_IDENTI == order.PED_CLI_IDENTI;
    qryPedido = order;
    m_hasOrder = true;
    m_orderInDb = inDb;
    // Any item edit pending in m_items is cancelled, since it belonged to the order being
    // replaced.
    m_items.CancelItem();
    if (!sameStore)
        loadStore(order.PED_CLI_IDENTI);
    // Only a stored order can have return rows. COALESCE turns "no rows" into 0 instead of NULL.
    // An order not yet in the database keeps the PED_RPD_TOTLIQ it was given.
    if (inDb)
        qryPedido.PED_RPD_TOTLIQ = Sql::scalar(m_db, QStringLiteral(
            "SELECT COALESCE(SUM(RPD_TOTLIQ), 0) FROM TPD_RETPED WHERE RPD_PEDPAL = ?"), {order.PED_PEDPAL}).toDouble();
    refreshDisplayFields();
}

void TdmPedido::reopenItems()
{
    // An order not yet written has no stored items or discounts, so both lists end up empty.
    qryItePed = m_orderInDb ? loadItems(qryPedido.PED_PEDPAL) : std::vector<OrderItem>{};
    qryIteMds.clear();
    if (!m_orderInDb)
        return;
    qryIteMds = m_store.discounts(qryPedido.PED_PEDPAL);
}

void TdmPedido::loadStore(int storeId)
{
    // loadShortages selects by qryPedido.PED_CLI_IDENTI, not by storeId. qryPedido must already
    // hold the new order, as loadCurrent arranges before calling this.
    qryClient = StoreData::Load(m_db, storeId);
    loadShortages();
}

void TdmPedido::loadShortages()
{
    // The list is rebuilt from nothing on every call, ordered by product id.
    qryFaltas.clear();
    QSqlQuery q = Sql::exec(m_db, QStringLiteral(
        "SELECT FAL_PRO_IDENTI, FAL_PRO_CODEXT, FAL_QTDFAL FROM TPD_FALTAS WHERE FAL_CLI_IDENTI = ? ORDER BY FAL_PRO_IDENTI"),
        {qryPedido.PED_CLI_IDENTI});
    while (q.next())
        qryFaltas.push_back({q.value(0).toInt(), q.value(1).toString(), q.value(2).toDouble()});
}

void TdmPedido::writeOrderRow()
{
    m_store.writeOrder(qryPedido);
    // From here on writeOrderTotals and reopenItems treat the order as stored.
    m_orderInDb = true;
}

void TdmPedido::writeOrderTotals()
{
    // An order with no row yet has nowhere to hold totals. Its totals are written once
    // writeOrderRow has run.
    if (!m_orderInDb)
        return;
    m_store.writeTotals(qryPedido, totals);
}

void TdmPedido::writeItem(const OrderItem &item)
{
    m_store.writeItem(item);
}

void TdmPedido::writeItemDiscounts(int productId)
{
    m_store.writeItemDiscounts(qryPedido.PED_PEDPAL, productId, qryIteMds);
}

void TdmPedido::writeItemsBatch()
{
    // The whole item set of the order is replaced: items first, then the
    // discount records, as one step.
    Sql::Transaction tx(m_db);
    // An unsaved order with no items gets no row. Once its first items exist, the order row is
    // written first so they have a parent.
    if (!m_orderInDb && !qryItePed.empty())
        writeOrderRow();
    m_store.replaceItems(qryPedido.PED_PEDPAL, qryItePed, qryIteMds);
    writeOrderTotals();
    tx.commit();
}

void TdmPedido::deleteOrderRows(const QString &number)
{
    m_store.deleteOrder(number);
}

// Takes the snapshot that restore puts back. afterItemChange and WriteAsOneStep take it before a
// change so a failed write can be undone. Store data, shortages and m_items are not part of it.
TdmPedido::Saved TdmPedido::save() const
{
    return {m_hasOrder, m_orderInDb, qryPedido, qryItePed, qryIteMds, totals, CurrentUnitId, CurrentPaymentTermId,
            CurrentOrderType, CurrentAdjustPercent, CurrentValid, m_global.HeaderChanged};
}

void TdmPedido::restore(const Saved &s)
{
    m_hasOrder = s.hasOrder;
    m_orderInDb = s.orderInDb;
    qryPedido = s.order;
    qryItePed = s.items;
    qryIteMds = s.discounts;
    totals = s.totals;
    CurrentUnitId = s.unitId;
    CurrentPaymentTermId = s.paymentTermId;
    CurrentOrderType = s.orderType;
    CurrentAdjustPercent = s.adjustPercent;
    CurrentValid = s.valid;
    m_global.HeaderChanged = s.headerChanged;
}

void TdmPedido::RefreshTotals(bool post)
{
    // Totals are reset first, so an order not in the database ends with empty totals.
    totals = RunningTotals{};
    if (m_orderInDb) {
        // Summed item by item as the running totals are, not by the
        // database: a reload gives the figure the order screen showed.
        QSqlQuery q = Sql::exec(m_db, QStringLiteral(
            "SELECT ITP_QTDPED, ITP_VLRVEN, ITP_VLRDES, ITP_VLRLIQ, ITP_VLRREP, ITP_ICMSTV, ITP_SLDFLX "
            "FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?"),
            {qryPedido.PED_PEDPAL});
        while (q.next()) {
            OrderItem item;
            item.ITP_QTDPED = q.value(0).toDouble();
            item.ITP_VLRVEN = q.value(1).toDouble();
            item.ITP_VLRDES = q.value(2).toDouble();
            item.ITP_VLRLIQ = q.value(3).toDouble();
            item.ITP_VLRREP = q.value(4).toDouble();
            item.ITP_ICMSTV = q.value(5).toDouble();
            item.ITP_SLDFLX = q.value(6).toDouble();
            // Each stored row is added with the factor 1. Items held only in memory do not count.
            totals.add(ItemContribution::of(item, 1));
        }
    }
    // PostOrder runs after the totals are rebuilt, so it sees the new figures.
    if (post)
        PostOrder();
}

void TdmPedido::RefreshItemsFromProducts(const QString &number)
{
    Sql::Transaction tx(m_db);
    // The product columns are copied into every item of the order. A product missing from
    // TPD_PRODUT gives NULL for the copied columns and 'S' for ITP_SITPRO. A NULL or 'MED'
    // PRO_SIGPOR is stored as 'SC'.
    Sql::exec(m_db, QStringLiteral(
        "UPDATE TPD_ITEPED SET "
        "ITP_PRO_DESCRI = (SELECT PRO_DESCRI FROM TPD_PRODUT WHERE PRO_IDENTI = ITP_PRO_IDENTI), "
        "ITP_SIGPOR = (SELECT CASE WHEN PRO_SIGPOR IS NULL OR PRO_SIGPOR = 'MED' THEN 'SC' ELSE PRO_SIGPOR END "
        "  FROM TPD_PRODUT WHERE PRO_IDENTI = ITP_PRO_IDENTI), "
        "ITP_EMBVEN = (SELECT PRO_EMBVEN FROM TPD_PRODUT WHERE PRO_IDENTI = ITP_PRO_IDENTI), "
        "ITP_FOR_IDENTI = (SELECT PRO_FOR_IDENTI FROM TPD_PRODUT WHERE PRO_IDENTI = ITP_PRO_IDENTI), "
        "ITP_SITPRO = CASE WHEN EXISTS (SELECT 1 FROM TPD_PRODUT WHERE PRO_IDENTI = ITP_PRO_IDENTI) THEN 'A' ELSE 'S' END "
        "WHERE ITP_PED_PEDPAL = ?"),
        {number});
    tx.commit();
    // The in-memory items are reread only when this order is the current one. Other orders change
    // in the database alone.
    if (m_hasOrder && qryPedido.PED_PEDPAL == number)
        reopenItems();
}

void TdmPedido::ReturnItemToShortages(const OrderItem &item)
{
    returnToShortages(qryPedido.PED_CLI_IDENTI, item);
}

void TdmPedido::returnToShortages(int storeId, const OrderItem &item)
{
    // Added to what the list holds now, not to a count read earlier: another
    // station may note the same product at the same moment.
    Sql::Transaction tx(m_db);
    // The cast drops any fraction. For example, 2.7 returned becomes 2 in the shortage list.
    const qint64 returned = static_cast<qint64>(item.ITP_COMFAL);
    const int updated = Sql::execCount(m_db, QStringLiteral(
        "UPDATE TPD_FALTAS SET FAL_QTDFAL = COALESCE(FAL_QTDFAL, 0) + ? WHERE FAL_CLI_IDENTI = ? AND FAL_PRO_IDENTI = ?"),
        {returned, storeId, item.ITP_PRO_IDENTI});
    // No row matched this store and product, so a new one is inserted with the returned quantity.
    if (updated == 0) {
        Sql::exec(m_db, QStringLiteral(
            "INSERT INTO TPD_FALTAS (FAL_CLI_IDENTI, FAL_PRO_IDENTI, FAL_PRO_CODEXT, FAL_QTDFAL, FAL_DATALT, FAL_USUALT) "
            "VALUES (?, ?, ?, ?, ?, ?)"),
            {storeId, item.ITP_PRO_IDENTI, item.ITP_PRO_CODEXT, returned, DbDateTime::nowText(), m_global.UserId});
    }
    tx.commit();
    // The shortage list in memory belongs to the current order's store, so it is reread only when
    // the store matches.
    if (m_hasOrder && qryPedido.PED_CLI_IDENTI == storeId)
        loadShortages();
}

} // namespace vesk
