// Flex: the rules that give an item its flex limits, a flex value applied
// to an item, the conversion of what the user types, and the order's flex
// balance before it closes.
#include "Flex.h"

#include "DistributorRules.h"

#include "model/OrderErrors.h"
#include "rules/Codes.h"
#include "rules/KeyValues.h"
#include "rules/ReferenceData.h"
#include "rules/RoundPrice.h"

#include <QLocale>

#include <algorithm>
#include <cfenv>
#include <optional>
#include <cmath>

namespace vesk {

namespace {

const QString S = QStringLiteral("S");

// Only install types 2, 4 and 5 get a flex adjustment of their own and have the typed value
// checked against the limits.
bool isRepresentative(const QString &installType)
{
    return isCode(installType, u'2') || isCode(installType, u'4') || isCode(installType, u'5');
}

// Rounds to the nearest whole number, a tie going to the even neighbour.
double roundHalfEven(double v)
{
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(v);
    std::fesetround(mode);
    return r;
}

// Up to the next cent; a value already on a cent (within binary noise)
// stays.
double upToCent(double v)
{
    // 1.231 gives 1.24, while 1.23, which may come out as 122.99999… cents, stays 1.23 thanks to
    // the small offset.
    return std::ceil(v * 100 - 1e-7) / 100;
}

// Down to the cent (a value cut, not rounded).
double downToCent(double v)
{
    // Truncates towards zero: 1.239 gives 1.23 and -1.239 gives -1.23.
    return std::trunc(v * 100 + (v >= 0 ? 1e-7 : -1e-7)) / 100;
}

bool dayWithin(const QDate &first, const QDate &last, const QDate &today)
{
    return (first.isNull() || first <= today) && (last.isNull() || last >= today);
}

} // namespace

// Only ever strengthens: "0" outranks "1" for the limit kind and "S" outranks "A" for control; any
// other value in `other` changes nothing.
void FlexLimits::tighten(const FlexLimits &other)
{
    if (isCode(other.limitKind, u'0'))
        limitKind = other.limitKind;
    else if (isCode(other.limitKind, u'1') && !isCode(limitKind, u'0'))
        limitKind = other.limitKind;
    if (isCode(other.control, u'S'))
        control = S;
    else if (isCode(other.control, u'A') && !isCode(control, u'S'))
        control = other.control;
}

double FlexReference(const OrderItem &item)
{
    // The billed original value less what the discount rules already included as flex.
    return item.ITP_ORIFAT - item.ITP_VLRIFL;
}

// Turns what the user typed, in the given mode, into a unit price, that price with tax, and a
// percentage from the reference. A negative or zero quantity counts as one unit.
FlexInput ConvertFlexInput(const OrderItem &item, const QString &mode, double x)
{
    const double ref = FlexReference(item);
    if (Cents(ref) == 0)
        throw EFlexInvalido(QStringLiteral("O produto %1 não tem valor de referência para o flex.").arg(item.ITP_PRO_CODEXT));
    if (Cents(item.ITP_VLRFAT) == 0)
        throw EFlexInvalido(QStringLiteral("O produto %1 não tem valor faturado para o flex.").arg(item.ITP_PRO_CODEXT));
    // The ST tax as a percentage of the billed value: 10 on 100 is 10, so a total with tax of 110
    // for one unit gives a unit price of 100.
    const double st = item.ITP_ICMSTV * 100 / item.ITP_VLRFAT;
    const double n = item.ITP_QTDPED > 0 ? std::max(1.0, roundHalfEven(item.ITP_QTDPED)) : 1.0;
    double u = 0;
    double w = 0;
    std::optional<double> percent;
    if (mode == FlexMode::Total) {
        u = x / n;
    } else if (mode == FlexMode::TotalWithTax) {
        u = x / n * 100 / (st + 100);
    } else if (mode == FlexMode::Unit) {
        u = x;
    } else if (mode == FlexMode::UnitWithTax) {
        u = x * 100 / (st + 100);
        w = x;
    } else if (mode == FlexMode::Percent) {
        // A negative percentage lowers the reference: reference 50 and -10 give 45; the stored
        // percentage is the absolute value.
        u = x < 0 ? ref * (1 - std::fabs(x) / 100) : ref * (1 + x / 100);
        percent = std::fabs(x);
    } else {
        throw EFlexInvalido(QStringLiteral("Modo de flex desconhecido: %1").arg(mode));
    }
    if (mode != FlexMode::UnitWithTax)
        w = u + u * st / 100;
    if (!percent)
        percent = u >= ref ? RoundPrice(std::fabs(100 - u * 100 / ref), 4, 2) : (1 - u / ref) * 100 * -1;
    FlexInput out;
    // Below the reference the unit price rounds up to the cent, so a discount never goes a cent
    // deeper than typed.
    out.unit = u >= ref ? RoundPrice(u, 4, 2) : upToCent(u);
    out.unitWithTax = RoundPrice(w, 4, 2);
    out.percent = *percent;
    // A zero divisor (st + 100 at 0) or a bad input shows up as a non-finite value and is refused
    // here.
    if (!std::isfinite(out.unit) || !std::isfinite(out.unitWithTax) || !std::isfinite(out.percent))
        throw EFlexInvalido(QStringLiteral("Valor de flex inválido para o produto %1.").arg(item.ITP_PRO_CODEXT));
    return out;
}

// Maximum is the original billed value raised by ITP_ACRFLX and cut to the cent, standard is the
// reference, and minimum is the reference lowered by ITP_DISFLX and rounded up. Billed 100, no
// flex included, 5 up and 8 down give 105, 100 and 92.
FlexSuggestions SuggestFlex(const OrderItem &item)
{
    const double ref = FlexReference(item);
    if (Cents(ref) == 0)
        throw EFlexInvalido(QStringLiteral("O produto %1 não tem valor de referência para o flex.").arg(item.ITP_PRO_CODEXT));
    if (Cents(item.ITP_VLRFAT) == 0)
        throw EFlexInvalido(QStringLiteral("O produto %1 não tem valor faturado para o flex.").arg(item.ITP_PRO_CODEXT));
    const double st = item.ITP_ICMSTV * 100 / item.ITP_VLRFAT;
    FlexSuggestions s;
    s.maximum.unit = downToCent(item.ITP_ORIFAT + item.ITP_ACRFLX * item.ITP_ORIFAT / 100);
    s.maximum.percent = RoundPrice(std::fabs(100 - s.maximum.unit * 100 / ref), 4, 2);
    s.maximum.unitWithTax = downToCent(s.maximum.unit + s.maximum.unit * st / 100);
    s.standard.unit = ref;
    s.standard.percent = 0;
    s.standard.unitWithTax = RoundPrice(ref + ref * st / 100, 4, 2);
    s.minimum.unit = upToCent(ref - item.ITP_DISFLX * ref / 100);
    s.minimum.percent = RoundPrice((1 - s.minimum.unit / ref) * 100, 4, 2);
    s.minimum.unitWithTax = upToCent(s.minimum.unit + s.minimum.unit * st / 100);
    return s;
}

FlexOutcome DistributorRules::ComputeFlexRules(const ReferenceData &ref, const PricingContext &ctx,
                                               const OrderItem &item, bool balanceOnly) const
{
    const RuleTables &t = ref.commercial;
    FlexOutcome out;
    double price = item.ITP_ORIVEN;
    const double list = item.ITP_VLRTAB;
    double maxUp = 0;
    double maxDown = 0;
    double balance = 0;
    bool stopUp = false;
    bool stopDown = false;
    // With no flex rules the outcome stays default-built and the limits are not tightened.
    if (t.flexRules.empty())
        return out;

    // The restriction checks need the item's own product, so the context's product is replaced
    // when it is absent or a different one.
    PricingContext withProduct = ctx;
    if (!withProduct.product || withProduct.product->PRO_IDENTI != item.ITP_PRO_IDENTI)
        withProduct.product = ref.productOf(item.ITP_PRO_IDENTI);
    const KeyRows rows{ctx.store, withProduct.product, ctx.order,
                       ctx.order ? ref.paymentTermOf(ctx.order->PED_CPG_IDENTI) : nullptr, &ctx.InstallType};
    KeyValues keyValues(t, rows);

    for (const FlexRule &rule : t.flexRules) {
        const bool movesBalance = isCode(rule.FLM_TIPFLX, u'B') || isCode(rule.FLM_TIPFLX, u'L');
        // For the balance alone, a rule that neither moves it nor stops
        // later rules changes nothing.
        if (balanceOnly && !movesBalance && !isCode(rule.FLM_PARAR, u'S'))
            continue;
        if (!dayWithin(rule.firstDay, rule.lastDay, ctx.today))
            continue;
        // A rule of a direction already stopped is skipped whatever it is.
        const bool up = isCode(rule.FLM_ACRDES, u'A');
        const bool down = isCode(rule.FLM_ACRDES, u'D');
        // A rule that is neither "A" nor "D" is always skipped.
        if (!((up && !stopUp) || (down && !stopDown)))
            continue;
        // The detail first: a rule without one that stops nothing leaves
        // everything as it was, and needs no restriction check.
        const FlexDetail *detail = nullptr;
        // In balance-only mode a rule kept only because it stops needs no detail, so the look-up
        // is skipped.
        if (!balanceOnly || movesBalance) {
            DetailKey key{rule.FLM_IDENTI, QStringLiteral("UN"), keyValues.of(rule)};
            auto found = rule.hasUnitDetails ? t.flexDetails.constFind(key) : t.flexDetails.cend();
            if (found == t.flexDetails.cend()) {
                key.packaging = QStringLiteral("*");
                found = t.flexDetails.constFind(key);
            }
            if (found != t.flexDetails.cend())
                detail = &*found;
        }
        // The same for a detail out of its validity.
        if (detail && !dayWithin(detail->firstDay, detail->lastDay, ctx.today))
            detail = nullptr;
        if (!detail && !isCode(rule.FLM_PARAR, u'S'))
            continue;
        // A rule refused by its restrictions neither stops its direction nor changes anything.
        if (!CheckFlexRuleRestrictions(ref, withProduct, rule.FLM_IDENTI, QStringLiteral("D")).allowed)
            continue;
        (up ? stopUp : stopDown) = isCode(rule.FLM_PARAR, u'S');
        if (!detail)
            continue;

        const QString &kind = rule.FLM_TIPFLX;
        const double sign = up ? 1 : -1;
        if (isCode(kind, u'C') || isCode(kind, u'S')) {
            // "C" compounds on the price so far, "S" takes the list price each time: two "C"
            // raises of 10 on 100 give 110, then 121.
            price += sign * detail->FLD_PERCEN / 100 * (isCode(kind, u'S') ? list : price);
        } else if (isCode(kind, u'B') || isCode(kind, u'L')) {
            balance += sign * detail->FLD_PERCEN / 100 * (isCode(kind, u'B') ? list : price);
            // Balance rules affect neither the maximum percentages nor the limits.
            continue;
        }
        // The limits are the largest single detail percentage per direction, not a sum.
        if (up)
            maxUp = std::max(maxUp, detail->FLD_PERCEN);
        else
            maxDown = std::max(maxDown, detail->FLD_PERCEN);
        out.limits.tighten({rule.FLM_TIPLIM, rule.FLM_CTRMIN});
    }
    out.maxUp = RoundPrice(maxUp, 9, 2);
    out.maxDown = RoundPrice(maxDown, 9, 2);
    out.balance = RoundPrice(balance, 3, 2);
    // The adjustment is how far the rules move the price from the original sale price.
    out.adjustment = RoundPrice(RoundPrice(price, 9, 2) - item.ITP_ORIVEN, 3, 2);
    return out;
}

void DistributorRules::ApplyFlexRules(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item) const
{
    const FlexOutcome out = ComputeFlexRules(ref, ctx, item);
    // Kept as the last item's limits, read by OrderFlexLimits when the context lists no items.
    m_flexLimits = out.limits;
    item.ITP_ACRFLX = out.maxUp;
    item.ITP_DISFLX = out.maxDown;
    item.ITP_AJTFLX = out.adjustment;
    // The item's balance is its quantity times what each unit moves.
    item.ITP_SLDFLX = RoundPrice(item.ITP_QTDPED * (out.adjustment + out.balance), 4, 2);
}

void DistributorRules::ApplyFlexValue(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                                      double v) const
{
    const double reference = FlexReference(item);
    const double included = item.ITP_VLRIFL;
    // `v` is the typed unit price; a difference of a cent or less from the reference counts as
    // none.
    double delta = v - reference;
    if (std::fabs(delta) <= 0.01 + 1e-9)
        delta = 0;
    const bool representative = isRepresentative(ctx.InstallType);
    if (delta != 0 && Cents(reference) == 0)
        throw EFlexInvalido(QStringLiteral("O produto %1 não tem valor de referência para o flex.").arg(item.ITP_PRO_CODEXT));

    // Representatives outside kit orders must stay within the item's limits, with 0.05 points of
    // slack: reference 100, typed 90 and ITP_DISFLX 8 give 10 applied, which is refused.
    if (delta != 0 && representative && ctx.OrderMode != QLatin1String("PREPEDIDO")) {
        const double applied = reference <= v ? RoundPrice(std::fabs(100 - v * 100 / reference), 4, 2)
                                              : (1 - v / reference) * 100;
        const double top = RoundPrice(
            std::fabs(100 - (item.ITP_ORIFAT + item.ITP_ACRFLX * item.ITP_ORIFAT / 100) * 100 / reference), 4, 2);
        if (delta < 0 && applied - item.ITP_DISFLX > 0.05 + 1e-9)
            throw EFlexInvalido(QStringLiteral("Valor aplicado excedeu o valor máximo de desconto permitido"));
        if (delta > 0 && applied - top > 0.05 + 1e-9)
            throw EFlexInvalido(QStringLiteral("Valor aplicado excedeu o valor máximo de acrescimo permitido"));
    }

    item.ITP_IFLAPL = 1;
    // Non-representatives get no adjustment, so their balance comes only from the balance rules.
    item.ITP_AJTFLX = representative ? RoundPrice(delta, 4, 2) : 0;
    // Rules that move the balance keep moving it whatever the price.
    const double ruleBalance = ComputeFlexRules(ref, ctx, item, true).balance;
    item.ITP_SLDFLX = RoundPrice(item.ITP_QTDPED * (item.ITP_AJTFLX + ruleBalance), 4, 2);
    if (delta != 0) {
        // A changed price is billed as typed with no discount, but a raise keeps the original sale
        // price and percentage as the sale values.
        item.ITP_VLRVEN = v;
        item.ITP_PERDES = 0;
        item.ITP_VLRDES = 0;
        item.ITP_VLRFAT = v;
        if (delta > 0) {
            item.ITP_VLRVEN = item.ITP_ORIVEN;
            item.ITP_PERDES = item.ITP_ORIPER;
        }
    } else {
        // An unchanged price puts back the original values less what the rules included as flex.
        item.ITP_VLRVEN = item.ITP_ORIVEN - included;
        item.ITP_PERDES = item.ITP_ORIPER;
        item.ITP_VLRDES = item.ITP_ORIDES;
        item.ITP_VLRFAT = item.ITP_ORIFAT - included;
        item.ITP_AUTPER = item.ITP_PERDES;
    }
    // 2 marks a flex value taken without moving the price.
    if (item.ITP_IFLAPL == 1 && item.ITP_AJTFLX == 0)
        item.ITP_IFLAPL = 2;
}

FlexLimits DistributorRules::OrderFlexLimits(const ReferenceData &ref, const PricingContext &ctx) const
{
    // Without the order's items the limits of the last item run through ApplyFlexRules are used.
    if (!ctx.orderItems)
        return m_flexLimits;
    FlexLimits limits;
    for (const OrderItem &item : *ctx.orderItems)
        if (!isCode(item.ITP_SITPRO, u'S'))
            limits.tighten(ComputeFlexRules(ref, ctx, item).limits);
    return limits;
}

QString DistributorRules::FlexNumberText(double value)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', 2);
}

