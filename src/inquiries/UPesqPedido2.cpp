/*
 * Closes the open orders of one store and period, one at a time, through the engine's automatic
 * closing. ClosingModel adds three columns (mark, split and status) decoded from m_states, a map
 * from "P" plus the order number to a state line built and read by AutomaticClosing. CloseOrders
 * runs to the end without returning to the event loop, so it repaints the status label and grid
 * itself; m_running blocks marking, closing the dialog and a second run meanwhile. The fast and
 * auto-send options are read from settings on the first show and written back by done.
 */
#include "UPesqPedido2.h"

#include "AutomaticClosing.h"
#include "screens/InquiryGrid.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/VeskError.h"
#include "database/UGlobal.h"
#include "database/UVeskConst.h"
#include "orders/UDmPedido.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace vesk {

namespace {

// Waiting gets one to three dots added by tick, and Queued is the status of listed orders not yet
// processed.
const QString Waiting = QStringLiteral("Aguarde enquanto seus pedidos são fechados");
const QString Queued = QStringLiteral("Aguardando fechamento");

/// The list of orders with the three fields of the run read from the
/// screen's state lines.
class ClosingModel : public GridModel {
public:
    ClosingModel(const QMap<QString, QString> &states, QObject *parent) : GridModel(parent), m_states(states) {}

    // Fields other than these three come straight from GridModel. The mark column shows no text,
    // only a centred check state; split and status show text, and status also serves as the
    // tooltip.
    QVariant data(const QModelIndex &index, int role) const override
    {
        const QString field = fieldAt(index.column());
        const bool mark = field == QLatin1String("PED_FECHAR");
        const bool split = field == QLatin1String("PED_SEPARA");
        const bool status = field == QLatin1String("PED_OBSERVA");
        if (!index.isValid() || !(mark || split || status))
            return GridModel::data(index, role);
        // An order with no entry in the map reads an empty line.
        const QString line = m_states.value(QStringLiteral("P") + value(index.row(), QStringLiteral("PED_PEDPAL")).toString());
        if (role == Qt::DisplayRole || role == Qt::EditRole) {
            if (mark)
                return QVariant();
            return split ? AutomaticClosing::splitOf(line) : AutomaticClosing::statusOf(line);
        }
        if (role == Qt::CheckStateRole && mark)
            return AutomaticClosing::markOf(line) ? Qt::Checked : Qt::Unchecked;
        if (role == Qt::ToolTipRole && status)
            return AutomaticClosing::statusOf(line);
        if (role == Qt::TextAlignmentRole && mark)
            return int(Qt::AlignCenter);
        return GridModel::data(index, role);
    }

private:
    // A reference to the dialog's map, so each setState shows on the next data call; the dialog is
    // the model's parent and outlives it.
    const QMap<QString, QString> &m_states;
};

// Milliseconds since the first call in the process; the one static timer is shared by every
// dialog.
qint64 sinceStart()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// A non-empty settingsFile selects that INI file; otherwise the user's native settings under the
// distributor's short name are used.
std::unique_ptr<QSettings> optionsStore()
{
    const QString &file = TfrmPesqPedido2::settingsFile();
    if (!file.isEmpty())
        return std::make_unique<QSettings>(file, QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("BRANNOX"),
                                       UVeskConst::DistributorShortName);
}

} // namespace

// Process-wide and empty by default; setting it redirects both reading and writing of the options.
QString &TfrmPesqPedido2::settingsFile()
{
    static QString file;
    return file;
}

