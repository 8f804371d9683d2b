/*
 * Shows the returns of one order: a header with client and order data, a grid of the pre-invoices
 * and invoices answering it, an items grid split into a frozen pair of document columns and a
 * scrolling body, an icon legend and six totals. The constructor stores the order key, builds
 * every widget, then loads under a wait cursor. load fills the header, queries both grids with the
 * same key values, merges repeated document numbers into spans and fills the totals.
 * BlockLineDelegate rules off each document's rows, and showEvent resizes columns once rows are on
 * screen.
 */
#include "UPesqRetPed.h"

#include "screens/InquiryGrid.h"
#include "screens/ReturnIcons.h"

#include <QApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace vesk {

namespace {

// Formats in pt-BR with no decimals, rounding, e.g. 1234.6 shows as "1.235"; null or 0 gives empty
// text.
QString quantity(const QVariant &v)
{
    // Whole numbers; zero shows blank.
    if (v.isNull() || v.toDouble() == 0)
        return QString();
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 0);
}

// Two decimals in pt-BR, e.g. 12.5 shows as "12,50"; unlike quantity, a zero shows as "0,00" and
// only null is blank.
QString percent(const QVariant &v)
{
    return v.isNull() ? QString() : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 2);
}

// Text formatter for the two icon columns, so their cells carry no text; the icons themselves come
// from itemStyle's DecorationRole.
QString blank(const QVariant &)
{
    return QString();
}

/// Draws a black line over the rows where the pre-invoice or invoice
/// number changes, so each document's items read as one block.
class BlockLineDelegate : public QStyledItemDelegate {
public:
    BlockLineDelegate(const GridModel *model, QObject *parent)
        : QStyledItemDelegate(parent), m_model(model)
    {
    }
    // Selected rows are painted bold; then, for every row but the first, both document fields are
    // compared with the row above, and any difference draws a 1-pixel black line along the cell's
    // top edge. Row 0 never gets a line, having nothing above it.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        if (opt.state & QStyle::State_Selected)
            opt.font.setBold(true);
        QStyledItemDelegate::paint(painter, opt, index);
        const int r = index.row();
        if (r == 0)
            return;
        const bool changed = m_model->value(r, QStringLiteral("RPD_PRENOT")) != m_model->value(r - 1, QStringLiteral("RPD_PRENOT"))
            || m_model->value(r, QStringLiteral("RPD_NOTFIS")) != m_model->value(r - 1, QStringLiteral("RPD_NOTFIS"));
        if (changed) {
            painter->save();
            painter->setPen(QPen(Qt::black, 1));
            painter->drawLine(option.rect.topLeft(), option.rect.topRight());
            painter->restore();
        }
    }

    // Measured bold, as the selected row is drawn.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        opt.font.setBold(true);
        return QStyledItemDelegate::sizeHint(opt, index);
    }

private:
    // Not owned; read for the document fields of neighbouring rows, so the model must outlive the
    // delegate.
    const GridModel *m_model;
};

} // namespace

