// Closing an order: the minimum and flex checks, the splits in their
// order, the state change, and the automatic closing without a screen.
#include "orders/OrderCloser.h"

#include "orders/UDmPedido.h"

#include "common/Interaction.h"
#include "common/Sql.h"
#include "orders/FlagScope.h"
#include "common/ULogFile.h"

namespace vesk {

namespace {

bool closable(const QString &status)
{
    return status == QLatin1String("0") || status == QLatin1String("1");
}

// Another station holding the database longer than the wait allows: the
// person is told so; the statement that met the lock goes to the log only.
VeskError busyError(const QString &number, const VeskError &e)
{
    try {
        TLogFile().WriteLog(QStringLiteral("Fechamento do pedido %1: %2").arg(number, e.message()));
    } catch (const VeskError &) {
    }
    return VeskError(QStringLiteral("O banco de dados está ocupado por outra estação (tempo de espera esgotado). "
                                    "O pedido %1 não foi fechado; tente de novo.")
                         .arg(number));
}

// The closing's transaction, taking the write lock at once; a lock held too
// long elsewhere is said in words.
void lockForClosing(std::optional<Sql::Transaction> &tx, const QSqlDatabase &db, const QString &number)
{
    try {
        tx.emplace(db);
    } catch (const DbError &e) {
        if (Sql::isBusy(e))
            throw busyError(number, e);
        throw;
    }
}

} // namespace

OrderCloser::OrderCloser(TdmPedido &engine, QSqlDatabase db, TGlobal &global, Interaction &ui)
    : m_engine(engine), m_db(std::move(db)), m_global(global), m_ui(ui)
{
}

void OrderCloser::requireClosable(const QString &number) const
{
    // Read from the database, inside the closing's own transaction: another
    // station may have closed (or sent) the order since this one read it.
    CheckClosable(m_db, number);
}

void OrderCloser::CheckClosable(const QSqlDatabase &db, const QString &number)
{
    const QVariant stored = Sql::scalar(db, QStringLiteral("SELECT PED_STATUS FROM TPD_PEDIDO WHERE PED_PEDPAL = ?"),
                                        {number});
    if (!stored.isValid())
        throw VeskError(QStringLiteral("Pedido %1 não encontrado").arg(number));
    const QString status = stored.toString().trimmed();
    if (!closable(status))
        throw VeskError(QStringLiteral("Pedido %1 já está fechado (situação %2); nada foi alterado.").arg(number, status));
}

MinimumAnswer OrderCloser::checkMinimums() const
{
    return m_engine.m_rules->CheckMinimums(*m_engine.m_ref, m_engine.pricingContext(false));
}

FlexBalanceAnswer OrderCloser::checkFlexBalance() const
{
    // The balance limits are those the order's items meet, whichever item
    // was priced last.
    PricingContext ctx = m_engine.pricingContext(false);
    ctx.orderItems = &m_engine.qryItePed;
    return m_engine.m_rules->CheckFlexBalance(*m_engine.m_ref, ctx);
}

QString OrderCloser::MinimumText()
{
    if (!m_engine.m_hasOrder)
        return {};
    try {
        m_minimum = checkMinimums().minimum;
    } catch (const VeskError &) {
        m_minimum.clear();
    }
    return m_minimum;
}

QString OrderCloser::orderTypeMode() const
{
    const OrderTypeRow *type = m_engine.m_ref->orderTypeOf(m_engine.qryPedido.PED_TIPPED);
    return type ? type->DPA_PARCH1 : QString();
}

void OrderCloser::reloadCurrent(const QString &number)
{
    m_engine.m_hasOrder = false;
    m_engine.CancelItem();
    if (!m_engine.locate(number))
        return;
    m_engine.copyHeaderToContext();
    m_engine.RefreshTotals(false);
    m_engine.reopenItems();
}

QString OrderCloser::CloseOrder(bool check, CloseOutcome *outcome)
{
    CloseOutcome local;
    CloseOutcome &o = outcome ? *outcome : local;
    if (!m_engine.m_hasOrder)
        return {};
    const QString number = m_engine.qryPedido.PED_PEDPAL;
    o.number = number;
    if (m_engine.editedItem() && m_engine.editedItem()->ITP_QTDPED < 1)
        m_engine.CancelItem();
    if (m_engine.qryItePed.empty()) {
        o.status = m_engine.qryPedido.PED_STATUS;
        return {};
    }

    // The close is one step: its checks, splits, repricing and the state
    // change are written together, or the orders stay as they were. What
    // the close has to say is shown once it is written.
    m_deferredErrors.clear();
    std::optional<Sql::Transaction> tx;
    lockForClosing(tx, m_db, number);
    try {
        FlagScope quiet(m_engine.m_listQuiet, true);
        ++m_closeDepth;
        // Only an order still open in the database closes: one another
        // station closed meanwhile is neither repriced nor closed again.
        if (m_engine.m_orderInDb)
            requireClosable(number);
        o.firstInactiveOrder = closeCurrent(check, o);
        tx->commit();
        tx.reset();
        --m_closeDepth;
    } catch (const VeskError &e) {
        --m_closeDepth;
        tx.reset();
        reloadCurrent(number);
        m_engine.m_kits.clear();
        m_engine.OrderMode.clear();
        if (Sql::isBusy(e))
            throw busyError(number, e);
        throw;
    } catch (...) {
        --m_closeDepth;
        tx.reset();
        reloadCurrent(number);
        m_engine.m_kits.clear();
        m_engine.OrderMode.clear();
        throw;
    }
    o.status = m_engine.qryPedido.PED_STATUS;
    if (m_engine.m_modes.Interactive) {
        for (const QString &e : std::as_const(m_deferredErrors))
            m_ui.error(e);
        if (!o.notices.isEmpty())
            m_ui.notices(QStringLiteral("Avisos sobre o fechamento"), o.notices);
    }
    m_deferredErrors.clear();
    m_engine.m_kits.clear();
    m_engine.OrderMode.clear();
    return o.firstInactiveOrder;
}

QString OrderCloser::closeCurrent(bool check, CloseOutcome &o)
{
    const QString number = m_engine.qryPedido.PED_PEDPAL;
    m_engine.SaveOrDiscardOrder();
    if (!m_engine.m_hasOrder || m_engine.qryPedido.PED_PEDPAL != number)
        return {};

    QString flexMessage;
    QString minimumMessage;
    bool passed = true;
    if (check) {
        const MinimumAnswer minimum = checkMinimums();
        const FlexBalanceAnswer flex = checkFlexBalance();
        minimumMessage = minimum.message;
        flexMessage = flex.message;
        passed = minimum.ok && flex.ok;
    }

    QStringList notices;
    QString firstInactive;
    if (passed) {
        if (!m_engine.m_modes.AutoClosing) {
            const QStringList inactive = SplitInactiveItems(false, false);
            if (!inactive.isEmpty()) {
                firstInactive = inactive.first();
                notices << QStringLiteral("Os itens inativos foram movidos para o seguinte pedido: ") << inactive
                        << QStringLiteral("***Tente alterar a unidade e/ou a condição para faturar o pedido acima.") << QString();
                o.splitOrders << inactive;
            }
        }
        if (orderTypeMode() == QLatin1String("E")) {
            if (m_global.SplitSuppliers) {
                const QStringList made = SplitBySupplier();
                if (!made.isEmpty())
                    notices << QStringLiteral("Os itens em negociação foram separados por fornecedor em %1 novo(s) pedidos(s). ")
                                   .arg(made.size())
                            << QString();
                o.splitOrders << made;
            } else {
                const QStringList made = SplitByPaymentTerm();
                if (!made.isEmpty())
                    notices << QStringLiteral("Os itens em negociação foram sepadarados por prazos em %1 novo(s) pedidos(s): ")
                                   .arg(made.size())
                            << made << QString();
                o.splitOrders << made;
            }
        } else {
            const QStringList made = SplitControlledItems();
            if (!made.isEmpty())
                notices << QStringLiteral("Os itens controlados foram movidos para o(s) seguinte(s) pedidos(s): ") << made
                        << QString();
            o.splitOrders << made;
        }
        QStringList excess;
        MoveItemsToNewOrder({}, true, 0, excess);
        if (!excess.isEmpty())
            notices << QStringLiteral("O pedido foi separado pois excedeu o limite de itens. Pedido(s): ") << excess << QString();
        o.splitOrders << excess;

        if (!m_engine.m_hasOrder || m_engine.qryPedido.PED_PEDPAL != number)
            reloadCurrent(number);

        bool close = true;
        if (check) {
            const MinimumAnswer minimum = checkMinimums();
            const FlexBalanceAnswer flex = checkFlexBalance();
            minimumMessage = minimum.message;
            flexMessage = flex.message;
            close = minimum.ok && flex.ok;
        }
        const bool kitOrder = m_engine.OrderMode == QLatin1String("PREPEDIDO") || m_engine.qryPedido.PED_KCB_IDENTI >= 1;
        const bool kitMissing = m_engine.qryPedido.PED_KCB_IDENTI == 0
            || (m_engine.qryPedido.PED_KCP_IDENTI == 0 && m_engine.m_rules->KitHasPaymentTerms(*m_engine.m_ref, m_engine.qryPedido.PED_KCB_IDENTI));
        if (close && kitOrder && kitMissing) {
            // A pre-order closes with the kit chosen on its screen; without
            // one it stays open and says why.
            const bool termNeeded = m_engine.m_kits.kit() != 0 && m_engine.m_rules->KitHasPaymentTerms(*m_engine.m_ref, m_engine.m_kits.kit());
            if (m_engine.m_kits.kit() == 0 || (termNeeded && m_engine.m_kits.term() == 0)) {
                close = false;
                notices.prepend(QString());
                notices.prepend(QStringLiteral("Escolha o kit e a condição do kit para fechar o pré-pedido."));
            } else {
                m_engine.qryPedido.PED_KCB_IDENTI = m_engine.m_kits.kit();
                m_engine.qryPedido.PED_KCP_IDENTI = m_engine.m_kits.term();
            }
        }
        // The save rules fill the kit on every post, so the kit is seldom
        // still missing here: a kit order that closes with its kit is one.
        if (close && kitOrder && m_engine.qryPedido.PED_KCB_IDENTI >= 1)
            m_engine.qryPedido.PED_MODDIG = QStringLiteral("8");
        if (close) {
            m_engine.qryPedido.PED_STATUS = QStringLiteral("2");
            m_engine.PostOrder();
        }
    }

    QStringList head;
    if (!flexMessage.isEmpty())
        head << flexMessage << QString();
    if (!minimumMessage.isEmpty())
        head << minimumMessage << QString();
    o.notices = head + notices;
    return firstInactive;
}

QString OrderCloser::CloseOrderAutomatically(const QString &number, bool refresh, CloseOutcome *outcome)
{
    // The screens offer this to administrators only; a caller that skipped
    // that check is refused here too.
    if (m_global.UserType.trimmed() != QLatin1String("0"))
        throw VeskError(QStringLiteral("Somente o administrador pode fechar pedidos automaticamente."));
    CloseOutcome local;
    CloseOutcome &o = outcome ? *outcome : local;
    o.number = number;
    ModeScope silent(m_engine, m_engine.m_modes.silent());
    ModeScope automatic(m_engine, m_engine.m_modes.automaticClosing());
    FlagScope quiet(m_engine.m_listQuiet, true);

    // Repricing, splits and the state change are one step: an order that
    // fails to close is neither repriced nor split. The write lock comes
    // first (waiting for another station as long as the connection allows),
    // and the order is read again under it, so two stations closing the
    // same orders close each one once.
    std::optional<Sql::Transaction> tx;
    lockForClosing(tx, m_db, number);
    try {
        requireClosable(number);
        if (m_engine.m_hasOrder && m_engine.qryPedido.PED_PEDPAL == number) {
            // What this engine holds of the order may be older than the
            // database: read it again.
            m_engine.m_hasOrder = false;
            m_engine.CancelItem();
        }
        if (!m_engine.locate(number))
            throw VeskError(QStringLiteral("Pedido %1 não encontrado").arg(number));
        m_engine.copyHeaderToContext();
        m_engine.CheckHeader(false);
        if (m_engine.qryPedido.PED_PEDIMP == QLatin1String("S")) {
            ModeScope batch(m_engine, m_engine.m_modes.batch());
            m_engine.qryPedido.PED_MODDIG = QStringLiteral("3");
            m_engine.PostOrder();
        }
        m_engine.RefreshTotals(false);
        if (refresh) {
            m_engine.RefreshItemsFromProducts(number);
            m_engine.reopenItems();
            CloseOrder(false, &o);
            o.result = QStringLiteral("Fechado com sucesso");
        } else {
            m_engine.LoadApplicableMethods();
            m_engine.reopenItems();
            m_engine.RecalculateOrder();
            CloseOrder(false, &o);
            const MinimumAnswer minimum = checkMinimums();
            o.result = minimum.ok && minimum.message.isEmpty() ? QStringLiteral("Fechado com sucesso")
                                                               : QStringLiteral("Fechou mas não atingiu o mínimo");
        }
        // An order the close left open is no success to report.
        if (m_engine.qryPedido.PED_STATUS != QLatin1String("2")) {
            const QString why = o.notices.isEmpty() ? QStringLiteral("o pedido não tem itens") : o.notices.first();
            throw VeskError(QStringLiteral("Pedido %1 não foi fechado: %2").arg(number, why));
        }
        tx->commit();
        tx.reset();
    } catch (const VeskError &e) {
        tx.reset();
        reloadCurrent(number);
        if (Sql::isBusy(e))
            throw busyError(number, e);
        throw;
    } catch (...) {
        tx.reset();
        reloadCurrent(number);
        throw;
    }
    o.status = m_engine.qryPedido.PED_STATUS;
    return o.result;
}

} // namespace vesk
