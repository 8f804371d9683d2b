/*
 * Registers the main window's factories for the inquiry tabs and wires the order-transfer action.
 * The factories build each tab's screen on demand. The order tab's factory records its screen in a
 * shared QPointer, which the transfer action reads later.
 */
#include "InquiryScreens.h"

#include "UPesqPedido.h"
#include "UPesqPendTitulos.h"
#include "UPesqPendTitulos2.h"
#include "UPesqPrePedido.h"
#include "common/Interaction.h"
#include "database/UVeskConst.h"
#include "shell/UDmVesk.h"
#include "shell/UMain.h"
#include "shortages/UCadFaltas.h"

#include <QPointer>

namespace vesk {

void wireInquiryScreens(TfrmMain &main, TdmVesk &dm, TdmPedido &engine, Interaction &ui)
{
    // The action and the factory share this pointer. The action sees the latest order screen, and
    // QPointer becomes null once that screen is destroyed.
    auto orders = std::make_shared<QPointer<TfrmPesqPedido>>();
    main.setTabScreenFactory(QStringLiteral("tabPedido"), [&dm, &engine, orders](QWidget *parent) -> QWidget * {
        auto *screen = new TfrmPesqPedido(dm, engine, parent);
        *orders = screen;
        return screen;
    });
    main.setTabScreenFactory(QStringLiteral("tabPrePedido"), [&dm, &engine](QWidget *parent) -> QWidget * {
        return new TfrmPesqPrePedido(dm, engine, parent);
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
        // Only a user type of "0" after trimming may transfer. Everyone else gets the warning.
        if (dm.global().UserType.trimmed() != QLatin1String("0")) {
            ui.warning(QStringLiteral("Somente o administrador pode transferir itens entre pedidos."));
            return;
        }
        // The transfer starts only while the order tab is the current one and its screen still
        // exists.
        if (main.currentTabName() == QLatin1String("tabPedido") && *orders)
            (*orders)->StartItemTransfer();
    });
}

} // namespace vesk
