// Item pricing figures on a database of the bench profile, with every kind
// of commercial rule the demo data writes:
//   vesk-batch demo-data /tmp/bench.db --profile bench
//   vesk-bench-pricing /tmp/bench.db [--rounds N]
// or the same database on a server, "postgresql://user@host:port/database".
// Prints RecalculateItem per item (median, 99th percentile), repricing a
// 990-item order in memory and through the engine (with its batch write),
// and beside each the floor: the same number of indexed look-ups done
// directly on the snapshot's structures. Nothing is written: the run takes
// place in one transaction that is rolled back.
#include "ResidentMemory.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseAddress.h"
#include "database/DatabaseSchema.h"
#include "database/UGlobal.h"
#include "orders/UDmPedido.h"
#include "rules/ItemPricing.h"
#include "rules/ReferenceData.h"
#include "rules/RoundPrice.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QSet>

#include <unistd.h>

#include <algorithm>
#include <map>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace vesk;
using SteadyClock = std::chrono::steady_clock;

namespace {

constexpr int OrderSize = 990;

double nsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::nano>(SteadyClock::now() - start).count();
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
    std::size_t found = ref.productByRef(code) ? 1 : 0;
    const ProductRow &p = *ref.productOf(ref.productByCode(code)->PRO_IDENTI);
    static const QString any = QStringLiteral("VAZIO");
    const QString &unitZone = ctx.unit->UNI_ZNTRIB;
    const QString &storeZone = ctx.store->CLI_ZNTRIB;
    found += ref.priceGroupOverrides.contains(ReferenceData::overrideKey(unitZone, storeZone, p.PRO_IDENTI, any));
    found += ref.priceGroupOverrides.contains(ReferenceData::overrideKey(unitZone, storeZone, 0, p.PRO_GRPITE()));
    found += ref.priceGroupOverrides.contains(ReferenceData::overrideKey(any, storeZone, p.PRO_IDENTI, any));
    found += ref.priceGroupOverrides.contains(ReferenceData::overrideKey(any, storeZone, 0, p.PRO_GRPITE()));
    found += size_t(ref.priceGroupColumn.value(ctx.store->CLI_GRPPRC, 0));
    found += ref.priceListOf(p.PRO_IDENTI, ctx.store->CLI_LISPRE, p.PRO_EMBVEN()) != nullptr;
    found += ref.orderTypeOf(ctx.order->PED_TIPPED) != nullptr;

    // The commercial rules: the product's and the term's restrictions; per
    // discount rule its restriction rows (when it has any) and its detail;
    // per tax type the rule set of the zones and one rule in it.
    const RuleTables &t = ref.commercial;
    found += t.productRestrictions.contains(p.PRO_IDENTI);
    found += t.termRestrictions.contains(ctx.order->PED_CPG_IDENTI);
    const QString id = QString::number(p.PRO_IDENTI);
    for (const DiscountRule &rule : t.discountRules) {
        if (rule.hasRestrictions)
            found += t.ruleRestrictions.contains(rule.MDE_IDENTI);
        found += t.details.contains(DetailKey{rule.MDE_IDENTI, QStringLiteral("*"), {id, p.PRO_GRPITE(), QString(), QString(), QString()}});
    }
    static const QString types[] = {QStringLiteral("DREP"), QStringLiteral("ICMS"), QStringLiteral("ICMR"),
                                    QStringLiteral("AJST"), QStringLiteral("MGST")};
    static const QString anyValue = QStringLiteral("*");
    for (const QString &type : types) {
        const auto set = t.taxRules.constFind(TaxPrefix{type, ctx.store->CLI_REGTRB, unitZone, storeZone});
        if (set != t.taxRules.cend())
            found += set->rules.contains(TaxSuffix{anyValue, anyValue, p.PRO_SITFIS(), 0, anyValue});
    }
    g_sink = g_sink + found;
}

using bench::rssMb;

