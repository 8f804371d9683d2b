// The kit choice and the flex screen on the demo data, driven as the
// order screen drives them.
#include "DemoDesk.h"

#include "common/Clock.h"
#include "common/Sql.h"
#include "order_entry/UCadFlex.h"
#include "order_entry/UPesqKit.h"
#include "orders/FlexEntry.h"
#include "orders/Kits.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Reads column 0 of each grid row: the kit codes in screen order.
QStringList kitCodes(const TfrmPesqKit &screen)
{
    QStringList codes;
    for (int r = 0; r < screen.grdKit->model()->rowCount(); ++r)
        codes << screen.grdKit->model()->index(r, 0).data().toString();
    return codes;
}

// The first store of the demo, which is on the list of the non-global kit.
int listedStore(DemoDesk &desk)
{
    return desk.scalar("SELECT MIN(KCL_CLI_IDENTI) FROM TPD_KITCLI WHERE KCL_KCB_IDENTI = 2").toInt();
}

} // namespace

TEST(KitScreen, ListsTheStoresKitsAndFollowsTheCurrentKit)
{
    DemoDesk desk;
    const int store = listedStore(desk);
    TfrmPesqKit screen(*desk.engine, desk.dm->global(), desk.db(), store);
    screen.setInteraction(&desk.ui);
    screen.show();
    // The flag is set while the screen is shown and cleared once it closes, as checked after OK.
    EXPECT_TRUE(desk.dm->global().KitScreenOpen);
    EXPECT_EQ(screen.windowTitle(), "Pesquisa de Kits (frmPesqKit)");
    EXPECT_EQ(screen.lblCliente->text(), desk.scalar("SELECT CLI_RAZSOC FROM TPD_CLIENT WHERE CLI_IDENTI = ?", {store}).toString());
    // Expired and representatives' kits are not offered to a pharmacy.
    EXPECT_EQ(kitCodes(screen), QStringList({"KIT-DOR", "KIT-GRIPE", "KIT-HIGIENE", "KIT-VERAO"}));
    // Locating a kit also makes it the engine's current kit, and fills the items and terms named
    // in the group titles.
    ASSERT_TRUE(screen.locateKit(1));
    EXPECT_EQ(screen.grpItensKit->title(), "Itens do KIT GRIPE E RESFRIADO");
    EXPECT_EQ(screen.grpKitCpg->title(), "Condições disponíveis para KIT GRIPE E RESFRIADO");
    EXPECT_EQ(screen.items().size(), 5u);
    EXPECT_EQ(screen.terms().size(), 2u);
    EXPECT_EQ(desk.engine->kits().kit(), 1);
    // Kit 4 has no payment terms, yet OK stays enabled and confirming makes it current.
    ASSERT_TRUE(screen.locateKit(4));
    EXPECT_TRUE(screen.terms().empty());
    EXPECT_EQ(screen.currentTerm(), nullptr);
    EXPECT_TRUE(screen.btnOk->isEnabled());
    QTest::mouseClick(screen.btnOk, Qt::LeftButton);
    EXPECT_EQ(screen.result(), QDialog::Accepted);
    EXPECT_EQ(desk.engine->kits().kit(), 4);
    EXPECT_FALSE(desk.dm->global().KitScreenOpen);
    // Another store off the non-global kit's list is not offered it.
    const int other = desk.scalar("SELECT MIN(CLI_IDENTI) FROM TPD_CLIENT WHERE CLI_IDENTI NOT IN "
                                  "(SELECT KCL_CLI_IDENTI FROM TPD_KITCLI)").toInt();
    // A store on no kit list, so KIT-VERAO, offered to the listed store, must be missing.
    TfrmPesqKit second(*desk.engine, desk.dm->global(), desk.db(), other);
    EXPECT_FALSE(kitCodes(second).contains("KIT-VERAO"));
}

