/*
 * Gives the default commercial rules used when none are configured: every restriction check
 * allows, the minimum and flex-balance checks pass, and item pricing takes the list price. It also
 * keeps an item's discount records, which are skipped whenever no memory is passed. Rule engines
 * override the virtual methods. LoadAllowedPaymentTerms calls the virtual header check, so
 * overriding that check alone narrows the terms.
 */
#include "CommercialRules.h"

#include "common/DbDateTime.h"
#include "rules/ReferenceData.h"
#include "rules/RoundPrice.h"

namespace vesk {

void RecordDiscountMemory(DiscountMemory *memory, const QString &methodId, int term, const QString &mode,
                          const QString &operation, double value, double percentage, double base, int sequence)
{
    // Null is tested first, so product-list rows never read the clock.
    if (memory)
        RecordDiscountMemory(memory, methodId, term, mode, operation, value, percentage, base, sequence,
                             DbDateTime::nowText());
}

void RecordDiscountMemory(DiscountMemory *memory, const QString &methodId, int term, const QString &mode,
                          const QString &operation, double value, double percentage, double base, int sequence,
                          const QString &stamp)
{
    if (!memory)
        return;
    ItemDiscount d;
    d.IMD_MDE_IDENTI = methodId;
    d.IMD_SEQUEN = sequence;
    d.IMD_VLRBAS = base;
    d.IMD_PERCEN = percentage;
    d.IMD_VALOR = value;
    d.IMD_PRAZO = term;
    d.IMD_TIPOPE = operation;
    d.IMD_MODAPL = mode;
    // Each record starts with status "0" and is appended; a repeated sequence is kept as another
    // record.
    d.IMD_STATUS = QStringLiteral("0");
    d.IMD_DATALT = stamp;
    memory->push_back(d);
}

void ClearDiscountMemory(DiscountMemory *memory)
{
    if (memory)
        memory->clear();
}

RuleAnswer CommercialRules::CheckPaymentTermRestrictions(const ReferenceData &, const PricingContext &, int,
                                                         const QString &) const
{
    // A default RuleAnswer: allowed, with an empty reason.
    return {};
}

RuleAnswer CommercialRules::CheckProductRestrictions(const ReferenceData &, const PricingContext &, int) const
{
    return {};
}

RuleAnswer CommercialRules::CheckRuleRestrictions(const ReferenceData &, const PricingContext &, const QString &,
                                                  const QString &) const
{
    return {};
}

QString CommercialRules::OrderLevelKey(const ReferenceData &, const PricingContext &) const
{
    // Every order gives the same empty key.
    return {};
}

AllowedPaymentTerms CommercialRules::LoadAllowedPaymentTerms(const ReferenceData &ref, const PricingContext &ctx) const
{
    AllowedPaymentTerms allowed;
    for (const PaymentTermRow &t : ref.paymentTerms)
        if (CheckPaymentTermRestrictions(ref, ctx, t.CPG_IDENTI, QStringLiteral("C")).allowed)
            allowed.terms.push_back(t);
    return allowed;
}

bool CommercialRules::KitHasPaymentTerms(const ReferenceData &, int) const
{
    return false;
}

void CommercialRules::ApplyDiscountRules(const ReferenceData &, const PricingContext &, OrderItem &item,
                                         const OrderTypeRow &type, DiscountMemory *memory) const
{
    // No rule applies: the sale price is the list price, nothing recorded.
    ClearDiscountMemory(memory);
    // The kit discount fields are zeroed so that no earlier pricing of the item carries over.
    item.ITP_KITDFO = item.ITP_KITDDI = item.ITP_KITDPR = item.ITP_KITDCP = item.ITP_KITDCB = 0;
    const double salePrice = RoundPrice(item.ITP_VLRTAB, 4, 4);
    const bool restricted = type.DPA_PARCH3 == QLatin1String("RESTRITO");
    item.ITP_TOTIMD = 0;
    item.ITP_ORIVEN = salePrice;
    item.ITP_ORIFAT = salePrice;
    item.ITP_AJTPRC = 0;
    item.ITP_VLRIFL = 0;
    // For a "RESTRITO" order type every item gets -999, since the base lists no product. For
    // example, ITP_VLRTAB 12.5 gives ITP_ORIVEN = ITP_ORIFAT = RoundPrice(12.5, 4, 4) and
    // ITP_ORIPER -999.
    item.ITP_ORIPER = restricted ? -999 : 0;
    item.ITP_PRZITE = 0;
    item.ITP_ORIDES = 0;
    item.ITP_PROMOC = QStringLiteral("N");
    item.ITP_CORREP.clear();
}

void CommercialRules::ApplySpecialNegotiation(const ReferenceData &, const PricingContext &, OrderItem &item) const
{
    // Without a negotiation no product is in it.
    item.ITP_AJTPRC = 0;
    // The sale price is the list price taken as is, with no discount.
    item.ITP_VLRVEN = item.ITP_VLRTAB;
    item.ITP_PERDES = 0;
    item.ITP_VLRDES = 0;
    item.ITP_PRZITE = 0;
    item.ITP_PROMOC = QStringLiteral("N");
    // Term 0 marks the product as outside any negotiation.
    item.ITP_CPG_IDENTI = 0;
}

// Leaves the item untouched.
void CommercialRules::ApplyFlexRules(const ReferenceData &, const PricingContext &, OrderItem &) const
{
}

// Accepts any value without changing the item or throwing.
void CommercialRules::ApplyFlexValue(const ReferenceData &, const PricingContext &, OrderItem &, double) const
{
}

void CommercialRules::CalculateTaxes(const ReferenceData &, const PricingContext &, OrderItem &, int) const
{
}

MinimumAnswer CommercialRules::CheckMinimums(const ReferenceData &, const PricingContext &) const
{
    // ok, with an empty minimum and an empty message.
    return {};
}

FlexBalanceAnswer CommercialRules::CheckFlexBalance(const ReferenceData &, const PricingContext &) const
{
    return {};
}

} // namespace vesk
