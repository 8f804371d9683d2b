/*
 * Builds the settings dialog and moves values between its widgets and SettingsAdmin. The
 * constructor lays out the general tab, with its two connection pages, and the stores tab, wires
 * the edit signals to m_modified and loads both. load and loadStores set m_loading while filling
 * the widgets, so filling them does not count as an edit. Gravar, ToggleFtpPanel and
 * guardUnsavedChanges save through SaveSettings only when m_modified is set, while storeEdited
 * saves the reference codes one cell at a time. Reinstall clears the distributor data and then
 * calls the send-and-receive callback given to the constructor.
 */
#include "UCadContro.h"

#include "common/Clock.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/VeskError.h"
#include "common/ui/UpperCaseValidator.h"
#include "app/UDmVesk.h"

#include <QCheckBox>
#include <QCompleter>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Creates a named line edit owned by parent; the read-only ones show values that SaveSettings does
// not copy back.
QLineEdit *lineEdit(QWidget *parent, const char *name, bool readOnly = false)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(readOnly);
    return e;
}

QCheckBox *flag(QWidget *parent, const char *name, const QString &caption)
{
    auto *c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Maps a check box to the "S" or "N" that the settings row stores.
QString sn(const QCheckBox *c)
{
    return c->isChecked() ? QStringLiteral("S") : QStringLiteral("N");
}

QPushButton *link(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setFlat(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(QStringLiteral("color: #0645ad; text-decoration: underline; border: none;"));
    return b;
}

} // namespace

// A line edit with a trailing folder button. A chosen folder replaces the text and marks the form
// modified, and a cancelled dialog changes nothing.
QLineEdit *TfrmCadContro::folderEdit(QWidget *parent, const char *name)
{
    QLineEdit *e = lineEdit(parent, name);
    auto *pick = e->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    connect(pick, &QAction::triggered, this, [this, e] {
        const QString chosen = QFileDialog::getExistingDirectory(this, QString(), e->text());
        if (!chosen.isEmpty()) {
            e->setText(chosen);
            m_modified = true;
        }
    });
    return e;
}

TfrmCadContro::TfrmCadContro(TdmVesk &dm, std::function<void()> sendAndReceive, QWidget *parent)
    : TfrmBase(parent), m_dm(dm), m_sendAndReceive(std::move(sendAndReceive))
{
    setObjectName(QStringLiteral("frmCadContro"));
    setWindowTitle(QStringLiteral("Configurações"));
    resize(760, 560);
    // TestConnection reports success through this box, which stays above other windows.
    showInformation = [this](const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, this);
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
        box.exec();
    };

    auto *layout = new QVBoxLayout(pnlConteudo);
    pgeControle = new QTabWidget(pnlConteudo);
    pgeControle->setObjectName(QStringLiteral("pgeControle"));
    layout->addWidget(pgeControle);

    // ---- "Conf. gerais do sistema" ----
    auto *general = new QWidget(pgeControle);
    auto *form = new QFormLayout(general);
    edtDirImp = folderEdit(general, "edtDirImp");
    form->addRow(QStringLiteral("Diretório para importação"), edtDirImp);
    edtDirExp = folderEdit(general, "edtDirExp");
    form->addRow(QStringLiteral("Diretório para exportação"), edtDirExp);
    auto *history = new QHBoxLayout;
    history->addWidget(new QLabel(QStringLiteral("Manter pedidos visíveis por"), general));
    edtHistor = new QSpinBox(general);
    edtHistor->setObjectName(QStringLiteral("edtHistor"));
    // The spin box holds history to 0 through 99 days.
    edtHistor->setRange(0, 99);
    history->addWidget(edtHistor);
    history->addWidget(new QLabel(QStringLiteral("dias."), general));
    history->addStretch();
    form->addRow(history);
    DbTipUsu = lineEdit(general, "DbTipUsu", true);
    form->addRow(QStringLiteral("Tipo de Usuário"), DbTipUsu);
    dbEmpres = lineEdit(general, "dbEmpres", true);
    form->addRow(QStringLiteral("Cód. Empresa"), dbEmpres);
    dbQbrPsi = flag(general, "dbQbrPsi", QStringLiteral("Separa Produtos Especiais"));
    dbQbInat = flag(general, "dbQbInat", QStringLiteral("Separa itens inativos"));
    dbQbrFor = flag(general, "dbQbrFor", QStringLiteral("Separa fornecedores em ped. negociados"));
    ckbEnvFec = flag(general, "ckbEnvFec", QStringLiteral("Envia o pedido automaticamente ao fechar"));
    for (QCheckBox *c : {dbQbrPsi, dbQbInat, dbQbrFor, ckbEnvFec}) {
        form->addRow(QString(), c);
        // m_loading masks the toggles made while loading, and |= keeps an edit already made.
        connect(c, &QCheckBox::toggled, this, [this] { m_modified |= !m_loading; });
    }

    auto *connection = new QGroupBox(QStringLiteral(" Conexão "), general);
    auto *connectionLayout = new QVBoxLayout(connection);
    // Page 0 holds the editable server fields and page 1 the read-only FTP fields; ToggleFtpPanel
    // switches between them.
    pnlConexao = new QStackedWidget(connection);
    pnlConexao->setObjectName(QStringLiteral("pnlConexao"));
    auto *serverPanel = new QWidget(pnlConexao);
    auto *serverForm = new QFormLayout(serverPanel);
    dbSrvFtp = lineEdit(serverPanel, "dbSrvFtp");
    serverForm->addRow(QStringLiteral("Servidor"), dbSrvFtp);
    dbSvFtp2 = lineEdit(serverPanel, "dbSvFtp2");
    serverForm->addRow(QStringLiteral("Servidor alternativo"), dbSvFtp2);
    dbUsuFtp = lineEdit(serverPanel, "dbUsuFtp");
    serverForm->addRow(QStringLiteral("Usuário"), dbUsuFtp);
    dbSenFtp = lineEdit(serverPanel, "dbSenFtp");
    dbSenFtp->setEchoMode(QLineEdit::Password);
    serverForm->addRow(QStringLiteral("Senha"), dbSenFtp);
    auto *ftpPanel = new QWidget(pnlConexao);
    auto *ftpForm = new QFormLayout(ftpPanel);
    dbtFTP = lineEdit(ftpPanel, "dbtFTP", true);
    ftpForm->addRow(QStringLiteral("Servidor FTP"), dbtFTP);
    dbtUsuario = lineEdit(ftpPanel, "dbtUsuario", true);
    ftpForm->addRow(QStringLiteral("Usuário"), dbtUsuario);
    dbtPass = lineEdit(ftpPanel, "dbtPass", true);
    dbtPass->setEchoMode(QLineEdit::Password);
    ftpForm->addRow(QStringLiteral("Senha"), dbtPass);
    pnlConexao->addWidget(serverPanel);
    pnlConexao->addWidget(ftpPanel);
    connectionLayout->addWidget(pnlConexao);
    auto *links = new QHBoxLayout;
    links->addStretch();
    lblTestar = link(connection, "lblTestar", QStringLiteral("Testar conexão"));
    // The test link is shown only while the FTP page is visible.
    lblTestar->hide();
    links->addWidget(lblTestar);
    links->addSpacing(10);
    lblConfFtp = link(connection, "lblConfFtp", QStringLiteral("Configurações FTP"));
    links->addWidget(lblConfFtp);
    connectionLayout->addLayout(links);
    form->addRow(connection);
    pgeControle->addTab(general, QStringLiteral("Conf. gerais do sistema"));

    // textEdited fires for typing only and not for setText, so load does not mark these fields
    // modified.
    for (QLineEdit *e : {edtDirImp, edtDirExp, dbSrvFtp, dbSvFtp2, dbUsuFtp, dbSenFtp})
        connect(e, &QLineEdit::textEdited, this, [this] { m_modified = true; });
    // Folder names keep their case: the file system tells them apart.
    dbUsuFtp->setValidator(new UpperCaseValidator(dbUsuFtp));
    // Server addresses are typed in lower case.
    for (QLineEdit *e : {dbSrvFtp, dbSvFtp2}) {
        // Lower-cases the text as it is typed and puts the cursor back where it was, as setText
        // moves it to the end. setText does not emit textEdited, so the handler does not call
        // itself.
        connect(e, &QLineEdit::textEdited, e, [e](const QString &t) {
            if (t != t.toLower()) {
                const int pos = e->cursorPosition();
                e->setText(t.toLower());
                e->setCursorPosition(pos);
            }
        });
    }
    connect(edtHistor, &QSpinBox::valueChanged, this, [this] { m_modified |= !m_loading; });

    // ---- "Lojas Instaladas" ----
    grdClientes = new QTableWidget(0, 4, pgeControle);
    grdClientes->setObjectName(QStringLiteral("grdClientes"));
    grdClientes->setHorizontalHeaderLabels({QStringLiteral("Cód."), QStringLiteral("Cnpj"), QStringLiteral("Razão Social"),
                                            QStringLiteral("Cód Referência")});
    grdClientes->verticalHeader()->hide();
    grdClientes->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grdClientes->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    grdClientes->setEditTriggers(QAbstractItemView::AllEditTriggers);
    pgeControle->addTab(grdClientes, QStringLiteral("Lojas Instaladas"));
    // Whatever column is entered, the cursor goes to "Cód Referência".
    connect(grdClientes, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // Only column 3 is editable; moving the cursor there keeps editing on the reference code.
        if (row >= 0 && column != 3)
            grdClientes->setCurrentCell(row, 3);
    });
    connect(grdClientes, &QTableWidget::cellChanged, this, &TfrmCadContro::storeEdited);

    // ---- buttons ----
    auto *buttons = new QHBoxLayout;
    btnReinstalar = new QPushButton(QStringLiteral("Reinstalação total"), pnlConteudo);
    btnReinstalar->setObjectName(QStringLiteral("btnReinstalar"));
    btnGravar = new QPushButton(QStringLiteral("Gravar"), pnlConteudo);
    btnGravar->setObjectName(QStringLiteral("btnGravar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), pnlConteudo);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    buttons->addWidget(btnReinstalar);
    buttons->addStretch();
    buttons->addWidget(btnGravar);
    buttons->addWidget(btnCancelar);
    layout->addLayout(buttons);

    connect(btnGravar, &QPushButton::clicked, this, &TfrmCadContro::Gravar);
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        m_modified = false; // "Cancelar" drops the changes without asking
        reject();
    });
    connect(btnReinstalar, &QPushButton::clicked, this, &TfrmCadContro::Reinstall);
    connect(lblConfFtp, &QPushButton::clicked, this, &TfrmCadContro::ToggleFtpPanel);
    connect(lblTestar, &QPushButton::clicked, this, &TfrmCadContro::TestConnection);

    // On a load failure the error is shown and reject is queued, so it runs from the event loop
    // after the constructor has returned.
    try {
        load();
        loadStores();
    } catch (const VeskError &e) {
        ui().error(QStringLiteral("Erro ao abrir tabela de controle, encerrando programa (") + FailureLog::shown(e) + u')');
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
    }
    pgeControle->setCurrentIndex(0);
}

