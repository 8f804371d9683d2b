// The order screen driven from the keyboard on the demo data.
#include "DemoDesk.h"
#include "common/Clock.h"
#include "order_entry/OrderGrids.h"
#include "order_entry/UCadPedido.h"
#include "screens/UInfoDet.h"
#include "support/TimerDriver.h"
#include "order_entry/UCadObsNot.h"
#include "order_entry/UCadPedido2.h"
#include "order_entry/UPesqProdut.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QScreen>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

// Texts read as texts in failures.
void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

using namespace vesk;

namespace {

// Formats money as the screen shows it, in Brazilian Portuguese with two decimals: 1234.5 gives
// "1.234,50".
QString money(double v)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2);
}

/// A new order of the first demo store on the screen, shown and focused as
/// a person finds it.
struct OrderDesk {
    // With no number, a new PEDIDO order of store 1 is created and opened; with a number, that
    // stored order is opened as it stands.
    explicit OrderDesk(const QString &number = QString())
    {
        if (number.isEmpty()) {
            desk.engine->OrderMode = QStringLiteral("PEDIDO");
            desk.engine->CreateOrder(1);
        }
        open(number.isEmpty() ? desk.engine->qryPedido.PED_PEDPAL : number);
    }
    // The new screen is built before the assignment destroys the previous one, so open can reopen
    // an order within the same desk.
    void open(const QString &number)
    {
        screen = std::make_unique<TfrmCadPedido>(*desk.dm, *desk.engine, desk.ui, number, QStringLiteral("PEDIDO"), false);
        screen->show();
        // The screen is made the active window and pending events are run, so key presses and
        // focus land on it as a person's would.
        QApplication::setActiveWindow(screen.get());
        QApplication::processEvents();
    }
    /// The first product-list row whose product is available.
    int availableRow(int from = 0) const
    {
        // Returns the first row at or after `from` whose situation image index is 0, or -1 when no
        // such row is left.
        const QAbstractItemModel *m = screen->grdProdut->model();
        for (int r = from; r < m->rowCount(); ++r)
            if (m->index(r, ColSituationImage).data(ImageIndexRole).toInt() == 0)
                return r;
        return -1;
    }
    void key(QWidget *w, Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(w, k, m); }
    // Binds the screen's order number as the only parameter, so the SQL must have exactly one
    // placeholder.
    QVariant scalar(const QString &sql) { return desk.scalar(sql, {screen->orderNumber()}); }

    // desk is declared before screen, so the screen, which works on the desk's data module, engine
    // and ui, is destroyed first.
    test::DemoDesk desk;
    std::unique_ptr<TfrmCadPedido> screen;
};

} // namespace

TEST(OrderScreen, AQuantityHasAtMostFourDigitsAndPostingItChangesTheTotals)
{
    OrderDesk o;
    TfrmCadPedido &s = *o.screen;
    // A valid order without items opens on the typing tab.
    ASSERT_EQ(s.pgcpedido->currentWidget(), s.tbsdigit);
    EXPECT_EQ(s.windowTitle().right(14), "(frmCadPedido)");
    // A row whose product can take a quantity; the grid gets focus on its quantity cell.
    const int row = o.availableRow();
    ASSERT_GE(row, 0);
    s.grdProdut->setFocus();
    s.grdProdut->setCurrentIndex(s.grdProdut->model()->index(row, ColQuantity));
    const QModelIndex cell = s.grdProdut->model()->index(row, ColQuantity);

    // Six digits typed, four kept as "1234", still pending because Return has not been pressed.
    QTest::keyClicks(s.grdProdut, "123456");
    EXPECT_EQ(cell.data().toString(), "1234");
    EXPECT_TRUE(cell.data(PendingRole).toBool());
    o.key(s.grdProdut, Qt::Key_Escape);
    // Escape empties the pending cell.
    EXPECT_EQ(cell.data().toString(), "");
    EXPECT_TRUE(s.isVisible()); // Esc dropped the typing, not the window

    QTest::keyClicks(s.grdProdut, "12");
    // Return posts 12: one item, a positive net total shown in money form, one item line and 12
    // units on the footer, and 12 stored in TPD_ITEPED.
    o.key(s.grdProdut, Qt::Key_Return);
    ASSERT_EQ(o.desk.engine->qryItePed.size(), 1u) << o.desk.ui.warnings.join('|').toStdString();
    const OrderItem &item = o.desk.engine->qryItePed.front();
    EXPECT_EQ(item.ITP_QTDPED, 12);
    EXPECT_GT(o.desk.engine->totals.TotalNet, 0);
    EXPECT_EQ(s.dbTotLiq->text(), money(o.desk.engine->totals.TotalNet));
    EXPECT_EQ(s.dbQtdIte->text(), "1");
    EXPECT_EQ(s.dbQtdPed->text(), "12");
    EXPECT_EQ(s.lblQtdProdEncontrado->text().right(24), "produto(s) encontrado(s)");
    // Saved: on to the next row; the bought row is bold and shows its total.
    EXPECT_EQ(s.grdProdut->currentIndex().row(), row + 1);
    EXPECT_EQ(cell.data().toString(), "12");
    EXPECT_TRUE(cell.data(Qt::FontRole).value<QFont>().bold());
    // The row's total column shows the item's net price times 12.
    EXPECT_EQ(s.grdProdut->model()->index(row, ColTotal).data().toString(), money(item.ITP_VLRLIQ * 12));
    EXPECT_EQ(o.scalar("SELECT ITP_QTDPED FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?").toInt(), 12);

    // Delete in the quantity column takes the product out of the order.
    s.grdProdut->setCurrentIndex(cell);
    // Delete on the quantity cell removes the only item, so the total shows money(0), "0,00".
    o.key(s.grdProdut, Qt::Key_Delete);
    EXPECT_TRUE(o.desk.engine->qryItePed.empty());
    EXPECT_EQ(s.dbTotLiq->text(), money(0));
}

