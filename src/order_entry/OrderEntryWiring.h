#pragma once

namespace vesk {

class Interaction;
class TdmPedido;
class TdmVesk;
class TfrmMain;

/// Plugs the order screen into the main window ("Digitar pedido", "Digitar
/// Pré-Pedido", "Comprar falteiro") and into the order inquiries.
void wireOrderEntry(TfrmMain &main, TdmVesk &dm, TdmPedido &engine, Interaction &ui);

/// Gives the order screen its kit choice ("Pesquisa de Kits", then the
/// chosen kit's items and term) and its flex dialog ("Flex do Produto",
/// then the item posted with the value). `dm` and `ui` must outlive every
/// order screen opened afterwards; `wireOrderEntry` does this for the run.
void RegisterKitAndFlexScreens(TdmVesk &dm, Interaction &ui);

} // namespace vesk
