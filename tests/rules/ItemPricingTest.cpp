/*
 * Exercises ItemPricing::RecalculateItem one item at a time against a reference snapshot built in
 * memory. Pricing owns the reference data, the rules, the order header, the store, the unit and
 * the permits. Its PricingContext points at those same members, so a test edits a member and the
 * next pricing sees the change. A refusal returns normally with the item marked: ITP_SITPRO
 * becomes "S" and ITP_MSGERR holds the reason. An unknown product, a deleted product's barcode and
 * an invalid header in PEDIDO mode throw VeskError instead. The tests cover copied fields,
 * rounding, lookup codes, refusals, the price-group override cascade, flex adjustment and
 * non-finite values.
 */
#include "ProductEdit.h"

#include "model/OrderErrors.h"
#include "rules/ItemPricing.h"
#include "rules/ReferenceData.h"
#include "rules/RoundPrice.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace vesk;
using vesk::test::setProductText;

namespace {

// A small snapshot built by hand: pricing needs no database.
struct Pricing {
    // Holds the products, price lists, order types and price-group columns filled in by the
    // constructor; setProductText index 0 is product 10, the only product added.
    ReferenceData ref;
    CommercialRules rules;
    Order order;
    StoreRow store;
    StoreUnitRow unit;
    QHash<QString, QDate> permits;
    // The constructor points it at order, store, unit and permits of this same object. A copied
    // Pricing would keep pointing at the source, so each Pricing is constructed in place, as the
    // refusal table does.
    PricingContext ctx;

    Pricing()
    {
        // Situations hold one entry per unit column. The unit's billing column is 1 and its
        // logistic column is 2, so both read "A" here; the refusal table blanks or blocks each
        // position in turn.
        addProduct(10, "P10", "A;A;A", "GRP");
        // The store's group G1 reads position 1 of each price string and G2 reads position 2:
        // 12.3456 and 20.00 for G1, 9.00 for G2, which the override test reaches.
        ref.priceGroupColumn.insert("G1", 1);
        ref.priceGroupColumn.insert("G2", 2);
        // Prices use a decimal comma. The first string feeds ITP_VLRTAB and the second feeds
        // ITP_PMAXIC, as the first test checks for column 1.
        ref.addPriceList(10, "L1", "CX", u"12,3456;9,00", u"20,00;18,00");
        // NR prices P10 normally, while RS and NG refuse it, each with its own message in the
        // refusal table.
        ref.orderTypes.push_back({"NR", "Normal", "N", "N", ""});
        ref.orderTypes.push_back({"RS", "Restrito", "N", "N", "RESTRITO"});
        ref.orderTypes.push_back({"NG", "Negociação", "E", "N", ""});

        order.PED_PEDPAL = "00000000001";
        order.PED_TIPPED = "NR";
        // Set to "N", PEDIDO pricing throws and marks the item, as the invalid header test shows.
        order.PED_VALIDO = "S";
        order.PED_UNI_IDENTI = 1;
        // U1 is the unit code quoted in the logistic refusal message.
        order.PED_UNI_CODEXT = "U1";
        order.PED_CPG_IDENTI = 5;
        store.CLI_IDENTI = 7;
        // Selects list L1 registered above; the group picks the column unless a price-group
        // override row matches.
        store.CLI_LISPRE = "L1";
        store.CLI_GRPPRC = "G1";
        // Store zone SP and the unit's zone MG are the first two parts of every price-group
        // override key.
        store.CLI_ZNTRIB = "SP";
        unit.CUN_UNI_IDENTI = 1;
        // Billing column 1 and logistic column 2 choose the positions read from the product's
        // situation list and from a permit's requirement list.
        unit.CUN_UNI_COLFAT = 1;
        unit.CUN_UNI_COLLOG = 2;
        unit.UNI_ZNTRIB = "MG";
        ctx.order = &order;
        ctx.store = &store;
        ctx.unit = &unit;
        ctx.storePermits = &permits;
        // PEDIDO marks items for an invalid header, while PREPEDIDO ignores it.
        ctx.OrderMode = "PEDIDO";
        ctx.inserting = true;
    }

    // Every product shares packaging CX, 12 per package and supplier 3, which the first test
    // expects to find copied onto the item.
    void addProduct(int id, const QString &code, const QString &situations, const QString &group)
    {
        ProductFields p;
        p.PRO_IDENTI = id;
        p.PRO_CODEXT = code;
        p.PRO_DESCRI = "Produto " + code;
        p.PRO_EMBVEN = "CX";
        p.PRO_QTDEMB = 12;
        p.PRO_SITPRO = situations;
        p.PRO_GRPITE = group;
        p.PRO_FOR_IDENTI = 3;
        ref.addProduct(p);
    }

