#pragma once

#include "common/Clock.h"
#include "database/UGlobal.h"
#include "model/Order.h"
#include "model/OrderErrors.h"
#include "model/OrderItem.h"
#include "orders/EngineModes.h"
#include "orders/ItemEditor.h"
#include "orders/KitSelection.h"
#include "orders/OrderCloser.h"
#include "orders/OrderList.h"
#include "orders/OrderStore.h"
#include "orders/ProductCatalogue.h"
#include "orders/ProductList.h"
#include "orders/RunningTotals.h"
#include "rules/CommercialRules.h"
#include "rules/ItemPricing.h"
#include "rules/ReferenceData.h"
#include "rules/ReferenceSnapshot.h"
#include "rules/StoreData.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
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
/// its modes say a person is there (`EngineModes::Interactive`). Its modes
/// change only for a scope (`ModeScope`); the kit being ordered is kept in
/// `kits()`.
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
    /// The database's reason when the last item could not be written (a
    /// lock held too long, a full disk), as opposed to an item the rules
    /// refused; callers that must save all or nothing read it.
    QString LastWriteError;
    RunningTotals totals;
    ItemContribution ItemBefore;

    // ---- Modes and the kit being ordered ----
    const EngineModes &modes() const { return m_modes; }
    /// A person works on the engine's order for the life of the scope: the
    /// order screen while it is open, a screen's step run for a person.
    [[nodiscard]] ModeScope attended(bool on = true) { return ModeScope(*this, m_modes.attended(on)); }
    /// A series of whole orders (the demonstration data, a batch command)
    /// for the life of the scope: no per-item side effects.
    [[nodiscard]] ModeScope batch() { return ModeScope(*this, m_modes.batch()); }
    KitSelection &kits() { return m_kits; }
    const KitSelection &kits() const { return m_kits; }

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
    /// (Re)loads the commercial reference tables into a new snapshot. The
    /// first snapshot is read when first needed, unless preloaded.
    void LoadReferenceData(bool force = false);
    /// Starts reading the snapshot on a worker thread; whoever needs it
    /// before it is ready waits for it.
    void PreloadReferenceData() { m_ref.loadInBackground(); }
    bool ReferenceDataReady() const { return m_ref.ready(); }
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
    /// Chooses the store of a new transfer target from several: the store's
    /// id, or 0 or less when the choice was cancelled. `current` is the
    /// source's store. Screens set it to the store pick list; without it
    /// the choice is a plain pick list through the interaction.
    std::function<int(int current)> ChooseTransferStore;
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

    // ---- Items (ItemEditor) ----
    using PostOrigin = vesk::PostOrigin;
    bool InsertItem() { return m_items.InsertItem(); }
    bool EditItem(int productId) { return m_items.EditItem(productId); }
    OrderItem *editedItem() { return m_items.editedItem(); }
    bool SetItemCode(const QString &code) { return m_items.SetItemCode(code); }
    const QString &codeRefusal() const { return m_items.codeRefusal(); }
    bool SetItemQuantity(double quantity) { return m_items.SetItemQuantity(quantity); }
    bool SetItemFlexField(const QString &column, double value) { return m_items.SetItemFlexField(column, value); }
    bool PostItem(PostOrigin origin = PostOrigin::Typed) { return m_items.PostItem(origin); }
    void CancelItem() { m_items.CancelItem(); }
    bool DeleteItem(int productId) { return m_items.DeleteItem(productId); }
    /// Throws VeskError when the database refused, leaving the database
    /// and the engine's rows as they were; false when the order takes no
    /// item changes.
    bool DeleteAllItems() { return m_items.DeleteAllItems(); }
    /// Runs `step` as one write transaction, taken with the lock: the
    /// database and the engine's rows keep all of its changes or none. An
    /// item the step could not write (`LastWriteError`) fails the whole
    /// step, which then throws. Questions belong before the step.
    void WriteAsOneStep(const std::function<void()> &step);
    int locatedProduct() const { return m_items.locatedProduct(); }
    bool PostListQuantity(OrderItem &row) { return m_items.PostListQuantity(row); }
    void RefreshItemsFromProducts(const QString &number);
    void ReturnItemToShortages(const OrderItem &item);

    // ---- Product list (OrderList) ----
    /// The product list (`qryItePedCache`); null until first built.
    ProductList *qryItePedCache() { return m_orderList.list(); }
    const ProductList *qryItePedCache() const { return m_orderList.list(); }
    void BuildProductList() { m_orderList.BuildProductList(); }
    void ReloadProductList() { m_orderList.ReloadProductList(); }
    void SearchProductList(const QString &text) { m_orderList.SearchProductList(text); }
    void SyncListWithItems() { m_orderList.SyncListWithItems(); }
    void LoadApplicableMethods() { m_orderList.LoadApplicableMethods(); }
    void SwitchPromotionFilter() { m_orderList.SwitchPromotionFilter(); }
    void SwitchLaunchFilter() { m_orderList.SwitchLaunchFilter(); }
    void SetSimilarFilter(const std::optional<QString> &value) { m_orderList.SetSimilarFilter(value); }
    void SetOptionFilter(const std::optional<QString> &value) { m_orderList.SetOptionFilter(value); }
    void SetSupplierFilter(int supplierId) { m_orderList.SetSupplierFilter(supplierId); }
    QString UnitFilter() const { return m_orderList.UnitFilter(); }
    OrderItem ShowListRow(int index) { return m_orderList.ShowListRow(index); }
    QList<OrderItem> ShowWholeList(const std::function<void(int, int)> &progress = {})
    {
        return m_orderList.ShowWholeList(progress);
    }
    bool SetListQuantity(int index, double quantity) { return m_orderList.SetListQuantity(index, quantity); }
    void DiscardSearchCaches() { m_orderList.DiscardSearchCaches(); }
    void DiscardOrderCache() { m_orderList.DiscardOrderCache(); }
    void MarkListedProducts(const QString &kind) { m_orderList.MarkListedProducts(kind); }
    /// Whether a discount method applies to the current order; unset, the
    /// rules' restrictions of the order (level "C") decide.
    std::function<RuleAnswer(const DiscountMethodRow &, const PricingContext &)> MethodRestriction;
    /// The engine's clock (delivery dates, list times, method validity).
    std::function<QDateTime()> Now = [] { return Clock::now(); };


    // ---- Closing, shortages and splits (OrderCloser) ----
    QString MinimumText() { return m_closer.MinimumText(); }
    QString CloseOrder(bool check, CloseOutcome *outcome = nullptr) { return m_closer.CloseOrder(check, outcome); }
    QString CloseOrderAutomatically(const QString &number, bool refresh, CloseOutcome *outcome = nullptr)
    {
        return m_closer.CloseOrderAutomatically(number, refresh, outcome);
    }
    static void CheckClosable(const QSqlDatabase &db, const QString &number) { OrderCloser::CheckClosable(db, number); }
    bool HasShortages() const { return !qryFaltas.empty(); }
    QStringList BuyShortages() { return m_closer.BuyShortages(); }
    void MoveItemsToNewOrder(const std::function<bool(const OrderItem &)> &filter, bool close,
                             int paymentTermOverride, QStringList &result)
    {
        m_closer.MoveItemsToNewOrder(filter, close, paymentTermOverride, result);
    }
    QStringList SplitInactiveItems(bool force, bool close) { return m_closer.SplitInactiveItems(force, close); }
    QStringList SplitControlledItems() { return m_closer.SplitControlledItems(); }
    QStringList SplitBySupplier() { return m_closer.SplitBySupplier(); }
    QStringList SplitByPaymentTerm() { return m_closer.SplitByPaymentTerm(); }

    // ---- Pricing ----
    PricingContext pricingContext(bool inserting) const;
    void RecalculateItem(OrderItem &item, bool inserting, DiscountMemory *memory);
    /// Rewrites the product price table (`TPD_PROPRE`) with the list and
    /// maximum prices of the current order's store.
    void BuildProductPriceTable();
    /// The same for another store, chosen apart from any order (no unit):
    /// the current order and its store stay as they are.
    void BuildProductPriceTable(int storeId);
    int productPriceTableDone() const { return m_priceTableDone; }

