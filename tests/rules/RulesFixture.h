/*
 * Builds the shared fixture for rule tests by writing straight into ReferenceData's public tables
 * instead of loading from a database. The helpers reproduce what a load derives: resolved key
 * columns, a rule's keyIndex, hasUnitDetails, hasRestrictions and the tax-rule shapes bitmask.
 * Because of that, some calls depend on order: ruleKey must come before rule, and rule before a
 * detail with UN packaging. ctx holds pointers to the fixture's order, store, unit and permits, so
 * a test can edit those members in place and the next check or price() sees the change.
 */
#pragma once

#include "ProductEdit.h"

#include "model/OrderErrors.h"
#include "rules/DistributorRules.h"
#include "rules/ItemPricing.h"
#include "rules/ReferenceData.h"

#include <gtest/gtest.h>

namespace vesk::test {

/// A snapshot built by hand with one product listed at 10.00 (consumer
/// price 20.00), a store in SP served by a unit in MG, and helpers to add
/// the rule rows each test needs. Pricing runs through the distributor's
/// rules; their errors are collected.
struct RulesFixture : ::testing::Test {
    // Tests edit its tables directly between checks.
    ReferenceData ref;
    QStringList errors;
    // Every error the rules report is appended to errors, which tests assert on.
    DistributorRules rules{[this](const QString &e) { errors << e; }};
    Order order;
    StoreRow store;
    StoreUnitRow unit;
    // Left empty, and reached through ctx.storePermits.
    QHash<QString, QDate> permits;
    PricingContext ctx;

    RulesFixture()
    {
        // P10 gets a single price entry, "10,00", in list L1 for packaging CX, and those match the
        // store's list and the product's packaging. G1 names column 1, so P10 prices at 10.00.
        addProduct(10, "P10", 3);
        ref.priceGroupColumn.insert("G1", 1);
        // The order starts as NR, and the negotiation test switches to NG.
        ref.orderTypes.push_back({"NR", "Normal", "N", "N", ""});
        ref.orderTypes.push_back({"RS", "Restrito", "N", "N", "RESTRITO"});
        ref.orderTypes.push_back({"PZ", "Prazo", "P", "N", ""});
        ref.orderTypes.push_back({"XX", "Errado", "X", "N", ""});
        ref.orderTypes.push_back({"NG", "Negociação", "E", "N", ""});
        // Terms 5 and 6 land at index 0 and 1 of paymentTerms, which is how tests reach them.
        addTerm(5, "028", "B2B");
        addTerm(6, "042", "B2B");

        order.PED_PEDPAL = "00000000001";
        order.PED_TIPPED = "NR";
        order.PED_VALIDO = "S";
        // The client and unit ids match store.CLI_IDENTI and unit.CUN_UNI_IDENTI.
        order.PED_CLI_IDENTI = 7;
        order.PED_UNI_IDENTI = 1;
        order.PED_UNI_CODEXT = "U1";
        order.PED_CPG_IDENTI = 5;
        order.PED_DATINI = "2026-06-15 09:00:00";
        store.CLI_IDENTI = 7;
        store.CLI_LISPRE = "L1";
        store.CLI_GRPPRC = "G1";
        // CLI_REGTRB NORMAL, unit zone MG and store zone SP are the values taxRule's prefix is
        // built from.
        store.CLI_ZNTRIB = "SP";
        store.CLI_UNIFED = "SP";
        store.CLI_REGTRB = "NORMAL";
        unit.CUN_UNI_IDENTI = 1;
        unit.CUN_UNI_COLFAT = 1;
        unit.CUN_UNI_COLLOG = 1;
        unit.UNI_ZNTRIB = "MG";
        ctx.order = &order;
        ctx.store = &store;
        ctx.unit = &unit;
        ctx.storePermits = &permits;
        ctx.OrderMode = "PEDIDO";
        ctx.inserting = true;
        // A fixed day and time keep the date-bound checks repeatable.
        ctx.today = QDate(2026, 6, 15);
        ctx.timeOfDay = QTime(10, 0);
    }

    ProductRow &addProduct(int id, const QString &code, int supplier, const QString &price = "10,00")
    {
        ProductFields p;
        p.PRO_IDENTI = id;
        p.PRO_CODEXT = code;
        p.PRO_DESCRI = "Produto " + code;
        p.PRO_EMBVEN = "CX";
        p.PRO_QTDEMB = 12;
        p.PRO_SITPRO = "A";
        p.PRO_GRPITE = "GEN";
        p.PRO_CLAFIS = "3004";
        p.PRO_SITFIS = "POS";
        p.PRO_FOR_IDENTI = supplier;
        // The price list is added before the product. Its second argument, "20,00", supplies the
        // maximum price.
        ref.addPriceList(id, "L1", "CX", price, u"20,00");
        return const_cast<ProductRow &>(ref.addProduct(p));
    }

    void addTerm(int id, const QString &code, const QString &category)
    {
        PaymentTermRow t;
        t.CPG_IDENTI = id;
        t.CPG_CODEXT = code;
        t.CPG_DESCRI = code + " dias";
        t.CPG_CATEG1 = category;
        // The index is taken before push_back, so it is the new row's position.
        ref.paymentTermById.insert(id, int(ref.paymentTerms.size()));
        ref.paymentTerms.push_back(t);
    }

