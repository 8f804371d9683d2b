/*
 * Configures a table view for the order screen's grids: fixed column widths and row heights,
 * single-cell selection, no in-place editing, and moves of the current cell that check the row
 * first.
 */
#include "OrderGridView.h"

#include "OrderGrids.h"

#include <QAbstractItemModel>
#include <QHeaderView>

namespace vesk {

OrderGridView::OrderGridView(const QString &name, QAbstractItemModel *model, QWidget *parent) : QTableView(parent)
{
    setObjectName(name);
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers); // typing goes through the screen's keys
    setWordWrap(false);
    setAlternatingRowColors(false);
    setGridStyle(Qt::SolidLine);
    setStyleSheet(QStringLiteral("QTableView { gridline-color: #a0a0a0; color: black; }"
                                 "QHeaderView::section { background-color: palette(button); }"));
    // Fixed row heights: a grid over the whole catalogue never measures rows.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setVisible(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The 36-pixel header leaves room for the two-line column titles.
    horizontalHeader()->setFixedHeight(36);
    // One width per column, in OrderGridColumn order; the last three narrow columns hold the
    // 16-pixel indicator pictures.
    const int widths[OrderGridColumnCount] = {70, 330, 85, 55, 75, 90, 60, 110, 24, 24, 24};
    for (int c = 0; c < OrderGridColumnCount; ++c)
        setColumnWidth(c, widths[c]);
}

bool OrderGridView::goTo(int row, int column)
{
    if (row < 0 || row >= model()->rowCount())
        return false;
    setCurrentIndex(model()->index(row, column));
    return true;
}

bool OrderGridView::goToLast(int column)
{
    // On an empty grid this asks for row -1, so goTo returns false and the current cell stays
    // where it is.
    return goTo(model()->rowCount() - 1, column);
}

} // namespace vesk
