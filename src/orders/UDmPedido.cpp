/*
 * Drives the current order in TdmPedido: creating, opening, posting, deleting and transferring
 * orders, checking and repairing the header (unit, order type, payment term), copying configured
 * store or product columns, and repricing items. Every change to the order row goes through
 * PostOrder. PostOrder runs applySaveRules, which covers validation, header-change handling and
 * totals from RunningTotals, inside a transaction, and puts back a snapshot taken by save() when
 * it fails. ModeScope swaps m_modes for one block, so batch or silent runs turn off prompts and
 * progress, and the earlier modes return on any exit, exceptions included.
 */
#include "UDmPedido.h"

#include "common/Clock.h"
#include "common/DbDateTime.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/OrderNumber.h"
#include "common/Sql.h"
#include "orders/DeliveryDate.h"
#include "model/RowBinding.h"
#include "rules/DistributorRules.h"
#include "common/ULogFile.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace vesk {

// Saves the engine's modes and installs the given ones. The destructor puts the saved modes back,
// so they return even when an exception leaves the scope.
ModeScope::ModeScope(TdmPedido &engine, const EngineModes &modes) : m_engine(engine), m_previous(engine.m_modes)
{
    m_engine.m_modes = modes;
}

ModeScope::~ModeScope()
{
    m_engine.m_modes = m_previous;
}

TdmPedido::TdmPedido(QSqlDatabase db, TGlobal &global, Interaction &ui, std::unique_ptr<CommercialRules> rules)
    : m_db(std::move(db)), m_global(global), m_ui(ui), m_store(m_db), m_rules(std::move(rules)),
      m_ref(ui, m_db, global.CompanyConfig),
      m_items(*this, m_db, m_global, m_ui), m_closer(*this, m_db, m_global, m_ui), m_orderList(*this, m_db, m_global, m_ui),
      methodList(m_orderList.methodList), methodLog(m_orderList.methodLog),
      PromotionFilterAvailable(m_orderList.PromotionFilterAvailable), LaunchFilterAvailable(m_orderList.LaunchFilterAvailable),
      PromotionRequest(m_orderList.PromotionRequest), LaunchRequest(m_orderList.LaunchRequest),
      PromotionFilterOn(m_orderList.PromotionFilterOn), LaunchFilterOn(m_orderList.LaunchFilterOn),
      ListBuiltAt(m_orderList.ListBuiltAt)
{
    // With no rules supplied, DistributorRules is used, and its errors go through reportRuleError.
    if (!m_rules)
        m_rules = std::make_unique<DistributorRules>([this](const QString &error) { reportRuleError(error); });
    // The list saved before a smart search belongs to the run that made it.
    DiscardOrderCache();
}

TdmPedido::~TdmPedido() = default;

// Warnings appear only in interactive mode. Batch and silent runs drop them.
void TdmPedido::notify(const QString &text)
{
    if (m_modes.Interactive)
        m_ui.warning(text);
}

bool TdmPedido::dataUpToDate() const
{
    // Data count as current only when a validity date is set and today is on or before it. An
    // unset date therefore blocks editing.
    return m_global.DataValidUntil.isValid() && Clock::today() <= m_global.DataValidUntil.date();
}

void TdmPedido::LoadReferenceData(bool force)
{
    // The tables only change with a data update, which moves the validity
    // date; without a current store there is nothing to lose by reloading.
    const bool stale = !m_ref || !m_global.DataValidUntil.isValid() || m_ref->loadedAt < m_global.DataValidUntil
        || !m_hasOrder;
    // Reference tables reload when forced, when never loaded, when loaded before the current
    // validity date, or when no order is open.
    if (force || stale)
        m_ref.load();
}

QString TdmPedido::NextOrderNumber()
{
    return OrderNumber::next(m_db);
}

// ---------------------------------------------------------------- creating

void TdmPedido::CreateOrder(int storeId)
{
    // Any pending item edit is cancelled before the new order replaces the current one.
    m_items.CancelItem();
    // A kit chosen for another order is not this one's.
    m_kits.clear();
    m_kits.setIncomplete(false);
    Order order;
    order.PED_PEDPAL = NextOrderNumber();
    order.PED_MODDIG = QStringLiteral("1");
    order.PED_CLI_IDENTI = storeId;
    order.PED_STATUS = QStringLiteral("0");
    order.PED_SITDES = QStringLiteral("AGUARDANDO");
    m_hasOrder = false;
    loadCurrent(order, false);
    // Items, their extra rows and the running totals start empty for the new order.
    qryItePed.clear();
    qryIteMds.clear();
    totals = RunningTotals{};
    // As a first insert this sets the start date, origin and status "0". The header is marked
    // valid only when the payment term passes the restriction check.
    applySaveRules(/*firstInsert=*/true);

    // Without the store row, the half-built order is wiped and creation fails.
    if (!qryClient.store) {
        m_hasOrder = false;
        qryPedido = Order{};
        throw VeskError(QStringLiteral("O pedido não pode ser criado pois o cliente não foi encontrado"));
    }

    const StoreRow &store = *qryClient.store;
    // The store's defaults become both the order's header and the Current* copies. The first post
    // therefore sees no header change.
    CurrentPaymentTermId = qryPedido.PED_CPG_IDENTI = store.CTR_CPG_IDENTI;
    CurrentUnitId = qryPedido.PED_UNI_IDENTI = store.CTR_UNI_IDENTI;
    CurrentOrderType = qryPedido.PED_TIPPED = store.CTR_PED_TIPPED;
    CurrentValid = QStringLiteral("N");
    qryPedido.PED_CNPJ = store.CLI_CNPJ;
    CopyConfiguredFields();
    // Installation type "3" also copies the store's operator code and id into the order.
    if (m_global.InstallType == QLatin1String("3")) {
        qryPedido.PED_OPL_CODEXT = store.CTR_CODCLI;
        qryPedido.PED_OPL_IDENTI = store.CTR_OPL_IDENTI;
    }

    QString kept;
    // When the post is rejected for an invalid header, CheckHeader(false) is run and stops at the
    // first unusable field. A rejected payment term is ignored here. Any other error is kept and
    // rethrown only after totals and shortages are loaded.
    try {
        PostOrder();
    } catch (const EPedidoInvalido &) {
        try {
            CheckHeader(false);
        } catch (const ECondicaoInvalida &) {
        } catch (const VeskError &e) {
            kept = FailureLog::shown(e);
        }
    }
    RefreshTotals(false);
    loadShortages();
    if (!kept.isEmpty())
        throw VeskError(kept);
    LoadApplicableMethods();
    // Outside batch runs, an existing product list loses its screen filters for the new order.
    if (!m_modes.BatchMode && m_orderList.list())
        m_orderList.ClearScreenFilters(true);
}

