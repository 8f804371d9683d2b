#pragma once

#include "common/BatchStatement.h"
#include "model/Order.h"
#include "model/OrderItem.h"
#include "model/RowBinding.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vesk {

/// What a row writer does with a row whose key its table already holds.
enum class OnKey {
    Fail,    // the write fails (a plain insert)
    Replace, // the row's other columns are overwritten
    Keep,    // the row in the table stays; nothing is written
};

/// Writes typed rows of one table: the listed columns of each row, bound by
/// `RowBinding` (empty texts and absent links as NULL). The order engine and
/// the order file reader both write orders, items and item discounts
/// through these, so the two write the same columns the same way.
///
/// `write` runs one statement prepared at the first row and bound straight
/// into SQLite where that is safe (`BatchStatement`): for a series of rows.
/// `writeOnce` prepares a statement for the one row and fails as every other
/// statement of the system does (`Sql::exec`): for a single row in a step.
template <class Row>
class RowWriter {
public:
    using Column = typename Row::Column;

    RowWriter(QSqlDatabase db, QString table, std::vector<Column> columns, QStringList key, OnKey onKey)
        : m_db(std::move(db)), m_columns(std::move(columns)),
          m_sql(statement(table, m_columns, key, onKey))
    {
    }

    /// The same with the statement's text made already (`statement`).
    RowWriter(QSqlDatabase db, std::vector<Column> columns, QString sql)
        : m_db(std::move(db)), m_columns(std::move(columns)), m_sql(std::move(sql))
    {
    }

    /// Writes `row`; false when a row of its key was kept (`OnKey::Keep`).
    /// Throws DbError.
    bool write(const Row &row)
    {
        statement().run(RowBinding::values(row, m_columns));
        return statement().changes() > 0;
    }

    /// Whether writeAsStep() is available: one exchange with a server.
    bool stepsInOneExchange() { return statement().stepsInOneExchange(); }

    /// On a server, writes `row` as a step of its own inside the open
    /// transaction (`BatchStatement::runAsStep`): a row that fails is undone
    /// alone. `changes` is 0 when a row of its key was kept.
    BatchStatement::Step writeAsStep(const Row &row)
    {
        return statement().runAsStep(RowBinding::values(row, m_columns));
    }

    /// On a server, writes each of `rows` as a step of its own, the rows
    /// going out together (`BatchStatement::runAsSteps`); one Step per row.
    std::vector<BatchStatement::Step> writeAsSteps(const std::vector<Row> &rows)
    {
        std::vector<QVariantList> values;
        values.reserve(rows.size());
        for (const Row &row : rows)
            values.push_back(RowBinding::values(row, m_columns));
        return statement().runAsSteps(values);
    }

    /// Writes `row` as one of a series whose rows need no answer one by one
    /// (`BatchStatement::queue`): on a server the rows go out together, and
    /// a failed row may throw at a later add() or at finish(). Throws DbError.
    void add(const Row &row) { statement().queue(RowBinding::values(row, m_columns)); }

    /// Waits until every row added is written; throws DbError for the first
    /// that failed.
    void finish()
    {
        if (m_statement)
            m_statement->flush();
    }

    /// Writes `row` with a statement of its own; false when a row of its
    /// key was kept. Throws DbError.
    bool writeOnce(const Row &row) const;

    const QString &sql() const { return m_sql; }

    static QString statement(const QString &table, const std::vector<Column> &cols, const QStringList &key, OnKey onKey)
    {
        QString sql = RowBinding::insertSql(table, cols);
        if (onKey == OnKey::Keep) {
            sql += QStringLiteral(" ON CONFLICT (") + key.join(QStringLiteral(", ")) + QStringLiteral(") DO NOTHING");
        } else if (onKey == OnKey::Replace) {
            QStringList sets;
            for (const auto &c : cols) {
                const QString name = QLatin1String(c.name);
                if (!key.contains(name))
                    sets << name + QStringLiteral(" = excluded.") + name;
            }
            sql += QStringLiteral(" ON CONFLICT (") + key.join(QStringLiteral(", ")) + QStringLiteral(") DO UPDATE SET ")
                + sets.join(QStringLiteral(", "));
        }
        return sql;
    }

private:
    /// The statement, prepared at the first row.
    BatchStatement &statement()
    {
        if (!m_statement)
            m_statement = std::make_unique<BatchStatement>(m_db, m_sql);
        return *m_statement;
    }

    QSqlDatabase m_db;
    std::vector<Column> m_columns;
    QString m_sql;
    std::unique_ptr<BatchStatement> m_statement;
};

/// The writers of the order tables: every column unless `columns` names
/// fewer (a column left out keeps the table's default).
namespace OrderRows {

/// `TPD_PEDIDO`, keyed by the order number.
RowWriter<Order> orders(const QSqlDatabase &db, OnKey onKey, std::vector<Order::Column> columns = Order::columns());
/// `TPD_ITEPED`, keyed by order number and product.
RowWriter<OrderItem> items(const QSqlDatabase &db, OnKey onKey,
                           std::vector<OrderItem::Column> columns = OrderItem::columns());
/// `TPD_ITEMDS`: the discount records of items, always new rows.
RowWriter<ItemDiscount> itemDiscounts(const QSqlDatabase &db);

/// The named columns of `all`, in their order there.
template <class Column>
std::vector<Column> only(const std::vector<Column> &all, const QStringList &names)
{
    std::vector<Column> out;
    for (const Column &c : all)
        if (names.contains(QLatin1String(c.name)))
            out.push_back(c);
    return out;
}

} // namespace OrderRows

} // namespace vesk
