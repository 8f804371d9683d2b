// The order screen with what it reaches elsewhere: the kit choice of a
// pre-order, the flex dialog and the product file, on the demo data.
#include "DemoDesk.h"
#include "common/Sql.h"
#include "order_entry/KitAndFlexScreens.h"
#include "order_entry/OrderGrids.h"
#include "order_entry/UCadFlex.h"
#include "order_entry/UCadPedido.h"
#include "order_entry/UPesqKit.h"
#include "rules/Flex.h"
#include "app/LogArchive.h"
#include "support/FtpServer.h"
#include "support/TimerDriver.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vesk;

namespace {

/// The kit and flex screens registered for one test, as the main window's
/// wiring registers them for the run.
struct Seams {
    // Registers the kit and flex screens against this desk's data module and ui, so the order
    // screen opens them when a pre-order needs a kit or F11 asks for flex.
    explicit Seams(test::DemoDesk &desk) { RegisterKitAndFlexScreens(*desk.dm, desk.ui); }
    // Clears both seams so no later test reaches screens bound to this desk; a Seams declared
    // after its DemoDesk is destroyed first, while that desk still exists.
    ~Seams()
    {
        OrderEntrySeams::chooseKit = nullptr;
        OrderEntrySeams::editFlex = nullptr;
    }
};

/// Answers the modal windows the order screen opens, as a person would.
struct ModalWatch {
    // Polls every 20 ms for the active modal window and hands it to m_answer once. The timer runs
    // on whatever event loop is spinning, such as a modal's own loop or a QTRY wait, so answers
    // arrive while the test is blocked on the window.
    explicit ModalWatch(std::function<void(QWidget *)> answer) : m_answer(std::move(answer))
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            // m_busy skips ticks that arrive while an answer is still running. Clicks and key
            // presses inside m_answer can spin the event loop and fire this timer again; without
            // the guard, a nested tick would see the window already marked and report it as still
            // open.
            if (!modal || m_busy)
                return;
            // Answered once; a window that stays after its answer is closed.
            if (modal->property("answered").toBool()) {
                // A window marked on an earlier tick that is still the active modal did not close
                // from its answer. It is reported and, if it is a QDialog, rejected so the test
                // does not hang on it.
                if (auto *dialog = qobject_cast<QDialog *>(modal)) {
                    ADD_FAILURE() << "still open after its answer: " << modal->objectName().toStdString();
                    dialog->reject();
                }
                return;
            }
            // Marking before answering is what lets a later tick tell an unanswered window from
            // one that outlived its answer.
            modal->setProperty("answered", true);
            m_busy = true;
            m_answer(modal);
            m_busy = false;
        });
        // The watch starts at construction, so it must be created before the screen is shown and
        // must outlive every modal the test expects.
        timer.start(20);
    }
    QTimer timer;

private:
    // Receives each modal once, whatever its type; the answers cast it and ignore windows they do
    // not handle.
    std::function<void(QWidget *)> m_answer;
    bool m_busy = false;
};

// The first demo store on the list of the non-global kit: it is offered
// every pharmacy kit.
int listedStore(test::DemoDesk &desk)
{
    // Takes the smallest KCL_CLI_IDENTI on kit 2's list, so the store chosen is the same on every
    // run over the same demo data.
    return desk.scalar("SELECT MIN(KCL_CLI_IDENTI) FROM TPD_KITCLI WHERE KCL_KCB_IDENTI = 2").toInt();
}

// The mode must be set before CreateOrder; the PED_PEDPAL read afterwards is the number the screen
// is opened with.
QString newPreOrder(test::DemoDesk &desk)
{
    desk.engine->OrderMode = "PREPEDIDO";
    desk.engine->CreateOrder(listedStore(desk));
    return desk.engine->qryPedido.PED_PEDPAL;
}

} // namespace

