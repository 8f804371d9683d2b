/*
 * Builds the item-transfer screen for one source order. It shows a grid of candidate target orders
 * for the store and period, a box for deleting the source, and buttons that hand the choice to the
 * order engine. The constructor loads the targets and reads the source's status once.
 * updateCaptions keeps the button texts in step with whether the source will survive. Transfer
 * puts the engine into attended mode and installs this screen's store chooser for the length of
 * the engine call, then restores both.
 */
#include "UPesqPedido3.h"

#include "screens/InquiryGrid.h"
#include "TransferTargets.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "orders/UDmPedido.h"
#include "database/UGlobal.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace vesk {

TfrmPesqPedido3::TfrmPesqPedido3(QSqlDatabase db, TGlobal &global, TdmPedido &engine, int storeId, const QDate &start,
                                 const QDate &end, const QString &source, QWidget *parent, const QDateTime &now)
    : TfrmBase(parent), m_db(db), m_global(global), m_engine(engine), m_source(source)
{
    setObjectName(QStringLiteral("frmPesqPedido3"));
    setWindowTitle(QStringLiteral("Tranferencia de itens"));
    resize(640, 420);
    auto *layout = new QVBoxLayout(pnlConteudo);
    lblTitulo = new QLabel(QStringLiteral("Escolha qual pedido irá receber os itens do pedido %1").arg(source), pnlConteudo);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont bold = lblTitulo->font();
    bold.setBold(true);
    lblTitulo->setFont(bold);
    layout->addWidget(lblTitulo);

    m_model = new GridModel(this);
    m_model->setColumns({
        TableColumn(QStringLiteral("PED_PEDPAL"), QStringLiteral("Número~do pedido")),
        TableColumn(QStringLiteral("PED_CLI_CODEXT"), QStringLiteral("Loja")),
        TableColumn(QStringLiteral("PED_TIPPED"), QStringLiteral("Tipo")),
        TableColumn(QStringLiteral("PED_CPG_CODEXT"), QStringLiteral("Cond.~pagamento")),
        TableColumn(QStringLiteral("PED_DATINI"), QStringLiteral("Data~pedido"), false, {}, -1, Qt::AlignLeft | Qt::AlignVCenter, &dateTimeText),
    });
    m_model->setKeyField(QStringLiteral("PED_PEDPAL"));
    grdPedido = makeGrid(pnlConteudo, QStringLiteral("grdPedido"), m_model);
    setWidthsInChars(grdPedido, {15, 9, 5, 7, 15});
    layout->addWidget(grdPedido, 1);

    ckbDeleta = new QCheckBox(QStringLiteral("Apagar pedido original %1").arg(source), pnlConteudo);
    ckbDeleta->setObjectName(QStringLiteral("ckbDeleta"));
    layout->addWidget(ckbDeleta);
    auto *buttons = new QHBoxLayout;
    btnTransfere = new QPushButton(QStringLiteral("Transferir i&tens"), pnlConteudo);
    btnTransfere->setObjectName(QStringLiteral("btnTransfere"));
    btnNovo = new QPushButton(QStringLiteral("Transferir itens para um pedido &novo"), pnlConteudo);
    btnNovo->setObjectName(QStringLiteral("btnNovo"));
    btnSair = new QPushButton(QStringLiteral("&Voltar"), pnlConteudo);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    for (QPushButton *b : {btnTransfere, btnNovo, btnSair}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    try {
        QVariantList values;
        // transferTargetsSql returns the statement and fills values, which setQuery binds to its
        // placeholders. The store, the period and now all go into that one call.
        m_model->setQuery(m_db, transferTargetsSql(source, storeId, start, end, now, values), values);
        m_model->refresh();
        // Row 0 is made current, so Transfer has a target without a click whenever the list is not
        // empty.
        selectRow(grdPedido, 0);
        // The source decides whether it may be deleted afterwards.
        m_sourceLocked = Sql::scalar(m_db, QStringLiteral("SELECT PED_STATUS FROM TPD_PEDIDO WHERE PED_PEDPAL = ?"),
                                     {source}).toString() > QLatin1String("2");
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
    // Status is compared as text: a source whose PED_STATUS sorts above "2", such as "3", is
    // locked and cannot be deleted, while "1" or "2" leaves the option open. If the query threw,
    // the flag keeps its false default and the box stays enabled.
    ckbDeleta->setEnabled(!m_sourceLocked);

    connect(grdPedido->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateCaptions(); });
    connect(ckbDeleta, &QCheckBox::toggled, this, [this] { updateCaptions(); });
    connect(btnTransfere, &QPushButton::clicked, this, [this] { Transfer(false); });
    connect(btnNovo, &QPushButton::clicked, this, [this] { Transfer(true); });
    connect(btnSair, &QPushButton::clicked, this, [this] { accept(); });
    updateCaptions();
}

void TfrmPesqPedido3::updateCaptions()
{
    // Only a transfer to an existing order needs a row; the new-order button stays usable on an
    // empty list.
    btnTransfere->setEnabled(m_model->rowCount() > 0);
    // The captions say Copiar whenever the source will survive, either because it is locked or
    // because the box is unticked. They say Transferir only when the source will be deleted.
    if (m_sourceLocked || !ckbDeleta->isChecked()) {
        btnTransfere->setText(QStringLiteral("Copiar i&tens"));
        btnNovo->setText(QStringLiteral("Copiar itens para um &novo pedido"));
    } else {
        btnTransfere->setText(QStringLiteral("Transferir i&tens"));
        btnNovo->setText(QStringLiteral("Transferir itens para um &novo pedido"));
    }
}

void TfrmPesqPedido3::Transfer(bool toNew)
{
    const int row = currentRow(grdPedido);
    // A new order needs no row; for it the target stays an empty string.
    if (!toNew && row < 0)
        return;
    const QString target = toNew ? QString() : m_model->value(row, QStringLiteral("PED_PEDPAL")).toString();
    TGlobal &g = m_global;
    // OrderReloading stays set and both buttons stay disabled for the whole engine call, so
    // neither button can start a second transfer during it.
    g.OrderReloading = true;
    btnTransfere->setEnabled(false);
    btnNovo->setEnabled(false);
    // ModeScope holds the engine in its attended mode until it is reset. It sits in an optional so
    // that it can be ended explicitly before the chooser and the flag are restored.
    std::optional<ModeScope> attended(std::in_place, m_engine, m_engine.modes().attended());
    bool done = false;
    // The engine's own chooser is saved and this screen's is installed, so a new order asks for
    // its store through whatever setStoreChooser supplied. It is put back after the call whether
    // or not the call threw one of the two caught exception types.
    const auto chooser = m_engine.ChooseTransferStore;
    m_engine.ChooseTransferStore = m_chooseStore;
    try {
        // Deletion is asked for only when the box is both enabled and ticked, so a locked source
        // is never passed as deletable.
        m_report = m_engine.TransferItems(m_source, target, ckbDeleta->isEnabled() && ckbDeleta->isChecked());
        // An empty report counts as no outcome and keeps the screen open for another try.
        done = !m_report.isEmpty();
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    } catch (const std::exception &e) {
        ui().error(QString::fromLocal8Bit(e.what()));
    }
    attended.reset();
    m_engine.ChooseTransferStore = chooser;
    g.OrderReloading = false;
    // btnTransfere is not switched on here; updateCaptions decides it from the row count.
    btnNovo->setEnabled(true);
    updateCaptions();
    if (done)
        accept();
}

} // namespace vesk
