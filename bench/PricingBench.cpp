// Item pricing figures on a database of the bench profile:
//   vesk-batch demo-data /tmp/bench.db --profile bench
//   vesk-bench-pricing /tmp/bench.db [--rounds N]
// Prints RecalculateItem per item (median, 99th percentile), repricing a
// 990-item order in memory and through the engine (with its batch write),
// and beside each the floor: the same number of indexed look-ups done
// directly on the snapshot's structures. Nothing is written: the run takes
// place in one transaction that is rolled back.
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseSchema.h"
#include "database/UGlobal.h"
#include "orders/UDmPedido.h"
#include "rules/ItemPricing.h"
#include "rules/ReferenceData.h"
#include "rules/RoundPrice.h"

#include <QCoreApplication>
#include <QSqlDatabase>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace vesk;
using Steady = std::chrono::steady_clock;

namespace {

constexpr int OrderSize = 990;

double nsSince(Steady::time_point start)
{
    return std::chrono::duration<double, std::nano>(Steady::now() - start).count();
}

struct Stats {
    double median = 0;
    double p99 = 0;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    if (v.empty())
        return {};
    return {v[v.size() / 2], v[std::min(v.size() - 1, size_t(double(v.size()) * 0.99))]};
}

// What pricing looks up for one item on the snapshot, done directly: the
// product by reference code and by code, the product by id, the four
// price-group overrides, the group's column, the price list row and the
// order type (ten look-ups), then the rule tables: the product's and the
// payment term's restrictions, two look-ups per discount rule and two per
// tax type.
volatile std::size_t g_sink = 0;

void floorLookups(const ReferenceData &ref, const PricingContext &ctx, const QString &code)
{
    std::size_t found = ref.productByRef.contains(code) ? 1 : 0;
    const int index = ref.productByCode.value(code, -1);
    const ProductRow &p = *ref.productOf(ref.products[size_t(index)].PRO_IDENTI);
    static const QString any = QStringLiteral("VAZIO");
    const QString &unitZone = ctx.unit->UNI_ZNTRIB;
    const QString &storeZone = ctx.store->CLI_ZNTRIB;
    found += ref.priceGroupOverrides.contains(ReferenceData::overrideKey(unitZone, storeZone, p.PRO_IDENTI, any));
    found += ref.priceGroupOverrides.contains(ReferenceData::overrideKey(unitZone, storeZone, 0, p.PRO_GRPITE));
    found += ref.priceGroupOverrides.contains(ReferenceData::overrideKey(any, storeZone, p.PRO_IDENTI, any));
    found += ref.priceGroupOverrides.contains(ReferenceData::overrideKey(any, storeZone, 0, p.PRO_GRPITE));
    found += size_t(ref.priceGroupColumn.value(ctx.store->CLI_GRPPRC, 0));
    found += ref.priceLists.contains(ReferenceData::priceListKey(p.PRO_IDENTI, ctx.store->CLI_LISPRE, p.PRO_EMBVEN));
    found += ref.orderTypeOf(ctx.order->PED_TIPPED) != nullptr;

    // The commercial rules: the product's and the term's restrictions; per
    // discount rule its restriction rows and its detail; per tax type the
    // rule set of the zones and one rule in it.
    const RuleTables &t = ref.commercial;
    found += t.productRestrictions.contains(p.PRO_IDENTI);
    found += t.termRestrictions.contains(ctx.order->PED_CPG_IDENTI);
    const QString id = QString::number(p.PRO_IDENTI);
    for (const DiscountRule &rule : t.discountRules) {
        found += t.ruleRestrictions.contains(rule.MDE_IDENTI);
        found += t.details.contains(DetailKey{rule.MDE_IDENTI, QStringLiteral("*"), {id, p.PRO_GRPITE, QString(), QString(), QString()}});
    }
    static const QString types[] = {QStringLiteral("DREP"), QStringLiteral("ICMS"), QStringLiteral("ICMR"),
                                    QStringLiteral("AJST"), QStringLiteral("MGST")};
    static const QString anyValue = QStringLiteral("*");
    for (const QString &type : types) {
        const auto set = t.taxRules.constFind(TaxPrefix{type, ctx.store->CLI_REGTRB, unitZone, storeZone});
        if (set != t.taxRules.cend())
            found += set->rules.contains(TaxSuffix{anyValue, anyValue, p.PRO_SITFIS, 0, anyValue});
    }
    g_sink = g_sink + found;
}

int argValue(const QStringList &args, const QString &name, int def)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : def;
}

// The first store whose default header is valid.
int pickStore(TdmPedido &engine, const QSqlDatabase &db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT CLI_IDENTI FROM TPD_CLIENT ORDER BY CLI_IDENTI"));
    while (q.next()) {
        try {
            engine.CreateOrder(q.value(0).toInt());
            if (engine.qryPedido.PED_VALIDO == QLatin1String("S"))
                return q.value(0).toInt();
        } catch (const VeskError &) {
        }
    }
    return 0;
}

