/*
 * Checks the distributor's restriction and minimum rules against the hand-built snapshot of
 * RulesFixture. Each test first adds keys and restriction rows through the fixture helpers. It
 * then calls one DistributorRules check (product, rule, flex rule, payment term, allowed terms or
 * minimums) and checks the answer's allowed flag and reason. Some tests instead price an item and
 * read the refusal from ITP_SITPRO and ITP_MSGERR. In the reasons, a block shows as BLQ and a
 * missed allowed list as RES, followed by the key code or, for payment-term rows, the row's code.
 */
#include "RulesFixture.h"

using namespace vesk;
using vesk::test::RulesFixture;

namespace {

// The store's CLI_CATEG1 and CLI_CATEG2 are what the CATEG1 and CATEG2 keys read.
struct Restrictions : RulesFixture {
    Restrictions()
    {
        store.CLI_CATEG1 = "PRATA";
        store.CLI_CATEG2 = "X";
    }
    // Product 10 is the fixture's P10, whose PRO_FOR_IDENTI is 3.
    RuleAnswer product(int id = 10) { return rules.CheckProductRestrictions(ref, ctx, id); }
};

} // namespace

TEST_F(Restrictions, ProductRowsPerStoreAndForEveryStore)
{
    // A row's store is 0 for a row meant for every store, or a store id. The fixture's store is 7.
    struct Row {
        const char *key, *kind, *value;
        int store;
    };
    struct Case {
        std::vector<Row> rows;
        bool grouped;
        bool allowed;
        const char *reason;
        const char *why;
    } cases[] = {
        {{{"FORNEC", "B", "3", 0}}, false, false, "BLQFORNEC", "blocked for every store"},
        {{{"FORNEC", "B", "3", 7}}, false, false, "BLQFORNEC", "blocked for this store"},
        {{{"FORNEC", "B", "3", 8}}, false, true, "", "blocked for another store only"},
        {{{"FORNEC", "R", "9", 8}}, false, true, "", "an allowed list of another store does not restrict"},
        {{{"FORNEC", "R", "9", 0}}, false, false, "RESFORNEC", "outside the list of every store"},
        {{{"FORNEC", "R", "3", 7}, {"FORNEC", "R", "9", 0}}, false, true, "", "in the list for this store"},
        {{{"CATEG1", "R", "OURO", 0}, {"CATEG2", "R", "X", 0}}, true, true, "", "one key of the group passes"},
        {{{"CATEG1", "R", "OURO", 0}, {"CATEG2", "R", "X", 0}}, false, false, "RESCATEG1", "without a group each must pass"},
        {{{"CATEG1", "R", "OURO", 0}, {"CATEG2", "R", "Y", 0}}, true, false, "RESCATEG2", "no key of the group passes"},
        {{{"CATEG1", "R", "PRATA", 0}, {"FORNEC", "B", "3", 0}}, true, false, "BLQFORNEC", "a block refuses whatever the groups say"},
    };
    // Keys and rows are cleared and rebuilt for each case, so no case sees another case's rows.
    for (const Case &c : cases) {
        ref.commercial.productKeys.clear();
        ref.commercial.productRestrictions.clear();
        restrictionKey("FORNEC", "TPD_PRODUT", "PRO_FOR_IDENTI", "", "D", true);
        // With grouped set, both CATEG keys share group G1, and one key of the group passing is
        // enough.
        restrictionKey("CATEG1", "TPD_CLIENT", "CLI_CATEG1", c.grouped ? "G1" : "", "D", true);
        restrictionKey("CATEG2", "TPD_CLIENT", "CLI_CATEG2", c.grouped ? "G1" : "", "D", true);
        for (const Row &r : c.rows)
            productRow(10, r.key, r.kind, r.value, r.store);
        const RuleAnswer a = product();
        EXPECT_EQ(a.allowed, c.allowed) << c.why;
        EXPECT_EQ(a.reason, c.reason) << c.why;
    }
    // No row for the product: allowed.
    EXPECT_TRUE(product(11).allowed);
}