TEST(OrderScreenKits, APreOrderTakesTheKitChosenOnTheKitScreen)
{
    test::DemoDesk desk;
    Seams seams(desk);
    TdmPedido &e = *desk.engine;
    const QString number = newPreOrder(desk);
    // Counts the kit windows the watch answers; the reopen at the end checks it is still 1.
    int kitScreens = 0;
    int kitTerm = 0;
    int itemCount = 0;
    ModalWatch watch([&](QWidget *modal) {
        if (auto *kits = qobject_cast<TfrmPesqKit *>(modal)) {
            ++kitScreens;
            // locateKit(1) moves the kit screen to kit 1. Its current term is kept to compare with
            // the order's payment term after the choice.
            ASSERT_TRUE(kits->locateKit(1));
            ASSERT_NE(kits->currentTerm(), nullptr);
            kitTerm = kits->currentTerm()->KCP_CPG_IDENTI;
            QTest::mouseClick(kits->btnOk, Qt::LeftButton);
        }
    });
    {
        // Inner scope so the screen is destroyed after reject, and the checks after the block read
        // only what reached the database.
        TfrmCadPedido screen(*desk.dm, e, desk.ui, number, "PREPEDIDO", false);
        screen.show();
        QApplication::setActiveWindow(&screen);
        // The kit screen is answered from the watch's timer some time after show, so the label is
        // waited for, up to 5 s, rather than read at once.
        QTRY_COMPARE_WITH_TIMEOUT(screen.pnlPedido->lblKitPrePedido->text(), QString("Kit utilizado no pedido: KIT GRIPE E RESFRIADO"), 5000);
        EXPECT_EQ(kitScreens, 1);
        EXPECT_TRUE(screen.pnlPedido->lblKitPrePedido->isVisible());
        EXPECT_EQ(screen.pgcpedido->currentWidget(), screen.tbspedido);
        EXPECT_EQ(e.qryPedido.PED_KCB_IDENTI, 1);
        // The kit's first term is the order's.
        EXPECT_EQ(e.qryPedido.PED_CPG_IDENTI, kitTerm);
        EXPECT_EQ(screen.pnlPedido->dbCpgIdenti->text(), e.qryPedido.PED_CPG_CODEXT);
        EXPECT_TRUE(screen.lblMinimo->text().startsWith("Mínimo para o pedido: ")) << screen.lblMinimo->text().toStdString();
        // The kit's products with the kit's quantities, on the item grid.
        ASSERT_FALSE(e.qryItePed.empty());
        // One grid row per engine item, and each item's quantity equals the kit's KPR_QTDPED for
        // that product.
        EXPECT_EQ(screen.itemModel()->rowCount(), int(e.qryItePed.size()));
        for (const OrderItem &item : e.qryItePed) {
            EXPECT_DOUBLE_EQ(item.ITP_QTDPED, desk.scalar("SELECT KPR_QTDPED FROM TPD_KITPRO WHERE KPR_KCB_IDENTI = 1 "
                                                          "AND KPR_PRO_IDENTI = ?", {item.ITP_PRO_IDENTI}).toDouble())
                << item.ITP_PRO_CODEXT.toStdString();
        }

        // Products 139 and 144 are mandatory in the kit, 2, 22 and 140 not.
        int mandatory = -1;
        int free = -1;
        // Each loop keeps the first listed product found on the item grid. rowOfProduct gives a
        // negative row for a product that is not there, which the asserts below reject.
        for (int product : {139, 144})
            if (mandatory < 0)
                mandatory = screen.itemModel()->rowOfProduct(product);
        for (int product : {2, 22, 140})
            if (free < 0)
                free = screen.itemModel()->rowOfProduct(product);
        ASSERT_GE(mandatory, 0);
        ASSERT_GE(free, 0);
        QTableView *items = screen.grdItePed;
        items->setFocus();
        items->setCurrentIndex(items->model()->index(mandatory, ColQuantity));
        // Typing on the mandatory row is refused with the error and leaves no pending edit; the
        // same digit on the free row leaves one pending.
        QTest::keyClicks(items, "9");
        EXPECT_EQ(desk.ui.errors, QStringList{"Atenção, alteração de quantidade não permitida !"});
        EXPECT_FALSE(items->model()->index(mandatory, ColQuantity).data(PendingRole).toBool());
        items->setCurrentIndex(items->model()->index(free, ColQuantity));
        QTest::keyClicks(items, "9");
        EXPECT_TRUE(items->model()->index(free, ColQuantity).data(PendingRole).toBool());
        // Escape drops the pending 9, so the item count taken next and the stored rows are
        // untouched by the typing.
        QTest::keyClick(items, Qt::Key_Escape);
        itemCount = int(e.qryItePed.size());
        screen.reject();
    }
    // After the screen's reject, the stored order keeps kit 1 and exactly the items the engine
    // had.
    EXPECT_EQ(desk.scalar("SELECT PED_KCB_IDENTI FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {number}).toInt(), 1);
    EXPECT_EQ(desk.scalar("SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?", {number}).toInt(), itemCount);

    // Opened again, the pre-order names its kit and asks for none.
    e.OrderMode = "PREPEDIDO";
    // A stored pre-order shows the "Kit do pedido" caption instead of "Kit utilizado no pedido".
    // Firing tmrKit once must not open another kit screen, so kitScreens stays 1.
    TfrmCadPedido again(*desk.dm, e, desk.ui, number, "PREPEDIDO", false);
    again.show();
    EXPECT_EQ(again.pnlPedido->lblKitPrePedido->text(), "Kit do pedido: KIT GRIPE E RESFRIADO");
    ASSERT_TRUE(test::elapse(again.tmrKit));
    EXPECT_EQ(kitScreens, 1);
    again.reject();
}

TEST(OrderScreenKits, NoKitChosenOrAKitThatMayNotMissAProductClosesThePreOrder)
{
    // Each case runs on a fresh desk, so the first case's discarded order cannot affect the
    // second.
    struct Case {
        const char *name;
        int kit; // 0: the kit screen is closed without a choice
        QStringList warnings;
    } cases[] = {
        {"cancelled", 0, {}},
        {"incomplete", 5, {"Atenção - Existem item(ns) do kit não disponível(is) - Este kit não pode ter faltas !"}},
    };
    for (const Case &c : cases) {
        test::DemoDesk desk;
        Seams seams(desk);
        const QString number = newPreOrder(desk);
        ModalWatch watch([&](QWidget *modal) {
            if (auto *kits = qobject_cast<TfrmPesqKit *>(modal)) {
                // A kit that locateKit cannot find is rejected as well; in the incomplete case
                // that would show up as a warning mismatch.
                if (c.kit == 0 || !kits->locateKit(c.kit))
                    kits->reject();
                else
                    kits->confirm();
            }
        });
        TfrmCadPedido screen(*desk.dm, *desk.engine, desk.ui, number, "PREPEDIDO", false);
        screen.show();
        // Both outcomes end with the screen closing by itself; QTRY waits because the kit answer
        // comes from the watch's timer.
        QTRY_VERIFY_WITH_TIMEOUT(!screen.isVisible(), 5000);
        EXPECT_EQ(desk.ui.warnings, c.warnings) << c.name;
        // Neither the order nor any of its items is left in the database: the pre-order is
        // discarded, not saved empty.
        EXPECT_EQ(desk.scalar("SELECT COUNT(*) FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {number}).toInt(), 0) << c.name;
        EXPECT_EQ(desk.scalar("SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?", {number}).toInt(), 0) << c.name;
    }
}

namespace {

// Generics with a flex discount limit in the demo data, as items of the
// current order (three units each); the first `count` found.
std::vector<int> flexProducts(test::DemoDesk &desk, int count)
{
    TdmPedido &e = *desk.engine;
    std::vector<int> found;
    // Candidates are taken in product id order: generics not marked 'D', with PRO_SIGPOR empty or
    // 'MED'. Each one is tried as a real item of the current order.
    QSqlQuery q = Sql::exec(desk.db(), "SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_GRPITE = 'GEN' AND PRO_SITREG <> 'D' "
                                       "AND (PRO_SIGPOR IS NULL OR PRO_SIGPOR = '' OR PRO_SIGPOR = 'MED') ORDER BY PRO_IDENTI");
    // Stops once `count` are found or the query runs out; fewer than `count` come back when the
    // data runs out.
    while (int(found.size()) < count && q.next()) {
        if (e.InsertItem() && e.SetItemCode(q.value(0).toString()) && e.SetItemQuantity(3) && e.PostItem()) {
            const OrderItem &item = e.qryItePed.back();
            // A product is kept only when posting gave it a flex discount limit and ITP_SITPRO is
            // not "S". Others are deleted, so the order holds only the kept products.
            if (item.ITP_DISFLX > 0 && item.ITP_SITPRO != "S")
                found.push_back(item.ITP_PRO_IDENTI);
            else
                e.DeleteItem(item.ITP_PRO_IDENTI);
        } else {
            // A failed insert, code or quantity leaves an item in edit; cancelling it lets the
            // next InsertItem start clean.
            e.CancelItem();
        }
    }
    return found;
}

double fivePercentOff(double ref)
{
    // The price expected after typing -5 on the flex screen, rounded up to the cent. For ref 1.23:
    // 1.23 × 0.95 × 100 = 116.85, ceil gives 117, so 1.17. The 1e-7 keeps a result that should be
    // whole, such as 950 for ref 10.00, from rounding up to 9.51 when floating point lands a hair
    // above it.
    return std::ceil(ref * 0.95 * 100 - 1e-7) / 100;
}

} // namespace

TEST(OrderScreenFlex, F11PricesAnItemOrAListRowWithTheFlexValueTyped)
{
    test::DemoDesk desk;
    Seams seams(desk);
    // InstallType is set before the screen opens; the test then requires lblFlex to be shown.
    desk.dm->global().InstallType = "2";
    TdmPedido &e = *desk.engine;
    e.OrderMode = "PEDIDO";
    e.CreateOrder(listedStore(desk));
    const std::vector<int> products = flexProducts(desk, 2);
    ASSERT_EQ(products.size(), 2u) << "the demo data has too few generics with flex";
    const int onItem = products[0];
    const int onList = products[1];
    // Both references are read while both products are still items, because findItem looks only
    // among the order's items.
    const double refItem = FlexReference(*e.findItem(onItem));
    const double refList = FlexReference(*e.findItem(onList));
    // The second is only a row of the product list.
    e.DeleteItem(onList);
    const QString number = e.qryPedido.PED_PEDPAL;

    QString quantity;
    int flexScreens = 0;
    ModalWatch watch([&](QWidget *modal) {
        if (auto *flex = qobject_cast<TfrmCadFlex *>(modal)) {
            ++flexScreens;
            // The first F11 leaves the flex screen's quantity as it is; the second types the
            // quantity set just before that key press.
            if (!quantity.isEmpty()) {
                flex->edtQuantidade->clear();
                QTest::keyClicks(flex->edtQuantidade, quantity);
            }
            flex->edtPercentual->clear();
            // -5 in the percentage field is the discount that fivePercentOff models.
            QTest::keyClicks(flex->edtPercentual, "-5");
            QTest::mouseClick(flex->btnConfirmar, Qt::LeftButton);
        }
    });
    TfrmCadPedido screen(*desk.dm, e, desk.ui, number, "PEDIDO", false);
    screen.show();
    QApplication::setActiveWindow(&screen);
    QApplication::processEvents();
    ASSERT_FALSE(screen.lblFlex->isHidden());

    // On an item of the item tab.
    screen.ShowItemTab();
    QTableView *items = screen.grdItePed;
    items->setFocus();
    items->setCurrentIndex(items->model()->index(screen.itemModel()->rowOfProduct(onItem), ColQuantity));
    QTest::keyClick(items, Qt::Key_F11);
    EXPECT_EQ(flexScreens, 1);
    const OrderItem *item = e.findItem(onItem);
    ASSERT_NE(item, nullptr);
    // The item's price becomes fivePercentOff(ref), its ITP_IFLAPL becomes 1, its quantity stays
    // 3, and the new price is also stored in TPD_ITEPED.
    EXPECT_NEAR(item->ITP_VLRFAT, fivePercentOff(refItem), 1e-9);
    EXPECT_EQ(item->ITP_IFLAPL, 1);
    EXPECT_DOUBLE_EQ(item->ITP_QTDPED, 3);
    EXPECT_NEAR(desk.scalar("SELECT ITP_VLRFAT FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ? AND ITP_PRO_IDENTI = ?", {number, onItem})
                    .toDouble(),
                fivePercentOff(refItem), 1e-9);

    // On a product-list row that is no item yet: it becomes one with the
    // quantity typed on the flex screen.
    ASSERT_TRUE(screen.ShowTypingTab());
    QTableView *list = screen.grdProdut;
    const int row = screen.productModel()->rowOfProduct(onList);
    ASSERT_GE(row, 0);
    list->setFocus();
    list->setCurrentIndex(list->model()->index(row, ColQuantity));
    quantity = "2";
    // F11 on a list row that has no item yet turns it into an item at the quantity typed on the
    // flex screen, 2.
    QTest::keyClick(list, Qt::Key_F11);
    EXPECT_EQ(flexScreens, 2);
    const OrderItem *added = e.findItem(onList);
    ASSERT_NE(added, nullptr);
    EXPECT_DOUBLE_EQ(added->ITP_QTDPED, 2);
    EXPECT_NEAR(added->ITP_VLRFAT, fivePercentOff(refList), 1e-9);
    // The list shows the item's quantity; the order's balance counts both.
    EXPECT_EQ(list->model()->index(row, ColQuantity).data().toInt(), 2);
    // TotalFlex must equal the sum of the two items' ITP_SLDFLX.
    EXPECT_NEAR(e.totals.TotalFlex, e.findItem(onItem)->ITP_SLDFLX + added->ITP_SLDFLX, 1e-9);
    EXPECT_TRUE(desk.ui.errors.isEmpty()) << desk.ui.errors.join('|').toStdString();

    // F11 on a product without flex (its label hidden) says so and opens
    // nothing.
    int plain = -1;
    // Finds the first list row whose product has neither flex limit; lblFlex must be hidden on
    // that row.
    for (int r = 0; r < screen.productModel()->rowCount() && plain < 0; ++r) {
        const OrderItem shown = screen.productModel()->shown(r);
        if (shown.ITP_ACRFLX == 0 && shown.ITP_DISFLX == 0)
            plain = r;
    }
    ASSERT_GE(plain, 0);
    list->setCurrentIndex(list->model()->index(plain, ColQuantity));
    QApplication::processEvents();
    ASSERT_TRUE(screen.lblFlex->isHidden());
    desk.ui.warnings.clear();
    // F11 there gives one warning and opens no flex screen, so flexScreens stays 2.
    QTest::keyClick(list, Qt::Key_F11);
    EXPECT_EQ(flexScreens, 2);
    EXPECT_EQ(desk.ui.warnings, QStringList{"Produto não disponível para flex!"});
    screen.reject();
}

TEST(OrderScreenExport, CtrlF11SendsThePricedListOrStaysOpenWithoutAFileName)
{
    // A loopback FTP server; if it fails to start, the test stops with the reason.
    test::FtpServer server;
    ASSERT_TRUE(server.started()) << server.failure().toStdString();
    test::DemoDesk desk;
    // The build's fake layout library is copied into the desk's folder as libleiautex.so.
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_LEIAUTEX), QDir(desk.dir()).filePath("libleiautex.so")));
    // Layout 90 and the system's FTP settings point the export at the server's pedidos folder,
    // with its user and password.
    desk.exec("INSERT INTO TPD_LAYPAR (LPA_IDENTI, LPA_DESCRI, LPA_TIPARQ, LPA_INOUT) VALUES (90, 'PRODUTOS', '7', '1')");
    desk.exec("UPDATE TPD_SISTEM SET SIS_FTP = ?, SIS_FTPUSR = ?, SIS_FTPPAS = ?",
              {server.address() + "/pedidos", server.user(), server.password()});
    desk.dm->config().setValue("VESK", TdmVesk::PlainFtpKey, "S"); // the loopback server has no TLS
    TdmPedido &e = *desk.engine;
    e.OrderMode = "PEDIDO";
    e.CreateOrder(1);
    TfrmCadPedido screen(*desk.dm, e, desk.ui, e.qryPedido.PED_PEDPAL, "PEDIDO", false);
    screen.show();
    QApplication::setActiveWindow(&screen);
    QApplication::processEvents();
    ASSERT_FALSE(screen.lblExportarProdutos->isHidden());

    // No name given in the library's save dialog: said so, the screen stays.
    screen.grdProdut->setFocus();
    // The first Ctrl+F11 runs before leiautex-output exists; that file's presence is the only
    // difference between this press and the second.
    QTest::keyClick(screen.grdProdut, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_EQ(desk.ui.errors, QStringList{"Erro exportando dicionário de produtos: "
                                          "É necessário informar o local e o nome do arquivo."});
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(screen.grdProdut->isEnabled());
    // Even the failed export priced the list: every TPD_PCACHE row has a positive PCA_ITP_VLRLIQ
    // and carries the order's payment term and unit codes.
    const int priced = desk.scalar("SELECT COUNT(*) FROM TPD_PCACHE").toInt();
    EXPECT_GT(priced, 0);
    EXPECT_EQ(priced, desk.scalar("SELECT COUNT(*) FROM TPD_PCACHE WHERE PCA_ITP_VLRLIQ > 0 AND PCA_CPG_CODEXT = ? "
                                  "AND PCA_UNI_CODEXT = ?", {e.qryPedido.PED_CPG_CODEXT, e.qryPedido.PED_UNI_CODEXT}).toInt());

    // A name given: sent, checked, copied there, and the screen closes.
    desk.ui.errors.clear();
    const QString chosen = QDir(desk.dir()).filePath("MEUS-PRODUTOS.TXT");
    {
        // Holds the chosen path, written before the second press.
        QFile answer(QDir(desk.dir()).filePath("leiautex-output"));
        ASSERT_TRUE(answer.open(QIODevice::WriteOnly));
        answer.write(chosen.toUtf8());
    }
    QTest::keyClick(screen.grdProdut, Qt::Key_F11, Qt::ControlModifier);
    EXPECT_TRUE(desk.ui.errors.isEmpty()) << desk.ui.errors.join('|').toStdString();
    EXPECT_EQ(desk.ui.warnings.value(desk.ui.warnings.size() - 1), "Atenção - Arquivo gerado com sucesso!");
    EXPECT_FALSE(screen.isVisible());
    QSqlQuery sis = Sql::exec(desk.db(), "SELECT SIS_CODACE, SIS_CODIGO FROM TPD_SISTEM");
    ASSERT_TRUE(sis.next());
    // The remote folder is the server root, then pedidos, then InstallationFolder of the system's
    // SIS_CODACE and SIS_CODIGO.
    const QString remoteFolder = QDir(server.root()).filePath("pedidos/" + InstallationFolder(sis.value(0).toString(), sis.value(1).toInt()));
    const QStringList sent = QDir(remoteFolder).entryList({"DIC*.TXT"}, QDir::Files);
    // Exactly one DIC*.TXT file was sent.
    ASSERT_EQ(sent.size(), 1) << remoteFolder.toStdString();
    QFile remote(QDir(remoteFolder).filePath(sent[0]));
    QFile mine(chosen);
    ASSERT_TRUE(remote.open(QIODevice::ReadOnly));
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    const QByteArray bytes = mine.readAll();
    // The sent file and the local copy hold the same bytes, with one line per priced row, and the
    // desk's TMP folder is left empty.
    EXPECT_EQ(remote.readAll(), bytes);
    EXPECT_EQ(bytes.count('\n'), priced);
    EXPECT_TRUE(QDir(QDir(desk.dir()).filePath("TMP")).entryList(QDir::Files).isEmpty());
}
