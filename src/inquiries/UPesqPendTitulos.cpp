/*
 * Builds the pending-titles screen for an installation's own stores. A Clientes tab lists each
 * store's credit figures with a text filter and an Excel export, and a Títulos tab shows the open
 * titles of the chosen store. Credit rows come from the data module's qryAtuCli, already in
 * memory, and are filtered locally. Titles are queried from the connection each time the store
 * changes. m_store links the two tabs: a row choice, a double-click or the change-store button
 * sets it, and ShowTitles reads it to set the header and reload the titles.
 */
#include "UPesqPendTitulos.h"

#include "GridExport.h"
#include "TitleGrids.h"
#include "PendingTitles.h"
#include "common/FailureLog.h"
#include "common/Interaction.h"
#include "common/VeskError.h"
#include "common/ui/UBaseLOV.h"
#include "app/UDmVesk.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

namespace {

const auto kRight = Qt::AlignRight | Qt::AlignVCenter;
const auto kLeft = Qt::AlignLeft | Qt::AlignVCenter;

} // namespace

// Shared column set for title grids; only the invoice column's caption varies between callers.
QList<TableColumn> titleColumns(const QString &invoiceCaption)
{
    return {
        TableColumn(QStringLiteral("UNI_DESRED"), QStringLiteral("Unidade")),
        TableColumn(QStringLiteral("CLI_CODEXT"), QStringLiteral("Loja")),
        TableColumn(QStringLiteral("PEN_NUMNOT"), invoiceCaption),
        TableColumn(QStringLiteral("PEN_NUMTIT"), QStringLiteral("Nr.~Titulo")),
        TableColumn(QStringLiteral("PEN_NUMPAR"), QStringLiteral("Nr.~Parcela")),
        TableColumn(QStringLiteral("PEN_DATEMI"), QStringLiteral("Emitida~em"), false, {}, -1, kLeft, &dateText),
        TableColumn(QStringLiteral("PEN_DATVEN"), QStringLiteral("Vencimento"), false, {}, -1, kLeft, &dateText),
        TableColumn(QStringLiteral("PEN_VLRTIT"), QStringLiteral("Valor~Titulo"), false, {}, -1, kRight, &money),
        TableColumn(QStringLiteral("PEN_VLRABE"), QStringLiteral("Valor em~aberto"), false, {}, -1, kRight, &money),
    };
}

/// Rows on the highlight colour; titles due before today in red.
GridModel::Styler titleStyler(const GridModel *model, const QString &dueField, std::function<QDate()> today)
{
    // The lambda captures the model pointer and the today function, so the model must outlive the
    // styler and each paint asks for the date again. Every column gets the same colours, so the
    // column-name argument is ignored.
    return [model, dueField, today](int row, const QString &, int role) -> QVariant {
        if (role == Qt::BackgroundRole)
            return highlightColour();
        if (role == Qt::ForegroundRole)
            return PendingTitles::isOverdue(model->value(row, dueField), today()) ? QColor(Qt::red) : QColor(Qt::black);
        return {};
    };
}

QToolButton *excelButton(QWidget *parent, const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("Excel"));
    // The icon is taken from the parent's style, so parent must not be null.
    b->setIcon(parent->style()->standardIcon(QStyle::SP_DialogSaveButton));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setToolTip(QStringLiteral("Exportar grade para Excel"));
    return b;
}

