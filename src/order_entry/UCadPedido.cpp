#include "UCadPedido.h"

#include "OrderDiagnostics.h"
#include "OrderGrids.h"
#include "orders/ProductFileExport.h"
#include "UCadFlex.h"
#include "UCadObsNot.h"
#include "UCadPedido2.h"
#include "ULOVClient.h"
#include "UPesqCpgMet.h"
#include "UPesqProdut.h"
#include "common/Clock.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "common/ui/TesLib.h"
#include "database/UVeskConst.h"
#include "orders/Kits.h"
#include "orders/ProductList.h"
#include "orders/UDmPedido.h"
#include "app/ExternalModules.h"
#include "app/InfoNotices.h"
#include "shell/UInfoDet.h"
#include "app/LogArchive.h"
#include "app/UDmVesk.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace vesk {

std::function<bool(QWidget *, TdmPedido &)> OrderEntrySeams::chooseKit;
std::function<bool(QWidget *, TdmPedido &, int, double)> OrderEntrySeams::editFlex;

namespace {

const QLocale &brazil()
{
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

QString money(double v)
{
    return brazil().toString(v, 'f', 2);
}

QString count(int n)
{
    return brazil().toString(n);
}

const QString kHeaderHint = QStringLiteral("Clique aqui para alterar a unidade, tipo de pedido ou condição. <F5>");
const QString kPromotionHint = QStringLiteral("Clique para filtrar os produtos em promoção.");
const QString kLaunchHint = QStringLiteral("Clique para filtrar os produtos em lançamento.");
const QString kUndoFilterHint = QStringLiteral("Clique aqui para desfazer o filtro.");
const QString kSimilarCaption = QStringLiteral("Filtro Similares <F8>");
const QString kNotAvailable = QStringLiteral("Esta função não está disponível nesta versão do sistema.");

/// A caption that runs an action when clicked.
QLabel *clickLabel(const QString &name, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setCursor(Qt::PointingHandCursor);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    return l;
}

QLineEdit *fieldEdit(const QString &name, QWidget *parent, int width)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFixedWidth(width);
    return e;
}

bool isDigitKey(const QKeyEvent *key)
{
    return key->text().size() == 1 && key->text().at(0).isDigit() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool isLetterKey(const QKeyEvent *key)
{
    if (key->text().size() != 1 || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar c = key->text().at(0);
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

} // namespace

// ---------------------------------------------------------------- opening

TfrmCadPedido::TfrmCadPedido(TdmVesk &dm, TdmPedido &engine, Interaction &ui, const QString &number,
                             const QString &mode, bool buyShortages, QWidget *parent)
    : TfrmBase(parent), m_dm(dm), m_engine(engine), m_ui(ui), m_mode(mode), m_buyShortages(buyShortages),
      m_presenter(engine)
{
    setObjectName(QStringLiteral("frmCadPedido"));
    setInteraction(&ui);
    setWindowTitle(QStringLiteral("Pedido manual"));
    m_engine.Interactive = true;
    try {
        openOrCreate(number);
    } catch (...) {
        m_engine.Interactive = false;
        throw;
    }
    if (m_aborted)
        return;
    build();
}

TfrmCadPedido::~TfrmCadPedido()
{
    m_engine.Interactive = false;
}

void TfrmCadPedido::openOrCreate(const QString &number)
{
    TGlobal &g = m_dm.global();
    if (!number.isEmpty()) {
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
        const int store = TfrmLOVClient::chooseStore(m_dm, parentWidget(), QString(), m_mode, m_ui);
        if (store <= 0) {
            m_aborted = true;
            return;
        }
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
        m_number = m_engine.qryPedido.PED_PEDPAL;
    }
    // The product list follows the order: built (or read from its file)
    // once, then holding this order's quantities.
    if (!m_engine.IsOrderLocked()) {
        if (!m_engine.qryItePedCache())
            m_engine.BuildProductList();
        m_engine.SyncListWithItems();
    }
}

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
        engine.Interactive = false;
        ui.error(QStringLiteral("Não foi possivel criar o pedido: ") + FailureLog::shown(e));
    }
    return {};
}

// ---------------------------------------------------------------- building

QTableView *TfrmCadPedido::buildGrid(const QString &name, QAbstractItemModel *model)
{
    auto *grid = new QTableView(this);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers); // typing goes through the screen's keys
    grid->setWordWrap(false);
    grid->setAlternatingRowColors(false);
    grid->setGridStyle(Qt::SolidLine);
    grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: #a0a0a0; color: black; }"
                                       "QHeaderView::section { background-color: palette(button); }"));
    // Fixed row heights: a grid over the whole catalogue never measures rows.
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setFixedHeight(36);
    const int widths[OrderGridColumnCount] = {70, 330, 85, 55, 75, 90, 60, 110, 24, 24, 24};
    for (int c = 0; c < OrderGridColumnCount; ++c)
        grid->setColumnWidth(c, widths[c]);
    connect(grid, &QTableView::doubleClicked, this, [this] { ImgPro(); });
    return grid;
}

QWidget *TfrmCadPedido::buildHeader()
{
    pnlPedido = new QWidget(this);
    pnlPedido->setObjectName(QStringLiteral("pnlPedido"));
    auto *grid = new QGridLayout(pnlPedido);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    auto caption = [this](const QString &text) { return new QLabel(text, pnlPedido); };
    dbPedPal = fieldEdit(QStringLiteral("dbPedPal"), pnlPedido, 110);
    dbDatIni = fieldEdit(QStringLiteral("dbDatIni"), pnlPedido, 90);
    dbUniIdenti = fieldEdit(QStringLiteral("dbUniIdenti"), pnlPedido, 150);
    dbPedTipPed = fieldEdit(QStringLiteral("dbPedTipPed"), pnlPedido, 110);
    dbCpgIdenti = fieldEdit(QStringLiteral("dbCpgIdenti"), pnlPedido, 60);
    dbPedCpgDescri = fieldEdit(QStringLiteral("dbPedCpgDescri"), pnlPedido, 170);
    dbHorFat = fieldEdit(QStringLiteral("dbHorFat"), pnlPedido, 60);
    for (QLineEdit *e : {dbUniIdenti, dbPedTipPed, dbCpgIdenti, dbPedCpgDescri}) {
        e->setToolTip(kHeaderHint);
        e->setCursor(Qt::PointingHandCursor);
    }
    btnCadPedido2 = new QPushButton(QStringLiteral("Alterar <F5>"), pnlPedido);
    btnCadPedido2->setObjectName(QStringLiteral("btnCadPedido2"));
    btnCadPedido2->setToolTip(kHeaderHint);
    btnCadPedido2->setFocusPolicy(Qt::NoFocus);
    connect(btnCadPedido2, &QPushButton::clicked, this, [this] { CadPedido2(); });

    grid->addWidget(caption(QStringLiteral("Pedido Número")), 0, 0);
    grid->addWidget(caption(QStringLiteral("Data do pedido")), 0, 1);
    grid->addWidget(caption(QStringLiteral("Unidade")), 0, 2);
    grid->addWidget(caption(QStringLiteral("Tipo de pedido")), 0, 3);
    grid->addWidget(caption(QStringLiteral("Condição de pagamento")), 0, 4, 1, 2);
    grid->addWidget(caption(QStringLiteral("Fatura até:")), 0, 7);
    grid->addWidget(dbPedPal, 1, 0);
    grid->addWidget(dbDatIni, 1, 1);
    grid->addWidget(dbUniIdenti, 1, 2);
    grid->addWidget(dbPedTipPed, 1, 3);
    grid->addWidget(dbCpgIdenti, 1, 4);
    grid->addWidget(dbPedCpgDescri, 1, 5);
    grid->addWidget(btnCadPedido2, 1, 6);
    grid->addWidget(dbHorFat, 1, 7);

    // Texts from data are cut to the room they have (whole in the tool
    // tip): a long store name never widens the window.
    dbPedCliDecri = new ElidedLabel(pnlPedido);
    dbPedCliDecri->setObjectName(QStringLiteral("dbPedCliDecri"));
    QFont bold = dbPedCliDecri->font();
    bold.setBold(true);
    dbPedCliDecri->setFont(bold);
    DBText1 = new ElidedLabel(pnlPedido);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    lblPedImp = new ElidedLabel(pnlPedido);
    lblPedImp->setObjectName(QStringLiteral("lblPedImp"));
    lblPedExt = new ElidedLabel(pnlPedido);
    lblPedExt->setObjectName(QStringLiteral("lblPedExt"));
    lblSeparado = new QLabel(QStringLiteral("*PEDIDO SEPARADO"), pnlPedido);
    lblSeparado->setObjectName(QStringLiteral("lblSeparado"));
    lblSeparado->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    lblSeparado->hide();
    lblKitPrePedido = new ElidedLabel(pnlPedido);
    lblKitPrePedido->setObjectName(QStringLiteral("lblKitPrePedido"));
    lblKitPrePedido->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    lblKitPrePedido->hide();
    auto *second = new QHBoxLayout;
    second->addWidget(dbPedCliDecri, 3);
    second->addSpacing(16);
    second->addWidget(new QLabel(QStringLiteral("Limite possível "), pnlPedido));
    second->addWidget(DBText1);
    second->addSpacing(16);
    second->addWidget(lblPedImp);
    second->addWidget(lblPedExt);
    second->addWidget(lblSeparado);
    second->addWidget(lblKitPrePedido);
    second->addStretch(1);
    grid->addLayout(second, 2, 0, 1, 9);
    grid->setColumnStretch(8, 1);
    return pnlPedido;
}