private:
    friend class ModeScope;
    friend class ItemEditor;
    friend class OrderCloser;
    friend class OrderList;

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
    void removeItem(int productId);
    void returnToShortages(int storeId, const OrderItem &item);
    QString unitCodeOf(int unitId) const;
    std::vector<PaymentTermRow> LoadAllowedPaymentTerms() const;
    void reportRuleError(const QString &error) const;
    /// Whether the order's method list keeps a discount method: not when
    /// the distributor deleted it ("DELETADO"), nor when the order-level
    /// restrictions refuse it. The list and pricing both decide by it.
    RuleAnswer methodAnswer(const DiscountMethodRow &method, const PricingContext &ctx) const;
    /// `methodAnswer` for every discount rule of the snapshot, decided once
    /// for the order and again only when the snapshot or what the
    /// order-level checks read of the order changes.
    const std::vector<RuleAnswer> &orderMethods(const PricingContext &ctx) const;
    void rebuildListAfterPost();

    void buildProductPriceTable(const PricingContext &ctx);

    void notify(const QString &text);

    QSqlDatabase m_db;
    TGlobal &m_global;
    Interaction &m_ui;
    OrderStore m_store;
    EngineModes m_modes;
    KitSelection m_kits;
    std::unique_ptr<CommercialRules> m_rules;
    ReferenceSnapshot m_ref;
    bool m_hasOrder = false;
    bool m_orderInDb = false;
    int m_priceTableDone = 0;
    QString m_paymentTermKey;
    bool m_listStale = false;
    bool m_listQuiet = false;
    // The order's method decisions (`orderMethods`) and what they were made for.
    mutable std::vector<RuleAnswer> m_orderMethods;
    mutable std::weak_ptr<const ReferenceData> m_orderMethodsRef;
    mutable QString m_orderMethodsKey;
    mutable bool m_quietRuleErrors = false;
    ItemEditor m_items;
    OrderCloser m_closer;
    OrderList m_orderList;

public:
    // The order's discount methods and the list's promotion and launch
    // filters, kept by the product list.
    std::vector<DiscountMethodRow> &methodList;
    QStringList &methodLog;
    bool &PromotionFilterAvailable;
    bool &LaunchFilterAvailable;
    bool &PromotionRequest;
    bool &LaunchRequest;
    bool &PromotionFilterOn;
    bool &LaunchFilterOn;
    QDateTime &ListBuiltAt;
};

} // namespace vesk