TEST(OrderScreen, TheKeyboardMovesBetweenTheGridsAndTypesItemsByCode)
{
    OrderDesk o;
    TfrmCadPedido &s = *o.screen;
    const int row = o.availableRow();
    // other is the next available row after row; its code is later typed on the item grid.
    const int other = o.availableRow(row + 1);
    ASSERT_GE(other, 0);
    const QString otherCode = s.grdProdut->model()->index(other, ColCode).data().toString();
    s.grdProdut->setFocus();
    s.grdProdut->setCurrentIndex(s.grdProdut->model()->index(row, ColQuantity));
    QTest::keyClicks(s.grdProdut, "5");
    o.key(s.grdProdut, Qt::Key_Return);

    // F3: the item tab, on the quantity column of the item.
    o.key(s.grdProdut, Qt::Key_F3);
    ASSERT_EQ(s.pgcpedido->currentWidget(), s.tbspedido);
    EXPECT_EQ(s.lblQtdProdEncontrado->text(), "1 produto(s) comprado(s)");
    QTableView *items = s.grdItePed;
    items->setFocus();
    ASSERT_EQ(items->model()->rowCount(), 1);
    items->setCurrentIndex(items->model()->index(0, ColCode));
    // After the test sets the code column, the screen moves the current cell to the quantity
    // column; QTRY waits for that move.
    QTRY_COMPARE(items->currentIndex().column(), int(ColQuantity));

    // A new quantity on the item.
    QTest::keyClicks(items, "7");
    o.key(items, Qt::Key_Return);
    EXPECT_EQ(o.desk.engine->qryItePed.front().ITP_QTDPED, 7);

    // Insert, a code, Enter, a quantity, Enter: a second item.
    o.key(items, Qt::Key_Insert);
    ASSERT_EQ(items->model()->rowCount(), 2);
    // The new blank row starts on the code column and shows the code hint.
    EXPECT_EQ(items->currentIndex().column(), int(ColCode));
    EXPECT_EQ(s.lblHint->text(), " Informe o código do produto");
    QTest::keyClicks(items, otherCode);
    // Return after a known code moves to the quantity column; Return after 3 posts the second
    // item.
    o.key(items, Qt::Key_Return);
    EXPECT_EQ(items->currentIndex().column(), int(ColQuantity));
    QTest::keyClicks(items, "3");
    o.key(items, Qt::Key_Return);
    ASSERT_EQ(o.desk.engine->qryItePed.size(), 2u) << o.desk.ui.warnings.join('|').toStdString();
    EXPECT_EQ(s.dbQtdIte->text(), "2");

    // Insert then Esc leaves nothing behind; Up on a blank new row too.
    o.key(items, Qt::Key_Insert);
    QTest::keyClicks(items, "99");
    // Escape drops a half-typed new row, and Up from a blank new row drops it too; the row count
    // stays 2 each time.
    o.key(items, Qt::Key_Escape);
    EXPECT_EQ(items->model()->rowCount(), 2);
    o.key(items, Qt::Key_Insert);
    o.key(items, Qt::Key_Up);
    EXPECT_EQ(items->model()->rowCount(), 2);

    // An unknown code typed after Insert is dropped with its reason.
    o.key(items, Qt::Key_Insert);
    QTest::keyClicks(items, "4040404");
    // Return on an unknown code drops the row and warns, naming the code typed.
    o.key(items, Qt::Key_Return);
    EXPECT_EQ(items->model()->rowCount(), 2);
    EXPECT_EQ(o.desk.ui.warnings.value(o.desk.ui.warnings.size() - 1), "Produto 4040404 não encontrado");

    // F4: back to typing, where the list holds the items' quantities.
    o.key(items, Qt::Key_F4);
    ASSERT_EQ(s.pgcpedido->currentWidget(), s.tbsdigit);
    // Back on the list, each product's row shows its item's quantity: 7 after the edit, and 3 for
    // the product added by code.
    EXPECT_EQ(s.grdProdut->model()->index(row, ColQuantity).data().toString(), "7");
    EXPECT_EQ(s.grdProdut->model()->index(other, ColQuantity).data().toString(), "3");
    EXPECT_TRUE(o.desk.ui.errors.isEmpty()) << o.desk.ui.errors.join('|').toStdString();
}

TEST(OrderScreen, F12ClosesTheOrderAndTheScreenAndAClosedOrderReopensWithF12)
{
    OrderDesk o;
    TfrmCadPedido &s = *o.screen;
    const int row = o.availableRow();
    s.grdProdut->setFocus();
    s.grdProdut->setCurrentIndex(s.grdProdut->model()->index(row, ColQuantity));
    // Enough to pass the demo's minimums.
    QTest::keyClicks(s.grdProdut, "900");
    // 900 units is the quantity the test relies on to pass the demo's minimums.
    o.key(s.grdProdut, Qt::Key_Return);
    ASSERT_EQ(o.desk.engine->qryItePed.size(), 1u);
    // On an open order, the button offers to close it.
    EXPECT_EQ(s.btnFechaPedido->text(), "Fechar Pedido <F12>");
    const QString number = s.orderNumber();

    // F12 closes the order: the screen is accepted and hidden, the global flag is set, the stored
    // status becomes "2" and the engine's OrderMode is emptied.
    o.key(s.grdProdut, Qt::Key_F12);
    EXPECT_FALSE(s.isVisible());
    EXPECT_EQ(s.result(), QDialog::Accepted);
    EXPECT_TRUE(o.desk.dm->global().OrderClosedFromScreen);
    EXPECT_EQ(o.scalar("SELECT PED_STATUS FROM TPD_PEDIDO WHERE PED_PEDPAL = ?").toString(), "2")
        << o.desk.ui.warnings.join('|').toStdString();
    EXPECT_TRUE(o.desk.engine->OrderMode.isEmpty());

    // Opened again: the button reopens it, and then closes it again.
    o.open(number);
    TfrmCadPedido &again = *o.screen;
    EXPECT_EQ(again.pgcpedido->currentWidget(), again.tbspedido);
    EXPECT_EQ(again.btnFechaPedido->text(), "Abrir pedido <F12>");
    EXPECT_EQ(again.btnFechaPedido->toolTip(), "Libera pedido para edição");
    // The key goes to whatever widget has focus. F12 sets the status back to "0" and leaves the
    // screen open.
    o.key(QApplication::focusWidget(), Qt::Key_F12);
    EXPECT_EQ(o.scalar("SELECT PED_STATUS FROM TPD_PEDIDO WHERE PED_PEDPAL = ?").toString(), "0");
    EXPECT_EQ(again.btnFechaPedido->text(), "Fechar Pedido <F12>");
    EXPECT_TRUE(again.isVisible());
}

