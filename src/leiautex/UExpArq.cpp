/*
 * Lists the returns of one kind (shortages, pre-invoices, invoices, invoices with lot) read from
 * that kind's view, lets the user filter and mark them, and hands the marked ids to
 * ReturnFileWriter, which writes the files through the TDMArq engine. The constructor reads the
 * caller's parameters (user, kind, automatic flag) and optional return ids. initialise must then
 * succeed before the screen is shown, and the first showEvent reads the folder settings and may
 * start one of two single-shot timers. With ids passed in, the grid holds only those returns and
 * the directory tab is removed, so the export starts on its own. In automatic mode the pending
 * kinds are exported by the timer, and the screen closes itself when no inconsistency was
 * reported.
 */
#include "UExpArq.h"

#include "InconsistencyReport.h"
#include "LeiautexCaption.h"
#include "common/Clock.h"
#include "common/DbDateTime.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "common/ui/DateEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk::leiautex {

namespace {

// The start button's blue caption; a disabled button is greyed as any
// other, or with nothing to export it would look ready to press.
const QString kStartStyle = QStringLiteral("QPushButton { color: blue; font-weight: bold; } "
                                           "QPushButton:disabled { color: gray; }");
// Red while a run is under way, when the same button stops it.
const QString kStopStyle = QStringLiteral("QPushButton { color: red; font-weight: bold; } "
                                          "QPushButton:disabled { color: gray; }");

// caption labels the radio button, kind is the code stored in TDMArq::kind and the settings, and
// view is the database view the grid reads.
struct KindChoice {
    const char *caption;
    const char *kind;
    const char *view;
};

// The position in this array is also the id of the kind's radio button, and the first entry is the
// default kind.
const KindChoice kKinds[] = {
    {"Faltas", "4", "V_FALTA"},
    {"Pré-nota", "2", "V_PRENOT"},
    {"Nota fiscal", "3", "V_NOTFIS"},
    {"Nota fiscal com lote", "6", "V_RETLTO"},
};

// The order cell carries the return's id in Qt::UserRole, and ColMark holds the check box that
// mirrors m_marked.
enum Column { ColOrder, ColStore, ColName, ColUnit, ColOrdered, ColProcessed, ColMark };

QString paramText(const QVariantList &p, int i)
{
    // An index past the caller's list gives an empty text instead of failing.
    return i < p.size() ? p[i].toString().trimmed() : QString();
}

} // namespace

TfrmExpArq::TfrmExpArq(QSqlDatabase db, Interaction &ui, const QVariantList &params, const QVariantList &extra,
                       QWidget *parent)
    : TfrmBase(parent), m_params(params)
{
    setObjectName(QStringLiteral("frmExpArq"));
    setInteraction(&ui);
    // Blank ids are dropped, so a caller passing only empty values gets the normal screen.
    for (const QVariant &v : extra)
        if (!v.toString().trimmed().isEmpty())
            m_extra << v.toString().trimmed();
    buildWidgets();
    m_log = std::make_unique<TLogPanes>(redDescri, redLogErr);
    m_arq = std::make_unique<TDMArq>(db, ui, *m_log);
    m_writer = std::make_unique<ReturnFileWriter>(*m_arq);
    m_writer->progress = [this](int done, int total) {
        pbaGeral->setRange(0, total);
        pbaGeral->setValue(done);
    };
    m_arq->userId = params.value(0).toInt();
    m_arq->direction = Direction::Export;
    m_arq->automatic = params.value(3).toInt() == 1;
    m_autoFlag = m_arq->automatic ? 1 : 0;
    m_kind = paramText(params, 1);
    // With no returns passed, or with an unknown kind, the screen starts on the first kind ("4"),
    // whatever parameter 1 says.
    if (m_extra.isEmpty() || !QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("6")}.contains(m_kind))
        m_kind = QString::fromLatin1(kKinds[0].kind);
    m_arq->kind = m_kind;
    setWindowTitle(LeiautexCaption::caption(QStringLiteral("Exportação")));
}

TfrmExpArq::~TfrmExpArq()
{
    TimerExpAut->stop();
    TimerExp->stop();
    // The writer was built on *m_arq, so it is freed first and never outlives the engine.
    m_writer.reset();
    m_arq.reset();
}

