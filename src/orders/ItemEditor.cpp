// The item being typed or changed: the field handlers, the rules before
// posting and the write of each change.
#include "orders/ItemEditor.h"

#include "orders/UDmPedido.h"

#include "common/DbDateTime.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "rules/RoundPrice.h"

#include <algorithm>
#include <cmath>

namespace vesk {

ItemEditor::ItemEditor(TdmPedido &engine, QSqlDatabase db, TGlobal &global, Interaction &ui)
    : m_engine(engine), m_db(std::move(db)), m_global(global), m_ui(ui)
{
}

bool ItemEditor::InsertItem()
{
    // Any edit already open is dropped without being posted.
    CancelItem();
    if (!m_engine.checkOrderEditable(true))
        return false;
    ItemEdit edit;
    edit.inserting = true;
    // A new row starts from zero values and belongs to the current order's PED_PEDPAL.
    edit.row.ZeroValues();
    edit.row.ITP_PED_PEDPAL = m_engine.qryPedido.PED_PEDPAL;
    // The starting point for the totals change in PostItem: an empty contribution with count 1 for
    // a new item, where EditItem uses ItemContribution::of(item, 0).
    m_engine.ItemBefore = ItemContribution{};
    m_engine.ItemBefore.count = 1;
    m_edit = std::move(edit);
    return true;
}

bool ItemEditor::EditItem(int productId)
{
    CancelItem();
    const OrderItem *item = m_engine.findItem(productId);
    if (!item || !m_engine.checkOrderEditable(true))
        return false;
    ItemEdit edit;
    edit.row = *item;
    // The edit works on a copy; the order's item is unchanged until commitEdit.
    m_engine.ItemBefore = ItemContribution::of(*item, 0);
    m_edit = std::move(edit);
    return true;
}

void ItemEditor::CancelItem()
{
    m_edit.reset();
}

// Clears the discount records, then RecalculateItem prices the row and fills them again; priced
// makes commitEdit replace the item's stored records.
void ItemEditor::repriceEdit()
{
    m_edit->memory.clear();
    m_engine.RecalculateItem(m_edit->row, m_edit->inserting, &m_edit->memory);
    m_edit->priced = true;
}

bool ItemEditor::SetItemCode(const QString &code)
{
    if (!m_edit)
        return false;
    // Typing the same code again keeps the edit and skips repricing.
    if (m_edit->row.ITP_PRO_CODEXT == code)
        return true;
    m_codeRefusal.clear();
    // Copy used to put an existing item back when the new code is refused.
    const OrderItem before = m_edit->row;
    m_edit->row.ITP_PRO_CODEXT = code;
    // An empty code is not priced and falls through to the removal below.
    if (!code.isEmpty()) {
        try {
            repriceEdit();
        } catch (const VeskError &e) {
            // The code is dropped; its reason is kept for the screen where
            // it was typed (codeRefusal).
            m_edit->row.ITP_PRO_CODEXT.clear();
            m_codeRefusal = e.message();
        }
    }
    // Whether the code was cleared by typing or by a pricing refusal, a new edit is discarded and
    // an existing item reverts to its old row.
    if (m_edit->row.ITP_PRO_CODEXT.trimmed().isEmpty()) {
        if (m_edit->inserting)
            CancelItem();
        else
            m_edit->row = before;
        return false;
    }
    // Outside PREPEDIDO mode a new item with ITP_SITPRO "S" is refused; its ITP_MSGERR is shown
    // only when someone is attending.
    if (m_edit->inserting && m_edit->row.ITP_SITPRO == QLatin1String("S") && m_engine.OrderMode != QLatin1String("PREPEDIDO")) {
        if (m_engine.m_modes.Interactive && !m_edit->row.ITP_MSGERR.isEmpty())
            m_ui.warning(m_edit->row.ITP_MSGERR);
        CancelItem();
        return false;
    }
    if (const OrderItem *existing = m_engine.findItem(m_edit->row.ITP_PRO_IDENTI)) {
        // One item per product: the cursor goes to the item already there,
        // and an existing item keeps its product.
        m_locatedProduct = existing->ITP_PRO_IDENTI;
        // m_locatedProduct tells the screen which item to move the cursor to.
        if (m_edit->inserting)
            CancelItem();
        else
            m_edit->row = before;
        return false;
    }
    return true;
}

bool ItemEditor::SetItemQuantity(double quantity)
{
    if (!m_edit)
        return false;
    m_edit->row.ITP_QTDPED = quantity;
    // A negative quantity is stored without pricing, and PostItem later removes the item. A
    // pricing failure leaves the quantity at 0.
    if (quantity >= 0) {
        try {
            repriceEdit();
        } catch (const VeskError &) {
            m_edit->row.ITP_QTDPED = 0;
            return false;
        }
    }
    return true;
}

bool ItemEditor::SetItemFlexField(const QString &column, double value)
{
    if (!m_edit)
        return false;
    // Only these three flex columns are accepted; any other column returns false with no change.
    if (column != QLatin1String("ITP_AJTFLX") && column != QLatin1String("ITP_AUTPER") && column != QLatin1String("ITP_IFLAPL"))
        return false;
    m_edit->row.setValue(column, value);
    // Pricing runs only once a product is known; a failure resets the column to 0.
    if (m_edit->row.ITP_PRO_IDENTI > 0) {
        try {
            repriceEdit();
        } catch (const VeskError &) {
            m_edit->row.setValue(column, 0.0);
            return false;
        }
    }
    return true;
}

bool ItemEditor::applyMaximumQuantity(OrderItem &row, PostOrigin origin)
{
    const ProductRow *product = m_engine.m_ref->productOf(row.ITP_PRO_IDENTI);
    if (!product)
        return true;
    const StoreUnitRow *unit = m_engine.qryClient.unitOf(m_engine.qryPedido.PED_UNI_IDENTI);
    // The limit is the PRO_QTDMAX entry chosen by ListItem with the unit's CUN_UNI_COLFAT (0
    // without a unit); blank means no limit.
    QString limit = ListItem(product->PRO_QTDMAX(), unit ? unit->CUN_UNI_COLFAT : 0).trimmed();
    if (limit.isEmpty())
        limit = QStringLiteral("0");
    bool ok = false;
    const double max = ListNumber(limit, &ok);
    // An unparsable limit, a limit of 0 or a quantity within the limit passes unchanged.
    if (!ok || max == 0 || max >= row.ITP_QTDPED)
        return true;
    const QString &mode = m_global.QtyBlockMode;
    // In mode "B", a limit of 10 and a quantity of 12 give a warning and a quantity of 10. Mode
    // "A" only warns, and not for flex entries; any other mode does nothing. The warnings do not
    // depend on Interactive.
    if (mode == QLatin1String("B")) {
        m_ui.warning(QStringLiteral("Quantidade pedida é superior à quantidade máxima permitida(") + limit
                     + QStringLiteral("). A quantidade será ajustada."));
        row.ITP_QTDPED = max;
    } else if (mode == QLatin1String("A")) {
        if (origin != PostOrigin::FlexEntry)
            m_ui.warning(QStringLiteral("Atenção! Foram selecionadas ") + QString::number(row.ITP_QTDPED)
                         + QStringLiteral(" unidades deste produto."));
    }
    return true;
}

bool ItemEditor::PostItem(PostOrigin origin)
{
    if (!m_edit)
        return false;
    OrderItem &row = m_edit->row;
    if (row.ITP_PRO_IDENTI == 0) {
        if (m_engine.m_modes.Interactive)
            m_ui.warning(QStringLiteral("Cód. produto não pode ficar em branco"));
        return false;
    }
    // A quantity below 1, NaN or infinity drops a new edit and deletes an existing item. False is
    // returned even when the deletion succeeds.
    if (row.ITP_QTDPED < 1 || !std::isfinite(row.ITP_QTDPED)) {
        // An item never holds a quantity below 1: it goes away.
        const bool inserting = m_edit->inserting;
        const int productId = row.ITP_PRO_IDENTI;
        CancelItem();
        if (!inserting)
            DeleteItem(productId);
        return false;
    }
    if (!m_engine.m_modes.BatchMode)
        applyMaximumQuantity(row, origin);
    if (row.ITP_SITPRO != QLatin1String("S")) {
        // A flex increase or discount with no adjustment yet gets the rounded ITP_VLRFAT applied.
        // An invalid flex value refuses the post and leaves the edit open.
        if ((row.ITP_ACRFLX != 0 || row.ITP_DISFLX != 0) && row.ITP_AJTFLX == 0) {
            try {
                m_engine.m_rules->ApplyFlexValue(*m_engine.m_ref, m_engine.pricingContext(m_edit->inserting), row, RoundPrice(row.ITP_VLRFAT, 4, 2));
            } catch (const EFlexInvalido &e) {
                if (m_engine.m_modes.Interactive)
                    m_ui.warning(FailureLog::shown(e));
                return false;
            }
        }
    } else {
        // A product in situation "S" is kept with all values at zero.
        row.ZeroValues();
    }
    // Any non-finite value in the row refuses the post before anything is written.
    const QString bad = row.FirstNonFiniteColumn();
    if (!bad.isEmpty()) {
        if (m_engine.m_modes.Interactive)
            m_ui.warning(QStringLiteral("Valor inválido (%1) no item %2").arg(bad, row.ITP_PRO_CODEXT));
        return false;
    }

    // Whole-order operations write once at their end and keep no undo copy
    // per item (copying the order for each of its items would cost n²).
    const TdmPedido::Saved before = m_engine.m_modes.BatchMode ? TdmPedido::Saved{} : m_engine.save();
    // The totals move from the pre-edit contribution to the row's new one before the row is
    // committed.
    m_engine.totals.change(m_engine.ItemBefore, ItemContribution::of(row, 0));
    row.ITP_DATALT = DbDateTime::nowText();
    row.ITP_USUALT = m_global.UserId;
    if (m_edit->inserting) {
        row.ITP_PED_PEDPAL = m_engine.qryPedido.PED_PEDPAL;
        row.ITP_STATUS = QStringLiteral("0");
    } else if (row.ITP_SITPRO != QLatin1String("S")) {
        row.ITP_MSGERR.clear();
    }
    const int productId = row.ITP_PRO_IDENTI;
    // commitEdit closes the edit, so the posted row is looked up again by product to mirror it
    // into the order list.
    commitEdit();
    if (const OrderItem *posted = m_engine.findItem(productId))
        m_engine.m_orderList.MirrorItem(*posted);
    if (m_engine.m_modes.BatchMode)
        return true;
    try {
        // A failure here keeps its message in LastWriteError and returns false, although the item
        // is already in qryItePed.
        m_engine.afterItemChange(before, productId);
    } catch (const VeskError &e) {
        m_engine.LastWriteError = FailureLog::shown(e);
        return false;
    }
    return true;
}

void ItemEditor::commitEdit()
{
    // The edit is moved out and reset first, so no edit remains open after the commit.
    ItemEdit edit = std::move(*m_edit);
    m_edit.reset();
    const int productId = edit.row.ITP_PRO_IDENTI;
    auto it = std::find_if(m_engine.qryItePed.begin(), m_engine.qryItePed.end(),
                           [productId](const OrderItem &i) { return i.ITP_PRO_IDENTI == productId; });
    if (it == m_engine.qryItePed.end())
        m_engine.qryItePed.push_back(edit.row);
    else
        *it = edit.row;
    // An edit that was never priced keeps the item's existing discount records.
    if (!edit.priced)
        return;
    // The discount records of the last pricing replace the item's records:
    // in their place when they are as many (repricing a whole order moves
    // no other item's records), else at the end.
    const auto ofItem = [productId](const ItemDiscount &d) { return d.IMD_ITP_PRO_IDENTI == productId; };
    const auto first = std::find_if(m_engine.qryIteMds.begin(), m_engine.qryIteMds.end(), ofItem);
    const auto last = std::find_if_not(first, m_engine.qryIteMds.end(), ofItem);
    auto stamp = [&](ItemDiscount &d) {
        d.IMD_ITP_PED_PEDPAL = m_engine.qryPedido.PED_PEDPAL;
        d.IMD_ITP_PRO_IDENTI = productId;
    };
    // The records are overwritten in place only when the item's records form one block of the same
    // size. For example, records at positions 4–5 with 2 new ones are overwritten there; with 3
    // new ones, all of the item's records are removed and the 3 are appended.
    if (std::size_t(last - first) == edit.memory.size() && std::find_if(last, m_engine.qryIteMds.end(), ofItem) == m_engine.qryIteMds.end()) {
        auto out = first;
        for (ItemDiscount &d : edit.memory) {
            stamp(d);
            *out++ = std::move(d);
        }
        return;
    }
    m_engine.qryIteMds.erase(std::remove_if(m_engine.qryIteMds.begin(), m_engine.qryIteMds.end(), ofItem), m_engine.qryIteMds.end());
    for (ItemDiscount &d : edit.memory) {
        stamp(d);
        m_engine.qryIteMds.push_back(std::move(d));
    }
}

bool ItemEditor::DeleteItem(int productId)
{
    CancelItem();
    const OrderItem *found = m_engine.findItem(productId);
    if (!found || !m_engine.checkOrderEditable(true))
        return false;
    const OrderItem item = *found;
    // The question comes before the transaction: the database stays free
    // for the other stations while the box is open.
    const bool giveBack = item.ITP_COMFAL > 0
        && (!m_engine.m_modes.Interactive
            || m_ui.question(QStringLiteral("Esse item foi comprado das faltas, deseja voltar o item a lista de faltas?"), true));
    // Snapshot restored if the deletion fails; batch operations take none.
    const TdmPedido::Saved before = m_engine.m_modes.BatchMode ? TdmPedido::Saved{} : m_engine.save();
    try {
        // Returning the item to shortages, removing it from memory and the SQL deletes run in one
        // transaction. On failure, the snapshot is restored outside batch mode and the shortages
        // are reloaded.
        Sql::Transaction tx(m_db);
        if (giveBack)
            m_engine.ReturnItemToShortages(item);
        m_engine.ItemBefore = ItemContribution::of(item, 1);
        m_engine.totals.add(m_engine.ItemBefore, -1);
        m_engine.removeItem(productId);
        m_engine.m_orderList.MirrorDelete(productId);
        // Batch operations remove the item only from memory.
        if (!m_engine.m_modes.BatchMode) {
            Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_ITEMDS WHERE IMD_ITP_PED_PEDPAL = ? AND IMD_ITP_PRO_IDENTI = ?"),
                      {m_engine.qryPedido.PED_PEDPAL, productId});
            Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ? AND ITP_PRO_IDENTI = ?"),
                      {m_engine.qryPedido.PED_PEDPAL, productId});
            m_engine.writeOrderTotals();
        }
        tx.commit();
    } catch (const VeskError &e) {
        if (m_engine.m_modes.Interactive)
            m_ui.error(FailureLog::shown(e));
        if (!m_engine.m_modes.BatchMode)
            m_engine.restore(before);
        m_engine.loadShortages();
        return false;
    }
    return true;
}

