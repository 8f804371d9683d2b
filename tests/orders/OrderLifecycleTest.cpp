/*
 * Exercises the order as a whole: numbering, creating from store defaults, opening, reopening,
 * deleting, discarding, transferring items between orders, checking and applying the header,
 * delivery dates and cut-off times, and the product price table. insertOrder writes an order
 * directly, as an earlier session or file reader would. Every item it writes is priced 99, so a
 * repriced item reads its list price and an untouched one still reads 99. Many cases use
 * test::refuseWrites to check that a failing write leaves the stored rows and the engine's cached
 * order, items and totals as they were. Clock::Fixed pins "now" for the date-dependent cases.
 */
#include "common/Clock.h"
#include "OrderFixture.h"

#include "common/DbDateTime.h"
#include "orders/DeliveryDate.h"

#include <gtest/gtest.h>

using namespace vesk;
using vesk::test::OrderFixture;

namespace {

// Joins table and where straight into the SQL text; the values bind to the ? placeholders.
int count(OrderFixture &f, const QString &table, const QString &where, const QVariantList &values = {})
{
    return f.data.scalar("SELECT COUNT(*) FROM " + table + " WHERE " + where, values).toInt();
}

// An order as the file reader or an earlier session left it.
void insertOrder(OrderFixture &f, const QString &number, const QString &status,
                 std::initializer_list<std::pair<int, double>> items, double comfal = 0)
{
    // The header starts with PED_VALIDO 'N', fixed start and end timestamps, and PED_QTDITE equal
    // to the item count.
    f.data.exec("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_CLI_IDENTI, PED_UNI_IDENTI, PED_CPG_IDENTI, "
                "PED_CPG_CODEXT, PED_TIPPED, PED_VALIDO, PED_DATINI, PED_DATFIM, PED_QTDITE) VALUES (?, ?, 1, 10, 5, '028', 'NR', 'N', "
                "'2025-12-30 08:25:54', '2026-01-01 10:00:00', ?)",
                {number, status, int(items.size())});
    for (const auto &[product, qty] : items) {
        f.data.exec("INSERT INTO TPD_ITEPED (ITP_PED_PEDPAL, ITP_PRO_IDENTI, ITP_PRO_CODEXT, ITP_QTDPED, ITP_VLRVEN, "
                    "ITP_VLRLIQ, ITP_COMFAL, ITP_SITPRO) VALUES (?, ?, ?, ?, 99, 99, ?, 'A')",
                    {number, product, QString("P%1").arg(product), qty, comfal});
        // One discount record 'M1' per item, so order deletion can be checked to remove it.
        f.data.exec("INSERT INTO TPD_ITEMDS (IMD_ITP_PED_PEDPAL, IMD_ITP_PRO_IDENTI, IMD_MDE_IDENTI, IMD_SEQUEN) "
                    "VALUES (?, ?, 'M1', 1)", {number, product});
    }
}

} // namespace

TEST(OrderLifecycle, NextOrderNumberTakesTheFollowingNumber)
{
    OrderFixture f;
    // From sequence 41 the engine takes 42, writes it back, and pads it with zeros to eleven
    // digits.
    f.data.exec("UPDATE TPD_SISTEM SET SIS_SEQPED = 41");
    EXPECT_EQ(f.engine().NextOrderNumber(), "00000000042");
    EXPECT_EQ(f.data.scalar("SELECT SIS_SEQPED FROM TPD_SISTEM").toInt(), 42);
}

TEST(OrderLifecycle, CreateOrderTakesTheStoreDefaultsAndWritesOnTheFirstItem)
{
    OrderFixture f;
    TdmPedido &e = f.engine();
    // The header is filled from the control row, the store, the unit and the term, and only kept
    // in the engine for now.
    e.CreateOrder(1);
    ASSERT_TRUE(e.hasOrder());
    const Order &o = e.qryPedido;
    EXPECT_EQ(o.PED_STATUS, "0");
    EXPECT_EQ(o.PED_MODDIG, "1");
    EXPECT_EQ(o.PED_SITDES, "AGUARDANDO");
    EXPECT_EQ(o.PED_VALIDO, "S");
    EXPECT_EQ(o.PED_UNI_IDENTI, 10);
    EXPECT_EQ(o.PED_UNI_CODEXT, "U10");
    EXPECT_EQ(o.PED_CPG_CODEXT, "028");
    EXPECT_EQ(o.PED_TIPPED, "NR");
    EXPECT_EQ(o.PED_CNPJ, "11222333000144");
    EXPECT_EQ(o.PED_ORIGEM, "B2B");
    EXPECT_EQ(o.PED_PEDIMP, "N");
    EXPECT_EQ(o.PED_STATUS_DESRED, "Em digitação");
    EXPECT_EQ(o.PED_CLI_DESCRI, "L1 - Loja Um");
    EXPECT_EQ(o.PED_CPG_DESCRI, "28 dias");
    EXPECT_EQ(o.PED_TIPPED_DESRED, "NR-Normal");
    // Nothing reaches the database before the first item.
    EXPECT_EQ(count(f, "TPD_PEDIDO", "1 = 1"), 0);

    // The first item writes the header: 3 × 10.00 = 30.00, and PED_QTDITE 1. ITP_USUALT is
    // global.UserId 7.
    ASSERT_TRUE(f.addItem(100, 3));
    EXPECT_EQ(count(f, "TPD_PEDIDO", "PED_PEDPAL = ?", {o.PED_PEDPAL}), 1);
    EXPECT_EQ(f.data.scalar("SELECT PED_QTDITE FROM TPD_PEDIDO").toInt(), 1);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT PED_TOTLIQ FROM TPD_PEDIDO").toDouble(), 30.0);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_VLRLIQ FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 100").toDouble(), 10.0);
    EXPECT_EQ(f.data.scalar("SELECT ITP_STATUS FROM TPD_ITEPED").toString(), "0");
    EXPECT_EQ(f.data.scalar("SELECT ITP_USUALT FROM TPD_ITEPED").toInt(), 7);
}

