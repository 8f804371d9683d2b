#include "InquiryWiring.h"

#include "UMain.h"
#include "app/UDmVesk.h"
#include "common/Interaction.h"
#include "database/UVeskConst.h"
#include "inquiries/UPesqPedido.h"
#include "inquiries/UPesqPendTitulos.h"
#include "inquiries/UPesqPendTitulos2.h"
#include "inquiries/UPesqPrePedido.h"
#include "shortages/UCadFaltas.h"

#include <QPointer>

namespace vesk {

void wireInquiryScreens(TfrmMain &main, TdmVesk &dm, TdmPedido &engine, Interaction &ui)
{
    auto orders = std::make_shared<QPointer<TfrmPesqPedido>>();
    main.setTabScreenFactory(QStringLiteral("tabPedido"), [&dm, &engine, orders](QWidget *parent) -> QWidget * {
        auto *screen = new TfrmPesqPedido(dm, engine, parent);
        *orders = screen;
        return screen;
    });
    auto preOrders = std::make_shared<QPointer<TfrmPesqPedido>>();
    main.setTabScreenFactory(QStringLiteral("tabPrePedido"), [&dm, &engine, preOrders](QWidget *parent) -> QWidget * {
        auto *screen = new TfrmPesqPrePedido(dm, engine, parent);
        *preOrders = screen;
        return screen;
    });
    main.setTabScreenFactory(QStringLiteral("tabFaltas"), [&dm, &ui](QWidget *parent) -> QWidget * {
        return TfrmCadFaltas::create(dm, 0, ui, parent);
    });
    main.setTabScreenFactory(QStringLiteral("TabPendTitulos"), [&dm](QWidget *parent) -> QWidget * {
        // Representatives and their managers drill down from the managers;
        // an installation that buys for its own stores lists its stores.
        if (UVeskConst::RepresentativeTitles == QLatin1String("S") && dm.global().InstallType > QLatin1String("3"))
            return new TfrmPesqPendTitulos2(dm, parent);
        return new TfrmPesqPendTitulos(dm, parent);
    });
    // The transfer starts from the order tab's current row, for
    // administrators only.
    main.wireAction(QStringLiteral("actTransfPed"), [&main, &dm, &ui, orders] {
        if (dm.global().UserType.trimmed() != QLatin1String("0")) {
            ui.warning(QStringLiteral("Somente o administrador pode transferir itens entre pedidos."));
            return;
        }
        if (main.currentTabName() == QLatin1String("tabPedido") && *orders)
            (*orders)->StartItemTransfer();
    });
    // The automatic closing works on the open tab's store and period, for
    // administrators only; the orders go out at once when it asks so.
    main.wireAction(QStringLiteral("actPesqPedido2"), [&main, &dm, &ui, orders, preOrders] {
        if (dm.global().UserType.trimmed() != QLatin1String("0")) {
            ui.warning(QStringLiteral("Somente o administrador pode fechar pedidos automaticamente."));
            return;
        }
        const QString tab = main.currentTabName();
        TfrmPesqPedido *screen = tab == QLatin1String("tabPedido") ? orders->data()
                               : tab == QLatin1String("tabPrePedido") ? preOrders->data() : nullptr;
        if (screen && screen->StartAutomaticClosing())
            main.SendAndReceive(1);
    });
}

} // namespace vesk