bool ItemEditor::PostListQuantity(OrderItem &row)
{
    // The second scope reads the modes already changed by the first, so both apply together and
    // both are undone on return. While silent, a deletion returns items bought from shortages
    // without asking.
    ModeScope sync(m_engine, m_engine.m_modes.withoutListSync());
    ModeScope silent(m_engine, m_engine.m_modes.silent());
    const double q = row.ITP_QTDPED;
    const OrderItem *existing = m_engine.findItem(row.ITP_PRO_IDENTI);
    const double previous = existing ? existing->ITP_QTDPED : 0;
    if (q == 0) {
        if (!existing)
            return true;
        // An item that cannot go away stays, and the row shows it again.
        if (!DeleteItem(row.ITP_PRO_IDENTI)) {
            // The list row shows the item's quantity again.
            row.ITP_QTDPED = previous;
            return false;
        }
        row.ITP_AJTFLX = row.ITP_AUTPER = row.ITP_IFLAPL = 0;
        return true;
    }
    // Products in situation "S" and negative quantities are refused, and the row gets its previous
    // quantity back.
    bool ok = row.ITP_SITPRO != QLatin1String("S") && q > 0;
    if (ok) {
        ok = existing ? EditItem(row.ITP_PRO_IDENTI) : InsertItem();
        if (ok && !existing) {
            // A new item receives its product directly from the list row, without SetItemCode's
            // checks.
            m_edit->row.ITP_PRO_IDENTI = row.ITP_PRO_IDENTI;
            m_edit->row.ITP_PRO_CODEXT = row.ITP_PRO_CODEXT;
        }
        if (ok) {
            // The list row's flex values are carried over; SetItemQuantity then reprices the item
            // with them.
            m_edit->row.ITP_AJTFLX = row.ITP_AJTFLX;
            m_edit->row.ITP_AUTPER = row.ITP_AUTPER;
            ok = SetItemQuantity(q) && PostItem(PostOrigin::Typed);
        }
    }
    if (!ok) {
        CancelItem();
        row.ITP_QTDPED = previous;
    }
    return ok;
}

