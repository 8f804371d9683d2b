/*
 * A dialog that exports the product list priced for one chosen store. The person picks the sort
 * order, whether to recalculate the price table, and the base store. Pressing Exporta builds the
 * price catalogue and snapshot, then calls the external Leiautex module, whose output is delivered
 * from the TMP folder. The choices are kept per user in QSettings: they are read on the first show
 * and saved on each export. A timer copies the engine's progress into the bar while the export
 * runs.
 */
#include "UPesqExpTab.h"

#include "common/Clock.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/UGlobal.h"
#include "database/UVeskConst.h"
#include "orders/ProductFileExport.h"
#include "orders/UDmPedido.h"
#include "app/ExternalModules.h"
#include "app/UDmVesk.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSqlQuery>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk {

namespace {

// The per-user store of this screen's choices.
QSettings choicesStore()
{
    // `readChoices` and `saveChoices` both use this location, so the same keys are read back.
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("BRANNOX"), UVeskConst::DistributorShortName);
}

} // namespace

TfrmPesqExpTab::TfrmPesqExpTab(TdmVesk &dm, TdmPedido &engine, Interaction &ui, QWidget *parent)
    : TfrmBase(parent), m_dm(dm), m_engine(engine)
{
    setObjectName(QStringLiteral("frmPesqExpTab"));
    setInteraction(&ui);
    setWindowTitle(QStringLiteral("Exporta produtos"));
    auto *v = new QVBoxLayout(pnlConteudo);
    auto *order = new QGroupBox(QStringLiteral("Ordem"), pnlConteudo);
    auto *ol = new QHBoxLayout(order);
    radCodigo = new QRadioButton(QStringLiteral("Ordenar por &código"), order);
    radCodigo->setObjectName(QStringLiteral("radCodigo"));
    radDescricao = new QRadioButton(QStringLiteral("Ordenar por &descrição"), order);
    radDescricao->setObjectName(QStringLiteral("radDescricao"));
    radCodigo->setChecked(true);
    ol->addWidget(radCodigo);
    ol->addWidget(radDescricao);
    v->addWidget(order);
    chkCalclista = new QCheckBox(QStringLiteral("Calcular Lista de Preço"), pnlConteudo);
    chkCalclista->setObjectName(QStringLiteral("chkCalclista"));
    v->addWidget(chkCalclista);
    v->addWidget(new QLabel(QStringLiteral("Loja base"), pnlConteudo));
    cbxClient = new QComboBox(pnlConteudo);
    cbxClient->setObjectName(QStringLiteral("cbxClient"));
    cbxClient->setMinimumWidth(380);
    v->addWidget(cbxClient);
    prbexp = new QProgressBar(pnlConteudo);
    prbexp->setObjectName(QStringLiteral("prbexp"));
    prbexp->hide();
    v->addWidget(prbexp);
    btnExporta = new QPushButton(QStringLiteral("&Exporta"), pnlConteudo);
    btnExporta->setObjectName(QStringLiteral("btnExporta"));
    v->addWidget(btnExporta, 0, Qt::AlignRight);
    TimerAtuProgres = new QTimer(this);
    TimerAtuProgres->setObjectName(QStringLiteral("TimerAtuProgres"));
    TimerAtuProgres->setInterval(500);
    // The timer only runs between `start()` and `stop()` in `exportPressed`.
    connect(TimerAtuProgres, &QTimer::timeout, this, [this] { prbexp->setValue(m_engine.productPriceTableDone()); });
    connect(btnExporta, &QPushButton::clicked, this, &TfrmPesqExpTab::exportPressed);
    // Stores are loaded here, before the first show, so `readChoices` can find the saved store in
    // the list.
    loadStores();
    if (cbxClient->count() > 0)
        cbxClient->setCurrentIndex(0);
}

void TfrmPesqExpTab::loadStores()
{
    cbxClient->clear();
    try {
        // Each item's data is CLI_IDENTI and its text is "code - name". A query failure shows the
        // error and leaves the list empty.
        QSqlQuery q = Sql::exec(m_dm.connection(), QStringLiteral(
            "SELECT CLI_IDENTI, CLI_CODEXT || ' - ' || CLI_RAZSOC AS CLI_DESCRI FROM TPD_CLIENT ORDER BY CLI_CODEXT"));
        while (q.next())
            cbxClient->addItem(q.value(1).toString(), q.value(0));
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
}

void TfrmPesqExpTab::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // Saved choices are applied only on the first show, so later shows keep whatever the person
    // last picked.
    if (m_shown)
        return;
    m_shown = true;
    readChoices();
}

