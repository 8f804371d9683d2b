/*
 * Feeds the order screen's two grids from the order engine through Qt models that share one cell
 * formatter. OrderGridModel::cell turns an OrderItem into every role a view asks for: formatted
 * text, indicator pictures, colours, fonts, and custom roles for the field name, product id and
 * message. ProductGridModel reads the visible rows of the engine's cached product list.
 * ItemGridModel reads the order's items plus an optional row being inserted. Both hold one pending
 * cell, text typed but not yet posted, which overrides that cell's display until it is cleared or
 * the model is reloaded. The caller must call reload after the row set changes and rowChanged
 * after a single row's values change.
 */
#include "OrderGrids.h"

#include "database/UVeskConst.h"
#include "orders/UDmPedido.h"

#include <QFont>
#include <algorithm>
#include <QHash>
#include <QLocale>
#include <QPainter>
#include <QPixmap>

namespace vesk {

namespace {

// One locale object, built on first use and shared by every formatter in this file.
const QLocale &brazil()
{
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

QString money(double v)
{
    return brazil().toString(v, 'f', 2);
}

/// The toolkit's colour names the discount rules carry ("clRed").
QColor namedColour(const QString &name)
{
    static const QHash<QString, QColor> names{
        {QStringLiteral("CLRED"), QColor(0xFF, 0, 0)},       {QStringLiteral("CLBLUE"), QColor(0, 0, 0xFF)},
        {QStringLiteral("CLGREEN"), QColor(0, 0x80, 0)},     {QStringLiteral("CLNAVY"), QColor(0, 0, 0x80)},
        {QStringLiteral("CLMAROON"), QColor(0x80, 0, 0)},    {QStringLiteral("CLPURPLE"), QColor(0x80, 0, 0x80)},
        {QStringLiteral("CLTEAL"), QColor(0, 0x80, 0x80)},   {QStringLiteral("CLOLIVE"), QColor(0x80, 0x80, 0)},
        {QStringLiteral("CLFUCHSIA"), QColor(0xFF, 0, 0xFF)}, {QStringLiteral("CLLIME"), QColor(0, 0xFF, 0)},
        {QStringLiteral("CLBLACK"), QColor(0, 0, 0)},        {QStringLiteral("CLGRAY"), QColor(0x80, 0x80, 0x80)},
    };
    // Names are compared trimmed and upper-cased, so " clRed " matches. Anything unknown gives an
    // invalid colour, which cell then replaces with plain black.
    const QString key = name.trimmed().toUpper();
    if (key.isEmpty())
        return {};
    if (names.contains(key))
        return names.value(key);
    // A '$' value is read as hex with red in the low byte: "$0000FF" gives v = 0xFF and so pure
    // red, while "$FF0000" gives pure blue.
    if (key.startsWith(u'$')) {
        bool ok = false;
        const uint v = key.mid(1).toUInt(&ok, 16);
        if (ok)
            return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
    }
    return {};
}

// The field names and the titles run parallel to the OrderGridColumn columns: entry c in both
// arrays describes column c. A new column needs an entry in each array, at the same place.
const char *const kFields[OrderGridColumnCount] = {
    "ITP_PRO_CODEXT", "ITP_PRO_DESCRI", "ITP_VLRVEN",        "ITP_PERDES_CALC",   "ITP_ICMSTV",        "ITP_VLRLIQ",
    "ITP_QTDPED",     "ITP_TOTLIQ",     "ITP_SITPRO_IMGIDX", "ITP_SIGPOR_IMGIDX", "ITP_COMFAL_IMGIDX",
};

const char *const kTitles[OrderGridColumnCount] = {
    "Cód.\nProduto", "Descrição", "Preço\nde tabela", "%\nDesc.", "Valor\nST", "Valor\nLíquido",
    "Qtde.\npedida", "Valor a\nfaturar", "", "", "",
};

} // namespace

QIcon orderIndicatorIcon(int index)
{
    // Each icon is painted once per index and kept for the whole run. A negative index, which the
    // image helpers use for "no picture", returns a null icon and is not cached.
    static QHash<int, QIcon> icons;
    if (index < 0)
        return {};
    if (icons.contains(index))
        return icons.value(index);
    QPixmap pix(16, 16);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 0: // available: green ball
        p.setBrush(QColor(0x20, 0xA0, 0x20));
        p.setPen(Qt::darkGreen);
        p.drawEllipse(2, 2, 12, 12);
        break;
    case 1: // critical stock: yellow ball
        p.setBrush(QColor(0xF0, 0xC0, 0x00));
        p.setPen(QColor(0xA0, 0x80, 0));
        p.drawEllipse(2, 2, 12, 12);
        break;
    case 2: // unavailable: red ball
        p.setBrush(QColor(0xD0, 0x20, 0x20));
        p.setPen(Qt::darkRed);
        p.drawEllipse(2, 2, 12, 12);
        break;
    case 3: { // controlled: a black "C" on a white box
        p.setPen(Qt::black);
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 13, 13);
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("C"));
        break;
    }
    case 4: { // bought for a shortage: a blue "F" on a white box
        p.setPen(QColor(0, 0, 0x80));
        p.setBrush(Qt::white);
        p.drawRect(1, 1, 13, 13);
        QFont f = p.font();
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRect(1, 1, 14, 14), Qt::AlignCenter, QStringLiteral("F"));
        break;
    }
    // Every index other than 0–4 falls here; situationImage uses 7 for a sent order.
    default: // sent: a grey envelope
        p.setPen(Qt::darkGray);
        p.setBrush(QColor(0xE0, 0xE0, 0xE0));
        p.drawRect(1, 4, 13, 9);
        p.drawLine(1, 4, 8, 9);
        p.drawLine(14, 4, 8, 9);
        break;
    }
    p.end();
    icons.insert(index, QIcon(pix));
    return icons.value(index);
}