// The number, store id and order date make up the key that load passes to every query.
TfrmPesqRetPed::TfrmPesqRetPed(QSqlDatabase db, const QString &number, int storeId, const QDate &orderDate, QWidget *parent)
    : TfrmBase(parent), m_db(db)
{
    setObjectName(QStringLiteral("frmPesqRetPed"));
    setWindowTitle(QStringLiteral("Retorno(s)"));
    m_key.number = number;
    m_key.storeId = storeId;
    m_key.day = orderDate;
    buildScreen();
    // The cursor is restored on both the normal and the exception path, so a failed load never
    // leaves the wait cursor set; the exception is rethrown, so construction fails instead of
    // yielding a half-loaded form.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        load();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TfrmPesqRetPed::buildScreen()
{
    auto *layout = new QVBoxLayout(pnlConteudo);
    layout->setContentsMargins(6, 6, 6, 6);

    // Header.
    lblClient = new QLabel(pnlConteudo);
    lblClient->setObjectName(QStringLiteral("lblClient"));
    QFont big = lblClient->font();
    // The client name is 1.5 times the default size, e.g. 9 pt becomes 13.5 pt.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    big.setItalic(true);
    lblClient->setFont(big);
    layout->addWidget(lblClient);
    auto *header = new QGridLayout;
    const QStringList captions{QStringLiteral("Pedido Número"), QStringLiteral("Data do Pedido"), QStringLiteral("Unidade"),
                               QStringLiteral("Tipo de Pedido"), QStringLiteral("Cond. Pagamento")};
    // Each caption sits in row 0 with its bold value label below it in row 1; m_headerValues keeps
    // the values in caption order, which load relies on when pairing them with its five strings.
    for (int i = 0; i < captions.size(); ++i) {
        auto *caption = new QLabel(captions.at(i), pnlConteudo);
        auto *value = new QLabel(pnlConteudo);
        QFont bold = value->font();
        bold.setBold(true);
        value->setFont(bold);
        header->addWidget(caption, 0, i);
        header->addWidget(value, 1, i);
        m_headerValues << value;
    }
    // Stretch on the column after the last caption keeps the pairs packed to the left.
    header->setColumnStretch(captions.size(), 1);
    layout->addLayout(header);
    lblPedImp = new QLabel(pnlConteudo);
    lblPedImp->setObjectName(QStringLiteral("lblPedImp"));
    lblPedExt = new QLabel(pnlConteudo);
    lblPedExt->setObjectName(QStringLiteral("lblPedExt"));
    auto *lines = new QHBoxLayout;
    lines->addWidget(lblPedImp);
    lines->addWidget(lblPedExt);
    lines->addStretch(1);
    layout->addLayout(lines);

    // Styler for the returns grid: every cell gets the state background and black text, whatever
    // the row or field.
    auto cellColour = [](int, const QString &, int role) -> QVariant {
        if (role == Qt::BackgroundRole)
            return stateCellColour();
        if (role == Qt::ForegroundRole)
            return QColor(Qt::black);
        return {};
    };
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;

    // Returns.
    m_returns = new GridModel(this);
    // The delegate below reads RPD_PRENOT and RPD_NOTFIS from this model by name, so those two
    // fields must stay among the columns.
    m_returns->setColumns({
        TableColumn(QStringLiteral("RPD_PRENOT"), QStringLiteral("Controle~recebimento")),
        TableColumn(QStringLiteral("RPD_DATATD"), QStringLiteral("Data~Atendimento"), false, {}, -1, left, &OrderReturns::dateText),
        TableColumn(QStringLiteral("RPD_NOTFIS"), QStringLiteral("Controle~emissão")),
        TableColumn(QStringLiteral("RPD_DATEMI"), QStringLiteral("Data~Emissão"), false, {}, -1, left, &OrderReturns::dateText),
        TableColumn(QStringLiteral("RPD_TOTBRT"), QStringLiteral("Total Bruto"), false, {}, -1, right, &money),
        TableColumn(QStringLiteral("RPD_DESFAT"), QStringLiteral("Total~Desconto"), false, {}, -1, right, &money),
        TableColumn(QStringLiteral("RPD_TOTREP"), QStringLiteral("Desconto~Repasse"), false, {}, -1, right, &money),
        TableColumn(QStringLiteral("RPD_ICMSTV"), QStringLiteral("Valor ST"), false, {}, -1, right, &money),
        TableColumn(QStringLiteral("RPD_VLRIPI"), QStringLiteral("Valor IPI"), false, {}, -1, right, &money),
        TableColumn(QStringLiteral("RPD_TOTLIQ"), QStringLiteral("Total~Faturado"), false, {}, -1, right, &money),
        TableColumn(QStringLiteral("RPD_SITDES"), QStringLiteral("Situação")),
    });
    m_returns->setStyler(cellColour);
    GrdRetPed = makeGrid(pnlConteudo, QStringLiteral("GrdRetPed"), m_returns);
    // Parented to the grid, so it is destroyed along with it.
    GrdRetPed->setItemDelegate(new BlockLineDelegate(m_returns, GrdRetPed));
    // One width per column, eleven in all, in column order.
    setWidthsInChars(GrdRetPed, {6, 12, 8, 12, 10, 8, 12, 8, 8, 10, 23});
    GrdRetPed->horizontalHeader()->setStretchLastSection(true);
    // Caps the grid at its header plus four rows plus a small margin, so longer return lists
    // scroll inside it and leave the space below to the items.
    GrdRetPed->setMaximumHeight(GrdRetPed->horizontalHeader()->minimumHeight() + 4 * GrdRetPed->verticalHeader()->defaultSectionSize() + 6);
    layout->addWidget(GrdRetPed);

    // Items, the two document columns fixed at the left.
    auto *itemsCaption = new QLabel(QStringLiteral("Itens"), pnlConteudo);
    QFont bold = itemsCaption->font();
    bold.setBold(true);
    itemsCaption->setFont(bold);
    layout->addWidget(itemsCaption);
    // The first two columns repeat the document numbers so mergeRuns can span them; the last two
    // show only icons, their text blanked by blank.
    m_items = new GridModel(this);
    m_items->setColumns({
        TableColumn(QStringLiteral("RPD_PRENOT"), QStringLiteral("Controle~recebimento")),
        TableColumn(QStringLiteral("RPD_NOTFIS"), QStringLiteral("Controle~emissão")),
        TableColumn(QStringLiteral("RIT_PRO_CODEXT"), QStringLiteral("Código")),
        TableColumn(QStringLiteral("RIT_PRO_DESCRI"), QStringLiteral("Descrição")),
        TableColumn(QStringLiteral("RIT_VLRBRT"), QStringLiteral("Preço de~tabela"), false, {}, -1, right, &money),
        TableColumn(QStringLiteral("RIT_PERFAT"), QStringLiteral("%~Desconto"), false, {}, -1, right, &percent),
        TableColumn(QStringLiteral("RIT_ICMSTV"), QStringLiteral("Valor ST"), false, {}, -1, right, &money),
        TableColumn(QStringLiteral("RIT_VLRLIQ"), QStringLiteral("Valor~Faturado"), false, {}, -1, right, &money),
        TableColumn(QStringLiteral("RIT_QTDPED"), QStringLiteral("Qtd.~Pedida"), false, {}, -1, right, &quantity),
        TableColumn(QStringLiteral("RIT_QTDFAT"), QStringLiteral("Qtd.~Faturada"), false, {}, -1, right, &quantity),
        TableColumn(QStringLiteral("RIT_TOTLIQ"), QStringLiteral("Total~Faturado"), false, {}, -1, right, &money),
        TableColumn(QStringLiteral("RIT_SITPRO_IMGIDX"), QString(), false, {}, -1, Qt::AlignCenter, &blank),
        TableColumn(QStringLiteral("RIT_SITITE_IMGIDX"), QString(), false, {}, -1, Qt::AlignCenter, &blank),
    });
    m_items->setStyler([this](int row, const QString &field, int role) { return itemStyle(row, field, role); });

    auto *itemsBox = new QHBoxLayout;
    itemsBox->setSpacing(0);
    GrdRetIteFixed = makeGrid(pnlConteudo, QStringLiteral("GrdRetIteFixed"), m_items);
    GrdRetIte = makeGrid(pnlConteudo, QStringLiteral("GrdRetIte"), m_items);
    // Both views share one selection model, so a row chosen in either is the same row in the
    // other; lblDesSit listens to this shared model.
    GrdRetIte->setSelectionModel(GrdRetIteFixed->selectionModel());
    for (QTableView *g : {GrdRetIteFixed, GrdRetIte})
        g->setItemDelegate(new BlockLineDelegate(m_items, g));
    setWidthsInChars(GrdRetIteFixed, {4, 5});
    // Each view shows only its share: the fixed grid keeps columns 0 and 1 and the main grid hides
    // them, so the document numbers stay in view while the rest scrolls sideways.
    setWidthsInChars(GrdRetIte, {4, 5, 4, 31, 10, 7, 9, 9, 6, 9, 11, 6, 5});
    for (int c = 2; c < m_items->columnCount(); ++c)
        GrdRetIteFixed->setColumnHidden(c, true);
    GrdRetIte->setColumnHidden(0, true);
    GrdRetIte->setColumnHidden(1, true);
    GrdRetIteFixed->horizontalHeader()->setStretchLastSection(false);
    // The two visible column widths plus 2 pixels for the frame, so the frozen view shows exactly
    // its two columns.
    GrdRetIteFixed->setFixedWidth(GrdRetIteFixed->columnWidth(0) + GrdRetIteFixed->columnWidth(1) + 2);
    GrdRetIteFixed->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Both views always show a horizontal bar, so their viewports keep the same height and rows
    // stay aligned even when only the main grid can scroll.
    GrdRetIteFixed->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    GrdRetIte->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Each vertical bar mirrors the other, so scrolling either view scrolls both; setValue with an
    // unchanged value emits nothing, which stops the pair from looping.
    connect(GrdRetIte->verticalScrollBar(), &QScrollBar::valueChanged, GrdRetIteFixed->verticalScrollBar(), &QScrollBar::setValue);
    connect(GrdRetIteFixed->verticalScrollBar(), &QScrollBar::valueChanged, GrdRetIte->verticalScrollBar(), &QScrollBar::setValue);
    itemsBox->addWidget(GrdRetIteFixed);
    itemsBox->addWidget(GrdRetIte, 1);
    layout->addLayout(itemsBox, 1);

    lblDesSit = new QLabel(pnlConteudo);
    lblDesSit->setObjectName(QStringLiteral("lblDesSit"));
    lblDesSit->setFont(bold);
    lblDesSit->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(lblDesSit);
    // Shows the current item's RIT_DESSIT text in red under the grids, or clears it when no row is
    // current.
    connect(GrdRetIteFixed->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &i) {
        lblDesSit->setText(i.isValid() ? m_items->value(i.row(), QStringLiteral("RIT_DESSIT")).toString() : QString());
    });

    // Legend and totals.
    auto *bottom = new QHBoxLayout;
    auto *legend = new QGroupBox(pnlConteudo);
    auto *legendLayout = new QGridLayout(legend);
    // Puts the icon and its legend text side by side at the given row, in column and column + 1.
    auto legendRow = [&](int icon, int row, int column) {
        auto *pic = new QLabel(legend);
        pic->setPixmap(returnIcon(icon).pixmap(16, 16));
        legendLayout->addWidget(pic, row, column);
        legendLayout->addWidget(new QLabel(returnLegend(icon), legend), row, column + 1);
    };
    // Icons 0 to 2 fill the first column pair; icons 3 and 4 sit under the "Motivos de corte"
    // heading in the second.
    legendRow(0, 0, 0);
    legendRow(1, 1, 0);
    legendRow(2, 2, 0);
    auto *cuts = new QLabel(QStringLiteral("Motivos de corte:"), legend);
    cuts->setFont(bold);
    legendLayout->addWidget(cuts, 0, 2, 1, 2);
    legendRow(3, 1, 2);
    legendRow(4, 2, 2);
    bottom->addWidget(legend);
    bottom->addStretch(1);
    auto *totalsBox = new QGroupBox(pnlConteudo);
    auto *totals = new QGridLayout(totalsBox);
    const QStringList totalCaptions{QStringLiteral("Total bruto:"), QStringLiteral("Descontos:"), QStringLiteral("Desc. Repasse:"),
                                    QStringLiteral("Valor ST:"), QStringLiteral("Valor IPI:"), QStringLiteral("Total liquido:")};
    for (int i = 0; i < totalCaptions.size(); ++i) {
        // Six totals fill three rows column by column: i = 0..2 use grid columns 0 and 1, i = 3..5
        // columns 2 and 3; e.g. i = 4 lands in row 1, caption in column 2, value in column 3.
        totals->addWidget(new QLabel(totalCaptions.at(i), totalsBox), i % 3, (i / 3) * 2);
        auto *value = new QLabel(totalsBox);
        value->setObjectName(QStringLiteral("lblTotal%1").arg(i));
        value->setFont(bold);
        value->setAlignment(right);
        value->setMinimumWidth(100);
        totals->addWidget(value, i % 3, (i / 3) * 2 + 1);
        // Kept in caption order, which the t[] array in load matches.
        m_totalValues << value;
    }
    bottom->addWidget(totalsBox);
    layout->addLayout(bottom);
}

