/*
 * Collects the report filters in a dialog and turns them into a ReportRequest. PrintReport reads
 * them through request(), which stops on an unreadable date, an invalid order number or a filter
 * the subclass requires. It then has the subclass's createReport build the report and hands it to
 * showReport. The dialog survives closing, and its filters are cleared on each show and after each
 * report.
 */
#include "UBaseImp.h"

#include "ReportData.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/VeskError.h"
#include "common/ui/DateEdit.h"
#include "app/UDmVesk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

TfrmBaseImp::TfrmBaseImp(QSqlDatabase db, const std::vector<StoreListRow> &stores, QWidget *parent)
    : TfrmBase(parent), m_db(std::move(db))
{
    // Default: a modal preview parented to this dialog, so PrintReport goes on only after the
    // preview closes.
    showReport = [this](TfrmBaseRel &report) { report.Preview(this); };

    auto *layout = new QVBoxLayout(pnlConteudo);
    pnlFiltro = new QWidget(pnlConteudo);
    pnlFiltro->setObjectName(QStringLiteral("pnlFiltro"));
    auto *form = new QFormLayout(pnlFiltro);
    edtPedido = new QLineEdit(pnlFiltro);
    edtPedido->setObjectName(QStringLiteral("edtPedido"));
    // Eleven characters, the length of an order number.
    edtPedido->setMaxLength(11);
    form->addRow(QStringLiteral("Pedido"), edtPedido);
    dtDataPedido = new DateEdit(pnlFiltro);
    dtDataPedido->setObjectName(QStringLiteral("dtDataPedido"));
    dtDataPedido->setEmptyAllowed(true); // no date: every day
    // Goes through the dialog's own today, so a replaced clock also drives the date field.
    dtDataPedido->today = [this] { return today(); };
    form->addRow(QStringLiteral("Data"), dtDataPedido);
    cbxClient = new QComboBox(pnlFiltro);
    cbxClient->setObjectName(QStringLiteral("cbxClient"));
    for (const StoreListRow &s : stores)
        cbxClient->addItem(s.CLI_DESCRI, s.CLI_IDENTI);
    cbxClient->setMinimumWidth(320);
    form->addRow(QStringLiteral("Cliente"), cbxClient);
    chkquebrapagina = new QCheckBox(QStringLiteral("Quebrar Páginas"), pnlFiltro);
    chkquebrapagina->setObjectName(QStringLiteral("chkquebrapagina"));
    form->addRow(QString(), chkquebrapagina);
    layout->addWidget(pnlFiltro);

    auto *buttons = new QHBoxLayout;
    btnImprime = new QPushButton(QStringLiteral("Im&prime"), pnlConteudo);
    btnImprime->setObjectName(QStringLiteral("btnImprime"));
    buttons->addStretch();
    buttons->addWidget(btnImprime);
    layout->addLayout(buttons);
    connect(btnImprime, &QPushButton::clicked, this, &TfrmBaseImp::PrintReport);
    // Closing only hides the dialog, so the same instance can be shown again, with its filters
    // reset by showEvent.
    setAttribute(Qt::WA_DeleteOnClose, false);
}

TfrmBaseImp::~TfrmBaseImp() = default;

void TfrmBaseImp::showEvent(QShowEvent *event)
{
    ClearFilters();
    TfrmBase::showEvent(event);
}

void TfrmBaseImp::ClearFilters()
{
    edtPedido->clear();
    dtDataPedido->clear();
    // "0": every store (the first row of the shared list).
    const int all = cbxClient->findData(0);
    // Without a row for id 0 nothing is selected, which request() also reads as store 0.
    cbxClient->setCurrentIndex(all >= 0 ? all : -1);
    chkquebrapagina->setChecked(false);
}

std::optional<ReportRequest> TfrmBaseImp::request()
{
    ReportRequest r;
    r.pageBreak = chkquebrapagina->isChecked();
    // No selection counts as every store (0).
    r.storeId = cbxClient->currentIndex() >= 0 ? cbxClient->currentData().toInt() : 0;
    // A date still being typed is read first; one that is not a date stops
    // the report (the field said why).
    if (!dtDataPedido->commit())
        return std::nullopt;
    r.date = dtDataPedido->date();
    r.printDate = today();
    const std::optional<QString> order = reports::orderNumberFilter(edtPedido->text());
    if (!order) {
        // A number that does not convert would otherwise print every order.
        ui().warning(QStringLiteral("Número do pedido inválido"));
        edtPedido->setFocus();
        return std::nullopt;
    }
    r.orderNumber = *order;
    const QString warning = noFilterWarning();
    if (!warning.isEmpty() && r.orderNumber.isEmpty() && !r.date.isValid() && r.storeId == 0) {
        ui().warning(warning);
        return std::nullopt;
    }
    return r;
}

void TfrmBaseImp::PrintReport()
{
    const std::optional<ReportRequest> r = request();
    if (!r)
        return;
    try {
        // The report lives only until showReport returns.
        std::unique_ptr<TfrmBaseRel> report = createReport(*r);
        showReport(*report);
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
        // On failure the filters stay as typed and the dialog stays open.
        return;
    }
    ClearFilters();
    accept();
}

} // namespace vesk
