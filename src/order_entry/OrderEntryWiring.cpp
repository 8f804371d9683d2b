#include "OrderEntryWiring.h"

#include "UCadFlex.h"
#include "UCadPedido.h"
#include "ULOVClient.h"
#include "UPesqKit.h"
#include "common/Interaction.h"
#include "inquiries/InquirySeams.h"
#include "orders/FlexEntry.h"
#include "orders/Kits.h"
#include "orders/ProductList.h"
#include "orders/UDmPedido.h"
#include "app/UDmVesk.h"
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

/// After the order screen: the tab that lists what was typed, with the
/// order just typed (`number`) in view.
void showOrders(TfrmMain &main, const QString &tabName, const QString &number = QString())
{
    if (main.currentTabName() != tabName)
        main.showTab(tabName);
    else
        refreshTab(main, tabName);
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

void RegisterKitAndFlexScreens(TdmVesk &dm, Interaction &ui)
{
    // A pre-order's kit: chosen on "Pesquisa de Kits" (or confirmed there by
    // itself when the kit is applied again after a header change), then its
    // products become the items and its term the order's. False closes the
    // order screen: nothing chosen, or a kit that may not miss a product
    // that cannot be sold (the order is then left without items).
    OrderEntrySeams::chooseKit = [&dm, &ui](QWidget *parent, TdmPedido &engine) {
        if (!engine.hasOrder())
            return false;
        // The screen stays while the kit's items go in: pricing reads the
        // chosen kit from it.
        TfrmPesqKit screen(engine, dm.global(), dm.connection(), engine.qryPedido.PED_CLI_IDENTI, parent);
        screen.setInteraction(&ui);
        if (screen.exec() != QDialog::Accepted || !screen.currentKit())
            return false;
        const KitOrderOutcome out =
            Kits::OrderKit(engine, *screen.currentKit(), screen.items(), screen.terms(), screen.currentTerm());
        for (const QString &message : out.messages)
            ui.warning(message);
        return !out.incomplete;
    };

    // The flex dialog on an item, or on a product-list row that is not an
    // item yet (it becomes one with the quantity typed there).
    OrderEntrySeams::editFlex = [&ui](QWidget *parent, TdmPedido &engine, int productId, double otherOrdersBalance) {
        OrderItem row;
        const bool isItem = engine.findItem(productId) != nullptr;
        if (isItem) {
            row = *engine.findItem(productId);
        } else {
            const ProductList *list = engine.qryItePedCache();
            const int index = list ? list->indexOfProduct(productId) : -1;
            if (index < 0)
                return false;
            row = engine.ShowListRow(index);
        }
        if (!TfrmCadFlex::Available(row)) {
            ui.warning(TfrmCadFlex::NotAvailableMessage());
            return false;
        }
        OrderItem confirmed = row;
        TfrmCadFlex screen(engine, confirmed, engine.totals.TotalFlex, otherOrdersBalance, parent);
        screen.setInteraction(&ui);
        if (screen.exec() != QDialog::Accepted)
            return false;
        if (!isItem) {
            OrderItem listRow = row;
            listRow.ITP_QTDPED = confirmed.ITP_QTDPED;
            listRow.ITP_AJTFLX = 0;
            if (!engine.PostListQuantity(listRow))
                return false;
        }
        return PostFlexEntry(engine, confirmed);
    };
}

void wireOrderEntry(TfrmMain &main, TdmVesk &dm, TdmPedido &engine, Interaction &ui)
{
    RegisterKitAndFlexScreens(dm, ui);
    TfrmLOVClient::registerStoreChoice(dm);
    main.wireAction(QStringLiteral("actCadPedido"), [&main, &dm, &engine, &ui] {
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
    main.wireAction(QStringLiteral("actCompraFal"), [&main, &dm, &engine, &ui] {
        engine.OrderMode.clear();
        const QString number = TfrmCadPedido::Run(dm, engine, ui, &main, QString(), QString(), true);
        showOrders(main, QStringLiteral("tabPedido"), number);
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
