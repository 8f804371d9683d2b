/*
 * The order inquiry screen builds its filter controls, button bar and order grid. OrderInquiry
 * turns the chosen store, period and state into the list query, and the grid is reloaded whenever
 * one of those controls changes. Nothing is read until the first show: before then, m_shown keeps
 * ApplyFilters, refreshScreen and ShowOrder idle. m_applying stops a reload from starting another
 * when one control moves a second one. Every change of current row runs currentRowChanged, which
 * enables the buttons for that order's state and for the hooks present in InquirySeams. The
 * actions open dialogs or hooks and then reload while keeping the row, and slot work runs inside
 * guarded so errors become messages.
 */
#include "UPesqPedido.h"

#include "screens/InquiryGrid.h"
#include "screens/InquirySeams.h"
#include "UPesqPedido2.h"
#include "UPesqPedido3.h"
#include "UPesqRetPed.h"
#include "common/DbDateTime.h"
#include "common/FailureLog.h"
#include "common/ui/DateEdit.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "common/ui/TesLib.h"
#include "common/ui/UBaseLOV.h"
#include "database/UVeskConst.h"
#include "orders/UDmPedido.h"
#include "app/UDmVesk.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Shows the wait cursor for the lifetime of the object and restores it in the destructor, also
// when an exception leaves the scope.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TfrmPesqPedido::TfrmPesqPedido(TdmVesk &dm, TdmPedido &engine, QWidget *parent, OrderInquiry::Kind kind)
    : TfrmBase(parent), m_dm(dm), m_engine(engine), m_kind(kind)
{
    // The same class serves the orders tab and the pre-order tab through m_kind; only the object
    // name and the query differ.
    setObjectName(kind == OrderInquiry::Kind::Orders ? QStringLiteral("frmPesqPedido") : QStringLiteral("frmPesqPrePedido"));
    setWindowTitle(QStringLiteral("Pesquisa de pedidos"));
    // Only widgets are built here; the first data load happens in showEvent.
    buildScreen();
}

TfrmPesqPedido::~TfrmPesqPedido() = default;

