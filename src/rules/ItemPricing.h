#pragma once

#include "model/OrderItem.h"
#include "rules/CommercialRules.h"
#include "rules/PricingContext.h"

#include <QString>

namespace vesk {

class ReferenceData;

/// Item price recalculation: a pure function of the item, the order
/// context and the reference snapshot (plus the rules it hands the item
/// to). Nothing here touches the database, so an order's items can be
/// repriced quickly and the steps tested in isolation.
class ItemPricing {
public:
    ItemPricing(const ReferenceData &ref, const CommercialRules &rules) : m_ref(ref), m_rules(rules) {}

    /// Gives the item every value. A product that cannot be sold is marked
    /// (`ITP_SITPRO` "S" and `ITP_MSGERR`) and the call returns; faults of
    /// other kinds mark the item and propagate, except in pre-orders. A
    /// value that is not a finite number never stays in the item: the item
    /// is then zeroed and marked. `memory` receives the discount records
    /// (null for product-list rows).
    void RecalculateItem(OrderItem &item, const PricingContext &ctx, DiscountMemory *memory) const;

    /// Finds the product by id, or by reference code, code or barcode, and
    /// copies its data into the item. Leaves `productId` 0 when not found;
    /// throws EProdutoInvalido when the product may not be sold here.
    void IdentifyProduct(OrderItem &item, const PricingContext &ctx, QString &code, QString &situation,
                         int &productId) const;

    /// Sets `ITP_VLRTAB` and `ITP_PMAXIC` from the store's price list.
    void LoadBasePrice(OrderItem &item, const PricingContext &ctx, int productId) const;

private:
    void recalculate(OrderItem &item, const PricingContext &ctx, DiscountMemory *memory) const;
    void checkPaymentTerm(const OrderItem &item, const PricingContext &ctx, int kit) const;
    void applyDiscounts(OrderItem &item, const PricingContext &ctx, DiscountMemory *memory) const;
    void applySaleValues(OrderItem &item, const PricingContext &ctx) const;
    void checkPermits(const PricingContext &ctx, int productId, int billingColumn) const;
    QString priceGroupFor(const PricingContext &ctx, int productId, const QString &itemGroup) const;
    static void refuseNonFinite(OrderItem &item);

    const ReferenceData &m_ref;
    const CommercialRules &m_rules;
};

} // namespace vesk