// Another station closed the order while it was on this screen: F12 does
// not close it again, says why, and the screen shows the order as stored,
// its button now the one that reopens it.
TEST(OrderScreen, F12OnAnOrderClosedElsewhereSaysSoAndShowsItClosed)
{
    OrderDesk o;
    TfrmCadPedido &s = *o.screen;
    s.grdProdut->setFocus();
    s.grdProdut->setCurrentIndex(s.grdProdut->model()->index(o.availableRow(), ColQuantity));
    QTest::keyClicks(s.grdProdut, "900");
    o.key(s.grdProdut, Qt::Key_Return);
    ASSERT_EQ(o.desk.engine->qryItePed.size(), 1u);
    const QString number = s.orderNumber();
    // A direct update plays the other station, storing status "2" and a net total of 77 that this
    // screen never computed.
    o.desk.exec("UPDATE TPD_PEDIDO SET PED_STATUS = '2', PED_TOTLIQ = 77 WHERE PED_PEDPAL = ?", {number});

    // F12 reports exactly one error and leaves the screen open with the flag unset. The stored 77
    // shows that nothing was written over the order.
    o.key(s.grdProdut, Qt::Key_F12);
    ASSERT_EQ(o.desk.ui.errors.size(), 1);
    EXPECT_EQ(o.desk.ui.errors.first(),
              "Erro ao fechar pedido. (Pedido " + number + " já está fechado (situação 2); nada foi alterado.)");
    EXPECT_TRUE(s.isVisible());
    EXPECT_FALSE(o.desk.dm->global().OrderClosedFromScreen);
    EXPECT_DOUBLE_EQ(o.scalar("SELECT PED_TOTLIQ FROM TPD_PEDIDO WHERE PED_PEDPAL = ?").toDouble(), 77);
    // The screen now shows the order as closed, so its button offers to reopen it.
    EXPECT_EQ(s.btnFechaPedido->text(), "Abrir pedido <F12>");
}

TEST(OrderScreen, AnInvalidOrderOpensTheHeaderDialogAndRefusesTyping)
{
    test::DemoDesk desk;
    // Sets the control row for CTR_CODCLI '10007' to unit 99 before any order exists.
    desk.exec("UPDATE TPD_CONTRO SET CTR_UNI_IDENTI = 99 WHERE CTR_CODCLI = '10007'");
    // One store to buy for: the screen takes it and creates the order,
    // which the store's defaults leave invalid.
    const std::vector<StoreListRow> all = desk.dm->qryClient;
    // The client list keeps its first row plus store 1's row.
    desk.dm->qryClient = {all[0]};
    for (const StoreListRow &store : all)
        if (store.CLI_IDENTI == 1)
            desk.dm->qryClient.push_back(store);
    desk.engine->OrderMode = "PEDIDO";
    // An empty number makes the screen create the order itself. The screen must not abort, and the
    // order it creates has PED_VALIDO "N".
    TfrmCadPedido s(*desk.dm, *desk.engine, desk.ui, QString(), "PEDIDO", false);
    ASSERT_FALSE(s.aborted());
    ASSERT_EQ(desk.engine->qryPedido.PED_VALIDO, "N");
    bool asked = false;
    // The person closes the header dialog without choosing.
    QTimer watch;
    // Rejects the header dialog as soon as it is modal, after checking that its invalid-order
    // panel is visible.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *dialog = qobject_cast<TfrmCadPedido2 *>(QApplication::activeModalWidget())) {
            asked = true;
            EXPECT_TRUE(dialog->pnlPedInvalido->isVisible());
            dialog->reject();
        }
    });
    watch.start(20);
    s.show();
    QApplication::setActiveWindow(&s);
    EXPECT_EQ(s.pgcpedido->currentWidget(), s.tbspedido);
    // After show, the screen stays on the item tab with its Timer running; the header dialog is
    // waited for up to 3 s.
    EXPECT_TRUE(s.Timer->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(asked, 3000);
    watch.stop();

    // Without a header the typing tab stays closed.
    QTest::keyClick(s.grdItePed, Qt::Key_F4);
    // F4 is refused, and the warning below gives the reason.
    EXPECT_EQ(s.pgcpedido->currentWidget(), s.tbspedido);
    ASSERT_FALSE(desk.ui.warnings.isEmpty());
    EXPECT_EQ(desk.ui.warnings.last(), "Escolha a unidade, tipo de pedido e condição de pagamento  para iniciar a digitação.\n"
                                       "Entre em contato com o suporte caso tenha algum problema.");
    // Nor can it be closed.
    QTest::keyClick(s.grdItePed, Qt::Key_F12);
    EXPECT_EQ(desk.ui.warnings.last(), "Escolha a unidade, tipo de pedido e condição de pagamento para fechar o pedido");
    EXPECT_TRUE(s.isVisible());
}