QString orderLegendText(int index)
{
    // These indexes follow the legend positions, not the icon indexes: here 1 is unavailable and 2
    // is critical.
    switch (index) {
    case 0:
        return UVeskConst::SitAvailable;
    case 1:
        return UVeskConst::SitUnavailable;
    case 2:
        return UVeskConst::SitCritical;
    case 3:
        return UVeskConst::SitControlled;
    default:
        return UVeskConst::SitBoughtForShortage;
    }
}

int ShownRow::situationImage(const OrderItem &row, bool sent)
{
    // A sent order shows the envelope on every row, whatever the stock. Otherwise 'A' is
    // available, 'C' is critical, and any other situation is unavailable.
    if (sent)
        return 7;
    if (row.ITP_SITPRO == QLatin1String("A"))
        return 0;
    if (row.ITP_SITPRO == QLatin1String("C"))
        return 1;
    return 2;
}

int ShownRow::controlledImage(const OrderItem &row)
{
    // A blank code, 'SC' or 'NC' gets no picture (-1); any other trimmed code gets the controlled
    // picture.
    const QString s = row.ITP_SIGPOR.trimmed();
    return s.isEmpty() || s == QLatin1String("SC") || s == QLatin1String("NC") ? -1 : 3;
}

int ShownRow::shortageImage(const OrderItem &row)
{
    return row.ITP_COMFAL >= 1 ? 4 : -1;
}

double ShownRow::discountShown(const OrderItem &row, bool sent)
{
    // The discount reads zero on a sent order and on rows whose situation is 'S'.
    return !sent && row.ITP_SITPRO != QLatin1String("S") ? row.ITP_PERDES : 0;
}

// ---------------------------------------------------------------- shared

OrderGridModel::OrderGridModel(TdmPedido &engine, QObject *parent)
    : QAbstractTableModel(parent), m_engine(engine)
{
}

int OrderGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : OrderGridColumnCount;
}

QVariant OrderGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal sections inside the column range are described here; everything else falls
    // back to the base class.
    if (orientation != Qt::Horizontal || section < 0 || section >= OrderGridColumnCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return QString::fromUtf8(kTitles[section]);
    if (role == FieldRole)
        return QString::fromLatin1(kFields[section]);
    return {};
}

QString OrderGridModel::fieldOf(int column)
{
    return column >= 0 && column < OrderGridColumnCount ? QString::fromLatin1(kFields[column]) : QString();
}

QColor OrderGridModel::highlightColour()
{
    // The configured value is parsed like namedColour's '$' form, with red in the low byte, after
    // every '$' is removed. When it is not valid hex, a fixed pale colour is used instead.
    QString t = UVeskConst::HighlightColour;
    t.remove(QLatin1Char('$'));
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok)
        return QColor(0xF0, 0xF8, 0xFF);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

bool OrderGridModel::sent() const
{
    // The status is compared as a string, so any value that sorts at or after "3" counts as sent.
    // Without an order, nothing is sent.
    return m_engine.hasOrder() && m_engine.qryPedido.PED_STATUS >= QLatin1String("3");
}