TfrmPesqPedido2::TfrmPesqPedido2(QSqlDatabase db, TGlobal &global, TdmPedido &engine, int storeId, const QDate &start,
                                 const QDate &end, QWidget *parent)
    : TfrmBase(parent), m_db(db), m_global(global), m_engine(engine), m_storeId(storeId), m_start(start), m_end(end),
      m_now(Clock::now())
{
    setObjectName(QStringLiteral("frmPesqPedido2"));
    setWindowTitle(QStringLiteral("Fechamento automático"));
    resize(1060, 480);
    auto *layout = new QVBoxLayout(pnlConteudo);

    auto *options = new QHBoxLayout;
    ckbRapido = new QCheckBox(QStringLiteral("Fechamento &rápido"), pnlConteudo);
    ckbRapido->setObjectName(QStringLiteral("ckbRapido"));
    ckbEnviaAuto = new QCheckBox(QStringLiteral("&Enviar pedido ao finalizar"), pnlConteudo);
    ckbEnviaAuto->setObjectName(QStringLiteral("ckbEnviaAuto"));
    ckbEnviaAuto->setToolTip(QStringLiteral("Selecionando esta opção após fechar os pedidos\nestes serão enviados "
                                            "automaticamente para a \nDistribuidora"));
    ckbMarcaTodos = new QCheckBox(QStringLiteral("Marcar todos"), pnlConteudo);
    ckbMarcaTodos->setObjectName(QStringLiteral("ckbMarcaTodos"));
    // Checked by default, which matches the marked state lines given to every listed order below.
    ckbMarcaTodos->setChecked(true);
    options->addWidget(ckbRapido);
    options->addWidget(ckbEnviaAuto);
    options->addStretch(1);
    options->addWidget(ckbMarcaTodos);
    layout->addLayout(options);

    lblAviso = new QLabel(QStringLiteral("Não estão inclusos pedidos do Pré-Pedido"), pnlConteudo);
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    QFont bold = lblAviso->font();
    bold.setBold(true);
    lblAviso->setFont(bold);
    lblAviso->setStyleSheet(QStringLiteral("color: red;"));
    lblAviso->setVisible(false);
    layout->addWidget(lblAviso);

    m_model = new ClosingModel(m_states, this);
    m_model->setColumns({
        TableColumn(QStringLiteral("PED_PEDPAL"), QStringLiteral("Número~do pedido Vesk")),
        TableColumn(QStringLiteral("PED_CLI_CODEXT"), QStringLiteral("Loja")),
        TableColumn(QStringLiteral("PED_TIPPED"), QStringLiteral("Tipo")),
        TableColumn(QStringLiteral("PED_CPG_CODEXT"), QStringLiteral("Cond.~pagamento")),
        TableColumn(QStringLiteral("PED_DATINI"), QStringLiteral("Data~pedido"), false, {}, -1, Qt::AlignLeft | Qt::AlignVCenter, &dateTimeText),
        TableColumn(QStringLiteral("PED_SEPARA"), QStringLiteral("Separou?")),
        TableColumn(QStringLiteral("PED_OBSERVA"), QStringLiteral("Observação")),
        TableColumn(QStringLiteral("PED_FECHAR"), QString()),
    });
    m_model->setKeyField(QStringLiteral("PED_PEDPAL"));
    grdPedido = makeGrid(pnlConteudo, QStringLiteral("grdPedido"), m_model);
    setWidthsInChars(grdPedido, {15, 9, 5, 7, 15, 8, 40, 3});
    grdPedido->installEventFilter(this);
    layout->addWidget(grdPedido, 1);

    auto *bottom = new QHBoxLayout;
    lblStatus = new QLabel(pnlConteudo);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    btnFechaPedido = new QPushButton(QStringLiteral("&Fechar Pedidos"), pnlConteudo);
    btnFechaPedido->setObjectName(QStringLiteral("btnFechaPedido"));
    btnSair = new QPushButton(QStringLiteral("&Voltar"), pnlConteudo);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    bottom->addWidget(lblStatus, 1);
    for (QPushButton *b : {btnFechaPedido, btnSair}) {
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    layout->addLayout(bottom);

    // The list: kit orders are left out, and said so.
    try {
        // The warning label shows only when kit orders exist, since they are not in this list.
        lblAviso->setVisible(AutomaticClosing::hasKitOrders(m_db));
        QVariantList values;
        m_model->setQuery(m_db, AutomaticClosing::listSql(m_storeId, m_start, m_end, m_now, values), values);
        m_model->refresh();
        // Each listed order starts marked, not split, and Queued.
        for (int r = 0; r < m_model->rowCount(); ++r)
            setState(m_model->value(r, QStringLiteral("PED_PEDPAL")).toString(), AutomaticClosing::stateLine(true, false, Queued));
        selectRow(grdPedido, 0);
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }

    connect(ckbMarcaTodos, &QCheckBox::toggled, this, [this](bool all) {
        // Rewrites each order's mark to the box's value while keeping its split and status; split
        // is read back as the text "SIM".
        for (auto it = m_states.begin(); it != m_states.end(); ++it)
            it.value() = AutomaticClosing::stateLine(all, AutomaticClosing::splitOf(it.value()) == QLatin1String("SIM"),
                                                     AutomaticClosing::statusOf(it.value()));
        reload();
        selectRow(grdPedido, 0);
    });
    connect(ckbRapido, &QCheckBox::toggled, this, [this](bool on) {
        // Warns only while the dialog is visible, so setting the option from code stays silent.
        if (on && isVisible())
            ui().warning(QStringLiteral("Essa opção não calcula PREÇOS e DESCONTOS no VESK, os valores serão calculados no "
                                        "momento do faturamento na distribuidora e será demonstrados normalmente no retorno "
                                        "do pedido."));
    });
    connect(grdPedido, &QTableView::doubleClicked, this, [this] { ToggleMark(); });
    connect(btnFechaPedido, &QPushButton::clicked, this, [this] { CloseOrders(); });
    connect(btnSair, &QPushButton::clicked, this, [this] { accept(); });
}

void TfrmPesqPedido2::setState(const QString &number, const QString &line)
{
    // The "P" prefix matches the lookup in ClosingModel::data.
    m_states.insert(QStringLiteral("P") + number, line);
}

void TfrmPesqPedido2::reload()
{
    const int row = currentRow(grdPedido);
    m_model->refresh();
    // Orders that came into view since (changed from the start of the
    // screen on) wait like the others.
    for (int r = 0; r < m_model->rowCount(); ++r) {
        const QString number = m_model->value(r, QStringLiteral("PED_PEDPAL")).toString();
        if (!m_states.contains(QStringLiteral("P") + number))
            setState(number, AutomaticClosing::stateLine(ckbMarcaTodos->isChecked(), false, Queued));
    }
    selectRow(grdPedido, row);
}

void TfrmPesqPedido2::ToggleMark()
{
    if (ckbMarcaTodos->isChecked() || m_running)
        return;
    const int row = currentRow(grdPedido);
    if (row < 0)
        return;
    const QString number = m_model->value(row, QStringLiteral("PED_PEDPAL")).toString();
    const QString line = stateOf(number);
    setState(number, AutomaticClosing::stateLine(!AutomaticClosing::markOf(line),
                                                 AutomaticClosing::splitOf(line) == QLatin1String("SIM"),
                                                 AutomaticClosing::statusOf(line)));
    reload();
}

void TfrmPesqPedido2::tick()
{
    // The dots advance every half second of the run, painted at once:
    // the run never hands control to the event loop.
    const qint64 now = sinceStart();
    // Called once per listed order, between closings: a call within 500 ms of the last changes
    // nothing, and no dot appears while an order is closing.
    if (now - m_lastTick < 500)
        return;
    m_lastTick = now;
    // m_dots cycles 1, 2, 3, 1, starting from 0 at the beginning of a run.
    m_dots = m_dots % 3 + 1;
    lblStatus->setText(Waiting + QString(m_dots, QLatin1Char('.')));
    // repaint paints at once, where update would wait for the event loop.
    lblStatus->repaint();
}

void TfrmPesqPedido2::CloseOrders()
{
    if (m_running)
        return;
    m_running = true;
    btnFechaPedido->setEnabled(false);
    m_dots = 0;
    // Resetting the tick time puts the first dot at least 500 ms into the run.
    m_lastTick = sinceStart();
    lblStatus->setText(Waiting);
    lblStatus->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);

    // The numbers are copied first, so the loop walks a fixed list even though reload refreshes
    // the model after each order.
    QStringList numbers;
    for (int r = 0; r < m_model->rowCount(); ++r)
        numbers << m_model->value(r, QStringLiteral("PED_PEDPAL")).toString();
    // The fast option is read once for the whole run.
    const bool fast = ckbRapido->isChecked();
    QString failure;
    try {
        for (const QString &number : numbers) {
            const QString line = stateOf(number);
            // Unmarked orders are skipped but still tick.
            if (AutomaticClosing::markOf(line)) {
                QString status;
                bool split = false;
                // A failure of one order goes into its status as "Erro: ..." and the run goes on;
                // split is set when the outcome lists split orders.
                try {
                    CloseOutcome outcome;
                    status = m_engine.CloseOrderAutomatically(number, fast, &outcome);
                    split = !outcome.splitOrders.isEmpty();
                } catch (const VeskError &e) {
                    status = QStringLiteral("Erro: ") + FailureLog::shown(e);
                } catch (const std::exception &e) {
                    status = QStringLiteral("Erro: ") + QString::fromLocal8Bit(e.what());
                }
                // The order stays marked; reload and an immediate grid repaint show its new
                // status.
                setState(number, AutomaticClosing::stateLine(true, split, status));
                reload();
                grdPedido->viewport()->repaint();
            }
            tick();
        }
    } catch (const VeskError &e) {
        failure = FailureLog::shown(e);
    } catch (const std::exception &e) {
        failure = QString::fromLocal8Bit(e.what());
    }
    QApplication::restoreOverrideCursor();
    lblStatus->clear();
    btnFechaPedido->setEnabled(true);
    m_running = false;
    if (!failure.isEmpty()) {
        ui().error(failure);
        return;
    }
    // With auto-send on, a run without such a failure accepts the dialog, and the caller then
    // reads ckbEnviaAuto; after an error the dialog stays open.
    if (ckbEnviaAuto->isChecked())
        accept();
}