    // Prices a fresh item that holds only a code and a quantity, through a new ItemPricing. A
    // refusal comes back as a marked item; anything RecalculateItem throws propagates to the
    // caller.
    OrderItem price(const QString &code, double qty = 1)
    {
        OrderItem item;
        item.ITP_PRO_CODEXT = code;
        item.ITP_QTDPED = qty;
        ItemPricing(ref, rules).RecalculateItem(item, ctx, nullptr);
        return item;
    }
};

// gtest constructs the fixture per test, so each TEST_F starts from a fresh snapshot.
struct PricingFixture : ::testing::Test, Pricing {};

} // namespace

TEST_F(PricingFixture, ListPriceBecomesSaleAndNetValue)
{
    const OrderItem item = price("P10");
    EXPECT_EQ(item.ITP_PRO_IDENTI, 10);
    EXPECT_EQ(item.ITP_SITPRO, "A");
    // The product sets no PRO_SIGPOR, and the item then carries "SC".
    EXPECT_EQ(item.ITP_SIGPOR, "SC");
    EXPECT_EQ(item.ITP_EMBVEN, "CX");
    EXPECT_EQ(item.ITP_FOR_IDENTI, 3);
    EXPECT_DOUBLE_EQ(item.ITP_VLRTAB, 12.3456);
    EXPECT_DOUBLE_EQ(item.ITP_PMAXIC, 20.0);
    // With no flex or discount, the sale values equal the list price unrounded; only ITP_ORIFAT
    // and ITP_VLRLIQ are rounded.
    EXPECT_DOUBLE_EQ(item.ITP_ORIVEN, 12.3456);
    EXPECT_DOUBLE_EQ(item.ITP_VLRVEN, 12.3456);
    EXPECT_DOUBLE_EQ(item.ITP_ORIFAT, 12.35);  // (4,2): 12.3456 -> 12.35
    EXPECT_DOUBLE_EQ(item.ITP_VLRFAT, 12.3456);
    EXPECT_DOUBLE_EQ(item.ITP_VLRLIQ, 12.34);  // (3,2): cut to 12.345, the tie goes to 4
    EXPECT_TRUE(item.ITP_MSGERR.isEmpty());
    // The header's PED_CPG_IDENTI of 5 is not copied onto the item.
    EXPECT_FALSE(item.ITP_CPG_IDENTI.has_value());
}

TEST_F(PricingFixture, FindsByReferenceCodeAndBarcode)
{
    setProductText(ref, 0, &ProductFields::PRO_CODREF, "REF10");
    ref.addBarcode("7890000000010", 10);
    for (const char *code : {"REF10", "7890000000010"}) {
        const OrderItem item = price(code);
        EXPECT_EQ(item.ITP_PRO_IDENTI, 10) << code;
        EXPECT_EQ(item.ITP_PRO_CODEXT, "P10") << code;
        EXPECT_DOUBLE_EQ(item.ITP_VLRTAB, 12.3456) << code;
    }
    // A barcode of a deleted product finds nothing.
    setProductText(ref, 0, &ProductFields::PRO_SITREG, "D");
    // A deleted product found by PRO_CODEXT is refused with a message, but the barcode lookup
    // throws instead.
    EXPECT_THROW(price("7890000000010"), VeskError);
}

TEST_F(PricingFixture, UnknownProductIsMarkedAndRaised)
{
    // Priced directly rather than through price(), so the item can still be inspected after the
    // exception.
    OrderItem item;
    item.ITP_PRO_CODEXT = "NOPE";
    try {
        ItemPricing(ref, rules).RecalculateItem(item, ctx, nullptr);
        FAIL() << "expected an error";
    } catch (const VeskError &e) {
        EXPECT_EQ(e.message(), "Produto NOPE não encontrado");
    }
    // The item is marked before the throw, with the same text as the exception.
    EXPECT_EQ(item.ITP_SITPRO, "S");
    EXPECT_EQ(item.ITP_MSGERR, "Produto NOPE não encontrado");
}

