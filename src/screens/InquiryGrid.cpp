/*
 * Builds table views over a record model that can name the field behind each column, ask a styling
 * callback for cell colours, fonts, icons and tips, break header titles at "~" and refuse editing.
 * makeGrid creates a single-row-select grid whose header is tall enough for two-line titles. The
 * sizing helpers then set column widths from character counts or contents. The remaining functions
 * track and clamp the selected row, give the grid colours and format money and dates as Brazilian
 * Portuguese text.
 */
#include "InquiryGrid.h"

#include "common/DbDateTime.h"
#include "database/UVeskConst.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLocale>
#include <QPalette>

namespace vesk {

GridModel::GridModel(QObject *parent)
    : RecordTableModel(parent)
{
}

// Without configured columns, the model's field list is read by position. An index out of range
// gives an empty name.
QString GridModel::fieldAt(int column) const
{
    if (columns().isEmpty())
        return column >= 0 && column < fields().size() ? fields().at(column) : QString();
    return column >= 0 && column < columns().size() ? columns().at(column).field : QString();
}

// The match ignores case and returns -1 when no column shows that field.
int GridModel::columnOf(const QString &field) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (fieldAt(c).compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

// Reads the whole field list, not the configured columns, for every row.
QList<QVariantList> GridModel::allRows() const
{
    QList<QVariantList> rows;
    for (int r = 0; r < rowCount(); ++r) {
        QVariantList row;
        for (const QString &f : fields())
            row << value(r, f);
        rows << row;
    }
    return rows;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    // The styler is asked only for these five roles. If it returns an invalid value, the base
    // model answers instead.
    if (m_styler && index.isValid()
        && (role == Qt::BackgroundRole || role == Qt::ForegroundRole || role == Qt::FontRole || role == Qt::DecorationRole
            || role == Qt::ToolTipRole)) {
        const QVariant v = m_styler(index.row(), fieldAt(index.column()), role);
        if (v.isValid())
            return v;
    }
    return RecordTableModel::data(index, role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return RecordTableModel::headerData(section, orientation, role).toString().replace(QLatin1Char('~'), QLatin1Char('\n'));
    if (orientation == Qt::Horizontal && role == Qt::FontRole) {
        QFont f = QApplication::font();
        f.setBold(true);
        return f;
    }
    return RecordTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    return m_editable ? RecordTableModel::flags(index) : RecordTableModel::flags(index) & ~Qt::ItemIsEditable;
}

QTableView *makeGrid(QWidget *parent, const QString &name, QAbstractItemModel *model)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(name);
    grid->setModel(model);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Leaves room for two title lines, as produced by the "~" breaks.
    grid->horizontalHeader()->setMinimumHeight(2 * grid->fontMetrics().height() + 8);
    grid->horizontalHeader()->setStretchLastSection(false);
    grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: gray; } "
                                       "QHeaderView::section { background-color: palette(button); color: black; }"));
    return grid;
}

void setWidthsInChars(QTableView *grid, const QList<int> &chars)
{
    // A character is a digit's width; a column is never narrower than
    // the longest line of its bold title.
    const int digit = grid->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    QFont bold = grid->font();
    bold.setBold(true);
    const QFontMetrics titleMetrics(bold);
    for (int c = 0; c < chars.size() && c < grid->model()->columnCount(); ++c) {
        int title = 0;
        const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
        for (const QString &line : caption.split(QLatin1Char('\n')))
            title = qMax(title, titleMetrics.horizontalAdvance(line));
        // With a digit 7 px wide, 10 characters give 70 px. A widest title line of 85 px wins, and
        // the 14 px margin makes 99. Only columns present in both the list and the model are set.
        grid->setColumnWidth(c, qMax(chars.at(c) * digit, title) + 14);
    }
}

void fitToContents(QTableView *grid)
{
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        if (grid->isColumnHidden(c))
            continue;
        const int before = grid->columnWidth(c);
        grid->resizeColumnToContents(c);
        // Columns only grow: content narrower than the current width keeps that width.
        grid->setColumnWidth(c, qMax(before, grid->columnWidth(c)));
    }
}

int currentRow(const QTableView *grid)
{
    const QModelIndex i = grid->currentIndex();
    return i.isValid() ? i.row() : -1;
}

void selectRow(QTableView *grid, int row)
{
    const int n = grid->model()->rowCount();
    if (n == 0) {
        grid->setCurrentIndex(QModelIndex());
        return;
    }
    // Out-of-range rows are clamped, so -1 selects row 0 and 9 selects row 4 of five. An empty
    // model clears the current index instead.
    grid->selectRow(qBound(0, row, n - 1));
}

QColor stateCellColour()
{
    return QColor(0xDE, 0xE3, 0xFA); // $00FAE3DE: blue FA, green E3, red DE
}

QColor highlightColour()
{
    // $00BBGGRR as the settings keep it.
    QString t = UVeskConst::HighlightColour;
    t.remove(QLatin1Char('$'));
    bool ok = false;
    const uint v = t.toUInt(&ok, 16);
    if (!ok)
        return QColor(0xF0, 0xF8, 0xFF);
    // "$000000FF" gives red 255, green 0 and blue 0. Text that is not hexadecimal gives the fixed
    // colour above.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

QString money(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    // Two decimals in Brazilian format, so 1234.5 gives "1.234,50". A null or invalid value gives
    // empty text.
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value.toDouble(), 'f', 2);
}

QString dateTimeText(const QVariant &value)
{
    const QDateTime dt = DbDateTime::fromValue(value);
    // A value that DbDateTime cannot turn into a valid date-time shows as empty text.
    return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

QString dateText(const QVariant &value)
{
    const QDateTime dt = DbDateTime::fromValue(value);
    return dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

} // namespace vesk
