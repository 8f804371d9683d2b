/*
 * Manual order window: the constructor opens the given order or creates one for a chosen store,
 * then builds the header, the two grid tabs and the footer and wires their signals. The engine
 * holds the order and its items, while the presenter turns them into status, texts and visibility
 * flags. The first `showEvent` runs `prepare`, which picks the starting tab, focus and timers.
 * `done` routes every close through `closeWindow`, which saves or discards the order and can load
 * the next split order into the same window instead of closing. `Run` wraps the whole cycle and
 * returns the final order number.
 */
#include "UCadPedido.h"

#include "OrderFooter.h"
#include "OrderGrids.h"
#include "OrderHeaderPanel.h"
#include "OrderSearchPanel.h"
#include "ULOVClient.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/VeskError.h"
#include "database/UVeskConst.h"
#include "orders/ProductList.h"
#include "orders/UDmPedido.h"
#include "app/UDmVesk.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk {

std::function<bool(QWidget *, TdmPedido &)> OrderEntrySeams::chooseKit;
std::function<bool(QWidget *, TdmPedido &, int, double)> OrderEntrySeams::editFlex;

// ---------------------------------------------------------------- opening

TfrmCadPedido::TfrmCadPedido(TdmVesk &dm, TdmPedido &engine, Interaction &ui, const QString &number,
                             const QString &mode, bool buyShortages, QWidget *parent)
    : TfrmBase(parent), m_dm(dm), m_engine(engine), m_ui(ui), m_mode(mode), m_buyShortages(buyShortages),
      m_presenter(engine, dm.connection())
{
    setObjectName(QStringLiteral("frmCadPedido"));
    setInteraction(&ui);
    setWindowTitle(QStringLiteral("Pedido manual"));
    // Set up before any order is opened or created.
    m_attended.emplace(m_engine, m_engine.modes().attended());
    openOrCreate(number);
    // No store was chosen: no widgets are built, and `Run` returns an empty number without showing
    // the screen.
    if (m_aborted)
        return;
    build();
}

TfrmCadPedido::~TfrmCadPedido() = default;

void TfrmCadPedido::openOrCreate(const QString &number)
{
    TGlobal &g = m_dm.global();
    if (!number.isEmpty()) {
        // The reloading flag is cleared on both success and failure, and the exception is then
        // rethrown to `Run`.
        g.OrderReloading = true;
        try {
            m_engine.OpenOrder(number, false);
        } catch (...) {
            g.OrderReloading = false;
            throw;
        }
        g.OrderReloading = false;
        m_number = number;
    } else {
        // A store of zero or below means the choice was cancelled.
        const int store = TfrmLOVClient::chooseStore(m_dm, parentWidget(), QString(), m_mode, m_ui);
        if (store <= 0) {
            m_aborted = true;
            return;
        }
        // The previous order number is kept so a failed `CreateOrder` can be told apart from one
        // that still produced a new order.
        const QString expected = m_engine.hasOrder() ? m_engine.qryPedido.PED_PEDPAL : QString();
        try {
            m_engine.CreateOrder(store);
        } catch (const VeskError &) {
            // A header the store's defaults do not make valid still gives an
            // order: the header dialog opens on it. No order at all is a
            // failure.
            if (!m_engine.hasOrder() || m_engine.qryPedido.PED_PEDPAL == expected)
                throw;
        }
        // The number now names the new order, even when its header is still invalid.
        m_number = m_engine.qryPedido.PED_PEDPAL;
    }
    // The product list follows the order: built (or read from its file)
    // once, then holding this order's quantities.
    if (!m_engine.IsOrderLocked()) {
        // Locked orders skip the product list entirely.
        if (!m_engine.qryItePedCache())
            m_engine.BuildProductList();
        m_engine.SyncListWithItems();
    }
}