TfrmPesqPendTitulos::TfrmPesqPendTitulos(TdmVesk &dm, QWidget *parent)
    : TfrmBase(parent), m_dm(dm)
{
    setObjectName(QStringLiteral("frmPesqPendTitulos"));
    setWindowTitle(QStringLiteral("Títulos Pendentes"));
    auto *layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(4, 4, 4, 4);
    pgeTit = new QTabWidget(pnlConteudo);
    pgeTit->setObjectName(QStringLiteral("pgeTit"));
    layout->addWidget(pgeTit);

    // "Clientes": the credit positions.
    auto *stores = new QWidget(pgeTit);
    auto *storesLayout = new QVBoxLayout(stores);
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Filtrar por Razão Social/Código"), stores));
    edtFiltro = new QLineEdit(stores);
    edtFiltro->setObjectName(QStringLiteral("edtFiltro"));
    filterRow->addWidget(edtFiltro, 1);
    SpeedButton2 = excelButton(stores, QStringLiteral("SpeedButton2"));
    filterRow->addWidget(SpeedButton2);
    storesLayout->addLayout(filterRow);
    m_credit = new GridModel(this);
    m_credit->setColumns({
        TableColumn(QStringLiteral("CLIENTE"), QStringLiteral("Loja")),
        TableColumn(QStringLiteral("ACL_LIMCRE"), QStringLiteral("Limite~Crédito"), false, {}, -1, kRight, &money),
        TableColumn(QStringLiteral("ACL_CREUTI"), QStringLiteral("Crédito~Utilizado"), false, {}, -1, kRight, &money),
        TableColumn(QStringLiteral("CREDDISP"), QStringLiteral("Crédito~Disponível"), false, {}, -1, kRight, &money),
        TableColumn(QStringLiteral("ACL_TITAVC"), QStringLiteral("Total Títulos~a Vencer"), false, {}, -1, kRight, &money),
        TableColumn(QStringLiteral("ACL_TITVEN"), QStringLiteral("Total Títulos~Vencidos"), false, {}, -1, kRight, &money),
    });
    // Credit rows get only the highlight background, with no overdue colouring.
    m_credit->setStyler([](int, const QString &, int role) -> QVariant {
        return role == Qt::BackgroundRole ? QVariant(highlightColour()) : QVariant();
    });
    // CLI_IDENTI is the key even though it has no visible column; loadCredit puts it first in
    // every row.
    m_credit->setKeyField(QStringLiteral("CLI_IDENTI"));
    grdAtuCli = makeGrid(stores, QStringLiteral("grdAtuCli"), m_credit);
    setWidthsInChars(grdAtuCli, {50, 14, 14, 14, 16, 16});
    storesLayout->addWidget(grdAtuCli, 1);
    pgeTit->addTab(stores, QStringLiteral("Clientes"));

    // "Títulos".
    auto *titles = new QWidget(pgeTit);
    auto *titlesLayout = new QVBoxLayout(titles);
    auto *storeRow = new QHBoxLayout;
    lblRazSoc = new QLabel(titles);
    lblRazSoc->setObjectName(QStringLiteral("lblRazSoc"));
    QFont bold = lblRazSoc->font();
    bold.setBold(true);
    lblRazSoc->setFont(bold);
    storeRow->addWidget(lblRazSoc, 1);
    btnMudaLoja = new QPushButton(QStringLiteral("&Mudar de loja"), titles);
    btnMudaLoja->setObjectName(QStringLiteral("btnMudaLoja"));
    btnMudaLoja->setAutoDefault(false);
    storeRow->addWidget(btnMudaLoja);
    titlesLayout->addLayout(storeRow);
    m_titles = new GridModel(this);
    m_titles->setColumns(titleColumns(QStringLiteral("Controle~emissão")));
    // today is read through the member on every call, so replacing the member later also changes
    // the colouring.
    m_titles->setStyler(titleStyler(m_titles, QStringLiteral("PEN_DATVEN"), [this] { return today(); }));
    grdPenden = makeGrid(titles, QStringLiteral("grdPenden"), m_titles);
    setWidthsInChars(grdPenden, {12, 8, 12, 10, 8, 11, 11, 12, 12});
    titlesLayout->addWidget(grdPenden, 1);
    pgeTit->addTab(titles, QStringLiteral("Títulos"));

    // Each keystroke rebuilds the credit list from memory and runs no query.
    connect(edtFiltro, &QLineEdit::textChanged, this, [this](const QString &t) { FilterStores(t); });
    // A double-click takes the store and jumps to Títulos. Switching to that tab by hand also
    // takes the current row, but without the jump.
    connect(grdAtuCli, &QTableView::doubleClicked, this, [this] { ChooseCurrentStore(true); });
    connect(pgeTit, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            ChooseCurrentStore(false);
    });
    connect(btnMudaLoja, &QPushButton::clicked, this, [this] { ChangeStore(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        ExportGridAndOpen(*m_credit, ExcelList::AtuCli, QString(), m_dm.global().DataDir, ui());
    });
    // Credit is loaded first so that ShowTitles can find the chosen store's name. With m_store
    // still 0, it clears the header and loads the titles without a store.
    loadCredit();
    ShowTitles();
}

