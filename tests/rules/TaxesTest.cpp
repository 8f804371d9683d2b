#include "RulesFixture.h"

using namespace vesk;
using vesk::test::setProductText;
using vesk::test::RulesFixture;

namespace {

struct Taxes : RulesFixture {
    // An item whose net value is 10.00, for ComputeTax alone.
    static OrderItem net(double value = 10)
    {
        OrderItem item;
        item.ITP_PRO_CODEXT = "P10";
        item.ITP_VLRLIQ = value;
        item.ITP_VLRFAT = value;
        item.ITP_QTDEMB = 12;
        item.ITP_PMAXIC = 20;
        return item;
    }
    DistributorRules::TaxResult compute(OrderItem &item, const QString &type, const TaxRule &rule)
    {
        DistributorRules::TaxResult r;
        DistributorRules::ComputeTax(ref, ctx, item, ref.products[0], type, rule, r);
        return r;
    }
};

} // namespace

TEST_F(Taxes, IcmsAtFullBaseAndOnTheNetValue)
{
    taxRule("ICMS", anyProduct(), 100, 18);
    OrderItem item = price();
    EXPECT_DOUBLE_EQ(item.ITP_BASICM, 10);
    EXPECT_DOUBLE_EQ(item.ITP_ALQICM, 18);
    EXPECT_NEAR(item.ITP_VLRICM, 1.80, 1e-9);
    EXPECT_DOUBLE_EQ(item.ITP_VLRLIQ, 10);
    // No rule for the other types: their triples stay 0 and the consumer
    // price is the maximum consumer price.
    EXPECT_DOUBLE_EQ(item.ITP_ICMSTV, 0);
    EXPECT_DOUBLE_EQ(item.ITP_ICMRTV, 0);
    EXPECT_DOUBLE_EQ(item.ITP_PMCST, 20);

    TaxRule &icms = ref.commercial.taxRules[TaxPrefix{"ICMS", "NORMAL", "MG", "SP"}].rules[anyProduct()];
    icms.TRB_SOMLIQ = "S";
    icms.TRB_TIPOPE = "A";
    item = price();
    EXPECT_NEAR(item.ITP_VLRICM, 1.80, 1e-9);
    EXPECT_DOUBLE_EQ(item.ITP_VLRLIQ, 11.8);
}

TEST_F(Taxes, ComputeTaxForEachTypeAndMode)
{
    struct Case {
        const char *type;
        const char *mode;
        double base, rate, fixed;
        double pmcst, ownIcms;
        const char *passFlag;
        double wantBase, wantRate, wantValue;
        const char *why;
    } cases[] = {
        {"ICMS", "L", 100, 18, 0, 0, 0, "S", 9, 18, 1.62, "pass-through 1.00 taken out of the base"},
        {"ICMS", "L", 100, 18, 0, 0, 0, "", 9, 18, 1.62, "an empty pass-through flag takes it out as \"S\" does"},
        {"ICMS", "L", 100, 18, 0, 0, 0, "N", 10, 18, 1.80, "any other flag keeps it in"},
        {"ICMS", "L", 0, 0, 0.5, 0, 0, "S", 0, 0, 6.00, "0.50 a unit times a pack of 12"},
        {"MGST", "M", 100, 18, 0, 20, 1.80, "S", 20, 9, 1.80, "3.60 on the consumer price less the own 1.80, at 9 %"},
        {"MGST", "M", 100, 18, 0, 5, 1.80, "S", 0, 0, 0, "substitution below the own ICMS is nothing"},
        {"MGST", "C", 100, 18, 0, 6, 0, "N", 6, 18, 1.08, "mode C caps the base at the consumer price"},
        {"ICMS", "L", 0, 18, 0, 0, 0, "S", 0, 0, 0, "a rate without a base percentage computes nothing"},
    };
    for (const Case &c : cases) {
        OrderItem item = net();
        item.ITP_VLRREP = 1;
        item.ITP_PMCST = c.pmcst;
        item.ITP_VLRICM = c.ownIcms;
        TaxRule rule;
        rule.TRB_PERBAS = c.base;
        rule.TRB_PERALQ = c.rate;
        rule.TRB_VLRPTA = c.fixed;
        rule.TRB_SOMREP = c.passFlag;
        rule.TRB_MODAPL = c.mode;
        const auto r = compute(item, c.type, rule);
        EXPECT_NEAR(r.base, c.wantBase, 1e-9) << c.why;
        EXPECT_NEAR(r.rate, c.wantRate, 1e-9) << c.why;
        EXPECT_NEAR(r.value, c.wantValue, 1e-9) << c.why;
    }
}

