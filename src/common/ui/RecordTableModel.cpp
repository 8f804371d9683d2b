/*
 * Holds query results as rows of QVariants in field order and shows them through the screen's
 * TableColumn list, or every field under its own name when no columns are set. Edits go through
 * setValue, which keeps a copy of each changed row as it was before its first edit in m_original.
 * post hands those rows to the poster, and cancel writes the kept copies back. Every reload
 * through refresh, load or setRecords resets the model and drops pending edits.
 */
#include "RecordTableModel.h"

#include "common/Sql.h"

#include <QLocale>
#include <QSqlQuery>
#include <QSqlRecord>

namespace vesk {

QString TableColumn::format(const QVariant &value) const
{
    if (display)
        return display(value);
    if (value.isNull())
        return QString();
    // A set display function wins even for null. Otherwise, with decimals 2, the value 3.5 shows
    // two decimals in the default locale's format.
    if (decimals >= 0)
        return QLocale().toString(value.toDouble(), 'f', decimals);
    return value.toString();
}

RecordTableModel::RecordTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void RecordTableModel::setColumns(QList<TableColumn> columns)
{
    beginResetModel();
    m_columns = std::move(columns);
    endResetModel();
}

void RecordTableModel::setQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &values)
{
    m_db = db;
    m_sql = sql;
    m_values = values;
}

void RecordTableModel::refresh()
{
    // Without a statement, the rows already held stay as they are.
    if (m_sql.isEmpty())
        return;
    QSqlQuery q = Sql::exec(m_db, m_sql, m_values);
    load(q);
}

void RecordTableModel::load(QSqlQuery &query)
{
    QStringList fields;
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i)
        fields << rec.fieldName(i);
    QList<QVariantList> rows;
    while (query.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int i = 0; i < fields.size(); ++i)
            row << query.value(i);
        rows << row;
    }
    setRecords(fields, rows);
}

void RecordTableModel::setRecords(const QStringList &fields, const QList<QVariantList> &rows)
{
    beginResetModel();
    m_fields = fields;
    m_rows = rows;
    // New rows make the kept originals meaningless, so unposted edits are dropped here.
    m_original.clear();
    endResetModel();
}

int RecordTableModel::fieldIndex(const QString &field) const
{
    for (int i = 0; i < m_fields.size(); ++i) {
        // Names match without regard to case, and the first match wins.
        if (m_fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant RecordTableModel::value(int row, const QString &field) const
{
    const int f = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || f < 0)
        return QVariant();
    return m_rows.at(row).at(f);
}

bool RecordTableModel::setValue(int row, const QString &field, const QVariant &value)
{
    const int f = fieldIndex(field);
    if (row < 0 || row >= m_rows.size() || f < 0)
        return false;
    // Writing the value a field already holds neither marks the row changed nor emits a signal.
    if (m_rows.at(row).at(f) == value)
        return true;
    // Only the first edit of a row keeps a copy, so the copy stays the row as loaded. Setting a
    // value back by hand still leaves the row pending.
    if (!m_original.contains(row))
        m_original.insert(row, m_rows.at(row));
    m_rows[row][f] = value;
    // A field may be shown by several columns or by none.
    for (int c = 0; c < columnCount(); ++c) {
        if (fieldOfColumn(c) == f)
            emit dataChanged(index(row, c), index(row, c));
    }
    return true;
}

int RecordTableModel::find(const QString &field, const QVariant &value) const
{
    const int f = fieldIndex(field);
    if (f < 0)
        return -1;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows.at(r).at(f) == value)
            return r;
    }
    return -1;
}

int RecordTableModel::fieldOfColumn(int column) const
{
    // Without chosen columns, a column's number is its field's number.
    if (m_columns.isEmpty())
        return column;
    if (column < 0 || column >= m_columns.size())
        return -1;
    // A column naming no field of the result gives -1 and shows as empty.
    return fieldIndex(m_columns.at(column).field);
}

int RecordTableModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordTableModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return m_columns.isEmpty() ? int(m_fields.size()) : int(m_columns.size());
}

QVariant RecordTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const int f = fieldOfColumn(index.column());
    const QVariant v = f >= 0 ? m_rows.at(index.row()).at(f) : QVariant();
    const TableColumn *col = m_columns.isEmpty() ? nullptr : &m_columns.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return col ? col->format(v) : v.toString();
    case Qt::EditRole:
    case RawValueRole:
        return v;
    case Qt::TextAlignmentRole:
        return col ? QVariant(col->alignment) : QVariant();
    case PickListRole:
        return col ? QVariant(col->pickList) : QVariant();
    default:
        return QVariant();
    }
}

bool RecordTableModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Only chosen columns marked editable pass, so a model with no columns is read-only.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int f = fieldOfColumn(index.column());
    return f >= 0 && setValue(index.row(), m_fields.at(f), value);
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (!m_columns.isEmpty())
        return section < m_columns.size() ? m_columns.at(section).caption : QString();
    return section < m_fields.size() ? m_fields.at(section) : QString();
}

Qt::ItemFlags RecordTableModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && !m_columns.isEmpty() && m_columns.at(index.column()).editable)
        f |= Qt::ItemIsEditable;
    return f;
}

void RecordTableModel::post()
{
    if (m_original.isEmpty())
        return;
    if (!m_poster) {
        // Without a poster the edits stay in the rows but are no longer pending, so isModified
        // turns false.
        m_original.clear();
        return;
    }
    // A row leaves the pending ones as soon as it is saved, so a failure
    // further on leaves only the unsaved rows to cancel.
    while (!m_original.isEmpty()) {
        // The map is ordered, so rows are saved from the lowest row number up.
        const auto it = m_original.cbegin();
        m_poster(m_fields, m_rows.at(it.key()), it.value());
        m_original.erase(it);
    }
}

void RecordTableModel::cancel()
{
    for (auto it = m_original.cbegin(); it != m_original.cend(); ++it) {
        m_rows[it.key()] = it.value();
        // The whole row is signalled, since any of its fields may have been edited.
        emit dataChanged(index(it.key(), 0), index(it.key(), columnCount() - 1));
    }
    m_original.clear();
}

QVariant RecordTableModel::keyOf(int row) const
{
    if (row < 0 || row >= m_rows.size() || m_fields.isEmpty())
        return QVariant();
    // Without a key field the first field is the key. A named key field missing from the result
    // gives an invalid key.
    const int f = m_keyField.isEmpty() ? 0 : fieldIndex(m_keyField);
    return f >= 0 ? m_rows.at(row).at(f) : QVariant();
}

int RecordTableModel::rowOf(const QVariant &key) const
{
    if (m_fields.isEmpty())
        return -1;
    // Keys compare as QVariants, so the first row with an equal key wins.
    return find(m_keyField.isEmpty() ? m_fields.first() : m_keyField, key);
}

} // namespace vesk
