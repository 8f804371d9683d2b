/*
 * Reprices one order item in a fixed sequence: find the product, refuse it where it may not be
 * sold, check the payment term and the product restrictions, load the list price, apply the
 * discount rules or a special negotiation, then derive the sale, billed and net values after the
 * flex rules and taxes. RecalculateItem wraps the sequence. Outside pre-orders it turns
 * EProdutoInvalido and EFlexInvalido into a mark on the item, and it marks and rethrows other
 * VeskError faults; in pre-orders all three are swallowed. A copy of the context carries the
 * identified product to the rules. Before leaving, by return or rethrow, the item is zeroed and
 * marked if any value is not finite.
 */
#include "ItemPricing.h"

#include "model/OrderErrors.h"
#include "rules/Codes.h"
#include "rules/ReferenceData.h"
#include "rules/RoundPrice.h"

#include <cmath>

namespace vesk {

namespace {

// Compared with `PricingContext::OrderMode`; in this mode product faults leave no mark on the
// item.
const QString PrePedido = QStringLiteral("PREPEDIDO");

// Flags the item as refused with "S" and keeps at most the first 255 characters of the message.
void mark(OrderItem &item, const QString &message)
{
    item.ITP_SITPRO = QStringLiteral("S");
    item.ITP_MSGERR = message.left(255);
}

// Assigns only when the value differs, so an equal value leaves the field as it is.
template <class T>
void setIfDifferent(T &field, const T &value)
{
    if (field != value)
        field = value;
}

// Lets a view into pooled product text be compared in place; a string is built from it only when
// the field must change.
void setIfDifferent(QString &field, QStringView value)
{
    if (field != value)
        field = value.toString();
}

} // namespace

void ItemPricing::RecalculateItem(OrderItem &item, const PricingContext &ctx, DiscountMemory *memory) const
{
    // Read once, before the call, so every catch branch judges the same mode.
    const bool prePedido = ctx.OrderMode == PrePedido;
    try {
        recalculate(item, ctx, memory);
    } catch (const EProdutoInvalido &e) {
        if (!prePedido) {
            mark(item, e.message());
        } else if (ctx.kitIncomplete) {
            // A kit that may not be bought with missing items (or a kit
            // that cannot be found) cannot be bought without this product.
            const int kitId = ctx.kitScreenKit != 0 ? ctx.kitScreenKit : (ctx.order ? ctx.order->PED_KCB_IDENTI : 0);
            // The kit comes from the kit screen when one is open, else from the order header (0
            // without an order). `kitIncomplete` is written only in pre-order mode and only when
            // the caller passed a pointer.
            const KitRow *kit = m_ref.commercial.kitOf(kitId);
            *ctx.kitIncomplete = !kit || kit->KCB_FATFAL.trimmed() == QLatin1String("N");
        }
    } catch (const EFlexInvalido &e) {
        // Flex faults mark the item outside pre-orders but never propagate.
        if (!prePedido)
            mark(item, e.message());
    } catch (const VeskError &e) {
        if (!prePedido) {
            mark(item, e.message());
            // Runs before the rethrow so the caller never gets back an item holding a non-finite
            // value, even on failure.
            refuseNonFinite(item);
            throw;
        }
    }
    // Reached on success and on every swallowed fault, so each item leaves here with finite values
    // or refused.
    refuseNonFinite(item);
}

void ItemPricing::refuseNonFinite(OrderItem &item)
{
    // An empty name means every column is finite and nothing is changed.
    const QString column = item.FirstNonFiniteColumn();
    if (column.isEmpty())
        return;
    // A division by zero or an overflow in some rule: no value of this
    // computation can be trusted, and none of them may be stored.
    if (!std::isfinite(item.ITP_QTDPED))
        item.ITP_QTDPED = 0;
    if (!std::isfinite(item.ITP_QTDEMB))
        item.ITP_QTDEMB = 0;
    if (!std::isfinite(item.ITP_COMFAL))
        item.ITP_COMFAL = 0;
    item.ZeroValues();
    // The message names the offending column and the product code.
    mark(item, QStringLiteral("Valor inválido (%1) no cálculo do produto %2; o item foi recusado.")
                   .arg(column, item.ITP_PRO_CODEXT));
}

void ItemPricing::recalculate(OrderItem &item, const PricingContext &orderCtx, DiscountMemory *memory) const
{
    // Start from the item's own code and id; IdentifyProduct may swap the code for the product's
    // canonical code.
    QString code = item.ITP_PRO_CODEXT;
    int productId = item.ITP_PRO_IDENTI;
    QString situation;
    IdentifyProduct(item, orderCtx, code, situation, productId);
    // A product that cannot be found is a VeskError, not EProdutoInvalido, so outside pre-orders
    // it reaches the caller.
    if (productId == 0)
        throw VeskError(QStringLiteral("Produto %1 não encontrado").arg(code));
    // The rules read the item's product from here on.
    PricingContext ctx = orderCtx;
    // The copy keeps the caller's context unchanged while the rules see this item's product.
    ctx.product = m_ref.productOf(productId);

    // The kit screen's kit takes precedence over the order header's kit.
    const int kit = ctx.kitScreenKit != 0 ? ctx.kitScreenKit : ctx.order->PED_KCB_IDENTI;
    // A situation coded 'S' (also set when the product situation list has no entry for the
    // logistics column) blocks the sale before any rule runs.
    if (isCode(situation, u'S'))
        throw EProdutoInvalido(QStringLiteral("Venda não liberada ou sem estoque para o produto %1 na unidade %2.")
                                   .arg(item.ITP_PRO_CODEXT, ctx.order->PED_UNI_CODEXT));

    // The payment term is judged before the product restrictions and before any price is loaded.
    checkPaymentTerm(item, ctx, kit);

    const RuleAnswer product = m_rules.CheckProductRestrictions(m_ref, ctx, productId);
    if (!product.allowed)
        throw EProdutoInvalido(QStringLiteral("O produto %1 não está disponível para venda. (").arg(item.ITP_PRO_CODEXT)
                               + product.reason + u')');

    LoadBasePrice(item, ctx, productId);
    // A zero list price, including one from a missing list row or price group column, refuses the
    // product.
    if (item.ITP_VLRTAB == 0)
        throw EProdutoInvalido(QStringLiteral("Preço inválido ou não encontrado para o produto %1").arg(item.ITP_PRO_CODEXT));

    // Discounts must run first: applySaleValues builds on the item's ITP_ORI* values as they stand
    // after this step.
    applyDiscounts(item, ctx, memory);
    applySaleValues(item, ctx);
}

void ItemPricing::checkPaymentTerm(const OrderItem &item, const PricingContext &ctx, int kit) const
{
    // Runs with no mode, in "PEDIDO" mode, or in a pre-order whose kit has no payment terms of its
    // own; any other mode skips the check.
    const bool runs = ctx.OrderMode.isEmpty() || ctx.OrderMode == QLatin1String("PEDIDO")
        || (ctx.OrderMode == PrePedido && !m_rules.KitHasPaymentTerms(m_ref, kit));
    if (!runs)
        return;
    // An order header not marked valid is a VeskError and propagates outside pre-orders.
    if (!isCode(ctx.order->PED_VALIDO, u'S'))
        throw VeskError(QStringLiteral("Pedido inválido. Ajuste os parâmetros do pedido"));
    const RuleAnswer term = m_rules.CheckPaymentTermRestrictions(m_ref, ctx, ctx.order->PED_CPG_IDENTI, QStringLiteral("D"));
    if (!term.allowed)
        throw EProdutoInvalido(QStringLiteral("O produto %1 não está disponível para a condição. (").arg(item.ITP_PRO_CODEXT)
                               + term.reason + u')');
}

void ItemPricing::applyDiscounts(OrderItem &item, const PricingContext &ctx, DiscountMemory *memory) const
{
    // An unknown order type code falls back to a default row, so the DPA_PARCH1 test below reads
    // its default value.
    static const OrderTypeRow unknownType;
    const OrderTypeRow *found = m_ref.orderTypeOf(ctx.order->PED_TIPPED);
    const OrderTypeRow &type = found ? *found : unknownType;
    // Order type 'E' takes the special negotiation path instead of the discount rules: the
    // discount memory is cleared and the item must come back with a non-zero ITP_CPG_IDENTI.
    if (isCode(type.DPA_PARCH1, u'E')) {
        ClearDiscountMemory(memory);
        m_rules.ApplySpecialNegotiation(m_ref, ctx, item);
        if (item.ITP_CPG_IDENTI.value_or(0) == 0)
            throw EProdutoInvalido(QStringLiteral("Produto %1 fora da negociação").arg(item.ITP_PRO_CODEXT));
        return;
    }
    m_rules.ApplyDiscountRules(m_ref, ctx, item, type, memory);
    // On the regular path the negotiation's payment term is always cleared.
    item.ITP_CPG_IDENTI.reset();
    // ITP_ORIPER at -999 after the rules is refused as out of promotion or negotiation, with the
    // discount percentage zeroed first.
    if (item.ITP_ORIPER == -999) {
        item.ITP_PERDES = 0;
        throw EProdutoInvalido(QStringLiteral("Produto %1  fora da promoção/negociação").arg(item.ITP_PRO_CODEXT));
    }
}

void ItemPricing::applySaleValues(OrderItem &item, const PricingContext &ctx) const
{
    double adj = 0;
    // A changed header drops both the applied-flex amount and the manual adjustment; otherwise the
    // stored adjustment is kept.
    if (ctx.HeaderChanged) {
        // The header changed: a manual adjustment is dropped.
        item.ITP_IFLAPL = 0;
        item.ITP_AJTFLX = 0;
    } else
        adj = item.ITP_AJTFLX;
    const double given = item.ITP_VLRIFL;
    const QString &install = ctx.InstallType;
    // Install type 1 always takes the given flex value; types 2, 4 and 5 take it only while no
    // flex has been applied (ITP_IFLAPL 0). It is used only when there is no adjustment already.
    const bool takesGiven = isCode(install, u'1')
        || ((isCode(install, u'2') || isCode(install, u'4') || isCode(install, u'5'))
            && item.ITP_IFLAPL == 0);
    if (takesGiven && given != 0 && adj == 0)
        adj = given;

    m_rules.ApplyFlexRules(m_ref, ctx, item);
    // Without an adjustment of its own the item takes the one the flex
    // rules gave it now, so that an item priced twice keeps its values.
    if (adj == 0)
        adj = item.ITP_AJTFLX;

    // With an adjustment the sale value is rebuilt and discounts are cleared; e.g. ORIFAT 100,
    // given 5, adj 3 gives VLRVEN = RoundPrice(98, 4, 2) and VLRFAT equal to it. Without one, the
    // rule values minus `given` are used.
    if (adj != 0) {
        item.ITP_VLRVEN = RoundPrice(item.ITP_ORIFAT - given + adj, 4, 2);
        item.ITP_PERDES = 0;
        item.ITP_VLRDES = 0;
        item.ITP_VLRFAT = item.ITP_VLRVEN;
    } else {
        item.ITP_VLRVEN = item.ITP_ORIVEN - given;
        item.ITP_PERDES = item.ITP_ORIPER;
        item.ITP_VLRDES = item.ITP_ORIDES;
        item.ITP_VLRFAT = item.ITP_ORIFAT - given;
    }
    // ORIFAT is rounded only after it fed the sale values above; the flex value passed below uses
    // the rounded figure, e.g. 3 + (100 − 5) = 98.
    item.ITP_ORIFAT = RoundPrice(item.ITP_ORIFAT, 4, 2);
    if (adj != 0)
        m_rules.ApplyFlexValue(m_ref, ctx, item, RoundPrice(adj, 4, 2) + (item.ITP_ORIFAT - RoundPrice(given, 4, 2)));
    // The net value is seeded with the billed value before the taxes run, then rebuilt from their
    // results as net − VLRREP + VLRIPI.
    item.ITP_VLRLIQ = item.ITP_VLRFAT;
    m_rules.CalculateTaxes(m_ref, ctx, item, item.ITP_PRO_IDENTI);
    item.ITP_VLRLIQ = RoundPrice(item.ITP_VLRLIQ - item.ITP_VLRREP + item.ITP_VLRIPI, 3, 2);
}

void ItemPricing::IdentifyProduct(OrderItem &item, const PricingContext &ctx, QString &code, QString &situation,
                                  int &productId) const
{
    // Without a unit link both columns read 0 and the FARCON code is empty, so the FARCON checks
    // below cannot match.
    const int colLog = ctx.unit ? ctx.unit->CUN_UNI_COLLOG : 0;
    const int colFat = ctx.unit ? ctx.unit->CUN_UNI_COLFAT : 0;
    const QString farcon = ctx.unit ? ctx.unit->CUN_FARCON : QString();

    const ProductRow *p = nullptr;
    // A known id is trusted as is; otherwise the lookup tries the reference code, then the code,
    // then the barcode, and a barcode hit on a product whose PRO_SITREG is 'D' counts as not
    // found.
    if (productId != 0) {
        p = m_ref.productOf(productId);
    } else {
        p = m_ref.productByRef(code);
        if (!p)
            p = m_ref.productByCode(code);
        if (!p) {
            if (const int id = m_ref.productIdByBarcode(code)) {
                p = m_ref.productOf(id);
                if (p && isCode(p->PRO_SITREG(), u'D'))
                    p = nullptr;
            }
        }
        // The typed code is replaced by the product's own code so later messages and a new row
        // carry it.
        if (p && p->PRO_CODEXT() != code)
            code = p->PRO_CODEXT().toString();
    }
    // Not found returns without throwing, with id 0 and situation "S"; recalculate turns that into
    // its error.
    if (!p) {
        productId = 0;
        situation = QStringLiteral("S");
        return;
    }
    productId = p->PRO_IDENTI;

    // PRO_SITPRO holds one entry per column; the logistics column's entry is the situation.
    situation = ListItem(p->PRO_SITPRO(), colLog);
    if (situation.isEmpty())
        situation = QStringLiteral("S");
    // An empty PRO_SIGPOR counts as "SC".
    QString sign = p->PRO_SIGPOR().isEmpty() ? QStringLiteral("SC") : p->PRO_SIGPOR();

    if (isCode(p->PRO_SITREG(), u'D'))
        throw EProdutoInvalido(QStringLiteral("Produto não disponível para venda."));
    // The billing column's entry blocks the sale only outside pre-orders.
    if (ListItemView(p->PRO_SITPRO(), colFat) == QLatin1String("S") && ctx.OrderMode != PrePedido)
        throw EProdutoInvalido(QStringLiteral("Produto não disponível para a unidade de fatura"));
    if (isCode(p->PRO_FARCON(), u'F') && isCode(farcon, u'C'))
        throw EProdutoInvalido(QStringLiteral("Essa loja não pode comprar medicamentos nessa unidade"));
    if (isCode(p->PRO_FARCON(), u'C') && isCode(farcon, u'F'))
        throw EProdutoInvalido(QStringLiteral("Essa loja não pode comprar perfumarias nessa unidade"));
    // Permits are checked for every sign except "SC", including "MED", which is stored as "SC"
    // afterwards.
    if (sign != QLatin1String("SC"))
        checkPermits(ctx, productId, colFat);
    if (sign == QLatin1String("MED"))
        sign = QStringLiteral("SC");

    // Id and code are written only to a new row; the other product data are refreshed on every
    // call.
    if (ctx.inserting) {
        item.ITP_PRO_IDENTI = productId;
        item.ITP_PRO_CODEXT = code;
    }
    setIfDifferent(item.ITP_PRO_DESCRI, p->PRO_DESCRI());
    setIfDifferent(item.ITP_FOR_IDENTI, p->PRO_FOR_IDENTI);
    setIfDifferent(item.ITP_SITPRO, situation);
    setIfDifferent(item.ITP_SIGPOR, sign);
    setIfDifferent(item.ITP_EMBVEN, p->PRO_EMBVEN());
    setIfDifferent(item.ITP_QTDEMB, p->PRO_QTDEMB);
}

void ItemPricing::checkPermits(const PricingContext &ctx, int productId, int billingColumn) const
{
    // A product with no permit rows requires none.
    const auto it = m_ref.permitsByProduct.constFind(productId);
    if (it == m_ref.permitsByProduct.cend())
        return;
    for (const ProductPermit &permit : *it) {
        // Only permits whose PAL_REQUER entry at the billing column is "S" are required.
        if (ListItemView(permit.PAL_REQUER, billingColumn) != QLatin1String("S"))
            continue;
        const auto held = ctx.storePermits ? ctx.storePermits->constFind(permit.PAL_TIPALV)
                                           : QHash<QString, QDate>::const_iterator();
        // Without the store's permit map, or without this permit type in it, the product is
        // refused.
        if (!ctx.storePermits || held == ctx.storePermits->cend())
            throw EProdutoInvalido(QStringLiteral("Produto indisponível devido ao controle de venda %1").arg(permit.PAL_TIPALV));
        // An invalid date means the permit never expires; a valid one is expired only from the day
        // after it.
        if (held->isValid() && ctx.today > *held)
            throw EProdutoInvalido(QStringLiteral("O controle %1 requerido para compra do produto está vencido").arg(permit.PAL_TIPALV));
    }
}

QString ItemPricing::priceGroupFor(const PricingContext &ctx, int productId, const QString &itemGroup) const
{
    const QString unitZone = ctx.unit ? ctx.unit->UNI_ZNTRIB : QString();
    const QString storeZone = ctx.store ? ctx.store->CLI_ZNTRIB : QString();
    // The keys are tried in this order and the first hit wins: unit zone with product, unit zone
    // with item group, any unit zone with product, any unit zone with item group; "VAZIO" fills
    // the unused slot. Otherwise the store's own price group applies, or none without a store.
    static const QString any = QStringLiteral("VAZIO");
    const OverrideKey keys[] = {
        ReferenceData::overrideKey(unitZone, storeZone, productId, any),
        ReferenceData::overrideKey(unitZone, storeZone, 0, itemGroup),
        ReferenceData::overrideKey(any, storeZone, productId, any),
        ReferenceData::overrideKey(any, storeZone, 0, itemGroup),
    };
    for (const OverrideKey &key : keys) {
        const auto it = m_ref.priceGroupOverrides.constFind(key);
        if (it != m_ref.priceGroupOverrides.cend())
            return *it;
    }
    return ctx.store ? ctx.store->CLI_GRPPRC : QString();
}

void ItemPricing::LoadBasePrice(OrderItem &item, const PricingContext &ctx, int productId) const
{
    const ProductRow *p = m_ref.productOf(productId);
    // A product missing from the snapshot leaves both prices as they were.
    if (!p)
        return;
    // The item's packaging takes precedence over the product's sale packaging.
    const QString &packaging = item.ITP_EMBVEN.isEmpty() ? p->PRO_EMBVEN() : item.ITP_EMBVEN;
    const QString group = priceGroupFor(ctx, productId, p->PRO_GRPITE());
    // A group without a configured column gives column 0, so price and maximum stay 0 and
    // recalculate refuses the product.
    const int column = m_ref.priceGroupColumn.value(group, 0);
    double price = 0;
    double maximum = 0;
    if (column != 0) {
        static const QString none;
        if (const PriceListRow *row = m_ref.priceListOf(productId, ctx.store ? ctx.store->CLI_LISPRE : none, packaging)) {
            // A list entry that is no number counts as no price.
            price = m_ref.listPrice(*row, column);
            maximum = m_ref.maximumPrice(*row, column);
        }
    }
    setIfDifferent(item.ITP_VLRTAB, price);
    setIfDifferent(item.ITP_PMAXIC, maximum);
}

} // namespace vesk