// CATEG1 fails on OURO against PRATA and is alone in G1. CATEG2 opens G2 and has no row at all,
// yet the answer still carries RESCATEG1.
TEST_F(Restrictions, FailedGroupRefusesWhenTheNextGroupStarts)
{
    restrictionKey("CATEG1", "TPD_CLIENT", "CLI_CATEG1", "G1", "D", true);
    restrictionKey("CATEG2", "TPD_CLIENT", "CLI_CATEG2", "G2", "D", true);
    productRow(10, "CATEG1", "R", "OURO", 0);
    const RuleAnswer a = product();
    EXPECT_FALSE(a.allowed);
    EXPECT_EQ(a.reason, "RESCATEG1");
    // Through pricing the refusal marks the item.
    const OrderItem item = price();
    EXPECT_EQ(item.ITP_SITPRO, "S");
    EXPECT_EQ(item.ITP_MSGERR, "O produto P10 não está disponível para venda. (RESCATEG1)");
}

TEST_F(Restrictions, AnUnreadableKeyIsLoggedAndRefusesNothing)
{
    // TPD_CLIENT has no CLI_INEXISTENTE, so the key resolves to an unknown column. The check
    // reports it through the fixture's error collector and lets the product pass.
    restrictionKey("NADA", "TPD_CLIENT", "CLI_INEXISTENTE", "", "D", true);
    productRow(10, "NADA", "R", "1", 0);
    const RuleAnswer a = product();
    EXPECT_TRUE(a.allowed);
    EXPECT_TRUE(a.reason.isEmpty());
    // Exactly one error is reported for the one unreadable key.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("ERR(Campo CLI_INEXISTENTE não encontrado na tabela TPD_CLIENT)")) << errors[0].toStdString();
    // A table keys may not name gives no value: an allowed list refuses it.
    ref.commercial.productKeys.clear();
    restrictionKey("OUTRA", "TPD_OUTRA", "X", "", "D", true);
    productRow(10, "OUTRA", "R", "1", 0);
    EXPECT_EQ(product().reason, "RESOUTRA");
}

TEST_F(Restrictions, RuleAndFlexRuleRestrictions)
{
    // UFC is a header-level ("C") key, and FORNEC and TIPUSU are item-level ("D") keys.
    restrictionKey("UFC", "TPD_CLIENT", "CLI_UNIFED", "", "C");
    restrictionKey("FORNEC", "TPD_PRODUT", "PRO_FOR_IDENTI", "", "D");
    restrictionKey("TIPUSU", "TPD_SISTEM", "SIS_TIPUSU", "", "D");
    // The flex checks read the product's packaging and supplier from ctx.product, here P10 with
    // packaging CX and supplier 3.
    ctx.product = &ref.products[0];
    // Only keys of the level asked for count.
    ruleRow("M1", "UFC", "R", "RJ");
    EXPECT_TRUE(rules.CheckRuleRestrictions(ref, ctx, "M1", "D").allowed);
    EXPECT_EQ(rules.CheckRuleRestrictions(ref, ctx, "M1", "C").reason, "RESUFC");

    // Flex rows are indexed by rule, key and packaging; "*" holds rows for any packaging.
    auto &flex = ref.commercial.flexRestrictions["F1"];
    flex["TIPUSU"]["*"].allowed.insert("2");
    flex["TIPUSU"]["*"].hasAllowed = true;
    // ctx.InstallType is the SIS_TIPUSU value: 1 is outside the allowed set {2} and 2 passes.
    ctx.InstallType = "1";
    EXPECT_EQ(rules.CheckFlexRuleRestrictions(ref, ctx, "F1", "D").reason, "RESTIPUSU");
    ctx.InstallType = "2";
    EXPECT_TRUE(rules.CheckFlexRuleRestrictions(ref, ctx, "F1", "D").allowed);
    // Packaging rows count only for the product's own packaging.
    flex["FORNEC"]["UN"].blocked.insert("3");
    EXPECT_TRUE(rules.CheckFlexRuleRestrictions(ref, ctx, "F1", "D").allowed);
    flex["FORNEC"]["CX"].blocked.insert("3");
    EXPECT_EQ(rules.CheckFlexRuleRestrictions(ref, ctx, "F1", "D").reason, "BLQFORNEC");
}

