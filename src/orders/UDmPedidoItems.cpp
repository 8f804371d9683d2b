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

bool TdmPedido::InsertItem()
{
    CancelItem();
    if (!checkOrderEditable(true))
        return false;
    ItemEdit edit;
    edit.inserting = true;
    edit.row.ZeroValues();
    edit.row.ITP_PED_PEDPAL = qryPedido.PED_PEDPAL;
    ItemBefore = ItemContribution{};
    ItemBefore.count = 1;
    m_edit = std::move(edit);
    return true;
}

bool TdmPedido::EditItem(int productId)
{
    CancelItem();
    const OrderItem *item = findItem(productId);
    if (!item || !checkOrderEditable(true))
        return false;
    ItemEdit edit;
    edit.row = *item;
    ItemBefore = ItemContribution::of(*item, 0);
    m_edit = std::move(edit);
    return true;
}

void TdmPedido::CancelItem()
{
    m_edit.reset();
}

void TdmPedido::repriceEdit()
{
    m_edit->memory.clear();
    RecalculateItem(m_edit->row, m_edit->inserting, &m_edit->memory);
    m_edit->priced = true;
}

bool TdmPedido::SetItemCode(const QString &code)
{
    if (!m_edit)
        return false;
    if (m_edit->row.ITP_PRO_CODEXT == code)
        return true;
    m_codeRefusal.clear();
    const OrderItem before = m_edit->row;
    m_edit->row.ITP_PRO_CODEXT = code;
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
    if (m_edit->row.ITP_PRO_CODEXT.trimmed().isEmpty()) {
        if (m_edit->inserting)
            CancelItem();
        else
            m_edit->row = before;
        return false;
    }
    if (m_edit->inserting && m_edit->row.ITP_SITPRO == QLatin1String("S") && OrderMode != QLatin1String("PREPEDIDO")) {
        if (m_modes.Interactive && !m_edit->row.ITP_MSGERR.isEmpty())
            m_ui.warning(m_edit->row.ITP_MSGERR);
        CancelItem();
        return false;
    }
    if (const OrderItem *existing = findItem(m_edit->row.ITP_PRO_IDENTI)) {
        // One item per product: the cursor goes to the item already there,
        // and an existing item keeps its product.
        m_locatedProduct = existing->ITP_PRO_IDENTI;
        if (m_edit->inserting)
            CancelItem();
        else
            m_edit->row = before;
        return false;
    }
    return true;
}