// Every cell gets the state background and black text, and the two icon columns also get an icon
// and a matching tooltip. The billing icon is chosen from the ordered and invoiced quantities, the
// cut icon from RIT_SITITE; a negative cutIcon result gives no icon.
QVariant TfrmPesqRetPed::itemStyle(int row, const QString &field, int role) const
{
    if (role == Qt::BackgroundRole)
        return stateCellColour();
    if (role == Qt::ForegroundRole)
        return QColor(Qt::black);
    if (role == Qt::DecorationRole && field == QLatin1String("RIT_SITPRO_IMGIDX"))
        return returnIcon(OrderReturns::billingIcon(m_items->value(row, QStringLiteral("RIT_QTDPED")).toDouble(),
                                                    m_items->value(row, QStringLiteral("RIT_QTDFAT")).toDouble()));
    if (role == Qt::DecorationRole && field == QLatin1String("RIT_SITITE_IMGIDX")) {
        const int icon = OrderReturns::cutIcon(m_items->value(row, QStringLiteral("RIT_SITITE")).toString());
        return icon < 0 ? QVariant() : QVariant(returnIcon(icon));
    }
    if (role == Qt::ToolTipRole && field == QLatin1String("RIT_SITPRO_IMGIDX"))
        return returnLegend(OrderReturns::billingIcon(m_items->value(row, QStringLiteral("RIT_QTDPED")).toDouble(),
                                                      m_items->value(row, QStringLiteral("RIT_QTDFAT")).toDouble()));
    if (role == Qt::ToolTipRole && field == QLatin1String("RIT_SITITE_IMGIDX"))
        return returnLegend(OrderReturns::cutIcon(m_items->value(row, QStringLiteral("RIT_SITITE")).toString()));
    return {};
}

