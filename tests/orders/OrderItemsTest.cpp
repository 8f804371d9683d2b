/*
 * Exercises how TdmPedido adds, edits, posts and deletes order items through the grid path
 * (InsertItem, SetItemCode, PostItem) and the product-list path (PostListQuantity). The tests
 * cover maximum quantities, shortage returns, failed writes and discount records. Each test builds
 * a fresh OrderFixture, opens an order for store 1, and checks both the database rows and the
 * engine's cached qryItePed, totals and qryFaltas. test::refuseWrites makes chosen writes fail, so
 * the tests can check that a failure leaves database and engine as they were. attended() scopes
 * switch the engine to asking the scripted ui questions.
 */
#include "OrderFixture.h"
#include "common/Clock.h"

#include <gtest/gtest.h>

using namespace vesk;
using vesk::test::OrderFixture;

namespace {

// Counts every TPD_ITEPED row, not just one order's; each test here holds a single order, so the
// two agree.
int itemCount(OrderFixture &f)
{
    return f.data.scalar("SELECT COUNT(*) FROM TPD_ITEPED").toInt();
}

} // namespace

TEST(OrderItems, MaximumQuantityPerUnitColumn)
{
    struct Case {
        const char *mode;
        int unit;
        double expected;
        QStringList warnings;
    };
    // Unit 10's price column is 2, so the second entry of product 100's '5;10' applies. Mode "B"
    // cuts 12 to 10 with a warning, "A" keeps 12 and warns, and an empty mode keeps 12 silently.
    // Unit 20 uses column 3, which has no entry.
    const Case cases[] = {
        {"B", 10, 10, {"Quantidade pedida é superior à quantidade máxima permitida(10). A quantidade será ajustada."}},
        {"A", 10, 12, {"Atenção! Foram selecionadas 12 unidades deste produto."}},
        {"", 10, 12, {}},
        {"B", 20, 12, {}}, // column 3: no limit
    };
    for (const Case &c : cases) {
        // A new fixture per case, so each starts with no items and empty ui lists.
        OrderFixture f;
        f.global.QtyBlockMode = c.mode;
        f.orderWith({});
        // The order starts on the store's default unit 10; ApplyHeader moves it to unit 20 before
        // the item is added.
        if (c.unit != 10)
            f.engine().ApplyHeader(c.unit, "NR", 5, false);
        EXPECT_TRUE(f.addItem(100, 12));
        EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_QTDPED FROM TPD_ITEPED").toDouble(), c.expected) << c.mode << c.unit;
        EXPECT_EQ(f.ui.warnings, c.warnings) << c.mode << c.unit;
    }
}

TEST(OrderItems, TypingTheCodeOfAProductInTheOrderMovesToItsItem)
{
    OrderFixture f;
    f.orderWith({{100, 2}});
    TdmPedido &e = f.engine();
    ASSERT_TRUE(e.InsertItem());
    // Typing a code already in the order creates no second item. SetItemCode returns false, drops
    // the new row and points locatedProduct at product 100 for the grid to move to.
    EXPECT_FALSE(e.SetItemCode("P100"));
    EXPECT_EQ(e.editedItem(), nullptr);
    EXPECT_EQ(e.locatedProduct(), 100);
    EXPECT_EQ(itemCount(f), 1);

    // An existing item keeps its product.
    ASSERT_TRUE(e.EditItem(100));
    // The edited item already has product 100, so a new code is refused and the row stays on P100.
    EXPECT_FALSE(e.SetItemCode("P200"));
    ASSERT_NE(e.editedItem(), nullptr);
    EXPECT_EQ(e.editedItem()->ITP_PRO_CODEXT, "P100");
}

TEST(OrderItems, UnknownCodeIsDroppedWithItsReasonAndBlankProductRefusesThePost)
{
    OrderFixture f;
    f.orderWith({});
    TdmPedido &e = f.engine();
    // Keeps the engine attended until the scope ends.
    const ModeScope attended = e.attended();
    ASSERT_TRUE(e.InsertItem());
    EXPECT_FALSE(e.SetItemCode("NAOEXISTE"));
    EXPECT_EQ(e.editedItem(), nullptr);
    // The refused code's reason stays readable after the row is dropped. The empty row inserted
    // next has no product, so posting it warns and writes nothing.
    EXPECT_EQ(e.codeRefusal(), "Produto NAOEXISTE não encontrado");
    ASSERT_TRUE(e.InsertItem());
    EXPECT_FALSE(e.PostItem());
    EXPECT_EQ(f.ui.warnings, QStringList{"Cód. produto não pode ficar em branco"});
    EXPECT_EQ(itemCount(f), 0);
}