// ---------------------------------------------------------------- opening

void TdmPedido::copyHeaderToContext()
{
    CurrentPaymentTermId = qryPedido.PED_CPG_IDENTI;
    // The Current* copies are what onHeaderChange compares against. After opening, the stored
    // header therefore counts as unchanged.
    CurrentUnitId = qryPedido.PED_UNI_IDENTI;
    CurrentOrderType = qryPedido.PED_TIPPED;
    CurrentAdjustPercent = qryPedido.PED_AJTPER;
    CurrentValid = qryPedido.PED_VALIDO;
}

// Finds the order and runs openCurrentOrder inside a transaction. After a failure, an order that
// exists in the database is located again and its header, totals and items are reloaded, so the
// engine shows the stored order before the exception goes on.
void TdmPedido::OpenOrder(const QString &number, bool reopen)
{
    m_kits.clear();
    m_kits.setIncomplete(false);
    if (!locate(number))
        throw VeskError(QStringLiteral("Pedido %1 não foi encontrado e não poderá ser alterado").arg(number));
    // Opening may rewrite the order (state, prices, totals): all of it or
    // none, and after a failure the engine shows what the database holds.
    const bool inDb = m_orderInDb;
    try {
        Sql::Transaction tx(m_db);
        openCurrentOrder(reopen);
        tx.commit();
        // The list is made for the order once its changes are written.
        if (tx.owns() && !IsOrderLocked() && !m_modes.BatchMode && !m_listQuiet) {
            m_listStale = false;
            m_orderList.ClearScreenFilters(false);
            BuildProductList();
            SyncListWithItems();
        }
    } catch (...) {
        if (inDb) {
            m_hasOrder = false;
            if (locate(number)) {
                copyHeaderToContext();
                RefreshTotals(false);
                reopenItems();
            }
        }
        throw;
    }
}

// An order with status "0" is repriced and posted. Status "1", or any status below "4" when
// reopening, goes back to "0" with its end date cleared, is checked, posted, repriced and posted
// again. Other unlocked statuses only get CheckHeader(true), which replaces unusable values with
// the first ones available.
void TdmPedido::openCurrentOrder(bool reopen)
{
    copyHeaderToContext();
    RefreshTotals(false);
    reopenItems();

    const QString status = qryPedido.PED_STATUS;
    if (!IsOrderLocked() || reopen) {
        LoadApplicableMethods();
        if (status == QLatin1String("0")) {
            RecalculateOrder();
            PostOrder();
        } else if (status == QLatin1String("1") || (reopen && status < QLatin1String("4"))) {
            qryPedido.PED_STATUS = QStringLiteral("0");
            qryPedido.PED_DATFIM.clear();
            try {
                CheckHeader(false);
                PostOrder();
                RecalculateOrder();
                RefreshTotals(false);
                PostOrder();
            } catch (const EPedidoInvalido &) {
                // The header is asked for again on the order screen; the
                // new state is saved by the post that makes it valid.
            } catch (const ECondicaoInvalida &) {
            }
        } else if (!IsOrderLocked()) {
            CheckHeader(true);
        }
    }
    loadShortages();
}

// ---------------------------------------------------------------- header

QString TdmPedido::unitCodeOf(int unitId) const
{
    // Uses the order's stored code when it belongs to this unit. Otherwise the unit table is
    // queried, and the id as text is used when no code is found.
    if (!qryPedido.PED_UNI_CODEXT.isEmpty() && qryPedido.PED_UNI_IDENTI == unitId)
        return qryPedido.PED_UNI_CODEXT;
    const QVariant code = Sql::scalar(m_db, QStringLiteral("SELECT UNI_CODEXT FROM TPD_UNIDAD WHERE UNI_IDENTI = ?"), {unitId});
    return code.isValid() && !code.toString().isEmpty() ? code.toString() : QString::number(unitId);
}

