// The main window's order entries and the inquiries' seam open the order
// screen.
#include "DemoDesk.h"
#include "shell/InquiryWiring.h"
#include "screens/InquirySeams.h"
#include "inquiries/UPesqPedido.h"
#include "shell/OrderEntryWiring.h"
#include "order_entry/UCadPedido.h"
#include "order_entry/ULOVClient.h"
#include "order_entry/UPesqKit.h"
#include "shell/UMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QDialog>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

/// Closes the order screen as soon as it shows, remembering what it showed.
struct ScreenWatch {
    // Every 20 ms the timer looks for a modal order screen, records its number and title, and
    // rejects it. Because it fires inside the screen's own event loop, a triggered action returns
    // instead of blocking the test.
    ScreenWatch()
    {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto *screen = qobject_cast<TfrmCadPedido *>(QApplication::activeModalWidget())) {
                numbers << screen->orderNumber();
                modes << screen->windowTitle();
                screen->reject();
            }
        });
        timer.start(20);
    }
    QTimer timer;
    QStringList numbers;
    QStringList modes;
};

/// The wiring registers the order screen's seams over one test's desk;
/// they go with it.
struct SeamsReset {
    // Each test declares this first, so it is destroyed last, after the desk and main window. The
    // global seams then point at nothing from that test.
    ~SeamsReset()
    {
        OrderEntrySeams::chooseKit = nullptr;
        OrderEntrySeams::editFlex = nullptr;
        StoreChoice::show = nullptr;
    }
};

} // namespace

TEST(OrderEntryWiring, TheMainWindowsEntriesOpenTheOrderScreenAndTheirHintsFollowThem)
{
    SeamsReset reset;
    test::DemoDesk desk;
    desk.dm->global().UserType = "2";
    desk.attended.reset();
    // One store: the screen takes it without the pick list.
    const std::vector<StoreListRow> all = desk.dm->qryClient;
    // The main window is built while qryClient still holds every store; the order entry stays
    // disabled until wireOrderEntry.
    TfrmMain main(*desk.dm, desk.ui);
    desk.dm->qryClient = {all[0], all[1]};
    ASSERT_FALSE(main.action("actCadPedido")->isEnabled());
    wireOrderEntry(main, *desk.dm, *desk.engine, desk.ui);
    main.ApplyPermissions();
    main.ApplyInstallTypeRules();
    desk.dm->qryClient = {all[0], all[1]};
    for (const char *name : {"actCadPedido", "actCompraFal"})
        EXPECT_TRUE(main.action(name)->isEnabled()) << name;
    QAction *preOrder = main.action("actCadPrePedido");
    // The pre-order entry is enabled exactly when it is visible; when enabled, its hint repeats
    // its text.
    EXPECT_EQ(preOrder->isEnabled(), preOrder->isVisible());
    if (preOrder->isEnabled()) {
        EXPECT_EQ(preOrder->toolTip(), preOrder->text());
    }
    ASSERT_TRUE(InquirySeams::openOrder != nullptr);

    const int before = desk.scalar("SELECT COUNT(*) FROM TPD_PEDIDO").toInt();
    {
        ScreenWatch watch;
        // trigger returns once ScreenWatch has rejected the screen. Exactly one screen must have
        // opened, and nothing typed means no new order is kept.
        main.action("actCadPedido")->trigger();
        ASSERT_EQ(watch.numbers.size(), 1) << desk.ui.errors.join('|').toStdString();
        // Nothing typed: the order is not kept, and "Meus pedidos" shows.
        EXPECT_EQ(desk.scalar("SELECT COUNT(*) FROM TPD_PEDIDO").toInt(), before);
        EXPECT_EQ(main.currentTabName(), "tabPedido");
        EXPECT_TRUE(desk.engine->OrderMode.isEmpty());
    }

    // A buyer without the right to type orders: the entries are dead, and
    // the pre-order buttons say why.
    desk.dm->global().UserType = "3";
    main.ApplyPermissions();
    EXPECT_FALSE(main.action("actCadPedido")->isEnabled());
    EXPECT_FALSE(preOrder->isEnabled());
    EXPECT_EQ(preOrder->toolTip(), "No momento não existem kits disponíveis");
}

TEST(OrderEntryWiring, TheInquiriesOpenAnOrderByItsNumber)
{
    SeamsReset reset;
    test::DemoDesk desk;
    // An order for store 1 with item 100045, quantity 3, is saved, so openOrder can find it by
    // number. Rejecting the screen leaves the stored quantity at 3.
    desk.engine->CreateOrder(1);
    desk.engine->InsertItem();
    const QString number = desk.engine->qryPedido.PED_PEDPAL;
    ASSERT_TRUE(desk.engine->SetItemCode("100045") && desk.engine->SetItemQuantity(3) && desk.engine->PostItem());
    desk.engine->SaveOrDiscardOrder();
    TfrmMain main(*desk.dm, desk.ui);
    wireOrderEntry(main, *desk.dm, *desk.engine, desk.ui);
    ScreenWatch watch;
    InquirySeams::openOrder(nullptr, number, "PEDIDO");
    EXPECT_EQ(watch.numbers, QStringList{number});
    EXPECT_TRUE(desk.engine->OrderMode.isEmpty());
    EXPECT_EQ(desk.scalar("SELECT ITP_QTDPED FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?", {number}).toInt(), 3);
    // An unknown order number throws VeskError instead of opening the screen.
    EXPECT_THROW(InquirySeams::openOrder(nullptr, "99999999999", "PEDIDO"), VeskError);
}