void TfrmPesqPendTitulos::loadCredit()
{
    // The field order must match the QVariantList built for each row below. CLI_IDENTI is hidden
    // data used as the key.
    QStringList fields{QStringLiteral("CLI_IDENTI"), QStringLiteral("CLI_CODEXT"), QStringLiteral("CLI_RAZSOC"),
                       QStringLiteral("CLIENTE"),   QStringLiteral("ACL_LIMCRE"), QStringLiteral("ACL_CREUTI"),
                       QStringLiteral("CREDDISP"),  QStringLiteral("ACL_TITAVC"), QStringLiteral("ACL_TITVEN")};
    QList<QVariantList> rows;
    // Surrounding spaces are ignored, so a filter made only of spaces shows everything.
    const QString f = m_filter.trimmed();
    // With an empty filter every row is kept, including rows whose CLI_IDENTI is 0 or less. A
    // non-empty filter drops those rows even when the text matches.
    for (const CreditRow &c : m_dm.qryAtuCli) {
        // Code or name containing the text; only real stores.
        if (!f.isEmpty() && (c.CLI_IDENTI <= 0 || !(c.CLI_RAZSOC.contains(f, Qt::CaseInsensitive) || c.CLI_CODEXT.contains(f, Qt::CaseInsensitive))))
            continue;
        // Available credit is computed here rather than read from the row: a limit of 5000 with
        // 1200 used gives CREDDISP 3800.
        rows << QVariantList{c.CLI_IDENTI, c.CLI_CODEXT, c.CLI_RAZSOC, c.CLIENTE, c.ACL_LIMCRE,
                             c.ACL_CREUTI, c.ACL_LIMCRE - c.ACL_CREUTI, c.ACL_TITAVC, c.ACL_TITVEN};
    }
    m_credit->setRecords(fields, rows);
    // Row 0 becomes current after each rebuild, so a selection does not survive a filter change.
    selectRow(grdAtuCli, 0);
}

void TfrmPesqPendTitulos::refreshScreen()
{
    // Credit is loaded before titles so that ShowTitles checks m_store against fresh credit rows.
    loadCredit();
    ShowTitles();
}

void TfrmPesqPendTitulos::FilterStores(const QString &text)
{
    m_filter = text;
    loadCredit();
}

void TfrmPesqPendTitulos::loadTitles()
{
    try {
        QVariantList values;
        // A failed query is shown to the user and not rethrown, so the constructor and the signal
        // handlers that reach this point never see the exception.
        m_titles->setQuery(m_dm.connection(), PendingTitles::titlesSql(m_store, values), values);
        m_titles->refresh();
        selectRow(grdPenden, 0);
    } catch (const VeskError &e) {
        ui().error(FailureLog::shown(e));
    }
}

void TfrmPesqPendTitulos::ShowTitles()
{
    // The header is cleared first, so it stays empty when no store is chosen or the chosen one is
    // not in qryAtuCli.
    lblRazSoc->clear();
    if (m_store > 0) {
        bool found = false;
        // The whole list is scanned; if an id appeared twice, the last match would set the label.
        for (const CreditRow &c : m_dm.qryAtuCli) {
            if (c.CLI_IDENTI == m_store) {
                lblRazSoc->setText(c.CLI_CODEXT + QStringLiteral(" - ") + c.CLI_RAZSOC);
                found = true;
            }
        }
        if (!found)
            m_store = 0; // a store that no longer exists clears the choice
    }
    loadTitles();
}

void TfrmPesqPendTitulos::ChooseCurrentStore(bool moveToTitles)
{
    const int row = currentRow(grdAtuCli);
    if (row < 0)
        return;
    // Rows without a positive id, which an empty filter can show, are never taken as a store.
    const int id = m_credit->value(row, QStringLiteral("CLI_IDENTI")).toInt();
    if (id <= 0)
        return;
    m_store = id;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The signal blocker stops the tab change from calling this method again through
    // currentChanged, so the titles load once.
    if (moveToTitles && pgeTit->currentIndex() != 1) {
        QSignalBlocker b(pgeTit);
        pgeTit->setCurrentIndex(1);
    }
    ShowTitles();
    // loadTitles catches VeskError itself, so the cursor is also restored after a failed query.
    QApplication::restoreOverrideCursor();
}

void TfrmPesqPendTitulos::ChangeStore()
{
    QStringList names;
    QList<int> ids;
    // Candidates come from qryClientTitulos, a different list from the credit grid; ids of 0 or
    // less are skipped.
    for (const StoreListRow &s : m_dm.qryClientTitulos) {
        if (s.CLI_IDENTI <= 0)
            continue;
        names << s.CLI_DESCRI;
        ids << s.CLI_IDENTI;
    }
    if (ids.isEmpty())
        return;
    // A single store is taken without asking.
    int store = ids.first();
    // StoreChoice::show is used when it is set. Otherwise a plain pick list opens on the current
    // store, or on the first name when m_store is not in the list (indexOf gives -1, which qMax
    // raises to 0).
    if (ids.size() > 1 && StoreChoice::show) {
        store = StoreChoice::show(this, objectName(), QString(), ui(), m_store);
    } else if (ids.size() > 1) {
        const int chosen = ui().pick(QStringLiteral("Selecione uma loja"), names, qMax(0, ids.indexOf(m_store)));
        // A cancelled pick returns a negative index, which becomes -1 here.
        store = chosen >= 0 ? ids.at(chosen) : -1;
    }
    // A cancelled or invalid choice keeps the previous store and its titles.
    if (store <= 0)
        return;
    m_store = store;
    ShowTitles();
}

} // namespace vesk