void TdmPedido::CheckHeader(bool complete)
{
    const QString storeCode = qryClient.store ? qryClient.store->CLI_CODEXT : QString();
    // With complete false, a unit or order type that is set but unusable throws. An unset one (0
    // or empty) is replaced by the first available even then. An unusable payment term throws
    // whenever the check is strict.
    const bool strict = !complete;

    if (!qryClient.unitOf(qryPedido.PED_UNI_IDENTI)) {
        if (qryClient.units.empty())
            throw EPedidoInvalido(QStringLiteral("Nenhuma unidade foi encontrada para a loja %1").arg(storeCode));
        if (strict && qryPedido.PED_UNI_IDENTI != 0)
            throw EPedidoInvalido(QStringLiteral("Unidade %1 não é válida para a loja %2")
                                      .arg(unitCodeOf(qryPedido.PED_UNI_IDENTI), storeCode));
        // The store's first unit replaces an unknown or unset unit, along with its code and
        // logistics fields.
        const StoreUnitRow &first = qryClient.units.front();
        qryPedido.PED_UNI_IDENTI = first.CUN_UNI_IDENTI;
        qryPedido.PED_UNI_CODEXT = first.CUN_UNI_CODEXT;
        qryPedido.PED_UNI_UNILOG = first.CUN_UNI_UNILOG;
        qryPedido.PED_UNI_EXTLOG = first.CUN_UNI_EXTLOG;
    }

    if (!m_ref->orderTypeOf(qryPedido.PED_TIPPED)) {
        if (m_ref->orderTypes.empty())
            throw EPedidoInvalido(QStringLiteral("Nenhum tipo de pedido foi encontrada para a loja %1").arg(storeCode));
        if (strict && !qryPedido.PED_TIPPED.isEmpty())
            throw EPedidoInvalido(QStringLiteral("Tipo de pedido %1 não é válida para a loja %2")
                                      .arg(qryPedido.PED_TIPPED, storeCode));
        qryPedido.PED_TIPPED = m_ref->orderTypes.front().DPA_IDENTI;
    }

    // A term missing from the catalogue is as unusable as a restricted one.
    const PricingContext ctx = pricingContext(false);
    const bool known = m_ref->paymentTermOf(qryPedido.PED_CPG_IDENTI) != nullptr;
    const RuleAnswer term = m_rules->CheckPaymentTermRestrictions(*m_ref, ctx, qryPedido.PED_CPG_IDENTI, QStringLiteral("C"));
    if (!known || !term.allowed) {
        if (strict)
            throw ECondicaoInvalida(QStringLiteral("Condição %1 não é válida para a loja %2, nessa configuração de pedido.")
                                        .arg(qryPedido.PED_CPG_CODEXT, storeCode));
        // When no term is allowed, the unusable one stays in place.
        const std::vector<PaymentTermRow> allowed = LoadAllowedPaymentTerms();
        if (!allowed.empty()) {
            qryPedido.PED_CPG_IDENTI = allowed.front().CPG_IDENTI;
            qryPedido.PED_CPG_CODEXT = allowed.front().CPG_CODEXT;
        }
    }
}

std::vector<PaymentTermRow> TdmPedido::LoadAllowedPaymentTerms() const
{
    return m_rules->LoadAllowedPaymentTerms(*m_ref, pricingContext(false)).terms;
}

void TdmPedido::reportRuleError(const QString &error) const
{
    // A rule whose restriction cannot be read is logged; the person at the
    // desk sees it too, but not once per item of a batch.
    try {
        // A failure to write the log is swallowed, so reporting a rule error never throws from
        // inside a rule.
        TLogFile().WriteLog(error);
    } catch (const VeskError &) {
    }
    if (m_modes.Interactive && !m_modes.BatchMode && !m_quietRuleErrors)
        m_ui.error(error);
}

// Does nothing when the order cannot be edited. Otherwise it sets the header, posts it and, when
// asked, saves it as the store's default. Any error is shown in interactive mode and rethrown.
void TdmPedido::ApplyHeader(int unitId, const QString &orderType, int paymentTermId, bool saveAsDefault)
{
    try {
        if (!checkOrderEditable(false))
            return;
        qryPedido.PED_UNI_IDENTI = unitId;
        qryPedido.PED_TIPPED = orderType;
        qryPedido.PED_CPG_IDENTI = paymentTermId;
        if (const PaymentTermRow *t = m_ref->paymentTermOf(paymentTermId))
            qryPedido.PED_CPG_CODEXT = t->CPG_CODEXT;
        PostOrder();
        if (saveAsDefault)
            SaveStoreDefaults(unitId, orderType, paymentTermId);
    } catch (const VeskError &e) {
        if (m_modes.Interactive)
            m_ui.error(FailureLog::shown(e));
        throw;
    }
}

void TdmPedido::SaveStoreDefaults(int unitId, const QString &orderType, int paymentTermId)
{
    try {
        // With installation type "1", only this store's control rows change. Otherwise the code is
        // "0" and the `? = '0'` test makes the update reach every row.
        const QString code = m_global.InstallType == QLatin1String("1") && qryClient.store
            ? qryClient.store->CLI_CODEXT : QStringLiteral("0");
        Sql::Transaction tx(m_db);
        Sql::exec(m_db, QStringLiteral(
            "UPDATE TPD_CONTRO SET CTR_UNI_IDENTI = ?, CTR_PED_TIPPED = ?, CTR_CPG_IDENTI = ? "
            "WHERE CTR_CODCLI = ? OR ? = '0'"),
            {unitId, orderType, paymentTermId, code, code});
        tx.commit();
        // Store data are reloaded, so the new defaults are read from the database.
        loadStore(qryPedido.PED_CLI_IDENTI);
    } catch (const VeskError &e) {
        if (m_modes.Interactive)
            m_ui.error(QStringLiteral("Erro ao definir padrões (") + FailureLog::shown(e) + u')');
    }
}

// Lists the terms allowed for a unit and order type by posting them briefly in batch mode, then
// posting the old header back. Post errors are ignored both times. When nothing differs, no post
// is made.
std::vector<PaymentTermRow> TdmPedido::ProbePaymentTerms(int unitId, const QString &orderType)
{
    ModeScope batch(*this, m_modes.batch());
    const int oldUnit = qryPedido.PED_UNI_IDENTI;
    const QString oldType = qryPedido.PED_TIPPED;
    auto tryPost = [this] {
        try {
            PostOrder();
        } catch (const VeskError &) {
        }
    };
    const bool differs = unitId != oldUnit || orderType != oldType;
    if (differs) {
        qryPedido.PED_UNI_IDENTI = unitId;
        qryPedido.PED_TIPPED = orderType;
        tryPost();
    }
    std::vector<PaymentTermRow> allowed = LoadAllowedPaymentTerms();
    if (differs) {
        qryPedido.PED_UNI_IDENTI = oldUnit;
        qryPedido.PED_TIPPED = oldType;
        tryPost();
    }
    // Records the store, unit and type the terms were probed for, for example "12/3/A".
    // SaveOrDiscardOrder clears it after a post.
    m_paymentTermKey = QStringLiteral("%1/%2/%3").arg(qryPedido.PED_CLI_IDENTI).arg(unitId).arg(orderType);
    return allowed;
}

// ---------------------------------------------------------------- saving the order row

