#pragma once

#include "common/ui/RecordTableModel.h"

#include <QColor>
#include <QList>
#include <QTableView>

#include <functional>

namespace vesk {

/// The read-only grid model of the inquiry screens: a query's rows with
/// captions whose "~" breaks the title line, and a styler that colours
/// cells (background, text colour, font, icon) by row.
class GridModel : public RecordTableModel {
    Q_OBJECT
public:
    using Styler = std::function<QVariant(int row, const QString &field, int role)>;

    explicit GridModel(QObject *parent = nullptr);
    void setStyler(Styler styler) { m_styler = std::move(styler); }
    /// Lets the columns marked editable take input (grids are read-only
    /// otherwise).
    void setEditable(bool editable) { m_editable = editable; }

    /// The field shown in a column.
    QString fieldAt(int column) const;
    int columnOf(const QString &field) const;
    /// The rows and fields, for the spreadsheet export.
    QList<QVariantList> allRows() const;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    Styler m_styler;
    bool m_editable = false;
};

/// A whole-row, single-selection, read-only grid over `model`, with bold
/// two-line titles on the button-face colour.
QTableView *makeGrid(QWidget *parent, const QString &name, QAbstractItemModel *model);
/// Widens the columns whose contents do not fit.
void fitToContents(QTableView *grid);
/// Column widths given in characters of the grid's font.
void setWidthsInChars(QTableView *grid, const QList<int> &chars);
/// The grid's current row, or -1.
int currentRow(const QTableView *grid);
/// Moves the grid to a row (clamped), or clears the selection when empty.
void selectRow(QTableView *grid, int row);

/// Background of the state cells and of the returns grids ($00FAE3DE).
QColor stateCellColour();
/// The grids' highlight background (`HighlightColour`).
QColor highlightColour();

/// Brazilian money text "###,###,##0.00"; empty for null.
QString money(const QVariant &value);
/// "dd/mm/yyyy hh:nn" of a stored date-time; empty for null.
QString dateTimeText(const QVariant &value);
/// "dd/mm/yyyy" of a stored date-time; empty for null.
QString dateText(const QVariant &value);

} // namespace vesk