QWidget *TfrmCadPedido::buildSearchPanel()
{
    pnlBuscar = new QWidget(this);
    pnlBuscar->setObjectName(QStringLiteral("pnlBuscar"));
    auto *row = new QHBoxLayout(pnlBuscar);
    row->setContentsMargins(4, 2, 4, 2);
    auto *searchBox = new QVBoxLayout;
    searchBox->addWidget(new QLabel(QStringLiteral("Código/Descrição/EAN"), pnlBuscar));
    edtProcur = new QLineEdit(pnlBuscar);
    edtProcur->setObjectName(QStringLiteral("edtProcur"));
    edtProcur->setFixedWidth(220);
    connect(edtProcur, &QLineEdit::textChanged, this, [this] { searchTextChanged(); });
    searchBox->addWidget(edtProcur);
    row->addLayout(searchBox);

    auto *supplierBox = new QVBoxLayout;
    auto *supplierCaption = new QLabel(QStringLiteral("Escolha o &fornecedor desejado"), pnlBuscar);
    supplierBox->addWidget(supplierCaption);
    cbxFornec = new QComboBox(pnlBuscar);
    cbxFornec->setObjectName(QStringLiteral("cbxFornec"));
    supplierCaption->setBuddy(cbxFornec); // Alt+F goes to the supplier list
    cbxFornec->setMinimumWidth(220);
    // Sized to the box, not to the longest supplier's name.
    cbxFornec->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbxFornec->setMinimumContentsLength(24);
    supplierBox->addWidget(cbxFornec);
    row->addLayout(supplierBox);

    auto *optionBox = new QVBoxLayout;
    lblCaptionFiltro = new QLabel(pnlBuscar);
    lblCaptionFiltro->setObjectName(QStringLiteral("lblCaptionFiltro"));
    cbxCampoFiltro = new QComboBox(pnlBuscar);
    cbxCampoFiltro->setObjectName(QStringLiteral("cbxCampoFiltro"));
    cbxCampoFiltro->addItem(QStringLiteral("TODOS"));
    cbxCampoFiltro->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbxCampoFiltro->setMinimumContentsLength(14);
    optionBox->addWidget(lblCaptionFiltro);
    optionBox->addWidget(cbxCampoFiltro);
    row->addLayout(optionBox);

    chkPesquisaInteligente = new QCheckBox(QStringLiteral("Pesquisa Inteligente"), pnlBuscar);
    chkPesquisaInteligente->setObjectName(QStringLiteral("chkPesquisaInteligente"));
    chkPesquisaInteligente->setFocusPolicy(Qt::NoFocus);
    connect(chkPesquisaInteligente, &QCheckBox::clicked, this, [this] { smartSearchClicked(); });
    row->addWidget(chkPesquisaInteligente, 0, Qt::AlignBottom);

    btnFiltro = new QPushButton(UVeskConst::CaptionPromotion, pnlBuscar);
    btnFiltro->setObjectName(QStringLiteral("btnFiltro"));
    btnFiltro->setCheckable(true);
    btnFiltro->setFocusPolicy(Qt::NoFocus);
    btnFiltro->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    btnFiltro->setToolTip(kPromotionHint);
    connect(btnFiltro, &QPushButton::clicked, this, [this] { Filtro(); });
    BtnLancamento = new QPushButton(UVeskConst::CaptionLaunches, pnlBuscar);
    BtnLancamento->setObjectName(QStringLiteral("BtnLancamento"));
    BtnLancamento->setCheckable(true);
    BtnLancamento->setFocusPolicy(Qt::NoFocus);
    BtnLancamento->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    BtnLancamento->setToolTip(kLaunchHint);
    connect(BtnLancamento, &QPushButton::clicked, this, [this] { Lancamento(); });
    row->addWidget(btnFiltro, 0, Qt::AlignBottom);
    row->addWidget(BtnLancamento, 0, Qt::AlignBottom);
    row->addStretch(1);
    lblPMaxiC = new ElidedLabel(pnlBuscar);
    lblPMaxiC->setObjectName(QStringLiteral("lblPMaxiC"));
    lblPMaxiC->setStyleSheet(QStringLiteral("font-weight: bold;"));
    row->addWidget(lblPMaxiC, 0, Qt::AlignBottom);
    return pnlBuscar;
}

QWidget *TfrmCadPedido::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *outer = new QVBoxLayout(footer);
    outer->setContentsMargins(4, 0, 4, 2);
    outer->setSpacing(2);

    lblHint = new ElidedLabel(footer);
    lblHint->setObjectName(QStringLiteral("lblHint"));
    lblHint->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    outer->addWidget(lblHint);

    auto *links = new QHBoxLayout;
    lblFiltroSimilar = clickLabel(QStringLiteral("lblFiltroSimilar"), kSimilarCaption, footer);
    lblObsNot = clickLabel(QStringLiteral("lblObsNot"), QStringLiteral("Observação <F6>"), footer);
    lblImgPro = clickLabel(QStringLiteral("lblImgPro"), QStringLiteral("Detalhes do Produto <F7>"), footer);
    lblMsgPainel = clickLabel(QStringLiteral("lblMsgPainel"), QStringLiteral("Mensagens <F9>"), footer);
    lblFlex = clickLabel(QStringLiteral("lblFlex"), QStringLiteral("Flex <F11>"), footer);
    lblExportarProdutos = clickLabel(QStringLiteral("lblExportarProdutos"), QStringLiteral("Exportar produtos <CTRL + F11>"), footer);
    lblCompraFaltas = clickLabel(QStringLiteral("lblCompraFaltas"), QStringLiteral("Incluir as faltas no pedido"), footer);
    lbl1 = clickLabel(QStringLiteral("lbl1"), QStringLiteral("Separar itens inativos"), footer);
    for (QLabel *l : {lblFiltroSimilar, lblObsNot, lblImgPro, lblMsgPainel, lblFlex, lblExportarProdutos, lblCompraFaltas, lbl1}) {
        links->addWidget(l);
    }
    // The supplier's name, right-aligned, takes what the links leave.
    lblFornec = new ElidedLabel(footer);
    lblFornec->setObjectName(QStringLiteral("lblFornec"));
    lblFornec->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblFornec->setMinimumWidth(lblFornec->fontMetrics().averageCharWidth() * 30); // most names whole
    links->addWidget(lblFornec, 1);
    outer->addLayout(links);

    auto *bottom = new QHBoxLayout;
    pnlLegenda = new QWidget(footer);
    pnlLegenda->setObjectName(QStringLiteral("pnlLegenda"));
    auto *legend = new QGridLayout(pnlLegenda);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setVerticalSpacing(0);
    // Legend order: available, unavailable, critical, controlled, shortage.
    const int images[5] = {0, 2, 1, 3, 4};
    for (int i = 0; i < 5; ++i) {
        auto *icon = new QLabel(pnlLegenda);
        icon->setPixmap(orderIndicatorIcon(images[i]).pixmap(16, 16));
        legend->addWidget(icon, i % 3, (i / 3) * 2);
        legend->addWidget(new QLabel(orderLegendText(i), pnlLegenda), i % 3, (i / 3) * 2 + 1);
    }
    bottom->addWidget(pnlLegenda);
    bottom->addStretch(1);

    pnlTotPedido = new QWidget(footer);
    pnlTotPedido->setObjectName(QStringLiteral("pnlTotPedido"));
    auto *totals = new QGridLayout(pnlTotPedido);
    totals->setContentsMargins(4, 0, 4, 0);
    totals->setVerticalSpacing(0);
    auto value = [this](const QString &name) {
        auto *l = new QLabel(pnlTotPedido);
        l->setObjectName(name);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setMinimumWidth(90);
        l->setStyleSheet(QStringLiteral("font-weight: bold;"));
        return l;
    };
    dbQtdIte = value(QStringLiteral("dbQtdIte"));
    dbQtdPed = value(QStringLiteral("dbQtdPed"));
    dbTotBrt = value(QStringLiteral("dbTotBrt"));
    dbTotDes = value(QStringLiteral("dbTotDes"));
    dbTotRep = value(QStringLiteral("dbTotRep"));
    dbTotLiq = value(QStringLiteral("dbTotLiq"));
    dbTotalST = value(QStringLiteral("dbTotalST"));
    totals->addWidget(new QLabel(QStringLiteral("Total / Qtde. Itens:"), pnlTotPedido), 0, 0);
    totals->addWidget(dbQtdPed, 0, 1);
    totals->addWidget(dbQtdIte, 0, 2);
    totals->addWidget(new QLabel(QStringLiteral("Total Bruto:"), pnlTotPedido), 1, 0);
    totals->addWidget(dbTotBrt, 1, 1, 1, 2);
    totals->addWidget(new QLabel(QStringLiteral("Descontos:"), pnlTotPedido), 2, 0);
    totals->addWidget(dbTotDes, 2, 1, 1, 2);
    totals->addWidget(new QLabel(QStringLiteral("Desc.Repasse:"), pnlTotPedido), 0, 3);
    totals->addWidget(dbTotRep, 0, 4);
    totals->addWidget(new QLabel(QStringLiteral("Total Liquido:"), pnlTotPedido), 1, 3);
    totals->addWidget(dbTotLiq, 1, 4);
    totals->addWidget(new QLabel(QStringLiteral("Valor Total ST:"), pnlTotPedido), 2, 3);
    totals->addWidget(dbTotalST, 2, 4);
    bottom->addWidget(pnlTotPedido);

    auto *closeBox = new QVBoxLayout;
    lblMinimo = new ElidedLabel(footer);
    lblMinimo->setObjectName(QStringLiteral("lblMinimo"));
    // Room reserved for a minimum in the thousands; never sized to its text.
    lblMinimo->setMinimumWidth(lblMinimo->fontMetrics().horizontalAdvance(QStringLiteral("Mínimo para o pedido: R$ 99.999,99")));
    lblQtdProdEncontrado = new ElidedLabel(footer);
    lblQtdProdEncontrado->setObjectName(QStringLiteral("lblQtdProdEncontrado"));
    btnFechaPedido = new QPushButton(QStringLiteral("Fechar Pedido <F12>"), footer);
    btnFechaPedido->setObjectName(QStringLiteral("btnFechaPedido"));
    btnFechaPedido->setMinimumHeight(34);
    btnFechaPedido->setAutoDefault(false);
    connect(btnFechaPedido, &QPushButton::clicked, this, [this] { FechaPedido(); });
    closeBox->addWidget(lblMinimo);
    closeBox->addWidget(lblQtdProdEncontrado);
    closeBox->addWidget(btnFechaPedido);
    bottom->addLayout(closeBox);
    outer->addLayout(bottom);
    return footer;
}

