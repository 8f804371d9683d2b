// After the logon the order engine reads its reference snapshot on a worker
// thread: the main window is usable meanwhile, and an order screen opened
// before the snapshot is ready waits for it.
#include "DemoDesk.h"
#include "shell/InquiryWiring.h"
#include "shell/OrderEntryWiring.h"
#include "order_entry/OrderGrids.h"
#include "order_entry/UCadPedido.h"
#include "rules/ReferenceSnapshot.h"
#include "shell/UMain.h"

#include <QAction>
#include <QApplication>
#include <QTabWidget>
#include <QRegularExpression>
#include <QTableView>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace vesk;
using namespace std::chrono_literals;

TEST(SnapshotLoading, TheMainWindowIsUsableWhileTheSnapshotLoadsAndAnOrderScreenWaitsForIt)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> reading{false};
    ReferenceSnapshot::beforeBackgroundRead = [released, &reading] {
        reading = true;
        released.wait();
    };
    struct Reset {
        ~Reset() { ReferenceSnapshot::beforeBackgroundRead = nullptr; }
    } reset;
    // Lets the worker go 200 ms after the order screen is asked for (or
    // after 20 s, should the window wait for it before).
    std::atomic<bool> armed{false};
    std::thread releaser([&release, &armed] {
        for (int waited = 0; !armed && waited < 2000; ++waited)
            std::this_thread::sleep_for(10ms);
        std::this_thread::sleep_for(200ms);
        release.set_value();
    });

    test::DemoDesk desk;
    desk.dm->global().UserType = "2";
    // As the start-up does after the logon.
    desk.engine->PreloadReferenceData();
    TfrmMain main(*desk.dm, desk.ui);
    main.setOrderEngine(*desk.engine);
    wireInquiryScreens(main, *desk.dm, *desk.engine, desk.ui);
    wireOrderEntry(main, *desk.dm, *desk.engine, desk.ui);
    main.ApplyPermissions();
    main.show();
    QApplication::processEvents();

    // The worker is held before reading: the window answers its menu.
    EXPECT_FALSE(desk.engine->ReferenceDataReady());
    main.action("actPesqPedido")->trigger();
    QApplication::processEvents();
    EXPECT_EQ(main.pgeMain->currentWidget()->objectName(), "tabPedido");
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(desk.engine->ReferenceDataReady());

    // An order screen opened now waits for the worker, which another thread
    // lets go a moment later, and shows the catalogue priced.
    armed = true;
    desk.engine->OrderMode = QStringLiteral("PEDIDO");
    desk.engine->CreateOrder(1);
    TfrmCadPedido screen(*desk.dm, *desk.engine, desk.ui, desk.engine->qryPedido.PED_PEDPAL, QStringLiteral("PEDIDO"),
                         false);
    screen.show();
    QApplication::processEvents();
    releaser.join();
    EXPECT_TRUE(reading);
    EXPECT_TRUE(desk.engine->ReferenceDataReady());
    EXPECT_EQ(int(desk.engine->reference().products.size()), desk.scalar("SELECT COUNT(*) FROM TPD_PRODUT").toInt());
    const QAbstractItemModel *grid = screen.grdProdut->model();
    ASSERT_GT(grid->rowCount(), 0);
    int priced = 0;
    for (int row = 0; row < grid->rowCount() && row < 30; ++row)
        priced += grid->index(row, ColListPrice).data().toString().remove(QRegularExpression("[0,.]")).isEmpty() ? 0 : 1;
    EXPECT_GT(priced, 0);
    EXPECT_TRUE(desk.ui.errors.isEmpty()) << desk.ui.errors.join('\n').toStdString();
    screen.reject();
}