void TfrmPesqPedido::buildScreen()
{
    auto *layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *options = new QGroupBox(QStringLiteral(" Opções de Pesquisa"), pnlConteudo);
    auto *optionsLayout = new QHBoxLayout(options);
    auto *storeBox = new QVBoxLayout;
    storeBox->addWidget(new QLabel(QStringLiteral("Escolha a Loja"), options));
    cbxClient = new QComboBox(options);
    cbxClient->setObjectName(QStringLiteral("cbxClient"));
    cbxClient->setMaxVisibleItems(8);
    cbxClient->setMinimumWidth(320);
    storeBox->addWidget(cbxClient);
    optionsLayout->addLayout(storeBox);

    auto *datesBox = new QVBoxLayout;
    datesBox->addWidget(new QLabel(QStringLiteral("Informe a Data Inicio e Fim"), options));
    auto *dates = new QHBoxLayout;
    dtpDataIni = new DateEdit(options);
    dtpDataIni->setObjectName(QStringLiteral("dtpDataIni"));
    dtpDataFim = new DateEdit(options);
    dtpDataFim->setObjectName(QStringLiteral("dtpDataFim"));
    // Both date edits ask this screen's today function, so a test that fixes today also fixes what
    // the edits use as today.
    for (DateEdit *d : {dtpDataIni, dtpDataFim}) {
        d->today = [this] { return today(); };
        dates->addWidget(d);
    }
    datesBox->addLayout(dates);
    optionsLayout->addLayout(datesBox);

    auto *states = new QGroupBox(QStringLiteral("Situações dos Pedidos"), options);
    states->setObjectName(QStringLiteral("radPedStatus"));
    auto *statesLayout = new QHBoxLayout(states);
    // Button ids 0 to 3 follow the order of items; filter() casts the checked id straight to
    // OrderInquiry::StateFilter, so this list must keep the enum's order.
    radPedStatus = new QButtonGroup(this);
    const QStringList items{QStringLiteral("Todos"), QStringLiteral("Abertos"), QStringLiteral("Fechados"), QStringLiteral("Enviados")};
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items.at(i), states);
        radPedStatus->addButton(b, i);
        statesLayout->addWidget(b);
    }
    optionsLayout->addWidget(states);
    optionsLayout->addStretch(1);
    layout->addWidget(options);

    auto *bar = new QHBoxLayout;
    lblClient = new QLabel(pnlConteudo);
    lblClient->setObjectName(QStringLiteral("lblClient"));
    QFont bold = lblClient->font();
    bold.setBold(true);
    lblClient->setFont(bold);
    bar->addWidget(lblClient, 1);
    // Creates each bar button with autoDefault off, so that no button becomes the default one when
    // it has focus.
    auto button = [&](const QString &name, const QString &caption) {
        auto *b = new QPushButton(caption, pnlConteudo);
        b->setObjectName(name);
        b->setAutoDefault(false);
        bar->addWidget(b);
        return b;
    };
    btnEmail = button(QStringLiteral("btnEmail"), QStringLiteral("E-&mail"));
    btnGeraPdf = button(QStringLiteral("btnGeraPdf"), QStringLiteral("&Gerar PDF"));
    btnImprimir = button(QStringLiteral("btnImprimir"), QStringLiteral("&Imprimir"));
    btnEditaPedido = button(QStringLiteral("btnEditaPedido"), QStringLiteral("&Editar"));
    btnExcluiPedido = button(QStringLiteral("btnExcluiPedido"), QStringLiteral("&Apagar"));
    layout->addLayout(bar);

    m_model = new GridModel(this);
    const QString shortName = UVeskConst::DistributorShortName;
    auto moneyColumn = [](const QString &field, const QString &caption) {
        return TableColumn(field, caption, false, {}, -1, Qt::AlignRight | Qt::AlignVCenter, &money);
    };
    // Ten columns keyed by query field names; the widths given to setWidthsInChars below follow
    // this same order.
    m_model->setColumns({
        TableColumn(QStringLiteral("PED_PEDPAL"), QStringLiteral("Número~pedido Vesk")),
        TableColumn(QStringLiteral("RPD_PRENOT"), QStringLiteral("Nro. Pedido~na %1").arg(shortName)),
        TableColumn(QStringLiteral("PED_CLI_CODEXT"), QStringLiteral("Loja")),
        TableColumn(QStringLiteral("PED_CPG_CODEXT"), QStringLiteral("Cond.~Pagamento")),
        TableColumn(QStringLiteral("PED_DATINI"), QStringLiteral("Data~Pedido"), false, {}, -1, Qt::AlignLeft | Qt::AlignVCenter, &dateTimeText),
        TableColumn(QStringLiteral("PED_DATFIM"), QStringLiteral("Pedido~Fechado"), false, {}, -1, Qt::AlignLeft | Qt::AlignVCenter, &dateTimeText),
        moneyColumn(QStringLiteral("PED_TOTLIQ"), QStringLiteral("Valor~Pedido")),
        TableColumn(QStringLiteral("PED_STATUS_DESRED"), QStringLiteral("Situação~Pedido")),
        moneyColumn(QStringLiteral("PED_RPD_TOTLIQ"), QStringLiteral("Valor~Faturado")),
        TableColumn(QStringLiteral("PED_SITDES"), QStringLiteral("Situação~na %1").arg(shortName)),
    });
    // Only the two state columns get the state cell colour as background; every other cell and
    // role returns an empty QVariant, leaving the model's default.
    m_model->setStyler([](int, const QString &field, int role) -> QVariant {
        if (role == Qt::BackgroundRole && (field == QLatin1String("PED_STATUS_DESRED") || field == QLatin1String("PED_SITDES")))
            return stateCellColour();
        return {};
    });
    m_model->setKeyField(QStringLiteral("PED_PEDPAL"));
    grdPedido = makeGrid(pnlConteudo, QStringLiteral("grdPedido"), m_model);
    // One width per column above, in the same order; a new column needs its width added here too.
    setWidthsInChars(grdPedido, {11, 9, 4, 11, 14, 14, 8, 13, 8, 16});
    grdPedido->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(grdPedido, 1);

    // Store and state changes reload straight away and go to the first row, while date changes
    // pass through onDatesChanged first.
    connect(cbxClient, &QComboBox::currentIndexChanged, this, [this] { ApplyFilters(); });
    connect(dtpDataIni, &DateEdit::dateChanged, this, [this] { onDatesChanged(); });
    connect(dtpDataFim, &DateEdit::dateChanged, this, [this] { onDatesChanged(); });
    connect(radPedStatus, &QButtonGroup::idClicked, this, [this] { ApplyFilters(); });
    connect(grdPedido->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { currentRowChanged(); });
    connect(grdPedido, &QTableView::doubleClicked, this, [this] { EditOrder(); });
    connect(btnEditaPedido, &QPushButton::clicked, this, [this] { EditOrder(); });
    connect(btnExcluiPedido, &QPushButton::clicked, this, [this] { DeleteOrder(); });
    connect(btnImprimir, &QPushButton::clicked, this, [this] { PrintOrder(); });
    connect(btnGeraPdf, &QPushButton::clicked, this, [this] { SaveAsPdf(); });
    connect(btnEmail, &QPushButton::clicked, this, [this] { MailOrder(); });
    // Runs once on the empty model: with no row, every action button starts disabled and the store
    // label empty.
    currentRowChanged();
}