TEST(OrderItems, UnavailableProductInTheListLeavesNoItemButAPreOrderKeepsIt)
{
    OrderFixture f;
    f.orderWith({});
    TdmPedido &e = f.engine();
    OrderItem row;
    row.ITP_PRO_IDENTI = 300;
    row.ITP_PRO_CODEXT = "P300";
    row.ITP_SITPRO = "S";
    row.ITP_QTDPED = 4;
    // On the list path the unavailable product is refused: the row's quantity drops to 0, no item
    // is written, and the engine runs with Interactive off and ProductListSync on.
    EXPECT_FALSE(e.PostListQuantity(row));
    EXPECT_DOUBLE_EQ(row.ITP_QTDPED, 0);
    EXPECT_EQ(itemCount(f), 0);
    EXPECT_TRUE(e.modes().Interactive == false && e.modes().ProductListSync);

    // Typed by code in a normal order's grid it is refused with its reason.
    const ModeScope attended = e.attended();
    ASSERT_TRUE(e.InsertItem());
    EXPECT_FALSE(e.SetItemCode("P300"));
    EXPECT_EQ(f.ui.warnings, QStringList{"Produto não disponível para a unidade de fatura"});

    // In a pre-order it stays as an item with zero prices.
    e.OrderMode = "PREPEDIDO";
    // With OrderMode "PREPEDIDO" the same product is accepted, keeps status 'S', and gets zero
    // table and net prices.
    ASSERT_TRUE(f.addItem(300, 4));
    EXPECT_EQ(itemCount(f), 1);
    EXPECT_EQ(f.data.scalar("SELECT ITP_SITPRO FROM TPD_ITEPED").toString(), "S");
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_VLRTAB FROM TPD_ITEPED").toDouble(), 0);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_VLRLIQ FROM TPD_ITEPED").toDouble(), 0);
}

TEST(OrderItems, ListQuantityCreatesEditsAndDeletesItems)
{
    OrderFixture f;
    f.orderWith({});
    TdmPedido &e = f.engine();
    OrderItem row;
    row.ITP_PRO_IDENTI = 200;
    row.ITP_PRO_CODEXT = "P200";
    row.ITP_QTDPED = 0;
    // PostListQuantity chooses by quantity and by whether the product is already an item. A 0 with
    // no item succeeds and does nothing, a positive value inserts or edits, and a 0 on an existing
    // item deletes it.
    EXPECT_TRUE(e.PostListQuantity(row));  // 0 beside a product not in the order
    EXPECT_EQ(itemCount(f), 0);

    row.ITP_QTDPED = 4;
    EXPECT_TRUE(e.PostListQuantity(row));
    EXPECT_EQ(itemCount(f), 1);
    // 4 × 2.50 = 10.00 in the engine's totals. After 6, the stored total is 6 × 2.50 = 15.00.
    EXPECT_DOUBLE_EQ(e.totals.TotalNet, 10.0);
    row.ITP_QTDPED = 6;
    EXPECT_TRUE(e.PostListQuantity(row));
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_QTDPED FROM TPD_ITEPED").toDouble(), 6);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT PED_TOTLIQ FROM TPD_PEDIDO").toDouble(), 15.0);

    row.ITP_QTDPED = 0;
    EXPECT_TRUE(e.PostListQuantity(row));
    EXPECT_EQ(itemCount(f), 0);
    EXPECT_EQ(e.totals.ItemCount, 0);
    EXPECT_DOUBLE_EQ(e.totals.TotalNet, 0.0);
    EXPECT_EQ(f.data.scalar("SELECT PED_QTDITE FROM TPD_PEDIDO").toInt(), 0);
}

TEST(OrderItems, ListQuantityZeroThatCannotDeleteTheItemGivesTheRowItsQuantityBack)
{
    OrderFixture f;
    f.orderWith({{200, 4}});
    TdmPedido &e = f.engine();
    // Every DELETE on TPD_ITEPED now fails with "disco cheio", so a list quantity of 0 cannot
    // remove the item.
    test::refuseWrites(f.data.db(), "keep_items", "TPD_ITEPED", "DELETE", {}, "disco cheio");
    OrderItem row;
    row.ITP_PRO_IDENTI = 200;
    row.ITP_PRO_CODEXT = "P200";
    row.ITP_QTDPED = 0;
    EXPECT_FALSE(e.PostListQuantity(row));
    // After the failed delete, the row gets the item's stored 4 back, so the list again matches
    // the order.
    EXPECT_DOUBLE_EQ(row.ITP_QTDPED, 4);
    EXPECT_EQ(itemCount(f), 1);
    ASSERT_NE(e.findItem(200), nullptr);
    EXPECT_DOUBLE_EQ(e.findItem(200)->ITP_QTDPED, 4);
}