TEST(OrderLifecycle, StoreWithoutControlRowLeavesNoOrder)
{
    OrderFixture f;
    // With no control rows left, CreateOrder throws and leaves no order in the engine or the
    // table.
    f.data.exec("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT) VALUES (2, 'L2')");
    f.data.exec("DELETE FROM TPD_CONTRO");
    try {
        f.engine().CreateOrder(2);
        FAIL() << "expected a failure";
    } catch (const VeskError &e) {
        EXPECT_EQ(e.message(), "O pedido não pode ser criado pois o cliente não foi encontrado");
    }
    EXPECT_FALSE(f.engine().hasOrder());
    EXPECT_EQ(count(f, "TPD_PEDIDO", "1 = 1"), 0);
}

TEST(OrderLifecycle, InvalidDefaultUnitLeavesAnInvalidOrder)
{
    OrderFixture f;
    // Unit 30 is not among store 1's units in TPD_CLIUNI, so CreateOrder throws but keeps an order
    // with PED_VALIDO 'N'.
    f.data.exec("UPDATE TPD_CONTRO SET CTR_UNI_IDENTI = 30");
    try {
        f.engine().CreateOrder(1);
        FAIL() << "expected a failure";
    } catch (const VeskError &e) {
        EXPECT_EQ(e.message(), "Unidade U30 não é válida para a loja L1");
    }
    ASSERT_TRUE(f.engine().hasOrder());
    EXPECT_EQ(f.engine().qryPedido.PED_VALIDO, "N");
    // Items wait for a valid header.
    EXPECT_FALSE(f.engine().InsertItem());
    // The header dialog fixes it; the order can then take items.
    f.engine().ApplyHeader(20, "NR", 5, false);
    // Once ApplyHeader gives a listed unit, the order is valid and takes items.
    EXPECT_EQ(f.engine().qryPedido.PED_VALIDO, "S");
    EXPECT_TRUE(f.addItem(200, 2));
}

TEST(OrderLifecycle, OpeningAnOrderReadFromAFileOpensAndRepricesIt)
{
    OrderFixture f;
    // The order has status "1" and stale prices of 99. Opening sets status "0", clears PED_DATFIM,
    // marks it valid and reprices it to 2 × 10.00 = 20.00.
    insertOrder(f, "00000000900", "1", {{100, 2}});
    f.engine().OpenOrder("00000000900", false);
    EXPECT_EQ(f.engine().qryPedido.PED_STATUS, "0");
    // A server's timestamp reads back as the text a file keeps.
    EXPECT_EQ(f.engine().qryPedido.PED_DATINI, "2025-12-30 08:25:54");
    EXPECT_EQ(f.data.scalar("SELECT PED_STATUS FROM TPD_PEDIDO").toString(), "0");
    EXPECT_TRUE(f.data.scalar("SELECT PED_DATFIM FROM TPD_PEDIDO").isNull());
    EXPECT_EQ(f.data.scalar("SELECT PED_VALIDO FROM TPD_PEDIDO").toString(), "S");
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_VLRLIQ FROM TPD_ITEPED").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT PED_TOTLIQ FROM TPD_PEDIDO").toDouble(), 20.0);
    EXPECT_FALSE(f.engine().modes().BatchMode);
}

TEST(OrderLifecycle, OpeningKeepsClosedAndLockedStatesUnlessReopened)
{
    struct Case {
        const char *status;
        bool reopen;
        const char *expected;
        double net;
    };
    // Status "2" stays unless reopened. Reopening "2" or "3" gives "0" and reprices to 10.00.
    // Status "4" stays and keeps 99 even when reopening is asked.
    const Case cases[] = {
        {"2", false, "2", 99.0},
        {"2", true, "0", 10.0},
        {"3", true, "0", 10.0},
        {"4", true, "4", 99.0},
        {"4", false, "4", 99.0},
    };
    for (const Case &c : cases) {
        OrderFixture f;
        insertOrder(f, "00000000901", c.status, {{100, 1}});
        // Marked valid first, so only the status decides the outcome.
        f.data.exec("UPDATE TPD_PEDIDO SET PED_VALIDO = 'S'");
        f.engine().OpenOrder("00000000901", c.reopen);
        EXPECT_EQ(f.data.scalar("SELECT PED_STATUS FROM TPD_PEDIDO").toString(), c.expected) << c.status << c.reopen;
        EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_VLRLIQ FROM TPD_ITEPED").toDouble(), c.net) << c.status << c.reopen;
    }
}

TEST(OrderLifecycle, OpeningAMissingOrderFails)
{
    OrderFixture f;
    try {
        f.engine().OpenOrder("00000000999", false);
        FAIL();
    } catch (const VeskError &e) {
        EXPECT_EQ(e.message(), "Pedido 00000000999 não foi encontrado e não poderá ser alterado");
    }
}