// Returns empty when the screen aborts or a `VeskError` escapes construction or `exec`; other
// exception types propagate. Otherwise it returns `m_number`, which `closeWindow` may have changed
// to a split order.
QString TfrmCadPedido::Run(TdmVesk &dm, TdmPedido &engine, Interaction &ui, QWidget *parent, const QString &number,
                           const QString &mode, bool buyShortages)
{
    try {
        TfrmCadPedido screen(dm, engine, ui, number, mode, buyShortages, parent);
        if (screen.aborted())
            return {};
        screen.exec();
        return screen.orderNumber();
    } catch (const VeskError &e) {
        ui.error(QStringLiteral("Não foi possivel criar o pedido: ") + FailureLog::shown(e));
    }
    return {};
}

// ---------------------------------------------------------------- building

void TfrmCadPedido::buildTabs()
{
    m_items = new ItemGridModel(m_engine, this);
    m_products = new ProductGridModel(m_engine, this);
    pgcpedido = new QTabWidget(this);
    pgcpedido->setObjectName(QStringLiteral("pgcpedido"));
    pgcpedido->setFocusPolicy(Qt::NoFocus);
    tbspedido = new QWidget(pgcpedido);
    tbspedido->setObjectName(QStringLiteral("tbspedido"));
    auto *itemsLayout = new QVBoxLayout(tbspedido);
    itemsLayout->setContentsMargins(2, 2, 2, 2);
    grdItePed = new OrderGridView(QStringLiteral("grdItePed"), m_items, this);
    itemsLayout->addWidget(grdItePed);
    tbsdigit = new QWidget(pgcpedido);
    tbsdigit->setObjectName(QStringLiteral("tbsdigit"));
    auto *typingLayout = new QVBoxLayout(tbsdigit);
    typingLayout->setContentsMargins(2, 2, 2, 2);
    m_search = new OrderSearchPanel(this);
    typingLayout->addWidget(m_search);
    grdProdut = new OrderGridView(QStringLiteral("grdProdut"), m_products, this);
    typingLayout->addWidget(grdProdut);
    pgcpedido->addTab(tbspedido, QStringLiteral("Meus Itens <F3>"));
    pgcpedido->addTab(tbsdigit, QStringLiteral("Digitação do Pedido <F4>"));

    // These aliases expose the search panel's widgets under this form's names, so the rest of the
    // class uses them directly.
    pnlBuscar = m_search;
    edtProcur = m_search->edtProcur;
    cbxFornec = m_search->cbxFornec;
    lblCaptionFiltro = m_search->lblCaptionFiltro;
    cbxCampoFiltro = m_search->cbxCampoFiltro;
    chkPesquisaInteligente = m_search->chkPesquisaInteligente;
    btnFiltro = m_search->btnFiltro;
    BtnLancamento = m_search->BtnLancamento;
    lblPMaxiC = m_search->lblPMaxiC;
}