bool TfrmExpArq::initialise()
{
    if (m_arq->automatic) {
        // False leaves the screen unshown: either the query failed (its box is shown) or nothing
        // is pending.
        if (!m_arq->openAutoKindSettings(m_pending) || m_pending.isEmpty())
            return false;
        // The run has no returns to choose: the screen opens on its
        // messages, which say what is being written, instead of an empty
        // grid.
        pages->setCurrentWidget(redDescri->parentWidget());
        redDescri->setPlainText(QStringLiteral("Exportação automática dos retornos recebidos..."));
        return true;
    }
    const QString kind = paramText(m_params, 1);
    if (!m_arq->openKindSettings(kind.isEmpty() ? m_kind : kind, Direction::Export))
        return false;
    loadStores();
    // The returns passed by the caller are applied by the first load; the
    // date pickers must not filter before it.
    const QSignalBlocker blockStart(dtpDataIni);
    const QSignalBlocker blockEnd(dtpDataFim);
    dtpDataIni->setDate(Clock::today());
    dtpDataFim->setDate(Clock::today());
    if (!m_extra.isEmpty())
        pages->removeTab(0);
    loadGrid();
    return true;
}

QString TfrmExpArq::view() const
{
    for (const KindChoice &k : kKinds)
        if (m_kind == QLatin1String(k.kind))
            return QString::fromLatin1(k.view);
    // Reached only for a kind outside kKinds.
    return QStringLiteral("V_FALTA");
}

QLineEdit *TfrmExpArq::folderEdit(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    auto *pick = edit->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    connect(pick, &QAction::triggered, this, [this, edit] {
        const QString dir = QFileDialog::getExistingDirectory(this, QString(), edit->text());
        if (!dir.isEmpty()) {
            edit->setText(dir);
            // A folder picked in the dialog goes through the same checks and saving as one typed
            // by hand.
            folderEdited(edit);
        }
    });
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { folderEdited(edit); });
    return edit;
}

void TfrmExpArq::buildWidgets()
{
    resize(840, 700);
    auto *layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(0, 0, 0, 0);
    pages = new QTabWidget(pnlConteudo);
    pages->setTabPosition(QTabWidget::South);
    layout->addWidget(pages);
    pages->addTab(buildDirectoryPage(), QStringLiteral("Diretório(s) de Exportação"));

    auto *message = new QWidget;
    auto *ml = new QVBoxLayout(message);
    redDescri = new QTextEdit(message);
    redDescri->setObjectName(QStringLiteral("redDescri"));
    redDescri->setReadOnly(true);
    ml->addWidget(redDescri);
    pbaGeral = new QProgressBar(message);
    pbaGeral->setObjectName(QStringLiteral("pbaGeral"));
    pbaGeral->hide();
    ml->addWidget(pbaGeral);
    pages->addTab(message, QStringLiteral("Mensagem"));

    addReportTab(pages, QStringLiteral("Relatório de inconsistência"), redLogErr, btnGraLog);

    TimerExpAut = new QTimer(this);
    TimerExpAut->setObjectName(QStringLiteral("TimerExpAut"));
    // Both timers are single-shot and are started from showEvent, so each run begins from the
    // event loop after the screen is shown, not inside the show event itself.
    TimerExpAut->setInterval(500);
    TimerExpAut->setSingleShot(true);
    TimerExp = new QTimer(this);
    TimerExp->setObjectName(QStringLiteral("TimerExp"));
    TimerExp->setInterval(200);
    TimerExp->setSingleShot(true);
    connect(TimerExpAut, &QTimer::timeout, this, &TfrmExpArq::automaticTimer);
    connect(TimerExp, &QTimer::timeout, this, &TfrmExpArq::exportPressed);
    connect(btnGraLog, &QPushButton::clicked, this, &TfrmExpArq::writeReport);
}