TEST(OrderLifecycle, DeleteOrderRefusesSentOrdersAndGivesShortagesBack)
{
    OrderFixture f;
    // Status "3" cannot be deleted, and the row stays.
    insertOrder(f, "00000000903", "3", {{100, 1}});
    try {
        f.engine().DeleteOrder("00000000903");
        FAIL();
    } catch (const VeskError &e) {
        EXPECT_EQ(e.message(), "Pedido 00000000903 não pode ser excluído");
    }
    EXPECT_EQ(count(f, "TPD_PEDIDO", "PED_PEDPAL = '00000000903'"), 1);

    // Every item carries 25 from shortages. Deleting returns 25 to product 100's existing row (5 +
    // 25 = 30) and creates a row of 25 for product 200 with FAL_USUALT 7. No question is asked
    // because the engine is not attended.
    insertOrder(f, "00000000904", "0", {{100, 3}, {200, 1}}, 25);
    f.data.exec("INSERT INTO TPD_FALTAS (FAL_CLI_IDENTI, FAL_PRO_IDENTI, FAL_PRO_CODEXT, FAL_QTDFAL) VALUES (1, 100, 'P100', 5)");
    f.engine().DeleteOrder("00000000904");
    EXPECT_EQ(count(f, "TPD_PEDIDO", "PED_PEDPAL = '00000000904'"), 0);
    EXPECT_EQ(count(f, "TPD_ITEPED", "ITP_PED_PEDPAL = '00000000904'"), 0);
    EXPECT_EQ(count(f, "TPD_ITEMDS", "IMD_ITP_PED_PEDPAL = '00000000904'"), 0);
    EXPECT_EQ(f.data.scalar("SELECT FAL_QTDFAL FROM TPD_FALTAS WHERE FAL_PRO_IDENTI = 100").toInt(), 30);
    EXPECT_EQ(f.data.scalar("SELECT FAL_QTDFAL FROM TPD_FALTAS WHERE FAL_PRO_IDENTI = 200").toInt(), 25);
    EXPECT_EQ(f.data.scalar("SELECT FAL_USUALT FROM TPD_FALTAS WHERE FAL_PRO_IDENTI = 200").toInt(), 7);
    EXPECT_TRUE(f.ui.questions.isEmpty());

    try {
        // A missing number gives a not-found message, distinct from the refusal above.
        f.engine().DeleteOrder("00000000905");
        FAIL();
    } catch (const VeskError &e) {
        EXPECT_EQ(e.message(), "Pedido 00000000905 não foi encontrado e não poderá ser excluído");
    }
}

TEST(OrderLifecycle, InteractiveDeleteAsksBeforeGivingShortagesBack)
{
    OrderFixture f;
    insertOrder(f, "00000000906", "0", {{100, 3}}, 25);
    const ModeScope attended = f.engine().attended();
    // Attended, the engine asks once for the whole order. The answer false returns nothing, but
    // the order is still deleted.
    f.ui.answers = {false};
    f.engine().DeleteOrder("00000000906");
    EXPECT_EQ(f.ui.questions, QStringList{"O pedido contem itens das faltas, deseja voltar esses itens a lista de faltas?"});
    EXPECT_EQ(count(f, "TPD_FALTAS", "1 = 1"), 0);
    EXPECT_EQ(count(f, "TPD_PEDIDO", "1 = 1"), 0);
}

TEST(OrderLifecycle, OrderWhoseItemsAllEndAtZeroIsDiscarded)
{
    OrderFixture f;
    // Both items have quantity 0, so repricing on opening drops them. SaveOrDiscardOrder then
    // removes the header, items and discount records.
    insertOrder(f, "00000000907", "0", {{100, 0}, {200, 0}});
    TdmPedido &e = f.engine();
    e.OpenOrder("00000000907", false);  // repricing drops items without quantity
    EXPECT_EQ(e.totals.ItemCount, 0);
    e.SaveOrDiscardOrder();
    EXPECT_FALSE(e.hasOrder());
    EXPECT_EQ(count(f, "TPD_PEDIDO", "1 = 1"), 0);
    EXPECT_EQ(count(f, "TPD_ITEPED", "1 = 1"), 0);
    EXPECT_EQ(count(f, "TPD_ITEMDS", "1 = 1"), 0);

    // The same when the user sets the only item of a new order to 0.
    const QString number = f.orderWith({{100, 2}});
    EXPECT_EQ(count(f, "TPD_ITEPED", "ITP_PED_PEDPAL = ?", {number}), 1);
    // Setting the only item to 0 deletes it, and addItem returns false; saving afterwards discards
    // the empty order.
    EXPECT_FALSE(f.addItem(100, 0));
    EXPECT_EQ(count(f, "TPD_ITEPED", "ITP_PED_PEDPAL = ?", {number}), 0);
    e.SaveOrDiscardOrder();
    EXPECT_EQ(count(f, "TPD_PEDIDO", "1 = 1"), 0);
}

TEST(OrderLifecycle, TransferKeepsTheSourceWhenOneProductFails)
{
    OrderFixture f;
    // Product 999 is not in TPD_PRODUT, so its transfer fails. Products 100 and 200 go to a new
    // order worth 2 × 10.00 + 3 × 2.50 = 27.50. The source keeps all three items, and the engine
    // ends on the source with batch mode off.
    insertOrder(f, "00000000910", "0", {{100, 2}, {200, 3}, {999, 1}});
    f.data.exec("UPDATE TPD_PEDIDO SET PED_VALIDO = 'S'");
    const QString report = f.engine().TransferItems("00000000910", QString(), true);
    EXPECT_EQ(report, "O pedido original 00000000910 não será excluido pois alguns itens não puderam ser transferidos.");
    EXPECT_EQ(count(f, "TPD_PEDIDO", "PED_PEDPAL = '00000000910'"), 1);
    EXPECT_EQ(count(f, "TPD_ITEPED", "ITP_PED_PEDPAL = '00000000910'"), 3);
    const QString target = f.data.scalar("SELECT PED_PEDPAL FROM TPD_PEDIDO WHERE PED_PEDPAL <> '00000000910'").toString();
    ASSERT_FALSE(target.isEmpty());
    EXPECT_EQ(count(f, "TPD_ITEPED", "ITP_PED_PEDPAL = ?", {target}), 2);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT PED_TOTLIQ FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {target}).toDouble(), 27.5);
    EXPECT_FALSE(f.engine().modes().BatchMode);
    EXPECT_EQ(f.engine().qryPedido.PED_PEDPAL, "00000000910");
}