TEST(KitScreen, AKitThatExpiredWhileOpenIsRefusedOnConfirm)
{
    DemoDesk desk;
    // The clock is held from here: the day cannot turn between the kit's
    // last day and the moment the test moves to the next one.
    Clock::Fixed clock(QDateTime(Clock::today(), QTime(12, 0)));
    // Kit 1 ends at 23:59:59 of the held day, so it is still valid when located at noon.
    desk.exec("UPDATE TPD_KITCAB SET KCB_DATFIM = ? WHERE KCB_IDENTI = 1",
              {clock.at().date().toString(Qt::ISODate) + " 23:59:59"});
    TfrmPesqKit screen(*desk.engine, desk.dm->global(), desk.db(), listedStore(desk));
    screen.setInteraction(&desk.ui);
    screen.show();
    ASSERT_TRUE(screen.locateKit(1));
    ASSERT_TRUE(screen.btnOk->isEnabled());
    // Moving to 08:00 the next day expires the kit between choice and confirm. Confirm then warns,
    // rejects and leaves the engine with kit 0.
    clock.set(QDateTime(clock.at().date().addDays(1), QTime(8, 0)));
    screen.confirm();
    EXPECT_EQ(screen.result(), QDialog::Rejected);
    EXPECT_EQ(desk.ui.warnings, QStringList({"Atenção, kit indisponível. Período de validade expirado."}));
    EXPECT_EQ(desk.engine->kits().kit(), 0);
}

TEST(KitScreen, ConfirmedKitBecomesThePreOrderAndIsReappliedWithoutAChoice)
{
    DemoDesk desk;
    const int store = listedStore(desk);
    TdmPedido &e = *desk.engine;
    // A pre-order for the listed store, in the mode OrderKit fills.
    e.OrderMode = "PREPEDIDO";
    e.CreateOrder(store);
    {
        TfrmPesqKit screen(e, desk.dm->global(), desk.db(), store);
        screen.setInteraction(&desk.ui);
        ASSERT_TRUE(screen.locateKit(1));
        screen.confirm();
        ASSERT_EQ(screen.result(), QDialog::Accepted);
        // The test expects OrderKit to insert items and set kit 1 and the chosen term on the order
        // header.
        const KitOrderOutcome out = Kits::OrderKit(e, *screen.currentKit(), screen.items(), screen.terms(), screen.currentTerm());
        EXPECT_FALSE(out.incomplete);
        EXPECT_GT(out.inserted, 0);
        EXPECT_EQ(e.qryPedido.PED_KCB_IDENTI, 1);
        EXPECT_EQ(e.qryPedido.PED_CPG_IDENTI, screen.currentTerm()->KCP_CPG_IDENTI);
        // Each item's quantity equals KPR_QTDPED of kit 1 for its product, and ITP_KITDFO is
        // positive.
        for (const OrderItem &item : e.qryItePed) {
            const QVariant qty = desk.scalar("SELECT KPR_QTDPED FROM TPD_KITPRO WHERE KPR_KCB_IDENTI = 1 AND KPR_PRO_IDENTI = ?",
                                             {item.ITP_PRO_IDENTI});
            EXPECT_DOUBLE_EQ(item.ITP_QTDPED, qty.toDouble()) << item.ITP_PRO_CODEXT.toStdString();
            EXPECT_GT(item.ITP_KITDFO, 0) << item.ITP_PRO_CODEXT.toStdString();
        }
    }
    // The header changed: the screen confirms the order's kit by itself.
    e.kits().setReapply(true);
    TfrmPesqKit again(e, desk.dm->global(), desk.db(), store);
    again.setInteraction(&desk.ui);
    again.show();
    QTRY_COMPARE_WITH_TIMEOUT(again.isVisible(), false, 2000);
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(again.currentKit()->KCB_IDENTI, 1);

    // A kit that may not miss its product out of the catalogue makes no
    // order.
    e.kits().setReapply(false);
    // Iterates over a copy, because DeleteItem removes entries from qryItePed while the loop runs.
    for (const OrderItem &item : std::vector<OrderItem>(e.qryItePed))
        e.DeleteItem(item.ITP_PRO_IDENTI);
    TfrmPesqKit third(e, desk.dm->global(), desk.db(), store);
    // Kit 5 with an empty order: the outcome is incomplete and no item is left.
    ASSERT_TRUE(third.locateKit(5));
    const KitOrderOutcome none = Kits::OrderKit(e, *third.currentKit(), third.items(), third.terms(), third.currentTerm());
    EXPECT_TRUE(none.incomplete);
    EXPECT_TRUE(e.qryItePed.empty());
}

