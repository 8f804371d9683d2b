/*
 * Checks how item pricing applies discount rules held in the fixture's reference data: cumulative
 * and selecting rules, the stop flag, quantity levels, refusals, restrictions and dates,
 * promotions, special negotiations and kit orders. Each test fills ref.commercial through the
 * fixture's rule and detail helpers and sets order, store or ctx fields. It then prices product
 * P10 with price() and reads the resulting item's fields and, when one is passed in, the
 * DiscountMemory entries. Loops over case tables clear the rules and details before each case so
 * the cases do not leak into each other.
 */
#include "RulesFixture.h"

using namespace vesk;
using vesk::test::RulesFixture;

namespace {

// Three rule keys: one by product id, one by the store's state column, and "NADA", which names a
// column the table lacks and is used to show that such a rule never applies.
struct DiscountRules : RulesFixture {
    DiscountRules()
    {
        ruleKey("PRODUT", "TPD_PRODUT", "PRO_IDENTI");
        ruleKey("UF", "TPD_CLIENT", "CLI_UNIFED");
        ruleKey("NADA", "TPD_PRODUT", "PRO_INEXISTENTE");
    }
};

} // namespace

TEST_F(DiscountRules, CumulativeRulesCompoundOnTheRunningOrTheListPrice)
{
    struct Case {
        const char *kind;
        double billed;    // of a 10.00 list price
        double percent;
        const char *why;
    } cases[] = {
        {"C", 8.10, 19, "10 % of 10.00, then 10 % of 9.00"},
        {"S", 8.00, 20, "10 % of the list price twice"},
    };
    // Each case starts from empty rules and details; otherwise rules would pile up from one case
    // to the next.
    for (const Case &c : cases) {
        ref.commercial.discountRules.clear();
        ref.commercial.details.clear();
        rule("R1", 10, c.kind, "PRODUT");
        rule("R2", 20, c.kind, "UF");
        detail("R1", "10", 10);
        detail("R2", "SP", 10);
        DiscountMemory memory;
        // A list price of 10.00: "C" gives 10.00 − 1.00 = 9.00, then 9.00 − 0.90 = 8.10 (19 %);
        // "S" takes 1.00 twice from 10.00, giving 8.00 (20 %).
        const OrderItem item = price("P10", 1, &memory);
        EXPECT_TRUE(item.ITP_MSGERR.isEmpty()) << c.why << ": " << item.ITP_MSGERR.toStdString();
        EXPECT_DOUBLE_EQ(item.ITP_VLRVEN, 10.0) << c.why;
        EXPECT_NEAR(item.ITP_VLRFAT, c.billed, 1e-9) << c.why;
        EXPECT_NEAR(item.ITP_PERDES, c.percent, 1e-9) << c.why;
        EXPECT_NEAR(item.ITP_VLRLIQ, c.billed, 1e-9) << c.why;
        ASSERT_EQ(memory.size(), 2u) << c.why;
        EXPECT_EQ(item.ITP_TOTIMD, 2) << c.why;
        EXPECT_EQ(memory[1].IMD_MDE_IDENTI, "R2") << c.why;
        EXPECT_EQ(memory[1].IMD_SEQUEN, 2) << c.why;
        // The second memory entry records its base: the running 9.00 for "C", the list 10.00 for
        // "S".
        EXPECT_NEAR(memory[1].IMD_VLRBAS, std::string(c.kind) == "C" ? 9.0 : 10.0, 1e-9) << c.why;
        // Discount rules never leave a term of their own on the item.
        EXPECT_FALSE(item.ITP_CPG_IDENTI.has_value()) << c.why;
    }
}