TEST(OrderLifecycle, TransferIntoAnExistingOrderAddsQuantitiesAndDeletesTheSource)
{
    OrderFixture f;
    // Source has 2 of product 100 with 4 from shortages; the target has 1. The quantities add to
    // 3, the 4 moves with the item, and the source is deleted.
    insertOrder(f, "00000000911", "0", {{100, 2}}, 4);
    const QString target = f.orderWith({{100, 1}});
    const QString report = f.engine().TransferItems("00000000911", target, true);
    EXPECT_EQ(report, "Itens transferidos com sucesso.");
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_QTDPED FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?", {target}).toDouble(), 3);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_COMFAL FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?", {target}).toDouble(), 4);
    EXPECT_EQ(count(f, "TPD_PEDIDO", "PED_PEDPAL = '00000000911'"), 0);
    // The source's shortage quantity moved with the item, not back to the list.
    EXPECT_EQ(count(f, "TPD_FALTAS", "1 = 1"), 0);
}

TEST(OrderLifecycle, TransferWhoseSourceCannotBeDeletedChangesNeitherOrder)
{
    OrderFixture f;
    insertOrder(f, "00000000912", "0", {{100, 2}});
    const QString target = f.orderWith({{100, 1}});
    // Refusing the source's delete makes the report carry the database message. Neither the
    // target's quantity of 1 nor the source changes.
    test::refuseWrites(f.data.db(), "KEEP_SOURCE", "TPD_PEDIDO", "DELETE", "OLD.PED_PEDPAL = '00000000912'",
                       "pedido em uso");
    const QString report = f.engine().TransferItems("00000000912", target, true);
    EXPECT_TRUE(report.startsWith("Não foi possível transferir os itens: ")) << report.toStdString();
    EXPECT_TRUE(report.contains("pedido em uso"));
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_QTDPED FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?", {target}).toDouble(), 1);
    EXPECT_EQ(count(f, "TPD_ITEPED", "ITP_PED_PEDPAL = '00000000912'"), 1);
    EXPECT_EQ(count(f, "TPD_PEDIDO", "PED_PEDPAL = '00000000912'"), 1);
}

TEST(OrderLifecycle, SaveStoreDefaultsUpdatesTheControlRow)
{
    OrderFixture f;
    f.orderWith({});
    // Unit and order type are written to TPD_CONTRO, and the cached store row takes term 6.
    f.engine().SaveStoreDefaults(20, "PZ", 6);
    EXPECT_EQ(f.data.scalar("SELECT CTR_UNI_IDENTI FROM TPD_CONTRO").toInt(), 20);
    EXPECT_EQ(f.data.scalar("SELECT CTR_PED_TIPPED FROM TPD_CONTRO").toString(), "PZ");
    EXPECT_EQ(f.engine().qryClient.store->CTR_CPG_IDENTI, 6);
}

TEST(OrderLifecycle, CopyConfiguredFieldsUsesOnlyKnownColumns)
{
    OrderFixture f;
    // Row 1 copies CLI_CATEG1 into PED_GENER1. Row 2 converts '12,5' to 12.5. Row 3's source is
    // not a plain column name and is not copied. Row 4 targets the order number, which keeps its
    // own. Row 5 belongs to another table.
    f.data.exec("UPDATE TPD_CLIENT SET CLI_CATEG1 = 'ABC', CLI_ZNTRIB = '12,5'");
    f.data.exec("INSERT INTO TPD_CFGCAM (CFC_IDENTI, CFC_NOMTAB, CFC_TABPAD, CFC_CAMPAD, CFC_NOMCAM) VALUES "
                "(1, 'TAT_PEDIDO', 'TAT_CLIENT', 'CLI_CATEG1', 'PED_GENER1'), "
                "(2, 'TAT_PEDIDO', 'TAT_CLIENT', 'CLI_ZNTRIB', 'PED_AJTPER_VISUAL'), "
                "(3, 'TAT_PEDIDO', 'TAT_CLIENT', 'CLI_CATEG1 FROM TPD_USUARI --', 'PED_GENER2'), "
                "(4, 'TAT_PEDIDO', 'TAT_CLIENT', 'CLI_CATEG1', 'PED_PEDPAL'), "
                "(5, 'TAT_OUTRA', 'TAT_CLIENT', 'CLI_CATEG1', 'PED_GENER3')");
    f.engine().CreateOrder(1);
    const Order &o = f.engine().qryPedido;
    EXPECT_EQ(o.PED_GENER1, "ABC");
    EXPECT_DOUBLE_EQ(o.PED_AJTPER_VISUAL, 12.5);
    EXPECT_TRUE(o.PED_GENER2.isEmpty());
    EXPECT_NE(o.PED_PEDPAL, "ABC");
    EXPECT_TRUE(o.PED_GENER3.isEmpty());
}

TEST(OrderLifecycle, DeliveryDateFollowsTheWeekdayAndTheCutOff)
{
    struct Case {
        const char *now;
        const char *cutOff;
        const char *expected;
    };
    // The cut-off is compared to the second: 10:00:30 is already after a 10:00 cut-off, and 16:59
    // is still before 17:00.
    const Case cases[] = {
        {"2026-12-11 17:05:00", "17:00", "2026-12-15"}, // Friday after the cut-off: Tuesday
        {"2026-12-11 16:59:00", "17:00", "2026-12-12"}, // Friday before it: Saturday
        {"2026-12-14 10:00:30", "10:00", "2026-12-16"}, // Monday, after
        {"2026-12-14 09:59:00", "10:00", "2026-12-15"}, // Monday, before
        {"2026-12-17 18:00:00", "17:00", "2026-12-19"}, // Thursday, after
        {"2026-12-12 08:00:00", "17:00", "2026-12-15"}, // Saturday
        {"2026-12-13 08:00:00", "17:00", "2026-12-15"}, // Sunday
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExpectedDelivery(QDateTime::fromString(c.now, "yyyy-MM-dd HH:mm:ss"), c.cutOff),
                  QDate::fromString(c.expected, "yyyy-MM-dd")) << c.now;

    // CutOffTime takes "HHmm" or "HH:mm". An invalid time such as "9999" falls back to the read
    // time's minute, as an empty one does.
    const QDateTime now = QDateTime::fromString("2026-12-14 10:00:30", "yyyy-MM-dd HH:mm:ss");
    EXPECT_EQ(StoreData::CutOffTime("0900", now), "09:00");
    EXPECT_EQ(StoreData::CutOffTime("16:30", now), "16:30");
    EXPECT_EQ(StoreData::CutOffTime("", now), "10:00");   // no cut-off: the minute it was read
    EXPECT_EQ(StoreData::CutOffTime("9999", now), "10:00");
}

