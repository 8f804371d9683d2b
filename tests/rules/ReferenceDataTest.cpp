/*
 * Checks how reference data and per-store data are read from a seeded test database, and how a
 * hand-built snapshot answers lookups. The database tests insert rows through TestDatabase, call
 * ReferenceData::Load or StoreData::Load, and then check three things: the indexed lookups, the
 * rule tables resolved on load, and the MDE_FILTRA marks that the load writes back. The last test
 * uses no database. It fills a ReferenceData with addProduct, addBarcode and addPriceList and
 * checks that duplicates, unparsable entries and thousands of products come out as the tables
 * would give them. ScriptedInteraction gathers what the load reports, and the first test ends by
 * checking that nothing was reported.
 */
#include "rules/ReferenceData.h"
#include "rules/StoreData.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

using namespace vesk;

TEST(ReferenceData, LoadIndexesTheTablesAndMarksFilteringRules)
{
    test::TestDatabase t;
    test::ScriptedInteraction ui;
    // Id 2 goes in before id 1, so the check on products[0] shows that the load orders products by
    // PRO_IDENTI and not by insertion. Product 1 has a NULL PRO_CODREF, and the empty-reference
    // lookup below still finds no product.
    t.exec("INSERT INTO TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_CODREF, PRO_EMBVEN) VALUES (2, 'B', 'RB', 'CX'), (1, 'A', NULL, 'UN')");
    t.exec("INSERT INTO TPD_CODBAR (BAR_CODBAR, BAR_PRO_IDENTI) VALUES ('789', 2)");
    // Price group G1 names column 3 of a product's price list.
    t.exec("INSERT INTO TPD_GRPPRC (GRP_GRPPRC, GRP_COLUNA) VALUES ('G1', 3)");
    // The price text holds one entry per column, counted from 1. Column 2 reads 2.0, and column 4,
    // past the three entries, reads 0.
    t.exec("INSERT INTO TPD_TABPRE (TBP_PRO_IDENTI, TBP_LISPRE, TBP_EMBVEN, TBP_TABPRE) VALUES (2, 'L', 'CX', '1;2;3')");
    // The override is keyed by overrideKey over these four values, and maps to group G1.
    t.exec("INSERT INTO TPD_RESPRE (RPR_ZNTUNI, RPR_ZNTCLI, RPR_PRO_IDENTI, RPR_GRPITE, RPR_GRPPRC) VALUES ('VAZIO', 'SP', 0, 'X', 'G1')");
    // M1 starts as 'N' and M2 as 'S'. Only M1 has a TPD_METPRO row, so after the load M1 must read
    // 'S' and M2 'N'. The load rewrites the mark from the presence of TPD_METPRO rows, whatever it
    // held before.
    t.exec("INSERT INTO TPD_METDES (MDE_IDENTI, MDE_FILTRA) VALUES ('M1', 'N'), ('M2', 'S')");
    t.exec("INSERT INTO TPD_METPRO (MPR_MDE_IDENTI) VALUES ('M1')");
    t.exec("INSERT INTO TPD_REGTRB (TRB_TIPTRB) VALUES ('DREP')");

    // Config "0" picks which configuration's keys and base rows are used.
    const auto ref = ReferenceData::Load(t.db(), "0", ui);
    ASSERT_EQ(ref->products.size(), 2u);
    EXPECT_EQ(ref->products[0].PRO_IDENTI, 1);
    EXPECT_EQ(ref->productOf(2)->PRO_CODEXT(), u"B");
    EXPECT_EQ(ref->productByRef(u"RB")->PRO_IDENTI, 2);
    EXPECT_EQ(ref->productByCode(u"A")->PRO_EMBVEN(), "UN");
    EXPECT_EQ(ref->productByRef(u""), nullptr);
    EXPECT_EQ(ref->productIdByBarcode(u"789"), 2);
    EXPECT_EQ(ref->priceGroupColumn.value("G1"), 3);
    const PriceListRow *prices = ref->priceListOf(2, "L", "CX");
    ASSERT_NE(prices, nullptr);
    EXPECT_EQ(ref->listPrice(*prices, 2), 2.0);
    EXPECT_EQ(ref->listPrice(*prices, 4), 0.0);
    // With no maximum text at all, every column gives 0.
    EXPECT_EQ(ref->maximumPrice(*prices, 1), 0.0); // no maximums at all
    // Packaging is part of the price-list key, so the same product and list with UN finds nothing.
    EXPECT_EQ(ref->priceListOf(2, "L", "UN"), nullptr);
    EXPECT_EQ(ref->priceGroupOverrides.value(ReferenceData::overrideKey("VAZIO", "SP", 0, "X")), "G1");
    EXPECT_EQ(ref->passOnMode, "ALIQUOTA");
    // Base data: the order types of company configuration 0, in their order.
    ASSERT_FALSE(ref->orderTypes.empty());
    EXPECT_EQ(ref->orderTypes.front().DPA_IDENTI, "NR");
    // The marks are read back from the table after the load, which shows the load wrote them.
    EXPECT_EQ(t.scalar("SELECT MDE_FILTRA FROM TPD_METDES WHERE MDE_IDENTI = 'M1'").toString(), "S");
    EXPECT_EQ(t.scalar("SELECT MDE_FILTRA FROM TPD_METDES WHERE MDE_IDENTI = 'M2'").toString(), "N");
    EXPECT_TRUE(ui.errors.isEmpty());
}