void TfrmCadPedido::build()
{
    // Room for the totals, the minimum and the supplier on a 1366×768
    // screen, never more than the screen has.
    const QRect available = screen() ? screen()->availableGeometry() : QRect(0, 0, 1366, 768);
    resize(qMin(1240, available.width()), qMin(700, available.height()));
    setWindowTitle(UVeskConst::SystemCaption + QStringLiteral(" - Versão: ") + UVeskConst::ProgramVersion);
    auto *layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // The marquee scrolls inside the window's width: its newest characters
    // stay in sight and the text never sizes the window.
    pnlLetreiro = new ElidedLabel(this);
    pnlLetreiro->setObjectName(QStringLiteral("pnlLetreiro"));
    pnlLetreiro->setElideMode(Qt::ElideLeft);
    pnlLetreiro->setStyleSheet(QStringLiteral("background-color: navy; color: white; font-weight: bold; padding: 2px;"));
    pnlLetreiro->setFixedHeight(22);
    pnlLetreiro->setAttribute(Qt::WA_Hover);
    pnlLetreiro->hide();
    layout->addWidget(pnlLetreiro);
    layout->addWidget(buildHeader());

    m_items = new ItemGridModel(m_engine, this);
    m_products = new ProductGridModel(m_engine, this);
    pgcpedido = new QTabWidget(this);
    pgcpedido->setObjectName(QStringLiteral("pgcpedido"));
    pgcpedido->setFocusPolicy(Qt::NoFocus);
    tbspedido = new QWidget(pgcpedido);
    tbspedido->setObjectName(QStringLiteral("tbspedido"));
    auto *itemsLayout = new QVBoxLayout(tbspedido);
    itemsLayout->setContentsMargins(2, 2, 2, 2);
    grdItePed = buildGrid(QStringLiteral("grdItePed"), m_items);
    itemsLayout->addWidget(grdItePed);
    tbsdigit = new QWidget(pgcpedido);
    tbsdigit->setObjectName(QStringLiteral("tbsdigit"));
    auto *typingLayout = new QVBoxLayout(tbsdigit);
    typingLayout->setContentsMargins(2, 2, 2, 2);
    typingLayout->addWidget(buildSearchPanel());
    grdProdut = buildGrid(QStringLiteral("grdProdut"), m_products);
    typingLayout->addWidget(grdProdut);
    pgcpedido->addTab(tbspedido, QStringLiteral("Meus Itens <F3>"));
    pgcpedido->addTab(tbsdigit, QStringLiteral("Digitação do Pedido <F4>"));
    layout->addWidget(pgcpedido, 1);
    layout->addWidget(buildFooter());

    connect(grdProdut->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { onProductRowChanged(); });
    connect(grdItePed->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { onItemRowChanged(); });
    connect(pgcpedido, &QTabWidget::currentChanged, this, &TfrmCadPedido::onTabChanged);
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

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(500);
    connect(Timer, &QTimer::timeout, this, &TfrmCadPedido::TimerTick);
    TimerLet = new QTimer(this);
    TimerLet->setObjectName(QStringLiteral("TimerLet"));
    TimerLet->setInterval(100);
    connect(TimerLet, &QTimer::timeout, this, &TfrmCadPedido::MarqueeTick);
    tmrKit = new QTimer(this);
    tmrKit->setObjectName(QStringLiteral("tmrKit"));
    tmrKit->setInterval(500);
    connect(tmrKit, &QTimer::timeout, this, &TfrmCadPedido::kitTick);

    // Messages for the marquee and the message panel.
    try {
        QStringList texts;
        for (const AdminMessage &m : InfoNotices::currentMessages(m_dm.connection(), QStringLiteral("3")))
            texts << m.text;
        m_marquee.setMessages(texts);
    } catch (const VeskError &) {
    }
    if (!m_marquee.empty()) {
        pnlLetreiro->show();
        TimerLet->start();
    }
    bool panelMessages = false;
    try {
        panelMessages = !InfoNotices::currentMessages(m_dm.connection(), QStringLiteral("4")).empty();
    } catch (const VeskError &) {
    }
    lblMsgPainel->setVisible(panelMessages);

    // Filter options.
    const ReferenceData &ref = m_engine.reference();
    const QString autoFilter = m_engine.qryClient.store ? m_engine.qryClient.store->CLI_FILAUT : QString();
    lblCaptionFiltro->setText(ref.filterOptionCaption);
    const bool optionShown = !ref.filterOptionColumn.isEmpty() && autoFilter.trimmed().isEmpty();
    lblCaptionFiltro->setVisible(optionShown);
    cbxCampoFiltro->setVisible(optionShown);
    if (const ProductList *list = m_engine.qryItePedCache(); list && optionShown) {
        QStringList values;
        QSet<QString> seen;
        for (int i = 0; i < list->rowCount(); ++i) {
            const QString v = list->text(list->record(i).OPTION_COLUMN);
            if (!v.trimmed().isEmpty() && !seen.contains(v)) {
                seen.insert(v);
                values << v;
            }
        }
        values.sort();
        cbxCampoFiltro->addItems(values);
    }
    connect(cbxCampoFiltro, &QComboBox::activated, this, [this](int index) {
        cancelProductPending();
        try {
            m_engine.SetOptionFilter(index <= 0 ? std::nullopt : std::optional<QString>(cbxCampoFiltro->itemText(index)));
        } catch (const VeskError &e) {
            showError(QString(), FailureLog::shown(e));
        }
        m_products->reload();
        if (m_products->rowCount() > 0)
            grdProdut->setCurrentIndex(m_products->index(0, ColQuantity));
        refreshCount();
    });
    lblFiltroSimilar->setText(ref.similarColumn.isEmpty() ? QString() : kSimilarCaption);

    // Suppliers.
    cbxFornec->addItem(QStringLiteral("(TODOS)"), 0);
    try {
        QSqlQuery q = Sql::exec(m_dm.connection(), QStringLiteral(
            "SELECT FOR_IDENTI, FOR_DESCRI FROM TPD_FORNEC WHERE FOR_STATUS IS NULL OR FOR_STATUS <> 'D' ORDER BY FOR_DESCRI"));
        while (q.next())
            cbxFornec->addItem(q.value(1).toString(), q.value(0).toInt());
    } catch (const VeskError &) {
    }
    if (m_engine.qryPedido.PED_FOR_IDENTI > 0) {
        const int index = cbxFornec->findData(m_engine.qryPedido.PED_FOR_IDENTI);
        if (index >= 0)
            cbxFornec->setCurrentIndex(index);
        cbxFornec->setEnabled(false);
        m_engine.SetSupplierFilter(m_engine.qryPedido.PED_FOR_IDENTI);
    }
    connect(cbxFornec, &QComboBox::activated, this, &TfrmCadPedido::supplierChosen);

    const bool kitOrder = m_engine.qryPedido.PED_ORIGEM == QLatin1String("KIT");
    lbl1->setEnabled(!kitOrder);
    const QString install = m_dm.global().InstallType;
    lblFlex->setVisible(!kitOrder && (install == QLatin1String("2") || install == QLatin1String("4") || install == QLatin1String("5")));
    bool layouts = false;
    try {
        layouts = Sql::scalar(m_dm.connection(), QStringLiteral("SELECT COUNT(*) AS LAYOUTS FROM TPD_LAYPAR WHERE LPA_TIPARQ = '7'")).toInt() > 0;
    } catch (const VeskError &) {
    }
    lblExportarProdutos->setVisible(layouts);
    m_engine.DiscardSearchCaches();

    // The other orders' flex balance, for the flex dialog.
    try {
        m_otherFlexBalance = Sql::scalar(m_dm.connection(), QStringLiteral(
            "SELECT COALESCE(SUM(PED_SLDFLX), 0) FROM TPD_PEDIDO WHERE PED_PEDPAL <> ? AND PED_STATUS IN "
            "(SELECT DPA_IDENTI FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'PED_STATUS' AND DPA_PARCH1 = 'S')"),
            {m_number}).toDouble();
    } catch (const VeskError &) {
        m_otherFlexBalance = 0;
    }
    m_products->reload();
    m_items->reload();
}

// ---------------------------------------------------------------- showing

void TfrmCadPedido::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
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
    if (m_buyShortages && valid()) {
        if (m_engine.HasShortages()) {
            // The engine lists what it could not buy in the notice window.
            try {
                m_engine.BuyShortages();
            } catch (const VeskError &e) {
                showError(QStringLiteral("Erro ao importar as faltas: "), FailureLog::shown(e));
            }
            m_items->reload();
            m_products->reload();
        } else {
            m_ui.warning(QStringLiteral("Não foi encontrada nenhuma falta cadastrada no sistema para essa loja."));
        }
    }
    const bool preOrder = m_engine.OrderMode == QLatin1String("PREPEDIDO") || m_engine.qryPedido.PED_KCB_IDENTI > 0;
    {
        const QSignalBlocker block(pgcpedido);
        pgcpedido->setCurrentWidget(!valid() || !m_engine.qryItePed.empty() || preOrder ? tbspedido : tbsdigit);
    }
    RefreshState();
    refreshMinimum();
    if (status() > QLatin1String("1") && !btnFechaPedido->isHidden())
        btnFechaPedido->setFocus();
    else
        activeGrid()->setFocus();
    if (activeGrid()->model()->rowCount() > 0)
        activeGrid()->setCurrentIndex(activeGrid()->model()->index(0, activeGrid() == grdProdut ? int(ColQuantity) : int(ColCode)));
    if (m_engine.qryPedido.PED_VALIDO == QLatin1String("N")) {
        m_headerDialogDue = true;
        Timer->start();
    }
    tmrKit->start();
    if (preOrder) {
        lblKitPrePedido->setText(QStringLiteral("Kit do pedido: ") + kitDescription(m_engine.qryPedido.PED_KCB_IDENTI));
        lblKitPrePedido->setVisible(m_engine.qryPedido.PED_KCB_IDENTI > 0);
    } else {
        lblKitPrePedido->hide();
    }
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