TEST(OrderLifecycle, SavingTheOrderSetsItsDeliveryDate)
{
    // A minute before the route's time: the same day, whenever the test runs.
    Clock::Fixed clock(QDateTime(QDate(2026, 5, 4), QTime(23, 58)));
    OrderFixture f;
    // All seven weekday columns hold '2359'. The header shows it as "23:59", and the stored
    // delivery date must equal ExpectedDelivery of the fixed time.
    f.data.exec("INSERT INTO TPD_CLIROT (CRT_CLI_IDENTI, CRT_UNI_IDENTI, CRT_HORSEG, CRT_HORTER, CRT_HORQUA, CRT_HORQUI, "
                "CRT_HORSEX, CRT_HORSAB, CRT_HORDOM) VALUES (1, 10, '2359', '2359', '2359', '2359', '2359', '2359', '2359')");
    f.orderWith({{100, 1}});
    const Order &o = f.engine().qryPedido;
    EXPECT_EQ(o.PED_HORROT, "23:59");
    const QDate expected = ExpectedDelivery(clock.at(), "23:59");
    EXPECT_EQ(f.data.scalar("SELECT substr(CAST(PED_DATENT AS TEXT), 1, 10) FROM TPD_PEDIDO").toString(), expected.toString("yyyy-MM-dd"));
}

TEST(OrderLifecycle, TheCutOffIsTakenWhenTheOrderIsSavedNotWhenTheStoreWasRead)
{
    // The store is read on Monday morning; the order is saved later.
    struct Case {
        // mondayCutOff fills only the Monday column; the other days get '0800'.
        const char *name;
        const char *mondayCutOff; // null: the unit has no cut-off row
        QDateTime saved;
        const char *cutOff;
        QDate delivery;
    };
    const QDateTime monday(QDate(2026, 12, 14), QTime(9, 0));
    const Case cases[] = {
        // No cut-off: the minute of the save, which it is then after.
        {"no cut-off, hours later", nullptr, monday.addSecs(6 * 3600 + 30), "15:00", QDate(2026, 12, 16)},
        // Past midnight the day's own column counts: Tuesday's 08:00.
        {"the next day", "2359", QDateTime(QDate(2026, 12, 15), QTime(9, 0)), "08:00", QDate(2026, 12, 17)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on Monday morning, when CreateOrder reads the store. The cut-off is
        // taken at the first item's save.
        Clock::Fixed clock(monday);
        OrderFixture f;
        if (c.mondayCutOff)
            f.data.exec("INSERT INTO TPD_CLIROT (CRT_CLI_IDENTI, CRT_UNI_IDENTI, CRT_HORSEG, CRT_HORTER, CRT_HORQUA, "
                        "CRT_HORQUI, CRT_HORSEX, CRT_HORSAB, CRT_HORDOM) VALUES (1, 10, ?, '0800', '0800', '0800', '0800', "
                        "'0800', '0800')",
                        {QString::fromLatin1(c.mondayCutOff)});
        f.engine().CreateOrder(1);
        // Moves the clock to the save time. The first case saves at 15:00:30 (6 h 30 s after
        // 09:00), so the cut-off is "15:00" and the save falls after it.
        clock.set(c.saved);
        ASSERT_TRUE(f.addItem(100, 1));
        EXPECT_EQ(f.engine().qryPedido.PED_HORROT, c.cutOff);
        EXPECT_EQ(f.data.scalar("SELECT substr(CAST(PED_DATENT AS TEXT), 1, 10) FROM TPD_PEDIDO").toString(),
                  c.delivery.toString("yyyy-MM-dd"));
    }
}

TEST(OrderLifecycle, RefreshItemsFromProductsCopiesTheCatalogue)
{
    OrderFixture f;
    // Status "2" order with product 999, which is not in the catalogue. Product 100 takes the new
    // description, its sales unit and status 'A'; product 999 gets 'S'.
    insertOrder(f, "00000000920", "2", {{100, 1}, {999, 1}});
    f.data.exec("UPDATE TPD_PRODUT SET PRO_DESCRI = 'Novo nome', PRO_SIGPOR = 'MED' WHERE PRO_IDENTI = 100");
    f.engine().RefreshItemsFromProducts("00000000920");
    EXPECT_EQ(f.data.scalar("SELECT ITP_PRO_DESCRI FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 100").toString(), "Novo nome");
    EXPECT_EQ(f.data.scalar("SELECT ITP_SIGPOR FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 100").toString(), "SC");
    EXPECT_EQ(f.data.scalar("SELECT ITP_EMBVEN FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 100").toString(), "CX");
    EXPECT_EQ(f.data.scalar("SELECT ITP_SITPRO FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 100").toString(), "A");
    EXPECT_EQ(f.data.scalar("SELECT ITP_SITPRO FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 999").toString(), "S");
}

TEST(OrderLifecycle, ProductPriceTableHoldsEveryProductAtTheStorePrices)
{
    OrderFixture f;
    f.orderWith({});
    // The stale row 555 goes; the table is rebuilt with the three catalogue products, product 100
    // at 10.00 with a maximum of 15.00.
    f.data.exec("INSERT INTO TPD_PROPRE (PRO_IDENTI, PRO_EMBVEN) VALUES (555, 'OLD')");
    f.engine().BuildProductPriceTable();
    EXPECT_EQ(f.engine().productPriceTableDone(), 3);
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_PROPRE").toInt(), 3);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT TBP_VLRTAB FROM TPD_PROPRE WHERE PRO_IDENTI = 100").toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT TBP_PMAXIC FROM TPD_PROPRE WHERE PRO_IDENTI = 100").toDouble(), 15.0);
    EXPECT_EQ(f.data.scalar("SELECT PRO_EMBVEN FROM TPD_PROPRE WHERE PRO_IDENTI = 200").toString(), "UN");
}