// The floor of loading the snapshot: the same columns of the catalogue,
// price and rule tables read through the same driver, each value fetched
// once and nothing kept.
double plainReadMs(const QSqlDatabase &db)
{
    static const char *const statements[] = {
        "SELECT PRO_IDENTI, PRO_CODEXT, PRO_DESCRI, PRO_CODREF, PRO_SIGPOR, PRO_FOR_IDENTI, PRO_EMBVEN, PRO_QTDEMB, "
        "PRO_QTDMAX, PRO_SITPRO, PRO_SITREG, PRO_GRPITE, PRO_FARCON, PRO_CODBAR, PRO_CLAFIS, PRO_SITFIS, PRO_FARPOP, "
        "PRO_ALQIPI, PRO_BASIPI, PRO_PTAIPI, PRO_FILAUT, PRO_FLXAUT FROM TPD_PRODUT ORDER BY PRO_IDENTI",
        "SELECT BAR_CODBAR, BAR_PRO_IDENTI FROM TPD_CODBAR ORDER BY BAR_CODBAR, BAR_PRO_IDENTI",
        "SELECT PAL_PRO_IDENTI, PAL_TIPALV, PAL_REQUER FROM TPD_PROALV ORDER BY PAL_PRO_IDENTI, PAL_TIPALV",
        "SELECT TBP_PRO_IDENTI, TBP_LISPRE, TBP_EMBVEN, TBP_TABPRE, TBP_PMAXC FROM TPD_TABPRE",
        "SELECT RPR_ZNTUNI, RPR_ZNTCLI, RPR_PRO_IDENTI, RPR_GRPITE, RPR_GRPPRC FROM TPD_RESPRE",
        "SELECT RMT_MDE_IDENTI, RMT_CHAVE, RMT_RESBLQ, RMT_VLRCHV FROM TPD_RESMET",
        "SELECT RPO_PRO_IDENTI, RPO_CHAVE, RPO_RESBLQ, RPO_VLRCHV, RPO_CLI_IDENTI FROM TPD_RESPRO",
        "SELECT DME_MDE_IDENTI, DME_EMBVEN, DME_VLRCH1, DME_VLRCH2, DME_VLRCH3, DME_VLRCH4, DME_VLRCH5, DME_SITREG, "
        "DME_TIPOPE, DME_MODAPL, DME_PERDES, DME_PRAZO, DME_VLRTAB, DME_DATINI, DME_DATFIM, DME_NIV_IDENTI FROM TPD_DETMET",
        "SELECT MPR_MDE_IDENTI, MPR_PROD01, MPR_PROD02, MPR_PROD03, MPR_PROD04, MPR_PROD05, MPR_PROD06, MPR_PROD07, "
        "MPR_PROD08, MPR_PROD09, MPR_PROD10 FROM TPD_METPRO",
        "SELECT FLD_FLM_IDENTI, FLD_EMBVEN, FLD_VLRCH1, FLD_VLRCH2, FLD_VLRCH3, FLD_VLRCH4, FLD_VLRCH5, FLD_PERCEN, "
        "FLD_DATINI, FLD_DATFIM FROM TPD_FLXDET",
        "SELECT NDT_NGE_IDENTI, NDT_FOR_IDENTI, NDT_PRO_IDENTI, NDT_DESCON, NDT_CPG_IDENTI FROM TPD_NEGDET",
        "SELECT KPR_KCB_IDENTI, KPR_PRO_IDENTI, KPR_PERDES, KPR_DESPRO FROM TPD_KITPRO",
        "SELECT KDP_KVD_IDENTI, KDP_PRO_IDENTI, KDP_DESPRO FROM TPD_DESPRO",
        "SELECT TRB_TIPTRB, TRB_REGTRB, TRB_ZNTORI, TRB_ZNTDES, TRB_CLAFIS, TRB_GRPITE, TRB_SITFIS, TRB_PRO_IDENTI, "
        "TRB_CATREP, TRB_PERBAS, TRB_PERALQ, TRB_VLRPTA, TRB_SOMREP, TRB_SOMIPI, TRB_SOMLIQ, TRB_TIPOPE, TRB_MODAPL "
        "FROM TPD_REGTRB",
    };
    const auto start = SteadyClock::now();
    std::size_t values = 0;
    for (const char *sql : statements) {
        QSqlQuery q = Sql::exec(db, QString::fromLatin1(sql));
        const int columns = q.record().count();
        while (q.next())
            for (int i = 0; i < columns; ++i)
                values += q.value(i).isNull() ? 0 : 1;
    }
    g_sink = g_sink + values;
    return nsSince(start) / 1e6;
}