bool TdmPedido::checkOrderEditable(bool forItem)
{
    // Refuses without a message when no order is open, when the order is locked (items always, the
    // header unless sent), or when an item is edited under a header that is not valid. Only
    // outdated data are reported.
    if (!m_hasOrder)
        return false;
    // Sent orders ("3") may still be reopened; their items stay as sent.
    if (IsOrderLocked() && (forItem || !IsOrderSent()))
        return false;
    if (forItem && qryPedido.PED_VALIDO != QLatin1String("S"))
        return false;
    if (!dataUpToDate()) {
        notify(QStringLiteral("Base de dados desatualizada, faça atualização da base para editar o pedido."));
        return false;
    }
    return true;
}

void TdmPedido::validateHeader()
{
    // Each part of the header is checked against the store and reference data, and its codes are
    // filled in. The first failure throws EPedidoInvalido.
    const StoreUnitRow *unit = qryClient.unitOf(qryPedido.PED_UNI_IDENTI);
    // While orders are being reloaded, an unknown unit falls back to the store's first unit
    // instead of failing.
    if (!unit && m_global.OrderReloading && !qryClient.units.empty())
        unit = &qryClient.units.front();
    if (!unit)
        throw EPedidoInvalido(QStringLiteral("Unidade não encontrada ou indisponivel"));
    qryPedido.PED_UNI_CODEXT = unit->CUN_UNI_CODEXT;
    qryPedido.PED_UNI_UNILOG = unit->CUN_UNI_UNILOG;
    qryPedido.PED_UNI_EXTLOG = unit->CUN_UNI_EXTLOG;

    if (!m_ref->orderTypeOf(qryPedido.PED_TIPPED)) {
        qryPedido.PED_TIPPED.clear();
        throw EPedidoInvalido(QStringLiteral("Tipo de pedido  %1 inválido ou indisponivel").arg(qryPedido.PED_TIPPED));
    }
    const PaymentTermRow *term = m_ref->paymentTermOf(qryPedido.PED_CPG_IDENTI);
    if (!term)
        throw EPedidoInvalido(QStringLiteral("Condição %1 não encontrada").arg(qryPedido.PED_CPG_CODEXT));
    qryPedido.PED_CPG_CODEXT = term->CPG_CODEXT;

    // Reloading skips the term restriction check and marks the header valid.
    if (m_global.OrderReloading) {
        qryPedido.PED_VALIDO = QStringLiteral("S");
        return;
    }
    if (!m_rules->CheckPaymentTermRestrictions(*m_ref, pricingContext(false), qryPedido.PED_CPG_IDENTI, QStringLiteral("C")).allowed)
        throw EPedidoInvalido(QStringLiteral("Condição %1 inválida ou indisponível").arg(qryPedido.PED_CPG_CODEXT));
    qryPedido.PED_VALIDO = QStringLiteral("S");
}

// Compares the order with the Current* copies. HeaderChanged reflects unit, type or term only,
// while the adjust percent and validity also count as a change here.
void TdmPedido::onHeaderChange()
{
    const bool headerDiffers = qryPedido.PED_UNI_IDENTI != CurrentUnitId || qryPedido.PED_TIPPED != CurrentOrderType
        || qryPedido.PED_CPG_IDENTI != CurrentPaymentTermId;
    const bool differs = headerDiffers || qryPedido.PED_AJTPER != CurrentAdjustPercent
        || qryPedido.PED_VALIDO != CurrentValid;
    m_global.HeaderChanged = headerDiffers;
    // The first post of an order also makes its product list.
    const bool noList = !m_orderList.list() && !m_ref->products.empty();
    if (!differs && !noList)
        return;
    CurrentUnitId = qryPedido.PED_UNI_IDENTI;
    CurrentPaymentTermId = qryPedido.PED_CPG_IDENTI;
    CurrentOrderType = qryPedido.PED_TIPPED;
    CurrentAdjustPercent = qryPedido.PED_AJTPER;
    // In batch mode the copies are updated, but validity, methods, the list and prices are left
    // alone.
    if (m_modes.BatchMode)
        return;
    CurrentValid = qryPedido.PED_VALIDO;
    LoadApplicableMethods();
    m_listStale = true;
    // Existing items are repriced for the new header. The list is only marked stale, for a later
    // rebuild.
    if (!qryItePed.empty())
        RecalculateOrder();
}

void TdmPedido::applyDeliveryDate()
{
    const StoreUnitRow *unit = qryClient.unitOf(qryPedido.PED_UNI_IDENTI);
    const QDateTime now = Now();
    // With no route hour for the unit, the route is cleared and the delivery date keeps its old
    // value, as it also does when no valid date comes back.
    qryPedido.PED_HORROT = unit ? unit->CRT_HORROT(now) : QString();
    if (qryPedido.PED_HORROT.isEmpty())
        return;
    const QDate date = ExpectedDelivery(now, qryPedido.PED_HORROT);
    if (date.isValid())
        qryPedido.PED_DATENT = DbDateTime::toText(date);
}

void TdmPedido::refreshDisplayFields()
{
    Order &o = qryPedido;
    o.PED_STATUS_DESRED = m_ref->statusNames.value(o.PED_STATUS);
    const StoreUnitRow *unit = qryClient.unitOf(o.PED_UNI_IDENTI);
    o.PED_UNI_DESRED = unit ? unit->UNI_DESRED : QString();
    o.PED_CLI_DESCRI = qryClient.store ? qryClient.store->CLI_CODEXT + QStringLiteral(" - ") + qryClient.store->CLI_RAZSOC
                                       : QString();
    const PaymentTermRow *term = m_ref->paymentTermOf(o.PED_CPG_IDENTI);
    o.PED_CPG_DESCRI = term ? term->CPG_DESCRI : QString();
    const OrderTypeRow *type = m_ref->orderTypeOf(o.PED_TIPPED);
    // The type label is the id, a dash and the short name, cut to 20 characters.
    o.PED_TIPPED_DESRED = type ? (type->DPA_IDENTI + u'-' + type->DPA_DESRED).left(20) : QString();
}

