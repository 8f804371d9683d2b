// The order screen fits a 1366×768 screen whatever its texts: the marquee,
// the store's and the supplier's names and the minimum never widen it.
#include "DemoDesk.h"
#include "common/Sql.h"
#include "database/UVeskConst.h"
#include "order_entry/OrderGrids.h"
#include "order_entry/UCadPedido.h"
#include "support/TimerDriver.h"

#include <QApplication>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

constexpr int kScreenWidth = 1366;

// The right edge of `w` in the window's coordinates.
int rightEdge(const QWidget &window, const QWidget *w)
{
    return w->mapTo(&window, QPoint(w->width(), 0)).x();
}

} // namespace

TEST(OrderScreenFit, TheWindowStaysWithinTheScreenAfterTheMarqueeTurnsOnEveryKindOfOrder)
{
    struct Case {
        const char *mode;
        bool buyShortages;
    } cases[] = {{"PEDIDO", false}, {"PREPEDIDO", false}, {"", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.buyShortages ? "shortage order" : c.mode);
        test::DemoDesk desk;
        OrderEntrySeams::chooseKit = [](QWidget *, TdmPedido &) { return true; }; // the kit is not what is measured
        // A long notice on top of the demo's own.
        desk.exec("INSERT INTO TPD_ADMMES (MES_TIPMES, MES_TITULO, MES_DESCRI, MES_DATINI) VALUES ('3', 'L', ?, "
                  "'2000-01-01 00:00:00')",
                  {QString("PROMOÇÃO DE VERÃO EM TODA A LINHA DE DERMOCOSMÉTICOS ").repeated(6)});
        // The demo's longest store name (among the stores this kind of order may use).
        const QString mode = QString::fromLatin1(c.mode);
        const int store = desk.scalar(mode == "PREPEDIDO"
                                          ? "SELECT CLI_IDENTI FROM TPD_CLIENT JOIN TPD_KITCLI ON KCL_CLI_IDENTI = CLI_IDENTI "
                                            "ORDER BY LENGTH(CLI_RAZSOC) DESC, CLI_IDENTI LIMIT 1"
                                          : "SELECT CLI_IDENTI FROM TPD_CLIENT WHERE CLI_IDENTI IN (SELECT FAL_CLI_IDENTI FROM TPD_FALTAS) "
                                            "ORDER BY LENGTH(CLI_RAZSOC) DESC, CLI_IDENTI LIMIT 1")
                              .toInt();
        const int supplier = desk.scalar("SELECT FOR_IDENTI FROM TPD_FORNEC ORDER BY LENGTH(FOR_DESCRI) DESC LIMIT 1").toInt();
        TdmPedido &e = *desk.engine;
        e.OrderMode = mode;
        e.CreateOrder(store);
        // An item of the longest supplier's, to be the current row.
        QSqlQuery codes = Sql::exec(desk.db(), "SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_FOR_IDENTI = ? ORDER BY PRO_IDENTI",
                                    {supplier});
        bool added = false;
        while (!added && codes.next()) {
            added = e.InsertItem() && e.SetItemCode(codes.value(0).toString()) && e.SetItemQuantity(1) && e.PostItem();
            if (!added)
                e.CancelItem();
        }
        ASSERT_TRUE(added);
        e.SaveOrDiscardOrder();
        TfrmCadPedido s(*desk.dm, *desk.engine, desk.ui, desk.engine->qryPedido.PED_PEDPAL, mode, c.buyShortages);
        s.show();
        QApplication::processEvents();
        OrderEntrySeams::chooseKit = nullptr;
        EXPECT_EQ(s.windowTitle(), UVeskConst::SystemCaption + " - Versão: " + UVeskConst::ProgramVersion + " (frmCadPedido)");
        EXPECT_FALSE(UVeskConst::ProgramVersion.isEmpty());

        // The longest supplier's item on the current row.
        s.ShowItemTab();
        const ItemGridModel &items = *s.itemModel();
        for (int r = 0; r < items.rowCount(); ++r) {
            if (items.item(r) && items.item(r)->ITP_FOR_IDENTI == supplier) {
                s.grdItePed->setCurrentIndex(items.index(r, ColQuantity));
                break;
            }
        }
        QApplication::processEvents();
        ASSERT_FALSE(s.lblFornec->text().isEmpty());
        ASSERT_TRUE(s.lblMinimo->text().contains("R$ ")) << s.lblMinimo->text().toStdString(); // the minimum is shown

        const int startWidth = s.width();
        EXPECT_LE(startWidth, kScreenWidth);
        // A full turn of every notice on the test clock: 220 ticks each at least.
        ASSERT_TRUE(s.TimerLet->isActive());
        const int messages = desk.scalar("SELECT COUNT(*) FROM TPD_ADMMES WHERE MES_TIPMES = '3'").toInt();
        int widest = 0;
        bool marqueeCut = false;
        for (int tick = 0; tick < 230 * messages + 200; ++tick) {
            ASSERT_TRUE(test::elapse(s.TimerLet));
            if (tick % 25 == 0) {
                QApplication::processEvents();
                widest = std::max({widest, s.width(), s.minimumSizeHint().width()});
                marqueeCut = marqueeCut || s.pnlLetreiro->isElided();
            }
        }
        QApplication::processEvents();
        widest = std::max({widest, s.width(), s.minimumSizeHint().width()});
        EXPECT_LE(widest, kScreenWidth);
        EXPECT_EQ(s.width(), startWidth);
        // Nothing of the footer is past the window's edge.
        for (const QWidget *w : {static_cast<const QWidget *>(s.btnFechaPedido), static_cast<const QWidget *>(s.dbTotLiq),
                                 static_cast<const QWidget *>(s.dbTotalST), static_cast<const QWidget *>(s.pnlLetreiro)}) {
            EXPECT_LE(rightEdge(s, w), s.width()) << w->objectName().toStdString();
        }
        // Names that are cut carry their whole text in the tool tip.
        for (ElidedLabel *l : {s.lblFornec, s.pnlPedido->dbPedCliDecri, s.lblMinimo, s.pnlLetreiro}) {
            if (l->isElided()) {
                EXPECT_EQ(l->toolTip(), l->text()) << l->objectName().toStdString();
            }
        }
        EXPECT_TRUE(marqueeCut); // the marquee did outgrow its room
        s.reject();
    }
}