TEST(OrderScreen, TheSearchWaitsForTheDelayOnTheClockAndReportsAnUnknownBarcode)
{
    // The fixed clock moves only through advance, so the test decides when the search delay has
    // passed.
    Clock::Fixed clock(QDateTime::currentDateTime());
    OrderDesk o;
    TfrmCadPedido &s = *o.screen;
    // With a delay of 400, the ticks below expect no search before an advance and a search after
    // advance(1).
    o.desk.dm->global().SearchDelayMs = 400;
    const QAbstractItemModel *m = s.grdProdut->model();
    ASSERT_GT(m->rowCount(), 40);
    // A description far down the list, typed as its first four letters.
    int target = 40;
    // Picks the first row from 40 on whose description starts with four characters, the first a
    // letter, that begin no earlier row's description. The first match for that prefix is then the
    // target row.
    QString prefix;
    for (; target < m->rowCount(); ++target) {
        prefix = m->index(target, ColDescription).data().toString().left(4).toUpper();
        bool earlier = false;
        for (int r = 0; r < target && !earlier; ++r)
            earlier = m->index(r, ColDescription).data().toString().toUpper().startsWith(prefix);
        if (!earlier && prefix.size() == 4 && prefix.at(0).isLetter())
            break;
    }
    ASSERT_LT(target, m->rowCount());
    s.grdProdut->setFocus();
    s.grdProdut->setCurrentIndex(m->index(0, ColQuantity));

    // Two characters never search.
    QTest::keyClicks(s.grdProdut, prefix.left(2));
    EXPECT_EQ(s.edtProcur->text(), prefix.left(2));
    // Even after the clock moves, a tick with two characters leaves the timer stopped.
    clock.advance(5);
    s.TimerTick();
    EXPECT_FALSE(s.Timer->isActive());

    // Letters typed on the grid go to the search box; the search waits.
    QTest::keyClicks(s.grdProdut, prefix.mid(2));
    EXPECT_EQ(s.edtProcur->text(), prefix);
    EXPECT_TRUE(s.Timer->isActive());
    // A tick before the clock moves keeps the timer running and the row unchanged. After
    // advance(1), the tick runs the search, stops the timer and lands on the target's quantity
    // cell.
    s.TimerTick();
    EXPECT_EQ(s.grdProdut->currentIndex().row(), 0);
    EXPECT_TRUE(s.Timer->isActive());
    clock.advance(1);
    s.TimerTick();
    EXPECT_FALSE(s.Timer->isActive());
    EXPECT_EQ(s.grdProdut->currentIndex().row(), target);
    EXPECT_EQ(s.grdProdut->currentIndex().column(), int(ColQuantity));

    // A barcode nobody has.
    s.edtProcur->setText("7890000000001");
    clock.advance(1);
    s.TimerTick();
    EXPECT_EQ(s.lblHint->text(), " '7890000000001' não encontrado. Repita a busca utilizando menos caracteres");
    EXPECT_EQ(s.grdProdut->currentIndex().row(), target);
    // A known one finds its product.
    const QString barcode = o.desk.scalar("SELECT BAR_CODBAR FROM TPD_CODBAR ORDER BY BAR_PRO_IDENTI DESC LIMIT 1").toString();
    const int product = o.desk.scalar("SELECT BAR_PRO_IDENTI FROM TPD_CODBAR WHERE BAR_CODBAR = ?", {barcode}).toInt();
    if (barcode.size() > 11) {
        s.edtProcur->setText(barcode);
        clock.advance(1);
        s.TimerTick();
        EXPECT_EQ(s.grdProdut->currentIndex().data(ProductIdRole).toInt(), product);
    }

    // Smart search keeps only what contains the text; clearing the box
    // brings the whole list back.
    const int all = m->rowCount();
    // Turning on smart search makes the list a search result with fewer rows than before but at
    // least one; emptying the box restores every row.
    s.chkPesquisaInteligente->click();
    s.edtProcur->setText(prefix);
    clock.advance(1);
    s.TimerTick();
    EXPECT_TRUE(s.listIsSearchResult());
    EXPECT_LT(m->rowCount(), all);
    EXPECT_GE(m->rowCount(), 1);
    s.edtProcur->clear();
    clock.advance(1);
    s.TimerTick();
    EXPECT_FALSE(s.listIsSearchResult());
    EXPECT_EQ(m->rowCount(), all);
}

TEST(OrderScreen, F2ShowsOnlyThePromotionAndAgainTheWholeList)
{
    test::DemoDesk desk;
    // The demo's promotions become filterable.
    desk.exec("UPDATE TPD_METDES SET MDE_FILTRA = 'S' WHERE MDE_TIPMET = 'P'");
    // Counts product rows of 'P' goals. With none, or with the engine not offering the filter, the
    // test is skipped after the screen is shown.
    const int promoted = desk.scalar("SELECT COUNT(*) FROM TPD_METPRO JOIN TPD_METDES ON MDE_IDENTI = MPR_MDE_IDENTI "
                                     "WHERE MDE_TIPMET = 'P'").toInt();
    desk.engine->OrderMode = "PEDIDO";
    desk.engine->CreateOrder(1);
    TfrmCadPedido s(*desk.dm, *desk.engine, desk.ui, desk.engine->qryPedido.PED_PEDPAL, "PEDIDO", false);
    s.show();
    QApplication::setActiveWindow(&s);
    if (promoted == 0 || !desk.engine->PromotionFilterAvailable)
        GTEST_SKIP() << "the demo data has no promotion list";
    EXPECT_FALSE(s.btnFiltro->isHidden());
    EXPECT_EQ(s.btnFiltro->toolTip(), "Clique para filtrar os produtos em promoção.");
    const int all = s.grdProdut->model()->rowCount();
    s.grdProdut->setFocus();
    // F2 checks the filter button, narrows the list, changes the tool tip and shows the count with
    // Brazilian grouping; F2 again restores every row and unchecks the button.
    QTest::keyClick(s.grdProdut, Qt::Key_F2);
    const int shown = s.grdProdut->model()->rowCount();
    EXPECT_GT(shown, 0);
    EXPECT_LT(shown, all);
    EXPECT_TRUE(s.btnFiltro->isChecked());
    EXPECT_EQ(s.btnFiltro->toolTip(), "Clique aqui para desfazer o filtro.");
    EXPECT_EQ(s.lblQtdProdEncontrado->text(), QLocale(QLocale::Portuguese, QLocale::Brazil).toString(shown)
                                                  + " produto(s) encontrado(s)");
    QTest::keyClick(s.grdProdut, Qt::Key_F2);
    EXPECT_EQ(s.grdProdut->model()->rowCount(), all);
    EXPECT_FALSE(s.btnFiltro->isChecked());
}