void TdmPedido::applySaveRules(bool firstInsert)
{
    // Validity starts at "N" and becomes "S" only when validateHeader, or the first-insert term
    // check, passes. Outside PREPEDIDO an invalid header aborts the save. In PREPEDIDO the save
    // goes on with "N".
    qryPedido.PED_VALIDO = QStringLiteral("N");
    if (!firstInsert) {
        try {
            validateHeader();
        } catch (const EPedidoInvalido &) {
            if (OrderMode != QLatin1String("PREPEDIDO"))
                throw;
        }
        onHeaderChange();
    } else if (m_rules->CheckPaymentTermRestrictions(*m_ref, pricingContext(false), qryPedido.PED_CPG_IDENTI,
                                                     QStringLiteral("C")).allowed) {
        qryPedido.PED_VALIDO = QStringLiteral("S");
    }
    applyDeliveryDate();
    // Status "2" stamps the end date on every save.
    if (qryPedido.PED_STATUS == QLatin1String("2"))
        qryPedido.PED_DATFIM = DbDateTime::nowText();
    // A kit order takes the kit chosen on its screen until it has both the
    // kit and its term; without a choice the kit it has stays.
    const bool kitOrder = OrderMode == QLatin1String("PREPEDIDO") || qryPedido.PED_KCB_IDENTI >= 1;
    if (kitOrder && (qryPedido.PED_KCB_IDENTI == 0 || qryPedido.PED_KCP_IDENTI == 0) && m_kits.kit() != 0) {
        qryPedido.PED_KCB_IDENTI = m_kits.kit();
        qryPedido.PED_KCP_IDENTI = m_kits.term();
    }
    // The totals come from RunningTotals, already rounded to the cent.
    qryPedido.PED_QTDITE = totals.ItemCount;
    qryPedido.PED_TOTBRT = totals.TotalGross;
    qryPedido.PED_TOTDES = totals.TotalDiscount;
    qryPedido.PED_TOTLIQ = totals.TotalNet;
    qryPedido.PED_TOTREP = totals.TotalPassOn;
    qryPedido.PED_SLDFLX = totals.TotalFlex;
    qryPedido.PED_DATALT = DbDateTime::nowText();
    qryPedido.PED_USUALT = m_global.UserId;
    // A first insert sets the start date, the not-imported flag, the origin (OPL for installation
    // type 3, KIT for kit orders, B2B otherwise) and status "0".
    if (firstInsert) {
        qryPedido.PED_DATINI = DbDateTime::nowText();
        qryPedido.PED_PEDIMP = QStringLiteral("N");
        if (m_global.InstallType == QLatin1String("3"))
            qryPedido.PED_ORIGEM = QStringLiteral("OPL");
        else if (OrderMode == QLatin1String("PREPEDIDO") || qryPedido.PED_KCB_IDENTI >= 1)
            qryPedido.PED_ORIGEM = QStringLiteral("KIT");
        else
            qryPedido.PED_ORIGEM = QStringLiteral("B2B");
        qryPedido.PED_STATUS = QStringLiteral("0");
    }
    refreshDisplayFields();
}

void TdmPedido::PostOrder()
{
    // Past sending ("4" and above) the order is no longer ours to change:
    // like any edit of its row, a post leaves it as it is.
    if (!m_hasOrder || (IsOrderLocked() && !IsOrderSent()))
        return;
    // A header change reprices and rewrites every item before the row is
    // written: the items and the header they were priced for are kept
    // together or not at all.
    const Saved before = save();
    try {
        Sql::Transaction tx(m_db);
        applySaveRules(/*firstInsert=*/false);
        // An order row without items waits in memory for its first item.
        if (qryPedido.PED_QTDITE > 0)
            writeOrderRow();
        tx.commit();
        if (tx.owns())
            rebuildListAfterPost();
    } catch (const EPedidoInvalido &) {
        // Nothing was written; the row keeps the header for the dialog.
        throw;
    } catch (...) {
        // Any other failure puts the engine snapshot back. EPedidoInvalido, caught above, is
        // rethrown without a restore, so the header stays as entered.
        restore(before);
        throw;
    }
}

// ---------------------------------------------------------------- discarding and deleting

void TdmPedido::SaveOrDiscardOrder()
{
    // An order with items is posted. One without items is deleted from the database and the engine
    // is emptied. Any error is swallowed.
    if (!m_hasOrder)
        return;
    m_items.CancelItem();
    try {
        if (totals.ItemCount != 0) {
            PostOrder();
            m_paymentTermKey.clear();
            return;
        }
        Sql::Transaction tx(m_db);
        deleteOrderRows(qryPedido.PED_PEDPAL);
        tx.commit();
        m_hasOrder = false;
        m_orderInDb = false;
        qryPedido = Order{};
        qryItePed.clear();
        qryIteMds.clear();
    } catch (const VeskError &) {
        // Closing the screen must not fail; the order stays as it was.
    }
}

void TdmPedido::DeleteOrder(const QString &number)
{
    deleteOrder(number, true);
}

// Loads the order from the database and refuses locked ones. When asked, it offers to give
// shortage-born quantities back, then deletes everything in one transaction.
void TdmPedido::deleteOrder(const QString &number, bool giveShortagesBack)
{
    const std::optional<Order> order = loadOrder(number);
    if (!order)
        throw VeskError(QStringLiteral("Pedido %1 não foi encontrado e não poderá ser excluído").arg(number));
    if (order->IsOrderLocked())
        throw VeskError(QStringLiteral("Pedido %1 não pode ser excluído").arg(number));

    // Only items with a shortage quantity can go back to the list.
    std::vector<OrderItem> fromShortages;
    if (giveShortagesBack)
        for (const OrderItem &item : loadItems(number))
            if (item.ITP_COMFAL > 0)
                fromShortages.push_back(item);
    // Without a person at the screen, the quantities are given back without asking.
    const bool giveBack = !fromShortages.empty()
        && (!m_modes.Interactive
            || m_ui.question(QStringLiteral("O pedido contem itens das faltas, deseja voltar esses itens a lista de faltas?"), true));

    Sql::Transaction tx(m_db);
    if (giveBack)
        for (const OrderItem &item : fromShortages)
            returnToShortages(order->PED_CLI_IDENTI, item);
    deleteOrderRows(number);
    tx.commit();
    // The engine is emptied, totals included, only when the deleted order is the current one.
    if (m_hasOrder && qryPedido.PED_PEDPAL == number) {
        m_hasOrder = false;
        m_orderInDb = false;
        qryPedido = Order{};
        qryItePed.clear();
        qryIteMds.clear();
        totals = RunningTotals{};
    }
}

