// Shows each order entry dialog on the demo data and saves a picture of it:
//   order_entry_screenshots <folder>
// Run it under a real X server (xvfb-run) for the program's fonts.
#include "DemoDesk.h"
#include "common/Sql.h"
#include "common/ui/UAviso.h"
#include "order_entry/OrderDiagnostics.h"
#include "order_entry/KitAndFlexScreens.h"
#include "order_entry/OrderGrids.h"
#include "order_entry/UCadObsNot.h"
#include "order_entry/UCadPedido.h"
#include "order_entry/UCadPedido2.h"
#include "order_entry/ULOVClient.h"
#include "order_entry/UPesqCpgMet.h"
#include "order_entry/UPesqKit.h"
#include "order_entry/UPesqProdut.h"
#include "screens/UInfoDet.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace vesk;

namespace {

// Set once in main from the first argument, then read by shoot for each picture.
QString g_folder;

// Waits 300 ms after showing so the widget can lay out and paint before it is grabbed; a failed
// save is reported on stderr and the run goes on with the next picture.
void shoot(QWidget &w, const QString &name)
{
    w.show();
    w.raise();
    QTest::qWait(300);
    const QString path = QDir(g_folder).filePath(name);
    if (!w.grab().save(path))
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

// Walks the products with id at least firstProduct in id order and adds up to count items; the
// quantity is the number added so far plus 2 (2, 3, 4…), a product that fails its code, quantity
// or post is cancelled and skipped, and a failed InsertItem ends the loop.
void addItems(TdmPedido &engine, QSqlDatabase &db, int count, int firstProduct = 0)
{
    QSqlQuery products = Sql::exec(db, "SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_IDENTI >= ? ORDER BY PRO_IDENTI",
                                   {firstProduct});
    int added = 0;
    while (added < count && products.next()) {
        if (!engine.InsertItem())
            return;
        if (engine.SetItemCode(products.value(0).toString()) && engine.SetItemQuantity(added + 2) && engine.PostItem())
            ++added;
        else
            engine.CancelItem();
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Brazilian Portuguese formats the numbers and dates in every picture.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (argc < 2) {
        std::fprintf(stderr, "usage: order_entry_screenshots <folder>\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_folder);

    {
        // Each scenario builds its own DemoDesk, so one scenario's changes never reach the next.
        test::DemoDesk desk;
        TfrmLOVClient lov(*desk.dm, nullptr, "frmCadPedido", "PEDIDO");
        shoot(lov, "order-entry-store-list.png");
    }
    {
        // A new order whose store's default unit does not serve it.
        test::DemoDesk desk;
        // The store 10007 is given unit 99, so creating the order may raise a VeskError; it is
        // ignored so the header dialog can be shot in the state it left.
        desk.exec("UPDATE TPD_CONTRO SET CTR_UNI_IDENTI = 99 WHERE CTR_CODCLI = '10007'");
        try {
            desk.engine->CreateOrder(1);
        } catch (const VeskError &) {
        }
        TfrmCadPedido2 header(*desk.engine);
        shoot(header, "order-header-dialog.png");
    }
    {
        test::DemoDesk desk;
        desk.engine->CreateOrder(1);
        // The note is set before the dialog is built so the picture shows the text.
        desk.engine->qryPedido.PED_OBSNOT = "ENTREGAR PELA MANHÃ, RECEBIMENTO ATÉ AS 11H";
        TfrmCadObsNot note(*desk.engine);
        shoot(note, "order-note-dialog.png");
    }
    {
        test::DemoDesk desk;
        desk.engine->CreateOrder(1);
        addItems(*desk.engine, desk.db(), 4);
        EngineDiagnostics diagnostics(*desk.engine);
        TfrmPesqCpgMet diag(diagnostics);
        diag.show();
        // Tab 4 and then tab 3 are shot on the same dialog.
        diag.pgcPrincipal->setCurrentIndex(4);
        shoot(diag, "order-diagnostics.png");
        diag.pgcPrincipal->setCurrentIndex(3);
        shoot(diag, "order-diagnostics-terms-log.png");
    }
    {
        test::DemoDesk desk;
        // Takes the lowest product id that has an image; addItems starts from that id so the first
        // item added is that product when it posts.
        const int product = desk.scalar("SELECT MIN(PIM_PRO_IDENTI) FROM TPD_PROIMG").toInt();
        desk.engine->CreateOrder(1);
        addItems(*desk.engine, desk.db(), 1, product);
        OrderItem row;
        // If the product was not added, findItem gives nothing and the dialog gets a default row.
        if (const OrderItem *item = desk.engine->findItem(product))
            row = *item;
        TfrmPesqProdut details(desk.db(), desk.dm->global().ImageDir, product, row);
        details.show();
        // The image timer is stopped and Proximo is called once by hand, so the pictures do not
        // depend on when the timer fires.
        details.TimerImg->stop();
        details.Proximo();
        shoot(details, "product-details.png");
        details.pgcProduto->setCurrentWidget(details.tabImpostos);
        shoot(details, "product-details-taxes.png");
    }
    {
        // The order screen: items typed, then the typing tab on the list.
        test::DemoDesk desk;
        desk.engine->OrderMode = "PEDIDO";
        desk.engine->CreateOrder(1);
        addItems(*desk.engine, desk.db(), 6, 20);
        // The order is saved first, and the screen is then opened on its number.
        desk.engine->SaveOrDiscardOrder();
        const QString number = desk.engine->qryPedido.PED_PEDPAL;
        TfrmCadPedido screen(*desk.dm, *desk.engine, desk.ui, number, "PEDIDO", false);
        screen.show();
        QTest::qWait(100);
        screen.grdItePed->setCurrentIndex(screen.grdItePed->model()->index(1, ColQuantity));
        shoot(screen, "order-entry-items.png");
        screen.ShowTypingTab();
        const QAbstractItemModel *m = screen.grdProdut->model();
        // Picks the first row past row 8 whose quantity is empty, so the typed "24" goes into a
        // fresh line; with no such row the typing goes to the current cell.
        for (int r = 0; r < m->rowCount(); ++r) {
            if (m->index(r, ColQuantity).data().toString().isEmpty() && r > 8) {
                screen.grdProdut->setCurrentIndex(m->index(r, ColQuantity));
                break;
            }
        }
        QTest::keyClicks(screen.grdProdut, "24");
        // The marquee well into its turn: longer than its room.
        screen.TimerLet->stop();
        // 160 manual ticks take the place of the stopped timer.
        for (int i = 0; i < 160; ++i)
            screen.MarqueeTick();
        shoot(screen, "order-entry.png");
    }
    {
        // F9 on the order screen: the engine's messages in the detail
        // window, on the second one after its move of its own.
        test::DemoDesk desk;
        // The type 4 messages are replaced with two known ones; their start dates lie well in the
        // past.
        desk.exec("DELETE FROM TPD_ADMMES WHERE MES_TIPMES = '4'");
        desk.exec("INSERT INTO TPD_ADMMES (MES_TIPMES, MES_TITULO, MES_DESCRI, MES_DATINI) VALUES "
                  "('4', 'Feriado', 'Não haverá entrega na segunda-feira, dia 15. Pedidos fechados até sexta-feira "
                  "às 16h serão entregues na terça-feira.', '2000-01-01 00:00:00'), "
                  "('4', 'Novo prazo', 'A partir de janeiro a condição de 42 dias passa a valer para todos os "
                  "pedidos acima de R$ 1.500,00.', '2000-01-02 00:00:00')");
        desk.engine->OrderMode = "PEDIDO";
        desk.engine->CreateOrder(1);
        addItems(*desk.engine, desk.db(), 4, 20);
        TfrmCadPedido screen(*desk.dm, *desk.engine, desk.ui, desk.engine->qryPedido.PED_PEDPAL, "PEDIDO", false);
        screen.show();
        QTest::qWait(100);
        screen.MsgPainel();
        QTest::qWait(400);
        // If the screen has no message window, no picture is taken.
        if (TfrmInfoDet *messages = screen.messageWindow())
            shoot(*messages, "order-entry-messages.png");
    }
    {
        // "Comprar falteiro" when some products cannot be bought: the
        // notice window lists every one of them.
        QStringList lines{QStringLiteral("Os produtos abaixo não puderam ser importados, acesse a opção \"Minhas Faltas\" "
                                         "para consultá-los e caso necessário você pode excluí-los da lista de faltas.")};
        // Forty products with two lines each, after the heading line, make 81 lines.
        for (int i = 0; i < 40; ++i)
            lines << QStringLiteral("Produto: %1 - SEM DESCRIÇÃO").arg(900100 + i)
                  << QStringLiteral("  Motivo: Produto não encontrado no cadastro");
        TfrmAviso notices(nullptr, lines, QStringLiteral("Faltas não importadas"));
        notices.resize(760, 460);
        shoot(notices, "notices-shortages-not-bought.png");
    }
    {
        // A pre-order: the kit chosen on the kit screen, its products typed
        // in with the kit's quantities.
        test::DemoDesk desk;
        // Registers the kit and flex screens before the order screen is built; the two seams are
        // cleared at the end of this block.
        RegisterKitAndFlexScreens(*desk.dm, desk.ui);
        // The store is the lowest one that has kit 2 among its kits.
        const int store = desk.scalar("SELECT MIN(KCL_CLI_IDENTI) FROM TPD_KITCLI WHERE KCL_KCB_IDENTI = 2").toInt();
        desk.engine->OrderMode = "PREPEDIDO";
        desk.engine->CreateOrder(store);
        QTimer choose;
        // Polls every 50 ms for the kit screen shown as the active modal widget; it stops itself
        // first, so kit 1 is located and confirmed only once.
        QObject::connect(&choose, &QTimer::timeout, [&choose] {
            if (auto *kits = qobject_cast<TfrmPesqKit *>(QApplication::activeModalWidget())) {
                choose.stop();
                kits->locateKit(1);
                kits->confirm();
            }
        });
        choose.start(50);
        TfrmCadPedido screen(*desk.dm, *desk.engine, desk.ui, desk.engine->qryPedido.PED_PEDPAL, "PREPEDIDO", false);
        screen.show();
        // Waits at most 100 × 50 ms, that is 5 s, for the order to carry a kit, and then 200 ms
        // more before the picture.
        for (int i = 0; i < 100 && desk.engine->qryPedido.PED_KCB_IDENTI <= 0; ++i)
            QTest::qWait(50);
        QTest::qWait(200);
        shoot(screen, "order-entry-pre-order.png");
        // The seams are cleared so neither hook stays set after this desk is gone.
        OrderEntrySeams::chooseKit = nullptr;
        OrderEntrySeams::editFlex = nullptr;
    }
    return 0;
}
