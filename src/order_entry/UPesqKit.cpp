/*
 * Lists the kits offered to one store. Picking a kit loads its products and allowed payment terms
 * into the two lower grids. Confirm rechecks the kit's validity on the current day and passes the
 * kit and payment term to the order engine's kit state. done() clears that state on any other
 * result. The global KitScreenOpen flag is raised on the first show and lowered in done() and in
 * the destructor. When the engine asks to reapply the order's kit, the dialog confirms it by
 * itself.
 */
#include "UPesqKit.h"

#include "common/Clock.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "database/UGlobal.h"
#include "orders/UDmPedido.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk {

namespace {

// An invalid date gives an empty string. A valid one is shown as day/month/year with no time.
QVariant dayOf(const QDateTime &d)
{
    return d.isValid() ? QVariant(d.date().toString(QStringLiteral("dd/MM/yyyy"))) : QVariant(QString());
}

// Every grid here is read-only, with one whole row selected at a time, and its last column
// stretched.
QTableView *grid(QWidget *parent, const QString &name, QAbstractItemModel *model)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(22);
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

// Right alignment for the numeric columns.
const Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;

} // namespace

TfrmPesqKit::TfrmPesqKit(TdmPedido &engine, TGlobal &global, QSqlDatabase db, int storeId, QWidget *parent)
    : TfrmBase(parent), m_engine(engine), m_global(global), m_db(db), m_today(Clock::now().date())
{
    setObjectName(QStringLiteral("frmPesqKit"));
    setWindowTitle(QStringLiteral("Pesquisa de Kits"));
    resize(980, 560);

    m_kits = new TypedTableModel<KitOfferRow>(
        {{{QStringLiteral("KCB_CODEXT"), QStringLiteral("Código")}, [](const KitOfferRow &r) { return QVariant(r.KCB_CODEXT); }, {}},
         {{QStringLiteral("KCB_DESCRI"), QStringLiteral("Descrição do Kit")}, [](const KitOfferRow &r) { return QVariant(r.KCB_DESCRI); }, {}},
         {{QStringLiteral("KCB_DATINI"), QStringLiteral("Data Início")}, [](const KitOfferRow &r) { return dayOf(r.KCB_DATINI); }, {}},
         {{QStringLiteral("KCB_DATFIM"), QStringLiteral("Data Fim")}, [](const KitOfferRow &r) { return dayOf(r.KCB_DATFIM); }, {}},
         {{QStringLiteral("KCB_VLRMIN"), QStringLiteral("Vlr. Mínimo"), false, {}, 2, Right},
          [](const KitOfferRow &r) { return QVariant(r.KCB_VLRMIN); }, {}}},
        this);
    m_items = new TypedTableModel<KitItemRow>(
        {{{QStringLiteral("PRO_CODEXT"), QStringLiteral("Cód. Produto")}, [](const KitItemRow &r) { return QVariant(r.PRO_CODEXT); }, {}},
         {{QStringLiteral("PRO_DESCRI"), QStringLiteral("Produto")}, [](const KitItemRow &r) { return QVariant(r.PRO_DESCRI); }, {}},
         {{QStringLiteral("KPR_QTDPED"), QStringLiteral("Quantidade"), false, {}, 0, Right},
          [](const KitItemRow &r) { return QVariant(r.KPR_QTDPED); }, {}}},
        this);
    m_terms = new TypedTableModel<KitTermRow>(
        {{{QStringLiteral("CPG_DESCRI"), QStringLiteral("Condição de Pagamento")},
          [](const KitTermRow &r) { return QVariant(r.CPG_DESCRI); }, {}}},
        this);

    auto *layout = new QVBoxLayout(pnlConteudo);
    lblCliente = new QLabel(pnlConteudo);
    lblCliente->setObjectName(QStringLiteral("lblCliente"));
    QFont bold = lblCliente->font();
    bold.setBold(true);
    lblCliente->setFont(bold);
    // The header label shows the name found in TPD_CLIENT for storeId.
    lblCliente->setText(Sql::scalar(db, QStringLiteral("SELECT CLI_RAZSOC FROM TPD_CLIENT WHERE CLI_IDENTI = ?"), {storeId}).toString());
    layout->addWidget(lblCliente);

    grpKits = new QGroupBox(QStringLiteral(" Kits Disponíveis "), pnlConteudo);
    auto *kitsLayout = new QVBoxLayout(grpKits);
    grdKit = grid(grpKits, QStringLiteral("grdKit"), m_kits);
    kitsLayout->addWidget(grdKit);
    layout->addWidget(grpKits, 3);

    auto *lower = new QHBoxLayout;
    grpItensKit = new QGroupBox(pnlConteudo);
    grpItensKit->setObjectName(QStringLiteral("grpItensKit"));
    auto *itemsLayout = new QVBoxLayout(grpItensKit);
    grdItensKit = grid(grpItensKit, QStringLiteral("grdItensKit"), m_items);
    itemsLayout->addWidget(grdItensKit);
    lower->addWidget(grpItensKit, 5);
    grpKitCpg = new QGroupBox(pnlConteudo);
    grpKitCpg->setObjectName(QStringLiteral("grpKitCpg"));
    auto *termsLayout = new QVBoxLayout(grpKitCpg);
    grdKitCpg = grid(grpKitCpg, QStringLiteral("grdKitCpg"), m_terms);
    termsLayout->addWidget(grdKitCpg);
    lower->addWidget(grpKitCpg, 2);
    layout->addLayout(lower, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(QStringLiteral("Confirmar"), pnlConteudo);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    buttons->addWidget(btnOk);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &TfrmPesqKit::confirm);

    // The offered kits depend on the store, the install type and m_today.
    m_kits->setRows(Kits::OfferedKits(db, storeId, global.InstallType, m_today));
    grdKit->setColumnWidth(0, 110);
    grdKit->setColumnWidth(1, 300);
    grdKit->setColumnWidth(2, 90);
    grdKit->setColumnWidth(3, 90);
    grdItensKit->setColumnWidth(0, 90);
    grdItensKit->setColumnWidth(1, 300);
    connect(grdKit->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { kitChanged(); });
    if (m_kits->rowCount() > 0)
        grdKit->setCurrentIndex(m_kits->index(0, 0));
    // Called directly as well, so an empty kit list still clears the lower grids, sets their
    // titles and disables Confirm.
    kitChanged();
}

