/*
 * Builds a tabbed pending-titles search that drills down from area managers to representatives to
 * stores to one store's titles, and adds an advanced-search tab. Choosing a row on one tab reloads
 * the next through a chain of row-change handlers: loadManagers, loadRepresentatives, loadStores,
 * showStores and loadTitles. Each of them reads the current row of the grid above it through
 * selected. Store rows and advanced-search rows are fetched once into m_cliRows and m_avanRows and
 * then filtered in memory by the text box and the due combo. The install type decides which tabs
 * are visible and which tab opens first.
 */
#include "UPesqPendTitulos2.h"

#include "GridExport.h"
#include "TitleGrids.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "common/ui/TesLib.h"
#include "common/ui/UBaseLOV.h"
#include "database/UVeskConst.h"
#include "app/UDmVesk.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

const auto kRight = Qt::AlignRight | Qt::AlignVCenter;
const auto kLeft = Qt::AlignLeft | Qt::AlignVCenter;

// A null count shows as an empty cell rather than as 0.
QString count(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

// Managers and representatives share this layout. Only the code field, the two date fields and the
// accent in two captions differ.
QList<TableColumn> figureColumns(const QString &code, const QString &first, const QString &last, bool lowerCase)
{
    return {
        TableColumn(code, QStringLiteral("Código")),
        TableColumn(QStringLiteral("REP_DESCRI"), QStringLiteral("Razão Social")),
        TableColumn(QStringLiteral("QTDTITULOS"), QStringLiteral("Títulos"), false, {}, -1, kRight, &count),
        TableColumn(first, QStringLiteral("Primeiro~vencimento"), false, {}, -1, kLeft, &dateText),
        TableColumn(last, QStringLiteral("Ultimo~vencimento"), false, {}, -1, kLeft, &dateText),
        TableColumn(QStringLiteral("ACL_TITAVC"), lowerCase ? QStringLiteral("Titulos a~vencer") : QStringLiteral("Títulos a~vencer"),
                    false, {}, -1, kRight, &money),
        TableColumn(QStringLiteral("ACL_TITVEN"), lowerCase ? QStringLiteral("Titulos~vencidos") : QStringLiteral("Títulos~vencidos"),
                    false, {}, -1, kRight, &money),
    };
}

QLabel *boldLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

TfrmPesqPendTitulos2::TfrmPesqPendTitulos2(TdmVesk &dm, QWidget *parent)
    : TfrmBase(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmPesqPendTitulos2"));
    setWindowTitle(QStringLiteral("Pesquisa de títulos por "));
    buildScreen();
    // A load failure is shown and the constructor goes on, so the tabs are still set by install
    // type even with empty grids.
    try {
        loadManagers();
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
    // This runs after the first load, so during that load every tab, the manager tab included, is
    // still visible.
    applyInstallType();
}

// The widget above the grid takes the row's spare width, or a stretch does when there is none,
// which keeps the Excel button at the right. The button is handed back through excel so that the
// caller can wire it.
QWidget *TfrmPesqPendTitulos2::gridPage(QTableView *&grid, GridModel *model, const QString &name, QToolButton *&excel,
                                        const QString &excelName, QWidget *above)
{
    auto *page = new QWidget(pgcTitulos);
    auto *layout = new QVBoxLayout(page);
    auto *top = new QHBoxLayout;
    if (above)
        top->addWidget(above, 1);
    else
        top->addStretch(1);
    excel = excelButton(page, excelName);
    top->addWidget(excel);
    layout->addLayout(top);
    grid = makeGrid(page, name, model);
    layout->addWidget(grid, 1);
    return page;
}

void TfrmPesqPendTitulos2::buildScreen()
{
    auto *layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(4, 4, 4, 4);
    pgcTitulos = new QTabWidget(pnlConteudo);
    pgcTitulos->setObjectName(QStringLiteral("pgcTitulos"));
    layout->addWidget(pgcTitulos);
    auto background = [](int, const QString &, int role) -> QVariant {
        return role == Qt::BackgroundRole ? QVariant(highlightColour()) : QVariant();
    };

    // Managers.
    m_gea = new GridModel(this);
    // Manager rows name their date fields PRIVENC and ULTVENC, while representative rows use
    // PRIVEN and ULTVEN; these names must match the columns the queries return.
    m_gea->setColumns(figureColumns(QStringLiteral("REP_CODGEA"), QStringLiteral("PRIVENC"), QStringLiteral("ULTVENC"), false));
    m_gea->setStyler(background);
    QToolButton *speedButton3 = nullptr;
    // This widget is created without a parent and is reparented when gridPage adds it to the
    // page's layout. repTop, cliTop and avanTop are built the same way, and lblCliente is created
    // with a null parent.
    auto *geaButtons = new QWidget;
    auto *geaTitles = new QPushButton(QStringLiteral("Títulos"), geaButtons);
    geaTitles->setObjectName(QStringLiteral("btnTitGea"));
    auto *gb = new QHBoxLayout(geaButtons);
    gb->setContentsMargins(0, 0, 0, 0);
    gb->addWidget(geaTitles);
    gb->addStretch(1);
    pgcTitulos->addTab(gridPage(grdGea, m_gea, QStringLiteral("grdGea"), speedButton3, QStringLiteral("SpeedButton3"), geaButtons),
                       QStringLiteral("Gerentes de área"));
    setWidthsInChars(grdGea, {10, 40, 8, 12, 12, 14, 14});

    // Representatives.
    m_rep = new GridModel(this);
    m_rep->setColumns(figureColumns(QStringLiteral("REP_CODEXT"), QStringLiteral("PRIVEN"), QStringLiteral("ULTVEN"), true));
    m_rep->setStyler(background);
    QToolButton *speedButton2 = nullptr;
    auto *repTop = new QWidget;
    auto *rt = new QHBoxLayout(repTop);
    rt->setContentsMargins(0, 0, 0, 0);
    lblGerente = boldLabel(repTop, QStringLiteral("lblGerente"));
    auto *repTitles = new QPushButton(QStringLiteral("Títulos"), repTop);
    repTitles->setObjectName(QStringLiteral("btnTitRep"));
    rt->addWidget(lblGerente, 1);
    rt->addWidget(repTitles);
    pgcTitulos->addTab(gridPage(grdRep, m_rep, QStringLiteral("grdRep"), speedButton2, QStringLiteral("SpeedButton2"), repTop),
                       QStringLiteral("Representantes"));
    setWidthsInChars(grdRep, {10, 40, 8, 12, 12, 14, 14});

    // Stores.
    m_cli = new GridModel(this);
    m_cli->setColumns({
        TableColumn(QStringLiteral("CLI_CODEXT"), QStringLiteral("Código")),
        TableColumn(QStringLiteral("CLI_RAZSOC"), QStringLiteral("Razão Social")),
        TableColumn(QStringLiteral("ACL_LIMCRE"), QStringLiteral("Limite de~crédito"), false, {}, -1, kRight, &money),
        TableColumn(QStringLiteral("ACL_CREUTI"), QStringLiteral("Crédito~utilizado"), false, {}, -1, kRight, &money),
        TableColumn(QStringLiteral("ACL_CREDSP"), QStringLiteral("Limite~disponível"), false, {}, -1, kRight, &money),
        TableColumn(QStringLiteral("ACL_TITAVC"), QStringLiteral("Títulos a~vencer"), false, {}, -1, kRight, &money),
        TableColumn(QStringLiteral("ACL_TITVEN"), QStringLiteral("Títulos~vencidos"), false, {}, -1, kRight, &money),
    });
    m_cli->setStyler(background);
    m_cli->setKeyField(QStringLiteral("CLI_IDENTI"));
    QToolButton *speedButton1 = nullptr;
    auto *cliTop = new QWidget;
    auto *ct = new QVBoxLayout(cliTop);
    ct->setContentsMargins(0, 0, 0, 0);
    lblRepresentante = boldLabel(cliTop, QStringLiteral("lblRepresentante"));
    ct->addWidget(lblRepresentante);
    auto *cliRow = new QHBoxLayout;
    chkTodos = new QCheckBox(QStringLiteral("Mostrar todos clientes"), cliTop);
    chkTodos->setObjectName(QStringLiteral("chkTodos"));
    cliRow->addWidget(chkTodos);
    cliRow->addWidget(new QLabel(QStringLiteral("Filtrar por Razão Social/Código/Cnpj"), cliTop));
    edtFiltro = new QLineEdit(cliTop);
    edtFiltro->setObjectName(QStringLiteral("edtFiltro"));
    cliRow->addWidget(edtFiltro, 1);
    auto *cliTitles = new QPushButton(QStringLiteral("Títulos"), cliTop);
    cliTitles->setObjectName(QStringLiteral("btnTitCli"));
    cliRow->addWidget(cliTitles);
    ct->addLayout(cliRow);
    pgcTitulos->addTab(gridPage(grdCli, m_cli, QStringLiteral("grdCli"), speedButton1, QStringLiteral("SpeedButton1"), cliTop),
                       QStringLiteral("Clientes"));
    setWidthsInChars(grdCli, {10, 40, 13, 13, 13, 13, 13});

    // Titles of the chosen store.
    m_tit = new GridModel(this);
    m_tit->setColumns(titleColumns(QStringLiteral("Nota~Fiscal")));
    m_tit->setStyler(titleStyler(m_tit, QStringLiteral("PEN_DATVEN"), [this] { return today(); }));
    QToolButton *speedButton5 = nullptr;
    lblCliente = boldLabel(nullptr, QStringLiteral("lblCliente"));
    pgcTitulos->addTab(gridPage(grdTit, m_tit, QStringLiteral("grdTit"), speedButton5, QStringLiteral("SpeedButton5"), lblCliente),
                       QStringLiteral("Titulos"));
    setWidthsInChars(grdTit, {12, 8, 12, 10, 8, 11, 11, 12, 12});

    // Advanced search.
    m_avan = new GridModel(this);
    m_avan->setColumns({
        TableColumn(QStringLiteral("unidade"), QStringLiteral("Unidade")),
        TableColumn(QStringLiteral("loja"), QStringLiteral("Loja")),
        TableColumn(QStringLiteral("notafiscal"), QStringLiteral("Nota~Fiscal")),
        TableColumn(QStringLiteral("titulo"), QStringLiteral("Nr.~Titulo")),
        TableColumn(QStringLiteral("parcela"), QStringLiteral("Nr.~Parcela")),
        TableColumn(QStringLiteral("emitido"), QStringLiteral("Emitida~em"), false, {}, -1, kLeft, &dateText),
        TableColumn(QStringLiteral("vencimento"), QStringLiteral("Vencimento"), false, {}, -1, kLeft, &dateText),
        TableColumn(QStringLiteral("valor"), QStringLiteral("Valor~Titulo"), false, {}, -1, kRight, &money),
        TableColumn(QStringLiteral("emaberto"), QStringLiteral("Valor em~aberto"), false, {}, -1, kRight, &money),
    });
    m_avan->setStyler(titleStyler(m_avan, QStringLiteral("vencimento"), [this] { return today(); }));
    QToolButton *btnExcel = nullptr;
    auto *avanTop = new QWidget;
    auto *at = new QVBoxLayout(avanTop);
    at->setContentsMargins(0, 0, 0, 0);
    lblAvanGerente = boldLabel(avanTop, QStringLiteral("lblAvanGerente"));
    lblAvanRepresentante = boldLabel(avanTop, QStringLiteral("lblAvanRepresentante"));
    lblAvanCliente = boldLabel(avanTop, QStringLiteral("lblAvanCliente"));
    at->addWidget(lblAvanGerente);
    at->addWidget(lblAvanRepresentante);
    at->addWidget(lblAvanCliente);
    auto *avanRow = new QHBoxLayout;
    cbxFiltro = new QComboBox(avanTop);
    cbxFiltro->setObjectName(QStringLiteral("cbxFiltro"));
    cbxFiltro->addItems({QStringLiteral("TODOS"), QStringLiteral("A VENCER"), QStringLiteral("VENCIDOS")});
    avanRow->addWidget(cbxFiltro);
    auto *changeStore = new QPushButton(QStringLiteral("&Mudar de Loja"), avanTop);
    changeStore->setObjectName(QStringLiteral("btnMudaLoja"));
    avanRow->addWidget(changeStore);
    avanRow->addStretch(1);
    at->addLayout(avanRow);
    pgcTitulos->addTab(gridPage(grdAvan, m_avan, QStringLiteral("grdAvan"), btnExcel, QStringLiteral("btnExcel"), avanTop),
                       QStringLiteral("Pesquisa avançada"));
    setWidthsInChars(grdAvan, {12, 8, 12, 10, 8, 11, 11, 12, 12});

    // The chain.
    connect(grdGea->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { loadRepresentatives(); });
    connect(grdRep->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { loadStores(); });
    connect(grdCli->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        loadTitles();
        updateHeaders();
    });
    connect(grdAvan->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { updateHeaders(); });
    // A double-click only moves to the next tab, which already holds the rows loaded by the row
    // change.
    connect(grdGea, &QTableView::doubleClicked, this, [this] { pgcTitulos->setCurrentIndex(TabRep); });
    connect(grdRep, &QTableView::doubleClicked, this, [this] { pgcTitulos->setCurrentIndex(TabCli); });
    connect(grdCli, &QTableView::doubleClicked, this, [this] { pgcTitulos->setCurrentIndex(TabTit); });
    // Opening advanced search may ask for a store. Going back to the manager or representative tab
    // turns all-stores off, and setShowAllStores then reloads the stores.
    connect(pgcTitulos, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == TabAvan)
            showAdvanced();
        else if ((index == TabGea || index == TabRep) && chkTodos->isChecked())
            chkTodos->setChecked(false);
        updateHeaders();
    });
    connect(chkTodos, &QCheckBox::toggled, this, [this](bool on) { setShowAllStores(on); });
    connect(edtFiltro, &QLineEdit::textChanged, this, [this](const QString &t) { FilterStores(t); });
    connect(cbxFiltro, &QComboBox::currentIndexChanged, this, [this](int i) { FilterDue(i); });
    // m_searchStore is cleared first, so the chooser opens without a preselected store.
    connect(changeStore, &QPushButton::clicked, this, [this] {
        m_searchStore = 0;
        ChooseStoreForSearch();
    });
    // The manager tab's button searches the titles of every manager, and no key is passed.
    connect(geaTitles, &QPushButton::clicked, this, [this] { SearchTitles(PendingTitles::Scope::AllManagers, QVariant()); });
    connect(repTitles, &QPushButton::clicked, this, [this] {
        // The selected representative's manager, when its code is a number above 0.
        const QString code = selected(grdRep, m_rep, QStringLiteral("REP_CODGEA"));
        // Non-digits are stripped only for the test: "G012" gives 12, so the search runs with
        // "G012" unchanged. An empty code or one made only of letters gives 0, and nothing
        // happens.
        QString digits = code;
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        if (digits.toLongLong() > 0)
            SearchTitles(PendingTitles::Scope::Manager, code);
    });
    connect(cliTitles, &QPushButton::clicked, this, [this] {
        // The store tab's button searches the stores of the selected representative, not the
        // selected store.
        const QString rep = selected(grdRep, m_rep, QStringLiteral("REP_IDENTI"));
        if (!rep.isEmpty())
            SearchTitles(PendingTitles::Scope::RepresentativeStores, rep.toInt());
    });

    // Export buttons and their pop-up entries.
    auto wire = [this](QTableView *grid, QToolButton *button, const QString &menuName, std::function<void()> run) {
        connect(button, &QToolButton::clicked, this, run);
        grid->setContextMenuPolicy(Qt::ActionsContextMenu);
        auto *a = new QAction(QStringLiteral("Exportar para Excel"), grid);
        a->setObjectName(menuName);
        connect(a, &QAction::triggered, this, run);
        grid->addAction(a);
    };
    wire(grdGea, speedButton3, QStringLiteral("ExportarparaExcel1"), [this] { exportGrid(*m_gea, ExcelList::Gea, QString()); });
    wire(grdRep, speedButton2, QStringLiteral("ExportRep"), [this] {
        // Each export title names the row selected on the tab above; the representative export,
        // for example, carries the chosen manager's code and name.
        exportGrid(*m_rep, ExcelList::Repres,
                   selected(grdGea, m_gea, QStringLiteral("REP_CODGEA")) + QStringLiteral(" - ") + selected(grdGea, m_gea, QStringLiteral("REP_DESCRI")));
    });
    wire(grdCli, speedButton1, QStringLiteral("ExportCli"), [this] {
        // While all stores show, the export goes to ClientAux instead of Client.
        exportGrid(*m_cli, m_allStores ? ExcelList::ClientAux : ExcelList::Client,
                   selected(grdRep, m_rep, QStringLiteral("REP_CODEXT")) + QStringLiteral(" - ") + selected(grdRep, m_rep, QStringLiteral("REP_DESCRI")));
    });
    wire(grdTit, speedButton5, QStringLiteral("ExportTit"), [this] {
        exportGrid(*m_tit, ExcelList::Penden, selected(grdCli, m_cli, QStringLiteral("CLI_CODEXT")) + QStringLiteral(" - ")
                                                  + selected(grdCli, m_cli, QStringLiteral("CLI_RAZSOC")));
    });
    wire(grdAvan, btnExcel, QStringLiteral("mniAvan"), [this] { exportGrid(*m_avan, m_avanList, QString()); });
}

