#pragma once

#include "model/OrderItem.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>

#include <optional>

namespace vesk {

class TdmPedido;

/// The columns both grids of the order screen show, in this order.
enum OrderGridColumn {
    ColCode = 0,
    ColDescription,
    ColListPrice,
    ColDiscount,
    ColST,
    ColNetPrice,
    ColQuantity,
    ColTotal,
    ColSituationImage,
    ColControlledImage,
    ColShortageImage,
    OrderGridColumnCount
};

/// Roles the order grids answer besides Qt's own (tests and the painter
/// read the same values).
enum OrderGridRole {
    /// The column's field name ("ITP_QTDPED").
    FieldRole = Qt::UserRole + 20,
    /// The image number of an indicator column; -1 for none.
    ImageIndexRole,
    /// The row's message (`ITP_MSGERR`).
    MessageRole,
    /// The row's product id.
    ProductIdRole,
    /// True when the row holds a quantity typed but not saved yet.
    PendingRole,
};

/// The picture of an indicator number: 0 available, 1 critical stock, 2
/// unavailable, 3 controlled, 4 bought for a shortage, 7 sent.
QIcon orderIndicatorIcon(int index);
/// The legend texts of the pictures 0 to 4, in legend order.
QString orderLegendText(int index);

/// The computed fields of a shown row.
struct ShownRow {
    static int situationImage(const OrderItem &row, bool sent);
    static int controlledImage(const OrderItem &row);
    static int shortageImage(const OrderItem &row);
    static double discountShown(const OrderItem &row, bool sent);
};

/// What both grid models share: column titles, formats and colours.
class OrderGridModel : public QAbstractTableModel {
public:
    OrderGridModel(TdmPedido &engine, QObject *parent);

    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    /// Whether quantities (and codes) may be typed: the order is open and
    /// valid.
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool readOnly() const { return m_readOnly; }

    /// A quantity or code being typed on a row, shown in its cell until it
    /// is saved or dropped.
    void setPending(int row, int column, const QString &text);
    void clearPending();
    std::optional<int> pendingRow() const { return m_pendingRow; }
    QString pendingText() const { return m_pendingText; }
    int pendingColumn() const { return m_pendingColumn; }

    static QString fieldOf(int column);
    static QColor highlightColour();

protected:
    QVariant cell(const OrderItem &row, int r, int column, int role, bool unavailableSilver, bool editableColumn) const;
    bool sent() const;

    TdmPedido &m_engine;
    bool m_readOnly = false;
    std::optional<int> m_pendingRow;
    int m_pendingColumn = -1;
    QString m_pendingText;
};

/// The product list of the typing tab: a view over the engine's typed
/// list (its visible rows). Prices are computed only for the rows the grid
/// asks for, through the engine's price cache.
class ProductGridModel : public OrderGridModel {
public:
    using OrderGridModel::OrderGridModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    /// The list index of a grid row, or -1.
    int listIndex(int row) const;
    /// The grid row of a product, or -1.
    int rowOfProduct(int productId) const;
    /// The row as shown (priced).
    OrderItem shown(int row) const;
    /// The list changed (rebuilt, filtered, searched).
    void reload();
    /// One row's values changed.
    void rowChanged(int row);

private:
    mutable int m_cachedRow = -1;
    mutable OrderItem m_cached;
};

/// The order's items, with the item being inserted (when there is one) as
/// the last row.
class ItemGridModel : public OrderGridModel {
public:
    using OrderGridModel::OrderGridModel;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    /// The item of a row (the edited copy for the row being inserted).
    const OrderItem *item(int row) const;
    /// Whether the row is the item being inserted.
    bool isNewRow(int row) const;
    int rowOfProduct(int productId) const;
    void reload();
    void rowChanged(int row);

    /// Set while the engine holds a new item not yet posted.
    bool inserting = false;
};

} // namespace vesk