TfrmPesqKit::~TfrmPesqKit()
{
    // Also lowered here, for a dialog destroyed without going through done().
    m_global.KitScreenOpen = false;
}

const KitOfferRow *TfrmPesqKit::currentKit() const
{
    const int row = grdKit->currentIndex().row();
    // Null when no kit row is current.
    return row >= 0 && row < m_kits->rowCount() ? &m_kits->row(row) : nullptr;
}

const KitTermRow *TfrmPesqKit::currentTerm() const
{
    if (m_terms->rowCount() == 0)
        return nullptr;
    const int row = grdKitCpg->currentIndex().row();
    // With no current row the first term is used. Null comes back only when the kit has no terms.
    return &m_terms->row(row >= 0 && row < m_terms->rowCount() ? row : 0);
}

bool TfrmPesqKit::locateKit(int kitId)
{
    for (int r = 0; r < m_kits->rowCount(); ++r) {
        if (m_kits->row(r).KCB_IDENTI == kitId) {
            grdKit->setCurrentIndex(m_kits->index(r, 0));
            kitChanged();
            return true;
        }
    }
    return false;
}

void TfrmPesqKit::kitChanged()
{
    const KitOfferRow *kit = currentKit();
    // With no kit both lower grids are emptied.
    m_items->setRows(kit ? Kits::Items(m_db, kit->KCB_IDENTI) : std::vector<KitItemRow>{});
    m_terms->setRows(kit ? Kits::Terms(m_db, kit->KCB_IDENTI) : std::vector<KitTermRow>{});
    if (m_terms->rowCount() > 0)
        grdKitCpg->setCurrentIndex(m_terms->index(0, 0));
    grdItensKit->resizeColumnToContents(1);
    const QString name = kit ? kit->KCB_DESCRI : QString();
    grpItensKit->setTitle(QStringLiteral("Itens do ") + name);
    grpKitCpg->setTitle(QStringLiteral("Condições disponíveis para ") + name);
    // Confirm is enabled only for a kit valid on m_today.
    btnOk->setEnabled(kit && kit->validOn(m_today));
    // Pricing reads the kit under the cursor while the screen is open.
    m_engine.kits().preview(kit ? kit->KCB_IDENTI : 0);
}

void TfrmPesqKit::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // The setup below runs only on the first show.
    if (m_shown)
        return;
    m_shown = true;
    m_global.KitScreenOpen = true;
    // Applying the order's kit again needs no choice.
    if (m_engine.kits().reapply() && m_engine.hasOrder() && locateKit(m_engine.qryPedido.PED_KCB_IDENTI)) {
        // The content is disabled so the choice cannot change before the queued confirm runs.
        pnlConteudo->setEnabled(false);
        // The timer lets the show finish before confirm() accepts or rejects the dialog.
        QTimer::singleShot(1, this, &TfrmPesqKit::confirm);
    }
}

void TfrmPesqKit::confirm()
{
    const KitOfferRow *kit = currentKit();
    // The day may have turned while the screen was open.
    if (!kit || !kit->validOn(Clock::now().date())) {
        ui().warning(QStringLiteral("Atenção, kit indisponível. Período de validade expirado."));
        reject();
        return;
    }
    const KitTermRow *term = currentTerm();
    // A kit with no terms is passed with term id 0.
    m_engine.kits().choose(kit->KCB_IDENTI, term ? term->KCP_IDENTI : 0);
    accept();
}

void TfrmPesqKit::done(int result)
{
    m_global.KitScreenOpen = false;
    // Any result other than Accepted, including the reject from an expired kit in confirm(),
    // clears the engine's kit state.
    if (result != QDialog::Accepted)
        m_engine.kits().clear();
    TfrmBase::done(result);
}

} // namespace vesk
