#pragma once

#include "database/UGlobal.h"
#include "model/Order.h"
#include "model/OrderErrors.h"
#include "model/OrderItem.h"
#include "orders/RunningTotals.h"
#include "rules/CommercialRules.h"
#include "rules/ItemPricing.h"
#include "rules/ReferenceData.h"
#include "rules/StoreData.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace vesk {

class Interaction;

/// A row of the store's shortage list (`TPD_FALTAS`).
struct ShortageRow {
    int FAL_PRO_IDENTI = 0;
    QString FAL_PRO_CODEXT;
    double FAL_QTDFAL = 0;
};

/// The order engine: keeps one order current and owns everything that
/// changes an order and its items. Orders, items and discount records are
/// typed rows loaded and saved explicitly; each logical step is written in
/// one database transaction, and a failed step leaves the database and the
/// engine's rows as they were before it.
///
/// The engine speaks to the user only through `Interaction`, and only while
/// `Interactive` is set.
class TdmPedido {
public:
    TdmPedido(QSqlDatabase db, TGlobal &global, Interaction &ui,
              std::unique_ptr<CommercialRules> rules = nullptr);
    ~TdmPedido();
    TdmPedido(const TdmPedido &) = delete;
    TdmPedido &operator=(const TdmPedido &) = delete;

    // ---- Working state of the current order (OrderContext) ----
    int CurrentUnitId = 0;
    int CurrentPaymentTermId = 0;
    QString CurrentOrderType;
    double CurrentAdjustPercent = 0;
    QString CurrentValid;
    QString OrderMode;
    bool Interactive = false;
    bool BatchMode = false;
    /// The database's reason when the last item could not be written (a
    /// lock held too long, a full disk), as opposed to an item the rules
    /// refused; callers that must save all or nothing read it.
    QString LastWriteError;
    bool AutoClosing = false;
    bool ProductListSync = true;
    RunningTotals totals;
    ItemContribution ItemBefore;
    /// Set by the order screen when its last action was the flex dialog.
    bool LastActionFlex = false;

    // ---- Cursors ----
    bool hasOrder() const { return m_hasOrder; }
    Order qryPedido;                    // the current order
    std::vector<OrderItem> qryItePed;   // its items
    std::vector<ItemDiscount> qryIteMds; // its items' discount records
    StoreData qryClient;                // its store, units and permits
    std::vector<ShortageRow> qryFaltas; // its store's shortage list

    const OrderItem *findItem(int productId) const;
    const std::vector<OrderTypeRow> &qryTipPed() const { return m_ref->orderTypes; }
    const std::vector<PaymentTermRow> &qryConPgt() const { return m_ref->paymentTerms; }

    // ---- Reference data ----
    /// (Re)loads the commercial reference tables into a new snapshot.
    void LoadReferenceData(bool force = false);
    const ReferenceData &reference() const { return *m_ref; }
    std::shared_ptr<const ReferenceData> snapshot() const { return m_ref; }
    const CommercialRules &rules() const { return *m_rules; }

    // ---- Order lifecycle ----
    QString NextOrderNumber();
    void CreateOrder(int storeId);
    void OpenOrder(const QString &number, bool reopen);
    void SaveOrDiscardOrder();
    void DeleteOrder(const QString &number);
    void CheckHeader(bool complete);
    void ApplyHeader(int unitId, const QString &orderType, int paymentTermId, bool saveAsDefault);
    void SaveStoreDefaults(int unitId, const QString &orderType, int paymentTermId);
    /// The payment terms a unit and order type would allow, without
    /// applying them.
    std::vector<PaymentTermRow> ProbePaymentTerms(int unitId, const QString &orderType);
    /// Returns the closing report ("Itens transferidos com sucesso." and
    /// the others), or empty when the transfer stopped early.
    QString TransferItems(const QString &source, const QString &target, bool deleteSource);
    bool IsOrderLocked() const { return qryPedido.IsOrderLocked(); }
    bool IsOrderSent() const { return qryPedido.IsOrderSent(); }
    /// Copies the configured store and product columns into the order and,
    /// when given, the item.
    void CopyConfiguredFields(OrderItem *item = nullptr, int productId = 0);

