/*
 * Connects the main window's order-entry actions, and the inquiries' openOrder seam, to the order
 * screen. Each action sets the engine's OrderMode, runs TfrmCadPedido, and then shows the matching
 * tab with the order just typed in view before permissions are applied again. Tab screens are
 * reached by object name, and their refreshScreen and ShowOrder are called by name through Qt's
 * meta-object system. A widget without an invokable method of that name is left as it was.
 */
#include "OrderEntryWiring.h"

#include "UMain.h"
#include "app/UDmVesk.h"
#include "common/Interaction.h"
#include "order_entry/KitAndFlexScreens.h"
#include "order_entry/UCadPedido.h"
#include "order_entry/ULOVClient.h"
#include "orders/UDmPedido.h"
#include "screens/InquirySeams.h"

#include <QLayout>
#include <QTabWidget>

namespace vesk {

namespace {

/// Refreshes the screen of a main-window tab, keeping its position.
void refreshTab(TfrmMain &main, const QString &tabName)
{
    // The tab page is found by its object name; a page that does not exist or has no layout yet is
    // left alone.
    QWidget *page = main.pgeMain->findChild<QWidget *>(tabName);
    if (!page || !page->layout())
        return;
    for (int i = 0; i < page->layout()->count(); ++i) {
        if (QWidget *screen = page->layout()->itemAt(i)->widget())
            QMetaObject::invokeMethod(screen, "refreshScreen", Qt::DirectConnection);
    }
}

/// After the order screen: the tab that lists what was typed, with the
/// order just typed (`number`) in view.
void showOrders(TfrmMain &main, const QString &tabName, const QString &number = QString())
{
    // A tab that is already current is refreshed in place; any other tab is brought up with
    // showTab.
    if (main.currentTabName() != tabName)
        main.showTab(tabName);
    else
        refreshTab(main, tabName);
    // Positioning is skipped when no number came back, or when the switch did not leave this tab
    // current.
    if (number.isEmpty() || main.currentTabName() != tabName)
        return;
    QWidget *page = main.pgeMain->findChild<QWidget *>(tabName);
    if (!page || !page->layout())
        return;
    for (int i = 0; i < page->layout()->count(); ++i) {
        if (QWidget *screen = page->layout()->itemAt(i)->widget())
            QMetaObject::invokeMethod(screen, "ShowOrder", Qt::DirectConnection, Q_ARG(QString, number));
    }
}

} // namespace

void wireOrderEntry(TfrmMain &main, TdmVesk &dm, TdmPedido &engine, Interaction &ui)
{
    RegisterKitAndFlexScreens(dm, ui);
    TfrmLOVClient::registerStoreChoice(dm);
    main.wireAction(QStringLiteral("actCadPedido"), [&main, &dm, &engine, &ui] {
        // Only the order action discards the engine's order cache first; the pre-order and
        // shortage-purchase actions keep it.
        engine.DiscardOrderCache();
        engine.OrderMode = QStringLiteral("PEDIDO");
        const QString number = TfrmCadPedido::Run(dm, engine, ui, &main, QString(), QStringLiteral("PEDIDO"), false);
        engine.OrderMode.clear();
        showOrders(main, QStringLiteral("tabPedido"), number);
        main.ApplyPermissions();
    });
    main.wireAction(QStringLiteral("actCadPrePedido"), [&main, &dm, &engine, &ui] {
        engine.OrderMode = QStringLiteral("PREPEDIDO");
        const QString number = TfrmCadPedido::Run(dm, engine, ui, &main, QString(), QStringLiteral("PREPEDIDO"), false);
        engine.OrderMode.clear();
        showOrders(main, QStringLiteral("tabPrePedido"), number);
        main.ApplyPermissions();
    });
    // The shortage purchase runs with no mode and with the last flag set, and its result is shown
    // on the order tab.
    main.wireAction(QStringLiteral("actCompraFal"), [&main, &dm, &engine, &ui] {
        engine.OrderMode.clear();
        const QString number = TfrmCadPedido::Run(dm, engine, ui, &main, QString(), QString(), true);
        showOrders(main, QStringLiteral("tabPedido"), number);
        main.ApplyPermissions();
    });

    // OrderMode is cleared both on a normal return and when the screen throws, and the error is
    // then rethrown to the inquiry. A screen that aborted while it was being built is never shown.
    InquirySeams::openOrder = [&dm, &engine, &ui](QWidget *parent, const QString &number, const QString &mode) {
        engine.OrderMode = mode;
        try {
            TfrmCadPedido screen(dm, engine, ui, number, mode, false, parent);
            if (!screen.aborted())
                screen.exec();
        } catch (...) {
            engine.OrderMode.clear();
            throw;
        }
        engine.OrderMode.clear();
    };
}

} // namespace vesk
