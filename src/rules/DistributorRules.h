#pragma once

#include "rules/CommercialRules.h"
#include "rules/Flex.h"

#include <QHash>

#include <functional>

namespace vesk {

struct TaxRule;
struct TaxRuleSet;

/// The distributor's commercial rules as the snapshot holds them:
/// restriction keys and tables, discount rules, special negotiations, the
/// kit parts of pricing, minimum values and taxes. Pricing through it reads
/// only the snapshot and the context; the one state kept is the cache of
/// allowed payment terms, tied to the snapshot it was built from.
///
/// Errors inside a restriction check never refuse what was allowed; they
/// reach `onError` (the engine logs them, and shows them when someone is
/// at the desk).
class DistributorRules : public CommercialRules {
public:
    using ErrorSink = std::function<void(const QString &)>;
    explicit DistributorRules(ErrorSink onError = {}) : m_onError(std::move(onError)) {}

    // ---- Restrictions and minimums ----
    RuleAnswer CheckPaymentTermRestrictions(const ReferenceData &ref, const PricingContext &ctx, int paymentTermId,
                                            const QString &kind) const override;
    RuleAnswer CheckProductRestrictions(const ReferenceData &ref, const PricingContext &ctx,
                                        int productId) const override;
    /// Whether a discount rule may apply here; `level` "C" or "D".
    RuleAnswer CheckRuleRestrictions(const ReferenceData &ref, const PricingContext &ctx, const QString &ruleId,
                                     const QString &level) const override;
    /// The values of the header keys (`CHV_CABDET` "C") for the order.
    QString OrderLevelKey(const ReferenceData &ref, const PricingContext &ctx) const override;
    /// Whether a flex rule may apply here; "TPD_SISTEM" keys read the
    /// installation type, packaging rows the product's sales packaging.
    RuleAnswer CheckFlexRuleRestrictions(const ReferenceData &ref, const PricingContext &ctx, const QString &flexRuleId,
                                         const QString &level) const;
    bool KitHasPaymentTerms(const ReferenceData &ref, int kitId) const override;
    /// Cached per (store, unit, order type) for the snapshot and day it was
    /// built on; kit orders are listed afresh.
    AllowedPaymentTerms LoadAllowedPaymentTerms(const ReferenceData &ref, const PricingContext &ctx) const override;

    struct MinimumByKey {
        bool found = false;
        double minimum = 0;
        int kind = 0; // 0 value, 1 item count
        std::optional<QString> control;
    };
    /// The smallest minimum of `TPD_VLRMIN` whose key value the order meets.
    MinimumByKey FindMinimumByKey(const ReferenceData &ref, const PricingContext &ctx) const;
    MinimumAnswer CheckMinimums(const ReferenceData &ref, const PricingContext &ctx) const override;
    /// A minimum value as the order screen shows it ("R$ 1.234,50").
    static QString CurrencyText(double value);

    // ---- Discounts ----
    void ApplyDiscountRules(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                            const OrderTypeRow &type, DiscountMemory *memory) const override;
    void ApplySpecialNegotiation(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item) const override;
    /// Percentage of a level table for a quantity (rounded to a whole
    /// number, ties to even); 0 below the first level.
    static double QuantityLevelDiscount(const ReferenceData &ref, int levelTable, double quantity);
    /// Marks the rows of products listed by promotional ("P", only rules
    /// with product lists) or launch ("L") rules valid on `today`.
    static void MarkListedProducts(const ReferenceData &ref, const QDate &today, const QString &kind,
                                   std::vector<OrderItem> &rows);

    // ---- Flex ----
    /// What the flex rules valid on the context's day give the item
    /// (limits, price adjustment and balance per unit), without writing it;
    /// with `balanceOnly` only the balance is worked out.
    FlexOutcome ComputeFlexRules(const ReferenceData &ref, const PricingContext &ctx, const OrderItem &item,
                                 bool balanceOnly = false) const;
    /// Writes the item's flex limits, adjustment and balance; the limits
    /// met are kept as those of the last item computed.
    void ApplyFlexRules(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item) const override;
    void ApplyFlexValue(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                        double value) const override;
    /// The balance limits of the order: the strictest its items' rules
    /// meet when the context lists the items, else those of the last item
    /// computed.
    FlexLimits OrderFlexLimits(const ReferenceData &ref, const PricingContext &ctx) const;
    /// The limits of the last item run through `ApplyFlexRules`.
    const FlexLimits &LastFlexLimits() const { return m_flexLimits; }
    FlexBalanceAnswer CheckFlexBalance(const ReferenceData &ref, const PricingContext &ctx) const override;
    /// A balance as the messages show it ("-5,00").
    static QString FlexNumberText(double value);

    // ---- Taxes ----
    void CalculateTaxes(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                        int productId) const override;
    /// The first rule of the cascade of tries for the type, or null.
    static const TaxRule *FindTaxRule(const ReferenceData &ref, const QString &type, const QString &regime,
                                      const QString &category, int productId, const QString &situation,
                                      const QString &classification, const QString &group,
                                      const QString &destinationZone, const QString &originZone);
    /// The cascade of tries within the rules of one prefix.
    static const TaxRule *FindTaxRule(const TaxRuleSet *set, const QString &category, int productId,
                                      const QString &situation, const QString &classification, const QString &group);
    struct TaxResult {
        double base = 0;
        double rate = 0;
        double value = 0;
    };
    /// False when the rule carries neither a base with a rate nor a fixed
    /// amount. May move `ITP_VLRLIQ` (net flag) and, for "AJST", sets
    /// `ITP_PMCST`.
    static bool ComputeTax(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                           const ProductRow &product, const QString &type, const TaxRule &rule, TaxResult &out);
    static void CalculateIpi(OrderItem &item, const ProductRow &product);
    static void CalculatePassThrough(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                                     const ProductRow &product);

private:
    void reportError(const QString &message) const;
    static void passThrough(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item,
                            const ProductRow &product, const TaxRuleSet *set);

    ErrorSink m_onError;
    mutable FlexLimits m_flexLimits;

    // The tax rule sets of the last (regime, origin, destination), by type.
    struct TaxSets {
        const ReferenceData *ref = nullptr;
        QDateTime loadedAt;
        qsizetype prefixes = 0;
        QString regime, origin, destination;
        const TaxRuleSet *sets[5] = {}; // ICMS, ICMR, AJST, MGST, DREP
    };
    mutable TaxSets m_taxSets;

    // Allowed payment terms, per "store/unit/type", for one snapshot and day.
    mutable QHash<QString, AllowedPaymentTerms> m_allowed;
    mutable const ReferenceData *m_allowedRef = nullptr;
    mutable QDateTime m_allowedLoadedAt;
    mutable QDate m_allowedDay;
};

} // namespace vesk
