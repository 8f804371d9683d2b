/*
 * Supplies the writers of the three order tables and the single-statement write path. `writeOnce`
 * binds a row through `RowBinding` and runs it with `Sql::execCount`. The `OrderRows` factories
 * name each table and its key, and they reuse full-row statement texts that are built once. The
 * explicit instantiations emit `writeOnce` for the three row types.
 */
#include "OrderRows.h"

#include "common/Sql.h"

#include <QSqlQuery>

namespace vesk {

template <class Row>
bool RowWriter<Row>::writeOnce(const Row &row) const
{
    // With OnKey::Keep, a row whose key exists changes nothing, so the count is 0 and the result
    // is false.
    return Sql::execCount(m_db, m_sql, RowBinding::values(row, m_columns)) > 0;
}

template class RowWriter<Order>;
template class RowWriter<OrderItem>;
template class RowWriter<ItemDiscount>;

namespace OrderRows {

namespace {

// The statements of whole rows are made once: the engine writes single rows
// often.
template <class Row>
RowWriter<Row> writer(const QSqlDatabase &db, const QString &table, std::vector<typename Row::Column> columns,
                      const QStringList &key, OnKey onKey)
{
    // Only a list as long as the full table uses the cached texts. A narrower list builds its
    // statement on each call.
    if (columns.size() == Row::columns().size()) {
        // There is one array per Row type, built on the first full-list call with that call's
        // table and key. This holds because each Row type is written to only one table by the
        // factories below. The array is indexed in the enum's order: Fail, Replace, Keep.
        static const QString statements[] = {
            RowWriter<Row>::statement(table, Row::columns(), key, OnKey::Fail),
            RowWriter<Row>::statement(table, Row::columns(), key, OnKey::Replace),
            RowWriter<Row>::statement(table, Row::columns(), key, OnKey::Keep),
        };
        return RowWriter<Row>(db, std::move(columns), statements[int(onKey)]);
    }
    return RowWriter<Row>(db, table, std::move(columns), key, onKey);
}

} // namespace

RowWriter<Order> orders(const QSqlDatabase &db, OnKey onKey, std::vector<Order::Column> columns)
{
    return writer<Order>(db, QStringLiteral("TPD_PEDIDO"), std::move(columns), {QStringLiteral("PED_PEDPAL")}, onKey);
}

RowWriter<OrderItem> items(const QSqlDatabase &db, OnKey onKey, std::vector<OrderItem::Column> columns)
{
    return writer<OrderItem>(db, QStringLiteral("TPD_ITEPED"), std::move(columns),
                             {QStringLiteral("ITP_PED_PEDPAL"), QStringLiteral("ITP_PRO_IDENTI")}, onKey);
}

RowWriter<ItemDiscount> itemDiscounts(const QSqlDatabase &db)
{
    // An empty key list is enough because Fail adds no ON CONFLICT clause; each row is a plain
    // insert.
    return writer<ItemDiscount>(db, QStringLiteral("TPD_ITEMDS"), ItemDiscount::columns(), {}, OnKey::Fail);
}

} // namespace OrderRows

} // namespace vesk