TEST(OrderItems, DeletingAnItemFromTheShortageListGivesItBackWithoutAsking)
{
    OrderFixture f;
    f.orderWith({{100, 3}});
    // Store 1 already has 5 units of product 100 on the shortage list.
    f.data.exec("INSERT INTO TPD_FALTAS (FAL_CLI_IDENTI, FAL_PRO_IDENTI, FAL_PRO_CODEXT, FAL_QTDFAL) VALUES (1, 100, 'P100', 5)");
    TdmPedido &e = f.engine();
    ASSERT_TRUE(e.EditItem(100));
    // Marks 25 of the item as bought from the shortage list.
    e.editedItem()->ITP_COMFAL = 25;
    ASSERT_TRUE(e.PostItem());
    // Not attended, so the engine asks nothing and returns the 25: 5 + 25 = 30, in both TPD_FALTAS
    // and the cached qryFaltas.
    EXPECT_TRUE(e.DeleteItem(100));
    EXPECT_TRUE(f.ui.questions.isEmpty());
    EXPECT_EQ(f.data.scalar("SELECT FAL_QTDFAL FROM TPD_FALTAS WHERE FAL_PRO_IDENTI = 100").toInt(), 30);
    EXPECT_EQ(itemCount(f), 0);
    ASSERT_EQ(e.qryFaltas.size(), 1u);
    EXPECT_DOUBLE_EQ(e.qryFaltas[0].FAL_QTDFAL, 30);
}

TEST(OrderItems, ClearingTheItemsAsksFirstAndDeletesAllOrNone)
{
    OrderFixture f;
    f.orderWith({{100, 3}, {200, 2}});
    f.data.exec("INSERT INTO TPD_FALTAS (FAL_CLI_IDENTI, FAL_PRO_IDENTI, FAL_PRO_CODEXT, FAL_QTDFAL) VALUES (1, 100, 'P100', 5)");
    TdmPedido &e = f.engine();
    ASSERT_TRUE(e.EditItem(100));
    e.editedItem()->ITP_COMFAL = 25;
    ASSERT_TRUE(e.PostItem());
    const ModeScope attended = e.attended();

    // The second item cannot be deleted: the first one stays too, and
    // nothing went back to the shortage list.
    test::refuseWrites(f.data.db(), "keep_200", "TPD_ITEPED", "DELETE", "OLD.ITP_PRO_IDENTI = 200", "disco cheio");
    f.ui.answers = {true};
    // Only product 200's delete is refused, so DeleteAllItems fails after asking about product 100
    // once. It throws VeskError, and the test expects both items, the totals and the shortage
    // quantity of 5 unchanged in the database and in the engine.
    EXPECT_THROW(e.DeleteAllItems(), VeskError);
    EXPECT_EQ(f.ui.questions, QStringList{"Esse item foi comprado das faltas, deseja voltar o item a lista de faltas?"});
    EXPECT_EQ(itemCount(f), 2);
    EXPECT_EQ(e.qryItePed.size(), 2u);
    EXPECT_EQ(e.totals.ItemCount, 2);
    EXPECT_EQ(f.data.scalar("SELECT FAL_QTDFAL FROM TPD_FALTAS WHERE FAL_PRO_IDENTI = 100").toInt(), 5);
    ASSERT_EQ(e.qryFaltas.size(), 1u);
    EXPECT_DOUBLE_EQ(e.qryFaltas[0].FAL_QTDFAL, 5);

    test::allowWrites(f.data.db(), "keep_200", "TPD_ITEPED");
    f.ui.answers = {true};
    // With the rule removed by its name, the same answer deletes both items and their TPD_ITEMDS
    // rows and zeroes PED_QTDITE. It also returns 25 to the list: 5 + 25 = 30.
    EXPECT_TRUE(e.DeleteAllItems());
    EXPECT_EQ(itemCount(f), 0);
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_ITEMDS").toInt(), 0);
    EXPECT_EQ(f.data.scalar("SELECT PED_QTDITE FROM TPD_PEDIDO").toInt(), 0);
    EXPECT_TRUE(e.qryItePed.empty());
    EXPECT_EQ(f.data.scalar("SELECT FAL_QTDFAL FROM TPD_FALTAS WHERE FAL_PRO_IDENTI = 100").toInt(), 30);
}