// The '0' row with no client is the general control row, and client 1 has a row of its own. Client
// 2 falls back to the general row (unit 100). Client 3 is absent from TPD_CLIENT and gets no
// control row at all, even though a general row exists.
TEST(StoreData, ControlRowOfTheStoreWinsOverTheGeneralOne)
{
    test::TestDatabase t;
    t.exec("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_REP_IDENTI) VALUES (1, 'L1', 9), (2, 'L2', NULL)");
    t.exec("INSERT INTO TPD_CONTRO (CTR_CODCLI, CTR_CLI_IDENTI, CTR_UNI_IDENTI) VALUES ('0', NULL, 100)");
    t.exec("INSERT INTO TPD_CONTRO (CTR_CODCLI, CTR_CLI_IDENTI, CTR_UNI_IDENTI) VALUES ('L1', 1, 200)");
    t.exec("INSERT INTO TPD_UNIDAD (UNI_IDENTI, UNI_CODEXT, UNI_CODCOL, UNI_ZNTRIB) VALUES (200, 'U2', '2', 'MG'), (300, 'U3', '3', 'SP')");
    // Client 1 is served by unit 200, whose logistics unit is 300.
    t.exec("INSERT INTO TPD_CLIUNI (CUN_CLI_IDENTI, CUN_UNI_IDENTI, CUN_UNI_UNILOG) VALUES (1, 200, 300)");

    const StoreData one = StoreData::Load(t.db(), 1);
    ASSERT_TRUE(one.store.has_value());
    EXPECT_EQ(one.store->CTR_UNI_IDENTI, 200);
    ASSERT_EQ(one.units.size(), 1u);
    // CUN_UNI_COLFAT is unit 200's UNI_CODCOL '2' read as a number, while COLLOG and EXTLOG come
    // from unit 300. UNI_ZNTRIB stays unit 200's 'MG'.
    EXPECT_EQ(one.units[0].CUN_UNI_COLFAT, 2);
    EXPECT_EQ(one.units[0].CUN_UNI_COLLOG, 3);
    EXPECT_EQ(one.units[0].CUN_UNI_EXTLOG, "U3");
    EXPECT_EQ(one.units[0].UNI_ZNTRIB, "MG");
    EXPECT_EQ(StoreData::Load(t.db(), 2).store->CTR_UNI_IDENTI, 100);
    EXPECT_FALSE(StoreData::Load(t.db(), 3).store.has_value());
}

