// Kit discount parts, kit availability, the flex rules, flex values and
// entries, and the flex balance and minimum decisions of an order.
#include "RulesFixture.h"

#include "rules/Flex.h"
#include "rules/RoundPrice.h"

using namespace vesk;
using namespace vesk::test;

namespace {

// Adds kit, flex-rule and flex-detail builders on top of RulesFixture; its ctx, order, ref, rules
// and price are used as they stand.
struct KitsAndFlex : RulesFixture {
    KitsAndFlex()
    {
        // A fixed today keeps the discount-period and flex-detail validity checks independent of
        // the clock; the period built by kit() spans it.
        ctx.today = QDate(2026, 6, 15);
        // Installation type "2" is the value the flex restriction test blocks; some flex value
        // cases switch it to "1" or "4".
        ctx.InstallType = "2";
    }

    // A kit of product 10 with supplier 10 % and distributor 5 %, and a
    // period discount of 12 % covering the order's start.
    void kit(const QString &maxdes, const QString &sompro, const QString &somcpg, const QString &desfor,
             const QString &desdis, const QString &despro, const QString &descpg, const QString &fatfal = "S")
    {
        // Kits are priced in PREPEDIDO mode, and order kit 4 links to the kit inserted here.
        ctx.OrderMode = "PREPEDIDO";
        order.PED_KCB_IDENTI = 4;
        ref.commercial.kits.insert(4, {4, 0, maxdes, sompro, somcpg, desfor, desdis, despro, descpg, fatfal});
        ref.commercial.kitProducts.insert(qMakePair(4, 10), {10, 5});
        // Each call appends a period, so a loop that calls kit() clears discountPeriods first.
        ref.commercial.discountPeriods.push_back({1, QDateTime(QDate(2026, 6, 1), QTime()), QDateTime(QDate(2026, 6, 30), QTime())});
        ref.commercial.periodDiscounts.insert(qMakePair(1, 10), 12);
    }

    // Appends a rule with an all-"0" key and returns a reference to the stored rule. By default
    // the limit kind is "2", which the balance test shows as no limit, the control is "N" and
    // there is no stop.
    FlexRule &flexRule(const QString &id, int sequence, const QString &kind, const QString &direction,
                       const QString &limitKind = "2", const QString &control = "N", const QString &stop = "N")
    {
        FlexRule r;
        r.FLM_IDENTI = id;
        r.FLM_SEQUEN = sequence;
        r.FLM_TIPFLX = kind;
        r.FLM_ACRDES = direction;
        r.FLM_PARAR = stop;
        r.FLM_TIPLIM = limitKind;
        r.FLM_CTRMIN = control;
        r.FLM_CHAVE = {"0", "0", "0", "0", "0"};
        ref.commercial.flexRules.push_back(r);
        return ref.commercial.flexRules.back();
    }
    void flexDetail(const QString &rule, double percent, QDate first = {}, QDate last = {})
    {
        // Details are keyed by rule, "*" and the same all-"0" key. An empty first or last date
        // leaves that bound open, while a first date after today makes the detail not yet valid.
        ref.commercial.flexDetails.insert({rule, "*", {"0", "0", "0", "0", "0"}}, {percent, first, last});
    }

    // An item priced by the rules at 10.00 with the given flex limits.
    OrderItem limited(double up, double down, double quantity = 1)
    {
        // Writes the limits straight onto the item, bypassing the flex rules, so ApplyFlexValue is
        // measured against them.
        OrderItem item = price("P10", quantity);
        item.ITP_ACRFLX = up;
        item.ITP_DISFLX = down;
        return item;
    }
};

} // namespace