    // ---- Saving the order row, totals and repricing ----
    /// The order-row save rules, then the write when the order has items.
    void PostOrder();
    void RefreshTotals(bool post);
    void RecalculateOrder();

    // ---- Items ----
    /// Starts a new item; false when the order refuses item changes.
    bool InsertItem();
    /// Starts editing the item of a product.
    bool EditItem(int productId);
    /// The item being inserted or edited, or null.
    OrderItem *editedItem() { return m_edit ? &m_edit->row : nullptr; }
    /// Field handlers; each returns false when the change was undone.
    bool SetItemCode(const QString &code);
    bool SetItemQuantity(double quantity);
    bool SetItemFlexField(const QString &column, double value);
    /// Runs the rules before posting and writes the item; false when refused.
    bool PostItem();
    void CancelItem();
    bool DeleteItem(int productId);
    /// Product of the item the cursor was moved to by a duplicate code.
    int locatedProduct() const { return m_locatedProduct; }

    /// Turns a quantity typed beside a product-list row into an item; false
    /// when refused (the row then gets its previous quantity back).
    bool PostListQuantity(OrderItem &row);
    void RefreshItemsFromProducts(const QString &number);
    void ReturnItemToShortages(const OrderItem &item);

    // ---- Pricing ----
    PricingContext pricingContext(bool inserting) const;
    void RecalculateItem(OrderItem &item, bool inserting, DiscountMemory *memory);
    void BuildProductPriceTable();
    int productPriceTableDone() const { return m_priceTableDone; }

private:
    struct ItemEdit {
        OrderItem row;
        bool inserting = false;
        DiscountMemory memory;
        bool priced = false;
    };
    // Engine rows kept to undo a failed step.
    struct Saved {
        bool hasOrder = false;
        bool orderInDb = false;
        Order order;
        std::vector<OrderItem> items;
        std::vector<ItemDiscount> discounts;
        RunningTotals totals;
        // The header as last applied: a step that repriced for a new
        // header and then failed must see that header as new again.
        int unitId = 0;
        int paymentTermId = 0;
        QString orderType;
        double adjustPercent = 0;
        QString valid;
        bool headerChanged = false;
    };

    // Loading.
    std::optional<Order> loadOrder(const QString &number) const;
    std::vector<OrderItem> loadItems(const QString &number) const;
    /// Makes an order current (the current one, or one read from the
    /// database); false when it does not exist.
    bool locate(const QString &number);
    void loadCurrent(const Order &order, bool inDb);
    void reopenItems();
    void loadStore(int storeId);
    void loadShortages();
    void copyHeaderToContext();
    void openCurrentOrder(bool reopen);

    // Writing.
    void writeOrderRow();
    void writeOrderTotals();
    void writeItem(const OrderItem &item);
    void writeItemDiscounts(int productId);
    void writeItemsBatch();
    void deleteOrderRows(const QString &number);
    void deleteOrder(const QString &number, bool giveShortagesBack);
    Saved save() const;
    void restore(const Saved &s);

    // Steps.
    void applySaveRules(bool firstInsert);
    void applyDeliveryDate();
    void refreshDisplayFields();
    void validateHeader();
    void onHeaderChange();
    bool checkOrderEditable(bool forItem);
    bool dataUpToDate() const;
    void afterItemChange(const Saved &before, int productId);
    void repriceEdit();
    bool applyMaximumQuantity(OrderItem &row);
    void removeItem(int productId);
    void commitEdit();
    void returnToShortages(int storeId, const OrderItem &item);
    QString unitCodeOf(int unitId) const;
    std::vector<PaymentTermRow> LoadAllowedPaymentTerms() const;
    void LoadApplicableMethods() {}
    void notify(const QString &text);

    QSqlDatabase m_db;
    TGlobal &m_global;
    Interaction &m_ui;
    std::unique_ptr<CommercialRules> m_rules;
    std::shared_ptr<const ReferenceData> m_ref;
    bool m_hasOrder = false;
    bool m_orderInDb = false;
    std::optional<ItemEdit> m_edit;
    int m_locatedProduct = 0;
    int m_priceTableDone = 0;
    QString m_paymentTermKey;
};

} // namespace vesk