bool TdmPedido::SetItemQuantity(double quantity)
{
    if (!m_edit)
        return false;
    m_edit->row.ITP_QTDPED = quantity;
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

bool TdmPedido::SetItemFlexField(const QString &column, double value)
{
    if (!m_edit)
        return false;
    if (column != QLatin1String("ITP_AJTFLX") && column != QLatin1String("ITP_AUTPER") && column != QLatin1String("ITP_IFLAPL"))
        return false;
    m_edit->row.setValue(column, value);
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

bool TdmPedido::applyMaximumQuantity(OrderItem &row, PostOrigin origin)
{
    const ProductRow *product = m_ref->productOf(row.ITP_PRO_IDENTI);
    if (!product)
        return true;
    const StoreUnitRow *unit = qryClient.unitOf(qryPedido.PED_UNI_IDENTI);
    QString limit = ListItem(product->PRO_QTDMAX(), unit ? unit->CUN_UNI_COLFAT : 0).trimmed();
    if (limit.isEmpty())
        limit = QStringLiteral("0");
    bool ok = false;
    const double max = ListNumber(limit, &ok);
    if (!ok || max == 0 || max >= row.ITP_QTDPED)
        return true;
    const QString &mode = m_global.QtyBlockMode;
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

bool TdmPedido::PostItem(PostOrigin origin)
{
    if (!m_edit)
        return false;
    OrderItem &row = m_edit->row;
    if (row.ITP_PRO_IDENTI == 0) {
        if (m_modes.Interactive)
            m_ui.warning(QStringLiteral("Cód. produto não pode ficar em branco"));
        return false;
    }
    if (row.ITP_QTDPED < 1 || !std::isfinite(row.ITP_QTDPED)) {
        // An item never holds a quantity below 1: it goes away.
        const bool inserting = m_edit->inserting;
        const int productId = row.ITP_PRO_IDENTI;
        CancelItem();
        if (!inserting)
            DeleteItem(productId);
        return false;
    }
    if (!m_modes.BatchMode)
        applyMaximumQuantity(row, origin);
    if (row.ITP_SITPRO != QLatin1String("S")) {
        if ((row.ITP_ACRFLX != 0 || row.ITP_DISFLX != 0) && row.ITP_AJTFLX == 0) {
            try {
                m_rules->ApplyFlexValue(*m_ref, pricingContext(m_edit->inserting), row, RoundPrice(row.ITP_VLRFAT, 4, 2));
            } catch (const EFlexInvalido &e) {
                if (m_modes.Interactive)
                    m_ui.warning(FailureLog::shown(e));
                return false;
            }
        }
    } else {
        row.ZeroValues();
    }
    const QString bad = row.FirstNonFiniteColumn();
    if (!bad.isEmpty()) {
        if (m_modes.Interactive)
            m_ui.warning(QStringLiteral("Valor inválido (%1) no item %2").arg(bad, row.ITP_PRO_CODEXT));
        return false;
    }

    // Whole-order operations write once at their end and keep no undo copy
    // per item (copying the order for each of its items would cost n²).
    const Saved before = m_modes.BatchMode ? Saved{} : save();
    totals.change(ItemBefore, ItemContribution::of(row, 0));
    row.ITP_DATALT = DbDateTime::nowText();
    row.ITP_USUALT = m_global.UserId;
    if (m_edit->inserting) {
        row.ITP_PED_PEDPAL = qryPedido.PED_PEDPAL;
        row.ITP_STATUS = QStringLiteral("0");
    } else if (row.ITP_SITPRO != QLatin1String("S")) {
        row.ITP_MSGERR.clear();
    }
    const int productId = row.ITP_PRO_IDENTI;
    commitEdit();
    if (const OrderItem *posted = findItem(productId))
        m_orderList.MirrorItem(*posted);
    if (m_modes.BatchMode)
        return true;
    try {
        afterItemChange(before, productId);
    } catch (const VeskError &e) {
        LastWriteError = FailureLog::shown(e);
        return false;
    }
    return true;
}

void TdmPedido::commitEdit()
{
    ItemEdit edit = std::move(*m_edit);
    m_edit.reset();
    const int productId = edit.row.ITP_PRO_IDENTI;
    auto it = std::find_if(qryItePed.begin(), qryItePed.end(),
                           [productId](const OrderItem &i) { return i.ITP_PRO_IDENTI == productId; });
    if (it == qryItePed.end())
        qryItePed.push_back(edit.row);
    else
        *it = edit.row;
    if (!edit.priced)
        return;
    // The discount records of the last pricing replace the item's records:
    // in their place when they are as many (repricing a whole order moves
    // no other item's records), else at the end.
    const auto ofItem = [productId](const ItemDiscount &d) { return d.IMD_ITP_PRO_IDENTI == productId; };
    const auto first = std::find_if(qryIteMds.begin(), qryIteMds.end(), ofItem);
    const auto last = std::find_if_not(first, qryIteMds.end(), ofItem);
    auto stamp = [&](ItemDiscount &d) {
        d.IMD_ITP_PED_PEDPAL = qryPedido.PED_PEDPAL;
        d.IMD_ITP_PRO_IDENTI = productId;
    };
    if (std::size_t(last - first) == edit.memory.size() && std::find_if(last, qryIteMds.end(), ofItem) == qryIteMds.end()) {
        auto out = first;
        for (ItemDiscount &d : edit.memory) {
            stamp(d);
            *out++ = std::move(d);
        }
        return;
    }
    qryIteMds.erase(std::remove_if(qryIteMds.begin(), qryIteMds.end(), ofItem), qryIteMds.end());
    for (ItemDiscount &d : edit.memory) {
        stamp(d);
        qryIteMds.push_back(std::move(d));
    }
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

bool TdmPedido::DeleteItem(int productId)
{
    CancelItem();
    const OrderItem *found = findItem(productId);
    if (!found || !checkOrderEditable(true))
        return false;
    const OrderItem item = *found;
    // The question comes before the transaction: the database stays free
    // for the other stations while the box is open.
    const bool giveBack = item.ITP_COMFAL > 0
        && (!m_modes.Interactive
            || m_ui.question(QStringLiteral("Esse item foi comprado das faltas, deseja voltar o item a lista de faltas?"), true));
    const Saved before = m_modes.BatchMode ? Saved{} : save();
    try {
        Sql::Transaction tx(m_db);
        if (giveBack)
            ReturnItemToShortages(item);
        ItemBefore = ItemContribution::of(item, 1);
        totals.add(ItemBefore, -1);
        removeItem(productId);
        m_orderList.MirrorDelete(productId);
        if (!m_modes.BatchMode) {
            Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_ITEMDS WHERE IMD_ITP_PED_PEDPAL = ? AND IMD_ITP_PRO_IDENTI = ?"),
                      {qryPedido.PED_PEDPAL, productId});
            Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ? AND ITP_PRO_IDENTI = ?"),
                      {qryPedido.PED_PEDPAL, productId});
            writeOrderTotals();
        }
        tx.commit();
    } catch (const VeskError &e) {
        if (m_modes.Interactive)
            m_ui.error(FailureLog::shown(e));
        if (!m_modes.BatchMode)
            restore(before);
        loadShortages();
        return false;
    }
    return true;
}

bool TdmPedido::PostListQuantity(OrderItem &row)
{
    ModeScope sync(*this, m_modes.withoutListSync());
    ModeScope silent(*this, m_modes.silent());
    const double q = row.ITP_QTDPED;
    const OrderItem *existing = findItem(row.ITP_PRO_IDENTI);
    const double previous = existing ? existing->ITP_QTDPED : 0;
    if (q == 0) {
        if (!existing)
            return true;
        // An item that cannot go away stays, and the row shows it again.
        if (!DeleteItem(row.ITP_PRO_IDENTI)) {
            row.ITP_QTDPED = previous;
            return false;
        }
        row.ITP_AJTFLX = row.ITP_AUTPER = row.ITP_IFLAPL = 0;
        return true;
    }
    bool ok = row.ITP_SITPRO != QLatin1String("S") && q > 0;
    if (ok) {
        ok = existing ? EditItem(row.ITP_PRO_IDENTI) : InsertItem();
        if (ok && !existing) {
            m_edit->row.ITP_PRO_IDENTI = row.ITP_PRO_IDENTI;
            m_edit->row.ITP_PRO_CODEXT = row.ITP_PRO_CODEXT;
        }
        if (ok) {
            m_edit->row.ITP_AJTFLX = row.ITP_AJTFLX;
            m_edit->row.ITP_AUTPER = row.ITP_AUTPER;
            ok = SetItemQuantity(q) && PostItem();
        }
    }
    if (!ok) {
        CancelItem();
        row.ITP_QTDPED = previous;
    }
    return ok;
}

bool TdmPedido::DeleteAllItems()
{
    CancelItem();
    if (!m_hasOrder)
        return false;
    if (qryItePed.empty())
        return true;
    if (!checkOrderEditable(true))
        return false;
    // Every question before the transaction: nobody waits on a dialog
    // while this station holds the write lock.
    std::vector<OrderItem> giveBack;
    for (const OrderItem &item : qryItePed) {
        if (item.ITP_COMFAL > 0
            && (!m_modes.Interactive
                || m_ui.question(QStringLiteral("Esse item foi comprado das faltas, deseja voltar o item a lista de faltas?"), true)))
            giveBack.push_back(item);
    }
    WriteAsOneStep([&] {
        for (const OrderItem &item : giveBack)
            ReturnItemToShortages(item);
        std::vector<int> products;
        for (const OrderItem &item : qryItePed) {
            totals.add(ItemContribution::of(item, 1), -1);
            products.push_back(item.ITP_PRO_IDENTI);
        }
        for (int productId : products) {
            removeItem(productId);
            m_orderList.MirrorDelete(productId);
        }
        if (!m_modes.BatchMode && m_orderInDb) {
            Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_ITEMDS WHERE IMD_ITP_PED_PEDPAL = ?"), {qryPedido.PED_PEDPAL});
            Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?"), {qryPedido.PED_PEDPAL});
            writeOrderTotals();
        }
    });
    return true;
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