void TfrmPesqRetPed::load()
{
    m_header = OrderReturns::loadHeader(m_db, m_key);
    lblClient->setText(m_header.PED_CLI_DESCRI);
    const QStringList values{m_header.RPD_PEDPAL, OrderReturns::dateText(m_header.RPD_DATPED), m_header.PED_UNI_DESCRI,
                             m_header.PED_TIP_DESCRI, m_header.PED_CPG_DESCRI};
    // When no header is found the five value labels are blanked, though the client name and the
    // two info lines are still set from m_header.
    for (int i = 0; i < values.size(); ++i)
        m_headerValues.at(i)->setText(m_header.found ? values.at(i) : QString());
    lblPedImp->setText(OrderReturns::importedLine(m_header));
    lblPedExt->setText(OrderReturns::externalLine(m_header));

    // Both grids use the same key values; mergeRuns has to follow the items refresh, since spans
    // are computed over the rows just loaded.
    m_returns->setQuery(m_db, OrderReturns::returnsSql(), m_key.values());
    m_returns->refresh();
    m_items->setQuery(m_db, OrderReturns::itemsSql(), m_key.values());
    m_items->refresh();
    mergeRuns();
    m_totals = OrderReturns::loadTotals(m_db, m_key);
    // Same order as the six captions built in buildScreen, so t[i] lands in the label for caption
    // i.
    const double t[] = {m_totals.RPD_TOTBRT, m_totals.RPD_DESFAT, m_totals.RPD_TOTREP,
                        m_totals.RPD_ICMSTV, m_totals.RPD_VLRIPI, m_totals.RPD_TOTLIQ};
    for (int i = 0; i < m_totalValues.size(); ++i)
        m_totalValues.at(i)->setText(money(t[i]));
    selectRow(GrdRetPed, 0);
    // Selected on the fixed view, whose selection model the main items view shares.
    selectRow(GrdRetIteFixed, 0);
}

