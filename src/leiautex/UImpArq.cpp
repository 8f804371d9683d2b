/*
 * Runs the order import screen. It lists the files in the import folder that match a mask, each
 * with a tick box, and enables the buy button while at least one is ticked. Folder settings live
 * in the engine's FolderSettings and are reconciled with the database's system import folder on
 * first show. Edits to the folders, the mask or the personalise box save the settings and rebuild
 * the list. buy hands each ticked file to OrderFileReader, records it or offers to move an already
 * bought one, then warns about files that could not reach the backup folder.
 */
#include "UImpArq.h"

#include "InconsistencyReport.h"
#include "LeiautexCaption.h"
#include "common/DbDateTime.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/VeskError.h"

#include <QCheckBox>
#include <QDateTime>
#include <QLocale>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace vesk::leiautex {

namespace {

// The start button's blue caption; disabled, it is greyed as any other, or
// with no file ticked it would look ready to press.
const QString kStartStyle = QStringLiteral("QPushButton { color: blue; font-weight: bold; } "
                                           "QPushButton:disabled { color: gray; }");

// Sizes with the Brazilian decimal comma ("12,50 KB").
QString sizeText(qint64 bytes)
{
    // Below 1024 the count is whole bytes. Otherwise the size is shown with two decimals and a
    // comma, padded to 10 characters: 1023 gives "1023 bytes", 1536 gives "      1,50 KB", and
    // 1048575 rounds up to "1024,00 KB".
    QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    brazil.setNumberOptions(QLocale::OmitGroupSeparator);
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" bytes");
    if (bytes < 1048576)
        return QStringLiteral("%1 KB").arg(brazil.toString(bytes / 1024.0, 'f', 2), 10);
    return QStringLiteral("%1 MB").arg(brazil.toString(bytes / 1048576.0, 'f', 2), 10);
}

// A missing index reads as 0, so a short params list leaves every flag off.
int param(const QVariantList &p, int i)
{
    return i < p.size() ? p[i].toInt() : 0;
}

} // namespace

TfrmImpArq::TfrmImpArq(QSqlDatabase db, Interaction &ui, const QVariantList &params, QWidget *parent)
    : TfrmBase(parent), m_params(params)
{
    setObjectName(QStringLiteral("frmImpArq"));
    setInteraction(&ui);
    buildWidgets();
    m_log = std::make_unique<TLogPanes>(redDescri, redLogErr);
    m_arq = std::make_unique<TDMArq>(db, ui, *m_log);
    m_client = std::make_unique<TdmClient>(db);
    m_reader = std::make_unique<OrderFileReader>(*m_arq, *m_client);
    // Entry 0 is the user id, entry 3 equal to 1 turns on automatic mode, and entries 4 and 5
    // equal to 1 show the two automatic checkboxes.
    m_arq->userId = param(params, 0);
    m_arq->kind = FileKind::Orders;
    m_arq->direction = Direction::Import;
    m_arq->automatic = param(params, 3) == 1;
    setWindowTitle(LeiautexCaption::caption(QStringLiteral("Compra por Arquivo")));
    pages->setCurrentIndex(0);
    ckbFechaAut->setVisible(param(params, 4) == 1);
    ckbEnviaAut->setVisible(param(params, 5) == 1);
}

TfrmImpArq::~TfrmImpArq()
{
    // The reader and the look-up hold prepared statements on the borrowed
    // connection: they go first.
    m_reader.reset();
    m_client.reset();
    m_arq.reset();
}

bool TfrmImpArq::initialise()
{
    return m_arq->openKindSettings(FileKind::Orders, Direction::Import);
}

QLineEdit *TfrmImpArq::folderEdit(const QString &name, const QString &dialogText, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // The folder icon opens a directory dialog at the current text. A choice emits
    // editingFinished, so it takes the same path as typing; cancelling changes nothing.
    auto *pick = edit->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    connect(pick, &QAction::triggered, this, [this, edit, dialogText] {
        const QString dir = QFileDialog::getExistingDirectory(this, dialogText, edit->text());
        if (!dir.isEmpty()) {
            edit->setText(dir);
            emit edit->editingFinished();
        }
    });
    return edit;
}