void TfrmCadPedido::build()
{
    // Room for the totals, the minimum and the supplier on a 1366×768
    // screen, never more than the screen has.
    const QRect available = screen() ? screen()->availableGeometry() : QRect(0, 0, 1366, 768);
    // With 1280×720 available the window is 1240×700; with 1024×600 it shrinks to 1024×600.
    resize(qMin(1240, available.width()), qMin(700, available.height()));
    setWindowTitle(UVeskConst::SystemCaption + QStringLiteral(" - Versão: ") + UVeskConst::ProgramVersion);
    auto *layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    m_marqueeBar = new OrderMarquee(this);
    pnlLetreiro = m_marqueeBar;
    // `TimerLet` is the marquee's own timer; `done` stops it along with the other two.
    TimerLet = m_marqueeBar->timer();
    layout->addWidget(m_marqueeBar);
    pnlPedido = new OrderHeaderPanel(this);
    layout->addWidget(pnlPedido);
    buildTabs();
    layout->addWidget(pgcpedido, 1);
    m_footer = new OrderFooter(this);
    layout->addWidget(m_footer);


    // Footer and totals widgets are aliased the same way as the search panel's.
    lblHint = m_footer->lblHint;
    lblFiltroSimilar = m_footer->lblFiltroSimilar;
    lblObsNot = m_footer->lblObsNot;
    lblImgPro = m_footer->lblImgPro;
    lblMsgPainel = m_footer->lblMsgPainel;
    lblFlex = m_footer->lblFlex;
    lblExportarProdutos = m_footer->lblExportarProdutos;
    lblCompraFaltas = m_footer->lblCompraFaltas;
    lbl1 = m_footer->lbl1;
    lblFornec = m_footer->lblFornec;
    pnlLegenda = m_footer->pnlLegenda;
    pnlTotPedido = m_footer->pnlTotPedido;
    dbQtdIte = m_footer->pnlTotPedido->dbQtdIte;
    dbQtdPed = m_footer->pnlTotPedido->dbQtdPed;
    dbTotBrt = m_footer->pnlTotPedido->dbTotBrt;
    dbTotDes = m_footer->pnlTotPedido->dbTotDes;
    dbTotRep = m_footer->pnlTotPedido->dbTotRep;
    dbTotLiq = m_footer->pnlTotPedido->dbTotLiq;
    dbTotalST = m_footer->pnlTotPedido->dbTotalST;
    lblMinimo = m_footer->lblMinimo;
    lblQtdProdEncontrado = m_footer->lblQtdProdEncontrado;
    btnFechaPedido = m_footer->btnFechaPedido;

    // `Timer` drives `TimerTick`, and `prepare` starts it only for an invalid header. `tmrKit`
    // drives `kitTick`. Neither timer starts here.
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(500);
    tmrKit = new QTimer(this);
    tmrKit->setObjectName(QStringLiteral("tmrKit"));
    tmrKit->setInterval(500);

    // Messages for the marquee and the message panel.
    m_marqueeBar->setMessages(m_presenter.messages(QStringLiteral("3")));
    lblMsgPainel->setVisible(!m_presenter.messages(QStringLiteral("4")).isEmpty());

    // Filter options.
    const ReferenceData &ref = m_engine.reference();
    m_search->showFilterOption(ref.filterOptionCaption, m_presenter.filterOptionShown(), m_presenter.filterOptionValues());
    // The similar-products caption appears only when the reference data names a similar column.
    lblFiltroSimilar->setText(ref.similarColumn.isEmpty() ? QString() : OrderFooter::similarCaption());

    // Suppliers: an order bound to one keeps it.
    const int supplier = m_engine.qryPedido.PED_FOR_IDENTI;
    m_search->showSuppliers(m_presenter.suppliers(), supplier);
    // An order already bound to a supplier filters the product list to that supplier from the
    // start.
    if (supplier > 0)
        m_engine.SetSupplierFilter(supplier);

    lbl1->setEnabled(!m_presenter.madeFromKit());
    lblFlex->setVisible(m_presenter.flexOffered(m_dm.global().InstallType));
    lblExportarProdutos->setVisible(m_presenter.productFileLayoutExists());
    m_engine.DiscardSearchCaches();

    // The other orders' flex balance, for the flex dialog.
    m_otherFlexBalance = m_presenter.otherOrdersFlexBalance(m_number);
    connectControls();
    // Both grids load only after the signals are connected.
    m_products->reload();
    m_items->reload();
}