TEST(OrderEntryWiring, APreOrderFromTheMainWindowAsksForItsKit)
{
    SeamsReset reset;
    test::DemoDesk desk;
    desk.dm->global().UserType = "2";
    desk.attended.reset();
    TfrmMain main(*desk.dm, desk.ui);
    wireOrderEntry(main, *desk.dm, *desk.engine, desk.ui);
    ASSERT_TRUE(OrderEntrySeams::chooseKit != nullptr);
    ASSERT_TRUE(OrderEntrySeams::editFlex != nullptr);
    QStringList kitStores;
    QTimer watch;
    // The watcher answers each window: it accepts the store list on its first row, records and
    // rejects the kit choice, and flags any other dialog except the order screen.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *stores = qobject_cast<TfrmLOVClient *>(modal)) {
            // The first store of the pre-orders' list.
            stores->accept();
        } else if (auto *kits = qobject_cast<TfrmPesqKit *>(modal)) {
            kitStores << kits->lblCliente->text();
            kits->reject();
        } else if (auto *other = qobject_cast<QDialog *>(modal); other && !qobject_cast<TfrmCadPedido *>(modal)) {
            ADD_FAILURE() << "unexpected window " << other->metaObject()->className();
            other->reject();
        }
    });
    watch.start(20);
    const int before = desk.scalar("SELECT COUNT(*) FROM TPD_PEDIDO").toInt();
    // The entry is enabled by hand whatever the permissions, so the trigger reaches the kit
    // choice.
    main.action("actCadPrePedido")->setEnabled(true);
    main.action("actCadPrePedido")->trigger();
    EXPECT_EQ(kitStores.size(), 1) << desk.ui.warnings.join('|').toStdString();
    EXPECT_FALSE(desk.ui.warnings.contains("Esta função não está disponível nesta versão do sistema."));
    // No kit chosen: the pre-order screen closed and nothing is kept.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(desk.scalar("SELECT COUNT(*) FROM TPD_PEDIDO").toInt(), before);
    EXPECT_TRUE(desk.engine->OrderMode.isEmpty());
}

TEST(OrderEntryWiring, BuyingTheShortageListSaysOnceWhatWasNotBoughtAndThenListsThatStoresOrders)
{
    SeamsReset reset;
    test::DemoDesk desk;
    desk.dm->global().UserType = "0";
    desk.attended.reset();
    std::vector<int> stores;
    for (const StoreListRow &s : desk.dm->qryClient)
        if (s.CLI_IDENTI > 0)
            stores.push_back(s.CLI_IDENTI);
    ASSERT_GE(stores.size(), 2u);
    const int buying = stores[1];
    // The shortage list is emptied, then gets product 100045 with quantity 2 and product 999999
    // "X999", which cannot be bought.
    desk.exec("DELETE FROM TPD_FALTAS");
    desk.exec("INSERT INTO TPD_FALTAS (FAL_CLI_IDENTI, FAL_PRO_IDENTI, FAL_PRO_CODEXT, FAL_QTDFAL) "
              "SELECT ?, PRO_IDENTI, PRO_CODEXT, 2 FROM TPD_PRODUT WHERE PRO_CODEXT = '100045'", {buying});
    desk.exec("INSERT INTO TPD_FALTAS (FAL_CLI_IDENTI, FAL_PRO_IDENTI, FAL_PRO_CODEXT, FAL_QTDFAL) VALUES (?, 999999, 'X999', 1)",
              {buying});

    TfrmMain main(*desk.dm, desk.ui);
    wireInquiryScreens(main, *desk.dm, *desk.engine, desk.ui);
    wireOrderEntry(main, *desk.dm, *desk.engine, desk.ui);
    main.ApplyPermissions();
    main.show();
    // "Meus pedidos" was left on another store.
    main.showTab("tabPedido");
    QWidget *page = main.pgeMain->findChild<QWidget *>("tabPedido");
    auto *inquiry = page ? page->findChild<TfrmPesqPedido *>() : nullptr;
    ASSERT_NE(inquiry, nullptr);
    // "Meus pedidos" is set to another store first, so the switch to the buying store after the
    // purchase can be seen.
    inquiry->cbxClient->setCurrentIndex(inquiry->cbxClient->findData(stores[0]));

    QString bought;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *list = qobject_cast<TfrmLOVClient *>(modal)) {
            list->locateStore(buying);
            list->accept();
        } else if (auto *screen = qobject_cast<TfrmCadPedido *>(modal)) {
            bought = screen->orderNumber();
            screen->reject();
        }
    });
    watch.start(20);
    ASSERT_TRUE(main.action("actCompraFal")->isEnabled());
    main.action("actCompraFal")->trigger();
    // The timer is stopped once the trigger returns, so it cannot answer windows in later checks.
    watch.stop();

    ASSERT_FALSE(bought.isEmpty()) << desk.ui.errors.join('|').toStdString();
    EXPECT_EQ(desk.scalar("SELECT PED_CLI_IDENTI FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {bought}).toInt(), buying);
    // The product that could not be bought is told once, in the notice window.
    EXPECT_EQ(desk.ui.noticeTitles, QStringList{"Faltas não importadas"});
    EXPECT_EQ(desk.ui.warnings.filter("X999").size(), 1) << desk.ui.warnings.join('|').toStdString();
    // "Meus pedidos" now lists the store bought for, on the new order.
    EXPECT_EQ(main.currentTabName(), "tabPedido");
    // "Meus pedidos" has switched to the buying store, and its current row is the new order.
    EXPECT_EQ(inquiry->cbxClient->currentData().toInt(), buying);
    ASSERT_GE(inquiry->currentRow(), 0);
    EXPECT_EQ(inquiry->currentValue("PED_PEDPAL").toString(), bought);
}
