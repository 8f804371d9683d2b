#pragma once

#include "rules/Codes.h"

#include <QDateTime>
#include <QHash>
#include <QHashFunctions>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace vesk {

struct Order;
struct ProductRow;
struct StoreRow;
struct PaymentTermRow;

/// The row a rule key reads its value from.
enum class KeySource : unsigned char { None, Store, Product, Order, PaymentTerm, System };

/// The rows of the current order that key values are read from; a null
/// row gives no value.
struct KeyRows {
    const StoreRow *store = nullptr;
    const ProductRow *product = nullptr;
    const Order *order = nullptr;
    const PaymentTermRow *term = nullptr;
    const QString *installType = nullptr; // "TPD_SISTEM" keys; only flex rules read it
};

/// A column that a rule row names by text (`CHV_CAMPO`, `CME_CAMPO`),
/// resolved once, when the snapshot loads, through the engine's fixed table
/// of known columns. Pricing then reads it without looking at names.
class KeyColumn {
public:
    static KeyColumn Resolve(const QString &table, const QString &column);

    KeySource source() const { return m_source; }
    /// The table is one keys may name, but the column is not one the
    /// engine knows.
    bool unknownColumn() const { return m_source != KeySource::None && m_source != KeySource::System && m_index < 0; }
    /// The column's text in its row; empty for a table keys may not name
    /// or an absent row. Throws VeskError for an unknown column.
    QString value(const KeyRows &rows) const;

private:
    KeySource m_source = KeySource::None;
    int m_index = -1;
    QString m_table;
    QString m_column;
};

/// A few values by key code, in the order they were first given. A
/// restriction subject (a rule, a flex rule, a product) has rows for a
/// handful of keys, and a check visits all of them: a short vector is both
/// cheaper to search and to walk than a hash table, whose walk visits every
/// bucket.
template <class T>
class CodeMap {
public:
    T &operator[](const QString &code)
    {
        for (auto &[c, v] : m_items)
            if (sameCode(c, code))
                return v;
        return m_items.emplace_back(code, T{}).second;
    }
    const T *find(const QString &code) const
    {
        for (const auto &[c, v] : m_items)
            if (sameCode(c, code))
                return &v;
        return nullptr;
    }
    bool contains(const QString &code) const { return find(code) != nullptr; }
    bool isEmpty() const { return m_items.empty(); }
    auto begin() const { return m_items.cbegin(); }
    auto end() const { return m_items.cend(); }

private:
    std::vector<std::pair<QString, T>> m_items;
};

/// A restriction key (`TPD_CHVRES`).
struct RestrictionKey {
    int CHV_IDENTI = 0;
    QString CHV_CODEXT;
    QString CHV_TABELA;
    QString CHV_CAMPO;
    QString CHV_GRUPO;
    QString CHV_CABDET; // "C" header, "D" item
    KeyColumn column;
};

/// The "B" (blocked) and "R" (only allowed) values of one key for one
/// subject of a restriction table.
struct KeyRestriction {
    QSet<QString> blocked;
    QSet<QString> allowed;
    bool hasAllowed = false;
};

/// The same for product restrictions, whose rows are per store (0 = every
/// store).
struct StoreKeyRestriction {
    QHash<QString, QSet<int>> blocked; // value -> stores
    QHash<QString, QSet<int>> allowed; // value -> stores
    QSet<int> allowedStores;           // stores with an allowed list
};

/// A payment-term restriction row (`TPD_RESCPG2`).
struct TermRestrictionRow {
    QString RCP_RESBLQ;
    QString RCP_CHAVEC;
    QString RCP_VLRCHC;
    QString RCP_CHAVED;
    QString RCP_VLRCHD;
    int RCP_CLI_IDENTI = 0;
    QString RCP_CODEXT;
};

/// The key codes of a term's restriction rows (its first row's lists), as
/// read once at load.
struct TermKeyCodes {
    QStringList header;
    QStringList item;
};

/// A minimum by key value (`TPD_VLRMIN`).
struct MinimumByKeyRow {
    double VMI_VLRMIN = 0;
    QString VMI_TIPLIM;
    std::optional<QString> VMI_CTRMIN;
};

/// A rule key of the discount rules (`TPD_CHVMET`).
struct RuleKey {
    QString CME_CODEXT;
    QString CME_TABELA;
    QString CME_CAMPO;
    KeyColumn column;
};

/// A discount rule (`TPD_METDES`).
struct DiscountRule {
    QString MDE_IDENTI;
    int MDE_SEQUEN = 0;
    QString MDE_TIPMET;
    std::array<QString, 5> MDE_CHAVE;
    std::array<int, 5> keyIndex{-1, -1, -1, -1, -1}; // into ruleKeys; -1 gives "0"
    QString MDE_PROMOC;
    QString MDE_PARAR;
    QString MDE_CORREP;
    QString MDE_INCFLX;
    QString MDE_DESCPG;
    QString MDE_FILTRA;
    QString MDE_SITREG;
    QDateTime MDE_DATINI; // invalid: open
    QDateTime MDE_DATFIM;
    QDate firstDay; // the dates' days, compared with today; null: open
    QDate lastDay;
    bool hasUnitDetails = false; // some detail is for unit sales ("UN")
    bool hasRestrictions = false; // rows in TPD_RESMET; without any every order may use it
};