TEST(OrderLifecycle, ProductPriceTableForAChosenStoreLeavesTheOrderAlone)
{
    // Store 2 buys from another price list; the engine's order is store 1's
    // (or there is none yet).
    OrderFixture f;
    // Store 2 buys from list 'M', where only product 100 is priced (7.00, max 9.00); products off
    // that list read 0.
    f.data.exec("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC, CLI_LISPRE, CLI_GRPPRC, CLI_ZNTRIB) "
                "VALUES (2, 'L2', 'Loja Dois', 'M', 'G', 'SP')");
    f.data.exec("INSERT INTO TPD_CONTRO (CTR_CODCLI, CTR_CLI_IDENTI, CTR_CPG_IDENTI, CTR_UNI_IDENTI, CTR_PED_TIPPED) "
                "VALUES ('L2', 2, 5, 10, 'NR')");
    f.data.exec("INSERT INTO TPD_TABPRE (TBP_PRO_IDENTI, TBP_LISPRE, TBP_EMBVEN, TBP_TABPRE, TBP_PMAXC) VALUES "
                "(100, 'M', 'CX', '7,00', '9,00')");
    auto listPrice = [&f](int product) {
        return f.data.scalar("SELECT TBP_VLRTAB FROM TPD_PROPRE WHERE PRO_IDENTI = ?", {product}).toDouble();
    };
    TdmPedido &e = f.engine();
    e.BuildProductPriceTable(2);
    EXPECT_DOUBLE_EQ(listPrice(100), 7.0);
    EXPECT_DOUBLE_EQ(listPrice(200), 0.0); // not on store 2's list
    e.BuildProductPriceTable(1);
    EXPECT_DOUBLE_EQ(listPrice(100), 10.0);
    EXPECT_DOUBLE_EQ(listPrice(200), 2.5);

    // Building for store 2 while store 1's order is open leaves the engine's store, header and
    // item prices on store 1, so product 100 stays at 10.00.
    f.orderWith({{100, 1}});
    e.BuildProductPriceTable(2);
    EXPECT_DOUBLE_EQ(listPrice(100), 7.0);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT TBP_PMAXIC FROM TPD_PROPRE WHERE PRO_IDENTI = 100").toDouble(), 9.0);
    EXPECT_EQ(e.qryClient.store->CLI_IDENTI, 1);
    EXPECT_EQ(e.qryPedido.PED_CLI_IDENTI, 1);
    ASSERT_TRUE(f.addItem(200, 1));
    EXPECT_DOUBLE_EQ(e.findItem(100)->ITP_VLRTAB, 10.0);
}

TEST(OrderLifecycle, AFailedPriceTableBuildLeavesTheOldTable)
{
    OrderFixture f;
    // More products than were ever written in one go.
    f.data.exec("WITH RECURSIVE n(i) AS (SELECT 1000 UNION ALL SELECT i + 1 FROM n WHERE i < 2199) "
                "INSERT INTO TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_DESCRI, PRO_EMBVEN, PRO_QTDEMB, PRO_SITPRO) "
                "SELECT i, 'Q' || i, 'Produto ' || i, 'UN', 1, 'A;A;A' FROM n");
    f.orderWith({});
    f.data.exec("INSERT INTO TPD_PROPRE (PRO_IDENTI, PRO_EMBVEN) VALUES (555, 'OLD')");
    // Products 1000 to 2199 add 1200 rows. The insert of 2150 fails, so the build throws and only
    // the old row 555 remains. After allowWrites, 1200 + 3 = 1203 rows.
    test::refuseWrites(f.data.db(), "disk_full", "TPD_PROPRE", "INSERT", "NEW.PRO_IDENTI = 2150", "disco cheio");
    EXPECT_THROW(f.engine().BuildProductPriceTable(), VeskError);
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_PROPRE").toInt(), 1);
    EXPECT_EQ(f.data.scalar("SELECT PRO_EMBVEN FROM TPD_PROPRE WHERE PRO_IDENTI = 555").toString(), "OLD");

    test::allowWrites(f.data.db(), "disk_full", "TPD_PROPRE");
    f.engine().BuildProductPriceTable();
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_PROPRE").toInt(), 1203);
}

TEST(OrderLifecycle, FailedOpeningLeavesTheOrderAsStored)
{
    OrderFixture f;
    insertOrder(f, "00000000921", "1", {{100, 2}});
    f.data.exec("UPDATE TPD_PEDIDO SET PED_VALIDO = 'S'"); // the state is written before the repricing
    TdmPedido &e = f.engine();
    e.LoadReferenceData(true);
    // Every item insert now fails, so opening throws during repricing. Status "1", the 99 price,
    // the cached status and batch mode all stay as before.
    test::refuseWrites(f.data.db(), "fail_items", "TPD_ITEPED", "INSERT", {}, "disco cheio");
    EXPECT_THROW(e.OpenOrder("00000000921", false), VeskError);
    EXPECT_EQ(f.data.scalar("SELECT PED_STATUS FROM TPD_PEDIDO").toString(), "1");
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_VLRLIQ FROM TPD_ITEPED").toDouble(), 99.0);
    EXPECT_EQ(e.qryPedido.PED_STATUS, "1");
    EXPECT_FALSE(e.modes().BatchMode);
}

