#pragma once

#include "common/Clock.h"
#include "database/UGlobal.h"
#include "model/Order.h"
#include "model/OrderErrors.h"
#include "model/OrderItem.h"
#include "orders/EngineModes.h"
#include "orders/KitSelection.h"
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

/// A discount method of the order's method list (`TPD_METDES`).
struct DiscountMethodRow {
    QString MDE_IDENTI;
    int MDE_SEQUEN = 0;
    QString MDE_TIPMET;
    QString MDE_FILTRA;
    QString MDE_SITREG;
};

/// What closing an order did: its state afterwards, the orders split off
/// and the notices of the close, in the order they are shown.
struct CloseOutcome {
    QString number;
    QString status;
    QString firstInactiveOrder;
    QStringList splitOrders;
    QStringList notices;
    QString result; // automatic closing: "Fechado com sucesso" or the other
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

    // ---- Items ----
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
    /// How an item reaches `PostItem`.
    enum class PostOrigin {
        Typed,     // typed on the screen or put in by an operation
        FlexEntry, // confirmed on the flex screen: no warning about its quantity
    };
    /// Runs the rules before posting and writes the item; false when refused.
    bool PostItem(PostOrigin origin = PostOrigin::Typed);
    void CancelItem();
    bool DeleteItem(int productId);
    /// Deletes every item of the current order in one transaction (the
    /// items, their discount records and the order's totals together); the
    /// question about each item bought from the shortage list is asked
    /// first. Throws VeskError when the database refused, leaving the
    /// database and the engine's rows as they were; false when the order
    /// takes no item changes.
    bool DeleteAllItems();
    /// Runs `step` as one write transaction, taken with the lock: the
    /// database and the engine's rows keep all of its changes or none. An
    /// item the step could not write (`LastWriteError`) fails the whole
    /// step, which then throws. Questions belong before the step.
    void WriteAsOneStep(const std::function<void()> &step);
    /// Product of the item the cursor was moved to by a duplicate code.
    int locatedProduct() const { return m_locatedProduct; }

    /// Turns a quantity typed beside a product-list row into an item; false
    /// when refused (the row then gets its previous quantity back).
    bool PostListQuantity(OrderItem &row);
    void RefreshItemsFromProducts(const QString &number);
    void ReturnItemToShortages(const OrderItem &item);

    // ---- Product list ----
    /// The product list (`qryItePedCache`); null until first built.
    ProductList *qryItePedCache() { return m_list.get(); }
    const ProductList *qryItePedCache() const { return m_list.get(); }
    void BuildProductList();
    void ReloadProductList();
    void SearchProductList(const QString &text);
    void SyncListWithItems();
    void LoadApplicableMethods();
    void SwitchPromotionFilter();
    void SwitchLaunchFilter();
    /// Only products whose similar column holds `value`; none: all again.
    void SetSimilarFilter(const std::optional<QString> &value);
    /// Only products whose filter-option column holds `value`; none: all
    /// again.
    void SetOptionFilter(const std::optional<QString> &value);
    /// Only one supplier's products; 0: all again.
    void SetSupplierFilter(int supplierId);
    /// The unit condition as the screens show it ("PRO_SITP3 <> 'S' "),
    /// empty when inactive products are shown.
    QString UnitFilter() const;
    /// A row as shown: priced when its cached prices are stale and the
    /// order is valid, with the order's quantities.
    OrderItem ShowListRow(int index);
    /// Every row of the product list as shown, in list order, with every
    /// filter off while it is read (the unit's, the store's `CLI_FILAUT`
    /// and the screen's): the product file of an order holds the whole
    /// list. The filters are as they were afterwards, also on failure.
    /// `progress` gets (rows read, rows) every 100 rows and at the end.
    QList<OrderItem> ShowWholeList(const std::function<void(int, int)> &progress = {});
    /// A quantity typed beside a row; false when refused (the row then
    /// shows its previous quantity).
    bool SetListQuantity(int index, double quantity);
    /// Deletes the smart search's files (the order screen opens).
    void DiscardSearchCaches();
    /// Deletes the list saved before a smart search.
    void DiscardOrderCache();
    void MarkListedProducts(const QString &kind);

