#pragma once

#include "UPesqPedido.h"

namespace vesk {

/// The tab "Meus Pré-Pedidos": the order inquiry on kit orders and the
/// returns of kit orders, with the current row's kit named above the grid.
class TfrmPesqPrePedido : public TfrmPesqPedido {
    Q_OBJECT
public:
    TfrmPesqPrePedido(TdmVesk &dm, TdmPedido &engine, QWidget *parent = nullptr);

    QLabel *lblKitPrePedido = nullptr;

protected:
    void currentRowChanged() override;
};

} // namespace vesk
