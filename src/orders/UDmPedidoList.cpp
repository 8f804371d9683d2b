// The product list of the order screen: building it from the catalogue or
// its cache file (ProductCatalogue), the smart search, its filters, the per-row prices and how
// it follows the order's items; and the discount methods that apply to the
// order.
#include "orders/OrderList.h"

#include "orders/UDmPedido.h"

#include "common/DbDateTime.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "orders/FlagScope.h"
#include "rules/RoundPrice.h"

#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTime>

namespace vesk {

OrderList::OrderList(TdmPedido &engine, QSqlDatabase db, TGlobal &global, Interaction &ui)
    : m_engine(engine), m_db(std::move(db)), m_global(global), m_ui(ui), m_catalogue(m_db, m_global)
{
}

// Progress is reported only in interactive mode; otherwise an empty function is passed. A null
// search reads the whole catalogue, and a text narrows the read to that search.
std::unique_ptr<ProductList> OrderList::readCatalogue(const QString *search)
{
    std::function<void(int, int)> progress;
    if (m_engine.m_modes.Interactive)
        progress = [this](int read, int total) {
            m_ui.progress(QStringLiteral("Por favor aguarde, preparando o sistema..."), read, total);
        };
    return m_catalogue.read(m_engine.m_ref, search, progress);
}

void OrderList::DiscardSearchCaches()
{
    m_catalogue.discardSearchFiles();
}

void OrderList::DiscardOrderCache()
{
    m_catalogue.discardBeforeSearchFile();
}

// preferFile tries the cache file before the catalogue. showNotice decides whether the loading
// message is shown while that file is read.
void OrderList::prepareList(bool preferFile, bool showNotice)
{
    // Filters that the screen set (similar products, supplier) go with the
    // list that is replaced.
    const ProductListStamp stamp = m_catalogue.stamp(m_engine.m_ref);
    // Without the database's id a file cannot be told from another
    // database's: the list is made from the catalogue and kept in memory.
    const QString path = stamp.databaseId.isEmpty() ? QString() : m_catalogue.path(ProductCatalogue::File::Whole);
    std::unique_ptr<ProductList> list;
    if (preferFile && !path.isEmpty()) {
        if (showNotice && m_engine.m_modes.Interactive)
            m_ui.progress(QStringLiteral("Aguarde enquanto a lista de produtos é carregada..."), 0, 0);
        // The list being replaced goes first: the new one is read into the
        // memory it leaves, still in the processor's cache. A damaged,
        // foreign or stale file is no error: the list is built again from
        // the catalogue and the file replaced.
        m_list.reset();
        list = ProductList::load(path, stamp);
    }
    // Reached when there is no usable path, file reading was not asked for, or load returned
    // nothing. The list is read from the catalogue and saved only when a path exists.
    if (!list) {
        list = readCatalogue(nullptr);
        if (!path.isEmpty()) {
            if (m_engine.m_modes.Interactive)
                m_ui.progress(QStringLiteral("Aguarde, salvando dados do sistema..."), 0, 0);
            list->save(path, stamp);
        }
        if (m_engine.m_modes.Interactive)
            m_ui.progress(QStringLiteral("Por favor aguarde, preparando o sistema..."), 1, 1);
    }
    m_list = std::move(list);
    // The build time is taken from the engine's Now, not the system clock.
    ListBuiltAt = m_engine.Now();
    ApplyListFilter();
}

void OrderList::BuildProductList()
{
    // An empty catalogue has no list to show.
    if (m_engine.m_ref->products.empty())
        return;
    prepareList(true, false);
}

void OrderList::ReloadProductList()
{
    if (m_engine.m_ref->products.empty())
        return;
    prepareList(true, true);
}

// The text is trimmed before the search. Earlier search files are discarded, and the list on
// screen is saved as the before-search file. The result is read from the catalogue, saved as the
// search file, then filtered and synced with the order's items.
void OrderList::SearchProductList(const QString &text)
{
    const QString t = text.trimmed();
    if (m_engine.m_modes.Interactive)
        m_ui.progress(QStringLiteral("Aguarde, carregando lista de produtos..."), 0, 0);
    DiscardSearchCaches();
    const ProductListStamp stamp = m_catalogue.stamp(m_engine.m_ref);
    const QString before = m_catalogue.path(ProductCatalogue::File::BeforeSearch);
    if (m_list && !before.isEmpty())
        m_list->save(before, stamp, true);
    m_list = readCatalogue(&t);
    const QString found = m_catalogue.path(ProductCatalogue::File::Search);
    if (!found.isEmpty())
        m_list->save(found, stamp);
    ApplyListFilter();
    SyncListWithItems();
    if (m_engine.m_modes.Interactive)
        m_ui.progress(QStringLiteral("Aguarde, carregando lista de produtos..."), 1, 1);
}

// Returns an SQL condition on the unit's status column. For example, a unit with CUN_UNI_COLLOG 3
// gives "PRO_SITP3 <> 'S' ", and a store without the order's unit gives PRO_SITP0. The result is
// empty when inactive products are shown.
QString OrderList::UnitFilter() const
{
    if (m_global.ShowInactive)
        return {};
    const StoreUnitRow *unit = m_engine.qryClient.unitOf(m_engine.qryPedido.PED_UNI_IDENTI);
    return QStringLiteral("PRO_SITP%1 <> 'S' ").arg(unit ? unit->CUN_UNI_COLLOG : 0);
}

void OrderList::ApplyListFilter()
{
    if (!m_list)
        return;
    ProductListFilter f;
    // Both "on" flags are cleared on every call and set again only when a request is pending. A
    // call with no request therefore turns both filters off.
    PromotionFilterOn = LaunchFilterOn = false;
    if (PromotionRequest || LaunchRequest) {
        // Old marks are cleared before marking again. When both requests are pending, launch marks
        // overwrite promotion marks on shared products, and the filter keeps mark 'S'.
        for (int i = 0; i < m_list->rowCount(); ++i)
            m_list->state(i).promotionMark = 0;
        if (PromotionRequest) {
            MarkListedProducts(QStringLiteral("P"));
            PromotionFilterOn = true;
        }
        if (LaunchRequest) {
            MarkListedProducts(QStringLiteral("L"));
            LaunchFilterOn = true;
        }
        f.mark = PromotionRequest ? 'S' : 'L';
    }
    if (!m_global.ShowInactive) {
        const StoreUnitRow *unit = m_engine.qryClient.unitOf(m_engine.qryPedido.PED_UNI_IDENTI);
        f.unitColumn = unit ? unit->CUN_UNI_COLLOG : 0;
    }
    if (m_engine.qryClient.store)
        f.autoFilter = m_engine.qryClient.store->CLI_FILAUT;
    f.similarTo = m_similarTo;
    f.optionIs = m_optionIs;
    f.supplierId = m_supplierFilter;
    // Cached row prices are dropped, so ShowListRow prices each row again under the new filter.
    m_list->clearPrices();
    m_list->setFilter(f);
}

void OrderList::ClearScreenFilters(bool refilter)
{
    m_similarTo.reset();
    m_optionIs.reset();
    m_supplierFilter = 0;
    if (refilter)
        ApplyListFilter();
}

void OrderList::SetSimilarFilter(const std::optional<QString> &value)
{
    m_similarTo = value;
    ApplyListFilter();
}

void OrderList::SetOptionFilter(const std::optional<QString> &value)
{
    m_optionIs = value;
    ApplyListFilter();
}

void OrderList::SetSupplierFilter(int supplierId)
{
    m_supplierFilter = supplierId;
    ApplyListFilter();
}

void OrderList::MarkListedProducts(const QString &kind)
{
    if (!m_list)
        return;
    // Kind "P" marks 'S' and takes only methods with MDE_FILTRA 'S'. Any other kind marks 'L' and
    // takes every method of that kind.
    const char mark = kind == QLatin1String("P") ? 'S' : 'L';
    for (const DiscountMethodRow &m : methodList) {
        if (m.MDE_TIPMET != kind || (mark == 'S' && m.MDE_FILTRA != QLatin1String("S")))
            continue;
        QSqlQuery q = Sql::exec(m_db, QStringLiteral(
            "SELECT MPR_PROD01, MPR_PROD02, MPR_PROD03, MPR_PROD04, MPR_PROD05, MPR_PROD06, MPR_PROD07, MPR_PROD08, "
            "MPR_PROD09, MPR_PROD10 FROM TPD_METPRO WHERE MPR_MDE_IDENTI = ?"), {m.MDE_IDENTI});
        while (q.next()) {
            // A 0 ends the row's list.
            for (int c = 0; c < 10; ++c) {
                const int productId = q.value(c).toInt();
                if (productId == 0)
                    break;
                // Products absent from the list are skipped.
                const int index = m_list->indexOfProduct(productId);
                if (index >= 0)
                    m_list->state(index).promotionMark = mark;
            }
        }
    }
}

// ---------------------------------------------------------------- following the items

void OrderList::SyncListWithItems()
{
    if (!m_list)
        return;
    if (m_engine.m_modes.Interactive)
        m_ui.progress(QStringLiteral("Aguarde... sincronizando Itens do Pedido..."), 0, 0);
    // A list just read or built holds no quantities: nothing to reset.
    for (int i = 0; m_list->anyStateSet() && i < m_list->rowCount(); ++i) {
        ProductListState &s = m_list->state(i);
        if (s.ITP_QTDPED != 0 || s.ITP_COMFAL != 0 || s.ITP_AJTFLX != 0 || s.ITP_AUTPER != 0 || s.ITP_IFLAPL != 0) {
            const char mark = s.promotionMark;
            s = ProductListState{};
            s.promotionMark = mark;
            m_list->markStale(i);
        }
    }
    for (const OrderItem &item : m_engine.qryItePed) {
        const int index = m_list->indexOfProduct(item.ITP_PRO_IDENTI);
        if (index < 0)
            continue;
        ProductListState &s = m_list->state(index);
        s.ITP_QTDPED = item.ITP_QTDPED;
        s.ITP_COMFAL = item.ITP_COMFAL;
        s.ITP_AJTFLX = item.ITP_AJTFLX;
        s.ITP_AUTPER = item.ITP_AUTPER;
        s.ITP_IFLAPL = item.ITP_IFLAPL;
        m_list->markStale(index);
    }
    if (m_engine.m_modes.Interactive)
        m_ui.progress(QStringLiteral("Aguarde... sincronizando Itens do Pedido..."), 1, 1);
}

void OrderList::MirrorItem(const OrderItem &item)
{
    if (!m_list || !m_engine.m_modes.ProductListSync)
        return;
    const int index = m_list->indexOfProduct(item.ITP_PRO_IDENTI);
    if (index < 0)
        return;
    ProductListState &s = m_list->state(index);
    s.ITP_QTDPED = item.ITP_QTDPED;
    s.ITP_COMFAL = item.ITP_COMFAL;
    s.ITP_AJTFLX = item.ITP_AJTFLX;
    s.ITP_AUTPER = item.ITP_AUTPER;
    // ITP_IFLAPL is forced to 1 here, while SyncListWithItems copies the item's own value.
    s.ITP_IFLAPL = 1;
    m_list->markStale(index);
}

void OrderList::MirrorDelete(int productId)
{
    if (!m_list || !m_engine.m_modes.ProductListSync)
        return;
    const int index = m_list->indexOfProduct(productId);
    if (index < 0)
        return;
    // The adjustment falls back to RoundPrice of 0 when the row has no cached prices.
    const OrderItem *prices = m_list->cachedPrices(index);
    ProductListState &s = m_list->state(index);
    s.ITP_QTDPED = 0;
    s.ITP_COMFAL = -1;
    s.ITP_AJTFLX = RoundPrice(prices ? prices->ITP_VLRIFL : 0, 4, 2);
    s.ITP_AUTPER = 0;
    s.ITP_IFLAPL = 0;
    m_list->markStale(index);
}

void TdmPedido::rebuildListAfterPost()
{
    // A header change rebuilds the list once the post is written, so no
    // catalogue read holds the write transaction open.
    if (!m_listStale || m_listQuiet || m_modes.BatchMode)
        return;
    // The flag is cleared before the rebuild, so one post triggers at most one rebuild even if the
    // build throws.
    m_listStale = false;
    BuildProductList();
    SyncListWithItems();
}

// An index out of range yields a default OrderItem. Prices are computed once per row and cached,
// and only for a valid order outside batch mode. A failed pricing caches nothing, so the next call
// tries again.
OrderItem OrderList::ShowListRow(int index)
{
    if (!m_list || index < 0 || index >= m_list->rowCount())
        return {};
    OrderItem row = m_list->itemOf(index);
    const OrderItem *cached = m_list->cachedPrices(index);
    if (!cached && !m_engine.m_modes.BatchMode && m_engine.m_hasOrder && m_engine.qryPedido.PED_VALIDO == QLatin1String("S")) {
        OrderItem priced = row;
        try {
            m_engine.RecalculateItem(priced, false, nullptr);
            m_list->storePrices(index, priced);
            cached = m_list->cachedPrices(index);
        } catch (const VeskError &) {
            // The row shows no prices.
        }
    }
    if (!cached)
        return row;
    const ProductListState &s = m_list->state(index);
    // The cached prices are shown with the row's current quantity fields on top.
    OrderItem shown = *cached;
    shown.ITP_QTDPED = s.ITP_QTDPED;
    shown.ITP_COMFAL = s.ITP_COMFAL;
    shown.ITP_AJTFLX = s.ITP_AJTFLX;
    shown.ITP_AUTPER = s.ITP_AUTPER;
    shown.ITP_IFLAPL = s.ITP_IFLAPL;
    return shown;
}

QList<OrderItem> OrderList::ShowWholeList(const std::function<void(int, int)> &progress)
{
    QList<OrderItem> rows;
    if (!m_list)
        return rows;
    // The filter is lifted so every row is priced. Refilter puts the kept copy back when the
    // function returns or throws. For example, 250 rows report progress at 0, 100, 200, then 250
    // of 250.
    const ProductListFilter kept = m_list->filter();
    struct Refilter {
        ProductList &list;
        const ProductListFilter &filter;
        ~Refilter() { list.setFilter(filter); }
    } refilter{*m_list, kept};
    m_list->setFilter({});
    const int total = m_list->rowCount();
    rows.reserve(total);
    for (int i = 0; i < total; ++i) {
        if (progress && i % 100 == 0)
            progress(i, total);
        rows << ShowListRow(i);
    }
    if (progress)
        progress(total, total);
    return rows;
}

bool OrderList::SetListQuantity(int index, double quantity)
{
    if (!m_list || index < 0 || index >= m_list->rowCount())
        return false;
    OrderItem row = ShowListRow(index);
    row.ITP_QTDPED = quantity;
    const bool ok = m_engine.PostListQuantity(row);
    // After the post the row takes the engine's item fields when the item exists. Otherwise the
    // quantity becomes 0 on success, or stays the typed quantity when the post failed. ITP_COMFAL
    // is left as it was in that case.
    ProductListState &s = m_list->state(index);
    if (const OrderItem *item = m_engine.findItem(row.ITP_PRO_IDENTI)) {
        s.ITP_QTDPED = item->ITP_QTDPED;
        s.ITP_COMFAL = item->ITP_COMFAL;
        s.ITP_AJTFLX = item->ITP_AJTFLX;
        s.ITP_AUTPER = item->ITP_AUTPER;
        s.ITP_IFLAPL = item->ITP_IFLAPL;
    } else {
        s.ITP_QTDPED = ok ? 0 : row.ITP_QTDPED;
        s.ITP_AJTFLX = row.ITP_AJTFLX;
        s.ITP_AUTPER = row.ITP_AUTPER;
        s.ITP_IFLAPL = row.ITP_IFLAPL;
    }
    m_list->markStale(index);
    return ok;
}

// ---------------------------------------------------------------- discount methods

void OrderList::LoadApplicableMethods()
{
    // With no order or an invalid one, the previous method list, log and flags are kept as they
    // are.
    if (!m_engine.m_hasOrder || m_engine.qryPedido.PED_VALIDO == QLatin1String("N"))
        return;
    QElapsedTimer timer;
    timer.start();
    methodList.clear();
    methodLog.clear();
    const QString today = DbDateTime::toText(m_engine.Now().date());
    // Dates are compared on the first ten characters of their text form against today's text.
    // Methods come in sequence order, ties broken by id.
    QSqlQuery q = Sql::exec(m_db, QStringLiteral(
        "SELECT MDE_IDENTI, MDE_SEQUEN, MDE_TIPMET, MDE_FILTRA, MDE_SITREG FROM TPD_METDES "
        "WHERE (MDE_DATINI IS NULL OR substr(CAST(MDE_DATINI AS TEXT), 1, 10) <= ?) AND (MDE_DATFIM IS NULL OR substr(CAST(MDE_DATFIM AS TEXT), 1, 10) >= ?) "
        "ORDER BY MDE_SEQUEN, MDE_IDENTI"),
        {today, today});
    const OrderTypeRow *type = m_engine.m_ref->orderTypeOf(m_engine.qryPedido.PED_TIPPED);
    const bool restrictedType = type && type->DPA_PARCH3 == QLatin1String("RESTRITO");
    const PricingContext ctx = m_engine.pricingContext(false);
    auto log = [this](const QString &id, const char *state, const QString &reason) {
        // The id is right-aligned in six characters.
        methodLog << QStringLiteral("Método: %1 Situação: %2 Motivo: %3").arg(id, 6).arg(QLatin1String(state), reason);
    };
    bool filtering = false;
    bool restricted = false;
    bool launch = false;
    while (q.next()) {
        DiscountMethodRow m{q.value(0).toString(), q.value(1).toInt(), q.value(2).toString(), q.value(3).toString(),
                            q.value(4).toString()};
        const RuleAnswer answer = m_engine.methodAnswer(m, ctx);
        if (!answer.allowed) {
            log(m.MDE_IDENTI, "INVALIDO", answer.reason);
            continue;
        }
        log(m.MDE_IDENTI, "VALIDO", answer.reason);
        // Only filtering methods can restrict the list: restricted becomes true when the order
        // type is RESTRITO and at least one valid method filters.
        if (m.MDE_FILTRA == QLatin1String("S")) {
            filtering = true;
            restricted = restricted || restrictedType;
        }
        launch = launch || m.MDE_TIPMET == QLatin1String("L");
        methodList.push_back(std::move(m));
    }
    // A restricted order type shows only the products its filtering
    // methods reach.
    PromotionRequest = restricted && !methodList.empty();
    PromotionFilterAvailable = filtering && !PromotionRequest;
    LaunchFilterAvailable = launch;
    methodLog << QStringLiteral("Tempo total: ") + QTime(0, 0).addMSecs(int(timer.elapsed())).toString(QStringLiteral("mm:ss:zzz"));
}

RuleAnswer TdmPedido::methodAnswer(const DiscountMethodRow &method, const PricingContext &ctx) const
{
    // A deleted method is refused before any rule is checked. The test hook MethodRestriction,
    // when set, replaces the rules check.
    if (method.MDE_SITREG == QLatin1String("D"))
        return {false, QStringLiteral("DELETADO")};
    return MethodRestriction ? MethodRestriction(method, ctx)
                             : m_rules->CheckRuleRestrictions(*m_ref, ctx, method.MDE_IDENTI, QStringLiteral("C"));
}

const std::vector<RuleAnswer> &TdmPedido::orderMethods(const PricingContext &ctx) const
{
    const std::vector<DiscountRule> &rules = m_ref->commercial.discountRules;
    QString key = m_rules->OrderLevelKey(*m_ref, ctx);
    // A hook of the tests may read anything: it is asked every time.
    if (!MethodRestriction && m_orderMethodsRef.lock() == m_ref && key == m_orderMethodsKey
        && m_orderMethods.size() == rules.size())
        return m_orderMethods;
    PricingContext orderOnly = ctx;
    // Product and order methods are cleared, so the answers depend only on the order.
    orderOnly.product = nullptr;
    orderOnly.orderMethods = nullptr;
    // A restriction that cannot be read is shown when the method list is
    // made; here it is only logged.
    FlagScope<bool> quiet(m_quietRuleErrors, true);
    m_orderMethods.clear();
    m_orderMethods.reserve(rules.size());
    for (const DiscountRule &r : rules)
        m_orderMethods.push_back(methodAnswer({r.MDE_IDENTI, r.MDE_SEQUEN, r.MDE_TIPMET, r.MDE_FILTRA, r.MDE_SITREG},
                                              orderOnly));
    m_orderMethodsRef = m_ref;
    m_orderMethodsKey = std::move(key);
    return m_orderMethods;
}

void OrderList::SwitchPromotionFilter()
{
    if (!PromotionFilterAvailable)
        return;
    // The request asks for the opposite of the filter's current state. It lives only for this
    // rebuild, and ApplyListFilter within BuildProductList consumes it. An empty catalogue returns
    // before the filter is applied.
    PromotionRequest = !PromotionFilterOn;
    try {
        BuildProductList();
        SyncListWithItems();
    } catch (...) {
        PromotionRequest = false;
        throw;
    }
    // The request is reset on success as it is on failure, so a later ApplyListFilter call clears
    // the filter again.
    PromotionRequest = false;
}

void OrderList::SwitchLaunchFilter()
{
    if (!LaunchFilterAvailable)
        return;
    // The request is the opposite of LaunchFilterOn. It is reset after the rebuild whether or not
    // the rebuild throws.
    LaunchRequest = !LaunchFilterOn;
    try {
        BuildProductList();
        SyncListWithItems();
    } catch (...) {
        LaunchRequest = false;
        throw;
    }
    LaunchRequest = false;
}

} // namespace vesk