void TfrmImpArq::buildWidgets()
{
    resize(640, 480);
    auto *layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(0, 0, 0, 0);
    pages = new QTabWidget(pnlConteudo);
    pages->setTabPosition(QTabWidget::South);
    layout->addWidget(pages);

    auto *files = new QWidget;
    auto *g = new QGridLayout(files);
    g->addWidget(new QLabel(QStringLiteral("Diretório dos pedidos")), 0, 0);
    edtDirImp = folderEdit(QStringLiteral("edtDirImp"), QStringLiteral("Selecione o diretórios dos pedidos"), files);
    g->addWidget(edtDirImp, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Filtro de pedido")), 0, 1);
    edtFilImp = new QLineEdit(QStringLiteral("*.*"), files);
    edtFilImp->setObjectName(QStringLiteral("edtFilImp"));
    g->addWidget(edtFilImp, 1, 1);
    SpeedButton2 = new QToolButton(files);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setToolTip(QStringLiteral("Refaz a lista de arquivos"));
    SpeedButton2->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    g->addWidget(SpeedButton2, 1, 2);
    chkpersonaliza = new QCheckBox(QStringLiteral("Personalizar diretórios"), files);
    chkpersonaliza->setObjectName(QStringLiteral("chkpersonaliza"));
    g->addWidget(chkpersonaliza, 2, 0, 1, 3);
    lstPedido = new QTreeWidget(files);
    lstPedido->setObjectName(QStringLiteral("lstPedido"));
    lstPedido->setRootIsDecorated(false);
    lstPedido->setHeaderLabels({QStringLiteral("Arquivo"), QStringLiteral("Data criação"), QStringLiteral("Tamanho")});
    // The date and the size are shown whole, whatever the font: the file
    // name takes what is left.
    const QFontMetrics metrics(lstPedido->font());
    // The fixed columns get the header margin on both sides plus 12 pixels, so their texts are not
    // cut off.
    const int margin = 2 * lstPedido->style()->pixelMetric(QStyle::PM_HeaderMargin) + 12;
    lstPedido->setColumnWidth(1, qMax(metrics.horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")),
                                      metrics.horizontalAdvance(QStringLiteral("Data criação"))) + margin);
    // 1048575 bytes gives the widest text sizeText produces in the KB range.
    lstPedido->setColumnWidth(2, qMax(metrics.horizontalAdvance(sizeText(1048575)),
                                      metrics.horizontalAdvance(QStringLiteral("Tamanho"))) + margin);
    lstPedido->setColumnWidth(0, 210);
    g->addWidget(lstPedido, 3, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("Dir. de backup:")), 4, 0);
    edtDirBkp = folderEdit(QStringLiteral("edtDirBkp"), QStringLiteral("Dir. de backup:"), files);
    g->addWidget(edtDirBkp, 5, 0, 1, 2);
    btnInicia = new QPushButton(QStringLiteral("&Comprar"), files);
    btnInicia->setObjectName(QStringLiteral("btnInicia"));
    btnInicia->setStyleSheet(kStartStyle);
    // Stays disabled until refresh or a tick leaves at least one file ticked.
    btnInicia->setEnabled(false);
    g->addWidget(btnInicia, 5, 2);
    pbaGeral = new QProgressBar(files);
    pbaGeral->setObjectName(QStringLiteral("pbaGeral"));
    pbaGeral->hide();
    g->addWidget(pbaGeral, 6, 0, 1, 3);
    ckbFechaAut = new QCheckBox(QStringLiteral("Realiza Fechamento do(s) Pedido(s) automaticamente"), files);
    ckbFechaAut->setObjectName(QStringLiteral("ckbFechaAut"));
    g->addWidget(ckbFechaAut, 7, 0, 1, 3);
    ckbEnviaAut = new QCheckBox(QStringLiteral("Envia Pedido(s) automaticamente"), files);
    ckbEnviaAut->setObjectName(QStringLiteral("ckbEnviaAut"));
    g->addWidget(ckbEnviaAut, 8, 0, 1, 3);
    pages->addTab(files, QStringLiteral("Arquivo(s) de Pedido(s)"));

    redDescri = new QTextEdit;
    redDescri->setObjectName(QStringLiteral("redDescri"));
    redDescri->setReadOnly(true);
    pages->addTab(redDescri, QStringLiteral("Alerta(s)"));

    addReportTab(pages, QStringLiteral("Erro(s) na importação"), redLogErr, btnGraLog);

    connect(btnInicia, &QPushButton::clicked, this, &TfrmImpArq::buy);
    connect(SpeedButton2, &QToolButton::clicked, this, &TfrmImpArq::refresh);
    connect(btnGraLog, &QPushButton::clicked, this, &TfrmImpArq::writeReport);
    connect(lstPedido, &QTreeWidget::itemChanged, this, &TfrmImpArq::itemChanged);
    connect(edtDirImp, &QLineEdit::editingFinished, this, &TfrmImpArq::importFolderEdited);
    connect(edtDirBkp, &QLineEdit::editingFinished, this, &TfrmImpArq::backupFolderEdited);
    connect(edtFilImp, &QLineEdit::editingFinished, this, &TfrmImpArq::maskEdited);
    connect(chkpersonaliza, &QCheckBox::clicked, this, &TfrmImpArq::personaliseClicked);
}