TEST_F(DiscountRules, SelectingRulesCompeteForTheItem)
{
    struct Case {
        const char *orderType;
        double firstPercent, firstPrice;
        int firstTerm;
        double secondPercent;
        int secondTerm;
        const char *winner;
        double percent;
        int term;
        const char *why;
    } cases[] = {
        {"NR", 0, 9.00, 0, 5, 0, "A", 10, 0, "a fixed price of 9.00 on 10.00 competes as 10 %"},
        {"NR", 7, 0, 28, 7, 42, "A", 7, 28, "equal percentages keep the lower sequence"},
        {"NR", 5, 0, 0, 8, 0, "B", 8, 0, "the higher percentage wins"},
        {"PZ", 8, 0, 28, 5, 56, "B", 5, 56, "by term, the longer term wins"},
    };
    // Selecting ("N") rules leave exactly one memory entry, the winner's.
    for (const Case &c : cases) {
        ref.commercial.discountRules.clear();
        ref.commercial.details.clear();
        order.PED_TIPPED = c.orderType;
        rule("A", 10, "N", "PRODUT");
        rule("B", 20, "N", "UF");
        detail("A", "10", c.firstPercent, c.firstTerm, c.firstPrice);
        detail("B", "SP", c.secondPercent, c.secondTerm);
        DiscountMemory memory;
        const OrderItem item = price("P10", 1, &memory);
        EXPECT_NEAR(item.ITP_PERDES, c.percent, 1e-9) << c.why;
        EXPECT_EQ(item.ITP_PRZITE, c.term) << c.why;
        // The billed value follows from the winning percentage, e.g. 8 % gives 10 × 0.92 = 9.20.
        EXPECT_NEAR(item.ITP_VLRFAT, 10.0 * (1 - c.percent / 100), 1e-9) << c.why;
        ASSERT_EQ(memory.size(), 1u) << c.why;
        EXPECT_EQ(memory[0].IMD_MDE_IDENTI, c.winner) << c.why;
    }
}

TEST_F(DiscountRules, StopFlagKeepsLaterRulesOutUnlessTheyAreO)
{
    rule("A", 10, "N", "PRODUT").MDE_PARAR = "S";
    rule("B", 20, "N", "UF");
    detail("A", "10", 5);
    detail("B", "SP", 20);
    // A's stop flag "S" keeps B out, so A's 5 % stands.
    EXPECT_DOUBLE_EQ(price().ITP_PERDES, 5);
    ref.commercial.discountRules[1].MDE_PARAR = "O";
    // With B marked "O" it still applies after the stop and, as a selecting rule, beats A: 20 %.
    EXPECT_DOUBLE_EQ(price().ITP_PERDES, 20);
    // An "O" rule that applies after the stop does not lift it: a later
    // ordinary rule stays out.
    rule("C", 30, "N", "PRODUT");
    detail("C", "10", 30);
    EXPECT_DOUBLE_EQ(price().ITP_PERDES, 20);
}