QString TfrmPesqPendTitulos2::selected(QTableView *grid, GridModel *model, const QString &field) const
{
    // Returns an empty string when the grid has no current row, or when that row lies past the
    // model's end after a reload shrank it.
    const int row = currentRow(grid);
    return row >= 0 && row < model->rowCount() ? model->value(row, field).toString() : QString();
}

void TfrmPesqPendTitulos2::exportGrid(const GridModel &model, ExcelList list, const QString &title)
{
    ExportGridAndOpen(model, list, title, m_dm.global().DataDir, ui());
}

void TfrmPesqPendTitulos2::applyInstallType()
{
    const QString type = m_dm.global().InstallType;
    // Type "4" hides the manager tab and the manager label, and type "2" hides both the manager
    // and the representative tabs. Any other type keeps every tab.
    if (type == QLatin1String("4")) {
        pgcTitulos->setTabVisible(TabGea, false);
        lblGerente->hide();
    } else if (type == QLatin1String("2")) {
        pgcTitulos->setTabVisible(TabGea, false);
        pgcTitulos->setTabVisible(TabRep, false);
    }
    // Start tab: "5" and any unlisted type open on managers, "4" on representatives and "2" on
    // stores.
    showTabFor(type == QLatin1String("5") ? TabGea : type == QLatin1String("4") ? TabRep : type == QLatin1String("2") ? TabCli : TabGea);
}

