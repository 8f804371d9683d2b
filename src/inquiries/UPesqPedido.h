#pragma once

#include "OrderInquiry.h"
#include "common/Clock.h"
#include "common/ui/UBase.h"

#include <QDate>

#include <functional>

class QButtonGroup;
class QComboBox;
class QFileDialog;
class QLabel;
class QPushButton;
class QTableView;

namespace vesk {

class DateEdit;
class GridModel;
class TdmPedido;
class TdmVesk;

/// "Pesquisa de pedidos", the tab "Meus pedidos": the stores' orders with
/// the returns the distributor sent for them, filtered by store, period
/// and state. Opens an order (or its returns), deletes an open one,
/// prints, saves as PDF or mails it, and starts the item transfer from its
/// current row. The pre-order tab is the same screen on kit orders.
class TfrmPesqPedido : public TfrmBase {
    Q_OBJECT
public:
    TfrmPesqPedido(TdmVesk &dm, TdmPedido &engine, QWidget *parent = nullptr,
                   OrderInquiry::Kind kind = OrderInquiry::Kind::Orders);
    ~TfrmPesqPedido() override;

    /// Today, for the default period and the data's validity; tests fix it.
    std::function<QDate()> today = [] { return Clock::today(); };

    /// Builds the filter from the controls and reloads the list.
    void ApplyFilters();
    OrderInquiry::Filter filter() const;
    /// Runs the item transfer screen on the current row, then refreshes.
    void StartItemTransfer();
    /// Runs the automatic closing on this screen's store and period, then
    /// refreshes; true when the orders are to be sent now.
    bool StartAutomaticClosing();

    void EditOrder();
    void DeleteOrder();
    void PrintOrder();
    void SaveAsPdf();
    void MailOrder();

    int currentRow() const;
    QVariant currentValue(const QString &field) const;
    GridModel *model() const { return m_model; }

    QComboBox *cbxClient = nullptr;
    DateEdit *dtpDataIni = nullptr;
    DateEdit *dtpDataFim = nullptr;
    QButtonGroup *radPedStatus = nullptr;
    QTableView *grdPedido = nullptr;
    QLabel *lblClient = nullptr;
    QPushButton *btnEmail = nullptr;
    QPushButton *btnGeraPdf = nullptr;
    QPushButton *btnImprimir = nullptr;
    QPushButton *btnEditaPedido = nullptr;
    QPushButton *btnExcluiPedido = nullptr;
    /// The PDF file chosen for "&Gerar PDF"; tests set it instead of the dialog.
    std::function<QString()> choosePdfFile;

public slots:
    /// After an order was typed: its store is listed (unless every store
    /// already is) and the order is the current row, so a filter left on
    /// another store does not hide it.
    void ShowOrder(const QString &number);
    /// Each time the tab becomes active again: reload, keep the row.
    void refreshScreen();
    /// The data's validity may have changed: the edit button follows.
    void refreshPermissions() { currentRowChanged(); }

protected:
    void showEvent(QShowEvent *event) override;
    bool enterPressed(QWidget *focus) override;
    /// Button states and the store label for the current row.
    virtual void currentRowChanged();
    /// Order entry mode for the current row.
    QString entryMode() const;
    /// Runs a slot's work; an error is shown, never thrown into the event loop.
    void guarded(const std::function<void()> &work);

    TdmVesk &m_dm;
    TdmPedido &m_engine;
    OrderInquiry::Kind m_kind;

private:
    void buildScreen();
    void reloadStores();
    void onDatesChanged();
    void requery(bool keepRow);
    void renderReport(const QString &path);

    GridModel *m_model = nullptr;
    bool m_shown = false;
    bool m_applying = false;
};

} // namespace vesk