TEST_F(PricingFixture, RefusalsMarkTheItemWithTheirMessage)
{
    struct Case {
        const char *what;
        std::function<void(Pricing &)> setUp;
        QString message;
    };
    // Each case changes one input of an otherwise priceable snapshot, so the message shows which
    // check refused the item.
    const Case cases[] = {
        {"no situation at the logistic column", [](Pricing &f) { setProductText(f.ref, 0, &ProductFields::PRO_SITPRO, "A"); },
         "Venda não liberada ou sem estoque para o produto P10 na unidade U1."},
        {"situation S at the logistic column", [](Pricing &f) { setProductText(f.ref, 0, &ProductFields::PRO_SITPRO, "A;S"); },
         "Venda não liberada ou sem estoque para o produto P10 na unidade U1."},
        {"deleted product", [](Pricing &f) { setProductText(f.ref, 0, &ProductFields::PRO_SITREG, "D"); },
         "Produto não disponível para venda."},
        {"blocked at the billing unit", [](Pricing &f) { setProductText(f.ref, 0, &ProductFields::PRO_SITPRO, "S;A"); },
         "Produto não disponível para a unidade de fatura"},
        {"medicine in a perfumery unit", [](Pricing &f) { setProductText(f.ref, 0, &ProductFields::PRO_FARCON, "F"); f.unit.CUN_FARCON = "C"; },
         "Essa loja não pode comprar medicamentos nessa unidade"},
        {"perfumery in a medicine unit", [](Pricing &f) { setProductText(f.ref, 0, &ProductFields::PRO_FARCON, "C"); f.unit.CUN_FARCON = "F"; },
         "Essa loja não pode comprar perfumarias nessa unidade"},
        {"unknown price group", [](Pricing &f) { f.store.CLI_GRPPRC = "XX"; },
         "Preço inválido ou não encontrado para o produto P10"},
        {"no row for the packaging", [](Pricing &f) { setProductText(f.ref, 0, &ProductFields::PRO_EMBVEN, "UN"); },
         "Preço inválido ou não encontrado para o produto P10"},
        {"empty price column", [](Pricing &f) {
             // Registers the list again with position 1 empty, so group G1 finds no price.
             f.ref.addPriceList(10, "L1", "CX", u";9,00", u"20,00;18,00"); },
         "Preço inválido ou não encontrado para o produto P10"},
        {"price that is no number", [](Pricing &f) {
             f.ref.addPriceList(10, "L1", "CX", u"inf;9,00", u"20,00;18,00"); },
         "Preço inválido ou não encontrado para o produto P10"},
        {"restricted order type", [](Pricing &f) { f.order.PED_TIPPED = "RS"; },
         "Produto P10  fora da promoção/negociação"},
        {"special negotiation without the product", [](Pricing &f) { f.order.PED_TIPPED = "NG"; },
         "Produto P10 fora da negociação"},
        {"required permit missing", [](Pricing &f) {
             setProductText(f.ref, 0, &ProductFields::PRO_SIGPOR, "B1");
             // The requirement list "S;N" is read per unit column, so billing column 1 requires
             // AFE, and the store's permits hold none.
             f.ref.permitsByProduct[10].push_back({"AFE", "S;N"}); },
         "Produto indisponível devido ao controle de venda AFE"},
        {"required permit expired", [](Pricing &f) {
             setProductText(f.ref, 0, &ProductFields::PRO_SIGPOR, "B1");
             f.ref.permitsByProduct[10].push_back({"AFE", "S;N"});
             // A permit dated the day before ctx.today counts as expired.
             f.permits.insert("AFE", f.ctx.today.addDays(-1)); },
         "O controle AFE requerido para compra do produto está vencido"},
    };
    for (const Case &c : cases) {
        // Built per case so no setup leaks into the next case; its own constructor points ctx at
        // its own members.
        Pricing f;
        c.setUp(f);
        const OrderItem item = f.price("P10");
        EXPECT_EQ(item.ITP_SITPRO, "S") << c.what;
        EXPECT_EQ(item.ITP_MSGERR, c.message) << c.what;
    }
}

TEST_F(PricingFixture, InvalidOrderHeaderIsAFaultThatPropagates)
{
    order.PED_VALIDO = "N";
    OrderItem item;
    item.ITP_PRO_CODEXT = "P10";
    EXPECT_THROW(ItemPricing(ref, rules).RecalculateItem(item, ctx, nullptr), VeskError);
    // The message is set even though the call threw.
    EXPECT_EQ(item.ITP_MSGERR, "Pedido inválido. Ajuste os parâmetros do pedido");
    // A pre-order ignores it and marks nothing.
    ctx.OrderMode = "PREPEDIDO";
    OrderItem pre;
    pre.ITP_PRO_CODEXT = "P10";
    EXPECT_NO_THROW(ItemPricing(ref, rules).RecalculateItem(pre, ctx, nullptr));
    EXPECT_TRUE(pre.ITP_MSGERR.isEmpty());
}

TEST_F(PricingFixture, PermitNotRequiredAtTheBillingUnitSellsWithoutPermits)
{
    setProductText(ref, 0, &ProductFields::PRO_SIGPOR, "B1");
    ref.permitsByProduct[10].push_back({"AFE", "N;S"});
    const OrderItem item = price("P10");
    // If the item is refused, the message is printed to show the reason.
    EXPECT_EQ(item.ITP_SITPRO, "A") << item.ITP_MSGERR.toStdString();
    EXPECT_EQ(item.ITP_SIGPOR, "B1");
    // "MED" is stored as not controlled.
    setProductText(ref, 0, &ProductFields::PRO_SIGPOR, "MED");
    EXPECT_EQ(price("P10").ITP_SIGPOR, "SC");
}

