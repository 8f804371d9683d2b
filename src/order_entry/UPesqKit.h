#pragma once

#include "common/ui/TypedTableModel.h"
#include "common/ui/UBase.h"
#include "orders/Kits.h"

#include <QDate>

class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

namespace vesk {

class TdmPedido;
class TGlobal;

/// "Pesquisa de Kits": the kits the order's store may buy, with the
/// products and payment terms of the current one. Confirming a kit within
/// its validity accepts the screen; the order engine prices with the kit
/// under the cursor while the screen is open. When the kit of a pre-order
/// is applied again (`KitSelection::reapply`), the screen confirms the order's kit by
/// itself.
class TfrmPesqKit : public TfrmBase {
    Q_OBJECT
public:
    TfrmPesqKit(TdmPedido &engine, TGlobal &global, QSqlDatabase db, int storeId, QWidget *parent = nullptr);
    ~TfrmPesqKit() override;

    /// The kit under the cursor, its products and terms; null/empty when
    /// the store is offered none.
    const KitOfferRow *currentKit() const;
    const std::vector<KitItemRow> &items() const { return m_items->rows(); }
    const std::vector<KitTermRow> &terms() const { return m_terms->rows(); }
    /// The term under the cursor of the terms grid; null when the kit has
    /// none.
    const KitTermRow *currentTerm() const;
    /// Moves the cursor to a kit; false when it is not offered.
    bool locateKit(int kitId);

    QLabel *lblCliente = nullptr;
    QGroupBox *grpKits = nullptr;
    QTableView *grdKit = nullptr;
    QGroupBox *grpItensKit = nullptr;
    QTableView *grdItensKit = nullptr;
    QGroupBox *grpKitCpg = nullptr;
    QTableView *grdKitCpg = nullptr;
    QPushButton *btnOk = nullptr;

public slots:
    /// "Confirmar": accepts a kit within its validity; outside it says so
    /// and closes with abort.
    void confirm();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void kitChanged();

    TdmPedido &m_engine;
    TGlobal &m_global;
    QSqlDatabase m_db;
    QDate m_today;
    TypedTableModel<KitOfferRow> *m_kits = nullptr;
    TypedTableModel<KitItemRow> *m_items = nullptr;
    TypedTableModel<KitTermRow> *m_terms = nullptr;
    bool m_shown = false;
};

} // namespace vesk