QTableView *TfrmCadPedido::activeGrid() const
{
    return typingTabActive() ? grdProdut : grdItePed;
}

void TfrmCadPedido::refreshHeader()
{
    const Order &o = m_engine.qryPedido;
    dbPedPal->setText(o.PED_PEDPAL);
    const QDateTime started = QDateTime::fromString(o.PED_DATINI.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    dbDatIni->setText(started.isValid() ? started.toString(QStringLiteral("dd/MM/yyyy")) : o.PED_DATINI.left(10));
    dbUniIdenti->setText(o.PED_UNI_DESRED);
    dbPedTipPed->setText(o.PED_TIPPED_DESRED);
    dbCpgIdenti->setText(o.PED_CPG_CODEXT);
    dbPedCpgDescri->setText(o.PED_CPG_DESCRI);
    dbHorFat->setText(o.PED_HORROT);
    dbPedCliDecri->setText(o.PED_CLI_DESCRI);
    DBText1->setText(QStringLiteral("R$ ") + money(m_dm.creditOf(o.PED_CLI_IDENTI).CREDDISP));
    lblPedImp->setText(m_presenter.importedText());
    lblPedExt->setText(m_presenter.externalNumberText());
    lblObsNot->setText(m_presenter.notesCaption());
}

void TfrmCadPedido::refreshTotals()
{
    const RunningTotals &t = m_engine.totals;
    dbQtdIte->setText(count(t.ItemCount));
    dbQtdPed->setText(count(int(t.TotalQty)));
    dbTotBrt->setText(money(t.TotalGross));
    dbTotDes->setText(money(t.TotalDiscount));
    dbTotRep->setText(money(t.TotalPassOn));
    dbTotLiq->setText(money(t.TotalNet));
    dbTotalST->setText(money(t.TotalST));
}

void TfrmCadPedido::refreshMinimum()
{
    QString minimum;
    try {
        minimum = m_engine.MinimumText();
    } catch (const VeskError &) {
    }
    lblMinimo->setText(QStringLiteral("Mínimo para o pedido: ") + minimum);
}

void TfrmCadPedido::RefreshState()
{
    const bool isLocked = locked();
    const QString s = status();
    const bool readOnly = m_presenter.gridsReadOnly();
    m_items->setReadOnly(readOnly);
    m_products->setReadOnly(readOnly);
    lblCompraFaltas->setEnabled(!isLocked && valid() && m_engine.HasShortages());
    btnFiltro->setVisible(m_engine.PromotionFilterAvailable && !isLocked);
    BtnLancamento->setVisible(m_engine.LaunchFilterAvailable && !isLocked);
    const CloseButtonState close = m_presenter.closeButton();
    btnFechaPedido->setVisible(close.visible);
    btnFechaPedido->setText(close.caption);
    btnFechaPedido->setToolTip(close.hint);
    btnFechaPedido->setEnabled(close.enabled);
    for (QLabel *l : {lblObsNot, lblImgPro, lblFlex, lblCompraFaltas, lbl1, lblFiltroSimilar, lblExportarProdutos})
        if (s == QLatin1String("3") && l != lblImgPro)
            l->setEnabled(false);
    lblFiltroSimilar->setEnabled(typingTabActive() && !lblFiltroSimilar->text().isEmpty() && s != QLatin1String("3"));
    refreshHeader();
    refreshTotals();
}

void TfrmCadPedido::refreshCount()
{
    const bool typing = typingTabActive();
    lblQtdProdEncontrado->setText(
        OrderEntryPresenter::countText(typing ? m_products->rowCount() : int(m_engine.qryItePed.size()), typing));
}

void TfrmCadPedido::refreshHint()
{
    QTableView *grid = activeGrid();
    const QModelIndex current = grid->currentIndex();
    QString message;
    OrderItem row;
    bool haveRow = false;
    if (current.isValid()) {
        if (grid == grdProdut) {
            row = m_products->shown(current.row());
            haveRow = true;
        } else if (const OrderItem *item = m_items->item(current.row())) {
            row = *item;
            haveRow = true;
        }
    }
    if (haveRow && !row.ITP_MSGERR.isEmpty())
        message = QStringLiteral(" ") + row.ITP_MSGERR;
    else if (grid == grdItePed && current.column() == ColCode)
        message = QStringLiteral(" Informe o código do produto");
    else if (grid == grdProdut)
        message = QStringLiteral(" Informe a quantidade e pressione <ENTER> para comprar ou <DELETE> para excluir");
    lblHint->setText(message);
    QString supplier;
    if (haveRow && row.ITP_FOR_IDENTI > 0) {
        const int index = cbxFornec->findData(row.ITP_FOR_IDENTI);
        if (index > 0)
            supplier = cbxFornec->itemText(index).replace(u'&', QStringLiteral("&&"));
    }
    lblFornec->setText(supplier);
    if (haveRow && row.ITP_PMAXIC != 0) {
        lblPMaxiC->setText(QStringLiteral("PMC.: ") + money(row.ITP_PMAXIC).leftJustified(10));
        lblPMaxiC->show();
    } else {
        lblPMaxiC->hide();
    }
    const bool kitOrder = m_engine.qryPedido.PED_ORIGEM == QLatin1String("KIT");
    const QString install = m_dm.global().InstallType;
    const bool flexInstall = install == QLatin1String("2") || install == QLatin1String("4") || install == QLatin1String("5");
    lblFlex->setVisible(flexInstall && !kitOrder && haveRow && (row.ITP_ACRFLX != 0 || row.ITP_DISFLX != 0));
    lblImgPro->setEnabled(grid->model()->rowCount() > 0);
}

void TfrmCadPedido::showError(const QString &prefix, const QString &message)
{
    QApplication::beep();
    m_ui.error(prefix + message);
}

// ---------------------------------------------------------------- keys

bool TfrmCadPedido::eventFilter(QObject *watched, QEvent *event)
{
    if (m_aborted || !m_prepared)
        return TfrmBase::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType()) {
        auto *w = static_cast<QWidget *>(watched);
        if (!w->isEnabled())
            return false;
        if (w == dbUniIdenti || w == dbPedTipPed || w == dbCpgIdenti || w == dbPedCpgDescri)
            CadPedido2();
        else if (w == lblObsNot)
            ObsNot();
        else if (w == lblImgPro)
            ImgPro();
        else if (w == lblFiltroSimilar)
            FiltroSimilar();
        else if (w == lblMsgPainel)
            MsgPainel();
        else if (w == lblFlex)
            Flex();
        else if (w == lblExportarProdutos)
            ExportarProdutos();
        else if (w == lblCompraFaltas)
            CompraFaltas();
        else if (w == lbl1)
            SeparaInativos();
        else
            return false;
        return true;
    }
    if (event->type() == QEvent::HoverEnter && watched == pnlLetreiro) {
        onMarqueeHover();
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *target = static_cast<QWidget *>(watched);
        QWidget *focus = QApplication::focusWidget();
        // Once per key, where it starts, and only inside this window.
        QWidget *modal = QApplication::activeModalWidget();
        if ((target == this || isAncestorOf(target)) && isVisible() && (!focus || focus == target || !isAncestorOf(focus))
            && (!modal || modal == this)) {
            if (dispatchKey(target, static_cast<QKeyEvent *>(event)))
                return true;
        }
    }
    return TfrmBase::eventFilter(watched, event);
}

bool TfrmCadPedido::dispatchKey(QWidget *target, QKeyEvent *key)
{
    const int k = key->key();
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    const bool isFunctionKey = k >= Qt::Key_F1 && k <= Qt::Key_F12;
    // A sent order is only looked at.
    if (status() == QLatin1String("3")) {
        if (isFunctionKey)
            return true;
        if ((target == grdItePed || target == grdProdut) && k != Qt::Key_Escape && k != Qt::Key_Up && k != Qt::Key_Down
            && k != Qt::Key_PageUp && k != Qt::Key_PageDown && k != Qt::Key_Left && k != Qt::Key_Right)
            return true;
        return false;
    }
    if (isFunctionKey) {
        switch (k) {
        case Qt::Key_F3:
            if ((mods & Qt::ControlModifier) && (mods & (Qt::AltModifier | Qt::ShiftModifier))) {
                EngineDiagnostics diagnostics(m_engine);
                TfrmPesqCpgMet window(diagnostics, this);
                window.exec();
            } else if (typingTabActive()) {
                ShowItemTab();
            }
            return true;
        case Qt::Key_F4:
            if (mods & Qt::AltModifier)
                return true;
            if (!locked() && !typingTabActive())
                ShowTypingTab();
            return true;
        case Qt::Key_F5:
            CadPedido2();
            return true;
        case Qt::Key_F6:
            ObsNot();
            return true;
        case Qt::Key_F2:
            if (btnFiltro->isEnabled() && !btnFiltro->isHidden())
                Filtro();
            return true;
        case Qt::Key_F7:
            if (lblImgPro->isEnabled())
                ImgPro();
            return true;
        case Qt::Key_F8:
            if (typingTabActive() && !lblFiltroSimilar->text().trimmed().isEmpty())
                FiltroSimilar();
            return true;
        case Qt::Key_F9:
            if (!lblMsgPainel->isHidden())
                MsgPainel();
            return true;
        case Qt::Key_F11:
            if (mods & Qt::ControlModifier)
                ExportarProdutos();
            else if (!lblFlex->isHidden())
                Flex();
            else
                // The label hides when the row has no flex: the key still
                // answers, so that it is not taken for a dead key.
                m_ui.warning(TfrmCadFlex::NotAvailableMessage());
            return true;
        case Qt::Key_F12:
            if (!(mods & (Qt::ControlModifier | Qt::AltModifier)) && btnFechaPedido->isEnabled() && !btnFechaPedido->isHidden())
                FechaPedido();
            return true;
        default:
            return false;
        }
    }
    if (auto *combo = qobject_cast<QComboBox *>(target); combo && k == Qt::Key_Down && mods == Qt::NoModifier
                                                          && !combo->view()->isVisible()) {
        combo->showPopup();
        return true;
    }
    if (target == grdProdut)
        return productGridKey(key);
    if (target == grdItePed)
        return itemGridKey(key);
    if (target == edtProcur)
        return searchBoxKey(key);
    return false;
}