TEST_F(Taxes, ModeKOfPopularPharmacyTakesTheFixedBase)
{
    setProductText(ref, 0, &ProductFields::PRO_FARPOP, "S");
    store.CLI_FARPOP = "S";
    OrderItem item = net();
    item.ITP_PMCST = 20;
    TaxRule rule;
    rule.TRB_PERBAS = 100;
    rule.TRB_PERALQ = 18;
    rule.TRB_VLRPTA = 7;
    rule.TRB_MODAPL = "K";
    auto r = compute(item, "MGST", rule);
    EXPECT_DOUBLE_EQ(r.base, 7);
    EXPECT_NEAR(r.value, 1.26, 1e-9);
    // Any other store: the consumer price when the net value is below the
    // CAT_ST113 share of it, else the smaller of base and maximum price.
    store.CLI_FARPOP = "N";
    ref.commercial.catSt113 = 60;
    EXPECT_DOUBLE_EQ(compute(item, "MGST", rule).base, 20);
    ref.commercial.catSt113 = 40;
    EXPECT_DOUBLE_EQ(compute(item, "MGST", rule).base, 10);
}

TEST_F(Taxes, CascadeOfTries)
{
    taxRule("ICMS", {"3004", "GEN", "POS", 0, "*"}, 100, 18);
    taxRule("ICMS", {"*", "GEN", "*", 0, "*"}, 100, 17);
    auto rateFor = [this](int product, const QString &category = QString()) {
        const TaxRule *r = DistributorRules::FindTaxRule(ref, "ICMS", "NORMAL", category, product, "POS", "3004", "GEN", "SP", "MG");
        return r ? r->TRB_PERALQ : -1.0;
    };
    EXPECT_EQ(rateFor(10), 18); // classification, group and situation before group alone
    taxRule("ICMS", {"*", "*", "*", 10, "*"}, 100, 12);
    EXPECT_EQ(rateFor(10), 12); // the product id beats every rule by classification
    EXPECT_EQ(rateFor(11), 18);
    // Rules by category answer only when nothing without one does.
    taxRule("DREP", {"*", "*", "*", 0, "REP1"}, 100, 2);
    auto drep = [this](const QString &category) {
        const TaxRule *r = DistributorRules::FindTaxRule(ref, "DREP", "NORMAL", category, 10, "POS", "3004", "GEN", "SP", "MG");
        return r ? r->TRB_PERALQ : -1.0;
    };
    EXPECT_EQ(drep("REP1"), 2);
    EXPECT_EQ(drep("REP2"), -1);
    EXPECT_EQ(rateFor(10, "X"), 12);
}

TEST_F(Taxes, PassThroughAndIpiGiveTheSameValuesOnEveryRepricing)
{
    ref.passOnMode = "ALIQUOTA";
    store.CLI_CATREP = "REP1";
    taxRule("DREP", {"*", "*", "*", 0, "REP1"}, 100, 2, 0, "B");
    ref.products[0].PRO_BASIPI = 100;
    ref.products[0].PRO_ALQIPI = 10;
    taxRule("AJST", anyProduct(), 100, 10, 0, "M");
    OrderItem item = price();
    EXPECT_NEAR(item.ITP_VLRREP, 0.20, 1e-9);
    EXPECT_NEAR(item.ITP_BASIPI, 9.80, 1e-9);
    EXPECT_NEAR(item.ITP_VLRIPI, 0.98, 1e-9);
    EXPECT_DOUBLE_EQ(item.ITP_VLRLIQ, 10.78);
    EXPECT_DOUBLE_EQ(item.ITP_PMCST, 18);
    const OrderItem first = item;
    ItemPricing(ref, rules).RecalculateItem(item, ctx, nullptr);
    EXPECT_DOUBLE_EQ(item.ITP_VLRIPI, first.ITP_VLRIPI);
    EXPECT_DOUBLE_EQ(item.ITP_VLRLIQ, first.ITP_VLRLIQ);

    // A fixed IPI per unit.
    ref.products[0].PRO_ALQIPI = 0;
    ref.products[0].PRO_PTAIPI = 0.25;
    EXPECT_DOUBLE_EQ(price().ITP_VLRIPI, 3);
}

TEST_F(Taxes, ZeroSubstitutionBaseRefusesTheItem)
{
    taxRule("ICMS", anyProduct(), 100, 18);
    taxRule("AJST", anyProduct(), 100, 100, 0, "M"); // consumer price adjusted to 0
    taxRule("MGST", anyProduct(), 0, 0, 0.5, "M");
    const OrderItem item = price();
    EXPECT_EQ(item.ITP_SITPRO, "S");
    EXPECT_TRUE(item.ITP_MSGERR.contains("divisão por zero")) << item.ITP_MSGERR.toStdString();
    EXPECT_TRUE(item.FirstNonFiniteColumn().isEmpty());
}