// VeskError is shown through FailureLog::shown, and any other std::exception shows its what() text
// decoded from the local 8-bit encoding; no other exception type is caught here.
void TfrmPesqPedido::guarded(const std::function<void()> &work)
{
    try {
        work();
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    } catch (const std::exception &e) {
        ui().error(QString::fromLocal8Bit(e.what()));
    }
}

void TfrmPesqPedido::reloadStores()
{
    // Remembers the selected store id so that a reload keeps it. With nothing chosen yet, it looks
    // for id 0, and if the id is no longer listed it falls back to the first entry.
    const QVariant chosen = cbxClient->currentData();
    // Blocks the combo's signals so that clearing and refilling it does not run ApplyFilters for
    // each intermediate index; callers reload afterwards themselves.
    QSignalBlocker block(cbxClient);
    cbxClient->clear();
    for (const StoreListRow &s : m_dm.qryClient)
        cbxClient->addItem(s.CLI_DESCRI, s.CLI_IDENTI);
    const int at = cbxClient->findData(chosen.isValid() ? chosen : QVariant(0));
    cbxClient->setCurrentIndex(at >= 0 ? at : 0);
}

void TfrmPesqPedido::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // Only the first show sets the defaults and loads; later shows leave filters and rows as they
    // were.
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] {
        // Showing: every store, the history period up to today, every state.
        reloadStores();
        const QDate now = today();
        // The date edits are blocked so that setting the defaults does not run onDatesChanged.
        // With HistoryDays 30 the period starts 30 days before today, and a negative setting is
        // clamped to 0, giving today to today.
        QSignalBlocker b1(dtpDataIni), b2(dtpDataFim);
        dtpDataIni->setDate(now.addDays(-qMax(0, m_dm.global().HistoryDays)));
        dtpDataFim->setDate(now);
        radPedStatus->button(0)->setChecked(true);
    });
    // Runs outside the guarded block because ApplyFilters guards itself; m_shown is already true,
    // so the query runs.
    ApplyFilters();
    selectRow(grdPedido, 0);
}

void TfrmPesqPedido::refreshScreen()
{
    // Before the first show there is nothing loaded; showEvent does that load.
    if (!m_shown)
        return;
    guarded([this] {
        reloadStores();
        requery(true);
    });
}

void TfrmPesqPedido::ShowOrder(const QString &number)
{
    if (!m_shown || number.isEmpty())
        return;
    guarded([this, &number] {
        // Finds the order's store; an invalid or null result means no such order, and nothing
        // changes.
        const QVariant store = Sql::scalar(m_dm.connection(),
                                           QStringLiteral("SELECT PED_CLI_IDENTI FROM TPD_PEDIDO WHERE PED_PEDPAL = ?"), {number});
        if (!store.isValid() || store.isNull())
            return; // not kept (nothing was typed)
        reloadStores();
        const int listed = cbxClient->currentData().toInt();
        const int at = cbxClient->findData(store.toInt());
        // Suppose the combo shows store 7 and the order belongs to store 3, which is listed:
        // changing the index emits currentIndexChanged, and ApplyFilters reloads from the first
        // row. When the combo is on id 0, already on store 3, or store 3 is not listed, the list
        // is requeried in place, keeping the row.
        if (listed != 0 && listed != store.toInt() && at >= 0)
            cbxClient->setCurrentIndex(at); // reloads the list
        else
            requery(true);
        // After either reload the order's row is found by number; if the state or date filter
        // still hides it, the selection stays where the reload left it.
        const int row = m_model->find(QStringLiteral("PED_PEDPAL"), number);
        if (row >= 0)
            selectRow(grdPedido, row);
    });
}