    // ---- discount rules ----
    void ruleKey(const QString &code, const QString &table, const QString &column)
    {
        // The column is resolved when the key is added, as a load would do.
        ref.commercial.ruleKeys.push_back({code, table, column, KeyColumn::Resolve(table, column)});
    }

    DiscountRule &rule(const QString &id, int sequence, const QString &kind, const QString &key = "0")
    {
        DiscountRule r;
        r.MDE_IDENTI = id;
        r.MDE_SEQUEN = sequence;
        r.MDE_TIPMET = kind;
        r.MDE_CHAVE = {key, "0", "0", "0", "0"};
        // Only the first key is looked up. If no rule key has that code, keyIndex[0] keeps
        // DiscountRule's default.
        for (std::size_t i = 0; i < ref.commercial.ruleKeys.size(); ++i)
            if (ref.commercial.ruleKeys[i].CME_CODEXT == key)
                r.keyIndex[0] = int(i);
        r.MDE_PROMOC = "N";
        r.MDE_PARAR = "N";
        // This covers a ruleRow added earlier, and ruleRow marks rules that already exist, so the
        // two calls can come in either order.
        r.hasRestrictions = ref.commercial.ruleRestrictions.contains(id);
        ref.commercial.discountRules.push_back(r);
        // The reference stays valid only until the next rule() call grows the vector.
        return ref.commercial.discountRules.back();
    }

    RuleDetail &detail(const QString &rule, const QString &value, double percent, int term = 0, double price = 0,
                       int level = 0, const QString &packaging = "*")
    {
        RuleDetail d;
        d.DME_TIPOPE = "D";
        d.DME_MODAPL = "P";
        d.DME_PERDES = percent;
        d.DME_PRAZO = term;
        d.DME_VLRTAB = price;
        d.DME_NIV_IDENTI = level;
        // As on load, a UN detail marks its rule. The rule must already exist to be marked.
        if (packaging == "UN")
            for (DiscountRule &r : ref.commercial.discountRules)
                if (r.MDE_IDENTI == rule)
                    r.hasUnitDetails = true;
        // Only the first key value varies; the others are "0", matching rule()'s keys.
        const DetailKey key{rule, packaging, {value, "0", "0", "0", "0"}};
        ref.commercial.details.insert(key, d);
        return ref.commercial.details[key];
    }

    // ---- restrictions ----
    void restrictionKey(const QString &code, const QString &table, const QString &column, const QString &group,
                        const QString &level, bool productList = false)
    {
        RestrictionKey k;
        k.CHV_CODEXT = code;
        k.CHV_TABELA = table;
        k.CHV_CAMPO = column;
        k.CHV_GRUPO = group;
        k.CHV_CABDET = level;
        // An unknown column does not fail here; it shows up at check time as a reported error.
        k.column = KeyColumn::Resolve(table, column);
        (productList ? ref.commercial.productKeys : ref.commercial.generalKeys).push_back(k);
    }

    void productRow(int product, const QString &key, const QString &kind, const QString &value, int storeId)
    {
        // Each value keeps the set of stores it applies to, and 0 is the value for every store.
        StoreKeyRestriction &r = ref.commercial.productRestrictions[product][key];
        if (kind == "B") {
            r.blocked[value].insert(storeId);
        } else {
            r.allowed[value].insert(storeId);
            // allowedStores records which stores have any allowed list, so an allowed list for
            // another store does not restrict this one.
            r.allowedStores.insert(storeId);
        }
    }

    void ruleRow(const QString &rule, const QString &key, const QString &kind, const QString &value)
    {
        KeyRestriction &r = ref.commercial.ruleRestrictions[rule][key];
        if (kind == "B") {
            r.blocked.insert(value);
        } else {
            r.allowed.insert(value);
            // hasAllowed makes an allowed set that lacks the store's value refuse.
            r.hasAllowed = true;
        }
        // As the snapshot's load marks the rules that have rows.
        for (DiscountRule &d : ref.commercial.discountRules)
            if (d.MDE_IDENTI == rule)
                d.hasRestrictions = true;
    }

    // ---- taxes ----
    TaxRule &taxRule(const QString &type, const TaxSuffix &suffix, double base, double rate, double fixed = 0,
                     const QString &mode = "L")
    {
        // Every tax rule goes under the same prefix, built from the fixture's store and unit.
        TaxRuleSet &set = ref.commercial.taxRules[TaxPrefix{type, "NORMAL", "MG", "SP"}];
        TaxRule r;
        r.TRB_PERBAS = base;
        r.TRB_PERALQ = rate;
        r.TRB_VLRPTA = fixed;
        r.TRB_SOMREP = "S";
        r.TRB_SOMIPI = "N";
        r.TRB_SOMLIQ = "N";
        r.TRB_TIPOPE = "D";
        r.TRB_MODAPL = mode;
        set.rules.insert(suffix, r);
        // One bit is set for each suffix shape the set holds.
        set.shapes |= 1u << suffix.shape();
        return set.rules[suffix];
    }
    static TaxSuffix anyProduct() { return {"*", "*", "*", 0, "*"}; }

    OrderItem price(const QString &code = "P10", double quantity = 1, DiscountMemory *memory = nullptr)
    {
        OrderItem item;
        item.ITP_PRO_CODEXT = code;
        item.ITP_QTDPED = quantity;
        // memory is passed through to RecalculateItem, so a test can carry discount state across
        // several items.
        ItemPricing(ref, rules).RecalculateItem(item, ctx, memory);
        return item;
    }
};

} // namespace vesk::test