QWidget *TfrmExpArq::buildDirectoryPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);

    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Loja")), 0, 0);
    cbxClient = new QComboBox(page);
    cbxClient->setObjectName(QStringLiteral("cbxClient"));
    top->addWidget(cbxClient, 1, 0);
    top->addWidget(new QLabel(QStringLiteral("Período")), 0, 1);
    dtpDataIni = new DateEdit(page);
    dtpDataIni->setObjectName(QStringLiteral("dtpDataIni"));
    top->addWidget(dtpDataIni, 1, 1);
    dtpDataFim = new DateEdit(page);
    dtpDataFim->setObjectName(QStringLiteral("dtpDataFim"));
    top->addWidget(dtpDataFim, 1, 2);
    v->addLayout(top);

    auto *kinds = new QGroupBox(QStringLiteral("Arquivo a ser gerado"), page);
    kinds->setObjectName(QStringLiteral("grpTipArq"));
    auto *kl = new QHBoxLayout(kinds);
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(kKinds[i].caption), kinds);
        r->setObjectName(QStringLiteral("rdbTipArq%1").arg(kKinds[i].kind));
        group->addButton(r, i);
        kl->addWidget(r);
        grpTipArq << r;
    }
    grpTipArq[0]->setChecked(true);
    v->addWidget(kinds);

    grdExpArq = new QTableWidget(0, 7, page);
    grdExpArq->setObjectName(QStringLiteral("grdExpArq"));
    grdExpArq->setHorizontalHeaderLabels({QStringLiteral("Pedido"), QStringLiteral("Loja"), QStringLiteral("Razão Social"),
                                          QStringLiteral("Unidad."), QStringLiteral("Data\npedido"),
                                          QStringLiteral("Data\nprocessamento"), QString()});
    grdExpArq->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdExpArq->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdExpArq->verticalHeader()->hide();
    // Widths in characters of the grid's font; the store's name takes the
    // room left, so the grid needs no sideways scrolling, and rows are as
    // tall as their text so that many returns show at once.
    const QFontMetrics metrics(grdExpArq->font());
    const int widths[] = {12, 10, 32, 6, 12, 12, 3};
    // The widest value each column shows, and the widest line of its title.
    const char *const samples[] = {"00000000000", "0000000000", "", "Unidad.", "00/00/00 00:00",
                                   "processamento", ""};
    // Each width is the larger of the character count times the average width and the sample's
    // real width, plus 16 of padding. For example, column 0 takes at least 12 average characters
    // or the width of "00000000000".
    for (int c = 0; c < 7; ++c)
        grdExpArq->setColumnWidth(c, qMax(widths[c] * metrics.averageCharWidth(),
                                          metrics.horizontalAdvance(QString::fromLatin1(samples[c]))) + 16);
    grdExpArq->horizontalHeader()->setSectionResizeMode(ColName, QHeaderView::Stretch);
    grdExpArq->verticalHeader()->setDefaultSectionSize(metrics.height() + 8);
    // Room for at least ten rows under the header.
    grdExpArq->setMinimumHeight(10 * (metrics.height() + 8) + grdExpArq->horizontalHeader()->sizeHint().height());
    v->addWidget(grdExpArq, 1);

    auto *bar = new QHBoxLayout;
    ckbTodos = new QCheckBox(QStringLiteral("Marcar todos"), page);
    ckbTodos->setObjectName(QStringLiteral("ckbTodos"));
    bar->addWidget(ckbTodos);
    bar->addWidget(new QLabel(QStringLiteral("Qtde pedidos")));
    edtTotPed = new QLineEdit(QStringLiteral("0"), page);
    edtTotPed->setObjectName(QStringLiteral("edtTotPed"));
    edtTotPed->setReadOnly(true);
    edtTotPed->setMaximumWidth(80);
    bar->addWidget(edtTotPed);
    bar->addStretch();
    btnInicia = new QPushButton(QStringLiteral("&Exportar"), page);
    btnInicia->setObjectName(QStringLiteral("btnInicia"));
    btnInicia->setStyleSheet(kStartStyle);
    btnInicia->setEnabled(false);
    bar->addWidget(btnInicia);
    v->addLayout(bar);

    auto *dirs = new QGroupBox(QStringLiteral(" Diretórios de retorno "), page);
    auto *dl = new QGridLayout(dirs);
    chkpersonaliza = new QCheckBox(QStringLiteral("Personalizar diretórios"), dirs);
    chkpersonaliza->setObjectName(QStringLiteral("chkpersonaliza"));
    dl->addWidget(chkpersonaliza, 0, 0, 1, 2);
    dl->addWidget(new QLabel(QStringLiteral("Arqs. gerais:")), 1, 0);
    edtDirExp = folderEdit(QStringLiteral("edtDirExp"), dirs);
    dl->addWidget(edtDirExp, 1, 1);
    ckbMultiDir = new QCheckBox(QStringLiteral("Separar retornos por tipo de arquivo"), dirs);
    ckbMultiDir->setObjectName(QStringLiteral("ckbMultiDir"));
    dl->addWidget(ckbMultiDir, 2, 0, 1, 2);
    dl->addWidget(new QLabel(QStringLiteral("Arqs. faltas:")), 3, 0);
    edtDirFal = folderEdit(QStringLiteral("edtDirFal"), dirs);
    dl->addWidget(edtDirFal, 3, 1);
    dl->addWidget(new QLabel(QStringLiteral("Arqs.pré notas:")), 4, 0);
    edtDirPre = folderEdit(QStringLiteral("edtDirPre"), dirs);
    dl->addWidget(edtDirPre, 4, 1);
    dl->addWidget(new QLabel(QStringLiteral("Arqs. notas:")), 5, 0);
    edtDirNot = folderEdit(QStringLiteral("edtDirNot"), dirs);
    dl->addWidget(edtDirNot, 5, 1);
    v->addWidget(dirs);

    connect(group, &QButtonGroup::idClicked, this, &TfrmExpArq::radioChosen);
    connect(cbxClient, &QComboBox::activated, this, [this] { applyFilter(); });
    connect(dtpDataFim, &DateEdit::dateChanged, this, [this] { applyFilter(); });
    connect(dtpDataIni, &DateEdit::editingFinished, this, &TfrmExpArq::startDateClosed);
    connect(ckbTodos, &QCheckBox::clicked, this, &TfrmExpArq::allToggled);
    connect(grdExpArq, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // While "mark all" is checked, a double click only adds a return, never removes one, and
        // redraws every row.
        if (ckbTodos->isChecked()) {
            const QString id = grdExpArq->item(row, ColOrder)->data(Qt::UserRole).toString();
            if (!m_marked.contains(id))
                m_marked << id;
            showRows();
        } else {
            toggleRow(row);
        }
    });
    // WidgetShortcut: Space toggles the current row only while the grid has focus. A grid with no
    // current row gives -1, which toggleRow ignores.
    auto *space = new QShortcut(QKeySequence(Qt::Key_Space), grdExpArq, nullptr, nullptr, Qt::WidgetShortcut);
    connect(space, &QShortcut::activated, this, [this] { toggleRow(grdExpArq->currentRow()); });
    connect(btnInicia, &QPushButton::clicked, this, &TfrmExpArq::exportPressed);
    connect(ckbMultiDir, &QCheckBox::clicked, this, &TfrmExpArq::multiDirToggled);
    connect(chkpersonaliza, &QCheckBox::clicked, this, &TfrmExpArq::personaliseClicked);
    return page;
}