TEST(OrderScreen, TheOptionAndSimilarFiltersNarrowTheListAndF8UndoesIt)
{
    test::DemoDesk desk;
    // The installation filters by the controlled-substance class and finds
    // similar products by maker.
    desk.exec("INSERT INTO TPD_DETPAR (CPA_CPA_IDENTI, DPA_IDENTI, DPA_DESRED, DPA_DESCRI) "
              "VALUES ('OPC_FILTRO', '0', 'PRO_SIGPOR', 'Portaria')");
    desk.exec("INSERT INTO TPD_DETPAR (CPA_CPA_IDENTI, DPA_IDENTI, DPA_DESCRI, DPA_PARCH1) "
              "VALUES ('OPC_FILSIM', '0', 'Similares', 'PRO_FOR_IDENTI')");
    // Reference data is reloaded after the inserts, so the engine sees both options before the
    // order and the screen are created.
    desk.engine->LoadReferenceData(true);
    desk.engine->OrderMode = "PEDIDO";
    desk.engine->CreateOrder(1);
    TfrmCadPedido s(*desk.dm, *desk.engine, desk.ui, desk.engine->qryPedido.PED_PEDPAL, "PEDIDO", false);
    s.show();
    QApplication::setActiveWindow(&s);
    ASSERT_TRUE(s.cbxCampoFiltro->isVisible());
    // The caption comes from the inserted option's DPA_DESCRI.
    EXPECT_EQ(s.lblCaptionFiltro->text(), "Portaria");
    const QAbstractItemModel *m = s.grdProdut->model();
    const int all = m->rowCount();
    const int controlled = s.cbxCampoFiltro->findText("C1");
    ASSERT_GT(controlled, 0) << s.cbxCampoFiltro->count();
    // In Qt, setCurrentIndex does not emit activated, so the signal is emitted by hand as a user's
    // choice would emit it.
    s.cbxCampoFiltro->setCurrentIndex(controlled);
    emit s.cbxCampoFiltro->activated(controlled);
    ASSERT_GT(m->rowCount(), 0);
    EXPECT_LT(m->rowCount(), all);
    // Every row left by "C1" shows controlled image index 3; choosing combo entry 0 restores all
    // rows.
    for (int r = 0; r < m->rowCount(); ++r)
        EXPECT_EQ(m->index(r, ColControlledImage).data(ImageIndexRole).toInt(), 3);
    s.cbxCampoFiltro->setCurrentIndex(0);
    emit s.cbxCampoFiltro->activated(0);
    EXPECT_EQ(m->rowCount(), all);

    // F8 on a row: its maker's products only; F8 again: all of them.
    EXPECT_EQ(s.lblFiltroSimilar->text(), "Filtro Similares <F8>");
    s.grdProdut->setFocus();
    s.grdProdut->setCurrentIndex(m->index(5, ColQuantity));
    // Grid rows map to cache records through visibleRows(), so row 5's maker is read from the
    // record at visibleRows()[5].
    const int maker = desk.engine->qryItePedCache()->record(desk.engine->qryItePedCache()->visibleRows()[5]).ITP_FOR_IDENTI;
    // F8 keeps only that maker's rows, changes the caption and disables the option combo; F8 again
    // restores both.
    QTest::keyClick(s.grdProdut, Qt::Key_F8);
    EXPECT_EQ(s.lblFiltroSimilar->text(), "Desfazer filtro <F8>");
    EXPECT_FALSE(s.cbxCampoFiltro->isEnabled());
    ASSERT_GT(m->rowCount(), 0);
    EXPECT_LT(m->rowCount(), all);
    for (int r = 0; r < m->rowCount(); ++r)
        EXPECT_EQ(desk.engine->qryItePedCache()->record(desk.engine->qryItePedCache()->visibleRows()[size_t(r)]).ITP_FOR_IDENTI, maker);
    QTest::keyClick(s.grdProdut, Qt::Key_F8);
    EXPECT_EQ(m->rowCount(), all);
    EXPECT_TRUE(s.cbxCampoFiltro->isEnabled());
}

TEST(OrderScreen, SeparatedInactiveItemsAreOpenedWhenTheCurrentOrderIsLeft)
{
    test::DemoDesk desk;
    desk.engine->OrderMode = "PEDIDO";
    desk.engine->CreateOrder(1);
    const QString number = desk.engine->qryPedido.PED_PEDPAL;
    // Three items of 5 units each are posted and the order is saved, so reopening reads them back.
    for (const char *code : {"100045", "100435", "100210"}) {
        ASSERT_TRUE(desk.engine->InsertItem());
        ASSERT_TRUE(desk.engine->SetItemCode(code) && desk.engine->SetItemQuantity(5) && desk.engine->PostItem()) << code;
    }
    desk.engine->SaveOrDiscardOrder();
    // One product is no longer sold in any unit: opened again, its item is
    // inactive.
    desk.exec("UPDATE TPD_PRODUT SET PRO_SITPRO = 'S;S;S;S;S;S;S;S;S;S' WHERE PRO_CODEXT = '100435'");
    // Reloaded so the engine sees the changed PRO_SITPRO before the screen opens the order.
    desk.engine->LoadReferenceData(true);
    TfrmCadPedido s(*desk.dm, *desk.engine, desk.ui, number, "PEDIDO", false);
    s.show();
    QApplication::setActiveWindow(&s);
    const int inactive = desk.scalar("SELECT PRO_IDENTI FROM TPD_PRODUT WHERE PRO_CODEXT = '100435'").toInt();
    ASSERT_EQ(desk.engine->findItem(inactive)->ITP_SITPRO, "S");
    // The inactive item's description is drawn in grey, C0C0C0.
    EXPECT_EQ(s.itemModel()->index(s.itemModel()->rowOfProduct(inactive), ColDescription).data(Qt::ForegroundRole).value<QColor>(), QColor(0xC0, 0xC0, 0xC0));

    // Separating moves the inactive item into one new order listed in nextOrders, warns with that
    // order's number and leaves 2 items here.
    s.SeparaInativos();
    ASSERT_EQ(s.nextOrders().size(), 1) << desk.ui.errors.join('|').toStdString();
    const QString separated = s.nextOrders().first();
    EXPECT_EQ(desk.ui.warnings.last(), "Os itens inativos foram separados para o pedido " + separated + ".\n"
              "Ao final do pedido atual você será direcionado a esse novo pedido para tentar faturar os itens separados.");
    EXPECT_EQ(desk.engine->qryItePed.size(), 2u);

    // Leaving the order opens the separated one in the same window.
    QTest::keyClick(s.grdItePed, Qt::Key_Escape);
    EXPECT_TRUE(s.isVisible());
    EXPECT_EQ(s.orderNumber(), separated);
    EXPECT_EQ(s.pnlPedido->dbPedPal->text(), separated);
    EXPECT_TRUE(s.pnlPedido->lblSeparado->isVisible());
    EXPECT_EQ(desk.ui.warnings.last(), "Este pedido é o resultado da separação dos itens inativos, por favor, tente alterar a "
                                       "unidade, o tipo de pedido ou a condição de venda para faturar os itens inativos.");
    EXPECT_EQ(desk.engine->qryItePed.size(), 1u);
    // Leaving it closes the window.
    s.reject();
    EXPECT_FALSE(s.isVisible());
}