TEST(ReferenceData, RuleTablesResolveTheirKeysOnLoad)
{
    test::TestDatabase t;
    test::ScriptedInteraction ui;
    // Four keys: SOLTA is used by no restriction row and OUTRA belongs to configuration 9, so
    // neither should load. FORNEC's column is written in lower case on purpose.
    t.exec("INSERT INTO TPD_CHVRES (CHV_IDENTI, CHV_CODEXT, CHV_TABELA, CHV_CAMPO, CHV_GRUPO, CHV_CABDET, CHV_CFGPAR) VALUES "
           "(1, 'UFC', 'TPD_CLIENT', 'CLI_UNIFED', NULL, 'C', 0), (2, 'FORNEC', 'TPD_PRODUT', 'pro_for_identi', NULL, 'D', 0), "
           "(3, 'SOLTA', 'TPD_CLIENT', 'CLI_UNIFED', NULL, 'D', 0), (4, 'OUTRA', 'TPD_CLIENT', 'CLI_UNIFED', NULL, 'D', 9)");
    t.exec("INSERT INTO TPD_RESCPG2 (RCP_CPG_IDENTI, RCP_RESBLQ, RCP_CHAVEC, RCP_VLRCHC, RCP_CLI_IDENTI, RCP_CODEXT) VALUES (5, 'R', 'UFC;', 'SP;', 0, 'R1')");
    t.exec("INSERT INTO TPD_RESPRO (RPO_PRO_IDENTI, RPO_CHAVE, RPO_RESBLQ, RPO_VLRCHV, RPO_CLI_IDENTI) VALUES (1, 'FORNEC', 'B', '3', 0)");
    t.exec("INSERT INTO TPD_CHVMET (CME_IDENTI, CME_CODEXT, CME_TABELA, CME_CAMPO, CME_CFGPAR) VALUES (1, 'GRP', 'TPD_PRODUT', 'PRO_GRPITE', 0)");
    // B has sequence 20 and A has sequence 10, so the rules load ordered by MDE_SEQUEN with A
    // first. A's key XYZ matches no TPD_CHVMET code.
    t.exec("INSERT INTO TPD_METDES (MDE_IDENTI, MDE_SEQUEN, MDE_TIPMET, MDE_CHAVE1, MDE_CHAVE2) VALUES ('B', 20, 'C', 'GRP', '0'), ('A', 10, 'N', 'XYZ', '0')");
    // 0 is an open end date in a database file; a server's date column holds no 0.
    t.exec("INSERT INTO TPD_DETMET (DME_MDE_IDENTI, DME_EMBVEN, DME_VLRCH1, DME_VLRCH2, DME_VLRCH3, DME_VLRCH4, DME_VLRCH5, DME_PERDES, DME_DATFIM) "
           "VALUES ('B', 'UN', 'GEN', '0', '0', '0', '0', 5, ?)",
           {test::TestDatabase::onServer() ? QVariant() : QVariant(0)});
    // The levels go in as 24 then 12, and they load sorted ascending by NIV_QTDMIN.
    t.exec("INSERT INTO TPD_DESNIV (NIV_IDENTI, NIV_QTDMIN, NIV_PERDES) VALUES (1, 24, 4), (1, 12, 2)");
    // Tax rules are grouped by the TaxPrefix of TRB_TIPTRB, TRB_REGTRB, TRB_ZNTORI and TRB_ZNTDES.
    t.exec("INSERT INTO TPD_REGTRB (TRB_TIPTRB, TRB_REGTRB, TRB_ZNTORI, TRB_ZNTDES, TRB_CLAFIS, TRB_GRPITE, TRB_SITFIS, "
           "TRB_PRO_IDENTI, TRB_CATREP, TRB_PERBAS, TRB_PERALQ) VALUES ('ICMS', 'N', 'SP', 'SP', '*', '*', '*', 0, '*', 100, 18)");
    // This updates a row already in the base data. The comma decimal '70,5' must load as 70.5.
    t.exec("UPDATE TPD_DETPAR SET DPA_PARCH1 = '70,5' WHERE CPA_CPA_IDENTI = 'CAT_ST113'");

    const auto ref = ReferenceData::Load(t.db(), "0", ui);
    const RuleTables &r = ref->commercial;
    // Keys used by some restriction row, of this configuration only.
    ASSERT_EQ(r.generalKeys.size(), 1u);
    EXPECT_EQ(r.generalKeys[0].CHV_CODEXT, "UFC");
    ASSERT_EQ(r.productKeys.size(), 1u);
    // KeyRows points each key table at a row, and a resolved column reads its value from the
    // matching row as text. For example, PRO_FOR_IDENTI 3 reads as "3".
    StoreRow store;
    store.CLI_UNIFED = "SP";
    ProductRow product;
    product.PRO_FOR_IDENTI = 3;
    KeyRows rows;
    rows.store = &store;
    rows.product = &product;
    EXPECT_EQ(r.generalKeys[0].column.value(rows), "SP");
    EXPECT_EQ(r.productKeys[0].column.value(rows), "3"); // column names are matched without case
    // A column the table does not have resolves to a KeyColumn that reports unknownColumn, instead
    // of failing.
    EXPECT_TRUE(KeyColumn::Resolve("TPD_CLIENT", "CLI_NADA").unknownColumn());

    ASSERT_EQ(r.discountRules.size(), 2u);
    EXPECT_EQ(r.discountRules[0].MDE_IDENTI, "A");
    EXPECT_EQ(r.discountRules[0].keyIndex[0], -1); // unknown key code
    EXPECT_EQ(r.discountRules[1].keyIndex[0], 0);
    // B's detail row has DME_EMBVEN 'UN', which sets this flag on load.
    EXPECT_TRUE(r.discountRules[1].hasUnitDetails);
    const DetailKey key{"B", "UN", {"GEN", "0", "0", "0", "0"}};
    ASSERT_TRUE(r.details.contains(key));
    EXPECT_FALSE(r.details.value(key).DME_DATFIM.isValid()); // 0 is open
    ASSERT_EQ(r.quantityLevels.value(1).size(), 2u);
    EXPECT_EQ(r.quantityLevels.value(1)[0].NIV_QTDMIN, 12);
    EXPECT_EQ(r.termRestrictions.value(5).size(), 1u);
    EXPECT_EQ(r.taxRules.value(TaxPrefix{"ICMS", "N", "SP", "SP"}).rules.size(), 1u);
    EXPECT_DOUBLE_EQ(r.catSt113, 70.5);
}