void TfrmCadPedido::connectControls()
{
    connect(pnlPedido->btnCadPedido2, &QPushButton::clicked, this, [this] { CadPedido2(); });
    connect(btnFechaPedido, &QPushButton::clicked, this, [this] { FechaPedido(); });
    connect(edtProcur, &QLineEdit::textChanged, this, [this] { searchTextChanged(); });
    connect(chkPesquisaInteligente, &QCheckBox::clicked, this, [this] { smartSearchClicked(); });
    connect(btnFiltro, &QPushButton::clicked, this, [this] { Filtro(); });
    connect(BtnLancamento, &QPushButton::clicked, this, [this] { Lancamento(); });
    for (OrderGridView *grid : {grdItePed, grdProdut})
        connect(grid, &QTableView::doubleClicked, this, [this] { ImgPro(); });
    connect(grdProdut->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { onProductRowChanged(); });
    connect(grdItePed->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { onItemRowChanged(); });
    connect(pgcpedido, &QTabWidget::currentChanged, this, &TfrmCadPedido::onTabChanged);
    // This handler is ignored once closing has begun. Leaving the item grid for another widget
    // inside this window runs `leaveItemGrid`. Leaving the product grid for anything, including no
    // widget, cancels the pending product entry. Entering either grid from elsewhere runs
    // `reopenIfClosed`.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
        if (m_closing)
            return;
        if (old == grdItePed && now != grdItePed && now && isAncestorOf(now))
            leaveItemGrid();
        if (old == grdProdut && now != grdProdut)
            cancelProductPending();
        if ((now == grdItePed || now == grdProdut) && old != now)
            reopenIfClosed();
    });
    connect(Timer, &QTimer::timeout, this, &TfrmCadPedido::TimerTick);
    connect(tmrKit, &QTimer::timeout, this, &TfrmCadPedido::kitTick);
    // Index 0, or -1 when nothing is chosen, clears the option filter; any other index filters by
    // that entry's text. The pending entry is cancelled first. The grid is reloaded and moved to
    // its first row even when the filter call fails.
    connect(cbxCampoFiltro, &QComboBox::activated, this, [this](int index) {
        cancelProductPending();
        attempt([&] {
            m_engine.SetOptionFilter(index <= 0 ? std::nullopt : std::optional<QString>(cbxCampoFiltro->itemText(index)));
        });
        m_products->reload();
        grdProdut->goToFirst(ColQuantity);
        refreshCount();
    });
    connect(cbxFornec, &QComboBox::activated, this, &TfrmCadPedido::supplierChosen);
}

// ---------------------------------------------------------------- showing

void TfrmCadPedido::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // `prepare` runs only on the first show. `closeWindow` sets `m_prepared` itself before
    // preparing a split order.
    if (m_prepared || m_aborted)
        return;
    m_prepared = true;
    prepare();
}

void TfrmCadPedido::prepare()
{
    m_typed.clear();
    m_flexMark.clear();
    m_smart = false;
    m_listIsSearchResult = false;
    // Shortages are bought only for a valid order. Both grids are reloaded even when the purchase
    // reports an error.
    if (m_buyShortages && valid()) {
        if (m_engine.HasShortages()) {
            // The engine lists what it could not buy in the notice window.
            attempt([this] { m_engine.BuyShortages(); }, QStringLiteral("Erro ao importar as faltas: "));
            m_items->reload();
            m_products->reload();
        } else {
            m_ui.warning(QStringLiteral("Não foi encontrada nenhuma falta cadastrada no sistema para essa loja."));
        }
    }
    const bool preOrder = m_presenter.kitOrder();
    {
        const QSignalBlocker block(pgcpedido);
        // Blocking signals keeps `onTabChanged` from firing here. The items tab is chosen for an
        // invalid header, an order with items, or a kit order. A valid new order with no items
        // opens on the typing tab.
        pgcpedido->setCurrentWidget(!valid() || !m_engine.qryItePed.empty() || preOrder ? tbspedido : tbsdigit);
    }
    RefreshState();
    refreshMinimum();
    // Status is compared as a string: above "1", with the close button visible, focus goes to that
    // button.
    if (status() > QLatin1String("1") && !btnFechaPedido->isHidden())
        btnFechaPedido->setFocus();
    else
        activeGrid()->setFocus();
    // The product grid starts on the quantity column; the items grid starts on the code column.
    activeGrid()->goToFirst(activeGrid() == grdProdut ? int(ColQuantity) : int(ColCode));
    // An invalid header sets `m_headerDialogDue` and starts `Timer`, so the header dialog is left
    // to `TimerTick`.
    if (m_engine.qryPedido.PED_VALIDO == QLatin1String("N")) {
        m_headerDialogDue = true;
        Timer->start();
    }
    tmrKit->start();
    if (preOrder)
        pnlPedido->showKit(m_presenter.kitText(QStringLiteral("Kit do pedido: ")), m_engine.qryPedido.PED_KCB_IDENTI > 0);
    else
        pnlPedido->lblKitPrePedido->hide();
    refreshCount();
    refreshHint();
}