bool TfrmPesqPedido2::eventFilter(QObject *watched, QEvent *event)
{
    // Space on the grid toggles the current row's mark and is consumed.
    if (watched == grdPedido && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space) {
        ToggleMark();
        return true;
    }
    return TfrmBase::eventFilter(watched, event);
}

void TfrmPesqPedido2::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // The options are read once per dialog, so later shows do not undo changes made since.
    if (m_optionsRead)
        return;
    m_optionsRead = true;
    lblStatus->clear();
    readOptions();
}

void TfrmPesqPedido2::readOptions()
{
    // Read without the fast closing's warning; anything unreadable leaves
    // both boxes clear.
    QSignalBlocker block(ckbRapido);
    const std::unique_ptr<QSettings> s = optionsStore();
    // Unreadable settings leave both boxes unchecked.
    const bool readable = s->status() == QSettings::NoError;
    ckbRapido->setChecked(readable && s->value(QStringLiteral("FechaRapido"), false).toBool());
    ckbEnviaAuto->setChecked(readable && s->value(QStringLiteral("EnviaAutomatico"), false).toBool());
}

void TfrmPesqPedido2::writeOptions()
{
    const std::unique_ptr<QSettings> s = optionsStore();
    s->setValue(QStringLiteral("FechaRapido"), ckbRapido->isChecked());
    s->setValue(QStringLiteral("EnviaAutomatico"), ckbEnviaAuto->isChecked());
    // sync writes the options straight away.
    s->sync();
}

void TfrmPesqPedido2::closeEvent(QCloseEvent *event)
{
    // The close request is ignored while a run is going on.
    if (m_running) {
        event->ignore();
        return;
    }
    TfrmBase::closeEvent(event);
}

void TfrmPesqPedido2::done(int result)
{
    // During a run, done returns without closing; otherwise the options are saved whether the
    // dialog is accepted or rejected.
    if (m_running)
        return;
    writeOptions();
    TfrmBase::done(result);
}

} // namespace vesk