// ---------------------------------------------------------------- transfer

QString TdmPedido::TransferItems(const QString &source, const QString &target, bool deleteSource)
{
    // Copies the source's items into the target, or into a new order for a chosen store when the
    // target is empty, and then deletes the source if asked. It returns the report text, or an
    // empty string when the run stops early.
    const std::optional<Order> src = loadOrder(source);
    if (!src) {
        notify(QStringLiteral("Pedido %1 origem não encontrado").arg(source));
        return {};
    }
    // Adding an order's items to itself would double them, and deleting the
    // source would then delete the target with everything in it.
    if (target == source) {
        notify(QStringLiteral("Pedido %1 destino não pode ser o próprio pedido origem.").arg(target));
        return {};
    }
    int storeId = src->PED_CLI_IDENTI;
    if (target.isEmpty()) {
        QStringList names;
        QList<int> ids;
        QSqlQuery q = Sql::exec(m_db, QStringLiteral("SELECT CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC FROM TPD_CLIENT ORDER BY CLI_IDENTI"));
        while (q.next()) {
            ids << q.value(0).toInt();
            names << q.value(1).toString() + QStringLiteral(" - ") + q.value(2).toString();
        }
        if (ids.isEmpty())
            throw VeskError(QStringLiteral("Não foram carregados os dados de nenhuma loja no sistema, clique \"Enviar e Receber\" "
                                           "ou entre em contato com a distribuidora."));
        // When a callback is set, it chooses the store. Otherwise a pick list opens at the
        // source's store. With one store, the source's store is used. A negative pick, or a
        // callback result of 0 or less, cancels.
        if (ids.size() >= 2 && ChooseTransferStore) {
            const int chosen = ChooseTransferStore(storeId);
            if (chosen <= 0)
                return {};
            storeId = chosen;
        } else if (ids.size() >= 2) {
            const int chosen = m_ui.pick(QStringLiteral("Selecione uma loja"), names, qMax(0, ids.indexOf(storeId)));
            if (chosen < 0)
                return {};
            storeId = ids.at(chosen);
        }
    }

    // Source items are read before the target is opened, so they are the stored values.
    const std::vector<OrderItem> sourceItems = loadItems(source);
    QString targetNumber = target;
    if (!targetNumber.isEmpty()) {
        if (!loadOrder(targetNumber)) {
            notify(QStringLiteral("Pedido %1 destino não encontrado.").arg(targetNumber));
            return {};
        }
    } else {
        // The new order is created silently and given the source's header. An invalid header is
        // accepted here, and the order still gets its number.
        ModeScope silent(*this, m_modes.silent());
        CreateOrder(storeId);
        qryPedido.PED_UNI_IDENTI = src->PED_UNI_IDENTI;
        qryPedido.PED_TIPPED = src->PED_TIPPED;
        qryPedido.PED_CPG_IDENTI = src->PED_CPG_IDENTI;
        qryPedido.PED_CPG_CODEXT = src->PED_CPG_CODEXT;
        try {
            PostOrder();
        } catch (const EPedidoInvalido &) {
        }
        targetNumber = qryPedido.PED_PEDPAL;
    }

    // The target is opened so its items can be edited through the normal item calls.
    OpenOrder(targetNumber, false);
    bool incomplete = false;
    QString failure;
    {
        ModeScope batch(*this, m_modes.batch());
        const int total = int(sourceItems.size());
        int done = 0;
        const Saved before = save();
        for (const OrderItem &from : sourceItems) {
            m_ui.progress(QStringLiteral("Transferindo itens..."), done++, total);
            const bool exists = findItem(from.ITP_PRO_IDENTI) != nullptr;
            // New items get the source's product code. Quantities add to what the target already
            // has, and shortage quantities move with them.
            bool ok = exists ? EditItem(from.ITP_PRO_IDENTI) : (InsertItem() && SetItemCode(from.ITP_PRO_CODEXT));
            if (ok) {
                editedItem()->ITP_COMFAL += from.ITP_COMFAL;
                ok = SetItemQuantity(editedItem()->ITP_QTDPED + from.ITP_QTDPED) && PostItem();
            }
            if (!ok) {
                CancelItem();
                // Any failed item keeps the source from being deleted.
                incomplete = true;
            }
        }
        m_ui.progress(QStringLiteral("Salvando itens transferidos..."), total, total);
        // The source is removed only when every item moved, removal was asked for and the source
        // is not locked.
        const bool removeSource = !incomplete && deleteSource && !src->IsOrderLocked();
        if (removeSource)
            m_ui.progress(QStringLiteral("Excluindo o pedido original..."), total, total);
        // The target's items and the removal of the source are one step:
        // a failure of either leaves both orders as they were, never the
        // items in both.
        try {
            Sql::Transaction tx(m_db);
            writeItemsBatch();
            if (removeSource) {
                ModeScope silent(*this, m_modes.silent());
                // The shortage quantities moved with the items into the
                // target: giving them back to the list as well would count
                // them twice.
                deleteOrder(source, false);
            }
            tx.commit();
        } catch (const VeskError &e) {
            restore(before);
            failure = FailureLog::shown(e);
        }
    }
    // The target is saved, or discarded if it ended up empty, and the source is then located
    // again.
    SaveOrDiscardOrder();
    locate(source);

    // After a failure, restore has already put the target's items back, so the report says no
    // order was changed.
    if (!failure.isEmpty()) {
        const QString report = QStringLiteral("Não foi possível transferir os itens: ") + failure
            + QStringLiteral("\rNenhum pedido foi alterado.");
        if (m_modes.Interactive)
            m_ui.error(report);
        return report;
    }
    QString report;
    if (incomplete && deleteSource)
        report = QStringLiteral("O pedido original %1 não será excluido pois alguns itens não puderam ser transferidos.").arg(source);
    else if (incomplete)
        report = QStringLiteral("Alguns intens não puderam ser transferidos.");
    else
        report = QStringLiteral("Itens transferidos com sucesso.");
    notify(report);
    return report;
}