// ---------------------------------------------------------------- state

QString TfrmCadPedido::status() const
{
    return m_presenter.status();
}

bool TfrmCadPedido::locked() const
{
    return m_presenter.locked();
}

bool TfrmCadPedido::valid() const
{
    return m_presenter.valid();
}

bool TfrmCadPedido::typingTabActive() const
{
    return pgcpedido->currentWidget() == tbsdigit;
}

OrderGridView *TfrmCadPedido::activeGrid() const
{
    return typingTabActive() ? grdProdut : grdItePed;
}

// Returns a copy of the shown row, or nothing when the grid has no current index or the items
// model has no item there.
std::optional<OrderItem> TfrmCadPedido::currentRow() const
{
    const OrderGridView *grid = activeGrid();
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid())
        return std::nullopt;
    if (grid == grdProdut)
        return m_products->shown(current.row());
    if (const OrderItem *item = m_items->item(current.row()))
        return *item;
    return std::nullopt;
}

void TfrmCadPedido::refreshHeader()
{
    const Order &o = m_engine.qryPedido;
    pnlPedido->showOrder(o, m_dm.creditOf(o.PED_CLI_IDENTI).CREDDISP, m_presenter.importedText(),
                        m_presenter.externalNumberText());
    lblObsNot->setText(m_presenter.notesCaption());
}

void TfrmCadPedido::refreshTotals()
{
    m_footer->pnlTotPedido->showTotals(m_engine.totals);
}

void TfrmCadPedido::refreshMinimum()
{
    // An engine error here leaves the minimum text empty instead of raising an error.
    QString minimum;
    try {
        minimum = m_engine.MinimumText();
    } catch (const VeskError &) {
    }
    m_footer->showMinimum(minimum);
}

void TfrmCadPedido::RefreshState()
{
    const bool isLocked = locked();
    const bool sent = m_presenter.sent();
    const bool readOnly = m_presenter.gridsReadOnly();
    m_items->setReadOnly(readOnly);
    m_products->setReadOnly(readOnly);
    lblCompraFaltas->setEnabled(!isLocked && valid() && m_engine.HasShortages());
    btnFiltro->setVisible(m_engine.PromotionFilterAvailable && !isLocked);
    BtnLancamento->setVisible(m_engine.LaunchFilterAvailable && !isLocked);
    m_footer->showCloseButton(m_presenter.closeButton());
    // Sent orders disable these labels; nothing here enables them again. The next line still
    // recomputes the similar-filter label on its own.
    for (QLabel *l : {lblObsNot, lblFlex, lblCompraFaltas, lbl1, lblFiltroSimilar, lblExportarProdutos})
        if (sent)
            l->setEnabled(false);
    lblFiltroSimilar->setEnabled(typingTabActive() && !lblFiltroSimilar->text().isEmpty() && !sent);
    refreshHeader();
    refreshTotals();
}

void TfrmCadPedido::refreshCount()
{
    const bool typing = typingTabActive();
    // The typing tab counts the product rows shown; the items tab counts the order's items.
    lblQtdProdEncontrado->setText(
        OrderEntryPresenter::countText(typing ? m_products->rowCount() : int(m_engine.qryItePed.size()), typing));
}

