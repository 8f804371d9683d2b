#pragma once

#include "model/OrderItem.h"
#include "orders/ProductCatalogue.h"
#include "orders/ProductList.h"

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
class TdmPedido;
class TGlobal;

/// A discount method of the order's method list (`TPD_METDES`).
struct DiscountMethodRow {
    QString MDE_IDENTI;
    int MDE_SEQUEN = 0;
    QString MDE_TIPMET;
    QString MDE_FILTRA;
    QString MDE_SITREG;
};

/// The product list of the engine's current order: built from the catalogue
/// or its cache file, the smart search, the screen's filters, the rows as
/// shown with the order's quantities, and the discount methods that apply
/// to the order with the promotion and launch filters they offer. The
/// engine forwards its members of the same names here.
class OrderList {
public:
    OrderList(TdmPedido &engine, QSqlDatabase db, TGlobal &global, Interaction &ui);
    OrderList(const OrderList &) = delete;
    OrderList &operator=(const OrderList &) = delete;

    /// The product list; null until first built.
    ProductList *list() { return m_list.get(); }
    const ProductList *list() const { return m_list.get(); }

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
    QList<OrderItem> ShowWholeList(const std::function<void(int, int)> &progress);
    /// A quantity typed beside a row; false when refused (the row then
    /// shows its previous quantity).
    bool SetListQuantity(int index, double quantity);
    /// Deletes the smart search's files (the order screen opens).
    void DiscardSearchCaches();
    /// Deletes the list saved before a smart search.
    void DiscardOrderCache();
    void MarkListedProducts(const QString &kind);

    /// The screen's own filters (similar products, option, supplier) off,
    /// and the list filtered again: a new order or header.
    void ClearScreenFilters(bool refilter);
    /// The list's filter made again from the order, its store and unit.
    void ApplyListFilter();
    /// An item just written or deleted, shown on its list row.
    void MirrorItem(const OrderItem &item);
    void MirrorDelete(int productId);

    std::vector<DiscountMethodRow> methodList;
    QStringList methodLog;
    bool PromotionFilterAvailable = false;
    bool LaunchFilterAvailable = false;
    bool PromotionRequest = false;
    bool LaunchRequest = false;
    bool PromotionFilterOn = false;
    bool LaunchFilterOn = false;
    QDateTime ListBuiltAt;

private:
    std::unique_ptr<ProductList> readCatalogue(const QString *search);
    void prepareList(bool preferFile, bool showNotice);

    TdmPedido &m_engine;
    QSqlDatabase m_db;
    TGlobal &m_global;
    Interaction &m_ui;
    ProductCatalogue m_catalogue;
    std::unique_ptr<ProductList> m_list;
    std::optional<QString> m_similarTo;
    std::optional<QString> m_optionIs;
    int m_supplierFilter = 0;
};

} // namespace vesk
