// Restriction checks, the allowed payment terms and the minimum values of
// an order.
#include "DistributorRules.h"

#include "common/VeskError.h"
#include "rules/ReferenceData.h"
#include "rules/RoundPrice.h"

#include <QElapsedTimer>
#include <QSet>
#include <QVarLengthArray>

#include <cmath>

namespace vesk {

namespace {

// Order mode that marks a kit order in isKitOrder; it is compared exactly with ==, not through
// sameCode.
const QString PrePedido = QStringLiteral("PREPEDIDO");

// Gathers the rows that key columns read. Store, product and order come from the context
// unchanged. The payment term is the one passed, else the order's own term looked up by
// PED_CPG_IDENTI, else null when there is no order. installType is not set here; the flex check
// sets it on the result.
KeyRows keyRowsOf(const ReferenceData &ref, const PricingContext &ctx, const PaymentTermRow *term = nullptr)
{
    KeyRows rows;
    rows.store = ctx.store;
    rows.product = ctx.product;
    rows.order = ctx.order;
    rows.term = term ? term : (ctx.order ? ref.paymentTermOf(ctx.order->PED_CPG_IDENTI) : nullptr);
    return rows;
}

// The kit on the kit screen wins when it is non-zero; otherwise the order's kit id is used, and 0
// when there is neither.
int kitOf(const PricingContext &ctx)
{
    if (ctx.kitScreenKit != 0)
        return ctx.kitScreenKit;
    return ctx.order ? ctx.order->PED_KCB_IDENTI : 0;
}

// A kit order is one in PREPEDIDO mode, or one whose order names a kit id of 1 or more.
bool isKitOrder(const PricingContext &ctx)
{
    return ctx.OrderMode == PrePedido || (ctx.order && ctx.order->PED_KCB_IDENTI >= 1);
}

// The store row's id comes first, then the order's store id, then 0. With 0, product rows match
// only when they are for store 0.
int storeOf(const PricingContext &ctx)
{
    return ctx.store ? ctx.store->CLI_IDENTI : (ctx.order ? ctx.order->PED_CLI_IDENTI : 0);
}

/// The keys one subject (a rule, a flex rule, a product) has rows for,
/// gathered from its rows once per check: a subject names few keys, and
/// finding a code among those few is cheaper than hashing it for every key
/// of the list.
template <class Rows>
class SubjectKeys {
public:
    // code points at a key string owned by the map the entries were built from, so that map must
    // outlive this object.
    struct Entry {
        const QString *code;
        Rows rows;
    };
    // Linear search using sameCode; when two entries match, the first added wins.
    const Entry *find(const QString &code) const
    {
        for (const Entry &e : m_entries)
            if (sameCode(*e.code, code))
                return &e;
        return nullptr;
    }
    // Keeps the address of code, not a copy of the text.
    void add(const QString &code, Rows rows) { m_entries.push_back({&code, rows}); }

private:
    // Up to 8 entries are held inline before the array allocates.
    QVarLengthArray<Entry, 8> m_entries;
};

/// The walk over a key list that the rule, flex and product checks share.
/// Keys of one non-empty group are alternatives: the group passes when one
/// of its keys has its value in its allowed list before the group ends.
/// Keys without a group must each pass; a blocked value always refuses.
/// `Tests` finds the subject's rows for a key code (none: the subject has
/// no rows for the key) and answers, for those rows and a value: blocked,
/// hasAllowed, inAllowed.
template <class Tests>
RuleAnswer walkKeys(const std::vector<RestrictionKey> &keys, const QString *level, const KeyRows &rows,
                    const Tests &tests, QString &error)
{
    // The walk starts in the empty group. A first key without a group is therefore no group
    // change, and a first grouped key switches groups with nothing pending.
    static const QString noGroup;
    bool allowed = true;
    // Set while the current group has met a value outside an allowed list and no key of the group
    // has passed yet. Reaching the next group, or the end of the list, in this state refuses.
    bool pending = false;
    const QString *group = &noGroup;
    // Groups already satisfied. Their later keys are skipped even if they would refuse.
    QVarLengthArray<const QString *, 4> satisfied;
    const auto isSatisfied = [&satisfied](const QString &g) {
        for (const QString *s : satisfied)
            if (sameCode(*s, g))
                return true;
        return false;
    };
    // The reason is written out only once the walk ends refused: most
    // reasons are passing ("RES" of a group another key satisfies).
    const char *reasonTag = nullptr;
    const QString *reasonCode = nullptr;
    QString reason;
    try {
        // The walk stops at the first refusal, so the reason names the key that decided.
        for (const RestrictionKey &key : keys) {
            if (!allowed)
                break;
            // Rule and flex checks pass the level ("C" or "D") and only keys of that level count.
            // The product check passes null and every key counts.
            if (level && !sameCode(key.CHV_CABDET, *level))
                continue;
            // Group G holds K1 and K2. K1's value is not allowed, so the group is pending. If K2's
            // value is allowed, G is satisfied. If no key of G passes before a key of group H
            // comes up, the walk refuses with K1 or K2 as the reason.
            if (!sameCode(key.CHV_GRUPO, *group)) {
                if (pending) {
                    allowed = false;
                    break;
                }
                group = &key.CHV_GRUPO;
            }
            // A key the subject has no row for can neither block nor
            // satisfy anything.
            const auto *subject = tests.find(key.CHV_CODEXT);
            if (!subject)
                continue;
            if (!group->isEmpty() && isSatisfied(*group))
                continue;
            // Throws VeskError for a column that could not be resolved; the catch below handles
            // it.
            const QString value = key.column.value(rows);
            // A blocked value refuses even inside a group that another key could satisfy.
            if (tests.blocked(*subject, value)) {
                allowed = false;
                reasonTag = "BLQ";
                reasonCode = &key.CHV_CODEXT;
            } else if (tests.hasAllowed(*subject)) {
                if (!tests.inAllowed(*subject, value)) {
                    reasonTag = "RES";
                    reasonCode = &key.CHV_CODEXT;
                    if (group->isEmpty())
                        allowed = false;
                    else
                        pending = true;
                } else if (!group->isEmpty()) {
                    // Passing clears the pending refusal and its reason, so a later refusal names
                    // its own key.
                    pending = false;
                    reasonCode = nullptr;
                    satisfied.push_back(group);
                }
            }
        }
        // The end of the list closes the last group the same way a group change does.
        if (pending)
            allowed = false;
    } catch (const VeskError &e) {
        // What was allowed stays allowed; the cause goes to the log.
        reason = QStringLiteral("ERR(") + e.message() + u')';
        // Handed back so the caller can report it; the answer itself is decided by allowed below.
        error = reason;
    }
    // The reason is the tag plus the key code, for example "RES" and key "UF" give "RESUF".
    if (allowed)
        reason.clear();
    else if (reason.isEmpty() && reasonCode)
        reason = QLatin1String(reasonTag) + *reasonCode;
    return {allowed, reason};
}

// One entry per key code of the rule; each entry points at that key's blocked and allowed sets in
// the reference data.
class SimpleTests : public SubjectKeys<const KeyRestriction *> {
public:
    explicit SimpleTests(const CodeMap<KeyRestriction> &byKey)
    {
        for (const auto &[code, rows] : byKey)
            add(code, &rows);
    }
    static bool blocked(const Entry &e, const QString &value) { return e.rows->blocked.contains(value); }
    static bool hasAllowed(const Entry &e) { return e.rows->hasAllowed; }
    static bool inAllowed(const Entry &e, const QString &value) { return e.rows->allowed.contains(value); }
};

// A flex rule's rows of a key are per packaging: those for any packaging
// ("*") and those for the product's own count.
struct FlexRows {
    const KeyRestriction *any;
    const KeyRestriction *own;
};

// Each test passes when either the any-packaging rows or the product's own-packaging rows pass. A
// value blocked in either set blocks, and a value allowed in either set is allowed.
class FlexTests : public SubjectKeys<FlexRows> {
public:
    FlexTests(const CodeMap<CodeMap<KeyRestriction>> &byKey, const QString &packaging)
    {
        static const QString anyPackaging = QStringLiteral("*");
        // When the packaging is "*" itself, the own rows would be the any rows again, so only the
        // any rows are looked up.
        const bool ownCounts = !sameCode(packaging, anyPackaging);
        for (const auto &[code, byPackaging] : byKey)
            add(code, {byPackaging.find(anyPackaging), ownCounts ? byPackaging.find(packaging) : nullptr});
    }
    static bool blocked(const Entry &e, const QString &value)
    {
        return test(e, [&](const KeyRestriction &r) { return r.blocked.contains(value); });
    }
    static bool hasAllowed(const Entry &e)
    {
        return test(e, [](const KeyRestriction &r) { return r.hasAllowed; });
    }
    static bool inAllowed(const Entry &e, const QString &value)
    {
        return test(e, [&](const KeyRestriction &r) { return r.allowed.contains(value); });
    }

private:
    template <class F>
    static bool test(const Entry &e, F f)
    {
        return (e.rows.any && f(*e.rows.any)) || (e.rows.own && f(*e.rows.own));
    }
};

// Product rows keep, for each value, the set of stores the row is for. Store 0 in a set means
// every store.
class ProductTests : public SubjectKeys<const StoreKeyRestriction *> {
public:
    ProductTests(const CodeMap<StoreKeyRestriction> &byKey, int store) : m_store(store)
    {
        for (const auto &[code, rows] : byKey)
            add(code, &rows);
    }
    bool blocked(const Entry &e, const QString &value) const
    {
        const auto v = e.rows->blocked.constFind(value);
        return v != e.rows->blocked.cend() && forStore(*v);
    }
    // The allowed list counts only when some allowed row is for this store or for every store.
    bool hasAllowed(const Entry &e) const { return forStore(e.rows->allowedStores); }
    bool inAllowed(const Entry &e, const QString &value) const
    {
        const auto v = e.rows->allowed.constFind(value);
        return v != e.rows->allowed.cend() && forStore(*v);
    }

private:
    bool forStore(const QSet<int> &stores) const { return stores.contains(0) || stores.contains(m_store); }
    int m_store;
};

// Returns the first general key with this code. An empty cabDet accepts any level. Codes are
// compared exactly, unlike the sameCode match used in walkKeys.
const RestrictionKey *generalKey(const RuleTables &t, const QString &code, const QString &cabDet)
{
    for (const RestrictionKey &k : t.generalKeys)
        if (k.CHV_CODEXT == code && (cabDet.isEmpty() || k.CHV_CABDET == cabDet))
            return &k;
    return nullptr;
}

} // namespace

// Does nothing when no error handler is set.
void DistributorRules::reportError(const QString &message) const
{
    if (m_onError)
        m_onError(message);
}

// A rule with no restriction rows answers with a default RuleAnswer. Otherwise the general keys of
// the given level are walked over the store, product, order and the order's own payment term.
RuleAnswer DistributorRules::CheckRuleRestrictions(const ReferenceData &ref, const PricingContext &ctx,
                                                   const QString &ruleId, const QString &level) const
{
    const auto it = ref.commercial.ruleRestrictions.constFind(ruleId);
    if (it == ref.commercial.ruleRestrictions.cend())
        return {};
    QString error;
    const RuleAnswer a = walkKeys(ref.commercial.generalKeys, &level, keyRowsOf(ref, ctx), SimpleTests{*it}, error);
    if (!error.isEmpty())
        reportError(QStringLiteral("Restrição do método %1: %2").arg(ruleId, error));
    return a;
}

// Joins the values of every header ("C") key for the order without its product, ending each value
// with \x1f so values cannot run together. With that separator, "A" then "BC" gives a different
// text from "AB" then "C". A column that cannot be read contributes an empty field.
QString DistributorRules::OrderLevelKey(const ReferenceData &ref, const PricingContext &ctx) const
{
    static const QString header = QStringLiteral("C");
    PricingContext orderOnly = ctx;
    orderOnly.product = nullptr;
    const KeyRows rows = keyRowsOf(ref, orderOnly);
    QString key;
    for (const RestrictionKey &k : ref.commercial.generalKeys) {
        if (!sameCode(k.CHV_CABDET, header))
            continue;
        try {
            key += k.column.value(rows);
        } catch (const VeskError &) {
            // An unknown column answers the same whatever the order holds.
        }
        key += u'\x1f';
    }
    return key;
}

// Same walk as the rule check, but the rows also carry the install type for TPD_SISTEM keys. The
// own-packaging rows are chosen by the product's PRO_EMBVEN, which is empty text when there is no
// product.
RuleAnswer DistributorRules::CheckFlexRuleRestrictions(const ReferenceData &ref, const PricingContext &ctx,
                                                       const QString &flexRuleId, const QString &level) const
{
    const auto it = ref.commercial.flexRestrictions.constFind(flexRuleId);
    if (it == ref.commercial.flexRestrictions.cend())
        return {};
    KeyRows rows = keyRowsOf(ref, ctx);
    rows.installType = &ctx.InstallType;
    QString error;
    const RuleAnswer a = walkKeys(ref.commercial.generalKeys, &level, rows,
                                  FlexTests{*it, ctx.product ? ctx.product->PRO_EMBVEN() : QString()}, error);
    if (!error.isEmpty())
        reportError(QStringLiteral("Restrição da regra flex %1: %2").arg(flexRuleId, error));
    return a;
}

// Walks the product key list with no level filter. When the context holds no product, or a
// different one, the product is looked up by id; if that lookup finds nothing, product columns
// read as empty text.
RuleAnswer DistributorRules::CheckProductRestrictions(const ReferenceData &ref, const PricingContext &ctx,
                                                      int productId) const
{
    const auto it = ref.commercial.productRestrictions.constFind(productId);
    if (it == ref.commercial.productRestrictions.cend())
        return {};
    PricingContext withProduct = ctx;
    if (!withProduct.product || withProduct.product->PRO_IDENTI != productId)
        withProduct.product = ref.productOf(productId);
    QString error;
    const RuleAnswer a = walkKeys(ref.commercial.productKeys, nullptr, keyRowsOf(ref, withProduct),
                                  ProductTests{*it, storeOf(ctx)}, error);
    if (!error.isEmpty())
        reportError(QStringLiteral("Restrição do produto %1: %2").arg(productId).arg(error));
    return a;
}

bool DistributorRules::KitHasPaymentTerms(const ReferenceData &ref, int kitId) const
{
    const auto it = ref.commercial.kitTerms.constFind(kitId);
    return it != ref.commercial.kitTerms.cend() && !it->empty();
}

// kind "D" checks item level; any other kind checks header level. The term's rows are compared
// against the order's key values written out as ";"-ended lists.
RuleAnswer DistributorRules::CheckPaymentTermRestrictions(const ReferenceData &ref, const PricingContext &ctx,
                                                          int paymentTermId, const QString &kind) const
{
    // A kit with terms of its own fixes them.
    if (isKitOrder(ctx) && KitHasPaymentTerms(ref, kitOf(ctx)))
        return {};
    // Term 0 starts refused, with an empty reason; any other term starts allowed.
    RuleAnswer a{paymentTermId != 0, QString()};
    const auto it = ref.commercial.termRestrictions.constFind(paymentTermId);
    if (it == ref.commercial.termRestrictions.cend() || it->empty())
        return a;
    const bool item = kind == QLatin1String("D");
    const int store = storeOf(ctx);
    // Rows for store 0 apply to every store.
    const auto forStore = [store](const TermRestrictionRow &r) { return r.RCP_CLI_IDENTI == 0 || r.RCP_CLI_IDENTI == store; };
    try {
        // The term's own columns are what "TPD_CONPGT" keys judge.
        const KeyRows rows = keyRowsOf(ref, ctx, ref.paymentTermOf(paymentTermId));
        const TermRestrictionRow &first = it->front();
        // Key codes are normally cached at load from the term's first row; the fallback derives
        // the same codes from that row.
        const auto known = ref.commercial.termKeyCodes.constFind(paymentTermId);
        const TermKeyCodes codes = known != ref.commercial.termKeyCodes.cend()
            ? *known
            : TermKeyCodes{RuleTables::KeyCodes(first.RCP_CHAVEC), RuleTables::KeyCodes(first.RCP_CHAVED)};
        QString headerCodes, headerValues, itemCodes, itemValues, lastCode;
        for (const QString &code : codes.header) {
            // At header level a header code must have a "C" key. At item level any level is
            // accepted. Codes with no general key are left out of the lists, so rows naming them
            // cannot match sameKeys.
            const RestrictionKey *k = generalKey(ref.commercial, code, item ? QString() : QStringLiteral("C"));
            if (!k)
                continue;
            // Codes A and B with values "SP" and "10" give headerCodes "A;B;" and headerValues
            // "SP;10;". Rows must be stored in this exact form, trailing ";" included, to match.
            headerCodes += code + u';';
            headerValues += k->column.value(rows) + u';';
            // Last header code that had a key; it names the header-level "RES" refusal.
            lastCode = code;
        }
        if (item) {
            for (const QString &code : codes.item) {
                const RestrictionKey *k = generalKey(ref.commercial, code, QStringLiteral("D"));
                if (!k)
                    continue;
                itemCodes += code + u';';
                itemValues += k->column.value(rows) + u';';
            }
        }
        // Rows that name item keys restrict items, not the header.
        const auto sameKeys = [&](const TermRestrictionRow &r) {
            return r.RCP_CHAVEC == headerCodes && (item ? r.RCP_CHAVED == itemCodes : r.RCP_CHAVED.isEmpty());
        };
        const auto sameValues = [&](const TermRestrictionRow &r) {
            return r.RCP_VLRCHC == headerValues && (!item || r.RCP_VLRCHD == itemValues);
        };
        // Blocking pass: the first "B" row with the same keys, the same values and a matching
        // store refuses, with that row's code as the reason.
        for (const TermRestrictionRow &r : *it) {
            if (r.RCP_RESBLQ == QLatin1String("B") && sameKeys(r) && sameValues(r) && forStore(r)) {
                a = {false, QStringLiteral("BLQ") + r.RCP_CODEXT};
                break;
            }
        }
        if (a.allowed) {
            // Allowed-list pass. If at least one "R" row with these keys exists for the store and
            // none of them holds the order's values, the term is refused. With no "R" row at all,
            // the term stays allowed.
            const TermRestrictionRow *list = nullptr;
            bool inList = false;
            for (const TermRestrictionRow &r : *it) {
                if (r.RCP_RESBLQ != QLatin1String("R") || !sameKeys(r) || !forStore(r))
                    continue;
                // At item level the allowed list is the one of the order's
                // header values.
                if (item && r.RCP_VLRCHC != headerValues)
                    continue;
                if (!list)
                    list = &r;
                if (sameValues(r))
                    inList = true;
            }
            if (list && !inList)
                a = {false, QStringLiteral("RES") + (item ? list->RCP_CODEXT : lastCode)};
        }
    } catch (const VeskError &e) {
        reportError(QStringLiteral("Restrição da condição %1: ERR(%2)").arg(paymentTermId).arg(e.message()));
    }
    if (a.allowed)
        a.reason.clear();
    return a;
}

// For a kit order with kit terms, those terms are returned. Otherwise the result is cached per
// store, unit and order type and rebuilt when the reference data or the day changes. Each fresh
// answer carries one log line per checked term, and every answer except the no-order one ends with
// a "Tempo total" line.
AllowedPaymentTerms DistributorRules::LoadAllowedPaymentTerms(const ReferenceData &ref, const PricingContext &ctx) const
{
    QElapsedTimer clock;
    clock.start();
    AllowedPaymentTerms out;
    const Order *order = ctx.order;
    if (!order)
        return out;
    // Formats the elapsed time as minutes:seconds:milliseconds, so 75250 ms gives "01:15:250".
    auto finish = [&clock](AllowedPaymentTerms &a) {
        const qint64 ms = clock.elapsed();
        a.log << QStringLiteral("Tempo total: %1:%2:%3")
                     .arg(ms / 60000, 2, 10, QChar(u'0'))
                     .arg((ms / 1000) % 60, 2, 10, QChar(u'0'))
                     .arg(ms % 1000, 3, 10, QChar(u'0'));
    };

    // Kit terms come in kitTerms order; ids with no payment term row are skipped. They are neither
    // cached nor logged beyond the time line.
    if (isKitOrder(ctx)) {
        const auto kit = ref.commercial.kitTerms.constFind(kitOf(ctx));
        if (kit != ref.commercial.kitTerms.cend() && !kit->empty()) {
            for (int id : *kit)
                if (const PaymentTermRow *t = ref.paymentTermOf(id))
                    out.terms.push_back(*t);
            finish(out);
            return out;
        }
    }

    // The whole cache is dropped when the reference data object, its load time or the day changes.
    if (m_allowedRef != &ref || m_allowedLoadedAt != ref.loadedAt || m_allowedDay != ctx.today) {
        m_allowed.clear();
        m_allowedRef = &ref;
        m_allowedLoadedAt = ref.loadedAt;
        m_allowedDay = ctx.today;
    }
    // Store 12, unit 3 and type "V" give the key "12/3/V". Contexts that agree on these three
    // fields share one answer.
    const QString cacheKey = QStringLiteral("%1/%2/%3").arg(storeOf(ctx)).arg(order->PED_UNI_IDENTI).arg(order->PED_TIPPED);
    const auto cached = m_allowed.constFind(cacheKey);
    // The time line goes onto the copy in out, not onto the cached entry.
    if (cached != m_allowed.cend()) {
        out.terms = cached->terms;
        out.log = cached->log;
        finish(out);
        return out;
    }

    const OrderTypeRow *type = ref.orderTypeOf(order->PED_TIPPED);
    // An unknown order type, or one whose DPA_PARCH1 is not "E", checks every term. Type "E" takes
    // the term from the store's current negotiation instead.
    if (!type || type->DPA_PARCH1 != QLatin1String("E")) {
        for (const PaymentTermRow &t : ref.paymentTerms) {
            // A missing start or end date leaves that side of the window open.
            const bool notYet = t.CPG_DATINI.isValid() && ctx.today < t.CPG_DATINI.date();
            const bool over = t.CPG_DATFIM.isValid() && ctx.today > t.CPG_DATFIM.date();
            if (notYet || over) {
                // %1 with width 6 right-aligns the term code in a field six characters wide.
                out.log << QStringLiteral("Condição: %1 Situação: VENCIDA Motivo: ").arg(t.CPG_CODEXT, 6);
                continue;
            }
            const RuleAnswer a = CheckPaymentTermRestrictions(ref, ctx, t.CPG_IDENTI, QStringLiteral("C"));
            // Every term outside a kit is checked and logged, including terms of other categories
            // that come out VALIDO, but only B2B terms are offered.
            if (a.allowed && t.CPG_CATEG1 == QLatin1String("B2B"))
                out.terms.push_back(t);
            out.log << QStringLiteral("Condição: %1 Situação: %2 Motivo: %3")
                           .arg(t.CPG_CODEXT, 6)
                           .arg(a.allowed ? QStringLiteral("VALIDO") : QStringLiteral("INVALIDO"), a.reason);
        }
    } else if (const Negotiation *n = ref.commercial.currentNegotiation(storeOf(ctx), ctx.today)) {
        // A negotiated order uses the negotiation's one term: the term of
        // the first line of the order's supplier, else the header's.
        int term = n->NGE_CPG_IDENTI;
        // A supplier id of 0 or below keeps the negotiation header's term.
        if (order->PED_FOR_IDENTI > 0) {
            const auto line = ref.commercial.firstLineOfSupplier.constFind(qMakePair(n->NGE_IDENTI, order->PED_FOR_IDENTI));
            if (line != ref.commercial.firstLineOfSupplier.cend())
                term = line->NDT_CPG_IDENTI;
        }
        if (const PaymentTermRow *t = ref.paymentTermOf(term))
            out.terms.push_back(*t);
    }
    // Cached before finish runs, so the stored log has no time line. An empty list is cached too.
    m_allowed.insert(cacheKey, out);
    finish(out);
    return out;
}

// Looks up the minimum rows of the order's payment term. For each general key, taken at every
// level in list order, the row for that key's value is found. The lowest minimum wins, and among
// equal minimums the first one found is kept. A throw stops the search but keeps what was already
// found.
DistributorRules::MinimumByKey DistributorRules::FindMinimumByKey(const ReferenceData &ref, const PricingContext &ctx) const
{
    MinimumByKey found;
    if (!ctx.order)
        return found;
    const auto it = ref.commercial.minimumsByKey.constFind(ctx.order->PED_CPG_IDENTI);
    if (it == ref.commercial.minimumsByKey.cend())
        return found;
    const KeyRows rows = keyRowsOf(ref, ctx);
    try {
        for (const RestrictionKey &key : ref.commercial.generalKeys) {
            const auto byKey = it->constFind(key.CHV_CODEXT);
            if (byKey == it->cend())
                continue;
            const auto row = byKey->constFind(key.column.value(rows));
            if (row == byKey->cend())
                continue;
            if (!found.found || row->VMI_VLRMIN < found.minimum) {
                found.found = true;
                found.minimum = row->VMI_VLRMIN;
                found.kind = int(row->VMI_TIPLIM.trimmed().toDouble());
                found.control = row->VMI_CTRMIN;
            }
        }
    } catch (const VeskError &e) {
        reportError(QStringLiteral("Valor mínimo por chave: %1").arg(e.message()));
    }
    return found;
}

QString DistributorRules::CurrencyText(double value)
{
    // Shown by the rule the minimum is decided with.
    const qint64 signedCents = Cents(value);
    const bool negative = signedCents < 0;
    const qint64 cents = negative ? -signedCents : signedCents;
    QString whole = QString::number(cents / 100);
    for (int i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, u'.');
    return (negative ? QStringLiteral("-R$ ") : QStringLiteral("R$ ")) + whole + u','
        + QStringLiteral("%1").arg(cents % 100, 2, 10, QChar(u'0'));
}

MinimumAnswer DistributorRules::CheckMinimums(const ReferenceData &ref, const PricingContext &ctx) const
{
    MinimumAnswer answer;
    if (!ctx.order)
        return answer;
    try {
        const Order &order = *ctx.order;
        int kind = 0;
        double minimum = 0;
        std::optional<QString> control;
        // The term sets the limit type, the minimum and the control first. A matching
        // minimum-by-key row replaces all three.
        if (const PaymentTermRow *term = ref.paymentTermOf(order.PED_CPG_IDENTI)) {
            kind = int(term->CPG_TIPLIM.trimmed().toDouble());
            minimum = term->CPG_VLRLIM;
            control = term->CPG_CTRMIN;
        }
        const MinimumByKey byKey = FindMinimumByKey(ref, ctx);
        if (byKey.found) {
            kind = byKey.kind;
            minimum = byKey.minimum;
            control = byKey.control;
        }
        // No control, or "N", checks nothing; an empty control only warns.
        if (!control || *control == QLatin1String("N"))
            return answer;
        // Only "B" makes a shortfall refuse; any other control sets the message and leaves ok
        // untouched.
        const bool blocks = *control == QLatin1String("B");
        // Type 0 checks the order's net total; type 1 checks its item count. Other types, or a
        // minimum of 0 or less, check nothing.
        if (kind == 0 && minimum > 0) {
            // For a kit order the kit's own minimum replaces the one found, but only after that
            // one was above 0. A kit with no row gives 0, which a non-negative total never falls
            // below.
            if (isKitOrder(ctx)) {
                const KitRow *kit = ref.commercial.kitOf(kitOf(ctx));
                minimum = kit ? kit->KCB_VLRMIN : 0;
            }
            // Right-aligned in a field 10 characters wide.
            answer.minimum = CurrencyText(minimum).rightJustified(10);
            // Decided in whole cents: a total summed from item values
            // carries binary noise either way.
            if (Cents(order.PED_TOTLIQ) < Cents(minimum)) {
                answer.message = QStringLiteral("Valor do pedido é inferior ao mínimo de ") + CurrencyText(minimum);
                answer.ok = !blocks;
            }
        } else if (kind == 1 && minimum > 0) {
            // The text shows only the whole part of the minimum.
            const qint64 whole = qint64(minimum);
            answer.minimum = QString::number(whole);
            if (order.PED_QTDITE < minimum) {
                answer.message = QStringLiteral("Qtd. de itens no pedido é inferior ao mínimo de ") + QString::number(whole);
                answer.ok = !blocks;
            }
        }
    } catch (const VeskError &e) {
        reportError(e.message());
        // Any failure lets the order pass, with "0" as the minimum shown.
        answer = MinimumAnswer{true, QStringLiteral("0"), QString()};
    }
    return answer;
}

} // namespace vesk