void TfrmPesqPedido::onDatesChanged()
{
    // A date set during a reload does not start a second one.
    if (m_applying)
        return;
    {
        // A start after the end moves the end along.
        QSignalBlocker b(dtpDataFim);
        // The end date is blocked while it moves, so only one ApplyFilters follows. For example, a
        // start of the 10th with an end of the 5th makes the end the 10th.
        if (dtpDataIni->date() > dtpDataFim->date())
            dtpDataFim->setDate(dtpDataIni->date());
    }
    ApplyFilters();
}

OrderInquiry::Filter TfrmPesqPedido::filter() const
{
    OrderInquiry::Filter f;
    f.storeId = cbxClient->currentData().toInt();
    f.start = dtpDataIni->date();
    f.end = dtpDataFim->date();
    const int state = radPedStatus->checkedId();
    // checkedId is -1 when no button is checked, which maps to All; any other id is cast directly
    // and relies on the button order.
    f.state = state < 0 ? OrderInquiry::StateFilter::All : OrderInquiry::StateFilter(state);
    return f;
}

void TfrmPesqPedido::ApplyFilters()
{
    // Also skipped before the first show, so signals emitted while the screen is being set up run
    // no query.
    if (m_applying || !m_shown)
        return;
    m_applying = true;
    // guarded catches VeskError and std::exception, so the flag is cleared after a failed query
    // too.
    guarded([this] { requery(false); });
    m_applying = false;
}

void TfrmPesqPedido::requery(bool keepRow)
{
    QVariantList values;
    // listSql returns the SQL for this tab's kind and fills values with the parameters it binds.
    const QString sql = OrderInquiry::listSql(m_kind, filter(), values);
    m_model->setQuery(m_dm.connection(), sql, values);
    // With keepRow, RefreshKeepPosition reloads the model and restores the grid's position.
    // Without it, the model refreshes and the first row is selected.
    if (keepRow) {
        RefreshKeepPosition(grdPedido, *m_model);
    } else {
        m_model->refresh();
        selectRow(grdPedido, 0);
    }
    currentRowChanged();
}

int TfrmPesqPedido::currentRow() const
{
    const int row = vesk::currentRow(grdPedido);
    // A grid row that is not among the model's rows counts as no row (-1).
    return row < m_model->rowCount() ? row : -1;
}

QVariant TfrmPesqPedido::currentValue(const QString &field) const
{
    const int row = currentRow();
    // With no row the result is an invalid QVariant, so callers get an empty string or 0.
    return row >= 0 ? m_model->value(row, field) : QVariant();
}

void TfrmPesqPedido::currentRowChanged()
{
    const bool any = m_model->rowCount() > 0 && currentRow() >= 0;
    // The report buttons need both a row and the reports hook; without the hook, the tooltip says
    // why they are off.
    const bool printer = InquirySeams::reports != nullptr;
    for (QPushButton *b : {btnEmail, btnGeraPdf, btnImprimir}) {
        b->setEnabled(any && printer);
        b->setToolTip(printer ? QString() : QStringLiteral("Relatórios ainda não disponíveis nesta versão."));
    }
    const QString state = currentValue(QStringLiteral("PED_STATUS")).toString();
    btnEditaPedido->setToolTip(QString());
    // States are compared as text, so "3" or above turns the edit button into "Consultar" and
    // disables delete, while "1" gives "Alterar". The empty state of no row takes the else branch,
    // where any is false and both buttons stay off.
    if (state > QLatin1String("2")) {
        btnEditaPedido->setText(QStringLiteral("Consul&tar"));
        btnEditaPedido->setEnabled(any);
        btnExcluiPedido->setEnabled(false);
    } else {
        btnEditaPedido->setText(QStringLiteral("Al&terar"));
        const bool entry = InquirySeams::openOrder != nullptr;
        // Changing an order also needs the order entry hook and OrderInquiry::mayEdit, which
        // checks the state against the data's validity date and today.
        btnEditaPedido->setEnabled(any && entry && OrderInquiry::mayEdit(state, m_dm.global().DataValidUntil, today()));
        if (!entry)
            btnEditaPedido->setToolTip(QStringLiteral("Digitação de pedidos ainda não disponível nesta versão."));
        btnExcluiPedido->setEnabled(any);
    }
    lblClient->setText(currentValue(QStringLiteral("PED_CLI_DESCRI")).toString());
}

