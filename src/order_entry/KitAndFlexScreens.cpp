#include "KitAndFlexScreens.h"

#include "UCadFlex.h"
#include "UCadPedido.h"
#include "UPesqKit.h"
#include "app/UDmVesk.h"
#include "common/Interaction.h"
#include "orders/FlexEntry.h"
#include "orders/Kits.h"
#include "orders/ProductList.h"
#include "orders/UDmPedido.h"

namespace vesk {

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

} // namespace vesk
