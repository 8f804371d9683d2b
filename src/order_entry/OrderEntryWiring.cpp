#include "OrderEntryWiring.h"

#include "UCadPedido.h"
#include "inquiries/InquirySeams.h"
#include "orders/UDmPedido.h"
#include "shell/UDmVesk.h"
#include "shell/UMain.h"

#include <QLayout>
#include <QTabWidget>

namespace vesk {

namespace {

/// Refreshes the screen of a main-window tab, keeping its position.
void refreshTab(TfrmMain &main, const QString &tabName)
{
    QWidget *page = main.pgeMain->findChild<QWidget *>(tabName);
    if (!page || !page->layout())
        return;
    for (int i = 0; i < page->layout()->count(); ++i) {
        if (QWidget *screen = page->layout()->itemAt(i)->widget())
            QMetaObject::invokeMethod(screen, "refreshScreen", Qt::DirectConnection);
    }
}

/// After the order screen: the tab that lists what was typed.
void showOrders(TfrmMain &main, const QString &tabName)
{
    if (main.currentTabName() != tabName)
        main.showTab(tabName);
    else
        refreshTab(main, tabName);
}

} // namespace

void wireOrderEntry(TfrmMain &main, TdmVesk &dm, TdmPedido &engine, Interaction &ui)
{
    main.wireAction(QStringLiteral("actCadPedido"), [&main, &dm, &engine, &ui] {
        engine.DiscardOrderCache();
        engine.OrderMode = QStringLiteral("PEDIDO");
        TfrmCadPedido::Run(dm, engine, ui, &main, QString(), QStringLiteral("PEDIDO"), false);
        engine.OrderMode.clear();
        showOrders(main, QStringLiteral("tabPedido"));
        main.ApplyPermissions();
    });
    main.wireAction(QStringLiteral("actCadPrePedido"), [&main, &dm, &engine, &ui] {
        engine.OrderMode = QStringLiteral("PREPEDIDO");
        TfrmCadPedido::Run(dm, engine, ui, &main, QString(), QStringLiteral("PREPEDIDO"), false);
        engine.OrderMode.clear();
        showOrders(main, QStringLiteral("tabPrePedido"));
        main.ApplyPermissions();
    });
    main.wireAction(QStringLiteral("actCompraFal"), [&main, &dm, &engine, &ui] {
        engine.OrderMode.clear();
        TfrmCadPedido::Run(dm, engine, ui, &main, QString(), QString(), true);
        showOrders(main, QStringLiteral("tabPedido"));
        main.ApplyPermissions();
    });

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