void TfrmExpArq::loadStores()
{
    cbxClient->clear();
    // Data 0 means every store; applyFilter compares store ids only when the chosen value is not
    // 0.
    cbxClient->addItem(QStringLiteral("TODOS"), 0);
    try {
        QSqlQuery q = Sql::exec(m_arq->db(), QStringLiteral(
            "SELECT DISTINCT CLI.CLI_IDENTI, CLI.CLI_CODEXT, CLI.CLI_RAZSOC FROM TPD_CLIENT CLI "
            "LEFT JOIN TPD_CONTRO CTR ON CLI.CLI_IDENTI = CTR.CTR_CLI_IDENTI OR CLI.CLI_REP_IDENTI = CTR.CTR_REP_IDENTI "
            "ORDER BY CLI.CLI_IDENTI"));
        while (q.next())
            cbxClient->addItem(q.value(1).toString() + QStringLiteral(" - ") + q.value(2).toString(), q.value(0));
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
    cbxClient->setCurrentIndex(0);
}

void TfrmExpArq::loadGrid()
{
    m_rows.clear();
    const QString source = view();
    QString sql = QStringLiteral(
        "SELECT DISTINCT RPD_IDENTI, RPD_PEDPAL, CTR_CODCLI, CLI_RAZSOC, RPD_DATPED, RPD_DATFAT, "
        "       UNI_CODEXT, RPD_CLI_IDENTI "
        "FROM ") + source + QStringLiteral(", TPD_UNIDAD WHERE UNI_IDENTI = RPD_UNI_IDENTI ");
    QVariantList values;
    if (!m_extra.isEmpty()) {
        QStringList marks;
        for (const QString &id : std::as_const(m_extra)) {
            marks << QStringLiteral("?");
            // An id that is not a number binds as 0.
            values << id.toLongLong();
        }
        sql += QStringLiteral("AND (RPD_IDENTI IN (") + marks.join(QStringLiteral(", ")) + QStringLiteral(")) ");
    }
    sql += QStringLiteral("ORDER BY RPD_PEDPAL");
    try {
        QSqlQuery q = Sql::exec(m_arq->db(), sql, values);
        while (q.next()) {
            GridRow r;
            r.id = q.value(0).toString();
            r.order = q.value(1).toString();
            r.store = q.value(2).toString();
            r.name = q.value(3).toString();
            r.ordered = DbDateTime::fromValue(q.value(4));
            r.processed = DbDateTime::fromValue(q.value(5));
            r.unit = q.value(6).toString();
            r.client = q.value(7).toString();
            m_rows << r;
        }
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
    applyFilter();
}

void TfrmExpArq::applyFilter()
{
    const QDateTime from = dtpDataIni->date().startOfDay();
    // The period covers the whole end day, up to 23:59:59.
    const QDateTime to = QDateTime(dtpDataFim->date(), QTime(23, 59, 59));
    const qint64 store = cbxClient->currentData().toLongLong();
    // Every filter resets the marks to exactly the rows it leaves visible.
    m_marked.clear();
    for (GridRow &r : m_rows) {
        r.visible = !m_extra.isEmpty()
            || (r.ordered.isValid() && r.ordered >= from && r.ordered <= to && (store == 0 || r.client.toLongLong() == store));
        if (r.visible)
            m_marked << r.id;
    }
    // Later refreshes follow the screen's own filter.
    m_extra.clear();
    showRows();
}

void TfrmExpArq::showRows()
{
    // The grid is rebuilt from m_rows each time, so its row count equals the number of visible
    // rows.
    grdExpArq->setRowCount(0);
    const auto shown = [](const QDateTime &d) { return d.isValid() ? d.toString(QStringLiteral("dd/MM/yy HH:mm")) : QString(); };
    for (const GridRow &r : std::as_const(m_rows)) {
        if (!r.visible)
            continue;
        const int row = grdExpArq->rowCount();
        grdExpArq->insertRow(row);
        const QStringList cells{r.order, r.store, r.name, r.unit, shown(r.ordered), shown(r.processed)};
        for (int c = 0; c < cells.size(); ++c)
            grdExpArq->setItem(row, c, new QTableWidgetItem(cells[c]));
        grdExpArq->item(row, ColOrder)->setData(Qt::UserRole, r.id);
        auto *mark = new QTableWidgetItem;
        mark->setCheckState(m_marked.contains(r.id) ? Qt::Checked : Qt::Unchecked);
        grdExpArq->setItem(row, ColMark, mark);
    }
    updateCount();
}

int TfrmExpArq::visibleRows() const
{
    return grdExpArq->rowCount();
}

void TfrmExpArq::toggleRow(int row)
{
    if (row < 0 || row >= grdExpArq->rowCount())
        return;
    const QString id = grdExpArq->item(row, ColOrder)->data(Qt::UserRole).toString();
    if (m_marked.contains(id))
        m_marked.removeAll(id);
    else
        m_marked << id;
    grdExpArq->item(row, ColMark)->setCheckState(m_marked.contains(id) ? Qt::Checked : Qt::Unchecked);
    updateCount();
}

void TfrmExpArq::updateCount()
{
    edtTotPed->setText(QString::number(m_marked.size()));
    // During a run the button is the stop button; its state is set by beginRun and exportPressed
    // instead.
    if (!m_running)
        btnInicia->setEnabled(!m_marked.isEmpty());
}

void TfrmExpArq::allToggled(bool checked)
{
    m_marked.clear();
    // Unchecking clears every mark, including those on rows the user marked one by one.
    if (checked)
        for (const GridRow &r : std::as_const(m_rows))
            if (r.visible)
                m_marked << r.id;
    showRows();
}

void TfrmExpArq::startDateClosed()
{
    if (dtpDataIni->date() > dtpDataFim->date())
        dtpDataFim->setDate(dtpDataIni->date());
    applyFilter();
}

void TfrmExpArq::radioChosen(int index)
{
    // index is the button id from buildDirectoryPage, that is, the position in kKinds. The grid is
    // reloaded and refiltered, so the marks restart.
    m_kind = QString::fromLatin1(kKinds[index].kind);
    m_arq->kind = m_kind;
    loadGrid();
}

void TfrmExpArq::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // Later shows keep the folders the user may have changed and start no new export.
    if (m_activated)
        return;
    m_activated = true;
    if (pages->indexOf(grdExpArq->parentWidget()) >= 0)
        grdExpArq->setFocus();
    activateFolders();
    // Only 1 starts the automatic run; once the run is over the flag is 2.
    if (m_autoFlag == 1)
        TimerExpAut->start();
    // The export of passed returns starts only when the export folder read by activateFolders
    // exists as a directory.
    if (!m_arq->automatic && QFileInfo(m_arq->folders.exportFolder).isDir() && pages->indexOf(grdExpArq->parentWidget()) < 0)
        TimerExp->start();
}

void TfrmExpArq::activateFolders()
{
    FolderSettings &f = m_arq->folders;
    f.read(ui());
    f.applyCodePage(m_arq->codePage, ui());
    // Set without signals, so showing the stored value is not taken for a user's choice.
    chkpersonaliza->blockSignals(true);
    chkpersonaliza->setChecked(f.exportPersonalised());
    chkpersonaliza->blockSignals(false);
    DatabaseFolders fromDb;
    try {
        fromDb = DatabaseFolders::read(m_arq->db());
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
    applyDatabaseFolders(f, fromDb);
    edtDirExp->setText(f.exportFolder);
    edtDirFal->setText(f.shortageFolder);
    edtDirPre->setText(f.preInvoiceFolder);
    edtDirNot->setText(f.invoiceFolder);
    // The per-kind folders are enabled when any one of them is set. multiDirToggled then applies
    // this and saves the settings on every activation.
    const bool multi = !f.shortageFolder.trimmed().isEmpty() || !f.preInvoiceFolder.trimmed().isEmpty()
        || !f.invoiceFolder.trimmed().isEmpty();
    ckbMultiDir->setChecked(multi);
    multiDirToggled();
}

void TfrmExpArq::multiDirToggled()
{
    FolderSettings &f = m_arq->folders;
    const bool multi = ckbMultiDir->isChecked();
    for (QLineEdit *e : {edtDirFal, edtDirPre, edtDirNot}) {
        // Turning separation off empties the three per-kind folders both on screen and in the
        // saved settings.
        if (!multi)
            e->clear();
        e->setEnabled(multi);
    }
    if (!multi) {
        f.shortageFolder.clear();
        f.preInvoiceFolder.clear();
        f.invoiceFolder.clear();
    }
    f.save(ui());
}

void TfrmExpArq::folderEdited(QLineEdit *edit)
{
    FolderSettings &f = m_arq->folders;
    const QString text = DatabaseFolders::plain(edit->text());
    // Text naming no existing directory is ignored: the edit keeps it, but nothing is saved.
    if (!text.isEmpty() && !QFileInfo(text).isDir())
        return;
    QString kind;
    // The kind codes are those of kKinds, with "0" for the general folder; any other edit is taken
    // as the invoice folder.
    if (edit == edtDirExp) { f.exportFolder = text; kind = QStringLiteral("0"); }
    else if (edit == edtDirFal) { f.shortageFolder = text; kind = QStringLiteral("4"); }
    else if (edit == edtDirPre) { f.preInvoiceFolder = text; kind = QStringLiteral("2"); }
    else { f.invoiceFolder = text; kind = QStringLiteral("3"); }
    f.save(ui());
    // Folders shared through the database are saved only when not personalised, and an empty
    // general folder is never written there.
    if (!f.exportPersonalised() && (!text.isEmpty() || kind != QLatin1String("0")))
        FolderStore::saveKindFolder(m_arq->db(), ui(), kind, text, m_arq->userId);
}

void TfrmExpArq::personaliseClicked()
{
    FolderSettings &f = m_arq->folders;
    if (chkpersonaliza->isChecked()) {
        ui().warning(QStringLiteral("Atenção esta opção configura o(s) diretório(s) exportação no qual \rservirá somente neste computador"),
                     QStringLiteral("Atenção"));
        // Re-reads the local settings before marking them personalised, so the flag is saved
        // together with the stored folders.
        f.read(ui());
        f.personaliseExport = QStringLiteral("S");
    } else {
        ui().warning(QStringLiteral("Atenção esta opção configura o(s) diretório(s) padrão definido no(s) layout(s)\rou na configuração geral do sistema"),
                     QStringLiteral("Atenção"));
        f.personaliseExport = QStringLiteral("N");
    }
    f.save(ui());
    // Reloads the folders so that the screen shows the ones now in effect, local or from the
    // database.
    activateFolders();
}

void TfrmExpArq::beginRun()
{
    m_running = true;
    btnInicia->setText(QStringLiteral("Parar"));
    btnInicia->setStyleSheet(kStopStyle);
    // Enabled even with nothing marked, because during the run it is the stop button.
    btnInicia->setEnabled(true);
    pages->setCurrentWidget(redDescri->parentWidget());
    pbaGeral->show();
}

void TfrmExpArq::endRun()
{
    m_running = false;
    btnInicia->setText(QStringLiteral("&Exportar"));
    btnInicia->setStyleSheet(kStartStyle);
    pbaGeral->hide();
    // The report can be written only when the run logged inconsistencies.
    btnGraLog->setEnabled(!m_log->reportEmpty());
    updateCount();
}

void TfrmExpArq::exportPressed()
{
    if (m_running) {
        m_writer->requestStop();
        // Disabled so that a single stop request is made; endRun enables it again through
        // updateCount.
        btnInicia->setEnabled(false);
        return;
    }
    const bool directoryPage = pages->indexOf(grdExpArq->parentWidget()) >= 0;
    if (directoryPage && !m_arq->automatic) {
        // Outside automatic runs the checked radio decides the kind, and the default applies when
        // the directory page was removed.
        for (int i = 0; i < grpTipArq.size(); ++i)
            if (grpTipArq[i]->isChecked())
                m_kind = QString::fromLatin1(kKinds[i].kind);
    }
    m_log->clear();
    btnGraLog->setEnabled(false);
    m_writer->returnNumbers = m_marked;
    m_writer->level.clear();
    m_arq->kind = m_kind;
    // Settings are reopened for the kind on each press. A missing or empty layout disables the
    // button and writes nothing, until a change of marks enables it again.
    if (!m_arq->openKindSettings(m_kind, Direction::Export) || !m_arq->layout.loaded || m_arq->layout.fields.isEmpty()) {
        btnInicia->setEnabled(false);
        return;
    }
    beginRun();
    m_writer->exportReturns();
    endRun();
}

void TfrmExpArq::automaticTimer()
{
    // Two passes: the first exports every pending kind and starts the timer again, and the second
    // closes the screen, but only when no inconsistency was logged, so a run with problems stays
    // open on its report.
    if (m_autoFlag == 1) {
        m_log->clear();
        beginRun();
        m_writer->runAutomatic(m_pending);
        endRun();
        m_autoFlag = 2;
        TimerExpAut->start();
        return;
    }
    if (m_log->reportEmpty())
        accept();
}

void TfrmExpArq::writeReport()
{
    // Writes the report lines to the installation's program folder.
    InconsistencyReport::write(TDMArq::programFolder(), m_log->reportLines(), ui());
}

} // namespace vesk::leiautex