void OrderGridModel::setPending(int row, int column, const QString &text)
{
    // The previous pending row is remembered so it can be repainted without the old text; only one
    // cell is pending at a time.
    const std::optional<int> before = m_pendingRow;
    m_pendingRow = row;
    m_pendingColumn = column;
    m_pendingText = text;
    // Rows are checked against the current count, because the list may have shrunk since the old
    // row was set.
    if (before && *before != row && *before < rowCount())
        emit dataChanged(index(*before, 0), index(*before, OrderGridColumnCount - 1));
    if (row < rowCount())
        emit dataChanged(index(row, 0), index(row, OrderGridColumnCount - 1));
}

void OrderGridModel::clearPending()
{
    // With nothing pending, no repaint is signalled.
    if (!m_pendingRow)
        return;
    const int row = *m_pendingRow;
    m_pendingRow.reset();
    m_pendingColumn = -1;
    m_pendingText.clear();
    if (row < rowCount())
        emit dataChanged(index(row, 0), index(row, OrderGridColumnCount - 1));
}

QVariant OrderGridModel::cell(const OrderItem &row, int r, int column, int role, bool productGrid,
                              bool editableColumn) const
{
    const bool isSent = sent();
    // The pending text shows only in its own cell; the rest of that row still renders from the
    // item.
    const bool pending = m_pendingRow && *m_pendingRow == r && m_pendingColumn == column;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (pending)
            return m_pendingText;
        switch (column) {
        case ColCode:
            return row.ITP_PRO_CODEXT;
        case ColDescription:
            return row.ITP_PRO_DESCRI;
        case ColListPrice:
            return money(row.ITP_VLRVEN);
        case ColDiscount:
            return money(ShownRow::discountShown(row, isSent));
        case ColST:
            return money(row.ITP_ICMSTV);
        case ColNetPrice:
            return money(row.ITP_VLRLIQ);
        case ColQuantity:
            // A zero quantity shows blank. The quantity is cast to qint64, so 3.0 shows as 3.
            return row.ITP_QTDPED == 0 ? QString() : QString::number(qint64(row.ITP_QTDPED));
        case ColTotal:
            // The line total is net price times quantity, so 12,50 × 3 gives 37,50. A sent order
            // shows 0,00.
            return money(isSent ? 0 : row.ITP_VLRLIQ * row.ITP_QTDPED);
        default:
            return {};
        }
    case Qt::DecorationRole:
        // Image columns get their index through data(), so the subclass resolves the row, and then
        // map it to the cached icon; -1 yields no picture.
        if (column >= ColSituationImage)
            return orderIndicatorIcon(data(index(r, column), ImageIndexRole).toInt());
        return {};
    case ImageIndexRole:
        if (column == ColSituationImage)
            return ShownRow::situationImage(row, isSent);
        if (column == ColControlledImage)
            return ShownRow::controlledImage(row);
        if (column == ColShortageImage)
            return ShownRow::shortageImage(row);
        return -1;
    case Qt::TextAlignmentRole:
        if (column >= ColListPrice && column <= ColTotal)
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
        if (column >= ColSituationImage)
            return QVariant(Qt::AlignCenter);
        return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::ForegroundRole: {
        // Greying differs by grid. The product grid greys products whose situation picture is 2
        // (unavailable); the items grid greys only rows whose situation is 'S'.
        const bool silver = productGrid ? ShownRow::situationImage(row, isSent) == 2 : row.ITP_SITPRO == QLatin1String("S");
        if (silver)
            return QColor(0xC0, 0xC0, 0xC0);
        if (column == ColDescription) {
            // Otherwise only the description takes a colour, from the rule's name in ITP_CORREP,
            // when that name resolves to a valid colour.
            const QColor c = namedColour(row.ITP_CORREP);
            if (c.isValid())
                return c;
        }
        return QColor(Qt::black);
    }
    case Qt::BackgroundRole:
        // Columns not passed as editable get the highlight background, which marks the cells where
        // typing has no effect.
        if (!editableColumn)
            return highlightColour();
        return {};
    case Qt::FontRole:
        // On the product list, rows that already carry a quantity are shown in bold.
        if (productGrid && row.ITP_QTDPED != 0) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case MessageRole:
        return row.ITP_MSGERR;
    case ProductIdRole:
        return row.ITP_PRO_IDENTI;
    case PendingRole:
        return pending;
    case FieldRole:
        return fieldOf(column);
    default:
        return {};
    }
}

// ---------------------------------------------------------------- product list

int ProductGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    const ProductList *list = m_engine.qryItePedCache();
    return list ? int(list->visibleRows().size()) : 0;
}

