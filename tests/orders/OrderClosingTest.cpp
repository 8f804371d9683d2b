/*
 * Tests for closing orders through the TdmPedido engine, built on OrderFixture with a rules
 * subclass whose minimum, flex and negotiated-term answers each test sets. Each test or table case
 * builds its own ClosingFixture, so rule settings and database rows never carry from one case to
 * the next. The fixture seeds products, prices and imported orders with recursive SQL, and reads
 * status and item counts back from the tables rather than from the engine. The tests cover the
 * close outcomes, automatic closing, splitting by item limit, inactive, controlled, supplier and
 * term, buying shortages, pre-order kits, and a second station working on the same database.
 */
#include "OrderFixture.h"
#include "common/Sql.h"

#include <QSqlDatabase>

#include <QSqlQuery>
#include <gtest/gtest.h>

#include <map>

using namespace vesk;
using vesk::test::OrderFixture;

namespace {

// Minimum by item count (blocking or only warning), a fixed flex answer,
// and negotiated terms per product; records which order and term each
// minimum check saw.
class ClosingRules : public CommercialRules {
public:
    // Item count an order must reach; CheckMinimums compares the stored PED_QTDITE against it, so
    // 0 lets every order pass.
    int minItems = 0;
    // When true a shortfall refuses the close; when false it only adds the message and still
    // accepts.
    bool minimumBlocks = true;
    bool flexBlocks = false;
    QString flexMessage;
    std::map<int, int> negotiatedTerm;
    // Mutable because CheckMinimums is const; each check appends the order number and its
    // PED_CPG_IDENTI term, so a test can see which term a split order was judged with.
    mutable std::vector<std::pair<QString, int>> minimumChecks;