TEST(OrderItems, FailedWriteLeavesDatabaseAndEngineAsBefore)
{
    OrderFixture f;
    f.orderWith({{100, 1}});
    TdmPedido &e = f.engine();
    const ModeScope attended = e.attended();
    // Copy of the totals taken before the failing write, for comparison.
    const RunningTotals before = e.totals;
    // Without TPD_ITEMDS, posting a new item fails. The test expects one reported error, and the
    // database, qryItePed and totals still holding only the first item.
    f.data.exec("DROP TABLE TPD_ITEMDS");
    EXPECT_FALSE(f.addItem(200, 2));
    EXPECT_EQ(f.ui.errors.size(), 1);
    EXPECT_EQ(itemCount(f), 1);
    EXPECT_EQ(e.qryItePed.size(), 1u);
    EXPECT_EQ(e.totals.ItemCount, before.ItemCount);
    EXPECT_DOUBLE_EQ(e.totals.TotalNet, before.TotalNet);
    EXPECT_EQ(f.data.scalar("SELECT PED_QTDITE FROM TPD_PEDIDO").toInt(), 1);
}

TEST(OrderItems, ItemChangesWaitForCurrentDataAndAnOpenOrder)
{
    // A fixed clock makes the validity dates land before and after "now" on any run. Data valid
    // until two days before blocks InsertItem with the update warning. Two days after passes that
    // check, but header status "4" still refuses inserts and deletes.
    Clock::Fixed clock(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    OrderFixture f;
    f.orderWith({{100, 1}});
    TdmPedido &e = f.engine();
    const ModeScope attended = e.attended();
    f.global.DataValidUntil = QDateTime(QDate(2026, 12, 11), QTime(9, 0));
    EXPECT_FALSE(e.InsertItem());
    EXPECT_EQ(f.ui.warnings, QStringList{"Base de dados desatualizada, faça atualização da base para editar o pedido."});
    f.global.DataValidUntil = QDateTime(QDate(2026, 12, 15), QTime(9, 0));
    e.qryPedido.PED_STATUS = "4";
    EXPECT_FALSE(e.InsertItem());
    EXPECT_FALSE(e.DeleteItem(100));
    EXPECT_EQ(itemCount(f), 1);
}

namespace {

// A discount rule of 10 % on every product, recorded as the rules do.
class TenPercent : public CommercialRules {
public:
    // Runs the base rules first, then writes one discount memory and overwrites the item's
    // discount fields. For product 100 at 10.00 the discount is 1.00, so the billed value is the
    // base value less 1.00.
    void ApplyDiscountRules(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                            const OrderTypeRow &type, DiscountMemory *memory) const override
    {
        CommercialRules::ApplyDiscountRules(ref, ctx, item, type, memory);
        const double discount = item.ITP_VLRTAB * 0.10;
        RecordDiscountMemory(memory, "M10", 28, "B", "D", discount, 10, item.ITP_VLRTAB, 1);
        item.ITP_ORIPER = 10;
        item.ITP_ORIDES = discount;
        item.ITP_ORIFAT = item.ITP_ORIVEN - discount;
        item.ITP_TOTIMD = 1;
    }
};

} // namespace

TEST(OrderItems, DiscountRecordsFollowTheirItem)
{
    OrderFixture f;
    f.rules = std::make_unique<TenPercent>();
    const QString number = f.orderWith({{100, 2}, {200, 4}});
    // Two products, so two discount records, each keyed by this order's number.
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_ITEMDS WHERE IMD_ITP_PED_PEDPAL = ?", {number}).toInt(), 2);
    // The record holds 10 % of 10.00 = 1.00, and the item's net is 10.00 − 1.00 = 9.00.
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT IMD_VALOR FROM TPD_ITEMDS WHERE IMD_ITP_PRO_IDENTI = 100").toDouble(), 1.0);
    EXPECT_EQ(f.data.scalar("SELECT IMD_STATUS FROM TPD_ITEMDS WHERE IMD_ITP_PRO_IDENTI = 100").toString(), "0");
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_VLRLIQ FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 100").toDouble(), 9.0);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_PERDES FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 100").toDouble(), 10.0);

    // Repricing replaces the records instead of adding to them.
    ASSERT_TRUE(f.addItem(100, 5));
    // Re-posting product 100 and repricing the order replace its record, so the table still holds
    // two.
    f.engine().RecalculateOrder();
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_ITEMDS").toInt(), 2);

    // Deleting product 100 removes only its own record; product 200's stays.
    EXPECT_TRUE(f.engine().DeleteItem(100));
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_ITEMDS WHERE IMD_ITP_PRO_IDENTI = 100").toInt(), 0);
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_ITEMDS WHERE IMD_ITP_PRO_IDENTI = 200").toInt(), 1);
}

