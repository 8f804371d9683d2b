#pragma once

#include "model/OrderItem.h"
#include "rules/CommercialRules.h"

#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace vesk {

class Interaction;
class TdmPedido;
class TGlobal;

/// How an item reaches `PostItem`.
enum class PostOrigin {
    Typed,     // typed on the screen or put in by an operation
    FlexEntry, // confirmed on the flex screen: no warning about its quantity
};

/// The item being inserted or changed in the engine's current order: its
/// field handlers, the rules before posting, and the write of each change
/// (through the engine, which keeps the order's rows). The engine forwards
/// its members of the same names here.
class ItemEditor {
public:
    ItemEditor(TdmPedido &engine, QSqlDatabase db, TGlobal &global, Interaction &ui);
    ItemEditor(const ItemEditor &) = delete;
    ItemEditor &operator=(const ItemEditor &) = delete;

    /// Starts a new item; false when the order refuses item changes.
    bool InsertItem();
    /// Starts editing the item of a product.
    bool EditItem(int productId);
    /// The item being inserted or edited, or null.
    OrderItem *editedItem() { return m_edit ? &m_edit->row : nullptr; }
    /// Field handlers; each returns false when the change was undone.
    bool SetItemCode(const QString &code);
    /// Why the last SetItemCode dropped its code when pricing refused it
    /// (an unknown product, no price); empty otherwise.
    const QString &codeRefusal() const { return m_codeRefusal; }
    bool SetItemQuantity(double quantity);
    bool SetItemFlexField(const QString &column, double value);
    /// Runs the rules before posting and writes the item; false when refused.
    bool PostItem(PostOrigin origin);
    void CancelItem();
    bool DeleteItem(int productId);
    /// Deletes every item of the current order in one transaction; the
    /// questions about items bought from the shortage list come first.
    bool DeleteAllItems();
    /// Product of the item the cursor was moved to by a duplicate code.
    int locatedProduct() const { return m_locatedProduct; }
    /// Turns a quantity typed beside a product-list row into an item; false
    /// when refused (the row then gets its previous quantity back).
    bool PostListQuantity(OrderItem &row);
    /// Prices the item being edited again, keeping its discount records.
    void repriceEdit();

private:
    struct ItemEdit {
        OrderItem row;
        bool inserting = false;
        DiscountMemory memory;
        bool priced = false;
    };

    bool applyMaximumQuantity(OrderItem &row, PostOrigin origin);
    void commitEdit();

    TdmPedido &m_engine;
    QSqlDatabase m_db;
    TGlobal &m_global;
    Interaction &m_ui;
    std::optional<ItemEdit> m_edit;
    int m_locatedProduct = 0;
    QString m_codeRefusal;
};

} // namespace vesk