// ---------------------------------------------------------------- configured fields

namespace {

// Columns that configuration rows may read. Names outside these lists
// (or naming keys) are skipped, so no text from the data reaches SQL.
const QStringList &storeColumns()
{
    static const QStringList cols = {
        "CLI_CODEXT", "CLI_RAZSOC", "CLI_ENDERE", "CLI_BAIRRO", "CLI_CIDADE", "CLI_UNIFED", "CLI_CEP", "CLI_TELEFO",
        "CLI_E_MAIL", "CLI_CNPJ", "CLI_INSEST", "CLI_LISPRE", "CLI_MOTRES", "CLI_CONENT", "CLI_TIPTRA", "CLI_GRPPRC",
        "CLI_ZNTRIB", "CLI_GRPCLI", "CLI_GRPDES", "CLI_GRPCON", "CLI_PAIS", "CLI_AREA", "CLI_CATEG1", "CLI_CATEG2",
        "CLI_CATEG3", "CLI_CATEG4", "CLI_CATEG5", "CLI_STATUS", "CLI_REP_IDENTI", "CLI_REP_CODEXT", "CLI_REGTRB",
        "CLI_MULREP", "CLI_SITREG", "CLI_FILAUT", "CLI_FARPOP", "CLI_CATREP", "CLI_EMP_IDENTI"};
    return cols;
}

const QStringList &productColumns()
{
    static const QStringList cols = {
        "PRO_CODEXT", "PRO_DESCRI", "PRO_DESDET", "PRO_CODBAR", "PRO_CODREF", "PRO_SIGPOR", "PRO_FOR_IDENTI",
        "PRO_EMBVEN", "PRO_QTDEMB", "PRO_QTDMAX", "PRO_SITPRO", "PRO_SITREG", "PRO_CLAFIS", "PRO_SITFIS",
        "PRO_GRPITE", "PRO_ALQIPI", "PRO_BASIPI", "PRO_PTAIPI", "PRO_FARCON", "PRO_FARPOP", "PRO_FILAUT", "PRO_FLXAUT"};
    return cols;
}

const QStringList &protectedTargets()
{
    static const QStringList cols = {"PED_PEDPAL", "PED_STATUS", "PED_CLI_IDENTI", "ITP_PED_PEDPAL", "ITP_PRO_IDENTI"};
    return cols;
}

// A text read from the data, written into a typed column: numbers accept
// either decimal separator.
QVariant typedValue(const QString &text, bool real)
{
    // Text columns take the text as it is. For real columns, "1,5" and "1.5" both give 1.5, while
    // unparsable or infinite text gives an invalid QVariant.
    if (!real)
        return text;
    QString t = text.trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && std::isfinite(d) ? QVariant(d) : QVariant();
}

} // namespace

// Each configuration row copies one whitelisted store or product column into an order or item
// column. Rows for an item are skipped when no item is given, and product rows are skipped when
// productId is 0. A row that throws is skipped alone.
void TdmPedido::CopyConfiguredFields(OrderItem *item, int productId)
{
    for (const FieldCopyRow &row : m_ref->fieldCopies) {
        try {
            const bool toOrder = row.CFC_NOMTAB == QLatin1String("TAT_PEDIDO");
            const bool toItem = row.CFC_NOMTAB == QLatin1String("TAT_ITEPED");
            const bool fromStore = row.CFC_TABPAD == QLatin1String("TAT_CLIENT");
            const bool fromProduct = row.CFC_TABPAD == QLatin1String("TAT_PRODUT");
            if ((!toOrder && !(toItem && item)) || (!fromStore && !(fromProduct && productId != 0)))
                continue;
            const QString source = row.CFC_CAMPAD.trimmed().toUpper();
            const QString targetCol = row.CFC_NOMCAM.trimmed().toUpper();
            // The source must be on its table's list and the target must not be a key column. Only
            // then is the name put into the SQL text.
            if (!(fromStore ? storeColumns() : productColumns()).contains(source) || protectedTargets().contains(targetCol))
                continue;
            const QVariant v = fromStore
                ? Sql::scalar(m_db, QStringLiteral("SELECT ") + source + QStringLiteral(" FROM TPD_CLIENT WHERE CLI_IDENTI = ?"),
                              {qryPedido.PED_CLI_IDENTI})
                : Sql::scalar(m_db, QStringLiteral("SELECT ") + source + QStringLiteral(" FROM TPD_PRODUT WHERE PRO_IDENTI = ?"),
                              {productId});
            const QString text = v.toString();
            if (toItem) {
                const bool real = OrderItem::isRealColumn(targetCol);
                const QVariant value = typedValue(text, real);
                // A real column whose text does not parse keeps its value.
                if (!real || value.isValid())
                    item->setValue(targetCol, value);
                continue;
            }
            // Matching is by column name across Order::columns(). An unparsable real value stops
            // the search and leaves the column unchanged.
            for (const auto &c : Order::columns()) {
                if (targetCol != QLatin1String(c.name))
                    continue;
                const bool real = std::holds_alternative<double Order::*>(c.member);
                const QVariant value = typedValue(text, real);
                if (real && !value.isValid())
                    break;
                RowBinding::set(qryPedido, c, value);
            }
        } catch (const VeskError &) {
            // A row that cannot be copied is skipped.
        }
    }
}

// ---------------------------------------------------------------- pricing