FlexBalanceAnswer DistributorRules::CheckFlexBalance(const ReferenceData &ref, const PricingContext &ctx) const
{
    FlexBalanceAnswer answer;
    // Without an order the default answer is returned at once.
    if (!ctx.order)
        return answer;
    const FlexLimits limits = OrderFlexLimits(ref, ctx);
    const std::optional<double> &account = ref.commercial.representativeBalance;
    // Decided in whole cents: the order's balance is a sum of item values.
    const qint64 order = Cents(ctx.order->PED_SLDFLX);
    // A missing representative account counts as 0 and its balance line is not shown.
    const qint64 rep = Cents(account.value_or(0));
    // A limit kind other than "0" or "1" leaves nothing available, which is never negative, so
    // such an order always passes.
    qint64 available = 0;
    if (isCode(limits.limitKind, u'0'))
        available = order;
    else if (isCode(limits.limitKind, u'1'))
        available = order + rep;
    // Passes when the order's balance is not negative or the available amount covers it: an order
    // at -5,00 with a representative at 3,00 gives -2,00 under "1" and is refused, and -5,00 under
    // "0".
    if (order >= 0 || available >= 0)
        return answer;
    if (account)
        answer.message = QStringLiteral("Saldo Representante: ") + FlexNumberText(double(rep) / 100) + u'\n';
    if (!isCode(limits.limitKind, u'0'))
        answer.message += QStringLiteral("Saldo da conta flex de ") + FlexNumberText(double(available) / 100)
            + QStringLiteral(" insuficente para a operação.");
    else
        answer.message += QStringLiteral("Saldo flex de ") + FlexNumberText(double(available) / 100)
            + QStringLiteral(" no pedido insuficente para a operação.");
    // A shortfall blocks the order only when control is "S"; otherwise the message is only a
    // warning.
    answer.ok = !isCode(limits.control, u'S');
    return answer;
}

} // namespace vesk