TEST(OrderScreen, ASentOrderIgnoresTheKeyTable)
{
    OrderDesk o;
    const int row = o.availableRow();
    TfrmCadPedido &first = *o.screen;
    first.grdProdut->setFocus();
    first.grdProdut->setCurrentIndex(first.grdProdut->model()->index(row, ColQuantity));
    QTest::keyClicks(first.grdProdut, "4");
    o.key(first.grdProdut, Qt::Key_Return);
    const QString number = first.orderNumber();
    // The first screen is closed before the status changes under it.
    first.reject();
    // Status '3' is written straight to the database.
    o.desk.exec("UPDATE TPD_PEDIDO SET PED_STATUS = '3' WHERE PED_PEDPAL = ?", {number});
    // The engine reads the order again instead of keeping the one it had.
    o.desk.engine->CreateOrder(1);
    o.desk.engine->SaveOrDiscardOrder();
    o.open(number);
    TfrmCadPedido &s = *o.screen;
    // The reopened order shows the resend caption with the button disabled, and its only item
    // shows situation image index 7.
    EXPECT_EQ(s.btnFechaPedido->text(), "Reenviar pedido <F12>");
    EXPECT_FALSE(s.btnFechaPedido->isEnabled());
    QTableView *items = s.grdItePed;
    items->setFocus();
    ASSERT_EQ(items->model()->rowCount(), 1);
    EXPECT_EQ(items->model()->index(0, ColSituationImage).data(ImageIndexRole).toInt(), 7);
    bool dialogShown = false;
    // A single check at 50 ms closes a modal window if one is active and records it; the
    // qWait(100) below gives that check time to run.
    QTimer::singleShot(50, [&] {
        if (QWidget *w = QApplication::activeModalWidget()) {
            dialogShown = true;
            w->close();
        }
    });
    // Function keys, Insert, Delete and a digit: none may open a dialog or change the tab, the
    // status or the item count.
    for (Qt::Key k : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F4, Qt::Key_F12, Qt::Key_Insert, Qt::Key_Delete, Qt::Key_9})
        o.key(items, k);
    QTest::qWait(100);
    EXPECT_FALSE(dialogShown);
    EXPECT_EQ(s.pgcpedido->currentWidget(), s.tbspedido);
    EXPECT_EQ(o.desk.scalar("SELECT PED_STATUS FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {number}).toString(), "3");
    EXPECT_EQ(o.desk.scalar("SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?", {number}).toInt(), 1);
}

TEST(OrderScreen, TheMarqueeSpellsEachMessageAndMovesToTheNext)
{
    test::DemoDesk desk;
    // Only the two inserted type-'3' messages are left; the marquee is expected to spell A's text
    // first, then B's.
    desk.exec("DELETE FROM TPD_ADMMES WHERE MES_TIPMES = '3'");
    desk.exec("INSERT INTO TPD_ADMMES (MES_TIPMES, MES_TITULO, MES_DESCRI, MES_DATINI) VALUES ('3', 'A', 'OI\r\nJA', '2000-01-01 00:00:00')");
    desk.exec("INSERT INTO TPD_ADMMES (MES_TIPMES, MES_TITULO, MES_DESCRI, MES_DATINI) VALUES ('3', 'B', 'FIM', '2000-01-02 00:00:00')");
    desk.engine->CreateOrder(1);
    TfrmCadPedido s(*desk.dm, *desk.engine, desk.ui, desk.engine->qryPedido.PED_PEDPAL, "PEDIDO", false);
    s.show();
    EXPECT_TRUE(s.pnlLetreiro->isVisible());
    EXPECT_TRUE(s.TimerLet->isActive());
    // Stopped so that every step comes only from the MarqueeTick calls below.
    s.TimerLet->stop();
    QStringList seen;
    for (int i = 0; i < 6; ++i) {
        s.MarqueeTick();
        seen << s.marqueeText();
    }
    // Line breaks read as blanks; once whole, two blanks a tick.
    EXPECT_EQ(seen, QStringList({"O", "OI", "OI ", "OI  ", "OI  J", "OI  JA"}));
    // The seventh tick, after the six characters, adds two blanks.
    s.MarqueeTick();
    EXPECT_EQ(s.marqueeText(), "OI  JA  ");
    // i from 7 to 218 is 212 ticks, making 219 in all, and the text is still there.
    for (int i = 7; i < 219; ++i)
        s.MarqueeTick();
    EXPECT_FALSE(s.marqueeText().isEmpty());
    s.MarqueeTick(); // the 220th tick: the next message starts
    EXPECT_EQ(s.marqueeText(), "");
    // After the 220th tick empties the text, the next tick starts spelling B's message with "F".
    s.MarqueeTick();
    EXPECT_EQ(s.marqueeText(), "F");
}

TEST(OrderScreen, F9WalksTheEnginesMessagesInTheDetailWindowAndMovesOnOnceByItself)
{
    test::DemoDesk desk;
    // Only the three inserted type-'4' messages remain. 'Vencida' gets an end date, and the walk
    // below is expected to skip it.
    desk.exec("DELETE FROM TPD_ADMMES WHERE MES_TIPMES = '4'");
    desk.exec("INSERT INTO TPD_ADMMES (MES_TIPMES, MES_TITULO, MES_DESCRI, MES_DATINI) VALUES "
              "('4', 'Entrega', 'Sem entrega no feriado', '2000-01-01 00:00:00'), "
              "('4', 'Prazo', 'Novo prazo de 42 dias', '2000-01-02 00:00:00'), "
              "('4', 'Vencida', 'Fora do prazo', '2000-01-03 00:00:00')");
    desk.exec("UPDATE TPD_ADMMES SET MES_DATFIM = '2000-02-01 00:00:00' WHERE MES_TITULO = 'Vencida'");
    desk.engine->CreateOrder(1);
    TfrmCadPedido s(*desk.dm, *desk.engine, desk.ui, desk.engine->qryPedido.PED_PEDPAL, "PEDIDO", false);
    s.show();
    ASSERT_TRUE(s.lblMsgPainel->isVisible());
    // F9 opens the detail window on the first message, and no warning box appears.
    QTest::keyClick(&s, Qt::Key_F9);
    TfrmInfoDet *w = s.messageWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(desk.ui.warnings.isEmpty()); // no joined message box
    EXPECT_EQ(w->lblTitulo->text(), "Entrega");
    EXPECT_TRUE(w->btnProximo->isVisible() && w->btnAnterior->isVisible());
    // 200 ms after showing it moves on once, then waits for "<" and ">".
    ASSERT_TRUE(test::elapse(w->tmrProximo));
    EXPECT_EQ(w->lblTitulo->text(), "Prazo");
    EXPECT_FALSE(w->tmrProximo->isActive());
    // From Prazo, ">" wraps to Entrega because Vencida is skipped; "<" from Entrega wraps back to
    // Prazo.
    w->btnProximo->click(); // the expired message is not walked: back to the first
    EXPECT_EQ(w->lblTitulo->text(), "Entrega");
    w->btnAnterior->click();
    EXPECT_EQ(w->memTexto->toPlainText(), "Novo prazo de 42 dias");
    // Inside the screen's reach: on screen.
    EXPECT_TRUE(w->screen()->availableGeometry().contains(w->frameGeometry()));
}

TEST(OrderScreen, F5ChangesTheHeaderF7ShowsTheProductAndAPreOrderWithoutKitsSaysSo)
{
    OrderDesk o;
    TfrmCadPedido &s = *o.screen;
    // The payment term the header dialog must change away from.
    const int before = o.desk.engine->qryPedido.PED_CPG_IDENTI;
    QString shownProduct;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *header = qobject_cast<TfrmCadPedido2 *>(modal)) {
            // Another payment term, confirmed.
            for (int i = 0; i < header->dbCpgIdenti->count(); ++i) {
                // Chooses the first positive term in the header combo that differs from the
                // current one, activates it by hand, and confirms the dialog.
                if (header->dbCpgIdenti->itemData(i).toInt() != before && header->dbCpgIdenti->itemData(i).toInt() > 0) {
                    header->dbCpgIdenti->setCurrentIndex(i);
                    emit header->dbCpgIdenti->activated(i);
                    break;
                }
            }
            header->Confirma();
        } else if (auto *details = qobject_cast<TfrmPesqProdut *>(modal)) {
            // The product dialog's caption is kept to compare with the row's code, then the dialog
            // is rejected.
            shownProduct = details->lblProduto->text();
            details->reject();
        }
    });
    watch.start(20);
    const int row = o.availableRow();
    s.grdProdut->setFocus();
    s.grdProdut->setCurrentIndex(s.grdProdut->model()->index(row, ColQuantity));
    o.key(s.grdProdut, Qt::Key_F5);
    // After F5, the order has the new term, shown in the header panel's code and description.
    EXPECT_NE(o.desk.engine->qryPedido.PED_CPG_IDENTI, before);
    EXPECT_EQ(s.pnlPedido->dbCpgIdenti->text(), o.desk.engine->qryPedido.PED_CPG_CODEXT);
    EXPECT_EQ(s.pnlPedido->dbPedCpgDescri->text(), o.desk.engine->qryPedido.PED_CPG_DESCRI);
    // Typing on an empty valid order stays on the typing tab.
    EXPECT_EQ(s.pgcpedido->currentWidget(), s.tbsdigit);

    s.grdProdut->setFocus();
    const QString code = s.grdProdut->currentIndex().siblingAtColumn(ColCode).data().toString();
    // F7 on the current row opens the product dialog, whose caption starts with the row's code
    // followed by " - ".
    o.key(s.grdProdut, Qt::Key_F7);
    EXPECT_TRUE(shownProduct.startsWith(code + " - ")) << shownProduct.toStdString();
    watch.stop();
    s.reject();

    // A pre-order asks for its kit; without the kit choice registered (the
    // main window's wiring registers it) the screen says so.
    o.desk.engine->OrderMode = "PREPEDIDO";
    o.desk.engine->CreateOrder(1);
    TfrmCadPedido pre(*o.desk.dm, *o.desk.engine, o.desk.ui, o.desk.engine->qryPedido.PED_PEDPAL, "PREPEDIDO", false);
    pre.show();
    EXPECT_EQ(pre.pgcpedido->currentWidget(), pre.tbspedido);
    QTRY_COMPARE(o.desk.ui.warnings.value(o.desk.ui.warnings.size() - 1),
                 QString("Esta função não está disponível nesta versão do sistema."));
    EXPECT_FALSE(pre.tmrKit->isActive());
}