namespace {

// An order of three units of a generic (flex limit 8 % off) for a
// representative's installation.
OrderItem &flexItem(DemoDesk &desk)
{
    desk.dm->global().InstallType = "2";
    TdmPedido &e = *desk.engine;
    e.CreateOrder(listedStore(desk));
    QSqlQuery q = Sql::exec(desk.db(), "SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_GRPITE = 'GEN' AND PRO_SITREG <> 'D' "
                                       "AND (PRO_SIGPOR IS NULL OR PRO_SIGPOR = '' OR PRO_SIGPOR = 'MED') ORDER BY PRO_IDENTI");
    while (q.next()) {
        if (e.InsertItem() && e.SetItemCode(q.value(0).toString()) && e.SetItemQuantity(3) && e.PostItem()) {
            OrderItem &item = e.qryItePed.back();
            if (item.ITP_DISFLX > 0 && item.ITP_SITPRO != "S")
                return item;
            e.DeleteItem(item.ITP_PRO_IDENTI);
        } else {
            e.CancelItem();
        }
    }
    ADD_FAILURE() << "no generic with flex limits in the demo data";
    return e.qryItePed.back();
}

} // namespace

TEST(FlexScreen, PercentageWithinTheLimitIsAppliedBeyondItIsRefused)
{
    DemoDesk desk;
    OrderItem &source = flexItem(desk);
    // The screen edits a copy, so source keeps the values from before the flex.
    OrderItem item = source;
    ASSERT_TRUE(TfrmCadFlex::Available(item));
    ASSERT_DOUBLE_EQ(item.ITP_DISFLX, 8);
    const double ref = FlexReference(item);
    TfrmCadFlex screen(*desk.engine, item, -12.5, 100, nullptr);
    screen.setInteraction(&desk.ui);
    screen.show();
    EXPECT_EQ(screen.windowTitle(), "Flex do Produto (frmCadFlex)");
    EXPECT_TRUE(screen.lblProduto->text().startsWith(item.ITP_PRO_CODEXT + " - " + item.ITP_PRO_DESCRI + " ("));
    EXPECT_TRUE(screen.lblSaldo->isVisible());
    EXPECT_EQ(screen.lblSaldoPedido->text(), "Pedido: -12,50");
    EXPECT_FALSE(screen.edtUnitario->isVisible());
    EXPECT_EQ(screen.edtQuantidade->text(), "3");

    // 20 % off is beyond the limit: refused, the screen stays.
    screen.edtPercentual->clear();
    QTest::keyClicks(screen.edtPercentual, "-20");
    QTest::mouseClick(screen.btnConfirmar, Qt::LeftButton);
    EXPECT_EQ(desk.ui.warnings.value(0), "Valor aplicado excedeu o valor máximo de desconto permitido");
    EXPECT_TRUE(screen.isVisible());
    EXPECT_DOUBLE_EQ(item.ITP_AJTFLX, source.ITP_AJTFLX);

    // 5 % off: the unit value follows, and is applied.
    screen.edtPercentual->clear();
    QTest::keyClicks(screen.edtPercentual, "-5");
    // Expected unit: the reference less 5 %, rounded up to the cent. For a reference of 10.03,
    // 10.03 * 0.95 = 9.5285 becomes 9.53. The 1e-7 keeps an exact cent such as 9.50 from going up
    // by float error.
    const double unit = std::ceil(ref * 0.95 * 100 - 1e-7) / 100;
    EXPECT_NEAR(screen.unitValue(), unit, 1e-9);
    EXPECT_NEAR(screen.totalWithTax(), screen.unitWithTax() * 3, 1e-9);
    // A quantity of 0 becomes 1.
    screen.edtQuantidade->clear();
    QTest::keyClicks(screen.edtQuantidade, "0");
    // The screen turns 0 into 1, so the total equals one unit with tax.
    EXPECT_EQ(screen.edtQuantidade->text(), "1");
    EXPECT_NEAR(screen.totalWithTax(), screen.unitWithTax(), 1e-9);
    screen.edtQuantidade->clear();
    QTest::keyClicks(screen.edtQuantidade, "3");
    QTest::mouseClick(screen.btnConfirmar, Qt::LeftButton);
    EXPECT_EQ(screen.result(), QDialog::Accepted);
    EXPECT_NEAR(item.ITP_VLRFAT, unit, 1e-9);
    // The adjustment is per unit. For a reference of 10.03 and a unit of 9.53 it is -0.50, and the
    // balance below grows by 3 * -0.50 = -1.50.
    EXPECT_NEAR(item.ITP_AJTFLX, unit - ref, 1e-9);
    // The balance the rules give generics stays beside the adjustment.
    EXPECT_NEAR(item.ITP_SLDFLX, 3 * (unit - ref) + source.ITP_SLDFLX, 1e-9);

    // Posted to the order: priced again with the flex, written, and the
    // order's balance follows.
    ASSERT_TRUE(PostFlexEntry(*desk.engine, item));
    const OrderItem *posted = desk.engine->findItem(item.ITP_PRO_IDENTI);
    ASSERT_NE(posted, nullptr);
    EXPECT_NEAR(posted->ITP_VLRFAT, unit, 1e-9);
    EXPECT_NEAR(posted->ITP_SLDFLX, item.ITP_SLDFLX, 1e-9);
    EXPECT_NEAR(desk.scalar("SELECT ITP_SLDFLX FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = ?", {item.ITP_PRO_IDENTI}).toDouble(),
                item.ITP_SLDFLX, 1e-9);
    EXPECT_NEAR(desk.engine->totals.TotalFlex, item.ITP_SLDFLX, 1e-9);
}

