#pragma once

namespace vesk {

class Interaction;
class TdmPedido;
class TdmVesk;
class TfrmMain;

/// Gives the main window its tab screens ("Meus pedidos", "Meus
/// Pré-Pedidos", "Meu falteiro", "Títulos Pendentes/Limites") and the item
/// transfer entry of the order tab.
void wireInquiryScreens(TfrmMain &main, TdmVesk &dm, TdmPedido &engine, Interaction &ui);

} // namespace vesk