/// Key of a rule detail: (rule, packaging word, key values 1..5).
struct DetailKey {
    QString rule;
    QString packaging;
    std::array<QString, 5> values;
    friend bool operator==(const DetailKey &a, const DetailKey &b)
    {
        for (std::size_t i = 0; i < a.values.size(); ++i)
            if (!sameCode(a.values[i], b.values[i]))
                return false;
        return sameCode(a.rule, b.rule) && sameCode(a.packaging, b.packaging);
    }
};

/// A rule detail (`TPD_DETMET`).
struct RuleDetail {
    QString DME_SITREG;
    QString DME_TIPOPE;
    QString DME_MODAPL;
    double DME_PERDES = 0;
    int DME_PRAZO = 0;
    double DME_VLRTAB = 0;
    QDateTime DME_DATINI; // invalid: open
    QDateTime DME_DATFIM;
    QDate firstDay; // the dates' days; null: open
    QDate lastDay;
    int DME_NIV_IDENTI = 0;
};

/// A quantity level (`TPD_DESNIV`).
struct QuantityLevel {
    double NIV_QTDMIN = 0;
    double NIV_PERDES = 0;
};

/// A special negotiation of a store (`TPD_NEGESP`).
struct Negotiation {
    int NGE_IDENTI = 0;
    QString NGE_TIPNGE;
    double NGE_DESCON = 0;
    int NGE_CPG_IDENTI = 0;
    QString NGE_SITNGE;
    QDateTime NGE_DATINI;
    QDateTime NGE_DATFIM; // invalid: open
};

/// Key of a negotiation line: (negotiation, supplier, product; 0 = every
/// product of the supplier).
struct NegotiationLineKey {
    int negotiation = 0;
    int supplier = 0;
    int product = 0;
    bool operator==(const NegotiationLineKey &) const = default;
};

struct NegotiationLine {
    double NDT_DESCON = 0;
    int NDT_CPG_IDENTI = 0;
};

/// A kit header (`TPD_KITCAB`), as pricing reads it.
struct KitRow {
    int KCB_IDENTI = 0;
    double KCB_VLRMIN = 0;
    QString KCB_MAXDES;
    QString KCB_SOMPRO;
    QString KCB_SOMCPG;
    QString KCB_DESFOR;
    QString KCB_DESDIS;
    QString KCB_DESPRO;
    QString KCB_DESCPG;
    QString KCB_FATFAL;
};

struct KitProductRow {
    double KPR_PERDES = 0;
    double KPR_DESPRO = 0;
};

/// A flex rule (`TPD_FLXMET`).
struct FlexRule {
    QString FLM_IDENTI;
    int FLM_SEQUEN = 0;
    QString FLM_TIPFLX; // "N" limits only; "C"/"S" move the price; "B"/"L" move the balance
    QString FLM_ACRDES; // "A" surcharge, "D" discount
    QString FLM_PARAR;
    QString FLM_TIPLIM; // "0" order balance, "1" order plus representative
    QString FLM_CTRMIN; // "S" blocks, "A" warns, "N" none
    std::array<QString, 5> FLM_CHAVE;
    std::array<int, 5> keyIndex{-1, -1, -1, -1, -1}; // into ruleKeys; -1 gives "0"
    QDate firstDay; // null: open
    QDate lastDay;
    bool hasUnitDetails = false; // some detail is for unit sales ("UN")
};

/// A flex rule detail (`TPD_FLXDET`), keyed like the discount details.
struct FlexDetail {
    double FLD_PERCEN = 0;
    QDate firstDay; // null: open
    QDate lastDay;
};

/// A validity period of product discounts in kit orders (`TPD_VIGDES`).
struct DiscountPeriod {
    int KVD_IDENTI = 0;
    QDateTime KVD_DATINI;
    QDateTime KVD_DATFIM;
};

/// A tax rule (`TPD_REGTRB`), its values.
struct TaxRule {
    double TRB_PERBAS = 0;
    double TRB_PERALQ = 0;
    double TRB_VLRPTA = 0;
    QString TRB_SOMREP;
    QString TRB_SOMIPI;
    QString TRB_SOMLIQ;
    QString TRB_TIPOPE;
    QString TRB_MODAPL;
};

/// The first four parts of a tax rule's key: type, regime, origin and
/// destination zone.
struct TaxPrefix {
    QString type;
    QString regime;
    QString origin;
    QString destination;
    friend bool operator==(const TaxPrefix &a, const TaxPrefix &b)
    {
        return sameCode(a.type, b.type) && sameCode(a.regime, b.regime) && sameCode(a.origin, b.origin)
            && sameCode(a.destination, b.destination);
    }
};