void TfrmCadPedido::refreshHint()
{
    const OrderGridView *grid = activeGrid();
    const std::optional<OrderItem> row = currentRow();
    const OrderItem *shown = row ? &*row : nullptr;
    // The hint depends on the place: the product grid, the items grid's code column, or any other
    // items column.
    const HintPlace place = grid == grdProdut ? HintPlace::ProductGrid
                            : grid->currentIndex().column() == ColCode ? HintPlace::ItemCode
                                                                      : HintPlace::ItemOther;
    lblHint->setText(OrderEntryPresenter::hintText(shown, place));
    lblFornec->setText(shown ? m_search->supplierName(shown->ITP_FOR_IDENTI) : QString());
    m_search->showMaximumPrice(shown ? shown->ITP_PMAXIC : 0);
    lblFlex->setVisible(m_presenter.flexShown(m_dm.global().InstallType, shown));
    lblImgPro->setEnabled(grid->model()->rowCount() > 0);
}

void TfrmCadPedido::showError(const QString &prefix, const QString &message)
{
    QApplication::beep();
    m_ui.error(prefix + message);
}

// Only `VeskError` is caught. It beeps, shows prefix + message + suffix and returns false; any
// other exception propagates.
bool TfrmCadPedido::attempt(const std::function<void()> &step, const QString &prefix, const QString &suffix)
{
    try {
        step();
        return true;
    } catch (const VeskError &e) {
        showError(prefix, FailureLog::shown(e) + suffix);
        return false;
    }
}

// ---------------------------------------------------------------- marquee

QString TfrmCadPedido::marqueeText() const
{
    // Before `build` the marquee panel does not exist, so the text is empty.
    return pnlLetreiro ? pnlLetreiro->text() : QString();
}

void TfrmCadPedido::MarqueeTick()
{
    m_marqueeBar->tick();
}

// ---------------------------------------------------------------- closing

bool TfrmCadPedido::closeWindow()
{
    // Status up to "2" (string order): an item being edited is cancelled, and in that case the
    // order itself is neither saved nor discarded in this call.
    if (status() <= QLatin1String("2")) {
        if (m_engine.editedItem())
            m_engine.CancelItem();
        else
            m_engine.SaveOrDiscardOrder();
    }
    // Split orders are taken from the end of the list. A successful open reloads and prepares the
    // window and returns false, so it stays open. A failed open shows the error and lets the
    // window close.
    if (!m_nextOrders.isEmpty()) {
        const QString number = m_nextOrders.takeLast();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        try {
            m_engine.OpenOrder(number, false);
            m_number = number;
        } catch (const VeskError &e) {
            QApplication::restoreOverrideCursor();
            showError(QString(), FailureLog::shown(e));
            m_engine.OrderMode.clear();
            m_engine.DiscardOrderCache();
            return true;
        }
        QApplication::restoreOverrideCursor();
        m_items->inserting = false;
        m_items->reload();
        m_products->reload();
        pnlPedido->lblSeparado->show();
        m_prepared = true;
        prepare();
        m_ui.warning(QStringLiteral("Este pedido é o resultado da separação dos itens inativos, por favor, tente alterar a "
                                    "unidade, o tipo de pedido ou a condição de venda para faturar os itens inativos."),
                     QStringLiteral("Pedido separado"));
        return false;
    }
    m_engine.OrderMode.clear();
    m_engine.DiscardOrderCache();
    return true;
}

void TfrmCadPedido::done(int result)
{
    // A second close, or an aborted screen, bypasses `closeWindow`.
    if (m_closing || m_aborted) {
        TfrmBase::done(result);
        return;
    }
    if (!closeWindow())
        return;
    // The flag is set only after `closeWindow` agrees to close. From here on the focus handler
    // ignores changes, and all three timers stop.
    m_closing = true;
    Timer->stop();
    TimerLet->stop();
    tmrKit->stop();
    TfrmBase::done(result);
}

void TfrmCadPedido::closeEvent(QCloseEvent *event)
{
    TfrmBase::closeEvent(event);
}

} // namespace vesk
