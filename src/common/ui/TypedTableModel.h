#pragma once

#include "DataSet.h"
#include "TableColumn.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>

#include <functional>
#include <vector>

namespace vesk {

/// A column of a typed grid: how to read a value from a row and, for
/// editable columns, how to write it back.
template <class Row>
struct TypedColumn {
    TableColumn column;
    std::function<QVariant(const Row &)> get;
    std::function<void(Row &, const QVariant &)> set; // empty: read-only
};

/// The grid model for typed rows (an engine's structs): the screen lists the
/// columns once with their getters and setters, and the engine's vectors
/// show in grids without per-screen model code. Edits are kept apart until
/// post(), which hands each changed row to the screen's saver.
template <class Row>
class TypedTableModel : public QAbstractTableModel, public DataSet {
public:
    using Loader = std::function<std::vector<Row>()>;
    using Saver = std::function<void(const Row &row, const Row &original)>;
    using KeyOf = std::function<QVariant(const Row &)>;

    explicit TypedTableModel(QList<TypedColumn<Row>> columns, QObject *parent = nullptr)
        : QAbstractTableModel(parent), m_columns(std::move(columns))
    {
    }

    void setLoader(Loader loader) { m_loader = std::move(loader); }
    void setSaver(Saver saver) { m_saver = std::move(saver); }
    void setKey(KeyOf key) { m_key = std::move(key); }

    void setRows(std::vector<Row> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        m_original.clear();
        endResetModel();
    }
    const std::vector<Row> &rows() const { return m_rows; }
    const Row &row(int r) const { return m_rows.at(std::size_t(r)); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_rows.size());
    }
    int columnCount(const QModelIndex &parent = QModelIndex()) const override
    {
        return parent.isValid() ? 0 : int(m_columns.size());
    }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override
    {
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return QVariant();
        const TypedColumn<Row> &c = m_columns.at(index.column());
        switch (role) {
        case Qt::DisplayRole:
            return c.column.format(c.get(m_rows.at(std::size_t(index.row()))));
        case Qt::EditRole:
        case RawValueRole:
            return c.get(m_rows.at(std::size_t(index.row())));
        case Qt::TextAlignmentRole:
            return QVariant(c.column.alignment);
        case PickListRole:
            return c.column.pickList;
        default:
            return QVariant();
        }
    }

    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override
    {
        if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
            return false;
        Row &r = m_rows.at(std::size_t(index.row()));
        if (!m_original.contains(index.row()))
            m_original.insert(index.row(), r);
        m_columns.at(index.column()).set(r, value);
        emit dataChanged(index, index);
        return true;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < m_columns.size())
            return m_columns.at(section).column.caption;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        Qt::ItemFlags f = QAbstractTableModel::flags(index);
        if (index.isValid() && m_columns.at(index.column()).column.editable && m_columns.at(index.column()).set)
            f |= Qt::ItemIsEditable;
        return f;
    }

    bool isModified() const override { return !m_original.isEmpty(); }
    void post() override
    {
        if (!m_saver) {
            m_original.clear();
            return;
        }
        // A row leaves the pending ones as soon as it is saved, so a failure
        // further on leaves only the unsaved rows to cancel.
        while (!m_original.isEmpty()) {
            const auto it = m_original.cbegin();
            m_saver(m_rows.at(std::size_t(it.key())), it.value());
            m_original.erase(it);
        }
    }
    void cancel() override
    {
        for (auto it = m_original.cbegin(); it != m_original.cend(); ++it) {
            m_rows.at(std::size_t(it.key())) = it.value();
            emit dataChanged(index(it.key(), 0), index(it.key(), columnCount() - 1));
        }
        m_original.clear();
    }
    void refresh() override
    {
        if (m_loader)
            setRows(m_loader());
    }
    int recordCount() const override { return int(m_rows.size()); }
    QVariant keyOf(int r) const override
    {
        if (r < 0 || r >= recordCount() || !m_key)
            return QVariant();
        return m_key(m_rows.at(std::size_t(r)));
    }
    int rowOf(const QVariant &key) const override
    {
        if (!m_key)
            return -1;
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            if (m_key(m_rows[r]) == key)
                return int(r);
        }
        return -1;
    }

private:
    QList<TypedColumn<Row>> m_columns;
    std::vector<Row> m_rows;
    QMap<int, Row> m_original;
    Loader m_loader;
    Saver m_saver;
    KeyOf m_key;
};

} // namespace vesk