TEST(OrderScreen, ANewHeaderOnAKitOrderClearsAllItsItemsOrNone)
{
    test::DemoDesk desk;
    TdmPedido &e = *desk.engine;
    e.OrderMode = "PEDIDO";
    e.CreateOrder(1);
    std::vector<int> products;
    // Takes the first two product ids below 400 that post as items; CancelItem runs after every
    // try so no item is left in edit.
    for (int id = 1; products.size() < 2 && id < 400; ++id) {
        const QString code = desk.scalar("SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_IDENTI = ?", {id}).toString();
        if (!code.isEmpty() && e.InsertItem() && e.SetItemCode(code) && e.SetItemQuantity(1) && e.PostItem())
            products.push_back(id);
        e.CancelItem();
    }
    ASSERT_EQ(products.size(), 2u);
    // The second item came from the shortage list, which cannot take it back.
    ASSERT_TRUE(e.EditItem(products[1]));
    // ITP_COMFAL is set to 5 on the second item. The triggers below then make every insert or
    // update of TPD_FALTAS abort with 'disco cheio'.
    e.editedItem()->ITP_COMFAL = 5;
    ASSERT_TRUE(e.PostItem());
    desk.exec("CREATE TRIGGER no_shortage BEFORE INSERT ON TPD_FALTAS BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    desk.exec("CREATE TRIGGER no_shortage2 BEFORE UPDATE ON TPD_FALTAS BEGIN SELECT RAISE(ABORT, 'disco cheio'); END");
    // A kit order, so that a new header empties it for the kit again.
    e.qryPedido.PED_KCB_IDENTI = desk.scalar("SELECT MIN(KCB_IDENTI) FROM TPD_KITCAB").toInt();
    ASSERT_GT(e.qryPedido.PED_KCB_IDENTI, 0);
    e.PostOrder();
    const QString number = e.qryPedido.PED_PEDPAL;

    TfrmCadPedido s(*desk.dm, e, desk.ui, number, "PEDIDO", false);
    s.show();
    QApplication::setActiveWindow(&s);
    QApplication::processEvents();
    const int before = e.qryPedido.PED_CPG_IDENTI;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *header = qobject_cast<TfrmCadPedido2 *>(QApplication::activeModalWidget())) {
            for (int i = 0; i < header->dbCpgIdenti->count(); ++i) {
                const int term = header->dbCpgIdenti->itemData(i).toInt();
                // Chooses the first positive term other than the current one and confirms the
                // dialog.
                if (term != e.qryPedido.PED_CPG_IDENTI && term > 0) {
                    header->dbCpgIdenti->setCurrentIndex(i);
                    emit header->dbCpgIdenti->activated(i);
                    break;
                }
            }
            header->Confirma();
        }
    });
    watch.start(20);
    QTest::keyClick(s.grdItePed, Qt::Key_F5);
    watch.stop();
    // The term changes anyway, but clearing the items fails: both items remain, the error carries
    // the trigger's message, and reapply returns false.
    ASSERT_NE(e.qryPedido.PED_CPG_IDENTI, before);
    // The second item could not go back: the first one stays with it, and
    // no kit is put over them.
    EXPECT_EQ(desk.scalar("SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?", {number}).toInt(), 2);
    EXPECT_EQ(e.qryItePed.size(), 2u);
    ASSERT_FALSE(desk.ui.errors.isEmpty());
    EXPECT_TRUE(desk.ui.errors.last().startsWith("Atenção - Erro ao apagar ítens do Pré-Pedido: ")
                && desk.ui.errors.last().contains("disco cheio"))
        << desk.ui.errors.last().toStdString();
    EXPECT_FALSE(e.kits().reapply());

    // The first F5 asked exactly one question.
    EXPECT_EQ(desk.ui.questions.size(), 1);
    // With the triggers gone, the second F5 clears every item from the database and from the
    // engine.
    desk.exec("DROP TRIGGER no_shortage");
    desk.exec("DROP TRIGGER no_shortage2");
    watch.start(20);
    QTest::keyClick(s.grdItePed, Qt::Key_F5);
    watch.stop();
    EXPECT_EQ(desk.scalar("SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?", {number}).toInt(), 0);
    EXPECT_TRUE(e.qryItePed.empty());
    s.reject();
}