TEST(OrderScreenFit, ANarrowWindowCutsNamesWithTheWholeTextInTheToolTip)
{
    test::DemoDesk desk;
    desk.engine->OrderMode = "PEDIDO";
    desk.engine->CreateOrder(1);
    TfrmCadPedido s(*desk.dm, *desk.engine, desk.ui, desk.engine->qryPedido.PED_PEDPAL, "PEDIDO", false);
    s.show();
    s.resize(s.minimumSizeHint().width(), s.height());
    QApplication::processEvents();
    s.lblFornec->setText(QString("LABORATORIO FARMACEUTICO DE NOME MUITO COMPRIDO ").repeated(3));
    QApplication::processEvents();
    EXPECT_LE(s.width(), kScreenWidth);
    ASSERT_TRUE(s.lblFornec->isElided());
    EXPECT_TRUE(s.lblFornec->shownText().endsWith(QChar(0x2026)));
    EXPECT_EQ(s.lblFornec->toolTip(), s.lblFornec->text());
    s.lblFornec->setText("EMS");
    EXPECT_FALSE(s.lblFornec->isElided());
    EXPECT_TRUE(s.lblFornec->toolTip().isEmpty());

    // The maximum consumer price in Brazilian form.
    s.ShowTypingTab();
    const ProductGridModel &products = *s.productModel();
    for (int r = 0; r < products.rowCount(); ++r) {
        if (products.shown(r).ITP_PMAXIC > 0) {
            s.grdProdut->setCurrentIndex(products.index(r, ColQuantity));
            const QString price = QLocale(QLocale::Portuguese, QLocale::Brazil).toString(products.shown(r).ITP_PMAXIC, 'f', 2);
            EXPECT_EQ(s.lblPMaxiC->text().trimmed(), "PMC.: " + price);
            EXPECT_TRUE(price.contains(u','));
            break;
        }
    }
    s.reject();
}