TEST_F(PricingFixture, PriceGroupOverrideFollowsItsCascade)
{
    // Least specific row: any unit zone, the store's zone, any product, the item group.
    ref.priceGroupOverrides.insert(ReferenceData::overrideKey("VAZIO", "SP", 0, "GRP"), "G2");
    EXPECT_DOUBLE_EQ(price("P10").ITP_VLRTAB, 9.0);
    // A row for the product (any unit zone) wins over it.
    ref.priceGroupOverrides.insert(ReferenceData::overrideKey("VAZIO", "SP", 10, "VAZIO"), "G1");
    EXPECT_DOUBLE_EQ(price("P10").ITP_VLRTAB, 12.3456);
    // A row for the unit zone and the item group wins over both.
    ref.priceGroupOverrides.insert(ReferenceData::overrideKey("MG", "SP", 0, "GRP"), "G2");
    EXPECT_DOUBLE_EQ(price("P10").ITP_VLRTAB, 9.0);
    // And the unit zone with the product is the first tried.
    ref.priceGroupOverrides.insert(ReferenceData::overrideKey("MG", "SP", 10, "VAZIO"), "G1");
    EXPECT_DOUBLE_EQ(price("P10").ITP_VLRTAB, 12.3456);
}

TEST_F(PricingFixture, FlexAdjustmentSetsTheSaleValueAndHeaderChangeDropsIt)
{
    OrderItem item;
    item.ITP_PRO_CODEXT = "P10";
    item.ITP_AJTFLX = 11.111;
    // 11.111 is added to the sale value: 12.3456 + 11.111 = 23.4566, rounded (4,2) to 23.46, with
    // no discount percentage.
    ItemPricing(ref, rules).RecalculateItem(item, ctx, nullptr);
    EXPECT_DOUBLE_EQ(item.ITP_VLRVEN, 23.46);   // 12.3456 - 0 + 11.111, (4,2)
    EXPECT_DOUBLE_EQ(item.ITP_VLRFAT, 23.46);
    EXPECT_DOUBLE_EQ(item.ITP_PERDES, 0);

    // With the header changed, the applied flag set by hand is reset to 0 and the sale value
    // returns to the list price.
    ctx.HeaderChanged = true;
    item.ITP_IFLAPL = 1;
    ItemPricing(ref, rules).RecalculateItem(item, ctx, nullptr);
    EXPECT_DOUBLE_EQ(item.ITP_IFLAPL, 0);
    EXPECT_DOUBLE_EQ(item.ITP_VLRVEN, 12.3456);
}

namespace {

// A rule that divides by zero, as a misconfigured tax rule could.
class DividingRules : public CommercialRules {
public:
    // A positive ITP_VLRFAT divided by zero gives +infinity, a non-finite value for pricing to
    // catch.
    void CalculateTaxes(const ReferenceData &, const PricingContext &, OrderItem &item, int) const override
    {
        const double base = 0.0;
        item.ITP_VLRIPI = item.ITP_VLRFAT / base;
    }
};

} // namespace

TEST_F(PricingFixture, NonFiniteValueRefusesTheItemAndStoresNothingNonFinite)
{
    DividingRules dividing;
    // Both modes refuse the item: unlike the invalid header, a non-finite value marks even a
    // pre-order.
    for (const QString mode : {"PEDIDO", "PREPEDIDO"}) {
        ctx.OrderMode = mode;
        OrderItem item;
        item.ITP_PRO_CODEXT = "P10";
        item.ITP_QTDPED = 2;
        ItemPricing(ref, dividing).RecalculateItem(item, ctx, nullptr);
        EXPECT_EQ(item.ITP_SITPRO, "S") << mode.toStdString();
        EXPECT_TRUE(item.ITP_MSGERR.startsWith("Valor inválido")) << item.ITP_MSGERR.toStdString();
        // After the refusal no column of the item holds a non-finite value; the net value is 0 and
        // the typed quantity 2 is kept.
        EXPECT_TRUE(item.FirstNonFiniteColumn().isEmpty());
        EXPECT_DOUBLE_EQ(item.ITP_VLRLIQ, 0);
        EXPECT_DOUBLE_EQ(item.ITP_QTDPED, 2);
    }
    OrderItem typed;
    typed.ITP_PRO_CODEXT = "P10";
    // A non-finite typed quantity is refused as well and stored back as 0.
    typed.ITP_QTDPED = std::numeric_limits<double>::infinity();
    ItemPricing(ref, rules).RecalculateItem(typed, ctx, nullptr);
    EXPECT_EQ(typed.ITP_SITPRO, "S");
    EXPECT_DOUBLE_EQ(typed.ITP_QTDPED, 0);
}
