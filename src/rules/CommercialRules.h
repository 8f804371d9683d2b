#pragma once

#include "model/Order.h"
#include "model/OrderItem.h"
#include "rules/PricingContext.h"

#include "rules/ReferenceData.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vesk {


/// The answer of a restriction check: allowed, or refused with a reason.
struct RuleAnswer {
    bool allowed = true;
    QString reason;
};

/// The answer of the minimum-value check of an order: it fails only when
/// the shortfall is configured to block; a shortfall that only warns
/// passes with its message. `minimum` is the minimum found, as text (the
/// order screen's "Mínimo para o pedido: "), empty when none applies.
struct MinimumAnswer {
    bool ok = true;
    QString minimum;
    QString message;
};

/// The answer of the flex balance check before an order closes.
struct FlexBalanceAnswer {
    bool ok = true;
    QString message;
};

/// The payment terms a store may choose for an order, with the log of how
/// each term was judged (shown by the payment-term diagnostics).
struct AllowedPaymentTerms {
    std::vector<PaymentTermRow> terms;
    QStringList log;
};

/// The discount records an item collects while it is priced; null for
/// product-list rows, which keep none.
using DiscountMemory = std::vector<ItemDiscount>;

/// Adds a discount record to an item's memory; nothing for product-list
/// rows (null memory). The engine fills in the order and product when it
/// keeps the item.
void RecordDiscountMemory(DiscountMemory *memory, const QString &methodId, int term, const QString &mode,
                          const QString &operation, double value, double percentage, double base, int sequence);
/// The same with the record's time given (`IMD_DATALT` text), for rules
/// that price by the context's clock.
void RecordDiscountMemory(DiscountMemory *memory, const QString &methodId, int term, const QString &mode,
                          const QString &operation, double value, double percentage, double base, int sequence,
                          const QString &stamp);
/// Forgets an item's discount records before the rules compute it again.
void ClearDiscountMemory(DiscountMemory *memory);

/// The rules item pricing hands the item to: restrictions, discounts,
/// special negotiation, flex and taxes. This base class is the behaviour
/// with none of those rules configured (list price is sale price, nothing
/// restricted, no tax, no flex); the rule engines override it.
class CommercialRules {
public:
    virtual ~CommercialRules() = default;

    /// `kind` "C" judges the order header, "D" an item.
    virtual RuleAnswer CheckPaymentTermRestrictions(const ReferenceData &ref, const PricingContext &ctx,
                                                    int paymentTermId, const QString &kind) const;
    virtual RuleAnswer CheckProductRestrictions(const ReferenceData &ref, const PricingContext &ctx,
                                                int productId) const;
    /// Whether a discount rule may apply here; `level` "C" judges the
    /// order, "D" an item. Base: every rule may.
    virtual RuleAnswer CheckRuleRestrictions(const ReferenceData &ref, const PricingContext &ctx,
                                             const QString &ruleId, const QString &level) const;
    /// What the order-level checks (kind "C") read of the order, its store
    /// and its payment term, as one text: orders with equal texts get equal
    /// answers, so the engine judges the order's discount methods again
    /// only when it changes. Base: nothing is read.
    virtual QString OrderLevelKey(const ReferenceData &ref, const PricingContext &ctx) const;
    /// The terms the order's store may use with its unit and order type.
    /// Base: every term the header check allows.
    virtual AllowedPaymentTerms LoadAllowedPaymentTerms(const ReferenceData &ref, const PricingContext &ctx) const;
    /// Whether the kit has payment terms of its own (`TPD_KITCPG`).
    virtual bool KitHasPaymentTerms(const ReferenceData &ref, int kitId) const;

    /// Writes the item's original values from `ITP_VLRTAB`; leaves -999 in
    /// `ITP_ORIPER` for a product outside a restricted order type.
    virtual void ApplyDiscountRules(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                                    const OrderTypeRow &type, DiscountMemory *memory) const;
    /// Leaves `ITP_CPG_IDENTI` 0 for a product outside the negotiation.
    virtual void ApplySpecialNegotiation(const ReferenceData &ref, const PricingContext &ctx,
                                         OrderItem &item) const;
    virtual void ApplyFlexRules(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item) const;
    /// Checks a flex value against the item's limits and rewrites its sale
    /// values; throws EFlexInvalido.
    virtual void ApplyFlexValue(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                                double value) const;
    virtual void CalculateTaxes(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                                int productId) const;

    /// Minimum value or item count of the order in `ctx.order` (its totals
    /// as stored on the order row). Base: no minimum configured, passes.
    virtual MinimumAnswer CheckMinimums(const ReferenceData &ref, const PricingContext &ctx) const;
    /// Flex balance of the order in `ctx.order` before it closes. Base: no
    /// flex configured, passes.
    virtual FlexBalanceAnswer CheckFlexBalance(const ReferenceData &ref, const PricingContext &ctx) const;
};

} // namespace vesk
