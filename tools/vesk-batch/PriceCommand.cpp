// vesk-batch price: prices a new order with the order engine and prints
// every item value as JSON, so support staff can explain a price and tests
// can check pricing from outside. Nothing is written unless --save is given.
#include "BatchCommands.h"

#include "common/Clock.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseSchema.h"
#include "database/UGlobal.h"
#include "model/RowBinding.h"
#include "orders/FlexEntry.h"
#include "orders/Kits.h"
#include "orders/UDmPedido.h"
#include "rules/Flex.h"
#include "rules/RoundPrice.h"
#include "rules/ItemPricing.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace vesk;
using namespace vesk::batch;

namespace {

const char *Usage = "price [BANCO] --store CÓDIGO [--unit CÓDIGO] [--type CÓDIGO] [--term CÓDIGO] [--kit CÓDIGO] "
                    "PRODUTO:QTD ... [--flex PRODUTO:VALOR|PRODUTO:PERCENTUAL%] ... [--save]";

struct Request {
    QString product;
    double quantity = 0;
};

// Sums of cent values carry binary noise (57.419999999999995 for 57.42);
// fifteen significant digits are all a double holds, so showing those is
// the value, without the noise.
double shown(double v)
{
    return QString::number(v, 'g', 15).toDouble();
}

// A NULL number (an absent optional link) is printed as null, as stored;
// not as the 0 a conversion would make of it.
QJsonValue shownValue(const QVariant &v)
{
    if (v.isNull() && v.metaType().id() == QMetaType::Int)
        return QJsonValue(QJsonValue::Null);
    if (v.metaType().id() == QMetaType::Double)
        return shown(v.toDouble());
    return QJsonValue::fromVariant(v);
}

// A column of the order as it is stored.
QJsonValue storedColumn(const Order &order, const char *name)
{
    for (const Order::Column &c : Order::columns())
        if (qstrcmp(c.name, name) == 0)
            return shownValue(RowBinding::get(order, c));
    return QJsonValue(QJsonValue::Null);
}

template <class Row, class Cols>
QJsonObject toJson(const Row &row, const Cols &cols)
{
    QJsonObject o;
    for (const auto &c : cols)
        o.insert(QLatin1String(c.name), shownValue(RowBinding::get(row, c)));
    return o;
}

// Every message the engine gave during the run, with the answer a run
// without a person takes (the default), so that nothing said in a batch
// run is lost.
class RecordingInteraction : public HeadlessInteraction {
public:
    QJsonArray said;

protected:
    void showWarning(const QString &text, const QString &) override { add(QStringLiteral("aviso"), text, QJsonValue()); }
    void showError(const QString &text, const QString &) override { add(QStringLiteral("erro"), text, QJsonValue()); }
    bool askQuestion(const QString &text, bool defaultAnswer) override
    {
        add(QStringLiteral("pergunta"), text, defaultAnswer ? QStringLiteral("Sim") : QStringLiteral("Não"));
        return defaultAnswer;
    }
    int askPick(const QString &title, const QStringList &options, int defaultIndex) override
    {
        add(QStringLiteral("escolha"), title,
            defaultIndex >= 0 && defaultIndex < options.size() ? QJsonValue(options.at(defaultIndex)) : QJsonValue());
        return defaultIndex;
    }

private:
    void add(const QString &kind, const QString &text, const QJsonValue &answer)
    {
        QJsonObject o{{QStringLiteral("tipo"), kind}, {QStringLiteral("texto"), text}};
        if (!answer.isNull())
            o.insert(QStringLiteral("resposta"), answer);
        said.append(o);
    }
};

QJsonObject triple(double base, double rate, double value)
{
    return QJsonObject{{QStringLiteral("base"), shown(base)},
                       {QStringLiteral("aliquota"), shown(rate)},
                       {QStringLiteral("valor"), shown(value)}};
}

QJsonObject taxesJson(const OrderItem &i)
{
    return QJsonObject{
        {QStringLiteral("IPI"), triple(i.ITP_BASIPI, i.ITP_ALQIPI, i.ITP_VLRIPI)},
        {QStringLiteral("REPASSE"), QJsonObject{{QStringLiteral("aliquota"), shown(i.ITP_PERREP)},
                                                {QStringLiteral("valor"), shown(i.ITP_VLRREP)}}},
        {QStringLiteral("ICMS"), triple(i.ITP_BASICM, i.ITP_ALQICM, i.ITP_VLRICM)},
        {QStringLiteral("ICMR"), triple(i.ITP_ICMRTB, i.ITP_ICMRTA, i.ITP_ICMRTV)},
        {QStringLiteral("AJST"), QJsonObject{{QStringLiteral("PMCST"), shown(i.ITP_PMCST)}}},
        {QStringLiteral("MGST"), triple(i.ITP_ICMSTB, i.ITP_ICMSTA, i.ITP_ICMSTV)},
    };
}

// The discount rules judged for the item, one line each, from pricing a
// copy of it again with the log on.
QJsonArray methodLog(const TdmPedido &engine, const OrderItem &item)
{
    OrderItem copy = item;
    QStringList lines;
    PricingContext ctx = engine.pricingContext(false);
    ctx.methodTrace = &lines;
    try {
        ItemPricing(engine.reference(), engine.rules()).RecalculateItem(copy, ctx, nullptr);
    } catch (const VeskError &) {
        // The refusal is reported with the item.
    }
    return QJsonArray::fromStringList(lines);
}

QJsonObject itemJson(const TdmPedido &engine, const OrderItem &item, const std::vector<ItemDiscount> &discounts)
{
    QJsonObject o = toJson(item, OrderItem::columns());
    QJsonArray records;
    for (const ItemDiscount &d : discounts)
        if (d.IMD_ITP_PRO_IDENTI == item.ITP_PRO_IDENTI)
            records.append(toJson(d, ItemDiscount::columns()));
    o.insert(QStringLiteral("descontos"), records);
    o.insert(QStringLiteral("metodos"), methodLog(engine, item));
    o.insert(QStringLiteral("impostos"), taxesJson(item));
    return o;
}

// The order's minimum value or item count, judged on the totals priced.
QJsonObject minimumJson(const TdmPedido &engine)
{
    Order order = engine.qryPedido;
    order.PED_TOTLIQ = engine.totals.TotalNet;
    order.PED_QTDITE = engine.totals.ItemCount;
    PricingContext ctx = engine.pricingContext(false);
    ctx.order = &order;
    const MinimumAnswer m = engine.rules().CheckMinimums(engine.reference(), ctx);
    return QJsonObject{{QStringLiteral("ok"), m.ok},
                       {QStringLiteral("minimo"), m.minimum.trimmed()},
                       {QStringLiteral("mensagem"), m.message}};
}

QJsonObject totalsJson(const RunningTotals &t)
{
    return QJsonObject{
        {QStringLiteral("PED_QTDITE"), t.ItemCount},
        {QStringLiteral("PED_TOTBRT"), shown(t.TotalGross)},
        {QStringLiteral("PED_TOTDES"), shown(t.TotalDiscount)},
        {QStringLiteral("PED_TOTLIQ"), shown(t.TotalNet)},
        {QStringLiteral("PED_TOTREP"), shown(t.TotalPassOn)},
        {QStringLiteral("PED_SLDFLX"), shown(t.TotalFlex)},
        {QStringLiteral("PED_TOTSTV"), shown(t.TotalST)},
        {QStringLiteral("PED_TOTPED"), shown(t.TotalQty)},
    };
}

// A flex value typed for an item: the new unit value, or a percentage
// over (or, negative, under) the item's reference value.
struct FlexRequest {
    QString product;
    double value = 0;
    bool percent = false;
};

// Takes the "--flex PRODUTO:VALOR" pairs (the option may repeat) out of
// the arguments.
bool takeFlexRequests(QStringList &args, std::vector<FlexRequest> &out, QString &error)
{
    for (int i = 0; i < args.size();) {
        if (args[i] != QLatin1String("--flex")) {
            ++i;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = QStringLiteral("falta o valor de --flex");
            return false;
        }
        QString text = args[i + 1].trimmed();
        args.remove(i, 2);
        const int colon = text.lastIndexOf(u':');
        FlexRequest r;
        QString value = colon > 0 ? text.mid(colon + 1).trimmed() : QString();
        r.percent = value.endsWith(u'%');
        if (r.percent)
            value.chop(1);
        bool ok = false;
        r.value = value.replace(u',', u'.').toDouble(&ok);
        r.product = text.left(colon).trimmed();
        if (colon <= 0 || !ok || !std::isfinite(r.value) || (!r.percent && r.value <= 0)) {
            error = QStringLiteral("flex inválido (use PRODUTO:VALOR ou PRODUTO:PERCENTUAL%): %1").arg(text);
            return false;
        }
        out.push_back(r);
    }
    return true;
}

// Applies a flex value to an ordered item as the flex screen does: the
// value is checked against the item's limits, then the item is priced
// again with it and posted.
QJsonObject applyFlex(TdmPedido &engine, const FlexRequest &r)
{
    QJsonObject result{{QStringLiteral("produto"), r.product}, {QStringLiteral("valor"), r.value},
                       {QStringLiteral("modo"), r.percent ? FlexMode::Percent : FlexMode::Unit}};
    const OrderItem *item = nullptr;
    for (const OrderItem &i : engine.qryItePed)
        if (i.ITP_PRO_CODEXT == r.product)
            item = &i;
    auto refuse = [&](const QString &why) {
        result.insert(QStringLiteral("aceito"), false);
        result.insert(QStringLiteral("motivo"), why);
        return result;
    };
    if (!item)
        return refuse(QStringLiteral("produto não está no pedido"));
    if (item->ITP_ACRFLX == 0 && item->ITP_DISFLX == 0)
        return refuse(QStringLiteral("Produto não disponível para flex!"));
    try {
        OrderItem copy = *item;
        const FlexInput in = ConvertFlexInput(copy, r.percent ? FlexMode::Percent : FlexMode::Unit, r.value);
        result.insert(QStringLiteral("unitario"), shown(in.unit));
        result.insert(QStringLiteral("unitario_com_imposto"), shown(in.unitWithTax));
        result.insert(QStringLiteral("percentual"), shown(in.percent));
        engine.rules().ApplyFlexValue(engine.reference(), engine.pricingContext(false), copy, in.unit);
        if (!PostFlexEntry(engine, copy))
            return refuse(QStringLiteral("item recusado pelo pedido"));
    } catch (const VeskError &e) {
        engine.CancelItem();
        return refuse(e.message());
    }
    result.insert(QStringLiteral("aceito"), true);
    return result;
}

// The order's flex balance, judged on the items priced.
QJsonObject flexJson(const TdmPedido &engine)
{
    Order order = engine.qryPedido;
    order.PED_SLDFLX = engine.totals.TotalFlex;
    PricingContext ctx = engine.pricingContext(false);
    ctx.order = &order;
    ctx.orderItems = &engine.qryItePed;
    const FlexBalanceAnswer f = engine.rules().CheckFlexBalance(engine.reference(), ctx);
    return QJsonObject{{QStringLiteral("PED_SLDFLX"), shown(engine.totals.TotalFlex)},
                       {QStringLiteral("ok"), f.ok},
                       {QStringLiteral("mensagem"), f.message}};
}

// Quantities as the order screen takes them: whole numbers of at most four
// digits. Anything else is refused before the order is touched.
constexpr double MaxQuantity = 9999;

bool parseRequests(const QStringList &args, std::vector<Request> &out, QString &error)
{
    for (const QString &a : args) {
        const int colon = a.lastIndexOf(u':');
        bool ok = false;
        const double q = colon > 0 ? a.mid(colon + 1).trimmed().replace(u',', u'.').toDouble(&ok) : 0;
        if (colon <= 0 || !ok || !std::isfinite(q)) {
            error = QStringLiteral("produto inválido (use PRODUTO:QTD): %1").arg(a);
            return false;
        }
        if (q < 0 || q > MaxQuantity || q != std::floor(q)) {
            error = QStringLiteral("quantidade inválida (número inteiro de 0 a 9999): %1").arg(a);
            return false;
        }
        out.push_back({a.left(colon).trimmed(), q});
    }
    return true;
}

// The flex screen is offered only on a representative's installation
// (types "2", "4" and "5") and never for a kit order: elsewhere a typed flex
// value would change a price that the order's balance never accounts for.
QString flexUnavailable(const TGlobal &global, bool kitOrder)
{
    if (kitOrder)
        return QStringLiteral("flex não disponível em pedido de kit");
    static const QStringList flexTypes{QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("5")};
    if (!flexTypes.contains(global.InstallType))
        return QStringLiteral("flex não disponível para o tipo de instalação %1").arg(global.InstallType);
    return {};
}

// The order as the database holds it after the save, so that what is
// printed is what was stored.
struct StoredOrder {
    Order order;
    std::vector<OrderItem> items;
    std::vector<ItemDiscount> discounts;
};

StoredOrder readStoredOrder(const QSqlDatabase &db, const QString &number)
{
    StoredOrder s;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT * FROM TPD_PEDIDO WHERE PED_PEDPAL = ?"), {number});
    if (!q.next())
        throw VeskError(QStringLiteral("o pedido %1 não foi gravado").arg(number));
    s.order = RowBinding::read<Order>(q, Order::columns());
    q = Sql::exec(db, QStringLiteral("SELECT * FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ? ORDER BY ITP_PRO_IDENTI"), {number});
    while (q.next())
        s.items.push_back(RowBinding::read<OrderItem>(q, OrderItem::columns()));
    q = Sql::exec(db, QStringLiteral("SELECT * FROM TPD_ITEMDS WHERE IMD_ITP_PED_PEDPAL = ?"), {number});
    while (q.next())
        s.discounts.push_back(RowBinding::read<ItemDiscount>(q, ItemDiscount::columns()));
    return s;
}

QVariant lookup(const QSqlDatabase &db, const QString &sql, const QString &code)
{
    return Sql::scalar(db, sql, {code});
}

// Sets the header asked for on the command line; the rest stays as the
// store's defaults gave it.
void applyHeader(TdmPedido &engine, const QSqlDatabase &db, const Options &o)
{
    int unit = engine.qryPedido.PED_UNI_IDENTI;
    QString type = engine.qryPedido.PED_TIPPED;
    int term = engine.qryPedido.PED_CPG_IDENTI;
    if (o.has(QStringLiteral("unit"))) {
        const QVariant v = lookup(db, QStringLiteral("SELECT UNI_IDENTI FROM TPD_UNIDAD WHERE UNI_CODEXT = ?"), o.value("unit"));
        if (!v.isValid())
            throw VeskError(QStringLiteral("unidade não encontrada: %1").arg(o.value("unit")));
        unit = v.toInt();
    }
    if (o.has(QStringLiteral("type")))
        type = o.value(QStringLiteral("type"));
    if (o.has(QStringLiteral("term"))) {
        const QVariant v = lookup(db, QStringLiteral("SELECT CPG_IDENTI FROM TPD_CONPGT WHERE CPG_CODEXT = ?"), o.value("term"));
        if (!v.isValid())
            throw VeskError(QStringLiteral("condição de pagamento não encontrada: %1").arg(o.value("term")));
        term = v.toInt();
    }
    engine.ApplyHeader(unit, type, term, false);
    // The engine leaves an order that takes no changes as it was: prices
    // for another header than the one asked for would explain nothing.
    const Order &order = engine.qryPedido;
    if (order.PED_UNI_IDENTI != unit || order.PED_TIPPED != type || order.PED_CPG_IDENTI != term)
        throw VeskError(QStringLiteral("o pedido não aceitou o cabeçalho pedido"));
}

// The item as pricing alone leaves a product, to show why one is refused.
struct Probe {
    OrderItem item;
    QString fault;
};

Probe probeOf(TdmPedido &engine, const Request &r)
{
    Probe p;
    p.item.ITP_PRO_CODEXT = r.product;
    p.item.ITP_QTDPED = r.quantity;
    try {
        engine.RecalculateItem(p.item, true, nullptr);
    } catch (const VeskError &e) {
        p.fault = e.message();
    }
    return p;
}

QJsonObject refusal(const TdmPedido &engine, const Request &r, const Probe &p)
{
    QString reason = !p.fault.isEmpty() ? p.fault : p.item.ITP_MSGERR;
    if (reason.isEmpty())
        reason = r.quantity < 1 ? QStringLiteral("quantidade menor que 1") : QStringLiteral("item recusado pelo pedido");
    return QJsonObject{{QStringLiteral("produto"), r.product},
                       {QStringLiteral("quantidade"), r.quantity},
                       {QStringLiteral("aceito"), false},
                       {QStringLiteral("motivo"), reason},
                       {QStringLiteral("item"), itemJson(engine, p.item, {})}};
}

// Runs one product through the item pipeline, as if typed in the grid.
QJsonObject priceOne(TdmPedido &engine, const Request &r)
{
    const Probe probe = probeOf(engine, r);
    const OrderItem *existing = probe.item.ITP_PRO_IDENTI ? engine.findItem(probe.item.ITP_PRO_IDENTI) : nullptr;
    const double quantity = r.quantity + (existing ? existing->ITP_QTDPED : 0);
    bool ok = existing ? engine.EditItem(existing->ITP_PRO_IDENTI) : (engine.InsertItem() && engine.SetItemCode(r.product));
    ok = ok && engine.SetItemQuantity(quantity) && engine.PostItem();
    if (!ok) {
        engine.CancelItem();
        return refusal(engine, r, probe);
    }
    return QJsonObject{{QStringLiteral("produto"), r.product}, {QStringLiteral("quantidade"), r.quantity},
                       {QStringLiteral("aceito"), true}};
}

// The kit's products as the command line gives them: each with the
// quantity given (the same product given twice adds up), in the kit's own
// order; a product given 0 times, or not given, stays out. A product the
// kit fixes ("KPR_OBRIGA" "S") must come with the kit's quantity, as on the
// order screen. Products the kit does not hold are left in `requests`, to
// be typed into the kit order afterwards.
std::vector<KitItemRow> kitItemsAsGiven(const std::vector<KitItemRow> &kitItems, std::vector<Request> &requests)
{
    std::vector<KitItemRow> given;
    for (KitItemRow item : kitItems) {
        double quantity = 0;
        bool named = false;
        for (auto it = requests.begin(); it != requests.end();) {
            if (it->product.compare(item.PRO_CODEXT, Qt::CaseInsensitive) == 0) {
                quantity += it->quantity;
                named = true;
                it = requests.erase(it);
            } else {
                ++it;
            }
        }
        // Kits are bought in whole units.
        const double kitQuantity = std::max(1.0, std::floor(item.KPR_QTDPED));
        if (item.KPR_OBRIGA == QLatin1String("S") && quantity != kitQuantity)
            throw VeskError(QStringLiteral("Atenção, alteração de quantidade não permitida ! O produto %1 vai no kit com %2.")
                                .arg(item.PRO_CODEXT)
                                .arg(kitQuantity));
        if (!named || quantity <= 0)
            continue;
        item.KPR_QTDPED = quantity;
        given.push_back(item);
    }
    return given;
}

int runPrice(const Options &o, const std::vector<FlexRequest> &flex)
{
    std::vector<Request> requests;
    QString error;
    if (!o.has(QStringLiteral("store")))
        return fail(QStringLiteral("uso: vesk-batch %1").arg(QString::fromUtf8(Usage)));
    // The database may be left out: a first argument written PRODUTO:QTD
    // that names no file and is no server address is already a product.
    const QString first = o.positional().value(0);
    const bool databaseGiven = !first.isEmpty()
        && (!first.contains(u':') || first.contains(QLatin1String("://")) || QFileInfo::exists(first));
    if (!parseRequests(o.positional().mid(databaseGiven ? 1 : 0), requests, error))
        return fail(error);
    // Without products only a kit says what to price: its own products.
    if (requests.empty() && !o.has(QStringLiteral("kit")))
        return fail(QStringLiteral("informe ao menos um PRODUTO:QTD"));
    const QString path = databaseGiven ? first : databaseArgument(o, o.positional().size());
    if (!databaseExists(path))
        return fail(QStringLiteral("banco de dados não encontrado: %1").arg(path));

    const QString name = QStringLiteral("price-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    int rc = 0;
    {
        QSqlDatabase db = openIfPossible(path, name);
        if (!db.isOpen() || !DatabaseSchema::hasApplicationId(db))
            return fail(QStringLiteral("não é um banco de dados do Vesk: %1").arg(path));
        try {
            DatabaseSchema::checkVersion(db);
            if (o.has(QStringLiteral("save"))) {
                const QString found = DatabaseSchema::damage(db);
                if (!found.isEmpty())
                    throw VeskError(DatabaseSchema::damageMessage(found));
            }
            RecordingInteraction ui;
            ui.quiet = true;
            TGlobal global;
            global.load(db, ui);
            const bool save = o.has(QStringLiteral("save"));
            const bool outdated = !global.isDataUpToDate();
            // Explaining a price works on old data too; saving an order does
            // not: the engine would refuse every change of it.
            if (outdated && save)
                throw VeskError(QStringLiteral("Base de dados desatualizada, faça atualização da base para editar o pedido."));
            if (outdated)
                global.DataValidUntil = Clock::now().addDays(1);

            const QVariant store = lookup(db, QStringLiteral("SELECT CLI_IDENTI FROM TPD_CLIENT WHERE CLI_CODEXT = ?"),
                                          o.value(QStringLiteral("store")));
            if (!store.isValid())
                throw VeskError(QStringLiteral("loja não encontrada: %1").arg(o.value(QStringLiteral("store"))));
            if (!flex.empty()) {
                const QString why = flexUnavailable(global, o.has(QStringLiteral("kit")));
                if (!why.isEmpty())
                    throw VeskError(why);
            }

            // Everything the engine writes joins one transaction: never
            // committed without --save; with --save committed once at the
            // end, so the order is saved with every item or not at all. The
            // write lock is taken at once: another station holding it too
            // long fails the command before anything is priced (a run
            // without --save holds it too, while it prices).
            Sql::Transaction run(db);
            TdmPedido engine(db, global, ui);
            // A kit prices the order as a pre-order of that kit.
            KitOfferRow kit;
            std::vector<KitTermRow> kitTerms;
            if (o.has(QStringLiteral("kit"))) {
                const QVariant id = lookup(db, QStringLiteral("SELECT KCB_IDENTI FROM TPD_KITCAB WHERE KCB_CODEXT = ?"),
                                           o.value(QStringLiteral("kit")));
                if (!id.isValid())
                    throw VeskError(QStringLiteral("kit não encontrado: %1").arg(o.value(QStringLiteral("kit"))));
                kit = Kits::Kit(db, id.toInt());
                if (!kit.validOn(Clock::now().date()))
                    throw VeskError(QStringLiteral("Atenção, kit indisponível. Período de validade expirado."));
                bool offered = false;
                for (const KitOfferRow &k : Kits::OfferedKits(db, store.toInt(), global.InstallType, Clock::now().date()))
                    offered = offered || k.KCB_IDENTI == kit.KCB_IDENTI;
                if (!offered)
                    throw VeskError(QStringLiteral("kit não oferecido à loja: %1").arg(kit.KCB_CODEXT));
                kitTerms = Kits::Terms(db, kit.KCB_IDENTI);
                engine.OrderMode = QStringLiteral("PREPEDIDO");
                engine.kits().choose(kit.KCB_IDENTI, kitTerms.empty() ? 0 : kitTerms.front().KCP_IDENTI);
            }
            QString headerProblem;
            try {
                engine.CreateOrder(store.toInt());
            } catch (const VeskError &e) {
                if (!engine.hasOrder())
                    throw;
                headerProblem = e.message();
            }
            if (o.has(QStringLiteral("unit")) || o.has(QStringLiteral("type")) || o.has(QStringLiteral("term"))) {
                applyHeader(engine, db, o);
                headerProblem.clear();
            }
            if (engine.qryPedido.PED_VALIDO != QLatin1String("S"))
                throw VeskError(QStringLiteral("cabeçalho do pedido inválido: %1")
                                    .arg(headerProblem.isEmpty() ? QStringLiteral("unidade, tipo ou condição") : headerProblem));

            QJsonArray refused;
            QJsonObject kitOut;
            if (kit.KCB_IDENTI != 0) {
                // The kit goes into the order as the kit screen puts it
                // there: its own products, or those given with their
                // quantities; then its term and the kit itself on the order.
                std::vector<KitItemRow> kitItems = Kits::Items(db, kit.KCB_IDENTI);
                if (!requests.empty())
                    kitItems = kitItemsAsGiven(kitItems, requests);
                const KitOrderOutcome k = Kits::OrderKit(engine, kit, kitItems, kitTerms,
                                                         kitTerms.empty() ? nullptr : &kitTerms.front());
                if (save && !engine.LastWriteError.isEmpty())
                    throw VeskError(QStringLiteral("o pedido não foi gravado: ") + engine.LastWriteError);
                if (!k.incomplete) {
                    for (const KitItemRow &item : kitItems) {
                        if (engine.findItem(item.PRO_IDENTI))
                            continue;
                        const Request r{item.PRO_CODEXT, item.KPR_QTDPED};
                        refused.append(refusal(engine, r, probeOf(engine, r)));
                    }
                } else {
                    // An incomplete kit leaves no order to type into.
                    requests.clear();
                }
                kitOut.insert(QStringLiteral("incompleto"), k.incomplete);
                kitOut.insert(QStringLiteral("inseridos"), k.inserted);
                kitOut.insert(QStringLiteral("mensagens"), QJsonArray::fromStringList(k.messages));
                kitOut.insert(QStringLiteral("KCB_IDENTI"), kit.KCB_IDENTI);
                kitOut.insert(QStringLiteral("KCB_CODEXT"), kit.KCB_CODEXT);
                kitOut.insert(QStringLiteral("KCB_DESCRI"), kit.KCB_DESCRI);
                kitOut.insert(QStringLiteral("KCB_VLRMIN"), shown(kit.KCB_VLRMIN));
            }
            for (const Request &r : requests) {
                engine.LastWriteError.clear();
                const QJsonObject one = priceOne(engine, r);
                if (save && !engine.LastWriteError.isEmpty())
                    throw VeskError(QStringLiteral("o pedido não foi gravado: ") + engine.LastWriteError);
                if (!one.value(QStringLiteral("aceito")).toBool())
                    refused.append(one);
            }
            QJsonArray flexResults;
            for (const FlexRequest &f : flex) {
                engine.LastWriteError.clear();
                const QJsonObject one = applyFlex(engine, f);
                if (save && !engine.LastWriteError.isEmpty())
                    throw VeskError(QStringLiteral("o pedido não foi gravado: ") + engine.LastWriteError);
                // A save keeps the order exactly as asked for or not at all.
                if (save && !one.value(QStringLiteral("aceito")).toBool())
                    throw VeskError(QStringLiteral("flex recusado para %1: %2; o pedido não foi gravado")
                                        .arg(f.product, one.value(QStringLiteral("motivo")).toString()));
                flexResults.append(one);
            }
            // A save without a single accepted item keeps nothing, not even
            // the order number the order took.
            const bool saved = save && engine.totals.ItemCount != 0;
            StoredOrder stored;
            if (saved) {
                engine.PostOrder();
                stored = readStoredOrder(db, engine.qryPedido.PED_PEDPAL);
            }
            const Order &order = saved ? stored.order : engine.qryPedido;
            QJsonArray items;
            for (const OrderItem &item : saved ? stored.items : engine.qryItePed)
                items.append(itemJson(engine, item, saved ? stored.discounts : engine.qryIteMds));
            QJsonObject totals = totalsJson(engine.totals);
            if (saved) {
                totals.insert(QStringLiteral("PED_QTDITE"), order.PED_QTDITE);
                totals.insert(QStringLiteral("PED_TOTBRT"), shown(order.PED_TOTBRT));
                totals.insert(QStringLiteral("PED_TOTDES"), shown(order.PED_TOTDES));
                totals.insert(QStringLiteral("PED_TOTLIQ"), shown(order.PED_TOTLIQ));
                totals.insert(QStringLiteral("PED_TOTREP"), shown(order.PED_TOTREP));
                totals.insert(QStringLiteral("PED_SLDFLX"), shown(order.PED_SLDFLX));
            }
            QJsonObject out{
                {QStringLiteral("pedido"), QJsonObject{
                     {QStringLiteral("PED_PEDPAL"), order.PED_PEDPAL},
                     {QStringLiteral("PED_CLI_IDENTI"), order.PED_CLI_IDENTI},
                     {QStringLiteral("PED_UNI_CODEXT"), order.PED_UNI_CODEXT},
                     {QStringLiteral("PED_TIPPED"), order.PED_TIPPED},
                     {QStringLiteral("PED_CPG_CODEXT"), order.PED_CPG_CODEXT},
                     {QStringLiteral("PED_VALIDO"), order.PED_VALIDO},
                     {QStringLiteral("PED_KCB_IDENTI"), storedColumn(order, "PED_KCB_IDENTI")},
                     {QStringLiteral("PED_KCP_IDENTI"), storedColumn(order, "PED_KCP_IDENTI")}}},
                {QStringLiteral("itens"), items},
                {QStringLiteral("recusados"), refused},
                {QStringLiteral("totais"), totals},
                {QStringLiteral("minimo"), minimumJson(engine)},
                {QStringLiteral("flex"), flexJson(engine)},
                {QStringLiteral("dados_desatualizados"), outdated},
                {QStringLiteral("gravado"), saved},
            };
            if (kit.KCB_IDENTI != 0)
                out.insert(QStringLiteral("kit"), kitOut);
            if (!flex.empty())
                out.insert(QStringLiteral("flex_aplicado"), flexResults);
            if (saved)
                run.commit();
            out.insert(QStringLiteral("mensagens"), ui.said);
            std::fputs(QJsonDocument(out).toJson(QJsonDocument::Indented).constData(), stdout);
            if (save && !saved)
                rc = fail(QStringLiteral("nenhum item foi aceito: o pedido não foi gravado"));
        } catch (const VeskError &e) {
            rc = fail(e, path);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rc;
}

const BatchCommand price("price", Usage, [](const QStringList &args) {
    QStringList rest = args;
    std::vector<FlexRequest> flex;
    QString error;
    if (!takeFlexRequests(rest, flex, error))
        return fail(error);
    const Options o(rest, {QStringLiteral("store"), QStringLiteral("unit"), QStringLiteral("type"), QStringLiteral("term"),
                           QStringLiteral("kit")},
                    {QStringLiteral("save")});
    if (!o.ok())
        return fail(o.error());
    return runPrice(o, flex);
});

} // namespace