    MinimumAnswer CheckMinimums(const ReferenceData &, const PricingContext &ctx) const override
    {
        // Recorded before the comparison, so checks that pass are logged as well as those that
        // fall short.
        minimumChecks.emplace_back(ctx.order->PED_PEDPAL, ctx.order->PED_CPG_IDENTI);
        const QString minimum = QString::number(minItems);
        if (ctx.order->PED_QTDITE >= minItems)
            return {true, minimum, {}};
        // Below the minimum the answer's first field is the inverse of minimumBlocks, so a
        // warn-only setting still closes while carrying the message; e.g. 2 items against 5 with
        // minimumBlocks false accepts with the text ending in 5.
        return {!minimumBlocks, minimum, "Qtd. de itens no pedido é inferior ao mínimo de " + minimum};
    }
    FlexBalanceAnswer CheckFlexBalance(const ReferenceData &, const PricingContext &) const override
    {
        // Accepts unless flexBlocks is set; an empty flexMessage is what the non-flex cases use.
        return {!flexBlocks, flexMessage};
    }
    void ApplySpecialNegotiation(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item) const override
    {
        // The base rule runs first, so a term from negotiatedTerm, assigned afterwards, replaces
        // whatever the base set on the item.
        CommercialRules::ApplySpecialNegotiation(ref, ctx, item);
        // Products absent from the map keep the term the base rule gave them.
        const auto it = negotiatedTerm.find(item.ITP_PRO_IDENTI);
        if (it != negotiatedTerm.end())
            item.ITP_CPG_IDENTI = it->second;
    }
};

struct ClosingFixture : OrderFixture {
    // Non-owning pointer to the rules that `rules` owns; it stays valid for the fixture's lifetime
    // and lets tests change settings after construction.
    ClosingRules *closing;
    ClosingFixture()
    {
        // The raw pointer is taken before std::move, because after the move `r` no longer holds
        // the object.
        auto r = std::make_unique<ClosingRules>();
        closing = r.get();
        rules = std::move(r);
    }
    // Products from `first` on, each at 1,00, of one supplier and class.
    void addProducts(int first, int count, int supplier, const QString &sigpor = QString())
    {
        // Recursive CTE yielding first through first + count - 1; e.g. first 1000 and count 250
        // yields 1000 to 1249. The CAST makes the seed an integer so i + 1 and the bound
        // comparison are numeric.
        const QString ids = "WITH RECURSIVE n(i) AS (SELECT CAST(? AS INTEGER) UNION ALL SELECT i + 1 FROM n WHERE i < ?) ";
        // Bind order follows the placeholders: the two CTE bounds, then supplier and class. An
        // empty sigpor is bound as a typed null QVariant so the column holds SQL NULL.
        data.exec("INSERT INTO TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_DESCRI, PRO_EMBVEN, PRO_QTDEMB, PRO_SITPRO, "
                  "PRO_FOR_IDENTI, PRO_SIGPOR) " + ids + "SELECT i, 'P' || i, 'Item ' || i, 'UN', 1, 'A;A;A', ?, ? FROM n",
                  {first, first + count - 1, supplier,
                   sigpor.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(sigpor)});
        // One price row per product on list 'L' at the text price '1,00', so a split of 50 items
        // totals 50.
        data.exec("INSERT INTO TPD_TABPRE (TBP_PRO_IDENTI, TBP_LISPRE, TBP_EMBVEN, TBP_TABPRE, TBP_PMAXC) "
                  + ids + "SELECT i, 'L', 'UN', '1,00', '' FROM n", {first, first + count - 1});
    }
    // An order as the file reader leaves it, of one unit of each product.
    void importOrder(const QString &number, int first, int count)
    {
        // Header with status '1' and PED_QTDITE set to count, matching the rows inserted next;
        // these are the fields the file reader leaves.
        data.exec("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_MODDIG, PED_PEDIMP, PED_CLI_IDENTI, PED_UNI_IDENTI, "
                  "PED_CPG_IDENTI, PED_CPG_CODEXT, PED_TIPPED, PED_VALIDO, PED_QTDITE) "
                  "VALUES (?, '1', '2', 'S', 1, 10, 5, '028', 'NR', 'N', ?)", {number, count});
        // The CTE bounds are bound before the order number because their placeholders come first
        // in the statement; each item gets quantity 1 and status '1'.
        data.exec("INSERT INTO TPD_ITEPED (ITP_PED_PEDPAL, ITP_PRO_IDENTI, ITP_PRO_CODEXT, ITP_QTDPED, ITP_STATUS) "
                  "WITH RECURSIVE n(i) AS (SELECT CAST(? AS INTEGER) UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                  "SELECT ?, i, 'P' || i, 1, '1' FROM n", {first, first + count - 1, number});
    }
    // Reads the stored status, not the engine's copy, so it shows what a close actually wrote.
    QString status(const QString &number)
    {
        return data.scalar("SELECT PED_STATUS FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {number}).toString();
    }
    int items(const QString &number)
    {
        // Counts item rows; this can differ from the header count that storedCount reads, which is
        // why the split test checks both.
        return data.scalar("SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?", {number}).toInt();
    }
    int storedCount(const QString &number)
    {
        return data.scalar("SELECT PED_QTDITE FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {number}).toInt();
    }
};

} // namespace

// Table test: the rule answers decide the stored status "2" (closed) or "0" (open) and which
// notices the close returns.
TEST(OrderClosing, MinimumAndFlexDecideWhetherTheScreenCloses)
{
    struct Case {
        const char *why;
        int minItems;
        bool minimumBlocks;
        bool flexBlocks;
        QString flexMessage;
        const char *status;
        // Each notice is followed by an empty string; with both answers the flex message comes
        // before the minimum message.
        QStringList notices;
    };
    const QString flex = "Saldo flex de -10,00 no pedido insuficente para a operação.";
    const QString minimum = "Qtd. de itens no pedido é inferior ao mínimo de 5";
    const Case cases[] = {
        {"reached", 1, true, false, "", "2", {}},
        // Control "A": the shortfall only warns, the order closes.
        {"minimum warns", 5, false, false, "", "2", {minimum, ""}},
        // Control "B": the shortfall blocks, the order stays open.
        {"minimum blocks", 5, true, false, "", "0", {minimum, ""}},
        {"flex warns", 1, true, false, flex, "2", {flex, ""}},
        {"flex blocks", 1, true, true, flex, "0", {flex, ""}},
        {"both", 5, false, true, flex, "0", {flex, "", minimum, ""}},
    };
    for (const Case &c : cases) {
        // A fresh fixture per case so the rule settings of one case do not leak into the next.
        ClosingFixture f;
        f.closing->minItems = c.minItems;
        f.closing->minimumBlocks = c.minimumBlocks;
        f.closing->flexBlocks = c.flexBlocks;
        f.closing->flexMessage = c.flexMessage;
        const QString number = f.orderWith({{100, 1}, {200, 2}});
        // Held until the end of the iteration so the close runs in attended mode.
        const ModeScope attended = f.engine().attended();
        f.engine().OrderMode = "PEDIDO";
        CloseOutcome out;
        // An empty return means the close produced no split order.
        EXPECT_TRUE(f.engine().CloseOrder(true, &out).isEmpty()) << c.why;
        EXPECT_EQ(f.status(number), c.status) << c.why;
        EXPECT_EQ(out.status, c.status) << c.why;
        EXPECT_EQ(out.notices, c.notices) << c.why;
        // The close clears OrderMode whether it closes or not, including the blocked cases.
        EXPECT_TRUE(f.engine().OrderMode.isEmpty()) << c.why;
        // The notices come in one window, after the close is written.
        EXPECT_EQ(f.ui.warnings.size(), c.notices.isEmpty() ? 0 : 1) << c.why;
        EXPECT_EQ(f.ui.noticeTitles, c.notices.isEmpty() ? QStringList() : QStringList{"Avisos sobre o fechamento"}) << c.why;
        // Only a written close sets PED_DATFIM, so it is checked only when the expected status is
        // "2".
        if (std::string(c.status) == "2") {
            EXPECT_FALSE(f.data.scalar("SELECT PED_DATFIM FROM TPD_PEDIDO").toString().isEmpty()) << c.why;
        }
    }
}

TEST(OrderClosing, AutomaticClosingClosesBelowTheMinimumAndSaysSo)
{
    ClosingFixture f;
    f.closing->minItems = 5;
    // UserType "0" is the only value these tests see accept automatic closing; "1" is refused
    // below.
    f.global.UserType = "0";
    // An order as the file reader leaves it.
    const QString number = "00000000900";
    // Same header shape as importOrder, with PED_QTDITE 2 to match the two item rows.
    f.data.exec("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_MODDIG, PED_PEDIMP, PED_CLI_IDENTI, PED_UNI_IDENTI, "
                "PED_CPG_IDENTI, PED_CPG_CODEXT, PED_TIPPED, PED_VALIDO, PED_QTDITE) "
                "VALUES (?, '1', '2', 'S', 1, 10, 5, '028', 'NR', 'N', 2)", {number});
    f.data.exec("INSERT INTO TPD_ITEPED (ITP_PED_PEDPAL, ITP_PRO_IDENTI, ITP_PRO_CODEXT, ITP_QTDPED, ITP_STATUS) VALUES "
                "(?, 100, 'P100', 1, '1'), (?, 200, 'P200', 2, '1')", {number, number});
    CloseOutcome out;
    // minimumBlocks keeps its default of true, yet 2 items against a minimum of 5 still close
    // here, with the shortfall in the returned text instead of a refusal.
    EXPECT_EQ(f.engine().CloseOrderAutomatically(number, false, &out), "Fechou mas não atingiu o mínimo");
    EXPECT_EQ(f.status(number), "2");
    // The automatic path leaves PED_MODDIG at "3"; the pre-order and shortage tests expect other
    // values.
    EXPECT_EQ(f.data.scalar("SELECT PED_MODDIG FROM TPD_PEDIDO").toString(), "3");
    EXPECT_TRUE(out.splitOrders.isEmpty());
    // Repriced inside the close.
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT PED_TOTLIQ FROM TPD_PEDIDO").toDouble(), 15.0);

    ClosingFixture g;
    const QString second = g.orderWith({{100, 1}});
    // Only an administrator closes orders this way.
    g.global.UserType = "1";
    try {
        // The refused call must throw before writing anything; the status check that follows
        // confirms the order is still "0".
        g.engine().CloseOrderAutomatically(second, true);
        FAIL() << "expected a refusal";
    } catch (const VeskError &e) {
        EXPECT_EQ(e.message(), "Somente o administrador pode fechar pedidos automaticamente.");
    }
    EXPECT_EQ(g.status(second), "0");
    g.global.UserType = "0";
    EXPECT_EQ(g.engine().CloseOrderAutomatically(second, true), "Fechado com sucesso");
    EXPECT_EQ(g.status(second), "2");
    try {
        // An order number with no header row raises an error instead of returning a status text.
        g.engine().CloseOrderAutomatically("00000099999", false);
        FAIL() << "expected a failure";
    } catch (const VeskError &e) {
        EXPECT_EQ(e.message(), "Pedido 00000099999 não encontrado");
    }
}

TEST(OrderClosing, ItemLimitKeepsTheFirstItemsAndClosesSplitOrdersThatReachTheirMinimum)
{
    ClosingFixture f;
    // 250 products from 1000 to 1249, all of supplier 1 at 1,00 each.
    f.addProducts(1000, 250, 1);
    // With a limit of 100 items, 250 items split as 100 kept in the source plus splits of 100 and
    // 50.
    f.global.MaxItems = 100;
    f.closing->minItems = 60; // the last split order, of 50 items, stays open
    const QString number = "00000000900";
    // The imported order has status '1'; OpenOrder loads it into the engine before the close.
    f.importOrder(number, 1000, 250);
    TdmPedido &e = f.engine();
    e.OpenOrder(number, false);
    CloseOutcome out;
    e.CloseOrder(false, &out);
    // 250 - 100 = 150 items moved, across two split orders.
    ASSERT_EQ(out.splitOrders.size(), 2);
    EXPECT_EQ(f.items(number), 100);
    EXPECT_EQ(f.storedCount(number), 100);
    EXPECT_EQ(f.status(number), "2");
    EXPECT_EQ(f.items(out.splitOrders.at(0)), 100);
    // 100 items reach the minimum of 60, so the first split closes; the second, of 50, is below it
    // and stays "0" because minimumBlocks defaults to true.
    EXPECT_EQ(f.status(out.splitOrders.at(0)), "2");
    EXPECT_EQ(f.items(out.splitOrders.at(1)), 50);
    EXPECT_EQ(f.status(out.splitOrders.at(1)), "0");
    // 50 items at 1,00 each give a net total of 50.
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT PED_TOTLIQ FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {out.splitOrders.at(1)}).toDouble(), 50.0);
    // The source keeps its own first items; nothing is lost or doubled.
    EXPECT_EQ(f.data.scalar("SELECT MAX(ITP_PRO_IDENTI) FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?", {number}).toInt(), 1099);
    // 250 distinct products across all orders shows no item was dropped or copied into two orders.
    EXPECT_EQ(f.data.scalar("SELECT COUNT(DISTINCT ITP_PRO_IDENTI) FROM TPD_ITEPED").toInt(), 250);
    // The split-order notice lists each new order number after the heading and ends with an empty
    // string.
    EXPECT_EQ(out.notices, (QStringList{"O pedido foi separado pois excedeu o limite de itens. Pedido(s): ",
                                        out.splitOrders.at(0), out.splitOrders.at(1), ""}));
    // The engine is back on the order it closed.
    EXPECT_EQ(e.qryPedido.PED_PEDPAL, number);
    // Header fields travel with the items.
    EXPECT_EQ(f.data.scalar("SELECT PED_UNI_IDENTI FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {out.splitOrders.at(1)}).toInt(), 10);
}

TEST(OrderClosing, AnOrderOfInactiveItemsOnlyClosesWithThem)
{
    ClosingFixture f;
    // With every item inactive, moving them would leave the source empty, so no split happens and
    // the source itself closes.
    f.global.SplitInactive = true;
    TdmPedido &e = f.engine();
    e.CreateOrder(1);
    e.OrderMode = "PREPEDIDO";
    // Product 300 is added only in pre-order mode, which keeps an unavailable item; the mode is
    // cleared before the close.
    ASSERT_TRUE(f.addItem(300, 1));
    e.OrderMode.clear();
    const QString number = e.qryPedido.PED_PEDPAL;
    CloseOutcome out;
    EXPECT_TRUE(e.CloseOrder(false, &out).isEmpty());
    EXPECT_TRUE(out.splitOrders.isEmpty());
    EXPECT_EQ(f.status(number), "2");
    // A single header row confirms no split order was created.
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_PEDIDO").toInt(), 1);
}

TEST(OrderClosing, SplitsByInactiveControlledSupplierAndTerm)
{
    // Inactive: a product the unit cannot bill (300 in unit 20's column).
    {
        ClosingFixture f;
        f.global.SplitInactive = true;
        TdmPedido &e = f.engine();
        e.CreateOrder(1);
        e.OrderMode = "PREPEDIDO"; // a pre-order keeps an unavailable item
        ASSERT_TRUE(f.addItem(100, 1));
        ASSERT_TRUE(f.addItem(300, 1));
        e.OrderMode.clear();
        const QString number = e.qryPedido.PED_PEDPAL;
        // The unavailable item is marked "S" before the close, and this mark is what the inactive
        // split acts on.
        EXPECT_EQ(e.findItem(300)->ITP_SITPRO, "S");
        CloseOutcome out;
        // CloseOrder returns the number of the first split order, here the one that holds the
        // inactive item.
        const QString first = e.CloseOrder(false, &out);
        ASSERT_EQ(out.splitOrders.size(), 1);
        EXPECT_EQ(first, out.splitOrders.first());
        // The split order of inactive items stays open ("0") while the source is closed ("2").
        EXPECT_EQ(f.status(first), "0");
        EXPECT_EQ(f.items(first), 1);
        EXPECT_EQ(f.status(number), "2");
        EXPECT_EQ(out.notices.first(), "Os itens inativos foram movidos para o seguinte pedido: ");
        // Forced on an order without inactive items: nothing.
        ClosingFixture g;
        g.orderWith({{100, 1}});
        // Asked to split an order with no inactive items, the call returns an empty result and
        // creates nothing.
        EXPECT_TRUE(g.engine().SplitInactiveItems(true, false).isEmpty());
    }
    // Controlled: class "A1" moves, "SC" and no class stay.
    {
        ClosingFixture f;
        f.global.SplitSpecial = true;
        // Product 700 has class "A1" and moves; 701 has "MED" and stays with product 100, which
        // has no class.
        f.addProducts(700, 1, 1, "A1");
        f.addProducts(701, 1, 1, "MED");
        const QString number = f.orderWith({{100, 1}, {700, 1}, {701, 1}});
        CloseOutcome out;
        f.engine().CloseOrder(false, &out);
        ASSERT_EQ(out.splitOrders.size(), 1);
        EXPECT_EQ(f.data.scalar("SELECT ITP_PRO_IDENTI FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?", {out.splitOrders.first()}).toInt(), 700);
        EXPECT_EQ(f.status(out.splitOrders.first()), "2");
        // The source keeps 100 and 701; the controlled split holds only 700, and both close.
        EXPECT_EQ(f.items(number), 2);
        EXPECT_EQ(out.notices.first(), "Os itens controlados foram movidos para o(s) seguinte(s) pedidos(s): ");
    }
    // Supplier: A (met first) moves with its term, B stays in the source.
    {
        ClosingFixture f;
        f.global.SplitSuppliers = true;
        // Product 100 gets term 6 and 200 gets term 5, which is also the header term passed to
        // ApplyHeader.
        f.closing->negotiatedTerm = {{100, 6}, {200, 5}};
        f.engine().CreateOrder(1);
        f.engine().ApplyHeader(10, "NG", 5, false);
        ASSERT_TRUE(f.addItem(100, 1));
        ASSERT_TRUE(f.addItem(200, 1));
        const QString number = f.engine().qryPedido.PED_PEDPAL;
        CloseOutcome out;
        f.engine().CloseOrder(true, &out);
        ASSERT_EQ(out.splitOrders.size(), 1);
        const QString a = out.splitOrders.first();
        // The split takes supplier 1 (product 100, met first) with that item's term 6; the source
        // keeps supplier 2.
        EXPECT_EQ(f.data.scalar("SELECT PED_FOR_IDENTI FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {a}).toInt(), 1);
        EXPECT_EQ(f.data.scalar("SELECT PED_CPG_IDENTI FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {a}).toInt(), 6);
        EXPECT_EQ(f.data.scalar("SELECT PED_FOR_IDENTI FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {number}).toInt(), 2);
        EXPECT_EQ(f.status(a), "2");
        EXPECT_EQ(f.status(number), "2");
        EXPECT_EQ(out.notices.first(), "Os itens em negociação foram separados por fornecedor em 1 novo(s) pedidos(s). ");
        // The split order's minimum was judged with its own term.
        bool sawOwnTerm = false;
        // Only checks logged for the split order count; it must have been judged at least once
        // with term 6, not the source's 5.
        for (const auto &[order, term] : f.closing->minimumChecks)
            if (order == a)
                sawOwnTerm = sawOwnTerm || term == 6;
        EXPECT_TRUE(sawOwnTerm);
    }
    // Term: items with no term of their own (0) go with the first term.
    {
        ClosingFixture f;
        // Products 800 and 801 are added; only 801 is ordered, and its term is forced to 0 below.
        f.addProducts(800, 2, 1);
        f.closing->negotiatedTerm = {{100, 6}, {200, 5}, {800, 0}, {801, 6}};
        f.engine().CreateOrder(1);
        f.engine().ApplyHeader(10, "NG", 5, false);
        ASSERT_TRUE(f.addItem(100, 1));
        ASSERT_TRUE(f.addItem(200, 1));
        ASSERT_TRUE(f.addItem(801, 1));
        const QString number = f.engine().qryPedido.PED_PEDPAL;
        // An item stored with term 0 (no negotiation of its own).
        f.data.exec("UPDATE TPD_ITEPED SET ITP_CPG_IDENTI = 0 WHERE ITP_PRO_IDENTI = 801");
        f.engine().OpenOrder(number, false);
        f.data.exec("UPDATE TPD_ITEPED SET ITP_CPG_IDENTI = 0 WHERE ITP_PRO_IDENTI = 801");
        f.engine().RefreshItemsFromProducts(number);
        CloseOutcome out;
        f.engine().CloseOrder(false, &out);
        ASSERT_EQ(out.splitOrders.size(), 1);
        // The items group as term 6 (100, plus 801 with term 0, which joins the first term met)
        // and term 5 (200), which stays in the source with the header term.
        const QString six = out.splitOrders.first();
        EXPECT_EQ(f.data.scalar("SELECT PED_CPG_IDENTI FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {six}).toInt(), 6);
        EXPECT_EQ(f.items(six), 2); // 100 and the item without a term
        EXPECT_EQ(f.items(number), 1);
        // The source keeps its header term 5 and the single item 200.
        EXPECT_EQ(f.data.scalar("SELECT PED_CPG_IDENTI FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {number}).toInt(), 5);
        EXPECT_TRUE(out.notices.first().startsWith("Os itens em negociação foram sepadarados por prazos em 1 novo(s)"));
    }
}

TEST(OrderClosing, ShortagesAreBoughtInWholePackagesAndGoBackOnDelete)
{
    ClosingFixture f;
    TdmPedido &e = f.engine();
    e.CreateOrder(1);
    ASSERT_TRUE(f.addItem(200, 2));
    // Three shortages for client 1: 25 of product 100, 4 of product 200 already on the order, and
    // 3 of product 999, which the test expects to be reported as not bought.
    f.data.exec("INSERT INTO TPD_FALTAS (FAL_CLI_IDENTI, FAL_PRO_IDENTI, FAL_PRO_CODEXT, FAL_QTDFAL) VALUES "
                "(1, 100, 'P100', 25), (1, 200, 'P200', 4), (1, 999, 'X999', 3)");
    // Reopening loads the shortage list into qryFaltas for the engine.
    e.OpenOrder(e.qryPedido.PED_PEDPAL, false);
    ASSERT_TRUE(e.HasShortages());
    QStringList notBought;
    {
        // Attended mode is scoped to the buy only, so the notice is shown inside it.
        const ModeScope attended = e.attended();
        notBought = e.BuyShortages();
    }
    // What was not bought goes to the notice window, whole, after the write.
    EXPECT_EQ(f.ui.noticeTitles, QStringList{"Faltas não importadas"});
    // The window text ends with the product line and the reason line that BuyShortages also
    // returns, so both carry the same content.
    EXPECT_TRUE(f.ui.warnings.value(0).endsWith("\nProduto: X999 - SEM DESCRIÇÃO\n" + notBought.value(1)));
    // 25 units in packages of 12 are 3 packages; 25 units came from the list.
    EXPECT_DOUBLE_EQ(e.findItem(100)->ITP_QTDPED, 3);
    EXPECT_DOUBLE_EQ(e.findItem(100)->ITP_COMFAL, 25);
    // The item already held 2 and the list adds 4; the test expects 6 ordered, with 4 recorded as
    // coming from the list.
    EXPECT_DOUBLE_EQ(e.findItem(200)->ITP_QTDPED, 6);
    EXPECT_DOUBLE_EQ(e.findItem(200)->ITP_COMFAL, 4);
    ASSERT_EQ(notBought.size(), 2);
    EXPECT_EQ(notBought.at(0), "Produto: X999 - SEM DESCRIÇÃO");
    EXPECT_TRUE(notBought.at(1).startsWith("  Motivo: "));
    // Bought rows leave TPD_FALTAS; only the 999 row, not bought, remains.
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_FALTAS").toInt(), 1);
    EXPECT_EQ(f.data.scalar("SELECT PED_MODDIG FROM TPD_PEDIDO").toString(), "4");
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT ITP_COMFAL FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 100").toDouble(), 25);
    EXPECT_EQ(e.qryFaltas.size(), 1u);

    // The list already holds 5 more: deleting the item gives 25 back.
    f.data.exec("INSERT INTO TPD_FALTAS (FAL_CLI_IDENTI, FAL_PRO_IDENTI, FAL_PRO_CODEXT, FAL_QTDFAL) VALUES (1, 100, 'P100', 5)");
    // Deleting the item returns its 25 units to the list and adds them to the 5 noted since: 5 +
    // 25 = 30.
    ASSERT_TRUE(e.DeleteItem(100));
    EXPECT_EQ(f.data.scalar("SELECT FAL_QTDFAL FROM TPD_FALTAS WHERE FAL_PRO_IDENTI = 100").toInt(), 30);
}

TEST(OrderClosing, ShortagesAreBoughtAsTheListStandsWhenBought)
{
    ClosingFixture f;
    TdmPedido &e = f.engine();
    e.CreateOrder(1);
    f.data.exec("INSERT INTO TPD_FALTAS (FAL_CLI_IDENTI, FAL_PRO_IDENTI, FAL_PRO_CODEXT, FAL_QTDFAL) VALUES "
                "(1, 100, 'P100', 25), (1, 200, 'P200', 4)");
    // The list is read at open with 25 of 100 and 4 of 200.
    e.OpenOrder(e.qryPedido.PED_PEDPAL, false);
    ASSERT_EQ(e.qryFaltas.size(), 2u);

    // After the order was opened another station noted 12 more of 100 and
    // bought 200 into an order of its own.
    {
        // A separate connection stands for the other station; it is closed inside the block so the
        // handle is gone before removeDatabase.
        QSqlDatabase other = f.data.openAnother("other-station");
        Sql::exec(other, "UPDATE TPD_FALTAS SET FAL_QTDFAL = FAL_QTDFAL + 12 WHERE FAL_PRO_IDENTI = 100");
        Sql::exec(other, "DELETE FROM TPD_FALTAS WHERE FAL_PRO_IDENTI = 200");
        other.close();
    }
    QSqlDatabase::removeDatabase("other-station");

    // BuyShortages re-reads the list when it buys rather than using what was loaded at open; an
    // empty result means nothing was left unbought.
    EXPECT_TRUE(e.BuyShortages().isEmpty());
    ASSERT_NE(e.findItem(100), nullptr);
    // 25 + 12 = 37 units from the list, in ceil(37 / 12) = 4 packages of 12.
    EXPECT_DOUBLE_EQ(e.findItem(100)->ITP_COMFAL, 37);
    EXPECT_DOUBLE_EQ(e.findItem(100)->ITP_QTDPED, 4); // packages of 12
    // Product 200, deleted by the other station, is not added, and the list ends empty both in the
    // table and in qryFaltas.
    EXPECT_EQ(e.findItem(200), nullptr); // bought once, not twice
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_FALTAS").toInt(), 0);
    EXPECT_TRUE(e.qryFaltas.empty());
}

TEST(OrderClosing, APreOrderClosesWithTheKitChosenOnItsScreenOrStaysOpen)
{
    ClosingFixture f;
    TdmPedido &e = f.engine();
    e.OrderMode = "PREPEDIDO";
    const QString number = f.orderWith({{100, 1}});
    CloseOutcome out;
    // Without a kit the pre-order stays "0" and the close returns a notice asking for the kit and
    // its condition.
    e.CloseOrder(false, &out);
    EXPECT_EQ(f.status(number), "0");
    EXPECT_EQ(out.notices.first(), "Escolha o kit e a condição do kit para fechar o pré-pedido.");

    // The mode is set again because each close clears OrderMode.
    e.OrderMode = "PREPEDIDO";
    e.kits().choose(3, 4);
    e.CloseOrder(false, &out);
    EXPECT_EQ(f.status(number), "2");
    // The chosen kit (3) and condition (4) are written to the header, and PED_MODDIG becomes "8".
    EXPECT_EQ(f.data.scalar("SELECT PED_KCB_IDENTI FROM TPD_PEDIDO").toInt(), 3);
    EXPECT_EQ(f.data.scalar("SELECT PED_KCP_IDENTI FROM TPD_PEDIDO").toInt(), 4);
    EXPECT_EQ(f.data.scalar("SELECT PED_MODDIG FROM TPD_PEDIDO").toString(), "8");
    // The engine's kit choice is reset to 0 after the close.
    EXPECT_EQ(e.kits().kit(), 0);
}

// Two stations on one database: while the first one's closing notice is
// open, the second one saves an item of its own order without waiting.
TEST(OrderClosing, AnotherStationSavesWhileTheClosingNoticeIsOpen)
{
    ClosingFixture f;
    // A warn-only minimum of 5 against 2 items makes the close show one notice window while still
    // closing.
    f.closing->minItems = 5;
    f.closing->minimumBlocks = false;

    // The second station gets its own connection and its own engine, global and interaction
    // objects; this engine and its order are independent of the first.
    QSqlDatabase other = f.data.openAnother("second-station", 100);
    {
        TGlobal global;
        global.DataValidUntil = f.global.DataValidUntil;
        global.UserId = 8;
        global.InstallType = f.global.InstallType;
        vesk::test::ScriptedInteraction ui;
        TdmPedido second(other, global, ui);
        second.CreateOrder(1);
        const QString theirs = second.qryPedido.PED_PEDPAL;

        bool saved = false;
        // Runs while the first station's notice is shown, after its close is written; all four
        // steps must succeed, so the first station must not still be holding a write lock at that
        // point.
        f.ui.whileShown = [&](const QString &) {
            saved = second.InsertItem() && second.SetItemCode("P200") && second.SetItemQuantity(3) && second.PostItem();
        };
        const QString number = f.orderWith({{100, 1}, {200, 2}});
        const ModeScope attended = f.engine().attended();
        f.engine().OrderMode = "PEDIDO";
        CloseOutcome out;
        EXPECT_TRUE(f.engine().CloseOrder(true, &out).isEmpty());
        EXPECT_EQ(f.ui.warnings.size(), 1);
        // On failure the second station's collected errors are printed to explain why the save did
        // not happen.
        EXPECT_TRUE(saved) << ui.errors.join('\n').toStdString();
        EXPECT_EQ(f.status(number), "2");
        EXPECT_EQ(f.items(theirs), 1);
    }
    // The second engine is destroyed at the end of the block, and the handle is reset here, so no
    // QSqlDatabase copy remains when removeDatabase runs.
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("second-station");
}

// Another station closed (or sent) the order after this engine read it:
// neither the order screen nor the automatic closing reprices it or closes
// it again, and the engine shows the order as it is stored.
TEST(OrderClosing, AnOrderClosedElsewhereIsNeitherRepricedNorClosedAgain)
{
    struct Case {
        const char *stored; // state left by the other station; empty: deleted
        bool automatic;
    };
    // Stored states "2", "3" and "4", by screen and automatically; the empty state deletes the
    // order before the close.
    const Case cases[] = {{"2", false}, {"2", true}, {"3", true}, {"4", false}, {"4", true}, {"", true}};
    for (const Case &c : cases) {
        const std::string why = std::string(c.stored) + (c.automatic ? " automatic" : " screen");
        ClosingFixture f;
        f.global.UserType = "0";
        const QString number = f.orderWith({{100, 1}, {200, 2}});
        // The engine read the order while it was still open, so its in-memory status is stale once
        // the table is changed below.
        ASSERT_EQ(f.engine().qryPedido.PED_STATUS, "0");
        const QString stored = c.stored;
        if (stored.isEmpty()) {
            f.data.exec("DELETE FROM TPD_ITEPED");
            f.data.exec("DELETE FROM TPD_PEDIDO");
        } else {
            // What the other station's close left, and a price changed since:
            // a repricing would rewrite both totals.
            f.data.exec("UPDATE TPD_PEDIDO SET PED_STATUS = ?, PED_TOTLIQ = 77, PED_DATFIM = '2026-01-02 03:04:05'", {stored});
            f.data.exec("UPDATE TPD_ITEPED SET ITP_VLRLIQ = 7");
            f.data.exec("UPDATE TPD_TABPRE SET TBP_TABPRE = '20,00'");
        }
        // A deleted order gives the not-found message; otherwise the message names the stored
        // status.
        const QString expected = stored.isEmpty()
            ? "Pedido " + number + " não encontrado"
            : "Pedido " + number + " já está fechado (situação " + stored + "); nada foi alterado.";
        try {
            if (c.automatic)
                f.engine().CloseOrderAutomatically(number, false);
            else
                f.engine().CloseOrder(true);
            ADD_FAILURE() << why << ": expected a refusal";
        } catch (const VeskError &e) {
            EXPECT_EQ(e.message(), expected) << why;
        }
        // For a deleted order, checking that no header row came back is enough.
        if (stored.isEmpty()) {
            EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_PEDIDO").toInt(), 0) << why;
            continue;
        }
        EXPECT_EQ(f.status(number), stored) << why;
        EXPECT_DOUBLE_EQ(f.data.scalar("SELECT PED_TOTLIQ FROM TPD_PEDIDO").toDouble(), 77) << why;
        EXPECT_EQ(f.data.scalar("SELECT CAST(PED_DATFIM AS TEXT) FROM TPD_PEDIDO").toString(), "2026-01-02 03:04:05") << why;
        EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_VLRLIQ <> 7").toInt(), 0) << why;
        EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_PEDIDO").toInt(), 1) << why;
        // After the refusal the engine reloads the stored status instead of keeping its stale "0".
        EXPECT_EQ(f.engine().qryPedido.PED_STATUS, stored) << why;
    }
}

// A station holding the write lock longer than this one waits: the close
// says so in words (the statement is no help at the desk) and writes nothing.
TEST(OrderClosing, ALockHeldElsewhereIsReportedPlainly)
{
    for (const bool automatic : {false, true}) {
        ClosingFixture f;
        f.global.UserType = "0";
        const QString number = f.orderWith({{100, 1}});
        // The total before the blocked close; the price is then raised to 20,00 so a written
        // repricing would change it.
        const double total = f.data.scalar("SELECT PED_TOTLIQ FROM TPD_PEDIDO").toDouble();
        f.data.exec("UPDATE TPD_TABPRE SET TBP_TABPRE = '20,00'");
        // A 100 ms wait on this connection, using the server's lock_timeout or SQLite's
        // busy_timeout, makes the close give up quickly instead of waiting.
        f.data.exec(test::TestDatabase::onServer() ? "SET lock_timeout = 100" : "PRAGMA busy_timeout = 100");
        {
            QSqlDatabase other = f.data.openAnother("other-station");
            // The other connection starts a write and keeps it open, holding the lock while the
            // close runs.
            test::TestDatabase::beginWriting(other);
            QSqlQuery hold(other);
            try {
                if (automatic)
                    f.engine().CloseOrderAutomatically(number, false);
                else
                    f.engine().CloseOrder(true);
                ADD_FAILURE() << automatic << ": expected a refusal";
            } catch (const VeskError &e) {
                // The error names the order and says nothing was closed; the database's own
                // statement text is not shown.
                EXPECT_EQ(e.message(), "O banco de dados está ocupado por outra estação (tempo de espera esgotado). O pedido "
                                           + number + " não foi fechado; tente de novo.") << automatic;
            }
            // Rolling back releases the lock, and finish frees the query before its connection
            // closes.
            hold.exec("ROLLBACK");
            hold.finish();
            other.close();
        }
        // Called after the block ends, once the connection and the query on it have been
        // destroyed.
        QSqlDatabase::removeDatabase("other-station");
        EXPECT_EQ(f.status(number), "0") << automatic;
        // Unchanged status and total show the failed close wrote neither the status nor the
        // repricing.
        EXPECT_DOUBLE_EQ(f.data.scalar("SELECT PED_TOTLIQ FROM TPD_PEDIDO").toDouble(), total) << automatic;
        // Once the other station is done, the same close goes through.
        if (automatic)
            EXPECT_EQ(f.engine().CloseOrderAutomatically(number, true), "Fechado com sucesso");
        else
            f.engine().CloseOrder(true);
        // With the lock gone, the same close succeeds and the order is stored as "2".
        EXPECT_EQ(f.status(number), "2") << automatic;
    }
}