TEST_F(DiscountRules, QuantityLevelsCountTheRoundedQuantity)
{
    // Level 1 gives 2 % from 5 units and 4 % from 10.
    ref.commercial.quantityLevels[1] = {{5, 2}, {10, 4}};
    rule("Q", 10, "S", "PRODUT");
    detail("Q", "10", 1, 0, 0, 1);
    struct Case {
        double quantity;
        double percent;
        const char *why;
    } cases[] = {
        {9.7, 4, "9.7 counts as 10"},
        {8.5, 2, "8.5 counts as 8 (a tie goes to the even neighbour)"},
        {10.5, 4, "10.5 counts as 10"},
        {4, 1, "below the first level the detail's own percentage"},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(price("P10", c.quantity).ITP_PERDES, c.percent, 1e-9) << c.why;
    // 60 is above every level of group 1, so the top level's 4 % applies; group 2 has no levels
    // and gives 0.
    EXPECT_DOUBLE_EQ(DistributorRules::QuantityLevelDiscount(ref, 1, 60), 4);
    EXPECT_DOUBLE_EQ(DistributorRules::QuantityLevelDiscount(ref, 2, 60), 0);
}

TEST_F(DiscountRules, RefusalsOfTheDiscountStep)
{
    rule("A", 10, "N", "UF");
    detail("A", "RJ", 5); // reaches stores in RJ only
    // A restricted order type sells only what some rule reaches.
    order.PED_TIPPED = "RS";
    // The only rule reaches RJ, so the "RS" order finds no rule and the item is refused with no
    // discount.
    OrderItem item = price();
    EXPECT_EQ(item.ITP_SITPRO, "S");
    EXPECT_EQ(item.ITP_MSGERR, "Produto P10  fora da promoção/negociação");
    EXPECT_DOUBLE_EQ(item.ITP_PERDES, 0);
    // An invalid selection word goes unnoticed while no selecting rule applies.
    order.PED_TIPPED = "XX";
    EXPECT_TRUE(price().ITP_MSGERR.isEmpty());
    // The invalid selection word stops the item once a selecting rule
    // applies: a fault of the order, marked on the item and passed on.
    store.CLI_UNIFED = "RJ";
    order.PED_TIPPED = "XX";
    OrderItem wrong;
    wrong.ITP_PRO_CODEXT = "P10";
    wrong.ITP_QTDPED = 1;
    // The test calls RecalculateItem directly, because the error is raised, after marking the
    // item, instead of only being left on it.
    EXPECT_THROW(ItemPricing(ref, rules).RecalculateItem(wrong, ctx, nullptr), VeskError);
    EXPECT_EQ(wrong.ITP_SITPRO, "S");
    EXPECT_EQ(wrong.ITP_MSGERR, "Tipo de desconto invalido. Verificar PED_TIPED (DPA_PARCH2)");
    // A restricted type sells what a rule reaches.
    order.PED_TIPPED = "RS";
    EXPECT_DOUBLE_EQ(price().ITP_PERDES, 5);
}

TEST_F(DiscountRules, RestrictionsDatesAndUnknownKeysKeepARuleOut)
{
    restrictionKey("UFD", "TPD_CLIENT", "CLI_UNIFED", "", "D");
    rule("A", 10, "N", "PRODUT");
    detail("A", "10", 5);
    rule("B", 20, "N", "NADA"); // names a column the engine does not know
    detail("B", "0", 30);
    // Rule B's unknown key never matches, so only A's 5 % applies.
    EXPECT_DOUBLE_EQ(price().ITP_PERDES, 5);

    ruleRow("A", "UFD", "B", "SP");
    // The restriction row keeps A out, and B still cannot apply, so nothing is left.
    EXPECT_DOUBLE_EQ(price().ITP_PERDES, 0);
    ref.commercial.ruleRestrictions.clear();

    ref.commercial.discountRules[0].lastDay = QDate(2026, 6, 14);
    // With a last day already past, A no longer applies.
    EXPECT_DOUBLE_EQ(price().ITP_PERDES, 0);
    ref.commercial.discountRules[0].lastDay = {};

    // A unit-sale detail keeps its time of day.
    RuleDetail &unitDetail = detail("A", "10", 12, 0, 0, 0, "UN");
    unitDetail.DME_DATINI = QDateTime(QDate(2026, 6, 15), QTime(11, 0));
    // The unit detail's 11:00 start is compared with the time of day, so it applies only once
    // ctx.timeOfDay reaches 11:30.
    EXPECT_DOUBLE_EQ(price().ITP_PERDES, 0);
    ctx.timeOfDay = QTime(11, 30);
    EXPECT_DOUBLE_EQ(price().ITP_PERDES, 12);
}

TEST_F(DiscountRules, PromotionalRuleMarksAndColoursTheItem)
{
    DiscountRule &p = rule("P", 10, "P", "PRODUT");
    p.MDE_PROMOC = "S";
    detail("P", "10", 15);
    OrderItem item = price();
    EXPECT_EQ(item.ITP_PROMOC, "S");
    EXPECT_EQ(item.ITP_CORREP, "clRed");
    ctx.promotionalListing = true;
    item = price();
    EXPECT_EQ(item.ITP_PROMOC, "S");
    // In a promotional listing the item stays marked but takes no colour.
    EXPECT_TRUE(item.ITP_CORREP.isEmpty());

    std::vector<OrderItem> rows(2);
    rows[0].ITP_PRO_IDENTI = 10;
    rows[1].ITP_PRO_IDENTI = 11;
    ref.commercial.ruleProducts["P"] = {10};
    ref.commercial.discountRules[0].MDE_FILTRA = "S";
    // With MDE_FILTRA "S", only the products listed for rule P are marked "S"; the others get "N".
    DistributorRules::MarkListedProducts(ref, ctx.today, "P", rows);
    EXPECT_EQ(rows[0].ITP_PROMOC, "S");
    EXPECT_EQ(rows[1].ITP_PROMOC, "N");
}

TEST_F(DiscountRules, SpecialNegotiationGivesTheSaleValues)
{
    order.PED_TIPPED = "NG";
    ref.commercial.negotiationsByStore[7] = {{1, "1", 8, 5, "0", QDateTime(QDate(2026, 6, 1), QTime()), {}}};
    // Type "1": a product without a line of its own is outside.
    OrderItem item = price();
    EXPECT_EQ(item.ITP_SITPRO, "S");
    EXPECT_EQ(item.ITP_MSGERR, "Produto P10 fora da negociação");

    // Type "0": the header's discount and term.
    ref.commercial.negotiationsByStore[7][0].NGE_TIPNGE = "0";
    item = price();
    EXPECT_TRUE(item.ITP_MSGERR.isEmpty()) << item.ITP_MSGERR.toStdString();
    EXPECT_DOUBLE_EQ(item.ITP_VLRVEN, 10);
    EXPECT_DOUBLE_EQ(item.ITP_PERDES, 8);
    EXPECT_DOUBLE_EQ(item.ITP_VLRDES, 0.8);
    // The header's 8 % of 10.00 is 0.80, so the item is billed at 9.20 with the header's term 5.
    EXPECT_DOUBLE_EQ(item.ITP_VLRFAT, 9.2);
    EXPECT_DOUBLE_EQ(item.ITP_VLRLIQ, 9.2);
    EXPECT_EQ(item.ITP_CPG_IDENTI.value_or(0), 5);

    // A line of the product beats the supplier's line.
    ref.commercial.negotiationLines.insert({1, 3, 0}, {10, 6});
    ref.commercial.negotiationLines.insert({1, 3, 10}, {15, 6});
    item = price();
    // The product's own line gives 15 % and term 6: 10 × 0.85 = 8.50.
    EXPECT_DOUBLE_EQ(item.ITP_VLRFAT, 8.5);
    EXPECT_EQ(item.ITP_CPG_IDENTI.value_or(0), 6);

    // A negotiation that ended is no longer current.
    ref.commercial.negotiationsByStore[7][0].NGE_DATFIM = QDateTime(QDate(2026, 6, 10), QTime());
    EXPECT_EQ(price().ITP_MSGERR, "Produto P10 fora da negociação");
}

TEST_F(DiscountRules, KitOrderTakesTheKitsDiscounts)
{
    ctx.OrderMode = "PREPEDIDO";
    order.PED_KCB_IDENTI = 4;
    ref.commercial.kitTerms[4] = {5};
    ref.commercial.kits.insert(4, {4, 0, "N", "S", "S", "N", "N", "N", "N", "N"});
    ref.commercial.kitProducts.insert(qMakePair(4, 10), {6, 2});
    ref.commercial.discountPeriods.push_back({1, QDateTime(QDate(2026, 6, 1), QTime()), QDateTime(QDate(2026, 6, 30), QTime())});
    ref.commercial.periodDiscounts.insert(qMakePair(1, 10), 3);
    DiscountMemory memory;
    const OrderItem item = price("P10", 1, &memory);
    // Supplier 6 + distributor 2 + period 3 (summed products).
    EXPECT_TRUE(item.ITP_MSGERR.isEmpty()) << item.ITP_MSGERR.toStdString();
    // The kit's three percentages are added: 6 + 2 + 3 = 11, so the item is billed at 10 × 0.89 =
    // 8.90.
    EXPECT_DOUBLE_EQ(item.ITP_PERDES, 11);
    EXPECT_DOUBLE_EQ(item.ITP_KITDFO, 6);
    EXPECT_DOUBLE_EQ(item.ITP_KITDDI, 2);
    EXPECT_DOUBLE_EQ(item.ITP_KITDPR, 3);
    EXPECT_NEAR(item.ITP_VLRFAT, 8.9, 1e-9);
}