TEST_F(Restrictions, PaymentTermAtHeaderAndItemLevel)
{
    restrictionKey("UFC", "TPD_CLIENT", "CLI_UNIFED", "", "C");
    restrictionKey("FORNEC", "TPD_PRODUT", "PRO_FOR_IDENTI", "", "D");
    // Each row gives a kind, header key and value lists, item key and value lists, a store (0 for
    // every store) and a code.
    auto &term5 = ref.commercial.termRestrictions[5];
    // Two allowed rows, for MG and SP. The store is SP, so term 5 passes at header level.
    term5.push_back({"R", "UFC;", "MG;", "", "", 0, "R028MG"});
    term5.push_back({"R", "UFC;", "SP;", "", "", 0, "R028SP"});
    auto check = [this](int term, const char *level) { return rules.CheckPaymentTermRestrictions(ref, ctx, term, level); };
    EXPECT_TRUE(check(5, "C").allowed);
    store.CLI_UNIFED = "RJ";
    EXPECT_EQ(check(5, "C").reason, "RESUFC");
    // A block row that matches RJ for store 7 refuses with BLQ plus the row's code, not the key's.
    term5.push_back({"B", "UFC;", "RJ;", "", "", 7, "B028RJ"});
    EXPECT_EQ(check(5, "C").reason, "BLQB028RJ");
    // With the block row moved to store 8, only the allowed rows apply, and RJ is in neither.
    term5.back().RCP_CLI_IDENTI = 8; // blocked for another store only
    EXPECT_EQ(check(5, "C").reason, "RESUFC");
    // A term of 0 is refused without a reason; a term without rows passes.
    EXPECT_FALSE(check(0, "C").allowed);
    EXPECT_TRUE(check(0, "C").reason.isEmpty());
    EXPECT_TRUE(check(6, "C").allowed);

    // Item level: the item's supplier must be in the list of the header's values.
    store.CLI_UNIFED = "SP";
    addProduct(11, "P11", 4);
    // Term 6 lets any SP store through at header level but takes only supplier 3 at item level.
    // P10 has supplier 3 and P11 has supplier 4.
    ref.commercial.termRestrictions[6].push_back({"R", "UFC;", "SP;", "FORNEC;", "3;", 0, "D042"});
    order.PED_CPG_IDENTI = 6;
    EXPECT_TRUE(check(6, "C").allowed); // item rows do not restrict the header
    EXPECT_TRUE(price("P10").ITP_MSGERR.isEmpty());
    const OrderItem other = price("P11");
    // An item-level refusal carries RES plus the row's code, in the payment-term wording of the
    // message.
    EXPECT_EQ(other.ITP_MSGERR, "O produto P11 não está disponível para a condição. (RESD042)");

    // A kit with terms of its own fixes them.
    order.PED_KCB_IDENTI = 4;
    // Kit 4 fixes term 5, so term 6's item row no longer refuses P11.
    ref.commercial.kitTerms[4] = {5};
    EXPECT_TRUE(price("P11").ITP_MSGERR.isEmpty());
}

TEST_F(Restrictions, AllowedPaymentTermsOfferValidB2BTermsAndLogEachTerm)
{
    // Term 7 is B2C, while the fixture's terms 5 and 6 are B2B.
    addTerm(7, "070", "B2C");
    // 042 ends the day before ctx.today. 028 starts later on ctx.today yet is still logged VALIDO,
    // so the start is compared against the day.
    ref.paymentTerms[1].CPG_DATFIM = QDateTime(QDate(2026, 6, 14), QTime(23, 59)); // "042" ended yesterday
    ref.paymentTerms[0].CPG_DATINI = QDateTime(QDate(2026, 6, 15), QTime(18, 0));  // "028" starts today
    AllowedPaymentTerms a = rules.LoadAllowedPaymentTerms(ref, ctx);
    // Only 028 is offered: 042 has ended and 070 is B2C, though the log lists it as VALIDO.
    ASSERT_EQ(a.terms.size(), 1u);
    EXPECT_EQ(a.terms[0].CPG_IDENTI, 5);
    // One log line per term, with the code right-aligned, then a line with the total time.
    ASSERT_EQ(a.log.size(), 4);
    EXPECT_EQ(a.log[0], "Condição:    028 Situação: VALIDO Motivo: ");
    EXPECT_EQ(a.log[1], "Condição:    042 Situação: VENCIDA Motivo: ");
    EXPECT_EQ(a.log[2], "Condição:    070 Situação: VALIDO Motivo: ");
    EXPECT_TRUE(a.log[3].startsWith("Tempo total: 00:00:")) << a.log[3].toStdString();

    // Cached per store, unit and order type for this snapshot and day.
    ref.paymentTerms[2].CPG_CATEG1 = "B2B";
    // Recategorising 070 as B2B changes nothing, because the cached answer for this store, unit
    // and order type is reused. A different unit misses the cache and offers both 028 and 070.
    EXPECT_EQ(rules.LoadAllowedPaymentTerms(ref, ctx).terms.size(), 1u);
    order.PED_UNI_IDENTI = 2;
    EXPECT_EQ(rules.LoadAllowedPaymentTerms(ref, ctx).terms.size(), 2u);

    // A negotiated order type offers the negotiation's term only.
    order.PED_TIPPED = "NG";
    // The negotiation row for store 7 names term 6, which is offered alone even though the general
    // list marks 042 VENCIDA.
    ref.commercial.negotiationsByStore[7] = {{1, "0", 8, 6, "0", QDateTime(QDate(2026, 6, 1), QTime()), {}}};
    a = rules.LoadAllowedPaymentTerms(ref, ctx);
    ASSERT_EQ(a.terms.size(), 1u);
    EXPECT_EQ(a.terms[0].CPG_IDENTI, 6);
}