void TfrmPesqPendTitulos2::showTabFor(Tab tab)
{
    pgcTitulos->setCurrentIndex(tab);
}

void TfrmPesqPendTitulos2::refreshScreen()
{
    try {
        loadManagers();
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
}

void TfrmPesqPendTitulos2::loadManagers()
{
    QVariantList values;
    m_gea->setQuery(m_dm.connection(), PendingTitles::managersSql(values), values);
    // The manager grid keeps its position across a refresh; only when no row is current does it
    // fall back to row 0.
    RefreshKeepPosition(grdGea, *m_gea);
    if (currentRow(grdGea) < 0)
        selectRow(grdGea, 0);
    // The next level is reloaded by a direct call rather than through a row-change signal, so it
    // follows the refreshed managers even when the current row stayed the same.
    loadRepresentatives();
}

void TfrmPesqPendTitulos2::loadRepresentatives()
{
    try {
        QVariantList values;
        QString manager = selected(grdGea, m_gea, QStringLiteral("REP_CODGEA"));
        // Without the managers' list (a manager's own installation), the
        // representatives are those of the installation's manager.
        if (!pgcTitulos->isTabVisible(TabGea) && manager.isEmpty() && m_gea->rowCount() > 0)
            manager = m_gea->value(0, QStringLiteral("REP_CODGEA")).toString();
        // The manager code may still be empty here when there are no manager rows; it is passed to
        // representativesSql as it is.
        m_rep->setQuery(m_dm.connection(), PendingTitles::representativesSql(manager, values), values);
        m_rep->refresh();
        // Making row 0 current can fire the row-change handler as well, and loadStores is also
        // called directly so that the stores follow even without it.
        selectRow(grdRep, 0);
        // When the first-row fallback applied, no manager row is selected, so the label shows the
        // code with an empty name.
        lblGerente->setText(QStringLiteral("GERENTE: ") + manager + QStringLiteral(" - ") + selected(grdGea, m_gea, QStringLiteral("REP_DESCRI")));
        loadStores();
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
}

void TfrmPesqPendTitulos2::loadStores()
{
    try {
        // Every store with a credit position, or the selected
        // representative's (none while no representative is selected).
        const int rep = selected(grdRep, m_rep, QStringLiteral("REP_IDENTI")).toInt();
        // The rows are cleared first, so with no representative and all-stores off the store grid
        // shows empty. m_cliFields keeps its previous value in that case.
        m_cliRows.clear();
        if (m_allStores || rep > 0) {
            QVariantList values;
            // storesSql gets 0 when every store is wanted. The result goes into a scratch model
            // only to read its field names and rows, which showStores then filters without another
            // query.
            QSqlQuery q = Sql::exec(m_dm.connection(), PendingTitles::storesSql(m_allStores ? 0 : rep, values), values);
            GridModel scratch;
            scratch.load(q);
            m_cliFields = scratch.fields();
            m_cliRows = scratch.allRows();
        }
        showStores();
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
}

void TfrmPesqPendTitulos2::showStores()
{
    const QString text = edtFiltro->text();
    QList<QVariantList> rows;
    // A missing field gives index -1, and QVariantList::value(-1) returns a null QVariant, so that
    // part of the filter compares against an empty string.
    const int code = m_cliFields.indexOf(QStringLiteral("CLI_CODEXT"));
    const int name = m_cliFields.indexOf(QStringLiteral("CLI_RAZSOC"));
    const int cnpj = m_cliFields.indexOf(QStringLiteral("CLI_CNPJ"));
    for (const QVariantList &r : std::as_const(m_cliRows)) {
        if (PendingTitles::matchesStoreFilter(r.value(code).toString(), r.value(name).toString(), r.value(cnpj).toString(), text))
            rows << r;
    }
    m_cli->setRecords(m_cliFields, rows);
    selectRow(grdCli, 0);
    // Refiltering can change the current store, so its titles and the headers are reloaded as
    // well.
    loadTitles();
    updateHeaders();
}

void TfrmPesqPendTitulos2::loadTitles()
{
    try {
        QVariantList values;
        // With no store row the id is 0, which storeTitlesSql receives unchanged.
        const int store = selected(grdCli, m_cli, QStringLiteral("CLI_IDENTI")).toInt();
        m_tit->setQuery(m_dm.connection(), PendingTitles::storeTitlesSql(store, values), values);
        m_tit->refresh();
        selectRow(grdTit, 0);
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
}

// The text argument is ignored because showStores reads the box itself.
void TfrmPesqPendTitulos2::FilterStores(const QString &)
{
    showStores();
}

void TfrmPesqPendTitulos2::setShowAllStores(bool all)
{
    // The wait notice and the cursor appear only when all-stores is turned on. They are removed
    // after loadStores, which catches its own VeskError, so the cursor is restored after a failed
    // load too.
    if (all) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        WaitNotice(this, QStringLiteral("Aguarde, carregando clientes...."), true);
    }
    m_allStores = all;
    {
        // Signals are blocked so that clearing the filter does not run showStores over the old
        // rows just before loadStores replaces them.
        QSignalBlocker b(edtFiltro);
        edtFiltro->clear();
    }
    loadStores();
    if (all) {
        WaitNotice(this, QString(), false);
        QApplication::restoreOverrideCursor();
    }
}

void TfrmPesqPendTitulos2::updateHeaders()
{
    const QString manager = selected(grdGea, m_gea, QStringLiteral("REP_CODGEA")) + QStringLiteral(" - ")
        + selected(grdGea, m_gea, QStringLiteral("REP_DESCRI"));
    QString rep = selected(grdRep, m_rep, QStringLiteral("REP_CODEXT")) + QStringLiteral(" - ")
        + selected(grdRep, m_rep, QStringLiteral("REP_DESCRI"));
    QString gea = manager;
    if (m_allStores) {
        // While every store shows, the headers follow the store's own chain.
        rep = selected(grdCli, m_cli, QStringLiteral("REP"));
        gea = selected(grdCli, m_cli, QStringLiteral("GEA_DESCRI"));
    }
    const QString type = m_dm.global().InstallType;
    QString text;
    // For type "4" the text reads like "REPRESENTANTE: 12 - Name". For "2" it stays empty and
    // lblCliente starts with the CLIENTE part. Every other type shows both the manager and the
    // representative.
    if (type != QLatin1String("4") && type != QLatin1String("2"))
        text += QStringLiteral("GERENTE: ") + gea + QStringLiteral("   ");
    if (type != QLatin1String("2"))
        text += QStringLiteral("REPRESENTANTE: ") + rep;
    lblRepresentante->setText(text);
    lblCliente->setText(text + QStringLiteral("   CLIENTE: ") + selected(grdCli, m_cli, QStringLiteral("CLI_CODEXT"))
                        + QStringLiteral(" - ") + selected(grdCli, m_cli, QStringLiteral("CLI_RAZSOC")));
    // The advanced labels come from the current advanced row, so they change as the cursor moves
    // from title to title.
    lblAvanGerente->setText(QStringLiteral("Gerente: ") + selected(grdAvan, m_avan, QStringLiteral("gerente")));
    lblAvanRepresentante->setText(QStringLiteral("Representante: ") + selected(grdAvan, m_avan, QStringLiteral("representante")));
    lblAvanCliente->setText(QStringLiteral("Cliente: ") + selected(grdAvan, m_avan, QStringLiteral("cliente")));
}

void TfrmPesqPendTitulos2::SearchTitles(PendingTitles::Scope scope, const QVariant &key)
{
    try {
        QVariantList values;
        // The whole result is loaded once; the due combo filters it in memory afterwards.
        QSqlQuery q = Sql::exec(m_dm.connection(), PendingTitles::advancedSql(scope, key, values), values);
        GridModel scratch;
        scratch.load(q);
        m_avanFields = scratch.fields();
        m_avanRows = scratch.allRows();
        // The export list follows the scope: Store gives Penden2, RepresentativeStores gives
        // PenRep, Manager gives PenGea, and any other scope gives PenGer.
        m_avanList = scope == PendingTitles::Scope::Store ? ExcelList::Penden2
            : scope == PendingTitles::Scope::RepresentativeStores ? ExcelList::PenRep
            : scope == PendingTitles::Scope::Manager ? ExcelList::PenGea : ExcelList::PenGer;
        // Only a store search remembers its key, which the store chooser preselects the next time
        // it opens.
        if (scope == PendingTitles::Scope::Store)
            m_searchStore = key.toInt();
        {
            QSignalBlocker b(cbxFiltro);
            cbxFiltro->setCurrentIndex(0);
        }
        FilterDue(0);
        // The tab switch is blocked as well, so it does not run showAdvanced, which could open the
        // store chooser over these results.
        if (pgcTitulos->currentIndex() != TabAvan) {
            QSignalBlocker b(pgcTitulos);
            pgcTitulos->setCurrentIndex(TabAvan);
        }
        updateHeaders();
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
}

void TfrmPesqPendTitulos2::FilterDue(int filter)
{
    const int due = m_avanFields.indexOf(QStringLiteral("vencimento"));
    QList<QVariantList> rows;
    for (const QVariantList &r : std::as_const(m_avanRows)) {
        if (PendingTitles::matchesDueFilter(r.value(due), filter, today()))
            rows << r;
    }
    m_avan->setRecords(m_avanFields, rows);
    selectRow(grdAvan, 0);
}

void TfrmPesqPendTitulos2::ChooseStoreForSearch()
{
    QStringList names;
    QList<int> ids;
    for (const StoreListRow &s : m_dm.qryClientTitulos) {
        if (s.CLI_IDENTI <= 0)
            continue;
        names << s.CLI_DESCRI;
        ids << s.CLI_IDENTI;
    }
    // A single store is taken without asking. No stores, a cancelled pick or a non-positive id all
    // end in the warning.
    int store = 0;
    if (ids.size() == 1) {
        store = ids.first();
    } else if (ids.size() > 1 && StoreChoice::show) {
        store = StoreChoice::show(this, objectName(), QString(), ui(), m_searchStore);
    } else if (ids.size() > 1) {
        // This pick list always opens on the first name, unlike the one on the other titles
        // screen.
        const int chosen = ui().pick(QStringLiteral("Selecione uma loja"), names, 0);
        store = chosen >= 0 ? ids.at(chosen) : 0;
    }
    if (store <= 0) {
        ui().warning(QStringLiteral("Cliente não encontrado ou não possui pendências !"));
        return;
    }
    SearchTitles(PendingTitles::Scope::Store, store);
}

void TfrmPesqPendTitulos2::showAdvanced()
{
    // The chooser opens only while no store has been searched and no search has returned rows;
    // once either has happened, reopening the tab keeps the results.
    if (m_searchStore <= 0 && m_avanRows.isEmpty())
        ChooseStoreForSearch();
}

} // namespace vesk
