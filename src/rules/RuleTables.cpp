/*
 * Reads the commercial rule tables from the database into in-memory maps: restrictions of rules,
 * flex rules, products and payment terms; minimums by key; key definitions; discount rules; flex
 * rules; negotiations; kits; discount periods; and tax rules. KeyColumn resolves a key's table and
 * column names once, to an index in a fixed table of getters, then reads that column as text from
 * a KeyRows bundle of store, product, order, term and install type. Load fixes the order: keys are
 * loaded after all restrictions because only codes that some restriction names are kept, and flex
 * rules come after discount rules because they reuse ruleKeys. Several loaders keep only the first
 * row per key, so the query's ORDER BY decides which duplicate counts.
 */
#include "RuleTables.h"

#include "common/DbDateTime.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "model/Order.h"
#include "rules/ReferenceData.h"
#include "rules/StoreData.h"

#include <QSqlQuery>

#include <algorithm>

namespace vesk {

namespace {

// Reads column i of the current row as text, untrimmed.
QString text(const QSqlQuery &q, int i)
{
    return q.value(i).toString();
}

// NULL and "0" both give an invalid QDateTime. Its date() is a null QDate, which the range checks
// treat as an open end.
QDateTime dateTime(const QSqlQuery &q, int i)
{
    // A date of 0 stands for "open", as NULL does.
    const QVariant v = q.value(i);
    if (v.isNull() || v.toString().trimmed() == QLatin1String("0"))
        return {};
    return DbDateTime::fromValue(v);
}

// Numbers read as key values are written as the distributor writes them.
QString numberText(double v)
{
    // Up to 15 significant digits, with "," for the decimal point: 2.5 gives "2,5" and 10.0 gives
    // "10". Key values stored in the tables must use this form to match.
    return QString::number(v, 'g', 15).replace(u'.', u',');
}

// ---- the fixed table of columns keys may name ----

QString toText(const QString &s)
{
    return s;
}

QString toText(QStringView s)
{
    return s.toString();
}

// Maps a column name to a getter that returns that column of a row as text.
template <class Row>
struct KnownColumn {
    const char *name;
    QString (*get)(const Row &);
};

// #C turns the member name into the column name, so a key matches a column exactly when it names
// the field.
#define VESK_TEXT(Row, C) KnownColumn<Row>{#C, [](const Row &r) { return r.C; }}
#define VESK_INT(Row, C) KnownColumn<Row>{#C, [](const Row &r) { return QString::number(r.C); }}
#define VESK_PTEXT(C) KnownColumn<ProductRow>{#C, [](const ProductRow &r) { return toText(r.C()); }}
#define VESK_REAL(Row, C) KnownColumn<Row>{#C, [](const Row &r) { return numberText(r.C); }}

// A column's position in this list is the index Resolve stores. The same list is used both to
// resolve and to read, so reordering it changes no results.
const std::vector<KnownColumn<StoreRow>> &storeColumns()
{
    static const std::vector<KnownColumn<StoreRow>> cols = {
        VESK_INT(StoreRow, CLI_IDENTI), VESK_TEXT(StoreRow, CLI_CODEXT), VESK_TEXT(StoreRow, CLI_RAZSOC),
        VESK_TEXT(StoreRow, CLI_CNPJ), VESK_TEXT(StoreRow, CLI_LISPRE), VESK_TEXT(StoreRow, CLI_GRPPRC),
        VESK_TEXT(StoreRow, CLI_ZNTRIB), VESK_TEXT(StoreRow, CLI_FILAUT), VESK_INT(StoreRow, CLI_REP_IDENTI),
        VESK_TEXT(StoreRow, CLI_BAIRRO), VESK_TEXT(StoreRow, CLI_CIDADE), VESK_TEXT(StoreRow, CLI_UNIFED),
        VESK_TEXT(StoreRow, CLI_CEP), VESK_TEXT(StoreRow, CLI_INSEST), VESK_TEXT(StoreRow, CLI_MOTRES),
        VESK_TEXT(StoreRow, CLI_CONENT), VESK_TEXT(StoreRow, CLI_TIPTRA), VESK_TEXT(StoreRow, CLI_GRPCLI),
        VESK_TEXT(StoreRow, CLI_GRPDES), VESK_TEXT(StoreRow, CLI_GRPCON), VESK_TEXT(StoreRow, CLI_PAIS),
        VESK_TEXT(StoreRow, CLI_AREA), VESK_TEXT(StoreRow, CLI_CATEG1), VESK_TEXT(StoreRow, CLI_CATEG2),
        VESK_TEXT(StoreRow, CLI_CATEG3), VESK_TEXT(StoreRow, CLI_CATEG4), VESK_TEXT(StoreRow, CLI_CATEG5),
        VESK_TEXT(StoreRow, CLI_STATUS), VESK_TEXT(StoreRow, CLI_REP_CODEXT), VESK_TEXT(StoreRow, CLI_REGTRB),
        VESK_TEXT(StoreRow, CLI_MULREP), VESK_TEXT(StoreRow, CLI_SITREG), VESK_TEXT(StoreRow, CLI_FARPOP),
        VESK_TEXT(StoreRow, CLI_CATREP), VESK_INT(StoreRow, CLI_EMP_IDENTI),
    };
    return cols;
}

const std::vector<KnownColumn<ProductRow>> &productColumns()
{
    static const std::vector<KnownColumn<ProductRow>> cols = {
        VESK_INT(ProductRow, PRO_IDENTI), VESK_PTEXT(PRO_CODEXT), VESK_PTEXT(PRO_DESCRI),
        VESK_PTEXT(PRO_CODREF), VESK_PTEXT(PRO_SIGPOR), VESK_INT(ProductRow, PRO_FOR_IDENTI),
        VESK_PTEXT(PRO_EMBVEN), VESK_REAL(ProductRow, PRO_QTDEMB), VESK_PTEXT(PRO_QTDMAX),
        VESK_PTEXT(PRO_SITPRO), VESK_PTEXT(PRO_SITREG), VESK_PTEXT(PRO_GRPITE),
        VESK_PTEXT(PRO_FARCON), VESK_PTEXT(PRO_CODBAR), VESK_PTEXT(PRO_CLAFIS),
        VESK_PTEXT(PRO_SITFIS), VESK_PTEXT(PRO_FARPOP), VESK_REAL(ProductRow, PRO_ALQIPI),
        VESK_REAL(ProductRow, PRO_BASIPI), VESK_REAL(ProductRow, PRO_PTAIPI), VESK_PTEXT(PRO_FILAUT),
        VESK_PTEXT(PRO_FLXAUT),
    };
    return cols;
}

const std::vector<KnownColumn<PaymentTermRow>> &termColumns()
{
    static const std::vector<KnownColumn<PaymentTermRow>> cols = {
        VESK_INT(PaymentTermRow, CPG_IDENTI), VESK_TEXT(PaymentTermRow, CPG_CODEXT),
        VESK_TEXT(PaymentTermRow, CPG_DESCRI), VESK_TEXT(PaymentTermRow, CPG_DESREP),
        VESK_TEXT(PaymentTermRow, CPG_CATEG1), VESK_TEXT(PaymentTermRow, CPG_CATEG2),
        VESK_TEXT(PaymentTermRow, CPG_CATEG3), VESK_TEXT(PaymentTermRow, CPG_GRPCON),
        VESK_TEXT(PaymentTermRow, CPG_GRPDES), VESK_TEXT(PaymentTermRow, CPG_STATUS),
        VESK_TEXT(PaymentTermRow, CPG_TIPLIM), VESK_REAL(PaymentTermRow, CPG_VLRLIM),
        KnownColumn<PaymentTermRow>{"CPG_CTRMIN", [](const PaymentTermRow &r) { return r.CPG_CTRMIN.value_or(QString()); }},
    };
    return cols;
}

#undef VESK_TEXT
#undef VESK_INT
#undef VESK_REAL
#undef VESK_PTEXT

// Case-insensitive match on the name; -1 when the column is not in the list.
template <class Row>
int indexOf(const std::vector<KnownColumn<Row>> &cols, const QString &name)
{
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (name.compare(QLatin1String(cols[i].name), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Same search over the order's column list.
int orderColumnIndex(const QString &name)
{
    const auto &cols = Order::columns();
    for (std::size_t i = 0; i < cols.size(); ++i)
        if (name.compare(QLatin1String(cols[i].name), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// Each order column is a member pointer in a variant. Text is returned as is, int goes through
// QString::number and double through numberText. Any other type is tested for a value and gives
// its number, or empty text when it has none.
QString orderValue(const Order &o, int index)
{
    return std::visit([&o](auto m) -> QString {
        using T = std::decay_t<decltype(o.*m)>;
        if constexpr (std::is_same_v<T, QString>)
            return o.*m;
        else if constexpr (std::is_same_v<T, int>)
            return QString::number(o.*m);
        else if constexpr (std::is_same_v<T, double>)
            return numberText(o.*m);
        else
            return (o.*m) ? QString::number(*(o.*m)) : QString();
    }, Order::columns()[std::size_t(index)].member);
}

} // namespace

// Table and column names are trimmed and upper-cased. TPD_SISTEM has no column list, so every key
// on that table reads the install type whatever column it names. A table outside these five keeps
// the source the KeyColumn was default-constructed with.
KeyColumn KeyColumn::Resolve(const QString &table, const QString &column)
{
    KeyColumn k;
    k.m_table = table.trimmed().toUpper();
    k.m_column = column.trimmed().toUpper();
    if (k.m_table == QLatin1String("TPD_CLIENT")) {
        k.m_source = KeySource::Store;
        k.m_index = indexOf(storeColumns(), k.m_column);
    } else if (k.m_table == QLatin1String("TPD_PRODUT")) {
        k.m_source = KeySource::Product;
        k.m_index = indexOf(productColumns(), k.m_column);
    } else if (k.m_table == QLatin1String("TPD_PEDIDO")) {
        k.m_source = KeySource::Order;
        k.m_index = orderColumnIndex(k.m_column);
    } else if (k.m_table == QLatin1String("TPD_CONPGT")) {
        k.m_source = KeySource::PaymentTerm;
        k.m_index = indexOf(termColumns(), k.m_column);
    } else if (k.m_table == QLatin1String("TPD_SISTEM")) {
        k.m_source = KeySource::System;
    }
    return k;
}

// Throws for a column that could not be resolved, so the failure reaches the check that uses the
// key. A row missing from the bundle reads as empty text.
QString KeyColumn::value(const KeyRows &rows) const
{
    if (unknownColumn())
        throw VeskError(QStringLiteral("Campo %1 não encontrado na tabela %2").arg(m_column, m_table));
    switch (m_source) {
    case KeySource::Store:
        return rows.store ? storeColumns()[std::size_t(m_index)].get(*rows.store) : QString();
    case KeySource::Product:
        return rows.product ? productColumns()[std::size_t(m_index)].get(*rows.product) : QString();
    case KeySource::Order:
        return rows.order ? orderValue(*rows.order, m_index) : QString();
    case KeySource::PaymentTerm:
        return rows.term ? termColumns()[std::size_t(m_index)].get(*rows.term) : QString();
    case KeySource::System:
        return rows.installType ? *rows.installType : QString();
    case KeySource::None:
        break;
    }
    return {};
}

// " A; ;B;" gives A and B: parts are trimmed and empty ones dropped.
QStringList RuleTables::KeyCodes(const QString &list)
{
    QStringList codes;
    for (const QString &c : list.split(u';'))
        if (!c.trimmed().isEmpty())
            codes << c.trimmed();
    return codes;
}

// One bit for each field that is not the "*" wildcard (or, for product, not 0), giving a number
// from 0 to 31. A classification plus a product gives 1 | 8 = 9.
unsigned TaxSuffix::shape() const
{
    static const QString any = QStringLiteral("*");
    return (classification != any ? 1u : 0u) | (group != any ? 2u : 0u) | (situation != any ? 4u : 0u)
        | (product != 0 ? 8u : 0u) | (category != any ? 16u : 0u);
}

// The order is required: the key lists filter on codes the restrictions name, hasRestrictions
// reads ruleRestrictions, and loadFlex reuses the ruleKeys built by loadDiscountRules.
void RuleTables::Load(const QSqlDatabase &db, const QString &companyConfig)
{
    loadRestrictions(db);
    loadRestrictionKeys(db, companyConfig);
    loadDiscountRules(db, companyConfig);
    loadNegotiationsAndKits(db);
    loadFlex(db);
    loadTaxes(db);
}

void RuleTables::loadRestrictions(const QSqlDatabase &db)
{
    // "B" adds the value to the blocked set; "R" adds it to the allowed set and marks that an
    // allowed list exists. Any other kind is ignored. Values are stored untrimmed.
    auto add = [](KeyRestriction &r, const QString &kind, const QString &value) {
        if (kind == QLatin1String("B")) {
            r.blocked.insert(value);
        } else if (kind == QLatin1String("R")) {
            r.allowed.insert(value);
            r.hasAllowed = true;
        }
    };
    // Indexed by rule, then key code.
    QSqlQuery m = Sql::exec(db, QStringLiteral("SELECT RMT_MDE_IDENTI, RMT_CHAVE, RMT_RESBLQ, RMT_VLRCHV FROM TPD_RESMET"));
    while (m.next())
        add(ruleRestrictions[text(m, 0)][text(m, 1)], text(m, 2), text(m, 3));
    QSqlQuery f = Sql::exec(db, QStringLiteral(
        "SELECT FLR_FLM_IDENTI, FLR_CHAVE, FLR_EMBVEN, FLR_RESBLQ, FLR_VLRCHV FROM TPD_FLXRES"));
    // Indexed by flex rule, key code, then packaging ("*" for any packaging).
    while (f.next())
        add(flexRestrictions[text(f, 0)][text(f, 1)][text(f, 2)], text(f, 3), text(f, 4));
    QSqlQuery p = Sql::exec(db, QStringLiteral(
        "SELECT RPO_PRO_IDENTI, RPO_CHAVE, RPO_RESBLQ, RPO_VLRCHV, RPO_CLI_IDENTI FROM TPD_RESPRO"));
    // Each value keeps the set of stores its rows are for, with 0 meaning every store.
    // allowedStores gathers every store that has some allowed row for the key.
    while (p.next()) {
        StoreKeyRestriction &r = productRestrictions[p.value(0).toInt()][text(p, 1)];
        const int store = p.value(4).toInt();
        if (text(p, 2) == QLatin1String("B")) {
            r.blocked[text(p, 3)].insert(store);
        } else if (text(p, 2) == QLatin1String("R")) {
            r.allowed[text(p, 3)].insert(store);
            r.allowedStores.insert(store);
        }
    }
    // The ORDER BY fixes the order of each term's rows. CheckPaymentTermRestrictions takes the
    // first matching row, and the key codes come from the first row.
    QSqlQuery t = Sql::exec(db, QStringLiteral(
        "SELECT RCP_CPG_IDENTI, RCP_RESBLQ, RCP_CHAVEC, RCP_VLRCHC, RCP_CHAVED, RCP_VLRCHD, RCP_CLI_IDENTI, RCP_CODEXT "
        "FROM TPD_RESCPG2 ORDER BY RCP_CPG_IDENTI, RCP_RESBLQ, RCP_CHAVEC, RCP_VLRCHC, RCP_CHAVED, RCP_VLRCHD, RCP_CLI_IDENTI"));
    while (t.next())
        termRestrictions[t.value(0).toInt()].push_back(
            {text(t, 1), text(t, 2), text(t, 3), text(t, 4), text(t, 5), t.value(6).toInt(), text(t, 7)});
    // The codes come from each term's first row in that sort order.
    for (auto it = termRestrictions.cbegin(); it != termRestrictions.cend(); ++it)
        termKeyCodes.insert(it.key(), {KeyCodes(it->front().RCP_CHAVEC), KeyCodes(it->front().RCP_CHAVED)});
    QSqlQuery v = Sql::exec(db, QStringLiteral(
        "SELECT VMI_CPG_IDENTI, VMI_CHAVE, VMI_VLRCHV, VMI_VLRMIN, VMI_TIPLIM, VMI_CTRMIN FROM TPD_VLRMIN "
        "ORDER BY VMI_CPG_IDENTI, VMI_CHAVE, VMI_VLRCHV"));
    // Rows are sorted, and only the first per term, key and value is kept. A NULL control is left
    // unset.
    while (v.next()) {
        auto &byValue = minimumsByKey[v.value(0).toInt()][text(v, 1)];
        if (byValue.contains(text(v, 2)))
            continue;
        MinimumByKeyRow row;
        row.VMI_VLRMIN = v.value(3).toDouble();
        row.VMI_TIPLIM = text(v, 4);
        if (!v.value(5).isNull())
            row.VMI_CTRMIN = text(v, 5);
        byValue.insert(text(v, 2), row);
    }
}

// Only keys that some restriction or minimum row names are loaded. A code used by both product and
// other rows goes into both lists.
void RuleTables::loadRestrictionKeys(const QSqlDatabase &db, const QString &companyConfig)
{
    // The general list holds the keys some payment-term, rule, flex or
    // minimum row uses; the product list those of product rows.
    QSet<QString> general;
    for (const CodeMap<KeyRestriction> &byKey : ruleRestrictions)
        for (const auto &[code, rows] : byKey)
            general.insert(code);
    for (const CodeMap<CodeMap<KeyRestriction>> &byKey : flexRestrictions)
        for (const auto &[code, rows] : byKey)
            general.insert(code);
    for (auto it = minimumsByKey.cbegin(); it != minimumsByKey.cend(); ++it)
        for (auto k = it->cbegin(); k != it->cend(); ++k)
            general.insert(k.key());
    for (auto it = termRestrictions.cbegin(); it != termRestrictions.cend(); ++it)
        for (const TermRestrictionRow &row : *it) {
            for (const QString &code : KeyCodes(row.RCP_CHAVEC))
                general.insert(code);
            for (const QString &code : KeyCodes(row.RCP_CHAVED))
                general.insert(code);
        }
    // Codes from TPD_RESCPG also count as general keys.
    QSqlQuery old = Sql::exec(db, QStringLiteral("SELECT DISTINCT RCP_CHAVE FROM TPD_RESCPG"));
    while (old.next())
        general.insert(text(old, 0));
    QSet<QString> product;
    for (const CodeMap<StoreKeyRestriction> &byKey : productRestrictions)
        for (const auto &[code, rows] : byKey)
            product.insert(code);

    // Sorted by group, then id, so a group's keys sit next to each other. walkKeys needs this
    // because it closes a group as soon as the group changes. The company config is read as an
    // integer, and text that is not a number becomes 0.
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT CHV_IDENTI, CHV_CODEXT, CHV_TABELA, CHV_CAMPO, CHV_GRUPO, CHV_CABDET FROM TPD_CHVRES "
        "WHERE CHV_CFGPAR = ? ORDER BY CHV_GRUPO, CHV_IDENTI"),
        {companyConfig.trimmed().toLongLong()});
    while (q.next()) {
        RestrictionKey k;
        k.CHV_IDENTI = q.value(0).toInt();
        k.CHV_CODEXT = text(q, 1);
        k.CHV_TABELA = text(q, 2);
        k.CHV_CAMPO = text(q, 3);
        k.CHV_GRUPO = text(q, 4);
        k.CHV_CABDET = text(q, 5);
        k.column = KeyColumn::Resolve(k.CHV_TABELA, k.CHV_CAMPO);
        if (general.contains(k.CHV_CODEXT))
            generalKeys.push_back(k);
        if (product.contains(k.CHV_CODEXT))
            productKeys.push_back(k);
    }
}

void RuleTables::loadDiscountRules(const QSqlDatabase &db, const QString &companyConfig)
{
    QSqlQuery k = Sql::exec(db, QStringLiteral(
        "SELECT CME_CODEXT, CME_TABELA, CME_CAMPO FROM TPD_CHVMET WHERE CME_CFGPAR = ? ORDER BY CME_IDENTI"),
        {companyConfig.trimmed().toLongLong()});
    // The first key with a given code wins; later duplicates stay in ruleKeys but are never
    // indexed.
    QHash<QString, int> keyByCode;
    while (k.next()) {
        RuleKey key{text(k, 0), text(k, 1), text(k, 2), KeyColumn::Resolve(text(k, 1), text(k, 2))};
        if (!keyByCode.contains(key.CME_CODEXT))
            keyByCode.insert(key.CME_CODEXT, int(ruleKeys.size()));
        ruleKeys.push_back(std::move(key));
    }

    QSqlQuery d = Sql::exec(db, QStringLiteral(
        "SELECT DME_MDE_IDENTI, DME_EMBVEN, DME_VLRCH1, DME_VLRCH2, DME_VLRCH3, DME_VLRCH4, DME_VLRCH5, DME_SITREG, "
        "DME_TIPOPE, DME_MODAPL, DME_PERDES, DME_PRAZO, DME_VLRTAB, DME_DATINI, DME_DATFIM, DME_NIV_IDENTI "
        "FROM TPD_DETMET"));
    QSet<QString> unitRules;
    while (d.next()) {
        // Only the first detail per rule, packaging and five values is kept. This query has no
        // ORDER BY, so the database's row order decides which duplicate stays.
        DetailKey key{text(d, 0), text(d, 1), {text(d, 2), text(d, 3), text(d, 4), text(d, 5), text(d, 6)}};
        if (details.contains(key))
            continue;
        RuleDetail r;
        r.DME_SITREG = text(d, 7);
        r.DME_TIPOPE = text(d, 8);
        r.DME_MODAPL = text(d, 9);
        r.DME_PERDES = d.value(10).toDouble();
        r.DME_PRAZO = d.value(11).toInt();
        r.DME_VLRTAB = d.value(12).toDouble();
        r.DME_DATINI = dateTime(d, 13);
        r.DME_DATFIM = dateTime(d, 14);
        r.DME_NIV_IDENTI = d.value(15).toInt();
        r.firstDay = r.DME_DATINI.date();
        r.lastDay = r.DME_DATFIM.date();
        // Rules with a "UN" detail get hasUnitDetails below.
        if (key.packaging == QLatin1String("UN"))
            unitRules.insert(key.rule);
        details.insert(key, r);
    }

    QSqlQuery m = Sql::exec(db, QStringLiteral(
        "SELECT MDE_IDENTI, MDE_SEQUEN, MDE_TIPMET, MDE_CHAVE1, MDE_CHAVE2, MDE_CHAVE3, MDE_CHAVE4, MDE_CHAVE5, "
        "MDE_PROMOC, MDE_PARAR, MDE_CORREP, MDE_INCFLX, MDE_DESCPG, MDE_FILTRA, MDE_SITREG, MDE_DATINI, MDE_DATFIM "
        "FROM TPD_METDES ORDER BY MDE_SEQUEN, MDE_IDENTI"));
    // Sorted by sequence, then id, which is the order discountRules keeps.
    while (m.next()) {
        DiscountRule r;
        r.MDE_IDENTI = text(m, 0);
        r.MDE_SEQUEN = m.value(1).toInt();
        r.MDE_TIPMET = text(m, 2);
        for (int i = 0; i < 5; ++i) {
            r.MDE_CHAVE[std::size_t(i)] = text(m, 3 + i);
            // A code with no rule key gives index -1.
            r.keyIndex[std::size_t(i)] = keyByCode.value(r.MDE_CHAVE[std::size_t(i)].trimmed(), -1);
        }
        r.MDE_PROMOC = text(m, 8);
        r.MDE_PARAR = text(m, 9);
        r.MDE_CORREP = text(m, 10);
        r.MDE_INCFLX = text(m, 11);
        r.MDE_DESCPG = text(m, 12);
        r.MDE_FILTRA = text(m, 13);
        r.MDE_SITREG = text(m, 14);
        r.MDE_DATINI = dateTime(m, 15);
        r.MDE_DATFIM = dateTime(m, 16);
        r.firstDay = r.MDE_DATINI.date();
        r.lastDay = r.MDE_DATFIM.date();
        r.hasUnitDetails = unitRules.contains(r.MDE_IDENTI);
        r.hasRestrictions = ruleRestrictions.contains(r.MDE_IDENTI);
        discountRules.push_back(std::move(r));
    }

    // Each level id's steps come in ascending order of minimum quantity.
    QSqlQuery n = Sql::exec(db, QStringLiteral("SELECT NIV_IDENTI, NIV_QTDMIN, NIV_PERDES FROM TPD_DESNIV ORDER BY NIV_IDENTI, NIV_QTDMIN"));
    while (n.next())
        quantityLevels[n.value(0).toInt()].push_back({n.value(1).toDouble(), n.value(2).toDouble()});

    QSqlQuery p = Sql::exec(db, QStringLiteral(
        "SELECT MPR_MDE_IDENTI, MPR_PROD01, MPR_PROD02, MPR_PROD03, MPR_PROD04, MPR_PROD05, MPR_PROD06, MPR_PROD07, "
        "MPR_PROD08, MPR_PROD09, MPR_PROD10 FROM TPD_METPRO"));
    while (p.next()) {
        std::vector<int> &list = ruleProducts[text(p, 0)];
        // The ten columns hold products in order until a 0.
        for (int i = 1; i <= 10; ++i) {
            const int id = p.value(i).toInt();
            if (id == 0)
                break;
            list.push_back(id);
        }
    }
}

// Rebuilds the code-to-index map from ruleKeys, so it must run after loadDiscountRules.
void RuleTables::loadFlex(const QSqlDatabase &db)
{
    // Flex rules name the same rule keys as the discount rules.
    QHash<QString, int> keyByCode;
    for (std::size_t i = 0; i < ruleKeys.size(); ++i)
        if (!keyByCode.contains(ruleKeys[i].CME_CODEXT))
            keyByCode.insert(ruleKeys[i].CME_CODEXT, int(i));
    QSqlQuery m = Sql::exec(db, QStringLiteral(
        "SELECT FLM_IDENTI, FLM_SEQUEN, FLM_TIPFLX, FLM_ACRDES, FLM_PARAR, FLM_TIPLIM, FLM_CTRMIN, FLM_CHAVE1, "
        "FLM_CHAVE2, FLM_CHAVE3, FLM_CHAVE4, FLM_CHAVE5, FLM_DATINI, FLM_DATFIM FROM TPD_FLXMET "
        "ORDER BY FLM_SEQUEN, FLM_IDENTI"));
    while (m.next()) {
        FlexRule r;
        r.FLM_IDENTI = text(m, 0);
        r.FLM_SEQUEN = m.value(1).toInt();
        r.FLM_TIPFLX = text(m, 2).trimmed();
        r.FLM_ACRDES = text(m, 3).trimmed();
        r.FLM_PARAR = text(m, 4).trimmed();
        r.FLM_TIPLIM = text(m, 5).trimmed();
        r.FLM_CTRMIN = text(m, 6).trimmed();
        for (int i = 0; i < 5; ++i) {
            r.FLM_CHAVE[std::size_t(i)] = text(m, 7 + i);
            r.keyIndex[std::size_t(i)] = keyByCode.value(r.FLM_CHAVE[std::size_t(i)].trimmed(), -1);
        }
        r.firstDay = dateTime(m, 12).date();
        r.lastDay = dateTime(m, 13).date();
        flexRules.push_back(std::move(r));
    }
    QSqlQuery d = Sql::exec(db, QStringLiteral(
        "SELECT FLD_FLM_IDENTI, FLD_EMBVEN, FLD_VLRCH1, FLD_VLRCH2, FLD_VLRCH3, FLD_VLRCH4, FLD_VLRCH5, FLD_PERCEN, "
        "FLD_DATINI, FLD_DATFIM FROM TPD_FLXDET"));
    while (d.next()) {
        const DetailKey key{text(d, 0), text(d, 1), {text(d, 2), text(d, 3), text(d, 4), text(d, 5), text(d, 6)}};
        flexDetails.insert(key, {d.value(7).toDouble(), dateTime(d, 8).date(), dateTime(d, 9).date()});
        // Every flex rule with this id is marked, since the whole list is scanned.
        if (key.packaging == QLatin1String("UN"))
            for (FlexRule &r : flexRules)
                if (r.FLM_IDENTI == key.rule)
                    r.hasUnitDetails = true;
    }
    // Only the first row by representative id is read. NULL gives 0; with no rows the balance
    // keeps its current value.
    QSqlQuery b = Sql::exec(db, QStringLiteral("SELECT FSC_VLRSAL FROM TPD_FLXSCC ORDER BY FSC_REP_IDENTI"));
    if (b.next())
        representativeBalance = b.value(0).isNull() ? 0.0 : b.value(0).toDouble();
}

void RuleTables::loadNegotiationsAndKits(const QSqlDatabase &db)
{
    QSqlQuery n = Sql::exec(db, QStringLiteral(
        "SELECT NGE_IDENTI, NGE_CLI_IDENTI, NGE_TIPNGE, NGE_DESCON, NGE_CPG_IDENTI, NGE_SITNGE, NGE_DATINI, NGE_DATFIM "
        "FROM TPD_NEGESP ORDER BY NGE_IDENTI"));
    // Each store's negotiations are kept in id order; currentNegotiation returns the first active
    // one.
    while (n.next())
        negotiationsByStore[n.value(1).toInt()].push_back({n.value(0).toInt(), text(n, 2), n.value(3).toDouble(),
                                                           n.value(4).toInt(), text(n, 5), dateTime(n, 6), dateTime(n, 7)});
    QSqlQuery l = Sql::exec(db, QStringLiteral(
        "SELECT NDT_NGE_IDENTI, NDT_FOR_IDENTI, NDT_PRO_IDENTI, NDT_DESCON, NDT_CPG_IDENTI FROM TPD_NEGDET "
        "ORDER BY NDT_NGE_IDENTI, NDT_FOR_IDENTI, NDT_PRO_IDENTI"));
    // Rows are sorted, so for each negotiation and supplier, firstLineOfSupplier keeps the line
    // with the lowest product id. LoadAllowedPaymentTerms takes its payment term from that line.
    while (l.next()) {
        const NegotiationLineKey key{l.value(0).toInt(), l.value(1).toInt(), l.value(2).toInt()};
        const NegotiationLine line{l.value(3).toDouble(), l.value(4).toInt()};
        if (!negotiationLines.contains(key))
            negotiationLines.insert(key, line);
        const QPair<int, int> supplier(key.negotiation, key.supplier);
        if (!firstLineOfSupplier.contains(supplier))
            firstLineOfSupplier.insert(supplier, line);
    }

    QSqlQuery k = Sql::exec(db, QStringLiteral(
        "SELECT KCB_IDENTI, KCB_VLRMIN, KCB_MAXDES, KCB_SOMPRO, KCB_SOMCPG, KCB_DESFOR, KCB_DESDIS, KCB_DESPRO, "
        "KCB_DESCPG, KCB_FATFAL FROM TPD_KITCAB"));
    while (k.next())
        kits.insert(k.value(0).toInt(), {k.value(0).toInt(), k.value(1).toDouble(), text(k, 2), text(k, 3), text(k, 4),
                                         text(k, 5), text(k, 6), text(k, 7), text(k, 8), text(k, 9)});
    QSqlQuery kp = Sql::exec(db, QStringLiteral("SELECT KPR_KCB_IDENTI, KPR_PRO_IDENTI, KPR_PERDES, KPR_DESPRO FROM TPD_KITPRO"));
    // The first row per kit and product is kept; the query has no ORDER BY.
    while (kp.next()) {
        const QPair<int, int> key(kp.value(0).toInt(), kp.value(1).toInt());
        if (!kitProducts.contains(key))
            kitProducts.insert(key, {kp.value(2).toDouble(), kp.value(3).toDouble()});
    }
    QSqlQuery kc = Sql::exec(db, QStringLiteral(
        "SELECT KCP_KCB_IDENTI, KCP_CPG_IDENTI FROM TPD_KITCPG ORDER BY KCP_KCB_IDENTI, KCP_IDENTI"));
    // Kit terms are kept in KCP_IDENTI order, which is the order offered for a kit.
    while (kc.next())
        kitTerms[kc.value(0).toInt()].push_back(kc.value(1).toInt());
    // Periods are kept in id order; periodOn returns the first one that covers the day.
    QSqlQuery v = Sql::exec(db, QStringLiteral("SELECT KVD_IDENTI, KVD_DATINI, KVD_DATFIM FROM TPD_VIGDES ORDER BY KVD_IDENTI"));
    while (v.next())
        discountPeriods.push_back({v.value(0).toInt(), dateTime(v, 1), dateTime(v, 2)});
    QSqlQuery dp = Sql::exec(db, QStringLiteral("SELECT KDP_KVD_IDENTI, KDP_PRO_IDENTI, KDP_DESPRO FROM TPD_DESPRO"));
    while (dp.next()) {
        const QPair<int, int> key(dp.value(0).toInt(), dp.value(1).toInt());
        if (!periodDiscounts.contains(key))
            periodDiscounts.insert(key, dp.value(2).toDouble());
    }
}

// Tax rows are grouped by tax type, regime and origin and destination zones. Within a group the
// first row per suffix is kept, and shapes records which wildcard patterns occur in it.
void RuleTables::loadTaxes(const QSqlDatabase &db)
{
    QSqlQuery t = Sql::exec(db, QStringLiteral(
        "SELECT TRB_TIPTRB, TRB_REGTRB, TRB_ZNTORI, TRB_ZNTDES, TRB_CLAFIS, TRB_GRPITE, TRB_SITFIS, TRB_PRO_IDENTI, "
        "TRB_CATREP, TRB_PERBAS, TRB_PERALQ, TRB_VLRPTA, TRB_SOMREP, TRB_SOMIPI, TRB_SOMLIQ, TRB_TIPOPE, TRB_MODAPL "
        "FROM TPD_REGTRB"));
    while (t.next()) {
        TaxRuleSet &set = taxRules[TaxPrefix{text(t, 0), text(t, 1), text(t, 2), text(t, 3)}];
        const TaxSuffix suffix{text(t, 4), text(t, 5), text(t, 6), t.value(7).toInt(), text(t, 8)};
        if (set.rules.contains(suffix))
            continue;
        set.rules.insert(suffix, {t.value(9).toDouble(), t.value(10).toDouble(), t.value(11).toDouble(), text(t, 12),
                                  text(t, 13), text(t, 14), text(t, 15), text(t, 16)});
        // A suffix of shape 9 sets bit 9 of shapes.
        set.shapes |= 1u << suffix.shape();
    }
    // The percentage of the consumer price below which mode "K" taxes on
    // that price; unreadable or below 1 counts as 0.
    const QVariant c = Sql::scalar(db, QStringLiteral("SELECT DPA_PARCH1 FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'CAT_ST113'"));
    bool ok = false;
    // "," is turned into "." before reading, so "2,5" gives 2.5.
    const double value = c.toString().trimmed().replace(u',', u'.').toDouble(&ok);
    catSt113 = ok && value >= 1 ? value : 0;
}

// Returns the first of the store's negotiations, in id order, with situation "0", a valid start on
// or before today, and an end that is open or on or after today. A missing start date skips the
// negotiation.
const Negotiation *RuleTables::currentNegotiation(int storeId, const QDate &today) const
{
    const auto it = negotiationsByStore.constFind(storeId);
    if (it == negotiationsByStore.cend())
        return nullptr;
    for (const Negotiation &n : *it) {
        if (n.NGE_SITNGE != QLatin1String("0"))
            continue;
        if (!n.NGE_DATINI.isValid() || n.NGE_DATINI.date() > today)
            continue;
        if (n.NGE_DATFIM.isValid() && n.NGE_DATFIM.date() < today)
            continue;
        return &n;
    }
    return nullptr;
}

// The pointer is into kits and stays valid only while kits is unchanged.
const KitRow *RuleTables::kitOf(int kitId) const
{
    const auto it = kits.constFind(kitId);
    return it == kits.cend() ? nullptr : &*it;
}

// Both dates are required, and the range includes both ends.
const DiscountPeriod *RuleTables::periodOn(const QDate &day) const
{
    for (const DiscountPeriod &p : discountPeriods)
        if (p.KVD_DATINI.isValid() && p.KVD_DATFIM.isValid() && p.KVD_DATINI.date() <= day && day <= p.KVD_DATFIM.date())
            return &p;
    return nullptr;
}

} // namespace vesk
