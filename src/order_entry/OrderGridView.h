#pragma once

#include <QTableView>

class QAbstractItemModel;

namespace vesk {

/// One of the order screen's two grids (items, products): the columns of
/// OrderGridColumn at fixed widths, fixed row heights, one cell selected at
/// a time. Typing never edits a cell directly: the screen's keys do.
class OrderGridView : public QTableView {
    Q_OBJECT
public:
    OrderGridView(const QString &name, QAbstractItemModel *model, QWidget *parent = nullptr);

    /// Puts the current cell on `row`, `column`; false (and nothing moves)
    /// when the grid has no such row.
    bool goTo(int row, int column);
    /// The first row, when there is one.
    bool goToFirst(int column) { return goTo(0, column); }
    /// The last row, when there is one.
    bool goToLast(int column);
};

} // namespace vesk