TEST_F(KitsAndFlex, KitSwitchesCombineTheDiscountParts)
{
    struct Case {
        const char *name;
        QStringList flags; // MAXDES SOMPRO SOMCPG DESFOR DESDIS DESPRO DESCPG
        double percent, billed, supplier, period;
    } cases[] = {
        {"every part", {"N", "N", "N", "N", "N", "N", "N"}, 15, 8.50, 10, 0},
        {"larger period", {"S", "N", "N", "N", "N", "N", "N"}, 17, 8.30, 0, 12},
        {"summed period", {"N", "S", "N", "N", "N", "N", "N"}, 27, 7.30, 10, 12},
        {"summed, period excluded", {"N", "S", "N", "N", "N", "S", "N"}, 15, 8.50, 10, 12},
        {"no supplier part", {"N", "N", "N", "S", "N", "N", "N"}, 5, 9.50, 10, 0},
        {"no distributor part", {"N", "N", "N", "N", "S", "N", "N"}, 10, 9.00, 10, 0},
    };
    for (const Case &c : cases) {
        // Cleared so the period that kit() appends does not pile up across cases.
        ref.commercial.discountPeriods.clear();
        kit(c.flags[0], c.flags[1], c.flags[2], c.flags[3], c.flags[4], c.flags[5], c.flags[6]);
        DiscountMemory memory;
        const OrderItem item = price("P10", 1, &memory);
        // DESFOR and DESDIS each remove their part from the percentage, leaving 5 and 10, yet
        // ITP_KITDFO and ITP_KITDDI still record 10 and 5.
        EXPECT_DOUBLE_EQ(item.ITP_PERDES, c.percent) << c.name;
        EXPECT_NEAR(item.ITP_VLRFAT, c.billed, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(item.ITP_KITDFO, c.supplier) << c.name;
        EXPECT_DOUBLE_EQ(item.ITP_KITDDI, 5) << c.name;
        EXPECT_DOUBLE_EQ(item.ITP_KITDPR, c.period) << c.name;
    }
}

TEST_F(KitsAndFlex, KitTermDiscountsAddOrGrossUpThePrice)
{
    // A payment-term rule of 4 % on the base price.
    ruleKey("NONE", "TPD_PRODUT", "PRO_CODEXT");
    DiscountRule &r = rule("CPG", 1, "C");
    r.MDE_DESCPG = "S";
    detail("CPG", "0", 4).DME_MODAPL = "B";
    kit("N", "N", "S", "N", "N", "N", "N");
    DiscountMemory memory;
    OrderItem item = price("P10", 1, &memory);
    // Summed terms: the base price carries the term discount, 9.60.
    EXPECT_DOUBLE_EQ(item.ITP_KITDCB, 4);
    EXPECT_NEAR(item.ITP_ORIVEN, 9.60, 1e-9);
    // The kit is changed in place and the same memory is reused, so only the switch differs
    // between the two pricings.
    ref.commercial.kits[4].KCB_SOMCPG = "N";
    item = price("P10", 1, &memory);
    // Without: the price is grossed up by the term discount again, 10.00.
    EXPECT_NEAR(item.ITP_ORIVEN, 10.00, 1e-9);
    EXPECT_DOUBLE_EQ(item.ITP_KITDCP, 0);
}

TEST_F(KitsAndFlex, UnavailableKitProductSetsKitIncompleteOnlyWhenTheKitMayNotMissIt)
{
    setProductText(ref, 0, &ProductFields::PRO_SITPRO, "S"); // not released at the logistic unit
    struct Case {
        const char *name;
        const char *fatfal; // empty: kit absent
        bool incomplete;
    } cases[] = {{"no shortages", "N", true}, {"shortages allowed", "S", false}, {"kit not found", nullptr, true}};
    // Kit 4 with KCB_FATFAL "N", or no kit at all, sets the flag; "S" clears it.
    for (const Case &c : cases) {
        ref.commercial.kits.clear();
        ctx.OrderMode = "PREPEDIDO";
        order.PED_KCB_IDENTI = 4;
        if (c.fatfal)
            ref.commercial.kits.insert(4, {4, 0, "N", "N", "N", "N", "N", "N", "N", c.fatfal});
        // Starts at the opposite of the expected value, so the assert proves that pricing wrote
        // the flag.
        bool incomplete = !c.incomplete;
        ctx.kitIncomplete = &incomplete;
        const OrderItem item = price();
        EXPECT_EQ(incomplete, c.incomplete) << c.name;
        EXPECT_TRUE(item.ITP_MSGERR.isEmpty()) << c.name << ": a pre-order does not mark the item";
        // The unavailable item gets no net value.
        EXPECT_DOUBLE_EQ(item.ITP_VLRLIQ, 0) << c.name;
    }
}

TEST_F(KitsAndFlex, FlexRulesGiveLimitsStopAndSkip)
{
    // D1 gives the discount limit 8 and, with stop "S", keeps the later discount rule D2 from
    // giving 20.
    flexRule("D1", 1, "N", "D", "1", "A", "S");
    flexDetail("D1", 8);
    flexRule("D2", 2, "N", "D", "0", "S"); // stopped by D1
    flexDetail("D2", 20);
    // A1 gives the increase limit 10. A2's detail starts the day after today and A3 has no detail,
    // so neither adds anything.
    flexRule("A1", 3, "N", "A", "1", "N");
    flexDetail("A1", 10);
    flexRule("A2", 4, "N", "A", "0", "S"); // detail not yet valid
    flexDetail("A2", 30, QDate(2026, 6, 16));
    flexRule("A3", 5, "N", "A", "0", "N"); // no detail
    OrderItem item = price("P10", 3);
    EXPECT_DOUBLE_EQ(item.ITP_DISFLX, 8);
    EXPECT_DOUBLE_EQ(item.ITP_ACRFLX, 10);
    // All the rules are kind "N", so they set limits but no adjustment.
    EXPECT_DOUBLE_EQ(item.ITP_AJTFLX, 0);
    // The reported limit kind "1" and control "A" are D1's.
    EXPECT_EQ(rules.LastFlexLimits().limitKind, "1");
    EXPECT_EQ(rules.LastFlexLimits().control, "A");

    // A restriction row for the installation type takes A1 away.
    restrictionKey("TIPUSU", "TPD_SISTEM", "SIS_TIPUSU", "", "D");
    // Blocking the value "2", the fixture's installation type, removes A1 only: the increase limit
    // drops to 0 and D1's 8 stays.
    ref.commercial.flexRestrictions["A1"]["TIPUSU"]["*"].blocked.insert("2");
    item = price("P10", 3);
    EXPECT_DOUBLE_EQ(item.ITP_ACRFLX, 0);
    EXPECT_DOUBLE_EQ(item.ITP_DISFLX, 8);
}

TEST_F(KitsAndFlex, PriceAndBalanceRulesAreAppliedOnTheFirstPricingAndStayOnTheNext)
{
    struct Case {
        const char *kind;
        double billed, adjustment, balance; // for 2 units
    } cases[] = {
        {"C", 9.50, -0.50, -1.00}, // the running price moves
        {"S", 9.50, -0.50, -1.00}, // the list price is the base
        {"B", 10.00, 0, -1.00},    // only the balance moves
        {"L", 10.00, 0, -1.00},
    };
    for (const Case &c : cases) {
        ref.commercial.flexRules.clear();
        ref.commercial.flexDetails.clear();
        flexRule("K", 1, c.kind, "D");
        flexDetail("K", 5);
        flexRule("LIM", 2, "N", "D");
        flexDetail("LIM", 10);
        OrderItem item;
        item.ITP_PRO_CODEXT = "P10";
        item.ITP_QTDPED = 2;
        ItemPricing(ref, rules).RecalculateItem(item, ctx, nullptr);
        EXPECT_NEAR(item.ITP_VLRFAT, c.billed, 1e-9) << c.kind;
        EXPECT_NEAR(item.ITP_AJTFLX, c.adjustment, 1e-9) << c.kind;
        EXPECT_NEAR(item.ITP_SLDFLX, c.balance, 1e-9) << c.kind;
        // The post step of an item with limits applies its billed value:
        // the balance the rules gave stays.
        rules.ApplyFlexValue(ref, ctx, item, RoundPrice(item.ITP_VLRFAT, 4, 2));
        EXPECT_NEAR(item.ITP_SLDFLX, c.balance, 1e-9) << c.kind;
        // Repricing the priced item must not apply the rule a second time, which would take 9.50
        // down further.
        const OrderItem once = item;
        ItemPricing(ref, rules).RecalculateItem(item, ctx, nullptr);
        EXPECT_NEAR(item.ITP_VLRFAT, once.ITP_VLRFAT, 1e-9) << c.kind << ": priced twice";
        EXPECT_NEAR(item.ITP_SLDFLX, once.ITP_SLDFLX, 1e-9) << c.kind << ": priced twice";
    }
}

TEST_F(KitsAndFlex, FlexValueWithinAndBeyondTheLimits)
{
    struct Case {
        const char *name;
        const char *install;
        const char *mode;
        double up, down, value;
        const char *error; // null: accepted
        // Refused cases leave these at 0, and they are not checked.
        double billed = 0, adjustment = 0, balance = 0, applied = 0;
    } cases[] = {
        {"10 % off, limit 10.04", "2", "PEDIDO", 0, 10.04, 9.00, nullptr, 9.00, -1.00, -3.00, 1},
        {"10 % off, limit 9.94", "2", "PEDIDO", 0, 9.94, 9.00, "Valor aplicado excedeu o valor máximo de desconto permitido", 0, 0, 0, 0},
        {"10 % off, limit 9.94, pre-order", "2", "PREPEDIDO", 0, 9.94, 9.00, nullptr, 9.00, -1.00, -3.00, 1},
        {"5 % up, limit 5", "2", "PEDIDO", 5, 0, 10.50, nullptr, 10.50, 0.50, 1.50, 1},
        {"6 % up, limit 5", "4", "PEDIDO", 5, 0, 10.60, "Valor aplicado excedeu o valor máximo de acrescimo permitido", 0, 0, 0, 0},
        {"within a cent", "2", "PEDIDO", 5, 5, 10.01, nullptr, 10.00, 0, 0, 2},
        {"store installation", "1", "PEDIDO", 0, 20, 9.00, nullptr, 9.00, 0, 0, 2},
    };
    for (const Case &c : cases) {
        ctx.InstallType = c.install;
        ctx.OrderMode = c.mode;
        OrderItem item = limited(c.up, c.down, 3);
        // Copied so a refusal can be shown to leave the billed value and the applied flag as they
        // were.
        const OrderItem before = item;
        try {
            rules.ApplyFlexValue(ref, ctx, item, c.value);
            EXPECT_EQ(c.error, nullptr) << c.name;
        } catch (const EFlexInvalido &e) {
            ASSERT_NE(c.error, nullptr) << c.name << ": " << e.message().toStdString();
            EXPECT_EQ(e.message(), c.error) << c.name;
            EXPECT_DOUBLE_EQ(item.ITP_VLRFAT, before.ITP_VLRFAT) << c.name << ": unchanged";
            EXPECT_DOUBLE_EQ(item.ITP_IFLAPL, before.ITP_IFLAPL) << c.name;
            continue;
        }
        EXPECT_NEAR(item.ITP_VLRFAT, c.billed, 1e-9) << c.name;
        EXPECT_NEAR(item.ITP_AJTFLX, c.adjustment, 1e-9) << c.name;
        EXPECT_NEAR(item.ITP_SLDFLX, c.balance, 1e-9) << c.name;
        EXPECT_DOUBLE_EQ(item.ITP_IFLAPL, c.applied) << c.name;
    }
}

TEST_F(KitsAndFlex, FlexOnAZeroReferenceIsRefusedWithAMessage)
{
    OrderItem item = limited(10, 10);
    item.ITP_ORIFAT = 0;
    item.ITP_VLRFAT = 0;
    EXPECT_THROW(rules.ApplyFlexValue(ref, ctx, item, 1.00), EFlexInvalido);
    EXPECT_THROW(ConvertFlexInput(item, FlexMode::Percent, 5), EFlexInvalido);
    EXPECT_THROW(SuggestFlex(item), EFlexInvalido);
    // No flex typed: nothing to measure, nothing refused.
    EXPECT_NO_THROW(rules.ApplyFlexValue(ref, ctx, item, 0));
}

TEST_F(KitsAndFlex, ConvertFlexInputBetweenPercentageAndValues)
{
    // Quantity 4 turns totals into units: 42.00 / 4 = 10.50 and 46.20 / 4 = 11.55.
    OrderItem item = limited(10, 10, 4);
    // Tax of 1.00 on 10.00 makes every with-tax figure 1.10 times the unit, so 10.50 becomes
    // 11.55.
    item.ITP_ICMSTV = 1.00; // 10 % of the billed value
    struct Case {
        const QString mode;
        double input, unit, withTax, percent;
    } cases[] = {
        {FlexMode::Percent, 5, 10.50, 11.55, 5},
        {FlexMode::Percent, -5, 9.50, 10.45, 5},
        {FlexMode::Unit, 10.50, 10.50, 11.55, 5},
        {FlexMode::Unit, 9.50, 9.50, 10.45, -5},
        {FlexMode::UnitWithTax, 11.55, 10.50, 11.55, 5},
        {FlexMode::Total, 42.00, 10.50, 11.55, 5},
        {FlexMode::TotalWithTax, 46.20, 10.50, 11.55, 5},
        {FlexMode::Unit, 9.333, 9.34, 10.27, -6.67}, // below the reference: up to the next cent
    };
    for (const Case &c : cases) {
        const FlexInput r = ConvertFlexInput(item, c.mode, c.input);
        EXPECT_NEAR(r.unit, c.unit, 1e-9) << c.mode.toStdString() << " " << c.input;
        EXPECT_NEAR(r.unitWithTax, c.withTax, 1e-9) << c.mode.toStdString() << " " << c.input;
        // The percentage is checked to half a hundredth because 9.333 against 10.00 gives -6.67
        // only when rounded. It comes from the typed 9.333, not from the 9.34 the unit is raised
        // to.
        EXPECT_NEAR(r.percent, c.percent, 0.005) << c.mode.toStdString() << " " << c.input;
    }
    // The suggestions spread the 10 % limits each way around the reference: 11.00, 10.00 and 9.00,
    // or 9.90 with tax.
    const FlexSuggestions s = SuggestFlex(item);
    EXPECT_NEAR(s.maximum.unit, 11.00, 1e-9);
    EXPECT_NEAR(s.maximum.percent, 10, 1e-9);
    EXPECT_NEAR(s.standard.unit, 10.00, 1e-9);
    EXPECT_NEAR(s.minimum.unit, 9.00, 1e-9);
    EXPECT_NEAR(s.minimum.unitWithTax, 9.90, 1e-9);
}

TEST_F(KitsAndFlex, FlexBalanceDecidesTheClose)
{
    struct Case {
        const char *name;
        double order;
        const char *limitKind, *control;
        std::optional<double> rep;
        bool ok;
        const char *message;
    } cases[] = {
        {"rep balance covers", -5.00, "1", "S", 20.00, true, ""},
        {"order only, blocks", -5.00, "0", "S", std::nullopt, false, "Saldo flex de -5,00 no pedido insuficente para a operação."},
        {"order only, warns", -10.00, "0", "A", std::nullopt, true, "Saldo flex de -10,00 no pedido insuficente para a operação."},
        {"account short", -30.00, "1", "S", 20.00, false,
         "Saldo Representante: 20,00\nSaldo da conta flex de -10,00 insuficente para a operação."},
        {"positive", 3.00, "0", "S", std::nullopt, true, ""},
        {"binary noise", -0.000000001, "0", "S", std::nullopt, true, ""},
        {"half a cent short is the even cent, none", -0.005, "0", "S", std::nullopt, true, ""},
        {"a cent and a half short is two", -0.015, "0", "S", std::nullopt, false,
         "Saldo flex de -0,02 no pedido insuficente para a operação."},
        {"no limit", -5.00, "2", "N", std::nullopt, true, ""},
    };
    for (const Case &c : cases) {
        ref.commercial.flexRules.clear();
        ref.commercial.flexDetails.clear();
        ref.commercial.representativeBalance = c.rep;
        flexRule("F", 1, "N", "D", c.limitKind, c.control);
        flexDetail("F", 5);
        // One priced item is enough, since the balance checked is the order's PED_SLDFLX, set
        // after pricing; ctx.orderItems points at this local vector for the call.
        std::vector<OrderItem> items{price()};
        order.PED_SLDFLX = c.order;
        ctx.orderItems = &items;
        const FlexBalanceAnswer a = rules.CheckFlexBalance(ref, ctx);
        EXPECT_EQ(a.ok, c.ok) << c.name;
        EXPECT_EQ(a.message, c.message) << c.name;
    }
}

TEST_F(KitsAndFlex, MinimumIsDecidedOnCents)
{
    // The fixture's first payment term carries the minimum of 100.00 for these cases.
    ref.paymentTerms[0].CPG_TIPLIM = "0";
    ref.paymentTerms[0].CPG_VLRLIM = 100.00;
    ref.paymentTerms[0].CPG_CTRMIN = "B";
    struct Case {
        double total;
        bool ok;
    } cases[] = {{99.99, false}, {0.1 * 3 + 99.7 - 1e-12, true}, {100.00, true}, {99.994999, false},
                 {99.995, true}};
    for (const Case &c : cases) {
        order.PED_TOTLIQ = c.total;
        EXPECT_EQ(rules.CheckMinimums(ref, ctx).ok, c.ok) << c.total;
    }
    // A total on a tie is the even cent, as it is shown: 100.125 is
    // R$ 100,12, short of a minimum of R$ 100,13.
    ref.paymentTerms[0].CPG_VLRLIM = 100.13;
    // 100.125 rounds to 100.12, the even cent, so it falls short of 100.13 exactly as its currency
    // text shows.
    order.PED_TOTLIQ = 100.125;
    EXPECT_FALSE(rules.CheckMinimums(ref, ctx).ok);
    EXPECT_EQ(DistributorRules::CurrencyText(100.125), "R$ 100,12");
    EXPECT_EQ(DistributorRules::CurrencyText(-0.125), "-R$ 0,12");
    // Restored so that only the kit minimum is in play next.
    ref.paymentTerms[0].CPG_VLRLIM = 100.00;
    // A kit order takes the kit's minimum.
    kit("N", "N", "N", "N", "N", "N", "N");
    // The kit's minimum of 250 replaces the term's 100, so 249.99 fails, and the message quotes
    // the kit amount.
    ref.commercial.kits[4].KCB_VLRMIN = 250;
    order.PED_TOTLIQ = 249.99;
    const MinimumAnswer a = rules.CheckMinimums(ref, ctx);
    EXPECT_FALSE(a.ok);
    EXPECT_EQ(a.message, "Valor do pedido é inferior ao mínimo de R$ 250,00");
}
