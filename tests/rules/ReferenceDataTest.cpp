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
    t.exec("INSERT INTO TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_CODREF, PRO_EMBVEN) VALUES (2, 'B', 'RB', 'CX'), (1, 'A', NULL, 'UN')");
    t.exec("INSERT INTO TPD_CODBAR (BAR_CODBAR, BAR_PRO_IDENTI) VALUES ('789', 2)");
    t.exec("INSERT INTO TPD_GRPPRC (GRP_GRPPRC, GRP_COLUNA) VALUES ('G1', 3)");
    t.exec("INSERT INTO TPD_TABPRE (TBP_PRO_IDENTI, TBP_LISPRE, TBP_EMBVEN, TBP_TABPRE) VALUES (2, 'L', 'CX', '1;2;3')");
    t.exec("INSERT INTO TPD_RESPRE (RPR_ZNTUNI, RPR_ZNTCLI, RPR_PRO_IDENTI, RPR_GRPITE, RPR_GRPPRC) VALUES ('VAZIO', 'SP', 0, 'X', 'G1')");
    t.exec("INSERT INTO TPD_METDES (MDE_IDENTI, MDE_FILTRA) VALUES ('M1', 'N'), ('M2', 'S')");
    t.exec("INSERT INTO TPD_METPRO (MPR_MDE_IDENTI) VALUES ('M1')");
    t.exec("INSERT INTO TPD_REGTRB (TRB_TIPTRB) VALUES ('DREP')");

    const auto ref = ReferenceData::Load(t.db(), "0", ui);
    ASSERT_EQ(ref->products.size(), 2u);
    EXPECT_EQ(ref->products[0].PRO_IDENTI, 1);
    EXPECT_EQ(ref->productOf(2)->PRO_CODEXT, "B");
    EXPECT_EQ(ref->productByRef.value("RB"), 1);
    EXPECT_EQ(ref->productByBarcode.value("789"), 2);
    EXPECT_EQ(ref->priceGroupColumn.value("G1"), 3);
    EXPECT_EQ(ref->priceLists.value(ReferenceData::priceListKey(2, "L", "CX")).TBP_TABPRE, "1;2;3");
    EXPECT_EQ(ref->priceGroupOverrides.value(ReferenceData::overrideKey("VAZIO", "SP", 0, "X")), "G1");
    EXPECT_EQ(ref->passOnMode, "ALIQUOTA");
    // Base data: the order types of company configuration 0, in their order.
    ASSERT_FALSE(ref->orderTypes.empty());
    EXPECT_EQ(ref->orderTypes.front().DPA_IDENTI, "NR");
    EXPECT_EQ(t.scalar("SELECT MDE_FILTRA FROM TPD_METDES WHERE MDE_IDENTI = 'M1'").toString(), "S");
    EXPECT_EQ(t.scalar("SELECT MDE_FILTRA FROM TPD_METDES WHERE MDE_IDENTI = 'M2'").toString(), "N");
    EXPECT_TRUE(ui.errors.isEmpty());
}

TEST(StoreData, ControlRowOfTheStoreWinsOverTheGeneralOne)
{
    test::TestDatabase t;
    t.exec("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_REP_IDENTI) VALUES (1, 'L1', 9), (2, 'L2', NULL)");
    t.exec("INSERT INTO TPD_CONTRO (CTR_CODCLI, CTR_CLI_IDENTI, CTR_UNI_IDENTI) VALUES ('0', NULL, 100)");
    t.exec("INSERT INTO TPD_CONTRO (CTR_CODCLI, CTR_CLI_IDENTI, CTR_UNI_IDENTI) VALUES ('L1', 1, 200)");
    t.exec("INSERT INTO TPD_UNIDAD (UNI_IDENTI, UNI_CODEXT, UNI_CODCOL, UNI_ZNTRIB) VALUES (200, 'U2', '2', 'MG'), (300, 'U3', '3', 'SP')");
    t.exec("INSERT INTO TPD_CLIUNI (CUN_CLI_IDENTI, CUN_UNI_IDENTI, CUN_UNI_UNILOG) VALUES (1, 200, 300)");

    const StoreData one = StoreData::Load(t.db(), 1);
    ASSERT_TRUE(one.store.has_value());
    EXPECT_EQ(one.store->CTR_UNI_IDENTI, 200);
    ASSERT_EQ(one.units.size(), 1u);
    EXPECT_EQ(one.units[0].CUN_UNI_COLFAT, 2);
    EXPECT_EQ(one.units[0].CUN_UNI_COLLOG, 3);
    EXPECT_EQ(one.units[0].CUN_UNI_EXTLOG, "U3");
    EXPECT_EQ(one.units[0].UNI_ZNTRIB, "MG");
    EXPECT_EQ(StoreData::Load(t.db(), 2).store->CTR_UNI_IDENTI, 100);
    EXPECT_FALSE(StoreData::Load(t.db(), 3).store.has_value());
}
