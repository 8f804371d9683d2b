#pragma once

namespace vesk {

class Interaction;
class TdmPedido;
class TdmVesk;
class TfrmMain;

/// Plugs the order screen into the main window ("Digitar pedido", "Digitar
/// Pré-Pedido", "Comprar falteiro") and into the order inquiries' "Alterar",
/// and gives it its kit choice and flex dialog.
void wireOrderEntry(TfrmMain &main, TdmVesk &dm, TdmPedido &engine, Interaction &ui);

} // namespace vesk