TEST(OrderItems, MethodsTheOrdersListLeavesOutGiveNoDiscount)
{
    // A cumulative 10 % for every product; the order's method list leaves
    // it out when the distributor deleted it or when its header keys list
    // only another store. Item pricing and the batch repricing then agree
    // with the list, and the item's method log gives the list's reason.
    struct Case {
        const char *name;
        const char *situation;
        const char *allowedStore; // the header key's only store, or none
        double billed;
        const char *reason; // empty: the rule applies
    };
    // Situation 'D' marks the method deleted, and allowedStore adds a restriction on the store
    // code. Billed is 10.00 less 10 % = 9.00 when the method applies and 10.00 when it is left
    // out, with reason DELETADO or RESLOJA.
    const Case cases[] = {
        {"kept", "", nullptr, 9.0, ""},
        {"deleted", "D", nullptr, 10.0, "DELETADO"},
        {"another store", "", "L2", 10.0, "RESLOJA"},
        {"this store", "", "L1", 9.0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        OrderFixture f;
        // One cumulative method 'CUM' with all keys '0', and one detail row giving 10 % for any
        // sales unit ('*').
        f.data.exec("INSERT INTO TPD_METDES (MDE_IDENTI, MDE_SEQUEN, MDE_TIPMET, MDE_CHAVE1, MDE_CHAVE2, MDE_CHAVE3, "
                    "MDE_CHAVE4, MDE_CHAVE5, MDE_SITREG) VALUES ('CUM', 1, 'C', '0', '0', '0', '0', '0', ?)",
                    {QString::fromLatin1(c.situation)});
        f.data.exec("INSERT INTO TPD_DETMET (DME_MDE_IDENTI, DME_EMBVEN, DME_VLRCH1, DME_VLRCH2, DME_VLRCH3, DME_VLRCH4, "
                    "DME_VLRCH5, DME_TIPOPE, DME_MODAPL, DME_PERDES, DME_PRAZO) "
                    "VALUES ('CUM', '*', '0', '0', '0', '0', '0', 'D', 'P', 10, 0)");
        // Adds a 'LOJA' key over TPD_CLIENT.CLI_CODEXT and restricts CUM to one store code. Store
        // 1 is L1, so "L2" excludes it and "L1" keeps it.
        if (c.allowedStore) {
            f.data.exec("INSERT INTO TPD_CHVRES (CHV_IDENTI, CHV_CODEXT, CHV_TABELA, CHV_CAMPO, CHV_GRUPO, CHV_CABDET, CHV_CFGPAR) "
                        "VALUES (1, 'LOJA', 'TPD_CLIENT', 'CLI_CODEXT', '', 'C', 0)");
            f.data.exec("INSERT INTO TPD_RESMET (RMT_MDE_IDENTI, RMT_CHAVE, RMT_RESBLQ, RMT_VLRCHV) VALUES ('CUM', 'LOJA', 'R', ?)",
                        {QString::fromLatin1(c.allowedStore)});
        }
        const QString number = f.orderWith({{100, 1}});
        TdmPedido &e = f.engine();
        ASSERT_NE(e.findItem(100), nullptr);
        EXPECT_DOUBLE_EQ(e.findItem(100)->ITP_VLRFAT, c.billed);
        const bool kept = QString::fromLatin1(c.reason).isEmpty();
        // The method list holds CUM only when it applies; otherwise the first log line gives
        // status INVALIDO and the list's reason.
        ASSERT_EQ(e.methodList.size(), kept ? 1u : 0u);
        if (!kept) {
            EXPECT_EQ(e.methodLog.at(0), QStringLiteral("Método:    CUM Situação: INVALIDO Motivo: %1").arg(c.reason));
        }

        QStringList trace;
        // Prices a copy, outside the order, with a trace attached. This single-item path must give
        // the same reason as the list, without touching the stored item.
        PricingContext ctx = e.pricingContext(false);
        ctx.methodTrace = &trace;
        OrderItem copy = *e.findItem(100);
        ItemPricing(e.reference(), e.rules()).RecalculateItem(copy, ctx, nullptr);
        ASSERT_EQ(trace.size(), 1);
        EXPECT_EQ(trace.at(0).contains("INVALIDO"), !kept) << trace.at(0).toStdString();
        if (!kept) {
            EXPECT_TRUE(trace.at(0).endsWith(QString::fromLatin1(c.reason))) << trace.at(0).toStdString();
        }

        // The batch repricing, which builds no method list, prices the same.
        e.RecalculateOrder();
        // RecalculateOrder builds no method list, yet the stored ITP_VLRFAT must still equal
        // billed.
        EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_VLRFAT FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?", {number}).toDouble(),
                         c.billed);
    }
}