bool TfrmCadPedido::searchBoxKey(QKeyEvent *key)
{
    const int k = key->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        grdProdut->setFocus();
        return true;
    }
    const QString text = key->text();
    // Keys that type nothing (arrows, Home, End, Delete) and the ones that
    // move or close (Tab, Esc) keep their usual effect.
    if (text.isEmpty() || k == Qt::Key_Delete || k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Escape)
        return false;
    const QChar c = text.at(0);
    if (c == QChar(8) || c == QChar(22) || c == u' ' || c == u'-' || c == u'.' || c.isDigit()
        || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
        return false;
    if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::SelectAll) || key->matches(QKeySequence::Copy))
        return false;
    return true; // every other character is swallowed
}

bool TfrmCadPedido::productGridKey(QKeyEvent *key)
{
    const int k = key->key();
    const QModelIndex current = grdProdut->currentIndex();
    if (isDigitKey(key)) {
        if (!current.isValid() || m_products->readOnly())
            return true;
        if (m_products->pendingRow() && *m_products->pendingRow() != current.row())
            m_typed.clear();
        m_products->setPending(current.row(), ColQuantity, m_typed.digit(key->text().at(0)));
        return true;
    }
    if (isLetterKey(key)) {
        cancelProductPending();
        QString text = edtProcur->text();
        if (m_lastKeystroke.isValid() && m_lastKeystroke.msecsTo(Clock::now()) > 10000)
            text.clear();
        edtProcur->setText(text + key->text().toUpper());
        return true;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (m_products->pendingRow()) {
            saveProductPending();
            edtProcur->clear();
        }
        if (current.isValid() && current.row() + 1 < m_products->rowCount())
            grdProdut->setCurrentIndex(m_products->index(current.row() + 1, ColQuantity));
        return true;
    }
    if (k == Qt::Key_Backspace) {
        if (m_products->pendingRow()) {
            // The cell being typed loses its last digit.
            const QString digits = m_typed.backspace();
            if (digits.isEmpty())
                cancelProductPending();
            else
                m_products->setPending(*m_products->pendingRow(), ColQuantity, digits);
            return true;
        }
        QString text = edtProcur->text();
        text.chop(1);
        edtProcur->setText(text);
        return true;
    }
    if (k == Qt::Key_Delete) {
        cancelProductPending();
        if (!current.isValid() || m_products->readOnly())
            return true;
        const int row = current.row();
        if (m_products->shown(row).ITP_QTDPED == 0)
            return true;
        try {
            m_engine.SetListQuantity(m_products->listIndex(row), 0);
        } catch (const VeskError &e) {
            showError(QString(), FailureLog::shown(e));
        }
        m_products->rowChanged(row);
        afterItemsChanged(0);
        return true;
    }
    if (k == Qt::Key_Escape && m_products->pendingRow()) {
        cancelProductPending();
        return true;
    }
    const QString text = key->text();
    if (!text.isEmpty() && text.at(0).unicode() < 32 && k != Qt::Key_Escape && k != Qt::Key_Tab && k != Qt::Key_Backtab) {
        m_typed.clear();
        edtProcur->clear();
        return true;
    }
    return false;
}

bool TfrmCadPedido::itemGridKey(QKeyEvent *key)
{
    const int k = key->key();
    const QModelIndex current = grdItePed->currentIndex();
    const bool newRow = current.isValid() && m_items->isNewRow(current.row());
    const bool editing = m_items->inserting || m_items->pendingRow().has_value();
    if (k == Qt::Key_Insert) {
        if (!editing)
            startItemInsert();
        return true;
    }
    if (k == Qt::Key_Delete) {
        if (!editing)
            deleteCurrentItem();
        return true;
    }
    if (k == Qt::Key_Escape) {
        if (editing) {
            cancelItemEdit();
            return true;
        }
        return false;
    }
    if (k == Qt::Key_Up && newRow && m_codeTyped.trimmed().isEmpty()
        && (!m_engine.editedItem() || m_engine.editedItem()->ITP_PRO_CODEXT.trimmed().isEmpty())) {
        cancelItemEdit();
        return true;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (!current.isValid())
            return true;
        if (current.column() == ColCode && newRow) {
            const QString code = m_codeTyped.trimmed();
            m_codeTyped.clear();
            m_items->clearPending();
            bool ok = false;
            try {
                ok = m_engine.SetItemCode(code);
            } catch (const VeskError &e) {
                showError(QString(), FailureLog::shown(e));
            }
            if (ok) {
                m_items->rowChanged(current.row());
                grdItePed->setCurrentIndex(m_items->index(current.row(), ColQuantity));
            } else {
                // Cancelled by the engine, or moved to the product's item. A
                // code the engine could not price is said, or a mistyped
                // code would vanish without a word.
                if (!m_engine.codeRefusal().isEmpty())
                    m_ui.warning(m_engine.codeRefusal());
                m_items->inserting = m_engine.editedItem() != nullptr;
                m_items->reload();
                const int row = m_items->rowOfProduct(m_engine.locatedProduct());
                if (row >= 0)
                    grdItePed->setCurrentIndex(m_items->index(row, ColQuantity));
                else if (m_items->rowCount() > 0)
                    grdItePed->setCurrentIndex(m_items->index(m_items->rowCount() - 1, ColQuantity));
            }
            refreshHint();
            return true;
        }
        if (current.column() == ColQuantity) {
            const int product = m_items->item(current.row()) ? m_items->item(current.row())->ITP_PRO_IDENTI : 0;
            if (!editing) {
                // Nothing typed: Enter only moves down.
                if (current.row() + 1 < m_items->rowCount())
                    grdItePed->setCurrentIndex(m_items->index(current.row() + 1, ColQuantity));
                return true;
            }
            if (saveItemPending()) {
                const int row = m_items->rowOfProduct(product);
                const int next = row >= 0 ? row + 1 : current.row();
                if (next < m_items->rowCount())
                    grdItePed->setCurrentIndex(m_items->index(next, ColQuantity));
                else if (row >= 0)
                    grdItePed->setCurrentIndex(m_items->index(row, ColQuantity));
            }
            return true;
        }
        return true;
    }
    if (m_items->readOnly())
        return isDigitKey(key) || isLetterKey(key);
    // The kit's mandatory products keep the kit's quantities.
    const QString typedText = key->text();
    if (current.isValid() && !newRow && !typedText.isEmpty() && (typedText.at(0).isPrint() || k == Qt::Key_Backspace)
        && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && mandatoryKitItem(current.row())) {
        QApplication::beep();
        m_ui.error(QStringLiteral("Atenção, alteração de quantidade não permitida !"));
        return true;
    }
    if (current.isValid() && current.column() == ColCode && newRow) {
        if (isDigitKey(key) || isLetterKey(key)) {
            m_codeTyped += key->text().toUpper();
            m_items->setPending(current.row(), ColCode, m_codeTyped);
            return true;
        }
        if (k == Qt::Key_Backspace) {
            m_codeTyped.chop(1);
            m_items->setPending(current.row(), ColCode, m_codeTyped);
            return true;
        }
        return false;
    }
    if (isDigitKey(key) && current.isValid() && current.column() == ColQuantity) {
        if (m_items->pendingRow() && *m_items->pendingRow() != current.row())
            m_typed.clear();
        m_items->setPending(current.row(), ColQuantity, m_typed.digit(key->text().at(0)));
        return true;
    }
    if (k == Qt::Key_Backspace && m_items->pendingRow()) {
        m_items->setPending(*m_items->pendingRow(), ColQuantity, m_typed.backspace());
        return true;
    }
    const QString text = key->text();
    if (!text.isEmpty() && !QStringLiteral(".,/*-+").contains(text.at(0)))
        m_typed.clear();
    return isLetterKey(key);
}

// ---------------------------------------------------------------- typing quantities

bool TfrmCadPedido::mandatoryKitItem(int row) const
{
    const bool kitOrder = m_engine.OrderMode == QLatin1String("PREPEDIDO") || m_engine.qryPedido.PED_KCB_IDENTI > 0;
    const OrderItem *item = m_items->item(row);
    if (!kitOrder || !item)
        return false;
    const int kit = m_engine.qryPedido.PED_KCB_IDENTI > 0 ? m_engine.qryPedido.PED_KCB_IDENTI : m_engine.KitChoice;
    if (kit <= 0)
        return false;
    try {
        return Kits::QuantityFixed(m_dm.connection(), kit, item->ITP_PRO_IDENTI);
    } catch (const VeskError &) {
        return false;
    }
}

QString TfrmCadPedido::kitDescription(int kitId) const
{
    if (kitId <= 0)
        return QString();
    try {
        return Kits::Kit(m_dm.connection(), kitId).KCB_DESCRI;
    } catch (const VeskError &) {
        return QString();
    }
}

void TfrmCadPedido::saveProductPending()
{
    const std::optional<int> row = m_products->pendingRow();
    if (!row)
        return;
    const double quantity = m_products->pendingText().toDouble();
    m_products->clearPending();
    m_typed.clear();
    const int index = m_products->listIndex(*row);
    if (index < 0)
        return;
    int product = 0;
    try {
        product = m_products->shown(*row).ITP_PRO_IDENTI;
        m_engine.SetListQuantity(index, quantity);
    } catch (const VeskError &e) {
        showError(QString(), FailureLog::shown(e));
    }
    m_flexMark.clear();
    m_products->rowChanged(*row);
    afterItemsChanged(product);
}

void TfrmCadPedido::cancelProductPending()
{
    m_typed.clear();
    m_products->clearPending();
}

