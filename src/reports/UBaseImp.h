#pragma once

#include "UBaseRel.h"
#include "common/Clock.h"
#include "common/ui/UBase.h"

#include <QSqlDatabase>

#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace vesk {

class DateEdit;
struct StoreListRow;

/// Base of the report dialogs: the filters "Pedido", "Data", "Cliente" and
/// "Quebrar Páginas", and "Im&prime", which creates the report with them,
/// shows its preview, clears the filters and closes.
class TfrmBaseImp : public TfrmBase {
    Q_OBJECT
public:
    /// `stores` is the shared store list (its first row, "TODOS", is id 0).
    TfrmBaseImp(QSqlDatabase db, const std::vector<StoreListRow> &stores, QWidget *parent = nullptr);
    ~TfrmBaseImp() override;

    /// The filters as typed; std::nullopt (after a warning) when the dialog
    /// must stay open.
    std::optional<ReportRequest> request();
    void ClearFilters();
    /// "Im&prime".
    void PrintReport();

    /// What is done with the report; the preview unless replaced (tests).
    std::function<void(TfrmBaseRel &report)> showReport;
    /// The day printed on the reports.
    std::function<QDate()> today = [] { return Clock::today(); };

    QWidget *pnlFiltro = nullptr;
    QLineEdit *edtPedido = nullptr;
    DateEdit *dtDataPedido = nullptr;
    QComboBox *cbxClient = nullptr;
    QCheckBox *chkquebrapagina = nullptr;
    QPushButton *btnImprime = nullptr;

protected:
    /// The report of this dialog; throws VeskError.
    virtual std::unique_ptr<TfrmBaseRel> createReport(const ReportRequest &request) = 0;
    /// The warning when no filter is given; empty: no filter is needed.
    virtual QString noFilterWarning() const = 0;

    void showEvent(QShowEvent *event) override;
    QSqlDatabase m_db;
};

} // namespace vesk