bool TfrmPesqPedido::enterPressed(QWidget *focus)
{
    // Enter on the grid opens the order as a double-click does, and returning true marks the key
    // as handled.
    if (focus == grdPedido) {
        EditOrder();
        return true;
    }
    return TfrmBase::enterPressed(focus);
}

QString TfrmPesqPedido::entryMode() const
{
    // A PED_KCB_IDENTI of 1 or more means pre-order mode; no row, or a missing value, reads as 0
    // and gives "PEDIDO".
    return currentValue(QStringLiteral("PED_KCB_IDENTI")).toInt() >= 1 ? QStringLiteral("PREPEDIDO") : QStringLiteral("PEDIDO");
}

void TfrmPesqPedido::EditOrder()
{
    // Double-click and Enter reach this method even when the button is disabled, so the button's
    // state is checked first.
    if (!btnEditaPedido->isEnabled() || currentRow() < 0)
        return;
    const QString state = currentValue(QStringLiteral("PED_STATUS")).toString();
    const QString number = currentValue(QStringLiteral("PED_PEDPAL")).toString();
    // States 4 and 5 open the returns dialog for the order's store and start day instead of order
    // entry.
    if (state == QLatin1String("4") || state == QLatin1String("5")) {
        guarded([&] {
            const QDate day = DbDateTime::fromValue(currentValue(QStringLiteral("PED_DATINI"))).date();
            TfrmPesqRetPed returns(m_dm.connection(), number, currentValue(QStringLiteral("PED_CLI_IDENTI")).toInt(), day, this);
            returns.exec();
        });
    } else if (InquirySeams::openOrder) {
        try {
            WaitCursor wait;
            // In the pre-order tab the engine's OrderMode is set to the row's entry mode before
            // the order opens, all while the wait cursor shows.
            if (m_kind == OrderInquiry::Kind::PreOrders)
                m_engine.OrderMode = entryMode();
            InquirySeams::openOrder(this, number, entryMode());
        } catch (const VeskError &e) {
            ui().error(QStringLiteral("Erro ao abrir o pedido: ") + FailureLog::shown(e));
        }
    }
    // The list is reloaded, keeping the row, whichever path ran, since the dialog or order entry
    // may have changed the order.
    guarded([this] { requery(true); });
}

void TfrmPesqPedido::DeleteOrder()
{
    // Reached from the button only, but the check mirrors EditOrder: delete is enabled only for
    // states up to "2" with a row.
    if (!btnExcluiPedido->isEnabled() || currentRow() < 0)
        return;
    const QString number = currentValue(QStringLiteral("PED_PEDPAL")).toString();
    QApplication::beep();
    if (!ui().question(QStringLiteral("Deseja apagar o pedido ") + number + QStringLiteral(" ?"), false))
        return;
    guarded([&] {
        WaitCursor wait;
        // The engine's attended scope is held until DeleteOrder returns.
        const ModeScope attended = m_engine.attended();
        m_engine.DeleteOrder(number);
    });
    // The reload runs even when the delete failed.
    guarded([this] { requery(true); });
}

void TfrmPesqPedido::renderReport(const QString &path)
{
    // When reportNumber rejects the row's number it returns empty, and the VeskError thrown here
    // reaches the caller's handler. The report is chosen by the order's state, and callers check
    // InquirySeams::reports before calling.
    const QString number = OrderInquiry::reportNumber(currentValue(QStringLiteral("PED_PEDPAL")).toString());
    if (number.isEmpty())
        throw VeskError(QStringLiteral("Número de pedido inválido: %1").arg(currentValue(QStringLiteral("PED_PEDPAL")).toString()));
    const auto report = OrderInquiry::reportFor(currentValue(QStringLiteral("PED_STATUS")).toString());
    // An empty path previews the report on screen, and any other path saves it as a PDF there.
    if (path.isEmpty())
        InquirySeams::reports->preview(this, report, number);
    else
        InquirySeams::reports->savePdf(report, number, path);
}