bool TfrmCadPedido::saveItemPending()
{
    const std::optional<int> row = m_items->pendingRow();
    const bool inserting = m_items->inserting;
    if (!row && !inserting)
        return false;
    const int r = row ? *row : m_items->rowCount() - 1;
    const OrderItem *item = m_items->item(r);
    if (!item)
        return false;
    const int product = item->ITP_PRO_IDENTI;
    const double quantity = row && m_items->pendingColumn() == ColQuantity ? m_items->pendingText().toDouble() : item->ITP_QTDPED;
    m_items->clearPending();
    m_typed.clear();
    bool ok = false;
    try {
        if (!m_items->isNewRow(r) && !m_engine.EditItem(product))
            return false;
        if (m_engine.SetItemQuantity(quantity))
            ok = m_engine.PostItem();
        if (!ok && m_engine.editedItem())
            m_engine.CancelItem();
    } catch (const VeskError &e) {
        if (m_engine.editedItem())
            m_engine.CancelItem();
        showError(QString(), FailureLog::shown(e));
    }
    m_items->inserting = false;
    m_items->reload();
    afterItemsChanged(product);
    return ok;
}

void TfrmCadPedido::cancelItemEdit()
{
    m_typed.clear();
    m_codeTyped.clear();
    if (m_engine.editedItem())
        m_engine.CancelItem();
    const bool wasInserting = m_items->inserting;
    m_items->inserting = false;
    m_items->reload();
    if (wasInserting && m_items->rowCount() > 0)
        grdItePed->setCurrentIndex(m_items->index(m_items->rowCount() - 1, ColQuantity));
    refreshHint();
}

void TfrmCadPedido::leaveItemGrid()
{
    // A pending item with a code and a positive quantity is kept.
    if (m_items->pendingRow() && m_items->pendingColumn() == ColQuantity && m_items->pendingText().toDouble() > 0) {
        const OrderItem *item = m_items->item(*m_items->pendingRow());
        if (item && !item->ITP_PRO_CODEXT.trimmed().isEmpty()) {
            saveItemPending();
            return;
        }
    }
    if (m_items->inserting || m_items->pendingRow())
        cancelItemEdit();
}

void TfrmCadPedido::startItemInsert()
{
    if (m_items->readOnly())
        return;
    bool ok = false;
    try {
        ok = m_engine.InsertItem();
    } catch (const VeskError &e) {
        showError(QString(), FailureLog::shown(e));
    }
    if (!ok)
        return;
    m_codeTyped.clear();
    m_items->inserting = true;
    m_items->reload();
    grdItePed->setCurrentIndex(m_items->index(m_items->rowCount() - 1, ColCode));
    refreshHint();
}

void TfrmCadPedido::deleteCurrentItem()
{
    const QModelIndex current = grdItePed->currentIndex();
    const OrderItem *item = current.isValid() ? m_items->item(current.row()) : nullptr;
    if (!item || m_items->readOnly())
        return;
    const int product = item->ITP_PRO_IDENTI;
    try {
        m_engine.DeleteItem(product);
    } catch (const VeskError &e) {
        showError(QString(), FailureLog::shown(e));
    }
    m_items->reload();
    if (m_items->rowCount() > 0)
        grdItePed->setCurrentIndex(m_items->index(qMin(current.row(), m_items->rowCount() - 1), ColQuantity));
    afterItemsChanged(0);
}

void TfrmCadPedido::afterItemsChanged(int focusProduct)
{
    Q_UNUSED(focusProduct);
    if (typingTabActive()) {
        const QModelIndex current = grdItePed->currentIndex();
        m_items->reload();
        if (current.isValid() && current.row() < m_items->rowCount())
            grdItePed->setCurrentIndex(current);
    } else {
        // The product list holds the same quantities.
        m_products->reload();
    }
    refreshTotals();
    refreshMinimum();
    RefreshState();
    refreshCount();
    refreshHint();
}

void TfrmCadPedido::onProductRowChanged()
{
    // Moving to another row saves what was typed on the row left.
    const QModelIndex current = grdProdut->currentIndex();
    if (m_products->pendingRow() && current.isValid() && *m_products->pendingRow() != current.row())
        saveProductPending();
    if (current.isValid() && current.column() != ColQuantity) {
        QTimer::singleShot(0, this, [this] {
            const QModelIndex c = grdProdut->currentIndex();
            if (c.isValid() && c.column() != ColQuantity)
                grdProdut->setCurrentIndex(m_products->index(c.row(), ColQuantity));
        });
    }
    refreshCount();
    refreshHint();
}

void TfrmCadPedido::onItemRowChanged()
{
    const QModelIndex current = grdItePed->currentIndex();
    if (m_items->pendingRow() && current.isValid() && *m_items->pendingRow() != current.row()
        && m_items->pendingColumn() == ColQuantity)
        saveItemPending();
    if (current.isValid()) {
        const OrderItem *item = m_items->item(current.row());
        const bool wantsCode = !item || (m_items->isNewRow(current.row()) && item->ITP_PRO_CODEXT.trimmed().isEmpty());
        const int column = wantsCode ? int(ColCode) : int(ColQuantity);
        if (current.column() != column) {
            QTimer::singleShot(0, this, [this, column] {
                const QModelIndex c = grdItePed->currentIndex();
                if (c.isValid() && c.column() != column)
                    grdItePed->setCurrentIndex(m_items->index(c.row(), column));
            });
        }
    }
    refreshCount();
    refreshHint();
}

void TfrmCadPedido::reopenIfClosed()
{
    if (status() != QLatin1String("2"))
        return;
    try {
        m_engine.OpenOrder(m_number, true);
    } catch (const VeskError &e) {
        showError(QStringLiteral("Erro ao reabrir o pedido. ("), FailureLog::shown(e) + u')');
    }
    m_items->reload();
    m_products->reload();
    putGridsOnFirstRow();
    RefreshState();
}

void TfrmCadPedido::putGridsOnFirstRow()
{
    if (m_items->rowCount() > 0)
        grdItePed->setCurrentIndex(m_items->index(0, ColQuantity));
    if (m_products->rowCount() > 0)
        grdProdut->setCurrentIndex(m_products->index(0, ColQuantity));
}

// ---------------------------------------------------------------- tabs

void TfrmCadPedido::ShowItemTab()
{
    pgcpedido->setCurrentWidget(tbspedido);
}

bool TfrmCadPedido::ShowTypingTab()
{
    pgcpedido->setCurrentWidget(tbsdigit);
    return typingTabActive();
}

void TfrmCadPedido::onTabChanged(int)
{
    if (typingTabActive()) {
        const QString refusal = m_presenter.typingRefusal();
        if (!refusal.isEmpty()) {
            {
                const QSignalBlocker block(pgcpedido);
                pgcpedido->setCurrentWidget(tbspedido);
            }
            if (!refusal.trimmed().isEmpty())
                m_ui.warning(refusal);
            return;
        }
        leaveItemGrid();
        m_products->reload();
        grdProdut->setFocus();
        if (m_products->rowCount() > 0 && !grdProdut->currentIndex().isValid())
            grdProdut->setCurrentIndex(m_products->index(0, ColQuantity));
        if (!m_lastSearch.isEmpty()) {
            const QSignalBlocker block(edtProcur);
            edtProcur->setText(m_lastSearch);
        }
    } else {
        cancelProductPending();
        m_lastSearch = edtProcur->text();
        {
            const QSignalBlocker block(edtProcur);
            edtProcur->clear();
        }
        m_items->reload();
        grdItePed->setFocus();
        if (m_items->rowCount() > 0)
            grdItePed->setCurrentIndex(m_items->index(0, ColQuantity));
    }
    RefreshState();
    refreshCount();
    refreshHint();
}

// ---------------------------------------------------------------- search

void TfrmCadPedido::searchTextChanged()
{
    lblHint->clear();
    m_lastKeystroke = Clock::now();
    Timer->start();
}

void TfrmCadPedido::TimerTick()
{
    if (m_headerDialogDue) {
        m_headerDialogDue = false;
        Timer->stop();
        CadPedido2();
        return;
    }
    switch (OrderEntryPresenter::searchStep(edtProcur->text(), m_lastKeystroke, Clock::now(), m_dm.global().SearchDelayMs)) {
    case SearchStep::Stop:
        Timer->stop();
        return;
    case SearchStep::Wait:
        return;
    case SearchStep::Run:
        Timer->stop();
        runSearch();
        return;
    }
}

void TfrmCadPedido::runSearch()
{
    const QString text = edtProcur->text();
    const QString t = text.trimmed();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ProductList *list = m_engine.qryItePedCache();
        const ReferenceData &ref = m_engine.reference();
        auto locate = [&](const QString &needle, int productId) -> int {
            return list ? OrderEntryPresenter::locate(*list, needle, productId) : -1;
        };
        if (text.isEmpty() || m_products->pendingRow()) {
            if (m_listIsSearchResult) {
                m_engine.ReloadProductList();
                m_engine.SyncListWithItems();
                m_products->reload();
            }
            m_listIsSearchResult = false;
        } else if (m_smart) {
            m_engine.SearchProductList(text);
            m_listIsSearchResult = true;
            m_products->reload();
            list = m_engine.qryItePedCache();
            QString needle = t;
            int barcodeProduct = 0;
            if (t.size() > 11) {
                barcodeProduct = ref.productIdByBarcode(t);
                if (barcodeProduct > 0 && m_products->rowOfProduct(barcodeProduct) >= 0)
                    needle = QString::number(barcodeProduct);
                else
                    barcodeProduct = 0;
            }
            int row = locate(needle, 0);
            if (row < 0 && barcodeProduct > 0)
                row = m_products->rowOfProduct(barcodeProduct);
            if (row >= 0)
                grdProdut->setCurrentIndex(m_products->index(row, ColQuantity));
        } else {
            m_listIsSearchResult = false;
            const bool barcodeStep = text.size() > 11;
            const int barcodeProduct = barcodeStep ? ref.productIdByBarcode(text) : 0;
            const int row = locate(text, barcodeProduct);
            if (row >= 0)
                grdProdut->setCurrentIndex(m_products->index(row, ColQuantity));
            else if (barcodeStep)
                lblHint->setText(QStringLiteral(" ") + QuotedText(text) + QStringLiteral(" não ")
                                 + QStringLiteral("encontrado. Repita a busca utilizando menos caracteres"));
        }
        lblQtdProdEncontrado->setText(OrderEntryPresenter::countText(m_products->rowCount(), true));
    } catch (const VeskError &e) {
        QApplication::restoreOverrideCursor();
        showError(QString(), FailureLog::shown(e));
        return;
    }
    QApplication::restoreOverrideCursor();
}

