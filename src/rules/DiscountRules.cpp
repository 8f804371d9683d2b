// Discount rules, special negotiations and the kit parts of a discount.
#include "DistributorRules.h"

#include "common/DbDateTime.h"
#include "common/VeskError.h"
#include "rules/Codes.h"
#include "rules/KeyValues.h"
#include "rules/ReferenceData.h"
#include "rules/RoundPrice.h"
#include "rules/RuleMath.h"


#include <cfenv>
#include <cmath>
#include <optional>

namespace vesk {

namespace {

// The order mode that, together with a discount memory, makes an item be priced as part of a kit
// order.
const QString PrePedido = QStringLiteral("PREPEDIDO");
const QString S = QStringLiteral("S");

// A null first or last day leaves that side open, and both bounds are inclusive, so a rule ending
// today still applies today.
bool ruleValidOn(const DiscountRule &r, const QDate &today)
{
    return (r.firstDay.isNull() || r.firstDay <= today) && (r.lastDay.isNull() || r.lastDay >= today);
}

// Rounds to the nearest whole number, a tie going to the even neighbour.
double roundHalfEven(double v)
{
    // std::nearbyint rounds in the current floating mode, so the mode is set to nearest (ties to
    // even) and the caller's mode is put back afterwards; 2.5 gives 2 and 3.5 gives 4.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(mode);
    return r;
}

// One line of an item's method log.
void trace(const PricingContext &ctx, const QString &rule, bool valid, const QString &reason)
{
    // Nothing is written when the context carries no trace stream; the rule id is right-aligned in
    // six characters.
    if (ctx.methodTrace)
        *ctx.methodTrace << QStringLiteral("Método: %1 Situação: %2 Motivo: %3")
                                .arg(rule, 6)
                                .arg(valid ? QStringLiteral("VALIDO") : QStringLiteral("INVALIDO"), reason);
}

QString percentText(double p)
{
    // Two decimals with a comma separator: 12.5 gives "12,50%".
    return QString::number(p, 'f', 2).replace(u'.', u',') + u'%';
}

} // namespace

// Walks the table's levels in their stored order and keeps the percentage of the last level whose
// minimum the rounded quantity reaches, stopping at the first level above it, so the levels must
// be stored by ascending minimum. With levels 10→2 and 50→5, a quantity of 49.5 rounds to 50 and
// gives 5, 9.4 rounds to 9 and gives 0, and an unknown table also gives 0.
double DistributorRules::QuantityLevelDiscount(const ReferenceData &ref, int levelTable, double quantity)
{
    const auto it = ref.commercial.quantityLevels.constFind(levelTable);
    if (it == ref.commercial.quantityLevels.cend())
        return 0;
    const double q = roundHalfEven(quantity);
    double percentage = 0;
    for (const QuantityLevel &level : *it) {
        if (level.NIV_QTDMIN > q)
            break;
        percentage = level.NIV_PERDES;
    }
    return percentage;
}

void DistributorRules::ApplyDiscountRules(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                                          const OrderTypeRow &type, DiscountMemory *memory) const
{
    const RuleTables &t = ref.commercial;
    const QString &selection = type.DPA_PARCH1;
    const QString &promotionMode = type.DPA_PARCH2;
    const bool restricted = type.DPA_PARCH3 == QLatin1String("RESTRITO");
    // The context's product wins; otherwise it is looked up by the item's id, and the id stays the
    // item's when no product row is found.
    const ProductRow *product = ctx.product ? ctx.product : ref.productOf(item.ITP_PRO_IDENTI);
    const int productId = product ? product->PRO_IDENTI : item.ITP_PRO_IDENTI;
    // The moment of pricing as a date-time, made only when a record or a
    // unit-sale detail needs it (making one costs a time zone look-up).
    std::optional<QDateTime> moment;
    auto now = [&]() -> const QDateTime & {
        if (!moment)
            moment.emplace(ctx.today, ctx.timeOfDay);
        return *moment;
    };
    // Discount records carry the moment of pricing, formatted once.
    QString stamp;
    auto stampText = [&]() -> const QString & {
        if (stamp.isEmpty()) {
            // An order's items are priced at one moment: its text is made
            // once, not once per record.
            static thread_local QDate lastDay;
            static thread_local QTime lastTime;
            static thread_local QString lastText;
            // The cache is per thread and keyed by day and time, so only a change of either
            // rebuilds the text; each call then copies the cached text into its own stamp once.
            if (lastText.isEmpty() || lastDay != ctx.today || lastTime != ctx.timeOfDay) {
                lastDay = ctx.today;
                lastTime = ctx.timeOfDay;
                lastText = DbDateTime::toText(now());
            }
            stamp = lastText;
        }
        return stamp;
    };

    const double list = item.ITP_VLRTAB;
    // Price after the cumulative rules so far; a "C" rule works on it, an "S" rule on the list
    // price.
    double running = list;
    // Net of the cumulative amounts whose detail applies on the base ("B"); it is what those rules
    // move the sale price by.
    double adjustment = 0;
    // Net of the cumulative amounts of rules marked as including flex; it becomes the item's
    // flex-included value when a cumulative rule applied.
    double flexIncluded = 0;
    // Sums of the percentages of term-discount rules, split by whether the detail applies on the
    // base or on the price; only kit orders use them.
    double baseTermSum = 0;
    double priceTermSum = 0;
    double periodDiscount = 0;
    double periodValue = 0;
    // Percentage and term of the winning non-cumulative rule so far, and the rule itself.
    double best = 0;
    int bestTerm = 0;
    const DiscountRule *winner = nullptr;
    // The application mode of the last detail reached, of whatever rule; the winner's record is
    // written with it.
    QString lastMode;
    bool cumulativeApplied = false;
    bool matched = false;
    bool stopped = false;
    int sequence = 0;
    QString promotion = QStringLiteral("N");
    QString colour;
    // Kit fields are zeroed on every call so an item priced outside a kit order keeps no kit
    // values from an earlier pricing.
    item.ITP_KITDFO = item.ITP_KITDDI = item.ITP_KITDPR = item.ITP_KITVPR = item.ITP_KITDCP = item.ITP_KITDCB = 0;
    // The memory is cleared before any record is added, so it only ever holds this pricing's
    // records.
    ClearDiscountMemory(memory);

    // Kit orders: the kit's flags and the product's discount of the period
    // the order starts in.
    const bool kitOrder = ctx.OrderMode == PrePedido && memory != nullptr;
    // The kit chosen on the kit screen takes precedence over the order's kit; when there is none
    // the order must be present, as it is dereferenced here.
    const KitRow *kit = kitOrder ? t.kitOf(ctx.kitScreenKit != 0 ? ctx.kitScreenKit : ctx.order->PED_KCB_IDENTI) : nullptr;
    const bool sumTerm = kit && isCode(kit->KCB_SOMCPG, u'S');
    const bool sumProduct = kit && isCode(kit->KCB_SOMPRO, u'S');
    const bool maxDiscount = kit && isCode(kit->KCB_MAXDES, u'S');
    if (kitOrder) {
        // An unparsable start date or a date outside every period leaves the period discount at 0.
        const QDate start = DbDateTime::fromText(ctx.order->PED_DATINI).date();
        if (const DiscountPeriod *period = start.isValid() ? t.periodOn(start) : nullptr) {
            const auto d = t.periodDiscounts.constFind(qMakePair(period->KVD_IDENTI, productId));
            if (d != t.periodDiscounts.cend())
                periodDiscount = *d;
        }
        // Only products whose PRO_FARCON is "C" get a value from the period: with a list price of
        // 200 and a period discount of 5 it is 10, added to the sale price further down.
        periodValue = product && isCode(product->PRO_FARCON(), u'C') ? list * periodDiscount / 100 : 0;
    }

    // The rows the restriction keys read their values from; the fifth row is left null here.
    const KeyRows rows{ctx.store, product, ctx.order,
                       ctx.order ? ref.paymentTermOf(ctx.order->PED_CPG_IDENTI) : nullptr, nullptr};
    KeyValues keyValues(t, rows);
    // The restriction checks read the item's product from the context.
    std::optional<PricingContext> withProduct;
    const PricingContext *ruleCtx = &ctx;
    // The context is copied only when its product is not the one priced, so the common case reads
    // the caller's context directly.
    if (ctx.product != product) {
        withProduct = ctx;
        withProduct->product = product;
        ruleCtx = &*withProduct;
    }

    // The order's method answers are used only when there is one per rule, because they are
    // matched to rules by position.
    const bool judgedForOrder = ctx.orderMethods && ctx.orderMethods->size() == t.discountRules.size();
    for (const DiscountRule &rule : t.discountRules) {
        if (!ruleValidOn(rule, ctx.today))
            continue;
        // A rule the order's method list leaves out (deleted, or refused
        // for the order as a whole) gives this order nothing.
        if (judgedForOrder) {
            // The rule's position in discountRules, taken from its address within the vector,
            // picks its answer.
            const RuleAnswer &forOrder = (*ctx.orderMethods)[std::size_t(&rule - t.discountRules.data())];
            if (!forOrder.allowed) {
                trace(ctx, rule.MDE_IDENTI, false, forOrder.reason);
                continue;
            }
        }
        const bool promotional = isCode(rule.MDE_PROMOC, u'S');
        // In the promotional selection of the product list a promotional
        // rule gives no colour.
        const QString ruleColour = ctx.promotionalListing && promotional ? QString() : rule.MDE_CORREP;
        // After a stopping rule only rules marked "O" are still looked at.
        if (stopped && !isCode(rule.MDE_PARAR, u'O')) {
            trace(ctx, rule.MDE_IDENTI, false, QStringLiteral("PARADO POR METODO ANTERIOR"));
            continue;
        }
        // A rule without restriction rows is open to every item.
        const RuleAnswer restriction = rule.hasRestrictions
                                           ? CheckRuleRestrictions(ref, *ruleCtx, rule.MDE_IDENTI, QStringLiteral("D"))
                                           : RuleAnswer{};
        if (!restriction.allowed) {
            trace(ctx, rule.MDE_IDENTI, false, restriction.reason);
            continue;
        }

        // "C" and "S" rules add up (on the running price and on the list price respectively);
        // every other type competes for a single winner.
        const bool cumulative = isCode(rule.MDE_TIPMET, u'C') || isCode(rule.MDE_TIPMET, u'S');
        // A rule with unit details is first looked up under packaging "UN", then every rule under
        // the wildcard "*"; a unit hit switches the validity check to full date-times.
        DetailKey key{rule.MDE_IDENTI, QStringLiteral("UN"), keyValues.of(rule)};
        const RuleDetail *detail = nullptr;
        bool unitDetail = false;
        if (rule.hasUnitDetails) {
            const auto it = t.details.constFind(key);
            if (it != t.details.cend()) {
                detail = &*it;
                unitDetail = true;
            }
        }
        if (!detail) {
            key.packaging = QStringLiteral("*");
            const auto it = t.details.constFind(key);
            if (it != t.details.cend())
                detail = &*it;
        }
        // A missing or deleted detail drops the rule before it can count as matched.
        if (!detail || isCode(detail->DME_SITREG, u'D')) {
            trace(ctx, rule.MDE_IDENTI, false, detail ? QStringLiteral("DETALHE DELETADO") : QStringLiteral("SEM DETALHE"));
            continue;
        }
        // Counts towards a restricted order type: with a unit detail any non-cumulative rule
        // counts, with a wildcard detail any rule but "C", so an "S" rule counts then. It is set
        // before the validity check, so a detail out of its validity still counts.
        if (unitDetail ? !cumulative : !isCode(rule.MDE_TIPMET, u'C'))
            matched = true;

        // Dates of a unit-sale detail keep their time of day; the others
        // count whole days.
        if (unitDetail) {
            if ((detail->DME_DATINI.isValid() && now() < detail->DME_DATINI)
                || (detail->DME_DATFIM.isValid() && now() > detail->DME_DATFIM)) {
                trace(ctx, rule.MDE_IDENTI, false, QStringLiteral("DETALHE FORA DA VIGENCIA"));
                continue;
            }
        } else if ((!detail->firstDay.isNull() && ctx.today < detail->firstDay)
                   || (!detail->lastDay.isNull() && ctx.today > detail->lastDay)) {
            trace(ctx, rule.MDE_IDENTI, false, QStringLiteral("DETALHE FORA DA VIGENCIA"));
            continue;
        }

        double p = detail->DME_PERDES;
        double price = detail->DME_VLRTAB;
        QString op = detail->DME_TIPOPE;
        // A positive quantity-level percentage replaces the detail's own percentage.
        const double level = QuantityLevelDiscount(ref, detail->DME_NIV_IDENTI, item.ITP_QTDPED);
        if (level > 0)
            p = level;
        lastMode = detail->DME_MODAPL;
        const bool onBase = isCode(detail->DME_MODAPL, u'B');
        const bool termDiscount = isCode(rule.MDE_DESCPG, u'S');
        bool won = false;
        bool applied = false;

        if (!cumulative) {
            // A fixed price competes as the percentage it takes off the list.
            if (price > 0) {
                if (p > 0)
                    price = price - price * p / 100;
                if (price < list)
                    p = 100 - RuleDivide(price * 100, list, "o desconto do preço fixo", item);
            }
            // Every non-cumulative term-discount rule reaching here adds to the sums, whether it
            // wins or not.
            if (termDiscount)
                (onBase ? baseTermSum : priceTermSum) += p;
            // With "N" the highest percentage wins and with "P" or "L" the longest term; the
            // comparison is strict, so on a tie the earlier rule stays the winner.
            if (isCode(selection, u'N'))
                won = best < p;
            else if (isCode(selection, u'P') || isCode(selection, u'L'))
                won = bestTerm < detail->DME_PRAZO;
            else
                throw VeskError(QStringLiteral("Tipo de desconto invalido. Verificar PED_TIPED (DPA_PARCH2)"));
            if (won) {
                winner = &rule;
                best = p;
                bestTerm = detail->DME_PRAZO;
            }
            if (ctx.methodTrace)
                trace(ctx, rule.MDE_IDENTI, true,
                      (won ? QStringLiteral("SELECIONADO ") : QStringLiteral("NAO SELECIONADO ")) + percentText(p)
                          + QStringLiteral(" %1 DIAS").arg(detail->DME_PRAZO));
        } else {
            cumulativeApplied = true;
            applied = true;
            // "C" works on the price left by the cumulative rules before it, "S" on the list
            // price.
            const double base = isCode(rule.MDE_TIPMET, u'C') ? running : list;
            double amount;
            // A fixed price with a percentage gives the distance from the base to the reduced
            // price; a fixed price alone gives the distance to the price and makes it an increase
            // when above the base (base 100, price 120: increase of 20); otherwise the percentage
            // of the base.
            if (price > 0 && p > 0) {
                amount = std::fabs(base - (price - price * p / 100));
            } else if (price > 0 && p == 0) {
                op = price > base ? QStringLiteral("A") : QStringLiteral("D");
                amount = std::fabs(base - price);
            } else {
                amount = p / 100 * base;
            }
            // Counts the discount records; it becomes the item's ITP_TOTIMD.
            ++sequence;
            if (ctx.methodTrace)
                trace(ctx, rule.MDE_IDENTI, true,
                      (isCode(op, u'A') ? QStringLiteral("ACRESCIMO ") : QStringLiteral("DESCONTO ")) + percentText(p));
            if (memory)
                RecordDiscountMemory(memory, rule.MDE_IDENTI, detail->DME_PRAZO, detail->DME_MODAPL, op, amount, p, base,
                                     sequence, stampText());
            const bool includesFlex = isCode(rule.MDE_INCFLX, u'S');
            // Any operation other than "A" takes the amount off.
            if (!isCode(op, u'A')) {
                running -= amount;
                if (onBase) {
                    adjustment -= amount;
                    if (termDiscount)
                        baseTermSum += p;
                } else if (termDiscount) {
                    priceTermSum += p;
                }
                if (includesFlex)
                    flexIncluded -= amount;
            } else {
                running += amount;
                if (onBase)
                    adjustment += amount;
                if (includesFlex)
                    flexIncluded += amount;
            }
        }

        // With promotion mode "N" the first promotional rule that is the current winner or applied
        // marks the item promotional and, outside the promotional listing, gives its colour (red
        // when it has none); until then the last rule with a colour sets it.
        if ((won || applied) && isCode(promotionMode, u'N') && promotional && isCode(promotion, u'N')) {
            promotion = S;
            if (!ctx.promotionalListing)
                colour = rule.MDE_CORREP.isEmpty() ? QStringLiteral("clRed") : rule.MDE_CORREP;
        } else if (isCode(promotion, u'N') && !ruleColour.isEmpty()) {
            colour = ruleColour;
        }
        // Once a stopping rule has applied only "O" rules are considered for
        // the rest of the item, whatever those rules say of stopping.
        stopped = stopped || isCode(rule.MDE_PARAR, u'S');
    }

    // List price moved by the base-applied cumulative amounts and the kit period value.
    double salePrice = list + adjustment + periodValue;
    double flexValue = 0;
    // A restricted order type where no rule matched gets the marker -999 instead of a percentage,
    // no term and no promotion.
    if (!restricted || matched) {
        // A winner is recorded only when it gives a percentage or a term.
        const bool record = winner && (best > 0 || bestTerm > 0);
        if (cumulativeApplied) {
            if (record) {
                ++sequence;
                if (memory)
                    RecordDiscountMemory(memory, winner->MDE_IDENTI, bestTerm, lastMode, QStringLiteral("D"),
                                         best / 100 * running, best, running, sequence, stampText());
            }
            // With cumulative rules the winner's percentage applies to the running price, and the
            // total is turned back into a percentage off the sale price, rounded to six decimals.
            // List 100, a "C" rule of 10 on the base, then a winner of 5: running 85.5, sale price
            // 90, percentage 5; with the "C" rule applied on the price instead, the sale price
            // stays 100 and the percentage is 14.5.
            running = running - running * best / 100;
            best = 100 - std::round(RuleDivide(running * 100, salePrice, "o desconto", item) * 1e6) / 1e6;
            flexValue = flexIncluded;
        } else if (record) {
            ++sequence;
            if (memory)
                RecordDiscountMemory(memory, winner->MDE_IDENTI, bestTerm, lastMode, QStringLiteral("D"),
                                     best / 100 * salePrice, best, salePrice, sequence, stampText());
        }
    } else {
        best = -999;
        bestTerm = 0;
        promotion = QStringLiteral("N");
    }
    salePrice = RoundPrice(salePrice, 4, 4);

    if (kitOrder) {
        // In a kit order the percentage comes only from the kit's parts and flags, never from the
        // rules' winner.
        best = 0;
        const auto kp = t.kitProducts.constFind(qMakePair(kit ? kit->KCB_IDENTI : 0, productId));
        const double supplierDiscount = kp != t.kitProducts.cend() ? kp->KPR_PERDES : 0;
        const double distributorDiscount = kp != t.kitProducts.cend() ? kp->KPR_DESPRO : 0;
        item.ITP_KITDFO = supplierDiscount;
        item.ITP_KITDDI = distributorDiscount;
        item.ITP_KITDPR = periodDiscount;
        item.ITP_KITDCB = baseTermSum;
        item.ITP_KITDCP = priceTermSum;
        if (kit) {
            const QString no = QStringLiteral("N");
            // Each kit flag equal to "N" lets the matching discount into the percentage.
            if (kit->KCB_DESFOR == no)
                best = supplierDiscount;
            if (kit->KCB_DESDIS == no)
                best += distributorDiscount;
            if (maxDiscount) {
                // The larger of the supplier's and the period's discount.
                if (supplierDiscount >= periodDiscount) {
                    item.ITP_KITDPR = 0;
                } else {
                    best = 0;
                    if (kit->KCB_DESPRO == no)
                        best = periodDiscount;
                    if (kit->KCB_DESDIS == no)
                        best += distributorDiscount;
                    item.ITP_KITDFO = 0;
                }
            } else if (sumProduct) {
                if (kit->KCB_DESPRO == no)
                    best += periodDiscount;
            } else {
                // Neither taking the larger nor summing: the period discount is kept out, and so
                // is its field.
                item.ITP_KITDPR = 0;
            }
            if (sumTerm) {
                if (kit->KCB_DESCPG == no)
                    best += priceTermSum;
            } else {
                // Without summing the term, the sale price is grossed up by the base term sum: 90
                // with a sum of 10 gives 90 × 100 / 90 = 100.
                salePrice = RoundPrice(RuleDivide(salePrice * 100, 100 - baseTermSum, "o preço do kit", item), 4, 4);
                item.ITP_KITDCP = 0;
            }
        }
    }

    // The discount is taken on the rounded sale price, and the billed value is what is left.
    const double discount = RoundPrice(best / 100 * salePrice, 4, 4);
    flexValue = RoundPrice(flexValue, 4, 4);
    item.ITP_TOTIMD = sequence;
    item.ITP_ORIVEN = salePrice;
    item.ITP_ORIFAT = salePrice - discount;
    item.ITP_AJTPRC = adjustment;
    item.ITP_VLRIFL = flexValue;
    item.ITP_ORIPER = best;
    item.ITP_PRZITE = bestTerm;
    item.ITP_ORIDES = discount;
    item.ITP_PROMOC = promotion;
    item.ITP_CORREP = colour;
}

// Looks up the client's negotiation for today, then its line for the item's supplier and product,
// then the supplier's line with product 0. A type "0" negotiation gives its header to products
// without a line; with no negotiation both discount and term are 0. Every price field is
// overwritten from the list price, so list 50 with 10 gives a discount of 5 and a billed 45.
void DistributorRules::ApplySpecialNegotiation(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item) const
{
    const RuleTables &t = ref.commercial;
    const int productId = ctx.product ? ctx.product->PRO_IDENTI : item.ITP_PRO_IDENTI;
    double d = 0;
    int term = 0;
    // Without a store the order must be present, as it is dereferenced for the client.
    if (const Negotiation *n = t.currentNegotiation(ctx.store ? ctx.store->CLI_IDENTI : ctx.order->PED_CLI_IDENTI, ctx.today)) {
        auto line = t.negotiationLines.constFind({n->NGE_IDENTI, item.ITP_FOR_IDENTI, productId});
        if (line == t.negotiationLines.cend())
            line = t.negotiationLines.constFind({n->NGE_IDENTI, item.ITP_FOR_IDENTI, 0});
        if (line != t.negotiationLines.cend()) {
            d = line->NDT_DESCON;
            term = line->NDT_CPG_IDENTI;
        } else if (isCode(n->NGE_TIPNGE, u'0')) {
            // Type "0": products without a line of their own take the
            // header's discount and term.
            d = n->NGE_DESCON;
            term = n->NGE_CPG_IDENTI;
        }
    }
    item.ITP_AJTPRC = 0;
    item.ITP_VLRVEN = item.ITP_VLRTAB;
    item.ITP_PERDES = d;
    item.ITP_VLRDES = item.ITP_VLRTAB * d / 100;
    item.ITP_PRZITE = 0;
    item.ITP_PROMOC = QStringLiteral("N");
    item.ITP_CPG_IDENTI = term;
    // The negotiated values are the item's original values, from which the
    // sale, discount and billed values follow; no rule's flex-included
    // amount or discount record belongs to a negotiated item.
    item.ITP_ORIVEN = item.ITP_VLRTAB;
    item.ITP_ORIPER = d;
    item.ITP_ORIDES = item.ITP_VLRDES;
    item.ITP_ORIFAT = item.ITP_ORIVEN - item.ITP_ORIDES;
    item.ITP_VLRIFL = 0;
    item.ITP_TOTIMD = 0;
}

void DistributorRules::MarkListedProducts(const ReferenceData &ref, const QDate &today, const QString &kind,
                                          std::vector<OrderItem> &rows)
{
    QHash<int, std::size_t> rowOf;
    // Each product id maps to the index of its last row, so when a product appears in several rows
    // only that last row is marked.
    for (std::size_t i = 0; i < rows.size(); ++i)
        rowOf.insert(rows[i].ITP_PRO_IDENTI, i);
    // "P" marks rows "S"; any other kind marks them "L".
    const QString mark = isCode(kind, u'P') ? S : QStringLiteral("L");
    for (const DiscountRule &rule : ref.commercial.discountRules) {
        // The rule's type has to equal the kind exactly.
        if (rule.MDE_TIPMET != kind || !ruleValidOn(rule, today))
            continue;
        if (isCode(kind, u'P') && !isCode(rule.MDE_FILTRA, u'S'))
            continue;
        const auto products = ref.commercial.ruleProducts.constFind(rule.MDE_IDENTI);
        if (products == ref.commercial.ruleProducts.cend())
            continue;
        for (int id : *products) {
            const auto row = rowOf.constFind(id);
            if (row != rowOf.cend())
                rows[*row].ITP_PROMOC = mark;
        }
    }
}

} // namespace vesk
