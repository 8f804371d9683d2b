/*
 * Builds the automatic product export screen, with a message page holding the start button and
 * progress bar, and a page for the inconsistency report. It connects a log, a TDMArq engine and a
 * ProductFileWriter whose progress callback drives the bar. On first show a single-shot timer
 * presses export by itself. A second timer then closes the screen unless the report has lines.
 * While a run is on, exportPressed acts as a stop request; a run that returns 1 for the products
 * kind ends in a save dialog whose name is kept for chosenFile.
 */
#include "UExpPro.h"

#include "InconsistencyReport.h"
#include "LeiautexCaption.h"
#include "common/Clock.h"
#include "common/Interaction.h"
#include "common/VeskError.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk::leiautex {

namespace {

// The start button's blue caption; a disabled button is greyed as any
// other, or it would look ready to press.
const QString kStartStyle = QStringLiteral("QPushButton { color: blue; font-weight: bold; } "
                                           "QPushButton:disabled { color: gray; }");
// Red caption for while a run is on, when the same button means stop.
const QString kStopStyle = QStringLiteral("QPushButton { color: red; font-weight: bold; } "
                                          "QPushButton:disabled { color: gray; }");

} // namespace

TfrmExpPro::TfrmExpPro(QSqlDatabase db, Interaction &ui, const QVariantList &params, const QVariantList &extra,
                       QWidget *parent)
    : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmExpPro"));
    setInteraction(&ui);
    buildWidgets();
    // The log writes into redDescri and redLogErr, so buildWidgets must already have created them.
    m_log = std::make_unique<TLogPanes>(redDescri, redLogErr);
    m_arq = std::make_unique<TDMArq>(db, ui, *m_log);
    m_writer = std::make_unique<ProductFileWriter>(*m_arq);
    // Each call sets the range again, so a total that is only known during the run still shows
    // correctly: done 30 of total 120 fills a quarter of the bar.
    m_writer->progress = [this](int done, int total) {
        pbaGeral->setRange(0, total);
        pbaGeral->setValue(done);
    };
    // QVariantList::value gives an invalid variant for a missing entry, so a short params list
    // yields user 0 and an empty kind.
    m_arq->userId = params.value(0).toInt();
    m_kind = params.value(1).toString().trimmed();
    m_arq->kind = m_kind;
    m_arq->direction = Direction::Export;
    // Only the first entry of extra is used, as the writer's ordering clause; an empty extra keeps
    // the writer's own.
    if (!extra.isEmpty())
        m_writer->orderClause = extra.value(0).toString();
    // The dialog opens at the proposed name inside the folder and filters for .TXT files;
    // cancelling returns an empty string.
    askFileName = [this](const QString &folder, const QString &proposed) {
        return QFileDialog::getSaveFileName(this, QString(), QDir(folder).filePath(proposed), QStringLiteral("*.TXT"));
    };
    setWindowTitle(LeiautexCaption::caption(QStringLiteral("Exportação de Produtos")));
}

TfrmExpPro::~TfrmExpPro()
{
    // Stopping both timers keeps a pending timeout from calling exportPressed or reject on a
    // half-destroyed screen; the writer is released before the engine it was built on.
    TimerExp->stop();
    TimerClose->stop();
    m_writer.reset();
    m_arq.reset();
}

bool TfrmExpPro::initialise()
{
    return m_arq->openKindSettings(m_kind, Direction::Export);
}