// Codes of products that price without refusal for the current order.
std::vector<QString> sellableCodes(TdmPedido &engine, int wanted)
{
    std::vector<QString> codes;
    for (const ProductRow &p : engine.reference().products) {
        OrderItem item;
        item.ITP_PRO_CODEXT = p.PRO_CODEXT;
        item.ITP_QTDPED = 1;
        try {
            engine.RecalculateItem(item, true, nullptr);
        } catch (const VeskError &) {
            continue;
        }
        if (item.ITP_SITPRO != QLatin1String("S"))
            codes.push_back(p.PRO_CODEXT);
        if (int(codes.size()) == wanted)
            break;
    }
    return codes;
}

void printLine(const char *what, const Stats &s, const Stats &floor)
{
    std::printf("%-44s median %9.0f ns  p99 %9.0f ns   floor median %7.0f ns  p99 %7.0f ns\n", what, s.median, s.p99,
                floor.median, floor.p99);
}

int run(const QString &path, int rounds)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    db.setDatabaseName(path);
    if (!db.open() || !DatabaseSchema::hasApplicationId(db)) {
        std::fprintf(stderr, "not a database of this system: %s\n", qPrintable(path));
        return 1;
    }
    HeadlessInteraction ui;
    ui.quiet = true;
    TGlobal global;
    global.load(db, ui);
    global.DataValidUntil = QDateTime::currentDateTime().addDays(1);
    Sql::Transaction tx(db); // never committed

    auto t0 = Steady::now();
    TdmPedido engine(db, global, ui);
    const double loadMs = nsSince(t0) / 1e6;
    const ReferenceData &ref = engine.reference();
    if (pickStore(engine, db) == 0) {
        std::fprintf(stderr, "no store with a valid default header\n");
        return 1;
    }
    const std::vector<QString> codes = sellableCodes(engine, OrderSize);
    std::printf("database %s: %zu products, %lld price lists; snapshot loaded in %.0f ms\n", qPrintable(path),
                ref.products.size(), static_cast<long long>(ref.priceLists.size()), loadMs);
    std::printf("order of store %d with %zu sellable items, %d rounds\n\n", engine.qryPedido.PED_CLI_IDENTI, codes.size(), rounds);

    const PricingContext ctx = engine.pricingContext(true);
    const ItemPricing pricing(ref, engine.rules());
    std::vector<OrderItem> items;
    for (const QString &code : codes) {
        OrderItem item;
        item.ITP_PRO_CODEXT = code;
        item.ITP_QTDPED = 3;
        items.push_back(item);
    }

    // One item at a time.
    std::vector<double> perItem, perFloor;
    DiscountMemory memory;
    for (int r = 0; r < rounds; ++r) {
        for (const OrderItem &model : items) {
            OrderItem item = model;
            auto s = Steady::now();
            pricing.RecalculateItem(item, ctx, &memory);
            perItem.push_back(nsSince(s));
            s = Steady::now();
            floorLookups(ref, ctx, model.ITP_PRO_CODEXT);
            perFloor.push_back(nsSince(s));
        }
    }
    printLine("RecalculateItem, one item", stats(perItem), stats(perFloor));

    // The whole order, in memory.
    std::vector<double> whole, wholeFloor;
    for (int r = 0; r < rounds; ++r) {
        std::vector<OrderItem> copy = items;
        auto s = Steady::now();
        for (OrderItem &item : copy)
            pricing.RecalculateItem(item, ctx, &memory);
        whole.push_back(nsSince(s));
        s = Steady::now();
        for (const OrderItem &item : items)
            floorLookups(ref, ctx, item.ITP_PRO_CODEXT);
        wholeFloor.push_back(nsSince(s));
    }
    printLine("990 items repriced in memory", stats(whole), stats(wholeFloor));

    // The whole order through the engine: item rules, totals, batch write.
    for (const QString &code : codes) {
        if (!(engine.InsertItem() && engine.SetItemCode(code) && engine.SetItemQuantity(3) && engine.PostItem()))
            engine.CancelItem();
    }
    std::vector<double> engineRuns;
    for (int r = 0; r < std::max(3, rounds / 4); ++r) {
        auto s = Steady::now();
        engine.RecalculateOrder();
        engineRuns.push_back(nsSince(s));
    }
    std::printf("%-44s median %9.2f ms  p99 %9.2f ms   (%zu items, same floor as above)\n", "RecalculateOrder, 990 items + write",
                stats(engineRuns).median / 1e6, stats(engineRuns).p99 / 1e6, engine.qryItePed.size());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: vesk-bench-pricing DATABASE [--rounds N]\n");
        return 2;
    }
    int rc = 0;
    try {
        rc = run(args.at(1), std::max(1, argValue(args, QStringLiteral("--rounds"), 20)));
    } catch (const VeskError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        rc = 1;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return rc;
}