void TfrmCadPedido::smartSearchClicked()
{
    m_smart = chkPesquisaInteligente->isChecked();
    if (m_smart) {
        edtProcur->setStyleSheet(QStringLiteral("background-color: #DEE3FA;"));
        if (!edtProcur->text().isEmpty())
            Timer->start();
    } else {
        {
            const QSignalBlocker block(edtProcur);
            edtProcur->clear();
        }
        edtProcur->setStyleSheet(QString());
        if (m_listIsSearchResult) {
            m_listIsSearchResult = false;
            try {
                m_engine.ReloadProductList();
                m_engine.SyncListWithItems();
            } catch (const VeskError &e) {
                showError(QString(), FailureLog::shown(e));
            }
            m_products->reload();
            if (m_products->rowCount() > 0)
                grdProdut->setCurrentIndex(m_products->index(0, ColQuantity));
            lblQtdProdEncontrado->setText(OrderEntryPresenter::countText(m_products->rowCount(), true));
            if (m_products->rowCount() == 0) {
                QApplication::beep();
                m_ui.warning(QStringLiteral("Atenção - Nenhum produto encontrado com o filtro selecionado !"));
            }
        }
    }
    if (typingTabActive())
        edtProcur->setFocus();
}

void TfrmCadPedido::supplierChosen(int index)
{
    cancelProductPending();
    try {
        m_engine.SetSupplierFilter(cbxFornec->itemData(index).toInt());
    } catch (const VeskError &e) {
        showError(QString(), FailureLog::shown(e));
    }
    m_products->reload();
    if (m_products->rowCount() > 0)
        grdProdut->setCurrentIndex(m_products->index(0, ColQuantity));
    refreshCount();
    grdProdut->setFocus();
}

// ---------------------------------------------------------------- actions

void TfrmCadPedido::FechaPedido()
{
    const QString s = status();
    if (s == QLatin1String("2")) {
        try {
            m_engine.OpenOrder(m_number, true);
        } catch (const VeskError &e) {
            showError(QStringLiteral("Erro ao reabrir o pedido. ("), FailureLog::shown(e) + u')');
        }
        m_items->reload();
        m_products->reload();
        putGridsOnFirstRow();
        RefreshState();
        refreshCount();
        return;
    }
    if (s != QLatin1String("0") && s != QLatin1String("1"))
        return;
    if (!valid()) {
        m_ui.warning(QStringLiteral("Escolha a unidade, tipo de pedido e condição de pagamento para fechar o pedido"));
        return;
    }
    // What was typed and not saved yet goes with the order.
    if (grdProdut->hasFocus() || m_products->pendingRow())
        saveProductPending();
    if (m_items->pendingRow() || m_items->inserting)
        leaveItemGrid();
    QString first;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        first = m_engine.CloseOrder(true);
    } catch (const VeskError &e) {
        QApplication::restoreOverrideCursor();
        showError(QStringLiteral("Erro ao fechar pedido. ("), FailureLog::shown(e) + u')');
        // The engine holds the order as stored now (another station may
        // have closed it): the screen shows that, and its button follows.
        m_items->reload();
        m_products->reload();
        RefreshState();
        refreshCount();
        return;
    }
    QApplication::restoreOverrideCursor();
    m_dm.global().OrderClosedFromScreen = true;
    if (!first.isEmpty())
        m_nextOrders << first;
    accept();
}

void TfrmCadPedido::CadPedido2()
{
    if (m_inHeaderDialog)
        return;
    m_inHeaderDialog = true;
    if (status() == QLatin1String("2"))
        reopenIfClosed();
    else if (m_engine.PromotionFilterOn) {
        try {
            m_engine.SwitchPromotionFilter();
        } catch (const VeskError &) {
        }
        showFilterButtons();
    }
    leaveItemGrid();
    cancelProductPending();
    const QModelIndex productRow = grdProdut->currentIndex();
    const int product = productRow.isValid() ? productRow.data(ProductIdRole).toInt() : 0;
    const bool preOrder = m_engine.OrderMode == QLatin1String("PREPEDIDO") || m_engine.qryPedido.PED_KCB_IDENTI > 0;
    TfrmCadPedido2 dialog(m_engine, this);
    dialog.setInteraction(&m_ui);
    const bool applied = dialog.exec() == QDialog::Accepted;
    m_inHeaderDialog = false;
    if (applied) {
        refreshMinimum();
        if (!(typingTabActive() && m_engine.qryItePed.empty() && valid()))
            ShowItemTab();
        bool kitBlocked = false;
        if (preOrder && m_engine.ReapplyKit == 1 && !m_engine.qryItePed.empty()) {
            // All the items go in one transaction, or none does.
            try {
                m_engine.DeleteAllItems();
            } catch (const VeskError &e) {
                // The kit is not put over items that are still there.
                m_engine.ReapplyKit = 0;
                kitBlocked = true;
                showError(QStringLiteral("Atenção - Erro ao apagar ítens do Pré-Pedido: "), FailureLog::shown(e));
            }
        }
        if (!m_dm.global().KitScreenOpen && !kitBlocked)
            tmrKit->start();
    }
    m_items->reload();
    m_products->reload();
    // The list keeps its place on the product the person was on.
    if (m_products->rowCount() > 0) {
        const int row = m_products->rowOfProduct(product);
        grdProdut->setCurrentIndex(m_products->index(row >= 0 ? row : 0, ColQuantity));
    }
    if (m_items->rowCount() > 0)
        grdItePed->setCurrentIndex(m_items->index(0, ColQuantity));
    RefreshState();
    refreshCount();
    refreshHint();
    activeGrid()->setFocus();
}

void TfrmCadPedido::ObsNot()
{
    TfrmCadObsNot dialog(m_engine, this);
    dialog.setInteraction(&m_ui);
    if (dialog.exec() == QDialog::Accepted) {
        try {
            m_engine.PostOrder();
        } catch (const VeskError &e) {
            showError(QString(), FailureLog::shown(e));
        }
    }
    refreshHeader();
    activeGrid()->setFocus();
}

void TfrmCadPedido::ImgPro()
{
    QTableView *grid = activeGrid();
    const QModelIndex current = grid->currentIndex();
    if (!current.isValid() || grid->model()->rowCount() == 0)
        return;
    OrderItem row;
    if (grid == grdProdut) {
        row = m_products->shown(current.row());
    } else if (const OrderItem *item = m_items->item(current.row())) {
        row = *item;
    } else {
        return;
    }
    if (row.ITP_PRO_IDENTI <= 0)
        return;
    TfrmPesqProdut details(m_dm.connection(), m_dm.global().ImageDir, row.ITP_PRO_IDENTI, row, this);
    details.setInteraction(&m_ui);
    details.exec();
    grid->setFocus();
}

void TfrmCadPedido::FiltroSimilar()
{
    cancelProductPending();
    try {
        if (m_similarOn) {
            m_similarOn = false;
            m_engine.SetSimilarFilter(std::nullopt);
            lblFiltroSimilar->setText(kSimilarCaption);
            cbxCampoFiltro->setCurrentIndex(0);
            cbxCampoFiltro->setEnabled(true);
            m_engine.SetOptionFilter(std::nullopt);
        } else {
            const QModelIndex current = grdProdut->currentIndex();
            const ProductList *list = m_engine.qryItePedCache();
            const int index = current.isValid() ? m_products->listIndex(current.row()) : -1;
            if (!list || index < 0)
                return;
            const QString value = list->text(list->record(index).SIMILAR_COLUMN);
            m_similarOn = true;
            m_engine.SetSimilarFilter(value);
            lblFiltroSimilar->setText(QStringLiteral("Desfazer filtro <F8>"));
            const int shown = cbxCampoFiltro->findText(value);
            cbxCampoFiltro->setCurrentIndex(shown >= 0 ? shown : 0);
            cbxCampoFiltro->setEnabled(false);
        }
    } catch (const VeskError &e) {
        showError(QString(), FailureLog::shown(e));
    }
    m_products->reload();
    if (m_products->rowCount() > 0)
        grdProdut->setCurrentIndex(m_products->index(0, ColQuantity));
    refreshCount();
}

void TfrmCadPedido::MsgPainel()
{
    std::vector<AdminMessage> messages;
    try {
        messages = InfoNotices::currentMessages(m_dm.connection(), QStringLiteral("4"));
    } catch (const VeskError &e) {
        showError(QString(), FailureLog::shown(e));
        return;
    }
    if (messages.empty())
        return;
    // One window at a time; F9 again starts the walk over.
    delete m_messageWindow;
    m_messageWindow = new TfrmInfoDet(this);
    m_messageWindow->setAttribute(Qt::WA_DeleteOnClose);
    m_messageWindow->setMessages(messages);
    m_messageWindow->show();
    m_messageWindow->raise();
}

void TfrmCadPedido::Flex()
{
    QTableView *grid = activeGrid();
    const QModelIndex current = grid->currentIndex();
    OrderItem row;
    if (current.isValid())
        row = grid == grdProdut ? m_products->shown(current.row())
                                : (m_items->item(current.row()) ? *m_items->item(current.row()) : OrderItem{});
    if (!TfrmCadFlex::Available(row)) {
        m_ui.warning(TfrmCadFlex::NotAvailableMessage());
        return;
    }
    if (!OrderEntrySeams::editFlex) {
        m_ui.warning(kNotAvailable);
        return;
    }
    if (grid == grdProdut)
        saveProductPending();
    else
        leaveItemGrid();
    m_flexMark = QStringLiteral("FLEX");
    m_engine.LastActionFlex = true;
    try {
        OrderEntrySeams::editFlex(this, m_engine, row.ITP_PRO_IDENTI, m_otherFlexBalance);
        if (m_engine.findItem(row.ITP_PRO_IDENTI))
            m_engine.SyncListWithItems();
    } catch (const VeskError &e) {
        showError(QString(), FailureLog::shown(e));
    }
    m_engine.LastActionFlex = false;
    m_flexMark.clear();
    afterItemsChanged(row.ITP_PRO_IDENTI);
}