    std::vector<DiscountMethodRow> methodList;
    QStringList methodLog;
    bool PromotionFilterAvailable = false;
    bool LaunchFilterAvailable = false;
    bool PromotionRequest = false;
    bool LaunchRequest = false;
    bool PromotionFilterOn = false;
    bool LaunchFilterOn = false;
    QDateTime ListBuiltAt;
    /// Whether a discount method applies to the current order; unset, the
    /// rules' restrictions of the order (level "C") decide.
    std::function<RuleAnswer(const DiscountMethodRow &, const PricingContext &)> MethodRestriction;
    /// The engine's clock (delivery dates, list times, method validity).
    std::function<QDateTime()> Now = [] { return Clock::now(); };

    // ---- Totals, closing, shortages and splits ----
    /// The minimum the order must reach, as text, for "Mínimo para o
    /// pedido: "; empty when the check fails with an error.
    QString MinimumText();
    /// Closes the current order; with `check` the minimum and the flex
    /// balance must pass. Returns the first order made of inactive items.
    QString CloseOrder(bool check, CloseOutcome *outcome = nullptr);
    /// Closes an order without a screen: "Fechado com sucesso" or "Fechou
    /// mas não atingiu o mínimo".
    QString CloseOrderAutomatically(const QString &number, bool refresh, CloseOutcome *outcome = nullptr);
    /// Refuses an order that does not exist ("Pedido %1 não encontrado") or
    /// is no longer open, "0" or "1" ("Pedido %1 já está fechado ..."): only
    /// those close. The closings check again under their own lock.
    static void CheckClosable(const QSqlDatabase &db, const QString &number);
    bool HasShortages() const { return !qryFaltas.empty(); }
    /// Buys the store's shortage list into the order; returns the lines of
    /// the products that could not be bought.
    QStringList BuyShortages();

    /// Moves the items the filter selects (all when it is empty) into new
    /// orders of the same store, at most `MaxItems` each, adding their
    /// numbers to `result`. When the filter selects the whole order, the
    /// order keeps its first `MaxItems` items and only the excess moves.
    /// With `close`, a new order that reaches its minimum is closed. A new
    /// order gets `paymentTermOverride` (when not 0) before its minimum is
    /// checked, and is repriced when that term differs from the source's.
    void MoveItemsToNewOrder(const std::function<bool(const OrderItem &)> &filter, bool close,
                             int paymentTermOverride, QStringList &result);
    QStringList SplitInactiveItems(bool force, bool close);
    QStringList SplitControlledItems();
    QStringList SplitBySupplier();
    QStringList SplitByPaymentTerm();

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
    bool applyMaximumQuantity(OrderItem &row, PostOrigin origin);
    void removeItem(int productId);
    void commitEdit();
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
    // Product list.
    std::unique_ptr<ProductList> readCatalogue(const QString *search);
    void prepareList(bool preferFile, bool showNotice);
    void applyListFilter();
    void rebuildListAfterPost();
    void mirrorItemToList(const OrderItem &item);
    void mirrorDeleteToList(int productId);

    void buildProductPriceTable(const PricingContext &ctx);

    // Closing.
    MinimumAnswer checkMinimums() const;
    FlexBalanceAnswer checkFlexBalance() const;
    QString orderTypeMode() const;
    QStringList splitByTerms(bool bySupplier);
    void reloadCurrent(const QString &number);
    void movePass(const Order &source, const std::vector<int> &products, bool close, int term, QStringList &result);
    QString closeCurrent(bool check, CloseOutcome &o);
    /// Refuses, inside the closing's transaction, an order that is gone or
    /// no longer open ("0" or "1") in the database.
    void requireClosable(const QString &number) const;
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
    std::optional<ItemEdit> m_edit;
    int m_locatedProduct = 0;
    int m_priceTableDone = 0;
    QString m_paymentTermKey;
    std::unique_ptr<ProductList> m_list;
    bool m_listStale = false;
    bool m_listQuiet = false;
    QString m_codeRefusal;
    ProductCatalogue m_catalogue;
    std::optional<QString> m_similarTo;
    std::optional<QString> m_optionIs;
    int m_supplierFilter = 0;
    QString m_minimum;
    int m_closeDepth = 0;
    QStringList m_deferredErrors;
    // The order's method decisions (`orderMethods`) and what they were made for.
    mutable std::vector<RuleAnswer> m_orderMethods;
    mutable std::weak_ptr<const ReferenceData> m_orderMethodsRef;
    mutable QString m_orderMethodsKey;
    mutable bool m_quietRuleErrors = false;
};

} // namespace vesk