void TfrmPesqRetPed::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // Contents are measured over the rows on screen: once shown.
    fitToContents(GrdRetPed);
    fitToContents(GrdRetIte);
    fitToContents(GrdRetIteFixed);
    // Fitting may change the two document column widths, so the frozen view's width is recomputed
    // exactly as in buildScreen.
    GrdRetIteFixed->setFixedWidth(GrdRetIteFixed->columnWidth(0) + GrdRetIteFixed->columnWidth(1) + 2);
}

// Returns the value mergeRuns recorded: the run length at the first row of a merged run, 0 for
// rows it covers, and 1 for any cell outside a run.
int TfrmPesqRetPed::spanAt(int row, int column) const
{
    return m_spans.value(qMakePair(row, column), 1);
}

// Groups consecutive equal values in columns 0 and 1 of the items. Each run longer than one row
// becomes a span in the fixed view and is recorded in m_spans. r goes up to rows inclusive, so the
// r == rows case closes the last run. E.g. pre-invoice values A, A, A, B give a span of 3 at row
// 0, with rows 1 and 2 recorded as 0, and nothing for the single B.
void TfrmPesqRetPed::mergeRuns()
{
    // Spans from any earlier load are dropped before new ones are added.
    GrdRetIteFixed->clearSpans();
    m_spans.clear();
    // With no rows the inner loop never runs, so no spans are set.
    const int rows = m_items->rowCount();
    for (int column = 0; column < 2; ++column) {
        const QString field = m_items->fieldAt(column);
        int start = 0;
        for (int r = 1; r <= rows; ++r) {
            // An invoice number repeats only within its pre-invoice's block.
            const bool differs = r == rows || m_items->value(r, field) != m_items->value(start, field)
                || (column == 1 && m_items->value(r, m_items->fieldAt(0)) != m_items->value(start, m_items->fieldAt(0)));
            if (differs) {
                // Single-row runs get no span and no entry, so spanAt returns 1 for them.
                if (r - start > 1) {
                    GrdRetIteFixed->setSpan(start, column, r - start, 1);
                    m_spans.insert(qMakePair(start, column), r - start);
                    for (int covered = start + 1; covered < r; ++covered)
                        m_spans.insert(qMakePair(covered, column), 0);
                }
                start = r;
            }
        }
    }
}

} // namespace vesk