void TfrmPesqPedido::PrintOrder()
{
    if (!btnImprimir->isEnabled() || !InquirySeams::reports)
        return;
    // Checked here as well, so an invalid number gives a warning instead of an error.
    const QString number = OrderInquiry::reportNumber(currentValue(QStringLiteral("PED_PEDPAL")).toString());
    if (number.isEmpty()) {
        ui().warning(QStringLiteral("Número de pedido inválido: %1").arg(currentValue(QStringLiteral("PED_PEDPAL")).toString()));
        return;
    }
    guarded([this] { renderReport(QString()); });
}

void TfrmPesqPedido::SaveAsPdf()
{
    if (!btnGeraPdf->isEnabled() || !InquirySeams::reports)
        return;
    // Tests set choosePdfFile to skip the file dialog; a blank answer cancels.
    QString file = choosePdfFile ? choosePdfFile()
                                 : QFileDialog::getSaveFileName(this, QString(), QString(), QStringLiteral(".PDF (*.PDF *.pdf)"));
    file = file.trimmed();
    if (file.isEmpty())
        return;
    // "pedido" becomes "pedido.PDF", while "pedido.pdf" and any other name with a suffix are left
    // as they are.
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".PDF");
    try {
        renderReport(file);
        ui().warning(QStringLiteral("Arquivo exportado com sucesso !"));
    } catch (const VeskError &e) {
        ui().error(QStringLiteral("Erro ao exportar arquivo: ") + FailureLog::shown(e));
    }
}

void TfrmPesqPedido::MailOrder()
{
    if (!btnEmail->isEnabled() || !InquirySeams::reports)
        return;
    try {
        // The PDF path comes from the data folder and the store code, and its folder is created
        // before rendering.
        const QString path = OrderInquiry::mailPdfPath(m_dm.global().DataDir, currentValue(QStringLiteral("PED_CLI_CODEXT")).toString());
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            throw VeskError(QStringLiteral("Não foi possível criar a pasta %1").arg(QFileInfo(path).absolutePath()));
        renderReport(path);
        const QString subject = OrderInquiry::mailSubject(currentValue(QStringLiteral("PED_PEDPAL")).toString(),
                                                          currentValue(QStringLiteral("PED_CLI_DESCRI")).toString());
        // As the spreadsheet export does: without a mail program the PDF is
        // still there, and the person is told where.
        if (SendMail(QString(), QString(), subject, this, true, path, QString()) != 0)
            ui().warning(QStringLiteral("Nenhum programa de e-mail está configurado neste computador.\n"
                                        "O PDF foi gravado em:\n") + QDir::toNativeSeparators(path));
    } catch (const VeskError &e) {
        ui().error(QStringLiteral("Erro ao exportar/enviar arquivo: ") + FailureLog::shown(e));
    }
}

void TfrmPesqPedido::StartItemTransfer()
{
    // The transfer starts from the current row's order number, so it needs a row.
    if (currentRow() < 0)
        return;
    guarded([this] {
        const OrderInquiry::Filter f = filter();
        TfrmPesqPedido3 transfer(m_dm.connection(), m_dm.global(), m_engine, f.storeId, f.start, f.end,
                                 currentValue(QStringLiteral("PED_PEDPAL")).toString(), this);
        // A store chooser is given only when the StoreChoice hook exists; it is parented to the
        // transfer dialog, which outlives it because exec runs inside this scope.
        if (StoreChoice::show) {
            transfer.setStoreChooser([this, &transfer](int current) {
                return StoreChoice::show(&transfer, transfer.objectName(), QString(), ui(), current);
            });
        }
        transfer.exec();
    });
    // Reloads after the transfer, keeping the row.
    guarded([this] { requery(true); });
}

bool TfrmPesqPedido::StartAutomaticClosing()
{
    // Stays false when the dialog is rejected or cannot be built.
    bool send = false;
    guarded([this, &send] {
        const OrderInquiry::Filter f = filter();
        TfrmPesqPedido2 closing(m_dm.connection(), m_dm.global(), m_engine, f.storeId, f.start, f.end, this);
        // ckbEnviaAuto is read after exec returns, while the dialog still exists; only an accepted
        // dialog can ask for sending.
        if (closing.exec() == QDialog::Accepted)
            send = closing.ckbEnviaAuto->isChecked();
    });
    guarded([this] { requery(true); });
    return send;
}

} // namespace vesk