// The snapshot keeps each text once and answers as the tables do: the first
// product of a code or barcode, the last price row of a key, entries that
// are no number as no price.
TEST(ReferenceData, CompactSnapshotKeepsTheTablesAnswers)
{
    // No database here: each add call fills the snapshot's tables and indexes directly.
    ReferenceData ref;
    ProductFields a;
    a.PRO_IDENTI = 1;
    a.PRO_CODEXT = "A";
    a.PRO_DESCRI = "Primeiro";
    a.PRO_EMBVEN = "CX";
    a.PRO_SITPRO = "A;S";
    ref.addProduct(a);
    ProductFields b = a;
    b.PRO_IDENTI = 2;
    b.PRO_DESCRI = "Segundo, mesmo código";
    b.PRO_CODREF = "R2";
    b.PRO_EMBVEN = QString("C") + "X"; // equal text, a string of its own
    ref.addProduct(b);

    // Both products share code A, and the first one added keeps the code.
    EXPECT_EQ(ref.productByCode(u"A")->PRO_IDENTI, 1);
    EXPECT_EQ(ref.productByRef(u"R2")->PRO_DESCRI(), u"Segundo, mesmo código");
    EXPECT_EQ(ref.productOf(3), nullptr);
    // One copy of a shared code.
    EXPECT_EQ(ref.productOf(1)->PRO_EMBVEN().constData(), ref.productOf(2)->PRO_EMBVEN().constData());
    // fieldsOf rebuilds the full ProductFields from the compact row, including the list-valued
    // PRO_SITPRO.
    EXPECT_EQ(ref.fieldsOf(*ref.productOf(2)).PRO_SITPRO, "A;S");

    ref.addBarcode("789", 2);
    // The barcode is added twice, and the first product it was added for keeps it. The lookup
    // needs the whole code: a prefix such as "78" gives 0.
    ref.addBarcode("789", 1);
    EXPECT_EQ(ref.productIdByBarcode(u"789"), 2);
    EXPECT_EQ(ref.productIdByBarcode(u"78"), 0);

    // Entries are parsed with comma decimals and '.' thousands. "1,50" gives 1.5 and "1.234,5"
    // gives 1234.5, while "inf" and the empty entry give 0. Column 0 and column 5, past the four
    // entries, also give 0.
    ref.addPriceList(1, "L1", "CX", u"1,50;inf;;1.234,5", u"9");
    ref.addPriceList(1, "L1", "UN", u"7", u"");
    const PriceListRow *cx = ref.priceListOf(1, "L1", "CX");
    ASSERT_NE(cx, nullptr);
    const double expected[] = {0, 1.5, 0, 0, 1234.5, 0};
    for (int column = 0; column < 6; ++column)
        EXPECT_EQ(ref.listPrice(*cx, column), expected[column]) << column;
    EXPECT_EQ(ref.maximumPrice(*cx, 1), 9.0);
    EXPECT_EQ(ref.maximumPrice(*cx, 2), 0.0);
    // Adding the same product, list and packaging again replaces the row: the last row of a key
    // wins, and the count stays at two.
    ref.addPriceList(1, "L1", "CX", u"2", u"");
    EXPECT_EQ(ref.listPrice(*ref.priceListOf(1, "L1", "CX"), 1), 2.0);
    EXPECT_EQ(ref.listPrice(*ref.priceListOf(1, "L1", "UN"), 1), 7.0);
    EXPECT_EQ(ref.priceListCount(), 2u);
    EXPECT_EQ(ref.priceListOf(1, "L2", "CX"), nullptr);

    // Many products: the indexes grow and still find every one.
    for (int id = 10; id < 5000; ++id) {
        ProductFields p;
        p.PRO_IDENTI = id;
        p.PRO_CODEXT = QString::number(id * 7);
        p.PRO_GRPITE = QString::number(id % 5);
        ref.addProduct(p);
    }
    for (int id = 10; id < 5000; ++id) {
        ASSERT_EQ(ref.productOf(id)->PRO_CODEXT(), QString::number(id * 7));
        ASSERT_EQ(ref.productByCode(QString::number(id * 7))->PRO_IDENTI, id);
    }
}
