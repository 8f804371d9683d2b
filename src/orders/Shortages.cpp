// Buying the store's shortage list into the current order.
#include "orders/OrderCloser.h"

#include "orders/UDmPedido.h"

#include "common/Interaction.h"
#include "common/Sql.h"

#include <cmath>

namespace vesk {

// Adds every row of the store's shortage list to the current order inside one transaction. It
// returns two lines (product, then reason) for each row that could not be bought. When the
// transaction fails, the engine is put back as it was, the list comes back empty and the error is
// shown on the screen.
QStringList OrderCloser::BuyShortages()
{
    QStringList notBought;
    // With no open order, or an empty shortage list, nothing is touched and an empty list is
    // returned.
    if (!m_engine.m_hasOrder || m_engine.qryFaltas.empty())
        return notBought;
    // A snapshot of the engine, so the catch below can put the items and totals back when any step
    // of the transaction throws.
    const TdmPedido::Saved before = m_engine.save();
    QString failure;
    {
        ModeScope batch(m_engine, m_engine.m_modes.batch());
        int total = int(m_engine.qryFaltas.size());
        if (m_engine.m_modes.Interactive)
            m_ui.progress(QStringLiteral("Importando faltas..."), 0, total);
        try {
            // The items and the shortage rows they came from change together.
            // The list is read again under the write lock: what another
            // station noted or bought since the order was opened counts.
            Sql::Transaction tx(m_db);
            m_engine.loadShortages();
            // A local copy. The pointers kept in bought point into it, so it must outlive the
            // update loop that follows the item loop.
            const std::vector<ShortageRow> shortages = m_engine.qryFaltas;
            total = int(shortages.size());
            std::vector<const ShortageRow *> bought;
            int done = 0;
            for (const ShortageRow &f : shortages) {
                const ProductRow *product = m_engine.m_ref->productOf(f.FAL_PRO_IDENTI);
                const bool exists = m_engine.findItem(f.FAL_PRO_IDENTI) != nullptr;
                // A product already in the order is edited and the shortage is added to it.
                // Otherwise a new item is inserted and given the shortage's product code.
                bool ok = exists ? m_engine.EditItem(f.FAL_PRO_IDENTI) : m_engine.InsertItem();
                QString reason;
                if (ok) {
                    OrderItem &row = *m_engine.editedItem();
                    if (!exists)
                        row.ITP_PRO_CODEXT = f.FAL_PRO_CODEXT;
                    // Whole sales packages: 25 units in packages of 12 are 3.
                    double q = f.FAL_QTDFAL;
                    // Without a known product or a positive package size, the raw shortage
                    // quantity is added as it stands.
                    if (q > 0 && product && product->PRO_QTDEMB > 0)
                        q = std::ceil(f.FAL_QTDFAL / product->PRO_QTDEMB);
                    row.ITP_QTDPED += q;
                    // ITP_COMFAL gathers the units that came from shortages, unrounded. These are
                    // kept apart from the packages ordered in ITP_QTDPED.
                    row.ITP_COMFAL += f.FAL_QTDFAL;
                    try {
                        m_engine.m_items.repriceEdit();
                    } catch (const VeskError &e) {
                        ok = false;
                        reason = e.message();
                    }
                    const OrderItem &priced = *m_engine.editedItem();
                    // A row is refused when it prices to no product, or to a product whose
                    // situation is "S" while the order is not in PREPEDIDO mode.
                    if (ok && (priced.ITP_PRO_IDENTI == 0 || (priced.ITP_SITPRO == QLatin1String("S")
                                                             && m_engine.OrderMode != QLatin1String("PREPEDIDO"))))
                        ok = false;
                    // Any pricing message becomes the reason. It only reaches the caller for rows
                    // that end up refused.
                    if (!priced.ITP_MSGERR.isEmpty())
                        reason = priced.ITP_MSGERR;
                    if (ok && m_engine.findItem(priced.ITP_PRO_IDENTI) && !exists)
                        ok = false; // the code names a product already in the order under another id
                    ok = ok && m_engine.PostItem();
                }
                if (ok) {
                    bought.push_back(&f);
                } else {
                    // The unposted edit is dropped, so the next shortage row starts from a clean
                    // item.
                    m_engine.CancelItem();
                    notBought << QStringLiteral("Produto: %1 - %2")
                                     .arg(f.FAL_PRO_CODEXT, product ? product->PRO_DESCRI().toString() : QStringLiteral("SEM DESCRIÇÃO"))
                              << QStringLiteral("  Motivo: ") + reason;
                }
                if (m_engine.m_modes.Interactive)
                    m_ui.progress(QStringLiteral("Importando faltas..."), ++done, total + 1);
            }
            if (m_engine.m_modes.Interactive)
                m_ui.progress(QStringLiteral("Gravando faltas importadas..."), total, total + 1);
            // What was bought leaves the list; only that much, should the
            // row hold more by now.
            for (const ShortageRow *f : bought) {
                // Subtracts only the quantity that was bought, then deletes the store's rows for
                // that product that reach zero or less. Rows with no bought item are left alone.
                Sql::exec(m_db, QStringLiteral("UPDATE TPD_FALTAS SET FAL_QTDFAL = COALESCE(FAL_QTDFAL, 0) - ? "
                                               "WHERE FAL_CLI_IDENTI = ? AND FAL_PRO_IDENTI = ?"),
                          {f->FAL_QTDFAL, m_engine.qryPedido.PED_CLI_IDENTI, f->FAL_PRO_IDENTI});
                Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_FALTAS WHERE FAL_CLI_IDENTI = ? AND FAL_PRO_IDENTI = ? "
                                               "AND COALESCE(FAL_QTDFAL, 0) <= 0"),
                          {m_engine.qryPedido.PED_CLI_IDENTI, f->FAL_PRO_IDENTI});
            }
            // The order's entry mode becomes "4". The order row itself is updated here only when
            // it already exists in the database.
            m_engine.qryPedido.PED_MODDIG = QStringLiteral("4");
            m_engine.writeItemsBatch();
            if (m_engine.m_orderInDb)
                Sql::exec(m_db, QStringLiteral("UPDATE TPD_PEDIDO SET PED_MODDIG = ? WHERE PED_PEDPAL = ?"),
                          {m_engine.qryPedido.PED_MODDIG, m_engine.qryPedido.PED_PEDPAL});
            // The items, the shortage updates and the mode are committed together. An exception
            // before this point goes to the catch, which restores the engine snapshot.
            tx.commit();
        } catch (const VeskError &e) {
            if (m_engine.m_modes.Interactive)
                m_ui.progress(QStringLiteral("Cancelando importação das faltas..."), total, total);
            m_engine.restore(before);
            failure = e.message();
            // After a failure no partial report is returned. The caller gets an empty list, and
            // the error is shown instead.
            notBought.clear();
        }
        if (m_engine.m_modes.Interactive)
            m_ui.progress(QString(), total, total);
    }
    // Reloaded outside the batch scope, so the shortage list and the product list's marks match
    // what was committed, or what was left after the failure.
    m_engine.loadShortages();
    m_engine.SyncListWithItems();
    if (!failure.isEmpty()) {
        if (m_engine.m_modes.Interactive)
            m_ui.error(QStringLiteral("Erro ao importar as faltas: ") + failure);
        return notBought;
    }
    if (m_engine.m_modes.Interactive && !notBought.isEmpty())
        m_ui.notices(QStringLiteral("Faltas não importadas"),
                     QStringList{QStringLiteral("Os produtos abaixo não puderam ser importados, acesse a opção \"Minhas Faltas\" "
                                                "para consultá-los e caso necessário você pode excluí-los da lista de faltas.")}
                         + notBought);
    return notBought;
}

} // namespace vesk