int argValue(const QStringList &args, const QString &name, int def)
{
    const int i = args.indexOf(name);
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1).toInt() : def;
}

// A store whose default header is valid, preferring one that meets the
// most rules (discount group D1, pass-through category, a state with
// withheld ICMS); else the first.
int pickStore(TdmPedido &engine, const QSqlDatabase &db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT CLI_IDENTI FROM TPD_CLIENT ORDER BY "
                                               "CASE WHEN CLI_GRPDES = 'D1' AND CLI_CATREP = 'REP1' THEN 0 ELSE 1 END, "
                                               "CASE WHEN CLI_UNIFED = 'MG' THEN 0 ELSE 1 END, CLI_IDENTI"));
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

// Codes of products that price without refusal for the current order: the
// products the discount rules name come first, so that every kind of rule
// is met, then the catalogue in its order.
std::vector<QString> sellableCodes(TdmPedido &engine, const QSqlDatabase &db, int wanted)
{
    std::vector<const ProductRow *> candidates;
    QSet<int> named;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT DISTINCT DME_VLRCH1 FROM TPD_DETMET d JOIN TPD_METDES m "
                                               "ON m.MDE_IDENTI = d.DME_MDE_IDENTI WHERE m.MDE_CHAVE1 = 'PRODUT'"));
    while (q.next())
        named.insert(q.value(0).toInt());
    for (const ProductRow &p : engine.reference().products)
        if (named.contains(p.PRO_IDENTI))
            candidates.push_back(&p);
    for (const ProductRow &p : engine.reference().products)
        if (!named.contains(p.PRO_IDENTI))
            candidates.push_back(&p);
    std::vector<QString> codes;
    for (const ProductRow *p : candidates) {
        OrderItem item;
        item.ITP_PRO_CODEXT = p->PRO_CODEXT().toString();
        item.ITP_QTDPED = 1;
        try {
            engine.RecalculateItem(item, true, nullptr);
        } catch (const VeskError &) {
            continue;
        }
        if (item.ITP_SITPRO != QLatin1String("S"))
            codes.push_back(p->PRO_CODEXT().toString());
        if (int(codes.size()) == wanted)
            break;
    }
    return codes;
}

// How many of the order's items each discount rule and each tax reaches.
void printCoverage(const ItemPricing &pricing, const PricingContext &ctx, const std::vector<OrderItem> &items)
{
    std::map<QString, int> rules;
    int taxes[6] = {};
    DiscountMemory memory;
    for (OrderItem item : items) {
        pricing.RecalculateItem(item, ctx, &memory);
        QSet<QString> seen;
        for (const ItemDiscount &d : memory)
            seen.insert(d.IMD_MDE_IDENTI);
        for (const QString &id : seen)
            ++rules[id];
        taxes[0] += item.ITP_VLRIPI != 0;
        taxes[1] += item.ITP_VLRREP != 0;
        taxes[2] += item.ITP_VLRICM != 0;
        taxes[3] += item.ITP_ICMRTV != 0;
        taxes[4] += item.ITP_PMCST != item.ITP_PMAXIC;
        taxes[5] += item.ITP_ICMSTV != 0;
    }
    std::printf("items reached per discount rule:");
    for (const auto &[id, n] : rules)
        std::printf(" %s %d", qPrintable(id), n);
    std::printf("\nitems with IPI %d, pass-through %d, ICMS %d, withheld ICMS %d, adjusted consumer price %d, "
                "substitution %d\n\n", taxes[0], taxes[1], taxes[2], taxes[3], taxes[4], taxes[5]);
}

