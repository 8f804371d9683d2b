#pragma once

#include "common/ui/UBase.h"

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace vesk {

class TdmPedido;
class TdmVesk;

/// "Exporta produtos": the product table with the prices of a chosen
/// store, written by the layout-file library in the product-table layout
/// and copied where the person saves it.
class TfrmPesqExpTab : public TfrmBase {
    Q_OBJECT
public:
    TfrmPesqExpTab(TdmVesk &dm, TdmPedido &engine, Interaction &ui, QWidget *parent = nullptr);

    /// "&Exporta".
    void exportPressed();
    /// The remembered choices (per user: store, order, price computation).
    void readChoices();
    void saveChoices();

    QRadioButton *radCodigo = nullptr;
    QRadioButton *radDescricao = nullptr;
    QCheckBox *chkCalclista = nullptr;
    QComboBox *cbxClient = nullptr;
    QProgressBar *prbexp = nullptr;
    QPushButton *btnExporta = nullptr;
    QTimer *TimerAtuProgres = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void loadStores();

    TdmVesk &m_dm;
    TdmPedido &m_engine;
    bool m_shown = false;
};

} // namespace vesk
