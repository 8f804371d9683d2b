#pragma once

#include "model/Order.h"
#include "model/OrderItem.h"
#include "orders/RunningTotals.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace vesk {

/// The order tables as the engine reads and writes them: an order row, its
/// items and their discount records, by order number. Every write runs in
/// the caller's transaction; nothing here keeps state between calls.
class OrderStore {
public:
    explicit OrderStore(QSqlDatabase db) : m_db(std::move(db)) {}

    std::optional<Order> order(const QString &number) const;
    /// The order's items by product.
    std::vector<OrderItem> items(const QString &number) const;
    /// The discount records of the order's items, by product and sequence.
    std::vector<ItemDiscount> discounts(const QString &number) const;

    /// Inserts the order row or replaces the one of its number.
    void writeOrder(const Order &order);
    /// Writes the order's totals into its row and into `order`.
    void writeTotals(Order &order, const RunningTotals &totals);
    /// Inserts the item or replaces the one of its product; an item holding
    /// a value that is not a number is refused (VeskError).
    void writeItem(const OrderItem &item);
    /// Replaces the discount records of one item with those of `all` for
    /// that product.
    void writeItemDiscounts(const QString &number, int productId, const std::vector<ItemDiscount> &all);
    /// Replaces every item of the order and their discount records: one
    /// statement per table for the whole set.
    void replaceItems(const QString &number, const std::vector<OrderItem> &items,
                      const std::vector<ItemDiscount> &discounts);
    /// Deletes the order with its items and their discount records.
    void deleteOrder(const QString &number);

private:
    static void checkValues(const OrderItem &item);

    QSqlDatabase m_db;
};

} // namespace vesk