void printLine(const char *what, const Stats &s, const Stats &floor)
{
    std::printf("%-44s median %9.0f ns  p99 %9.0f ns   floor median %7.0f ns  p99 %7.0f ns\n", what, s.median, s.p99,
                floor.median, floor.p99);
}

int run(const QString &path, int rounds)
{
    QSqlDatabase db;
    try {
        db = DatabaseAddress::parse(path).open(QStringLiteral("bench"));
    } catch (const VeskError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    if (!DatabaseSchema::hasApplicationId(db)) {
        std::fprintf(stderr, "not a database of this system: %s\n", qPrintable(path));
        return 1;
    }
    HeadlessInteraction ui;
    ui.quiet = true;
    TGlobal global;
    global.load(db, ui);
    global.DataValidUntil = QDateTime::currentDateTime().addDays(1);
    Sql::Transaction tx(db); // never committed

    plainReadMs(db); // the file in the page cache for both
    const double rssBefore = rssMb();
    auto t0 = SteadyClock::now();
    TdmPedido engine(db, global, ui);
    const ReferenceData &ref = engine.reference();
    const double loadMs = nsSince(t0) / 1e6;
    const double rssAfter = rssMb();
    const double plainMs = plainReadMs(db);
    if (pickStore(engine, db) == 0) {
        std::fprintf(stderr, "no store with a valid default header\n");
        return 1;
    }
    const std::vector<QString> codes = sellableCodes(engine, db, OrderSize);
    std::printf("database %s: %zu products, %lld price lists\n", qPrintable(path), ref.products.size(),
                static_cast<long long>(ref.priceListCount()));
    std::printf("snapshot loaded in %.0f ms, floor (plain read of the same columns) %.0f ms, ratio %.2f\n", loadMs,
                plainMs, plainMs > 0 ? loadMs / plainMs : 0.0);
    std::printf("resident memory %.1f MB before loading, %.1f MB after: snapshot %.1f MB\n", rssBefore, rssAfter,
                rssAfter - rssBefore);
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

    printCoverage(pricing, ctx, items);

    // One item at a time.
    std::vector<double> perItem, perFloor;
    DiscountMemory memory;
    for (int r = 0; r < rounds; ++r) {
        for (const OrderItem &model : items) {
            OrderItem item = model;
            auto s = SteadyClock::now();
            pricing.RecalculateItem(item, ctx, &memory);
            perItem.push_back(nsSince(s));
            s = SteadyClock::now();
            floorLookups(ref, ctx, model.ITP_PRO_CODEXT);
            perFloor.push_back(nsSince(s));
        }
    }
    printLine("RecalculateItem, one item", stats(perItem), stats(perFloor));

    // The whole order, in memory.
    std::vector<double> whole, wholeFloor;
    for (int r = 0; r < rounds; ++r) {
        std::vector<OrderItem> copy = items;
        auto s = SteadyClock::now();
        for (OrderItem &item : copy)
            pricing.RecalculateItem(item, ctx, &memory);
        whole.push_back(nsSince(s));
        s = SteadyClock::now();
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
    // Each run starts from the order as stored and is undone after it, as
    // one buyer's recalculation meets the database: runs piled up in one
    // transaction would make each write step over every row the runs
    // before it deleted.
    std::vector<double> engineRuns;
    for (int r = 0; r < std::max(3, rounds / 4); ++r) {
        Sql::Transaction run(db);
        auto s = SteadyClock::now();
        engine.RecalculateOrder();
        engineRuns.push_back(nsSince(s));
        run.rollback();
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