TEST(OrderLifecycle, ImportedOrderWithAnUnknownTermOpensAndWaitsForItsHeader)
{
    OrderFixture f;
    insertOrder(f, "00000000922", "1", {{100, 2}});
    // Term 77 is unknown. Opening does not throw and shows status "0" without validity, but the
    // stored status stays "1". ApplyHeader with term 5 then writes "0" and '028' and reprices to
    // 10.00.
    f.data.exec("UPDATE TPD_PEDIDO SET PED_CPG_IDENTI = 77, PED_CPG_CODEXT = '077'");
    TdmPedido &e = f.engine();
    EXPECT_NO_THROW(e.OpenOrder("00000000922", false));
    EXPECT_EQ(e.qryPedido.PED_STATUS, "0");
    EXPECT_NE(e.qryPedido.PED_VALIDO, "S");
    EXPECT_EQ(f.data.scalar("SELECT PED_STATUS FROM TPD_PEDIDO").toString(), "1");
    e.ApplyHeader(10, "NR", 5, false);
    EXPECT_EQ(f.data.scalar("SELECT PED_STATUS FROM TPD_PEDIDO").toString(), "0");
    EXPECT_EQ(f.data.scalar("SELECT PED_CPG_CODEXT FROM TPD_PEDIDO").toString(), "028");
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_VLRLIQ FROM TPD_ITEPED").toDouble(), 10.0);
}

TEST(OrderLifecycle, CheckHeaderFailsInStrictModeAndFillsInCompleteMode)
{
    struct Case {
        const char *what;
        int unit;
        const char *type;
        int term;
        QString strictError;
    };
    // CheckHeader(false) throws the case's message. CheckHeader(true) replaces the bad field with
    // the store's defaults: unit 10, type NR, term 5.
    const Case cases[] = {
        {"unit of another store", 30, "NR", 5, "Unidade U30 não é válida para a loja L1"},
        {"unknown order type", 10, "XX", 5, "Tipo de pedido XX não é válida para a loja L1"},
        {"unknown payment term", 10, "NR", 77, "Condição 077 não é válida para a loja L1, nessa configuração de pedido."},
    };
    for (const Case &c : cases) {
        OrderFixture f;
        f.orderWith({});
        TdmPedido &e = f.engine();
        e.qryPedido.PED_UNI_IDENTI = c.unit;
        e.qryPedido.PED_UNI_CODEXT.clear();
        e.qryPedido.PED_TIPPED = c.type;
        e.qryPedido.PED_CPG_IDENTI = c.term;
        e.qryPedido.PED_CPG_CODEXT = c.term == 77 ? "077" : "028";
        try {
            e.CheckHeader(false);
            ADD_FAILURE() << c.what;
        } catch (const VeskError &err) {
            EXPECT_EQ(err.message(), c.strictError) << c.what;
        }
        e.CheckHeader(true);
        EXPECT_EQ(e.qryPedido.PED_UNI_IDENTI, c.unit == 30 ? 10 : c.unit) << c.what;
        EXPECT_EQ(e.qryPedido.PED_TIPPED, "NR") << c.what;
        EXPECT_EQ(e.qryPedido.PED_CPG_IDENTI, c.term == 77 ? 5 : c.term) << c.what;
    }

    OrderFixture f;
    f.orderWith({});
    // With no units left for the store, even CheckHeader(true) fails.
    f.data.exec("DELETE FROM TPD_CLIUNI");
    f.engine().SaveStoreDefaults(10, "NR", 5); // reloads the store's units
    try {
        f.engine().CheckHeader(true);
        FAIL();
    } catch (const VeskError &err) {
        EXPECT_EQ(err.message(), "Nenhuma unidade foi encontrada para a loja L1");
    }
}

TEST(OrderLifecycle, TransferToANewOrderAsksForTheStoreWhenThereAreSeveral)
{
    OrderFixture f;
    // Store 2 also has unit 10, so a new order needs a store pick. The first pick, -1, cancels
    // with an empty report and writes nothing. The second pick makes the new order store 2's.
    f.data.exec("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC, CLI_LISPRE, CLI_GRPPRC) VALUES (2, 'L2', 'Loja Dois', 'L', 'G')");
    f.data.exec("INSERT INTO TPD_CONTRO (CTR_CODCLI, CTR_CLI_IDENTI, CTR_CPG_IDENTI, CTR_UNI_IDENTI, CTR_PED_TIPPED) VALUES ('L2', 2, 5, 10, 'NR')");
    f.data.exec("INSERT INTO TPD_CLIUNI (CUN_CLI_IDENTI, CUN_UNI_IDENTI, CUN_UNI_UNILOG) VALUES (2, 10, 10)");
    insertOrder(f, "00000000930", "0", {{200, 2}});
    f.ui.picks = {-1, 1};
    EXPECT_TRUE(f.engine().TransferItems("00000000930", QString(), false).isEmpty()); // cancelled
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_PEDIDO").toInt(), 1);
    EXPECT_EQ(f.engine().TransferItems("00000000930", QString(), false), "Itens transferidos com sucesso.");
    EXPECT_EQ(f.data.scalar("SELECT PED_CLI_IDENTI FROM TPD_PEDIDO WHERE PED_PEDPAL <> '00000000930'").toInt(), 2);
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_ITEPED").toInt(), 2);
    EXPECT_FALSE(f.engine().modes().Interactive);
}