int ProductGridModel::listIndex(int row) const
{
    const ProductList *list = m_engine.qryItePedCache();
    // A grid row maps to its product-list index through visibleRows; a row out of range, or no
    // cached list, gives -1.
    if (!list || row < 0 || row >= int(list->visibleRows().size()))
        return -1;
    return list->visibleRows()[size_t(row)];
}

int ProductGridModel::rowOfProduct(int productId) const
{
    const ProductList *list = m_engine.qryItePedCache();
    if (!list)
        return -1;
    const int index = list->indexOfProduct(productId);
    if (index < 0)
        return -1;
    const auto &rows = list->visibleRows();
    // Visible rows keep the list's order: a binary search finds the row.
    const auto it = std::lower_bound(rows.begin(), rows.end(), index);
    // With visible rows {2, 5, 9}, the product at list index 5 is grid row 1, while a product at
    // the hidden index 4 gives -1.
    return it != rows.end() && *it == index ? int(it - rows.begin()) : -1;
}

OrderItem ProductGridModel::shown(int row) const
{
    // A one-row cache avoids rebuilding the same row for every role and column the view asks for
    // while painting it. reload and rowChanged invalidate it by setting -1.
    if (row == m_cachedRow)
        return m_cached;
    const int index = listIndex(row);
    if (index < 0)
        return {};
    m_cached = m_engine.ShowListRow(index);
    m_cachedRow = row;
    return m_cached;
}

QVariant ProductGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    // No size hint is given; the view's fixed row heights make one unnecessary.
    if (role == Qt::SizeHintRole)
        return {};
    // Only the quantity column counts as editable here, and no column does when the grid is
    // read-only. This choice drives the highlight background.
    return cell(shown(index.row()), index.row(), index.column(), role, true,
                index.column() == ColQuantity && !m_readOnly);
}

Qt::ItemFlags ProductGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == ColQuantity && !m_readOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

void ProductGridModel::reload()
{
    beginResetModel();
    // The row cache and the pending cell are cleared inside the reset, so the views never see
    // stale text after it.
    m_cachedRow = -1;
    m_pendingRow.reset();
    m_pendingColumn = -1;
    m_pendingText.clear();
    endResetModel();
}

void ProductGridModel::rowChanged(int row)
{
    m_cachedRow = -1;
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, OrderGridColumnCount - 1));
}

// ---------------------------------------------------------------- items

int ItemGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    // While inserting, one extra row after the items shows the item being typed.
    return int(m_engine.qryItePed.size()) + (inserting ? 1 : 0);
}

bool ItemGridModel::isNewRow(int row) const
{
    return inserting && row == int(m_engine.qryItePed.size());
}

const OrderItem *ItemGridModel::item(int row) const
{
    if (row < 0)
        return nullptr;
    if (row < int(m_engine.qryItePed.size()))
        return &m_engine.qryItePed[size_t(row)];
    // That extra row reads the engine's edited item instead of an entry in qryItePed.
    if (isNewRow(row))
        return m_engine.editedItem();
    return nullptr;
}

int ItemGridModel::rowOfProduct(int productId) const
{
    // A linear scan over the saved items only: the first matching item wins, and the row being
    // inserted is never found.
    for (size_t i = 0; i < m_engine.qryItePed.size(); ++i) {
        if (m_engine.qryItePed[i].ITP_PRO_IDENTI == productId)
            return int(i);
    }
    return -1;
}

QVariant ItemGridModel::data(const QModelIndex &index, int role) const
{
    const OrderItem *row = index.isValid() ? item(index.row()) : nullptr;
    if (!row)
        return {};
    // The quantity cell, and the code cell of the new row, are editable unless the grid is
    // read-only.
    const bool editable = !m_readOnly
                          && (index.column() == ColQuantity || (index.column() == ColCode && isNewRow(index.row())));
    // The code column is always passed as editable, so it never gets the highlight background in
    // the items grid.
    return cell(*row, index.row(), index.column(), role, false, editable || index.column() == ColCode);
}

Qt::ItemFlags ItemGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || m_readOnly)
        return f;
    if (index.column() == ColQuantity || (index.column() == ColCode && isNewRow(index.row())))
        f |= Qt::ItemIsEditable;
    return f;
}

void ItemGridModel::reload()
{
    beginResetModel();
    // There is no row cache here, because items are read from the engine on every call; only the
    // pending cell needs clearing.
    m_pendingRow.reset();
    m_pendingColumn = -1;
    m_pendingText.clear();
    endResetModel();
}

void ItemGridModel::rowChanged(int row)
{
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, OrderGridColumnCount - 1));
}

} // namespace vesk