void TfrmExpPro::buildWidgets()
{
    resize(620, 420);
    auto *layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(0, 0, 0, 0);
    pages = new QTabWidget(pnlConteudo);
    pages->setTabPosition(QTabWidget::South);
    layout->addWidget(pages);

    auto *message = new QWidget;
    auto *ml = new QVBoxLayout(message);
    redDescri = new QTextEdit(message);
    redDescri->setObjectName(QStringLiteral("redDescri"));
    redDescri->setReadOnly(true);
    ml->addWidget(redDescri);
    auto *bar = new QHBoxLayout;
    pbaGeral = new QProgressBar(message);
    pbaGeral->setObjectName(QStringLiteral("pbaGeral"));
    pbaGeral->hide();
    bar->addWidget(pbaGeral, 1);
    btnInicia = new QPushButton(QStringLiteral("&Exportar"), message);
    btnInicia->setObjectName(QStringLiteral("btnInicia"));
    btnInicia->setStyleSheet(kStartStyle);
    bar->addWidget(btnInicia);
    ml->addLayout(bar);
    pages->addTab(message, QStringLiteral("Mensagem"));

    addReportTab(pages, QStringLiteral("Relatório de inconsistência"), redLogErr, btnGraLog);

    TimerExp = new QTimer(this);
    TimerExp->setObjectName(QStringLiteral("TimerExp"));
    // Export starts 200 ms after the first show, and the close check runs 500 ms after export
    // returns.
    TimerExp->setInterval(200);
    TimerExp->setSingleShot(true);
    TimerClose = new QTimer(this);
    TimerClose->setObjectName(QStringLiteral("TimerClose"));
    TimerClose->setInterval(500);
    TimerClose->setSingleShot(true);
    connect(TimerExp, &QTimer::timeout, this, [this] {
        // exportTable runs inside exportPressed, so the close timer only starts once the run has
        // returned.
        exportPressed();
        TimerClose->start();
    });
    // The screen closes by itself once its file is written; a report to
    // read keeps it open.
    connect(TimerClose, &QTimer::timeout, this, [this] {
        if (m_log->reportEmpty())
            reject();
    });
    connect(btnInicia, &QPushButton::clicked, this, &TfrmExpPro::exportPressed);
    connect(btnGraLog, &QPushButton::clicked, this,
            [this] { InconsistencyReport::write(TDMArq::programFolder(), m_log->reportLines(), ui()); });
}

void TfrmExpPro::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    // For the products kind the button stays disabled, so only the timer starts a run; other kinds
    // may press again.
    btnInicia->setEnabled(m_kind != FileKind::Products);
    // m_activated limits this automatic start to the first show.
    TimerExp->start();
}

void TfrmExpPro::exportPressed()
{
    if (m_running) {
        // The writer is only asked to stop; the running exportPressed call finishes the cleanup
        // below. Disabling the button prevents a second stop request.
        m_writer->requestStop();
        btnInicia->setEnabled(false);
        return;
    }
    m_log->clear();
    btnGraLog->setEnabled(false);
    // Settings are read again before each run. A failed read, an unloaded layout or one with no
    // fields disables the button and starts nothing.
    if (!m_arq->openKindSettings(m_kind, Direction::Export) || !m_arq->layout.loaded || m_arq->layout.fields.isEmpty()) {
        btnInicia->setEnabled(false);
        return;
    }
    m_running = true;
    btnInicia->setText(QStringLiteral("Parar"));
    btnInicia->setStyleSheet(kStopStyle);
    btnInicia->setEnabled(true);
    pages->setCurrentIndex(0);
    pbaGeral->show();
    // Starts at 2 so that a thrown exception counts as not successful; only a result of 1 leads to
    // offerFile.
    int result = 2;
    try {
        result = m_writer->exportTable();
    } catch (const std::exception &e) {
        m_log->error(QStringLiteral("Expogene. Erro ao abrir/ler tabela, entre em contato com a manutenção"));
        m_log->detail(QStringLiteral("Erro: ") + QString::fromUtf8(e.what()));
    }
    m_running = false;
    btnInicia->setText(QStringLiteral("&Exportar"));
    btnInicia->setStyleSheet(kStartStyle);
    btnInicia->setEnabled(m_kind != FileKind::Products);
    pbaGeral->hide();
    btnGraLog->setEnabled(!m_log->reportEmpty());
    if (result == 1 && m_kind == FileKind::Products)
        offerFile();
}

void TfrmExpPro::offerFile()
{
    // The PRODUTOS folder under the program folder is created if missing, so the dialog can open
    // inside it.
    const QString folder = QDir(TDMArq::programFolder()).filePath(QStringLiteral("PRODUTOS"));
    QDir().mkpath(folder);
    // The proposed name is "DIC" followed by the current time as 14 digits, from year to second.
    const QString proposed = QStringLiteral("DIC") + Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
    QString chosen = askFileName ? askFileName(folder, proposed) : QString();
    // A name typed without a suffix gets ".TXT", so "lista" becomes "lista.TXT" while "lista.csv"
    // is kept. A cancelled dialog leaves the name empty.
    if (!chosen.isEmpty() && QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".TXT");
    // Only the chosen name is recorded here.
    m_chosen = chosen;
}

} // namespace vesk::leiautex