TEST(OrderLifecycle, HeaderChangeRepricesAndProbingLeavesTheHeaderAlone)
{
    OrderFixture f;
    f.orderWith({{200, 2}});
    TdmPedido &e = f.engine();
    // A different price list column for unit 20's store group.
    f.data.exec("UPDATE TPD_TABPRE SET TBP_TABPRE = '3,00' WHERE TBP_PRO_IDENTI = 200");
    e.LoadReferenceData(true);

    // Probing lists payment terms for unit 20 and type PZ without changing the header, batch mode
    // or the 2.50 price.
    const std::vector<PaymentTermRow> terms = e.ProbePaymentTerms(20, "PZ");
    EXPECT_EQ(terms.size(), 2u);
    EXPECT_EQ(e.qryPedido.PED_UNI_IDENTI, 10);
    EXPECT_EQ(e.qryPedido.PED_TIPPED, "NR");
    EXPECT_FALSE(e.modes().BatchMode);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_VLRLIQ FROM TPD_ITEPED").toDouble(), 2.5);

    // Writes unit U20 and term '042', reprices to 2 × 3.00 = 6.00, clears HeaderChanged and leaves
    // batch mode off.
    e.ApplyHeader(20, "NR", 6, true);
    EXPECT_EQ(f.data.scalar("SELECT PED_UNI_CODEXT FROM TPD_PEDIDO").toString(), "U20");
    EXPECT_EQ(f.data.scalar("SELECT PED_CPG_CODEXT FROM TPD_PEDIDO").toString(), "042");
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_VLRLIQ FROM TPD_ITEPED").toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT PED_TOTLIQ FROM TPD_PEDIDO").toDouble(), 6.0);
    EXPECT_FALSE(f.global.HeaderChanged);
    EXPECT_FALSE(e.modes().BatchMode);
    // Saved as the store's defaults too.
    EXPECT_EQ(f.data.scalar("SELECT CTR_UNI_IDENTI FROM TPD_CONTRO").toInt(), 20);

    // An invalid header is reported and the row keeps it for the dialog.
    const ModeScope attended = e.attended();
    // Attended, unit 30 throws EPedidoInvalido, shows the error and marks the header not valid.
    EXPECT_THROW(e.ApplyHeader(30, "NR", 6, false), EPedidoInvalido);
    EXPECT_EQ(f.ui.errors, QStringList{"Unidade não encontrada ou indisponivel"});
    EXPECT_EQ(e.qryPedido.PED_VALIDO, "N");
}

TEST(OrderLifecycle, FailedHeaderWriteKeepsTheItemsPricedForTheStoredHeader)
{
    OrderFixture f;
    f.orderWith({{200, 2}});
    TdmPedido &e = f.engine();
    f.data.exec("UPDATE TPD_TABPRE SET TBP_TABPRE = '3,00' WHERE TBP_PRO_IDENTI = 200");
    e.LoadReferenceData(true);
    // The order row cannot take the new unit; the repriced items must not
    // be kept without it.
    test::refuseWrites(f.data.db(), "keep_unit", "TPD_PEDIDO", "UPDATE OF PED_UNI_IDENTI",
                       "NEW.PED_UNI_IDENTI <> OLD.PED_UNI_IDENTI", "disco cheio");
    // Only an update that changes PED_UNI_IDENTI is refused. The test expects the stored and
    // cached prices kept at 2 × 2.50 = 5.00, not the 3.00 repricing.
    EXPECT_THROW(e.ApplyHeader(20, "NR", 5, false), VeskError);
    EXPECT_EQ(f.data.scalar("SELECT PED_UNI_IDENTI FROM TPD_PEDIDO").toInt(), 10);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_VLRLIQ FROM TPD_ITEPED").toDouble(), 2.5);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT PED_TOTLIQ FROM TPD_PEDIDO").toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(e.totals.TotalNet, 5.0);
    EXPECT_DOUBLE_EQ(e.qryItePed.at(0).ITP_VLRLIQ, 2.5);

    // Once the row can be written, the same change reprices and saves both.
    test::allowWrites(f.data.db(), "keep_unit", "TPD_PEDIDO");
    e.ApplyHeader(20, "NR", 5, false);
    EXPECT_EQ(f.data.scalar("SELECT PED_UNI_IDENTI FROM TPD_PEDIDO").toInt(), 20);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_VLRLIQ FROM TPD_ITEPED").toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT PED_TOTLIQ FROM TPD_PEDIDO").toDouble(), 6.0);
}

TEST(OrderLifecycle, TransferIntoTheSourceItselfChangesNothing)
{
    OrderFixture f;
    const QString number = f.orderWith({{100, 2}});
    // Source equal to target returns an empty report and changes nothing.
    EXPECT_TRUE(f.engine().TransferItems(number, number, true).isEmpty());
    EXPECT_EQ(count(f, "TPD_PEDIDO", "PED_PEDPAL = ?", {number}), 1);
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_QTDPED FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?", {number}).toDouble(), 2);
}

TEST(OrderLifecycle, ClosingTheScreenOnAnOrderPastSendingLeavesItsRowAlone)
{
    OrderFixture f;
    // Status "4" order. Opening and saving leave its row untouched: PED_VALIDO 'N', no change or
    // delivery date, price 99.
    insertOrder(f, "00000000940", "4", {{100, 1}});
    TdmPedido &e = f.engine();
    e.OpenOrder("00000000940", false);
    e.SaveOrDiscardOrder();
    EXPECT_EQ(f.data.scalar("SELECT PED_VALIDO FROM TPD_PEDIDO").toString(), "N");
    EXPECT_TRUE(f.data.scalar("SELECT PED_DATALT FROM TPD_PEDIDO").isNull());
    EXPECT_TRUE(f.data.scalar("SELECT PED_DATENT FROM TPD_PEDIDO").isNull());
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_VLRLIQ FROM TPD_ITEPED").toDouble(), 99.0);
}
