// Taxes of an item: IPI, the pass-through discount, ICMS, withheld ICMS,
// the consumer-price adjustment and tax substitution.
#include "DistributorRules.h"

#include "rules/Codes.h"
#include "rules/ReferenceData.h"
#include "rules/RoundPrice.h"
#include "rules/RuleMath.h"

#include <array>
#include <cfenv>
#include <cmath>

namespace vesk {

namespace {

const QString S = QStringLiteral("S");

// Classification, group, situation, product, category: whether each try of
// the cascade uses the product's (or caller's) value or "any".
struct Try {
    bool cl, gr, si, prod, cat;
    // The try's shape, as `TaxSuffix::shape` gives it for a rule: comparing
    // texts is what the shapes are there to save.
    constexpr unsigned shape() const
    {
        // The flags are weighted classification 1, group 2, situation 4, product 8 and category
        // 16. Classification plus situation gives shape 5, and every shape is at most 31.
        return (cl ? 1u : 0u) | (gr ? 2u : 0u) | (si ? 4u : 0u) | (prod ? 8u : 0u) | (cat ? 16u : 0u);
    }
};
// The tries are searched in this order and the first hit wins. The product comes alone first. Next
// come the classification, group and situation combinations, ending with all "any". Then product
// with category, the same combinations with category, and last mixtures of product, category and
// the others, ending with all five.
constexpr Try Tries[] = {
    {false, false, false, true, false}, {true, true, true, false, false},   {true, true, false, false, false},
    {true, false, true, false, false},  {true, false, false, false, false}, {false, true, true, false, false},
    {false, true, false, false, false}, {false, false, true, false, false}, {false, false, false, false, false},
    {false, false, false, true, true},  {true, true, true, false, true},    {true, true, false, false, true},
    {true, false, true, false, true},   {true, false, false, false, true},  {false, true, true, false, true},
    {false, true, false, false, true},  {false, false, true, false, true},  {false, false, false, false, true},
    {false, false, true, true, true},   {false, true, false, true, true},   {true, false, false, true, true},
    {false, true, true, true, true},    {true, true, true, true, true},
};

// Each try's shape as the bit a rule set marks for it.
constexpr auto TryBits = [] {
    // Each shape sets one bit of a 32-bit mask: shape 5 gives 1u << 5 = 32. Because shapes stay
    // below 32, the shift always fits.
    std::array<quint32, std::size(Tries)> bits{};
    for (std::size_t i = 0; i < bits.size(); ++i)
        bits[i] = 1u << Tries[i].shape();
    return bits;
}();

// Rounds halves to the even neighbour (2.5 to 2, 3.5 to 4) whatever rounding mode the caller had
// set, and puts that mode back afterwards.
double roundHalfEven(double v)
{
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(mode);
    return r;
}

// Holds the addresses of one tax's base, rate and value fields on the item, so one apply step can
// write any tax.
struct Triple {
    double *base;
    double *rate;
    double *value;
};

} // namespace

const TaxRule *DistributorRules::FindTaxRule(const ReferenceData &ref, const QString &type, const QString &regime,
                                             const QString &category, int productId, const QString &situation,
                                             const QString &classification, const QString &group,
                                             const QString &destinationZone, const QString &originZone)
{
    // The prefix lists origin before destination. If no set exists for this type, regime and zone
    // pair, no rule is found.
    const auto set = ref.commercial.taxRules.constFind(TaxPrefix{type, regime, originZone, destinationZone});
    if (set == ref.commercial.taxRules.cend())
        return nullptr;
    return FindTaxRule(&*set, category, productId, situation, classification, group);
}

const TaxRule *DistributorRules::FindTaxRule(const TaxRuleSet *set, const QString &category, int productId,
                                             const QString &situation, const QString &classification, const QString &group)
{
    if (!set)
        return nullptr;
    static const QString any = QStringLiteral("*");
    for (std::size_t i = 0; i < std::size(Tries); ++i) {
        // A try whose shape no rule in the set has could only miss, so its key is neither built
        // nor looked up.
        if (!(set->shapes & TryBits[i]))
            continue;
        const Try &t = Tries[i];
        // Unused texts become "*" and an unused product becomes 0, so the key matches only rules
        // holding those values in those places.
        const TaxSuffix key{t.cl ? classification : any, t.gr ? group : any, t.si ? situation : any,
                            t.prod ? productId : 0, t.cat ? category : any};
        const auto it = set->rules.constFind(key);
        if (it != set->rules.cend())
            return &*it;
    }
    return nullptr;
}

bool DistributorRules::ComputeTax(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                                  const ProductRow &product, const QString &type, const TaxRule &rule, TaxResult &out)
{
    out = {};
    const double P = rule.TRB_PERBAS;
    const double R = rule.TRB_PERALQ;
    const double F = rule.TRB_VLRPTA;
    const QString &M = rule.TRB_MODAPL;
    // A rule needs both a base percentage and a rate, or else a fixed amount. With neither, the
    // cleared result stands and false is returned.
    if (!(P > 0 && R > 0) && !(F > 0))
        return false;
    // An empty TRB_SOMREP counts as "S", so the pass-through value is subtracted unless the rule
    // says otherwise.
    const bool passThrough = isCode(rule.TRB_SOMREP, u'S') || rule.TRB_SOMREP.isEmpty();
    const bool withIpi = isCode(rule.TRB_SOMIPI, u'S');
    const bool onNet = isCode(rule.TRB_SOMLIQ, u'S');
    const bool substitution = type == QLatin1String("MGST");

    double base;
    // Mode M bases the tax on the consumer price; every other mode takes a percentage of the net
    // value. Example: net 100, pass-through 10, no IPI and P 80 give 0.8 × 90 = 72, and a rate of
    // 18 then gives 12.96.
    if (isCode(M, u'M')) {
        base = item.ITP_PMCST;
    } else {
        base = item.ITP_VLRLIQ;
        if (passThrough)
            base -= item.ITP_VLRREP;
        if (withIpi)
            base += item.ITP_VLRIPI;
        base = P / 100 * base;
    }
    if (substitution && isCode(M, u'C') && item.ITP_PMCST < base)
        base = item.ITP_PMCST;
    if (substitution && isCode(M, u'K')) {
        // In mode K a popular-pharmacy product sold to a popular-pharmacy store takes the fixed
        // amount F. Otherwise the consumer price is used when catSt113 percent of it reaches the
        // net value (c 70, price 100, net 60: 70 ≥ 60, base 100). Failing both, the base so far is
        // capped by ITP_PMAXIC.
        const double c = ref.commercial.catSt113;
        if (isCode(product.PRO_FARPOP(), u'S') && ctx.store && isCode(ctx.store->CLI_FARPOP, u'S')) {
            // Popular-pharmacy products sold to such stores: a fixed base.
            base = F;
        } else if (item.ITP_PMCST * c / 100 >= item.ITP_VLRLIQ) {
            base = item.ITP_PMCST;
        } else {
            base = std::min(base, item.ITP_PMAXIC);
        }
    }
    out.base = base;
    if (R > 0) {
        out.rate = R;
        out.value = R / 100 * base;
    } else {
        // With no rate, the tax is a fixed amount per unit times the half-even rounded quantity: F
        // 1.5 and quantity 2.5 give 1.5 × 2 = 3.
        out.value = F * roundHalfEven(item.ITP_QTDEMB);
    }
    // AJST rewrites the item's consumer price as the maximum price less the rate, so 50 less 10%
    // gives 45. MGST rules in modes M and C later read that price.
    if (type == QLatin1String("AJST")) {
        item.ITP_PMCST = item.ITP_PMAXIC - R / 100 * item.ITP_PMAXIC;
        out.base = item.ITP_PMAXIC;
        out.rate = R;
    }
    if (substitution && item.ITP_VLRICM > 0) {
        // Substitution is owed only above the ICMS the item already carries.
        const double own = item.ITP_ICMRTV > 0 ? item.ITP_ICMRTV : item.ITP_VLRICM;
        const double diff = out.value - own;
        if (diff >= 0) {
            out.value = diff;
            out.rate = RoundPrice(RuleDivide(diff, out.base, "a alíquota efetiva da substituição tributária", item), 9, 2) * 100;
        } else {
            // When the item's ICMS already exceeds the substitution amount, nothing is owed and
            // the whole result is cleared.
            out = {};
        }
    }
    // The value is added to ITP_VLRLIQ when TRB_TIPOPE is A and subtracted otherwise. This changes
    // the net value that later taxes of the item compute from.
    if (onNet) {
        if (isCode(rule.TRB_TIPOPE, u'A'))
            item.ITP_VLRLIQ += out.value;
        else
            item.ITP_VLRLIQ -= out.value;
    }
    return true;
}

void DistributorRules::CalculateIpi(OrderItem &item, const ProductRow &product)
{
    double base = 0, rate = 0, value = 0;
    // All three IPI fields are written even when no IPI applies, so no value from an earlier
    // pricing remains.
    if (product.PRO_BASIPI > 0 && (product.PRO_ALQIPI > 0 || product.PRO_PTAIPI > 0)) {
        // The base is the net value less the pass-through: (100 − 10) × 100 / 100 = 90, and a rate
        // of 5 then gives 4.5.
        base = (item.ITP_VLRLIQ - item.ITP_VLRREP) * product.PRO_BASIPI / 100;
        if (product.PRO_ALQIPI > 0) {
            rate = product.PRO_ALQIPI;
            value = rate / 100 * base;
        } else {
            // The quantity is used as it is, without the half-even rounding that ComputeTax
            // applies.
            value = item.ITP_QTDEMB * product.PRO_PTAIPI;
        }
    }
    item.ITP_BASIPI = base;
    item.ITP_ALQIPI = rate;
    item.ITP_VLRIPI = value;
}

void DistributorRules::CalculatePassThrough(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                                            const ProductRow &product)
{
    const TaxRuleSet *set = nullptr;
    if (ctx.store) {
        const auto it = ref.commercial.taxRules.constFind(
            TaxPrefix{QStringLiteral("DREP"), ctx.store->CLI_REGTRB, ctx.unit ? ctx.unit->UNI_ZNTRIB : QString(),
                      ctx.store->CLI_ZNTRIB});
        if (it != ref.commercial.taxRules.cend())
            set = &*it;
    }
    passThrough(ref, ctx, item, product, set);
}

void DistributorRules::passThrough(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                                   const ProductRow &product, const TaxRuleSet *set)
{
    double rate = 0, value = 0;
    // A pass-through is computed only in ALIQUOTA mode with a store, and its rules are keyed by
    // the store's CLI_CATREP. Every other case writes a zero rate and value.
    if (ref.passOnMode == QLatin1String("ALIQUOTA") && ctx.store) {
        const TaxRule *rule = FindTaxRule(set, ctx.store->CLI_CATREP, product.PRO_IDENTI, product.PRO_SITFIS(),
                                          product.PRO_CLAFIS(), product.PRO_GRPITE());
        if (rule) {
            const QString &m = rule->TRB_MODAPL;
            // The mode picks the price the rate applies to: maximum price (M), net value (L),
            // table price (B), or else 0. A rate of 12 on a table price of 50 gives 6.
            const double reference = isCode(m, u'M') ? item.ITP_PMAXIC
                : isCode(m, u'L')                    ? item.ITP_VLRLIQ
                : isCode(m, u'B')                    ? item.ITP_VLRTAB
                                                             : 0;
            rate = rule->TRB_PERALQ;
            value = rule->TRB_PERALQ / 100 * reference;
        }
    }
    item.ITP_PERREP = rate;
    item.ITP_VLRREP = value;
}

void DistributorRules::CalculateTaxes(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                                      int productId) const
{
    const ProductRow *product = ref.productOf(productId);
    // When the product is unknown, the item's taxes are left as they were.
    if (!product)
        return;
    const QString regime = ctx.store ? ctx.store->CLI_REGTRB : QString();
    const QString destination = ctx.store ? ctx.store->CLI_ZNTRIB : QString();
    const QString origin = ctx.unit ? ctx.unit->UNI_ZNTRIB : QString();
    // An order's items share the zones and regime: their rule sets are
    // looked up once.
    static const QString types[5] = {QStringLiteral("ICMS"), QStringLiteral("ICMR"), QStringLiteral("AJST"),
                                      QStringLiteral("MGST"), QStringLiteral("DREP")};
    TaxSets &cache = m_taxSets;
    // The five sets are rebuilt when the reference data object, its load time or its prefix count
    // changes, or when the regime or a zone differs from the last item's.
    if (cache.ref != &ref || cache.loadedAt != ref.loadedAt || cache.prefixes != ref.commercial.taxRules.size()
        || !sameCode(cache.regime, regime) || !sameCode(cache.origin, origin)
        || !sameCode(cache.destination, destination)) {
        cache = TaxSets{&ref, ref.loadedAt, ref.commercial.taxRules.size(), regime, origin, destination, {}};
        for (int i = 0; i < 5; ++i) {
            const auto it = ref.commercial.taxRules.constFind(TaxPrefix{types[i], regime, origin, destination});
            cache.sets[i] = it == ref.commercial.taxRules.cend() ? nullptr : &*it;
        }
    }

    // The pass-through value first: the IPI base takes it out, and it must
    // be this computation's value, so that pricing an unchanged item again
    // gives the same taxes.
    passThrough(ref, ctx, item, *product, cache.sets[4]);
    CalculateIpi(item, *product);

    auto find = [&](const QString &type) {
        // The loop stops at 3, so MGST, the only other type passed here, takes set 3 without a
        // comparison.
        int i = 0;
        while (i < 3 && !sameCode(types[i], type))
            ++i;
        // The category is passed empty here, unlike the pass-through, which uses the store's.
        return FindTaxRule(cache.sets[i], QString(), productId, product->PRO_SITFIS(), product->PRO_CLAFIS(),
                           product->PRO_GRPITE());
    };
    auto apply = [&](const QString &type, Triple triple) {
        TaxResult r;
        if (const TaxRule *rule = find(type))
            ComputeTax(ref, ctx, item, *product, type, *rule, r);
        *triple.base = r.base;
        *triple.rate = r.rate;
        *triple.value = r.value;
    };
    // The order matters. ICMS and withheld ICMS must be set before MGST subtracts them, AJST must
    // set the consumer price MGST may base on, and an onNet rule changes ITP_VLRLIQ for every
    // later step.
    apply(QStringLiteral("ICMS"), {&item.ITP_BASICM, &item.ITP_ALQICM, &item.ITP_VLRICM});
    apply(QStringLiteral("ICMR"), {&item.ITP_ICMRTB, &item.ITP_ICMRTA, &item.ITP_ICMRTV});
    // Without an adjustment rule (or with one that carries no rate) the
    // consumer price stays the maximum consumer price.
    TaxResult adjustment;
    const TaxRule *ajst = find(QStringLiteral("AJST"));
    if (!ajst || !ComputeTax(ref, ctx, item, *product, QStringLiteral("AJST"), *ajst, adjustment))
        item.ITP_PMCST = item.ITP_PMAXIC;
    apply(QStringLiteral("MGST"), {&item.ITP_ICMSTB, &item.ITP_ICMSTA, &item.ITP_ICMSTV});
}

} // namespace vesk