void TfrmImpArq::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    if (m_activated)
        return;
    m_activated = true;
    // Folders are settled before the first listing, since refresh lists whatever folder the edit
    // ends up holding.
    activateFolders();
    refresh();
}

void TfrmImpArq::activateFolders()
{
    FolderSettings &f = m_arq->folders;
    f.read(ui());
    f.applyCodePage(m_arq->codePage, ui());
    // The box is set from the stored setting without emitting signals.
    chkpersonaliza->blockSignals(true);
    chkpersonaliza->setChecked(f.importPersonalised());
    chkpersonaliza->blockSignals(false);
    // Any value other than "N" loads the stored folders and mask into the edits.
    if (f.personalise != QLatin1String("N")) {
        edtDirImp->setText(f.importFolder);
        edtFilImp->setText(f.importMask);
        edtDirBkp->setText(f.backupFolder);
    }
    // A failed database read is shown and leaves the system folder empty. That skips every
    // reconciling step below that needs it.
    QString system;
    try {
        system = DatabaseFolders::read(m_arq->db()).import;
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
    // The system folder changed since it was stored. If the edit doesn't already show the new
    // folder, it is recorded and the user may switch to it. Either way, the folder now in the edit
    // is applied.
    if (!f.systemImport.trimmed().isEmpty() && !system.isEmpty() && system != f.systemImport) {
        if (DatabaseFolders::plain(edtDirImp->text()) != system) {
            f.systemImport = system;
            if (ui().question(QStringLiteral("Atenção o diretório padrão de importação de pedidos foi alterado !\rDeseja alterar para ")
                                  + system + QStringLiteral(" ? "), true))
                edtDirImp->setText(system);
        }
        applyImportFolderChange();
    }
    // The first time a system folder is seen, it is stored.
    if (f.systemImport.trimmed().isEmpty() && !system.isEmpty()) {
        f.systemImport = system;
        f.save(ui());
    }
    // An empty edit, or settings that are not personalised, take the system folder. Without
    // personalisation it also becomes the import folder; a missing backup folder is then created
    // through applyImportFolderChange, otherwise the settings are only saved.
    if ((edtDirImp->text().trimmed().isEmpty() || !f.importPersonalised()) && !system.isEmpty()) {
        edtDirImp->setText(system);
        if (!f.importPersonalised()) {
            f.importFolder = system;
            if (f.backupFolder.trimmed().isEmpty())
                applyImportFolderChange();
            else
                f.save(ui());
        } else {
            applyImportFolderChange();
        }
    }
    // Personalised settings take the edits' values in memory; they are saved by the next save
    // call.
    if (f.importPersonalised()) {
        f.importFolder = edtDirImp->text();
        f.importMask = edtFilImp->text();
        f.backupFolder = edtDirBkp->text();
    }
    if (edtDirBkp->text().trimmed().isEmpty())
        edtDirBkp->setText(f.backupFolder);
}

void TfrmImpArq::applyImportFolderChange()
{
    FolderSettings &f = m_arq->folders;
    const QString folder = DatabaseFolders::plain(edtDirImp->text());
    // An empty or non-existent folder changes nothing, not even the saved settings.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    f.importFolder = folder;
    // Without personalisation the folder is also written to the database as the system import
    // folder.
    if (!f.importPersonalised())
        FolderStore::saveSystemImportFolder(m_arq->db(), ui(), folder);
    if (f.backupFolder.trimmed().isEmpty()) {
        // A missing backup folder defaults to a subfolder named by FolderSettings::backupName
        // inside the import folder. If it can't be created, only a warning is given and the path
        // is kept.
        f.backupFolder = QDir(folder).filePath(FolderSettings::backupName());
        if (!QDir().mkpath(f.backupFolder))
            ui().warning(QStringLiteral("A pasta %1 não pode ser criada.").arg(f.backupFolder));
        edtDirBkp->setText(f.backupFolder);
    }
    f.save(ui());
    // Reading back right after saving makes the in-memory settings match what was stored.
    f.read(ui());
}

void TfrmImpArq::importFolderEdited()
{
    // A typed path that is not an existing folder is ignored, and the list keeps its old files.
    if (!QFileInfo(edtDirImp->text().trimmed()).isDir())
        return;
    applyImportFolderChange();
    refresh();
}

void TfrmImpArq::backupFolderEdited()
{
    if (!QFileInfo(edtDirBkp->text().trimmed()).isDir())
        return;
    m_arq->folders.backupFolder = edtDirBkp->text().trimmed();
    m_arq->folders.save(ui());
}

void TfrmImpArq::maskEdited()
{
    // The mask is saved as typed, then read back before the list is rebuilt with it.
    m_arq->folders.importMask = edtFilImp->text();
    m_arq->folders.save(ui());
    m_arq->folders.read(ui());
    refresh();
}

void TfrmImpArq::personaliseClicked()
{
    FolderSettings &f = m_arq->folders;
    // Ticking re-reads the stored settings before marking them personalised ("S"). Unticking marks
    // them "N". activateFolders then reconciles the folders again under the new choice.
    if (chkpersonaliza->isChecked()) {
        ui().warning(QStringLiteral("Atenção esta opção configura o diretório importação no qual \rservirá somente neste computador"),
                     QStringLiteral("Atenção"));
        f.read(ui());
        f.personalise = QStringLiteral("S");
    } else {
        ui().warning(QStringLiteral("Atenção esta opção configura o diretório padrão definido no layout\rou na configuração geral do sistema"),
                     QStringLiteral("Atenção"));
        f.personalise = QStringLiteral("N");
    }
    f.save(ui());
    activateFolders();
    refresh();
}

void TfrmImpArq::refresh()
{
    const FolderSettings &f = m_arq->folders;
    if (f.importPersonalised())
        edtDirImp->setText(f.importFolder);
    if (!f.backupFolder.isEmpty())
        edtDirBkp->setText(f.backupFolder);
    edtFilImp->setText(f.importMask);
    // m_filling makes itemChanged ignore the ticks set while items are created; m_ticked is
    // counted directly instead.
    m_filling = true;
    lstPedido->clear();
    m_ticked = 0;
    const QString folder = DatabaseFolders::plain(edtDirImp->text());
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        // Only regular files matching the single mask are listed, sorted by name, and every one
        // starts ticked.
        const QFileInfoList files = QDir(folder).entryInfoList({f.importMask}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        for (const QFileInfo &fi : files) {
            auto *item = new QTreeWidgetItem(lstPedido);
            item->setText(0, fi.fileName());
            item->setText(1, fi.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
            item->setText(2, sizeText(fi.size()));
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(0, Qt::Checked);
            ++m_ticked;
        }
    }
    m_filling = false;
    updateButton();
}

void TfrmImpArq::itemChanged(QTreeWidgetItem *item, int column)
{
    // Only changes to the tick column count. The count is clamped at zero so that it never goes
    // negative.
    if (m_filling || column != 0)
        return;
    if (item->checkState(0) == Qt::Checked)
        ++m_ticked;
    else
        m_ticked = std::max(0, m_ticked - 1);
    updateButton();
}

void TfrmImpArq::updateButton()
{
    btnInicia->setEnabled(m_ticked > 0);
}

void TfrmImpArq::buy()
{
    m_log->clear();
    btnGraLog->setEnabled(false);
    btnInicia->setEnabled(false);
    // The reader is told a run begins before the first file is read.
    m_reader->startRun();
    const QString folder = DatabaseFolders::plain(edtDirImp->text());
    // An empty backup setting falls back to the backupName subfolder of the import folder, the
    // same default applyImportFolderChange creates.
    m_reader->backupFolder = m_arq->folders.backupFolder.trimmed().isEmpty()
        ? QDir(folder).filePath(FolderSettings::backupName())
        : m_arq->folders.backupFolder;
    QStringList names;
    // The ticked names are collected before reading, since the list is only rebuilt after the
    // loop.
    for (int i = 0; i < lstPedido->topLevelItemCount(); ++i)
        if (lstPedido->topLevelItem(i)->checkState(0) == Qt::Checked)
            names << lstPedido->topLevelItem(i)->text(0);
    pbaGeral->setRange(0, int(names.size()));
    pbaGeral->setValue(0);
    pbaGeral->show();
    QStringList notMoved;
    for (const QString &name : std::as_const(names)) {
        const QString path = QDir(folder).filePath(name);
        // The alerts page is brought forward so the reader's messages are seen while each file is
        // read.
        pages->setCurrentIndex(1);
        const auto result = m_reader->readOrderFile(path);
        if (result == OrderFileReader::Aborted) {
            m_log->error(QStringLiteral("Impogene. Erro ao abrir arquivo texto ") + path);
        } else if (result == OrderFileReader::AlreadyBought) {
            // Asked between files, with no transaction open.
            if (ui().question(QStringLiteral("O arquivo ") + name + QStringLiteral(" já foi comprado em ")
                                  + DbDateTime::fromText(m_reader->boughtAt()).toString(QStringLiteral("dd/MM/yyyy HH:mm"))
                                  + QStringLiteral(" e não será comprado de novo.\rDeseja movê-lo para a pasta de backup?"),
                              true)
                && !m_reader->moveToBackup(path))
                notMoved << name;
        } else {
            // Any result other than Aborted or AlreadyBought is recorded as imported; a failed
            // move to backup is collected for the warning below.
            m_reader->recordImportedFile(path);
            if (m_reader->moveFailed())
                notMoved << name;
        }
        pbaGeral->setValue(pbaGeral->value() + 1);
    }
    // A single warning lists every file that stayed out of the backup folder.
    if (!notMoved.isEmpty())
        ui().warning(QStringLiteral("Não foi possível mover para a pasta de backup ") + m_reader->backupFolder
                     + QStringLiteral(":\r") + notMoved.join(u'\r')
                     + QStringLiteral("\rOs pedidos foram gravados; estes arquivos não serão comprados de novo."));
    // The list is rebuilt from the folder, so files moved to backup disappear and the button is
    // re-enabled if any ticked files remain.
    refresh();
    btnInicia->setText(QStringLiteral("&Comprar"));
    btnInicia->setStyleSheet(kStartStyle);
    pbaGeral->hide();
    btnGraLog->setEnabled(!m_log->reportEmpty());
}

void TfrmImpArq::writeReport()
{
    // Writes the report lines from the log into the program folder.
    InconsistencyReport::write(TDMArq::programFolder(), m_log->reportLines(), ui());
}

} // namespace vesk::leiautex
