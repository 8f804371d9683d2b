#pragma once

#include "DataSet.h"
#include "TableColumn.h"

#include <QAbstractTableModel>
#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QVariantList>

#include <functional>

class QSqlQuery;

namespace vesk {

/// The grid model for query results: rows of values by field name, columns
/// chosen and captioned by the screen, with edits kept apart until post()
/// (so TfrmBase can ask before losing them). Either load it from a query
/// (setQuery + refresh, rerun by RefreshKeepPosition) or fill it with
/// setRecords. Saving is the screen's: it gives a poster that writes one
/// changed row, binding its values.
class RecordTableModel : public QAbstractTableModel, public DataSet {
    Q_OBJECT
public:
    /// Writes one changed row; `fields` name the values of both lists.
    using Poster = std::function<void(const QStringList &fields, const QVariantList &values, const QVariantList &original)>;

    explicit RecordTableModel(QObject *parent = nullptr);

    /// The columns shown; without any, every field of the result is shown
    /// under its own name.
    void setColumns(QList<TableColumn> columns);
    const QList<TableColumn> &columns() const { return m_columns; }
    /// The statement behind refresh(); values are bound in order.
    void setQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {});
    /// Loads rows from a query already run.
    void load(QSqlQuery &query);
    void setRecords(const QStringList &fields, const QList<QVariantList> &rows);
    /// The field that identifies a row (default: the first field).
    void setKeyField(const QString &field) { m_keyField = field; }
    void setPoster(Poster poster) { m_poster = std::move(poster); }

    const QStringList &fields() const { return m_fields; }
    int fieldIndex(const QString &field) const;
    QVariant value(int row, const QString &field) const;
    bool setValue(int row, const QString &field, const QVariant &value);
    /// First row whose field equals `value`, or -1.
    int find(const QString &field, const QVariant &value) const;

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // DataSet
    bool isModified() const override { return !m_original.isEmpty(); }
    void post() override;
    void cancel() override;
    void refresh() override;
    int recordCount() const override { return int(m_rows.size()); }
    QVariant keyOf(int row) const override;
    int rowOf(const QVariant &key) const override;

private:
    int fieldOfColumn(int column) const;

    QList<TableColumn> m_columns;
    QStringList m_fields;
    QList<QVariantList> m_rows;
    QMap<int, QVariantList> m_original; // row -> values before the edit
    QString m_keyField;
    QSqlDatabase m_db;
    QString m_sql;
    QVariantList m_values;
    Poster m_poster;
};

} // namespace vesk
