#pragma once

#include "common/ui/UBase.h"

#include <QDate>
#include <QDateTime>
#include <QMap>
#include <QSqlDatabase>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableView;

namespace vesk {

class GridModel;
class TdmPedido;
class TGlobal;

/// "Fechamento automático": closes the marked open orders of a store and
/// period one after the other through the order engine's
/// CloseOrderAutomatically, and shows each order's outcome. Kit orders are
/// never listed. Ends by itself after a run when "&Enviar pedido ao
/// finalizar" is ticked, so that the caller sends the orders.
class TfrmPesqPedido2 : public TfrmBase {
    Q_OBJECT
public:
    TfrmPesqPedido2(QSqlDatabase db, TGlobal &global, TdmPedido &engine, int storeId, const QDate &start,
                    const QDate &end, QWidget *parent = nullptr);

    /// Closes every marked order of the list as it stood when the run began.
    void CloseOrders();
    /// Toggles the current order's mark (not while "Marcar todos" is ticked).
    void ToggleMark();

    GridModel *orders() const { return m_model; }
    /// An order's line in the run ("1 NÃO Aguardando fechamento ...").
    QString stateOf(const QString &number) const { return m_states.value(QStringLiteral("P") + number); }
    bool running() const { return m_running; }

    /// Where the two options are remembered; empty: the user's settings of
    /// the distributor (tests give a file of their own).
    static QString &settingsFile();

    QCheckBox *ckbRapido = nullptr;
    QCheckBox *ckbEnviaAuto = nullptr;
    QCheckBox *ckbMarcaTodos = nullptr;
    QLabel *lblAviso = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *btnFechaPedido = nullptr;
    QPushButton *btnSair = nullptr;
    QTableView *grdPedido = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reload();
    void setState(const QString &number, const QString &line);
    void tick();
    void readOptions();
    void writeOptions();

    QSqlDatabase m_db;
    TGlobal &m_global;
    TdmPedido &m_engine;
    int m_storeId = 0;
    QDate m_start, m_end;
    QDateTime m_now;
    GridModel *m_model = nullptr;
    QMap<QString, QString> m_states;
    bool m_running = false;
    bool m_optionsRead = false;
    int m_dots = 0;
    qint64 m_lastTick = 0;
};

} // namespace vesk
