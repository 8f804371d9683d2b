// Splitting an order: the items a condition selects move into new orders
// of the same store, each new order written in one step.
#include "orders/OrderCloser.h"

#include "orders/UDmPedido.h"

#include "common/BatchStatement.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/Sql.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>

namespace vesk {

namespace {

// "SC", "NC" and no class at all are not controlled; any other class is.
bool isControlled(const OrderItem &item)
{
    const QString s = item.ITP_SIGPOR.trimmed();
    return !s.isEmpty() && s != QLatin1String("SC") && s != QLatin1String("NC");
}

// An item without a negotiated term (NULL, or the 0 a price without
// negotiation leaves) follows the order's term.
bool hasOwnTerm(const OrderItem &item)
{
    return item.ITP_CPG_IDENTI && *item.ITP_CPG_IDENTI != 0;
}

using ItemFilter = std::function<bool(const OrderItem &)>;

} // namespace

void OrderCloser::movePass(const Order &source, const std::vector<int> &products, bool close, int term,
                         QStringList &result)
{
    ModeScope batch(m_engine, m_engine.m_modes.batch());
    Sql::Transaction tx(m_db);
    try {
        m_engine.CreateOrder(source.PED_CLI_IDENTI);
    } catch (const VeskError &) {
        // A header problem of the store's defaults does not matter: the new
        // order takes the source's header below.
        if (!m_engine.m_hasOrder || m_engine.qryPedido.PED_PEDPAL == source.PED_PEDPAL)
            throw;
    }
    const QString number = m_engine.qryPedido.PED_PEDPAL;
    Order &o = m_engine.qryPedido;
    o.PED_CLI_IDENTI = source.PED_CLI_IDENTI;
    o.PED_UNI_IDENTI = source.PED_UNI_IDENTI;
    o.PED_MODDIG = source.PED_MODDIG;
    o.PED_TIPPED = source.PED_TIPPED;
    o.PED_ORIGEM = source.PED_ORIGEM;
    o.PED_CPG_IDENTI = term;
    const PaymentTermRow *termRow = m_engine.m_ref->paymentTermOf(term);
    o.PED_CPG_CODEXT = termRow ? termRow->CPG_CODEXT : source.PED_CPG_CODEXT;
    o.PED_PEDIMP = source.PED_PEDIMP;
    o.PED_DATIMP = source.PED_DATIMP;
    o.PED_EXTERN = source.PED_EXTERN;
    o.PED_OBSNOT = source.PED_OBSNOT;
    o.PED_GENER1 = source.PED_GENER1;
    o.PED_GENER2 = source.PED_GENER2;
    o.PED_GENER3 = source.PED_GENER3;
    o.PED_GENER4 = source.PED_GENER4;
    try {
        m_engine.PostOrder();
    } catch (const EPedidoInvalido &) {
        // Kept with PED_VALIDO "N", as the source's header allows.
    }
    // The new order exists before its items move in.
    m_engine.writeOrderRow();

    // The items, then their discount records: each a series of rows.
    {
        BatchStatement moveItems(m_db, QStringLiteral(
            "UPDATE TPD_ITEPED SET ITP_PED_PEDPAL = ? WHERE ITP_PED_PEDPAL = ? AND ITP_PRO_IDENTI = ?"));
        for (int productId : products)
            moveItems.queue({number, source.PED_PEDPAL, productId});
        moveItems.flush();
    }
    {
        BatchStatement moveDiscounts(m_db, QStringLiteral(
            "UPDATE TPD_ITEMDS SET IMD_ITP_PED_PEDPAL = ? WHERE IMD_ITP_PED_PEDPAL = ? AND IMD_ITP_PRO_IDENTI = ?"));
        for (int productId : products)
            moveDiscounts.queue({number, source.PED_PEDPAL, productId});
        moveDiscounts.flush();
    }
    m_engine.reopenItems();
    m_engine.RefreshTotals(false);
    // Items priced for the source's term are priced again for the new
    // order's own term before its minimum is judged.
    if (term != source.PED_CPG_IDENTI)
        m_engine.RecalculateOrder();
    m_engine.RefreshTotals(true);
    if (close && checkMinimums().ok) {
        m_engine.qryPedido.PED_STATUS = QStringLiteral("2");
        m_engine.PostOrder();
    }
    tx.commit();
    result << number;
}

void OrderCloser::MoveItemsToNewOrder(const ItemFilter &filter, bool close, int paymentTermOverride, QStringList &result)
{
    if (!m_engine.m_hasOrder)
        return;
    const Order source = m_engine.qryPedido;
    const size_t max = size_t(std::max(1, m_global.MaxItems));
    std::vector<int> selected;
    for (const OrderItem &item : m_engine.qryItePed)
        if (!filter || filter(item))
            selected.push_back(item.ITP_PRO_IDENTI);
    const size_t n = m_engine.qryItePed.size();
    if (selected.empty())
        return;
    if (selected.size() == n) {
        // The whole order: it keeps its first items and only the excess over
        // the item limit moves.
        if (n <= max)
            return;
        selected.erase(selected.begin(), selected.begin() + std::ptrdiff_t(max));
    }
    const int term = paymentTermOverride != 0 ? paymentTermOverride : source.PED_CPG_IDENTI;
    try {
        for (size_t start = 0; start < selected.size(); start += max) {
            const size_t end = std::min(start + max, selected.size());
            movePass(source, std::vector<int>(selected.begin() + std::ptrdiff_t(start), selected.begin() + std::ptrdiff_t(end)),
                     close, term, result);
        }
    } catch (...) {
        reloadCurrent(source.PED_PEDPAL);
        throw;
    }
    reloadCurrent(source.PED_PEDPAL);
    m_engine.RefreshTotals(true);
}

QStringList OrderCloser::SplitInactiveItems(bool force, bool close)
{
    QStringList made;
    if (!m_global.SplitInactive && !force)
        return made;
    MoveItemsToNewOrder([](const OrderItem &i) { return i.ITP_SITPRO == QLatin1String("S"); }, close, 0, made);
    return made;
}

QStringList OrderCloser::SplitControlledItems()
{
    QStringList made;
    if (!m_global.SplitSpecial)
        return made;
    try {
        MoveItemsToNewOrder([](const OrderItem &i) { return isControlled(i) && i.ITP_SITPRO != QLatin1String("S"); },
                            true, 0, made);
    } catch (const VeskError &e) {
        // Shown once the close that runs this split is written.
        if (m_closeDepth > 0)
            m_deferredErrors << FailureLog::shown(e);
        else if (m_engine.m_modes.Interactive)
            m_ui.error(FailureLog::shown(e));
    }
    return made;
}

QStringList OrderCloser::SplitBySupplier()
{
    return splitByTerms(true);
}

QStringList OrderCloser::SplitByPaymentTerm()
{
    return splitByTerms(false);
}

QStringList OrderCloser::splitByTerms(bool bySupplier)
{
    QStringList result;
    if (!m_engine.m_hasOrder)
        return result;
    const QString sourceNumber = m_engine.qryPedido.PED_PEDPAL;
    const int orderTerm = m_engine.qryPedido.PED_CPG_IDENTI;

    // The groups in item order: each supplier with the term of its first
    // item, or each term that items negotiated.
    struct Group {
        int key;
        int term;
    };
    std::vector<Group> groups;
    for (const OrderItem &item : m_engine.qryItePed) {
        Group g{};
        if (bySupplier) {
            g.key = item.ITP_FOR_IDENTI;
            g.term = hasOwnTerm(item) ? *item.ITP_CPG_IDENTI : orderTerm;
        } else {
            if (!hasOwnTerm(item))
                continue;
            g.key = g.term = *item.ITP_CPG_IDENTI;
        }
        if (std::none_of(groups.begin(), groups.end(), [&g](const Group &x) { return x.key == g.key; }))
            groups.push_back(g);
    }

    for (const Group &g : groups) {
        const ItemFilter base = bySupplier
            ? ItemFilter([key = g.key](const OrderItem &i) { return i.ITP_FOR_IDENTI == key; })
            : ItemFilter([key = g.key](const OrderItem &i) { return !hasOwnTerm(i) || *i.ITP_CPG_IDENTI == key; });
        std::vector<ItemFilter> filters;
        if (m_global.SplitSpecial) {
            filters.push_back([base](const OrderItem &i) { return base(i) && isControlled(i); });
            filters.push_back([base](const OrderItem &i) { return base(i) && !isControlled(i); });
        } else {
            filters.push_back(base);
        }
        for (const ItemFilter &f : filters) {
            QStringList made;
            MoveItemsToNewOrder(f, true, g.term, made);
            // Nothing moved: the order itself stands for this group.
            const QStringList orders = made.isEmpty() ? QStringList{sourceNumber} : made;
            for (const QString &number : orders) {
                if (m_engine.qryPedido.PED_PEDPAL != number)
                    reloadCurrent(number);
                m_engine.RefreshTotals(false);
                if (bySupplier)
                    m_engine.qryPedido.PED_FOR_IDENTI = g.key;
                m_engine.qryPedido.PED_CPG_IDENTI = g.term;
                if (const PaymentTermRow *t = m_engine.m_ref->paymentTermOf(g.term))
                    m_engine.qryPedido.PED_CPG_CODEXT = t->CPG_CODEXT;
                m_engine.PostOrder();
                if (number != sourceNumber) {
                    reloadCurrent(sourceNumber);
                    result << number;
                }
            }
        }
    }
    if (m_engine.qryPedido.PED_PEDPAL != sourceNumber)
        reloadCurrent(sourceNumber);
    return result;
}

} // namespace vesk