TEST(FlexScreen, SuggestionsAndTheCloseRule)
{
    DemoDesk desk;
    OrderItem item = flexItem(desk);
    const OrderItem before = item;
    TfrmCadFlex screen(*desk.engine, item, 0, 0, nullptr);
    screen.setInteraction(&desk.ui);
    screen.show();
    // The minimum-adjustment button fills in the values SuggestFlex gives for the unchanged item.
    QTest::mouseClick(screen.btnAjusteMinimo, Qt::LeftButton);
    const FlexSuggestions s = SuggestFlex(before);
    EXPECT_NEAR(screen.unitValue(), s.minimum.unit, 1e-9);
    EXPECT_EQ(screen.edtUnitarioImposto->text(), TfrmCadFlex::money(s.minimum.unitWithTax));
    // Typing the unit value with tax gives the percentage and the total.
    const double typed = std::round(FlexReference(before) * 105) / 100 + 0.30;
    screen.edtUnitarioImposto->clear();
    QTest::keyClicks(screen.edtUnitarioImposto, TfrmCadFlex::money(typed));
    OrderItem three = before;
    three.ITP_QTDPED = 3;
    // ConvertFlexInput, at the screen's quantity of 3, gives the percent, unit and total the
    // screen should show.
    const FlexInput in = ConvertFlexInput(three, FlexMode::UnitWithTax, typed);
    EXPECT_EQ(screen.edtPercentual->text(), TfrmCadFlex::money(in.percent));
    EXPECT_NEAR(screen.unitValue(), in.unit, 1e-9);
    EXPECT_NEAR(screen.totalWithTax(), in.unitWithTax * 3, 1e-9);
    // Closing the window is refused with a warning; only OK or Cancel close it, and Cancel leaves
    // the item as it was.
    screen.close();
    EXPECT_TRUE(screen.isVisible());
    EXPECT_EQ(desk.ui.warnings.value(0), "Utilize o botão OK/Cancelar!");
    QTest::mouseClick(screen.btnCancelar, Qt::LeftButton);
    EXPECT_FALSE(screen.isVisible());
    EXPECT_DOUBLE_EQ(item.ITP_VLRFAT, before.ITP_VLRFAT);
}
