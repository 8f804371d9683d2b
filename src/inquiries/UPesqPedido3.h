#pragma once

#include "common/Clock.h"
#include "common/ui/UBase.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace vesk {

class GridModel;
class TdmPedido;
class TGlobal;

/// "Tranferencia de itens": adds every item of one order (the source) to
/// another open order of the same period, or to a new order, and deletes
/// the source afterwards when asked. The work is the order engine's
/// TransferItems; this screen chooses the target and the option.
class TfrmPesqPedido3 : public TfrmBase {
    Q_OBJECT
public:
    TfrmPesqPedido3(QSqlDatabase db, TGlobal &global, TdmPedido &engine, int storeId, const QDate &start, const QDate &end,
                    const QString &source, QWidget *parent = nullptr,
                    const QDateTime &now = Clock::now());

    /// Runs the transfer to the current row (`toNew` false) or to a new
    /// order; closes the screen when the engine reports an outcome.
    void Transfer(bool toNew);
    /// How the store of a new order is chosen when there are several (the
    /// store pick list, set by the screen that opens this one).
    void setStoreChooser(std::function<int(int current)> chooser) { m_chooseStore = std::move(chooser); }
    GridModel *targets() const { return m_model; }
    /// The engine's closing report of the last transfer.
    const QString &lastReport() const { return m_report; }

    QLabel *lblTitulo = nullptr;
    QCheckBox *ckbDeleta = nullptr;
    QPushButton *btnTransfere = nullptr;
    QPushButton *btnNovo = nullptr;
    QPushButton *btnSair = nullptr;
    QTableView *grdPedido = nullptr;

private:
    void updateCaptions();

    QSqlDatabase m_db;
    TGlobal &m_global;
    TdmPedido &m_engine;
    QString m_source;
    bool m_sourceLocked = false;
    GridModel *m_model = nullptr;
    QString m_report;
    std::function<int(int current)> m_chooseStore;
};

} // namespace vesk