void TfrmCadPedido::ExportarProdutos()
{
    // The library writes the file only by a product-file layout.
    if (lblExportarProdutos->isHidden())
        return;
    leaveItemGrid();
    cancelProductPending();
    QSqlDatabase &db = m_dm.connection();
    FtpSettings server;
    QString ownFolder;
    try {
        server = readFtpSettings(db);
        QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT SIS_CODACE, SIS_CODIGO FROM TPD_SISTEM"));
        if (q.next())
            ownFolder = InstallationFolder(q.value(0).toString(), q.value(1).toInt());
    } catch (const VeskError &e) {
        showError(QString(), FailureLog::shown(e));
        return;
    }
    // The server first: when it does not answer (the test says so) nothing
    // is changed.
    if (!m_dm.TestFtp(server.address, server.user, server.password))
        return;

    // The whole list goes out: every filter off, every supplier.
    try {
        if (m_engine.PromotionFilterOn)
            m_engine.SwitchPromotionFilter();
        if (m_engine.LaunchFilterOn)
            m_engine.SwitchLaunchFilter();
        if (m_similarOn) {
            m_similarOn = false;
            m_engine.SetSimilarFilter(std::nullopt);
            lblFiltroSimilar->setText(kSimilarCaption);
        }
        if (cbxCampoFiltro->currentIndex() > 0 || !cbxCampoFiltro->isEnabled()) {
            cbxCampoFiltro->setCurrentIndex(0);
            cbxCampoFiltro->setEnabled(true);
            m_engine.SetOptionFilter(std::nullopt);
        }
        // An order bound to one supplier keeps it.
        if (cbxFornec->isEnabled() && cbxFornec->currentIndex() > 0) {
            cbxFornec->setCurrentIndex(0);
            m_engine.SetSupplierFilter(0);
        }
        if (m_listIsSearchResult) {
            m_listIsSearchResult = false;
            m_engine.ReloadProductList();
            m_engine.SyncListWithItems();
        }
    } catch (const VeskError &e) {
        showError(QString(), FailureLog::shown(e));
    }
    showFilterButtons();

    ProductFileExport::Header header;
    header.termCode = m_engine.qryPedido.PED_CPG_CODEXT;
    header.unitCode = m_engine.qryPedido.PED_UNI_CODEXT;
    header.storeWord = ProductFileExport::storeWord(m_engine.qryPedido.PED_CLI_DESCRI);
    header.start = Clock::now();

    // The grid is not repainted while the list is walked, and nothing on
    // the screen takes input.
    grdProdut->setUpdatesEnabled(false);
    pnlConteudo->setEnabled(false);
    const QString step = QStringLiteral("Calculando valores. Aguarde, este processo pode demorar alguns minutos...");
    const QList<OrderItem> rows = m_engine.ShowWholeList([&](int done, int total) { m_ui.progress(step, done, total); });

    ProductFileExport::Run run;
    run.db = db;
    run.ui = &m_ui;
    run.programDir = m_dm.programDir();
    run.ownFolder = ownFolder;
    run.allowPlainFtp = m_dm.allowsPlainFtp();
    run.writeFile = [this] {
        QSqlDatabase &connection = m_dm.connection();
        const QVariantList params{m_dm.global().UserId, QStringLiteral("7"), QStringLiteral("1"), 0};
        ExternalModules::CallResult call;
        try {
            call = ExternalModules::ShowFrmLeiautex(m_dm.programDir(), qApp, &connection, params);
        } catch (...) {
            if (!connection.isOpen())
                connection.open();
            throw VeskError(QStringLiteral("Erro na DLL Leiautex."));
        }
        if (!connection.isOpen())
            connection.open();
        return call.output;
    };
    const ProductFileExport::Outcome outcome = ProductFileExport::Export(run, header, rows);

    pnlConteudo->setEnabled(true);
    grdProdut->setUpdatesEnabled(true);
    if (outcome == ProductFileExport::Outcome::Sent || outcome == ProductFileExport::Outcome::SendFailed) {
        reject();
        return;
    }
    m_products->reload();
    if (m_products->rowCount() > 0)
        grdProdut->setCurrentIndex(m_products->index(0, ColQuantity));
    refreshCount();
    refreshHint();
    activeGrid()->setFocus();
}

void TfrmCadPedido::showFilterButtons()
{
    // Green while its filter is on (a click undoes it), red while it is off.
    const auto paint = [](QPushButton *button, bool on, const QString &offHint) {
        button->setChecked(on);
        button->setStyleSheet(on ? QStringLiteral("color: green; font-weight: bold;") : QStringLiteral("color: red; font-weight: bold;"));
        button->setToolTip(on ? kUndoFilterHint : offHint);
    };
    paint(btnFiltro, m_engine.PromotionFilterOn, kPromotionHint);
    paint(BtnLancamento, m_engine.LaunchFilterOn, kLaunchHint);
}

void TfrmCadPedido::showFilteredList()
{
    // After a filter switched: the buttons, the list from its first row, the count.
    showFilterButtons();
    m_products->reload();
    if (m_products->rowCount() > 0)
        grdProdut->setCurrentIndex(m_products->index(0, ColQuantity));
    refreshCount();
}

void TfrmCadPedido::Filtro()
{
    cancelProductPending();
    try {
        m_engine.SwitchPromotionFilter();
    } catch (const VeskError &e) {
        showError(QString(), FailureLog::shown(e));
    }
    showFilteredList();
    if (typingTabActive())
        grdProdut->setFocus();
}

void TfrmCadPedido::Lancamento()
{
    cancelProductPending();
    try {
        m_engine.SwitchLaunchFilter();
    } catch (const VeskError &e) {
        showError(QString(), FailureLog::shown(e));
    }
    showFilteredList();
}

void TfrmCadPedido::CompraFaltas()
{
    if (m_items->inserting || m_items->pendingRow())
        cancelItemEdit();
    try {
        m_engine.BuyShortages();
    } catch (const VeskError &e) {
        showError(QStringLiteral("Erro ao importar as faltas: "), FailureLog::shown(e));
    }
    m_items->reload();
    afterItemsChanged(0);
}

void TfrmCadPedido::SeparaInativos()
{
    if (m_items->inserting || m_items->pendingRow())
        cancelItemEdit();
    const auto &items = m_engine.qryItePed;
    const bool anyInactive = std::any_of(items.begin(), items.end(), [](const OrderItem &i) { return i.ITP_SITPRO == QLatin1String("S"); });
    const bool anyAvailable = std::any_of(items.begin(), items.end(), [](const OrderItem &i) { return i.ITP_SITPRO == QLatin1String("A"); });
    if (!anyInactive) {
        m_ui.warning(QStringLiteral("Não existe nenhum item inativo no pedido"));
        return;
    }
    if (!anyAvailable) {
        m_ui.warning(QStringLiteral("Todos os itens estão inativos. Tente alterar a unidade, tipo de pedido ou condição de "
                                    "pagamento para faturar estes itens."));
        return;
    }
    ShowItemTab();
    QStringList created;
    try {
        created = m_engine.SplitInactiveItems(true, false);
    } catch (const VeskError &e) {
        showError(QStringLiteral("Não foi possível separar os itens inativos ("), FailureLog::shown(e) + u')');
    }
    m_items->reload();
    afterItemsChanged(0);
    if (!created.isEmpty()) {
        const QString number = created.first();
        m_ui.warning(QStringLiteral("Os itens inativos foram separados para o pedido ") + number + u'.' + u'\n'
                         + QStringLiteral("Ao final do pedido atual você ")
                         + QStringLiteral("será direcionado a esse novo pedido para tentar faturar os ")
                         + QStringLiteral("itens separados."),
                     QStringLiteral("Separação de inativos"));
        m_nextOrders << number;
    }
}

void TfrmCadPedido::kitTick()
{
    const bool preOrderWithoutKit = m_engine.OrderMode == QLatin1String("PREPEDIDO") && m_engine.qryPedido.PED_KCB_IDENTI <= 0;
    if (!preOrderWithoutKit && m_engine.ReapplyKit == 0)
        return;
    tmrKit->stop();
    if (!OrderEntrySeams::chooseKit) {
        m_engine.ReapplyKit = 0;
        m_ui.warning(kNotAvailable);
        return;
    }
    bool chosen = false;
    try {
        chosen = OrderEntrySeams::chooseKit(this, m_engine);
    } catch (const VeskError &e) {
        showError(QString(), FailureLog::shown(e));
    }
    if (!chosen) {
        lblKitPrePedido->hide();
        reject();
        return;
    }
    ShowItemTab();
    refreshMinimum();
    lblKitPrePedido->setText(QStringLiteral("Kit utilizado no pedido: ") + kitDescription(m_engine.qryPedido.PED_KCB_IDENTI));
    lblKitPrePedido->setVisible(m_engine.qryPedido.PED_KCB_IDENTI > 0);
    refreshHeader();
    m_items->reload();
    if (m_items->rowCount() > 0)
        grdItePed->setCurrentIndex(m_items->index(0, ColQuantity));
    afterItemsChanged(0);
}

// ---------------------------------------------------------------- marquee

QString TfrmCadPedido::marqueeText() const
{
    return pnlLetreiro ? pnlLetreiro->text() : QString();
}

void TfrmCadPedido::MarqueeTick()
{
    if (m_marquee.empty())
        return;
    TimerLet->setInterval(100);
    pnlLetreiro->setText(m_marquee.tick());
}

void TfrmCadPedido::onMarqueeHover()
{
    if (TimerLet->isActive())
        TimerLet->start(3000);
}

// ---------------------------------------------------------------- closing

bool TfrmCadPedido::closeWindow()
{
    if (status() <= QLatin1String("2")) {
        if (m_engine.editedItem())
            m_engine.CancelItem();
        else
            m_engine.SaveOrDiscardOrder();
    }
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
        lblSeparado->show();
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
    if (m_closing || m_aborted) {
        TfrmBase::done(result);
        return;
    }
    if (!closeWindow())
        return;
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