bool ItemEditor::DeleteAllItems()
{
    CancelItem();
    // With no order, false; with an order but no items, true and nothing is done.
    if (!m_engine.m_hasOrder)
        return false;
    if (m_engine.qryItePed.empty())
        return true;
    if (!m_engine.checkOrderEditable(true))
        return false;
    // Every question before the transaction: nobody waits on a dialog
    // while this station holds the write lock.
    std::vector<OrderItem> giveBack;
    for (const OrderItem &item : m_engine.qryItePed) {
        if (item.ITP_COMFAL > 0
            && (!m_engine.m_modes.Interactive
                || m_ui.question(QStringLiteral("Esse item foi comprado das faltas, deseja voltar o item a lista de faltas?"), true)))
            giveBack.push_back(item);
    }
    m_engine.WriteAsOneStep([&] {
        for (const OrderItem &item : giveBack)
            m_engine.ReturnItemToShortages(item);
        // Product ids are collected first because removeItem changes qryItePed, which this loop
        // iterates.
        std::vector<int> products;
        for (const OrderItem &item : m_engine.qryItePed) {
            m_engine.totals.add(ItemContribution::of(item, 1), -1);
            products.push_back(item.ITP_PRO_IDENTI);
        }
        for (int productId : products) {
            m_engine.removeItem(productId);
            m_engine.m_orderList.MirrorDelete(productId);
        }
        // SQL deletes run only outside batch mode and only for an order already stored in the
        // database.
        if (!m_engine.m_modes.BatchMode && m_engine.m_orderInDb) {
            Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_ITEMDS WHERE IMD_ITP_PED_PEDPAL = ?"), {m_engine.qryPedido.PED_PEDPAL});
            Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?"), {m_engine.qryPedido.PED_PEDPAL});
            m_engine.writeOrderTotals();
        }
    });
    return true;
}

} // namespace vesk