TEST(OrderScreen, TheKitsMandatoryProductsKeepTheirQuantities)
{
    // The demo's third store bought kit 1 in this order; of its products,
    // 9 is mandatory in the kit and 62 is not.
    OrderDesk o("00000000007");
    // Kit rows added after the screen opened: product 9 is mandatory with 14, and product 62 is
    // not, with 10.
    o.desk.exec("INSERT INTO TPD_KITPRO (KPR_KCB_IDENTI, KPR_PRO_IDENTI, KPR_QTDPED, KPR_OBRIGA) VALUES (1, 9, 14, 'S'), (1, 62, 10, 'N')");
    TfrmCadPedido &s = *o.screen;
    QTableView *items = s.grdItePed;
    items->setFocus();
    ASSERT_EQ(o.desk.engine->qryPedido.PED_STATUS, "0"); // entering the grid reopened it
    const int mandatory = s.itemModel()->rowOfProduct(9);
    const int free = s.itemModel()->rowOfProduct(62);
    ASSERT_GE(mandatory, 0);
    ASSERT_GE(free, 0);
    items->setCurrentIndex(items->model()->index(mandatory, ColQuantity));
    QTest::keyClicks(items, "9");
    // Only the mandatory row refuses the digit; on the free row the digit stays pending and no
    // second error is added.
    EXPECT_EQ(o.desk.ui.errors.value(0), "Atenção, alteração de quantidade não permitida !");
    EXPECT_FALSE(items->model()->index(mandatory, ColQuantity).data(PendingRole).toBool());
    items->setCurrentIndex(items->model()->index(free, ColQuantity));
    QTest::keyClicks(items, "9");
    EXPECT_TRUE(items->model()->index(free, ColQuantity).data(PendingRole).toBool());
    EXPECT_EQ(o.desk.ui.errors.size(), 1);
}

TEST(OrderScreen, AClickOnTheNoteCaptionOpensTheNoteOnce)
{
    OrderDesk o;
    TfrmCadPedido &s = *o.screen;
    // "(?)" is shown before any note is saved.
    EXPECT_EQ(s.lblObsNot->text(), "Observação(?) <F6>");
    int opened = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto *note = qobject_cast<TfrmCadObsNot *>(QApplication::activeModalWidget())) {
            ++opened;
            note->dbObsNot->setPlainText("ENTREGAR CEDO");
            note->accept();
        }
    });
    watch.start(20);
    // One click opens the note dialog exactly once. The watch types a note and accepts it, and the
    // caption then shows "(*)".
    QTest::mouseClick(s.lblObsNot, Qt::LeftButton);
    QTest::qWait(100);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(s.lblObsNot->text(), "Observação(*) <F6>");
}

TEST(OrderScreen, QuantityTypingKeepsTheFirstFourDigits)
{
    struct Case {
        const char *typed;
        const char *shown;
    } cases[] = {{"7", "7"}, {"9999", "9999"}, {"123456", "1234"}, {"10000", "1000"}};
    for (const Case &c : cases) {
        // A fresh QuantityTyping for each case, so no digits carry over from the previous case.
        QuantityTyping t;
        QString shown;
        for (QChar d : QString::fromLatin1(c.typed))
            shown = t.digit(d);
        EXPECT_EQ(shown, c.shown) << c.typed;
    }
}