TEST_F(Restrictions, MinimumValueAndItemCount)
{
    // Index 0 is term 5, the order's term. A CPG_TIPLIM of "0" compares CPG_VLRLIM against the
    // order total.
    PaymentTermRow &term = ref.paymentTerms[0];
    term.CPG_TIPLIM = "0";
    term.CPG_VLRLIM = 100;
    struct Case {
        const char *control; // "-": NULL
        double total;
        bool ok;
        const char *message;
    } cases[] = {
        {"A", 99.99, true, "Valor do pedido é inferior ao mínimo de R$ 100,00"},
        {"B", 99.99, false, "Valor do pedido é inferior ao mínimo de R$ 100,00"},
        {"", 99.99, true, "Valor do pedido é inferior ao mínimo de R$ 100,00"},
        {"B", 100.00, true, ""},
        {"N", 10, true, ""},
        {"-", 10, true, ""},
    };
    for (const Case &c : cases) {
        // The "-" case maps to a NULL CPG_CTRMIN.
        term.CPG_CTRMIN = QString(c.control) == "-" ? std::nullopt : std::optional<QString>(c.control);
        order.PED_TOTLIQ = c.total;
        const MinimumAnswer m = rules.CheckMinimums(ref, ctx);
        EXPECT_EQ(m.ok, c.ok) << c.control << " " << c.total;
        EXPECT_EQ(m.message, QString::fromUtf8(c.message)) << c.control << " " << c.total;
    }
    term.CPG_CTRMIN = "A";
    // The minimum comes back formatted, with a leading space.
    EXPECT_EQ(rules.CheckMinimums(ref, ctx).minimum, " R$ 100,00");

    // Item count.
    term.CPG_TIPLIM = "1";
    term.CPG_VLRLIM = 5;
    order.PED_QTDITE = 4;
    EXPECT_EQ(rules.CheckMinimums(ref, ctx).message, "Qtd. de itens no pedido é inferior ao mínimo de 5");

    // A minimum by key replaces the term's; the smallest one met wins.
    restrictionKey("UFC", "TPD_CLIENT", "CLI_UNIFED", "", "C");
    restrictionKey("CAT", "TPD_CLIENT", "CLI_CATEG1", "", "C");
    // The store matches both entries, SP for UFC and PRATA for CAT. The smaller amount, 1250.5, is
    // the one reported, and its entry refuses the order total of 1000.
    ref.commercial.minimumsByKey[5]["UFC"]["SP"] = {1250.5, "0", QString("B")};
    ref.commercial.minimumsByKey[5]["CAT"]["PRATA"] = {2000, "0", QString("A")};
    order.PED_TOTLIQ = 1000;
    MinimumAnswer m = rules.CheckMinimums(ref, ctx);
    EXPECT_FALSE(m.ok);
    EXPECT_EQ(m.message, "Valor do pedido é inferior ao mínimo de R$ 1.250,50");

    // A kit order takes the kit's minimum.
    ctx.OrderMode = "PREPEDIDO";
    order.PED_KCB_IDENTI = 4;
    // The kit's 900 replaces the key minimums, so a total of 1000 meets it and no message is
    // given.
    ref.commercial.kits.insert(4, {4, 900, "N", "N", "N", "N", "N", "N", "N", "N"});
    m = rules.CheckMinimums(ref, ctx);
    EXPECT_TRUE(m.ok);
    EXPECT_TRUE(m.message.isEmpty());
    EXPECT_EQ(m.minimum, " R$ 900,00");
}