void TfrmCadContro::load()
{
    m_settings = SettingsAdmin::Load(m_dm.connection());
    // The flag is set only after the read, so a read failure leaves it untouched.
    m_loading = true;
    edtDirImp->setText(m_settings.SIS_DIRIMP);
    edtDirExp->setText(m_settings.SIS_DIREXP);
    edtHistor->setValue(m_settings.SIS_HISTOR);
    DbTipUsu->setText(m_settings.TIPUSU);
    dbEmpres->setText(m_settings.SIS_EMPRES);
    dbQbrPsi->setChecked(m_settings.SIS_QBRPSI == QLatin1String("S"));
    dbQbInat->setChecked(m_settings.SIS_QBINAT == QLatin1String("S"));
    dbQbrFor->setChecked(m_settings.SIS_QBRFOR == QLatin1String("S"));
    ckbEnvFec->setChecked(m_settings.SIS_ENVFEC == QLatin1String("S"));
    dbSrvFtp->setText(m_settings.SIS_WSURL1);
    dbSvFtp2->setText(m_settings.SIS_WSURL2);
    dbUsuFtp->setText(m_settings.SIS_CODACE);
    dbSenFtp->setText(m_settings.SIS_SENACE);
    dbtFTP->setText(m_settings.SIS_FTP);
    dbtUsuario->setText(m_settings.SIS_FTPUSR);
    dbtPass->setText(m_settings.SIS_FTPPAS);
    m_loading = false;
    // m_modified is cleared because the widgets now match the row.
    m_modified = false;
}