/// The last five: classification, item group, fiscal situation, product,
/// store category.
struct TaxSuffix {
    QString classification;
    QString group;
    QString situation;
    int product = 0;
    QString category;
    friend bool operator==(const TaxSuffix &a, const TaxSuffix &b)
    {
        return a.product == b.product && sameCode(a.classification, b.classification) && sameCode(a.group, b.group)
            && sameCode(a.situation, b.situation) && sameCode(a.category, b.category);
    }

    /// Which of the five parts are specific (not "*", not product 0), as
    /// five bits; the rules under one prefix note the shapes they hold, so
    /// the search skips tries no rule could answer.
    unsigned shape() const;
};

struct TaxRuleSet {
    QHash<TaxSuffix, TaxRule> rules;
    quint32 shapes = 0; // bit n set: a rule of shape n exists
};

inline size_t qHash(const DetailKey &k, size_t seed = 0)
{
    KeyHash h(seed);
    h.add(k.rule).add(k.packaging);
    for (const QString &v : k.values)
        h.add(v);
    return h.value();
}
inline size_t qHash(const NegotiationLineKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.negotiation, k.supplier, k.product);
}
inline size_t qHash(const TaxPrefix &k, size_t seed = 0)
{
    return KeyHash(seed).add(k.type).add(k.regime).add(k.origin).add(k.destination).value();
}
inline size_t qHash(const TaxSuffix &k, size_t seed = 0)
{
    return KeyHash(seed).add(k.classification).add(k.group).add(k.situation).add(k.product).add(k.category).value();
}

/// The commercial rule tables of the snapshot, indexed for the look-ups
/// pricing makes: restrictions, discount rules and their details, special
/// negotiations, kits, minimums by key and tax rules.
struct RuleTables {
    // Restriction keys: the general list (keys used by payment-term,
    // discount-rule, flex-rule and minimum rows) and the product list, each
    // in group and key order.
    std::vector<RestrictionKey> generalKeys;
    std::vector<RestrictionKey> productKeys;

    QHash<QString, CodeMap<KeyRestriction>> ruleRestrictions; // rule -> key -> values
    QHash<QString, CodeMap<CodeMap<KeyRestriction>>> flexRestrictions; // flex rule -> key -> packaging ("*" any)
    QHash<int, CodeMap<StoreKeyRestriction>> productRestrictions; // product -> key
    QHash<int, std::vector<TermRestrictionRow>> termRestrictions; // term -> rows in index order
    QHash<int, TermKeyCodes> termKeyCodes;                         // term -> codes of its first row
    QHash<int, QHash<QString, QHash<QString, MinimumByKeyRow>>> minimumsByKey; // term -> key -> value

    // Discount rules.
    std::vector<RuleKey> ruleKeys;            // in CME_IDENTI order
    std::vector<DiscountRule> discountRules;  // in MDE_SEQUEN order, every date
    QHash<DetailKey, RuleDetail> details;
    QHash<int, std::vector<QuantityLevel>> quantityLevels; // ascending NIV_QTDMIN
    QHash<QString, std::vector<int>> ruleProducts;         // products listed in TPD_METPRO

    // Special negotiations.
    QHash<int, std::vector<Negotiation>> negotiationsByStore; // in NGE_IDENTI order
    QHash<NegotiationLineKey, NegotiationLine> negotiationLines;
    QHash<QPair<int, int>, NegotiationLine> firstLineOfSupplier; // (negotiation, supplier)

    // Kits.
    QHash<int, KitRow> kits;
    QHash<QPair<int, int>, KitProductRow> kitProducts; // (kit, product)
    QHash<int, std::vector<int>> kitTerms;             // kit -> payment terms
    std::vector<DiscountPeriod> discountPeriods;       // in KVD_IDENTI order
    QHash<QPair<int, int>, double> periodDiscounts;    // (period, product) -> KDP_DESPRO

    // Flex.
    std::vector<FlexRule> flexRules;        // in FLM_SEQUEN order, every date
    QHash<DetailKey, FlexDetail> flexDetails;
    std::optional<double> representativeBalance; // FSC_VLRSAL of the first row; none without a row

    // Taxes.
    QHash<TaxPrefix, TaxRuleSet> taxRules;
    double catSt113 = 0; // CAT_ST113 percentage; 0 when below 1 or unreadable

    void Load(const QSqlDatabase &db, const QString &companyConfig);

    /// The store's current special negotiation on `today`, or null.
    const Negotiation *currentNegotiation(int storeId, const QDate &today) const;
    const KitRow *kitOf(int kitId) const;
    /// A ";" list of key codes, without blanks.
    static QStringList KeyCodes(const QString &list);
    /// The first discount period holding `day`, or null.
    const DiscountPeriod *periodOn(const QDate &day) const;

private:
    void loadRestrictionKeys(const QSqlDatabase &db, const QString &companyConfig);
    void loadRestrictions(const QSqlDatabase &db);
    void loadDiscountRules(const QSqlDatabase &db, const QString &companyConfig);
    void loadNegotiationsAndKits(const QSqlDatabase &db);
    void loadFlex(const QSqlDatabase &db);
    void loadTaxes(const QSqlDatabase &db);
};

} // namespace vesk