PricingContext TdmPedido::pricingContext(bool inserting) const
{
    // The context points at the engine's own order, store, unit and permits. It is valid only
    // while those engine members stay unchanged.
    PricingContext ctx;
    ctx.order = &qryPedido;
    ctx.store = qryClient.store ? &*qryClient.store : nullptr;
    ctx.unit = qryClient.unitOf(qryPedido.PED_UNI_IDENTI);
    ctx.storePermits = &qryClient.permits;
    ctx.OrderMode = OrderMode;
    ctx.HeaderChanged = m_global.HeaderChanged;
    ctx.InstallType = m_global.InstallType;
    ctx.inserting = inserting;
    ctx.kitScreenKit = m_kits.kit();
    ctx.orderMethods = &orderMethods(ctx);
    return ctx;
}

void TdmPedido::RecalculateItem(OrderItem &item, bool inserting, DiscountMemory *memory)
{
    PricingContext ctx = pricingContext(inserting);
    // Item pricing alone gets the kit's incomplete flag.
    ctx.kitIncomplete = m_kits.incompleteFlag();
    ItemPricing(*m_ref, *m_rules).RecalculateItem(item, ctx, memory);
}

// In batch mode, reprices every item with a positive quantity and deletes those with zero or less.
// All items are then written in one batch and HeaderChanged is cleared, including when an error
// escapes.
void TdmPedido::RecalculateOrder()
{
    ModeScope batch(*this, m_modes.batch());
    const int total = int(qryItePed.size());
    if (m_modes.Interactive)
        m_ui.progress(QStringLiteral("Recalculando pedido..."), 0, total);
    // Ids are taken first because editing and deleting change qryItePed during the loop, so each
    // id is looked up again.
    std::vector<int> products;
    for (const OrderItem &item : qryItePed)
        products.push_back(item.ITP_PRO_IDENTI);
    int done = 0;
    try {
        for (int productId : products) {
            const OrderItem *item = findItem(productId);
            if (!item)
                continue;
            if (item->ITP_QTDPED > 0) {
                if (EditItem(productId)) {
                    if (editedItem()->ITP_IFLAPL == 1)
                        editedItem()->ITP_IFLAPL = 0;
                    try {
                        m_items.repriceEdit();
                        if (!PostItem())
                            CancelItem();
                    } catch (const VeskError &) {
                        // The item keeps the values it had.
                        CancelItem();
                    }
                }
            } else {
                // Items with zero or negative quantity are removed silently.
                ModeScope silent(*this, m_modes.silent());
                DeleteItem(productId);
            }
            if (m_modes.Interactive)
                m_ui.progress(QStringLiteral("Recalculando pedido..."), ++done, total);
        }
    } catch (...) {
        // On an error that escapes, the pending edit is dropped, but the items already repriced
        // are still written.
        CancelItem();
        if (m_modes.Interactive)
            m_ui.progress(QStringLiteral("Aguarde, gravando pedido..."), total, total);
        writeItemsBatch();
        m_global.HeaderChanged = false;
        throw;
    }
    if (m_modes.Interactive)
        m_ui.progress(QStringLiteral("Aguarde, gravando pedido..."), total, total);
    writeItemsBatch();
    m_global.HeaderChanged = false;
}

void TdmPedido::BuildProductPriceTable()
{
    buildProductPriceTable(pricingContext(false));
}

void TdmPedido::BuildProductPriceTable(int storeId)
{
    // The engine's store data is pointed at the chosen store for this run
    // only, detached from the current order.
    const StoreData store = StoreData::Load(m_db, storeId);
    Order detached;
    detached.PED_CLI_IDENTI = storeId;
    PricingContext ctx = pricingContext(false);
    ctx.order = &detached;
    ctx.store = store.store ? &*store.store : nullptr;
    // The context has no unit and no order methods, only the chosen store and its permits.
    ctx.unit = nullptr;
    ctx.storePermits = &store.permits;
    ctx.orderMethods = nullptr;
    buildProductPriceTable(ctx);
}

void TdmPedido::buildProductPriceTable(const PricingContext &ctx)
{
    // Counts products priced so far. Progress is shown every 100 products, for example at 100 and
    // 200 of 250.
    m_priceTableDone = 0;
    const ItemPricing pricing(*m_ref, *m_rules);
    // The table is priced aside, outside any transaction (the screen shows
    // the count meanwhile), and then put in the place of the old one in one
    // transaction: other stations and a crash see the old table or the new
    // one, never part of it.
    struct PriceRow {
        int id;
        QString packing;
        double listPrice;
        double maximumPrice;
    };
    std::vector<PriceRow> rows;
    rows.reserve(m_ref->products.size());
    // Each product gets a list price and a maximum price at its sales packing.
    for (const ProductRow &p : m_ref->products) {
        OrderItem row;
        row.ITP_EMBVEN = p.PRO_EMBVEN();
        pricing.LoadBasePrice(row, ctx, p.PRO_IDENTI);
        rows.push_back({p.PRO_IDENTI, p.PRO_EMBVEN(), row.ITP_VLRTAB, row.ITP_PMAXIC});
        if (++m_priceTableDone % 100 == 0)
            m_ui.progress(QString(), m_priceTableDone, int(m_ref->products.size()));
    }
    Sql::Transaction tx(m_db);
    // The whole table is replaced. A failed prepare or insert throws DbError before the commit
    // below.
    Sql::exec(m_db, QStringLiteral("DELETE FROM TPD_PROPRE"));
    QSqlQuery insert(m_db);
    if (!insert.prepare(QStringLiteral("INSERT INTO TPD_PROPRE (PRO_IDENTI, PRO_EMBVEN, TBP_VLRTAB, TBP_PMAXIC) VALUES (?, ?, ?, ?)")))
        throw DbError(insert.lastError().text());
    for (const PriceRow &r : rows) {
        insert.bindValue(0, r.id);
        insert.bindValue(1, r.packing);
        insert.bindValue(2, r.listPrice);
        insert.bindValue(3, r.maximumPrice);
        if (!insert.exec())
            throw DbError(insert.lastError().text());
    }
    tx.commit();
}

} // namespace vesk