void TfrmCadContro::loadStores()
{
    m_stores = SettingsAdmin::Stores(m_dm.connection());
    m_loading = true;
    grdClientes->setRowCount(int(m_stores.size()));
    const QColor grey = palette().color(QPalette::Button);
    for (int r = 0; r < int(m_stores.size()); ++r) {
        const InstalledStore &s = m_stores[size_t(r)];
        const QStringList cells{s.CTR_CODCLI, s.CTR_CGCCLI, s.CTR_NOMCLI, s.CTR_CODREF};
        for (int c = 0; c < 4; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            item->setForeground(Qt::black);
            // The first three columns are read-only and grey; only the reference code can be
            // edited.
            if (c < 3) {
                item->setFlags(item->flags() & ~Qt::ItemIsEditable);
                item->setBackground(grey);
            } else {
                item->setBackground(Qt::white);
            }
            // setItem emits cellChanged, which storeEdited ignores while m_loading is set.
            grdClientes->setItem(r, c, item);
        }
    }
    m_loading = false;
}

void TfrmCadContro::storeEdited(int row, int column)
{
    // Ignores changes made while loading, changes in other columns and rows outside the loaded
    // stores.
    if (m_loading || column != 3 || row < 0 || row >= int(m_stores.size()))
        return;
    InstalledStore s = m_stores[size_t(row)];
    // The code is saved in upper case (and trimmed by SaveStore), while the cell keeps the text as
    // typed.
    s.CTR_CODREF = grdClientes->item(row, 3)->text().toUpper();
    try {
        if (const auto problem = SettingsAdmin::SaveStore(m_dm.connection(), s, Clock::now())) {
            ui().warning(problem->message);
            return;
        }
        // m_stores changes only after a successful save, so a refused row keeps its old value in
        // memory.
        m_stores[size_t(row)] = s;
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
}

bool TfrmCadContro::SaveSettings()
{
    // Starting from the loaded row keeps the read-only fields at their loaded values.
    SystemSettings s = m_settings;
    s.SIS_DIRIMP = edtDirImp->text();
    s.SIS_DIREXP = edtDirExp->text();
    s.SIS_HISTOR = edtHistor->value();
    s.SIS_QBRPSI = sn(dbQbrPsi);
    s.SIS_QBINAT = sn(dbQbInat);
    s.SIS_QBRFOR = sn(dbQbrFor);
    s.SIS_ENVFEC = sn(ckbEnvFec);
    s.SIS_WSURL1 = dbSrvFtp->text();
    s.SIS_WSURL2 = dbSvFtp2->text();
    s.SIS_CODACE = dbUsuFtp->text();
    s.SIS_SENACE = dbSenFtp->text();
    try {
        if (const auto problem = SettingsAdmin::Save(m_dm.connection(), s, Clock::now())) {
            ui().warning(problem->message);
            QWidget *focus = nullptr;
            // Maps the field to its widget; any other field, StoreCode included, gives the focus
            // to the password.
            switch (problem->field) {
            case SettingsAdmin::Field::History: focus = edtHistor; break;
            case SettingsAdmin::Field::Server: focus = dbSrvFtp; break;
            case SettingsAdmin::Field::User: focus = dbUsuFtp; break;
            default: focus = dbSenFtp; break;
            }
            pgeControle->setCurrentIndex(0);
            // The connection fields are on page 0, which is shown for them; a history problem
            // leaves the page as it is.
            pnlConexao->setCurrentIndex(focus == edtHistor ? pnlConexao->currentIndex() : 0);
            focus->setFocus();
            return false;
        }
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
        return false;
    }
    m_settings = s;
    m_modified = false;
    // The folders are shown as Save normalised them.
    edtDirImp->setText(s.SIS_DIRIMP);
    edtDirExp->setText(s.SIS_DIREXP);
    try {
        m_dm.global().refreshFromSystemRow(m_dm.connection());
    } catch (const VeskError &) {
        // The values saved count from the next start.
    }
    return true;
}

void TfrmCadContro::guardUnsavedChanges()
{
    if (!m_modified)
        return;
    // The flag is cleared before the question, so it is asked once even when the save is refused.
    m_modified = false; // asked once per close
    if (ui().question(QStringLiteral("O registro foi modificado, deseja salvar as alterações?"), true))
        SaveSettings();
}

void TfrmCadContro::Gravar()
{
    // Without changes Gravar just closes; a refused or failed save keeps the dialog open.
    if (m_modified && !SaveSettings())
        return;
    accept();
}

void TfrmCadContro::ToggleFtpPanel()
{
    const bool toFtp = pnlConexao->currentIndex() == 0;
    // Pending changes are saved on the way back from the FTP page, and a refused save keeps that
    // page shown.
    if (!toFtp && m_modified && !SaveSettings())
        return;
    pnlConexao->setCurrentIndex(toFtp ? 1 : 0);
    lblConfFtp->setText(toFtp ? QStringLiteral("Voltar") : QStringLiteral("Configurações FTP"));
    lblTestar->setVisible(toFtp);
}

void TfrmCadContro::TestConnection()
{
    // Tests the read-only FTP values, not the edited server fields; only a success shows a message
    // here.
    if (m_dm.TestFtp(dbtFTP->text(), dbtUsuario->text(), dbtPass->text()))
        showInformation(QStringLiteral("Teste de conexão"), QStringLiteral("Conexão OK."));
}

void TfrmCadContro::Reinstall()
{
    if (!ui().question(QStringLiteral("Todos os dados recebidos do distribuidor serão apagados e carregados novamente "
                                      "no próximo Enviar e receber. Deseja fazer a reinstalação total?"),
                       false))
        return;
    try {
        SettingsAdmin::Reinstall(m_dm.connection());
    } catch (const VeskError &e) {
        ui().error(QStringLiteral("Não foi possível concluir o processo de reinstalação: ") + FailureLog::shown(e));
        return;
    }
    // After the reinstall the button is hidden, the callback runs when one was given and the
    // dialog closes as accepted.
    btnReinstalar->hide();
    if (m_sendAndReceive)
        m_sendAndReceive();
    accept();
}

} // namespace vesk