void TfrmPesqExpTab::readChoices()
{
    QSettings s = choicesStore();
    // A value never stored, or a store that no longer exists, leaves the
    // choice as it is.
    bool ok = false;
    // A missing or non-numeric value fails `ok`, and a saved -1 fails the `store > 0` check, so
    // neither changes the selection.
    const int store = s.value(QStringLiteral("ExpPro_CliIdenti")).toInt(&ok);
    if (ok && store > 0) {
        const int i = cbxClient->findData(store);
        if (i >= 0)
            cbxClient->setCurrentIndex(i);
    }
    if (s.contains(QStringLiteral("ExpPro_Ordena"))) {
        // Any saved value other than "C" selects ordering by description.
        const bool byCode = s.value(QStringLiteral("ExpPro_Ordena")).toString() == QLatin1String("C");
        radCodigo->setChecked(byCode);
        radDescricao->setChecked(!byCode);
    }
    if (s.contains(QStringLiteral("ExpPro_CalculaPreco")))
        chkCalclista->setChecked(s.value(QStringLiteral("ExpPro_CalculaPreco")).toBool());
}

void TfrmPesqExpTab::saveChoices()
{
    QSettings s = choicesStore();
    // No selection is saved as -1, which `readChoices` ignores.
    s.setValue(QStringLiteral("ExpPro_CliIdenti"), cbxClient->currentIndex() < 0 ? -1 : cbxClient->currentData().toInt());
    s.setValue(QStringLiteral("ExpPro_Ordena"), radCodigo->isChecked() ? QStringLiteral("C") : QStringLiteral("D"));
    s.setValue(QStringLiteral("ExpPro_CalculaPreco"), chkCalclista->isChecked());
}

void TfrmPesqExpTab::exportPressed()
{
    // No selection, or a store whose id is 0, stops the export with a warning before anything is
    // saved.
    const int store = cbxClient->currentIndex() < 0 ? 0 : cbxClient->currentData().toInt();
    if (store == 0) {
        ui().warning(QStringLiteral("Selecione uma loja !"));
        return;
    }
    saveChoices();
    QSqlDatabase &db = m_dm.connection();
    // The range is at least 1: an empty product table would otherwise give a 0–0 range, which
    // QProgressBar shows as a busy indicator.
    prbexp->setRange(0, std::max(Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_PRODUT")).toInt(), 1));
    prbexp->setValue(0);
    // The panel stays disabled while the catalogue is built, so the choices cannot change
    // mid-export.
    pnlConteudo->setEnabled(false);
    prbexp->show();
    TimerAtuProgres->start();
    ProductFileExport::Header header;
    header.start = Clock::now();
    QString failure;
    try {
        if (chkCalclista->isChecked())
            m_engine.BuildProductPriceTable(store);
        // The file carries the chosen store's prices: the snapshot the
        // library writes is made for it now.
        const QList<OrderItem> rows = ProductFileExport::PriceCatalogue(db, m_dm.global(), ui(), store, header);
        // The fallback is the first space-separated word of the combo text, the store code. For
        // example, "123 - Loja" gives "123".
        if (header.storeWord.isEmpty())
            header.storeWord = cbxClient->currentText().section(u' ', 0, 0);
        ProductFileExport::BuildPriceSnapshot(db, header, rows, ui());
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    TimerAtuProgres->stop();
    prbexp->hide();
    pnlConteudo->setEnabled(true);
    if (!failure.isEmpty()) {
        ui().error(QStringLiteral("Ocorreu um erro na geração da lista de produtos !\r") + failure);
        return;
    }

    // The folder is created if missing, because the delivered file is read from it.
    const QString tmp = QDir(m_dm.programDir()).filePath(QStringLiteral("TMP"));
    QDir().mkpath(tmp);
    const QVariantList params{m_dm.global().UserId, QStringLiteral("7"), QStringLiteral("1"), 0};
    // The sort order travels to the module as an ORDER BY clause chosen by the radio buttons.
    const QVariantList extra{radCodigo->isChecked() ? QStringLiteral(" order by pro_codext") : QStringLiteral(" order by pro_descri"), 0};
    ExternalModules::CallResult call;
    try {
        call = ExternalModules::ShowFrmLeiautex(m_dm.programDir(), qApp, &db, params, extra);
    } catch (...) {
        if (!db.isOpen())
            db.open();
        ui().error(QStringLiteral("Erro na DLL Leiautex."));
        reject();
        return;
    }
    // The connection is reopened if it is closed after the call, so later screens can still use
    // it.
    if (!db.isOpen())
        db.open();
    // The file written in TMP goes where the person saved it.
    if (!call.output.isEmpty()) {
        QString error;
        // The source path is built from the header the catalogue filled. A failed delivery shows
        // the error text that `deliver` returns.
        if (!ProductFileExport::deliver(QDir(tmp).filePath(ProductFileExport::fileName(header)), call.output, &error))
            ui().error(error);
    }
}

} // namespace vesk
