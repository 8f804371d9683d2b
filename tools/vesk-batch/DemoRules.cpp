// The commercial rules the pricing engine reads: rule keys, discount rules
// with details, levels and product lists, restrictions, minimums, price
// group overrides, tax rules and special negotiations.
#include "DemoContext.h"

#include "common/Sql.h"

namespace vesk::demo {

namespace {

// Written into the key and value columns a rule or detail does not use (MDE_CHAVE2..5,
// DME_VLRCH2..5), since each rule here matches on its first key only.
const QString kNone = QStringLiteral("0");

// Fills TPD_CHVMET with the keys a discount rule can name in MDE_CHAVE1, each tying a code to the
// table and column it is read from; ids run 1 to 7 in array order and CME_CFGPAR is 0 on every
// row.
void writeRuleKeys(DemoContext &c)
{
    RowWriter w(c.db, QStringLiteral("TPD_CHVMET"),
                {QStringLiteral("CME_IDENTI"), QStringLiteral("CME_CODEXT"), QStringLiteral("CME_TABELA"),
                 QStringLiteral("CME_CAMPO"), QStringLiteral("CME_CFGPAR")});
    // The codes GRPITE, GRPDES, PRODUT, FORNEC and TIPPED are the ones DiscountWriter::write puts
    // in MDE_CHAVE1, so a code renamed here must be renamed there too.
    const char *const keys[][3] = {
        {"FORNEC", "TPD_PRODUT", "PRO_FOR_IDENTI"}, {"GRPITE", "TPD_PRODUT", "PRO_GRPITE"},
        {"PRODUT", "TPD_PRODUT", "PRO_IDENTI"},     {"GRPDES", "TPD_CLIENT", "CLI_GRPDES"},
        {"UF", "TPD_CLIENT", "CLI_UNIFED"},         {"TIPPED", "TPD_PEDIDO", "PED_TIPPED"},
        {"CPG", "TPD_PEDIDO", "PED_CPG_IDENTI"},
    };
    int id = 0;
    for (const auto &k : keys)
        w.add({++id, QString::fromLatin1(k[0]), QString::fromLatin1(k[1]), QString::fromLatin1(k[2]), 0});
}

// Fills TPD_CHVRES with the keys that restriction rows name. The fifth entry of each row goes to
// CHV_CABDET as "C" or "D", and the term restrictions below put C keys (UFC, TIPPED) in RCP_CHAVEC
// and D keys (SIGPOR) in RCP_CHAVED.
void writeRestrictionKeys(DemoContext &c)
{
    RowWriter w(c.db, QStringLiteral("TPD_CHVRES"),
                {QStringLiteral("CHV_IDENTI"), QStringLiteral("CHV_CODEXT"), QStringLiteral("CHV_TABELA"),
                 QStringLiteral("CHV_CAMPO"), QStringLiteral("CHV_GRUPO"), QStringLiteral("CHV_CABDET"),
                 QStringLiteral("CHV_CFGPAR")});
    // Keys of group G1 are alternatives: a store passes with either its
    // tier or its opening hours in the allowed list.
    const char *const keys[][5] = {
        {"UFC", "TPD_CLIENT", "CLI_UNIFED", "", "C"},     {"TIPPED", "TPD_PEDIDO", "PED_TIPPED", "", "C"},
        {"CPGCAT", "TPD_CONPGT", "CPG_CATEG1", "", "C"},  {"UFD", "TPD_CLIENT", "CLI_UNIFED", "", "D"},
        {"GRPCLI", "TPD_CLIENT", "CLI_GRPCLI", "", "D"},  {"FORNEC", "TPD_PRODUT", "PRO_FOR_IDENTI", "", "D"},
        {"SIGPOR", "TPD_PRODUT", "PRO_SIGPOR", "", "D"},  {"CATEG1", "TPD_CLIENT", "CLI_CATEG1", "G1", "D"},
        {"CATEG2", "TPD_CLIENT", "CLI_CATEG2", "G1", "D"}, {"TIPUSU", "TPD_SISTEM", "SIS_TIPUSU", "", "D"},
    };
    // Ids are 1..10 in array order; an empty group is written as an empty string, not as null.
    int id = 0;
    for (const auto &k : keys)
        w.add({++id, QString::fromLatin1(k[0]), QString::fromLatin1(k[1]), QString::fromLatin1(k[2]),
               QString::fromLatin1(k[3]), QString::fromLatin1(k[4]), 0});
}

// Writes discount rules together with the rows that hang off them: details keyed by the rule id,
// quantity levels, product lists and per-rule restrictions. Each RowWriter is bound to its table
// and column list in the constructor, so every add() must pass its values in exactly that column
// order.
class DiscountWriter {
public:
    explicit DiscountWriter(DemoContext &c)
        : m_c(c),
          m_rules(c.db, QStringLiteral("TPD_METDES"),
                  {QStringLiteral("MDE_IDENTI"), QStringLiteral("MDE_SEQUEN"), QStringLiteral("MDE_TIPMET"),
                   QStringLiteral("MDE_CHAVE1"), QStringLiteral("MDE_CHAVE2"), QStringLiteral("MDE_CHAVE3"),
                   QStringLiteral("MDE_CHAVE4"), QStringLiteral("MDE_CHAVE5"), QStringLiteral("MDE_PROMOC"),
                   QStringLiteral("MDE_PARAR"), QStringLiteral("MDE_CORREP"), QStringLiteral("MDE_INCFLX"),
                   QStringLiteral("MDE_DESCPG"), QStringLiteral("MDE_FILTRA"), QStringLiteral("MDE_SITREG"),
                   QStringLiteral("MDE_DATINI"), QStringLiteral("MDE_DATFIM")}),
          m_details(c.db, QStringLiteral("TPD_DETMET"),
                    {QStringLiteral("DME_MDE_IDENTI"), QStringLiteral("DME_EMBVEN"), QStringLiteral("DME_VLRCH1"),
                     QStringLiteral("DME_VLRCH2"), QStringLiteral("DME_VLRCH3"), QStringLiteral("DME_VLRCH4"),
                     QStringLiteral("DME_VLRCH5"), QStringLiteral("DME_SITREG"), QStringLiteral("DME_TIPOPE"),
                     QStringLiteral("DME_MODAPL"), QStringLiteral("DME_PERDES"), QStringLiteral("DME_PRAZO"),
                     QStringLiteral("DME_VLRTAB"), QStringLiteral("DME_DATINI"), QStringLiteral("DME_DATFIM"),
                     QStringLiteral("DME_NIV_IDENTI")}),
          m_levels(c.db, QStringLiteral("TPD_DESNIV"),
                   {QStringLiteral("NIV_IDENTI"), QStringLiteral("NIV_QTDMIN"), QStringLiteral("NIV_PERDES")}),
          m_lists(c.db, QStringLiteral("TPD_METPRO"),
                  {QStringLiteral("MPR_MDE_IDENTI"), QStringLiteral("MPR_PROD01"), QStringLiteral("MPR_PROD02"),
                   QStringLiteral("MPR_PROD03"), QStringLiteral("MPR_PROD04"), QStringLiteral("MPR_PROD05"),
                   QStringLiteral("MPR_PROD06"), QStringLiteral("MPR_PROD07"), QStringLiteral("MPR_PROD08"),
                   QStringLiteral("MPR_PROD09"), QStringLiteral("MPR_PROD10")}),
          m_restrictions(c.db, QStringLiteral("TPD_RESMET"),
                         {QStringLiteral("RMT_MDE_IDENTI"), QStringLiteral("RMT_CHAVE"), QStringLiteral("RMT_RESBLQ"),
                          QStringLiteral("RMT_VLRCHV")})
    {
    }

    void write();

private:
    // One TPD_METDES row. sequence orders the rules (10 to 80 below), kind goes to MDE_TIPMET, key
    // to MDE_CHAVE1, stop to MDE_PARAR and colour to MDE_CORREP; start and end are null for rules
    // without a window.
    struct Rule {
        const char *id;
        int sequence;
        const char *kind;
        const char *key;
        bool promotional;
        const char *stop;
        const char *colour;
        bool termDiscount;
        QVariant start, end;
    };
    void rule(const Rule &r);
    void detail(const QString &rule, const QString &value, double percent, int term, double fixedPrice = 0,
                const QVariant &level = {}, const QString &packaging = QStringLiteral("*"));
    void productList(const QString &rule, const std::vector<const DemoProduct *> &products);

    DemoContext &m_c;
    RowWriter m_rules, m_details, m_levels, m_lists, m_restrictions;
};

// promotional and termDiscount become "S" or "N"; MDE_INCFLX and MDE_FILTRA are always "N" and
// MDE_SITREG is always "A".
void DiscountWriter::rule(const Rule &r)
{
    m_rules.add({QString::fromLatin1(r.id), r.sequence, QString::fromLatin1(r.kind), QString::fromLatin1(r.key), kNone,
                 kNone, kNone, kNone, r.promotional ? QStringLiteral("S") : QStringLiteral("N"), QString::fromLatin1(r.stop),
                 QString::fromLatin1(r.colour), QStringLiteral("N"), r.termDiscount ? QStringLiteral("S") : QStringLiteral("N"),
                 QStringLiteral("N"), QStringLiteral("A"), r.start, r.end});
}

// value must fit the rule's key: a product id for PRODUT, a group code for GRPITE. Each detail is
// a percentage discount row (DME_TIPOPE "D", DME_MODAPL "P") with null dates; a nonzero fixedPrice
// goes to DME_VLRTAB and level points at the TPD_DESNIV rows.
void DiscountWriter::detail(const QString &rule, const QString &value, double percent, int term, double fixedPrice,
                            const QVariant &level, const QString &packaging)
{
    m_details.add({rule, packaging, value, kNone, kNone, kNone, kNone, QStringLiteral("A"), QStringLiteral("D"),
                   QStringLiteral("P"), percent, term, fixedPrice, QVariant(), QVariant(), level});
}

void DiscountWriter::productList(const QString &rule, const std::vector<const DemoProduct *> &products)
{
    // Ten products a row; a 0 ends the last row's list.
    for (std::size_t i = 0; i < products.size(); i += 10) {
        QVariantList row{rule};
        // On the last chunk k runs past the end, and the size check writes 0 in place of reading
        // out of range. Example: 23 products give three rows, the last holding three ids and seven
        // zeros; an empty vector writes no row.
        for (std::size_t k = i; k < i + 10; ++k)
            row << (k < products.size() ? products[k]->id : 0);
        m_lists.add(row);
    }
}

void DiscountWriter::write()
{
    // A null QVariant, used as both dates of the rules that have no window.
    const QVariant open;
    // Generic and similar medicines: the best percentage wins.
    rule({"GEN01", 10, "N", "GRPITE", false, "N", "", false, open, open});
    detail(QStringLiteral("GEN01"), QStringLiteral("GEN"), 12, 28);
    detail(QStringLiteral("GEN01"), QStringLiteral("SIM"), 6, 28);
    detail(QStringLiteral("GEN01"), QStringLiteral("HPC"), 3, 28);
    // Same group value GEN as the first detail, told apart only by packaging: "UN" gets 13 % where
    // any other packaging gets 12 %.
    detail(QStringLiteral("GEN01"), QStringLiteral("GEN"), 13, 28, 0, {}, QStringLiteral("UN"));

    // The store's discount group, on top of the running price.
    rule({"CLI01", 20, "C", "GRPDES", false, "N", "", false, open, open});
    // D1..D3 are the values writeClient draws for CLI_GRPDES, so every store matches exactly one
    // of these three rows.
    detail(QStringLiteral("CLI01"), QStringLiteral("D1"), 1, 0);
    detail(QStringLiteral("CLI01"), QStringLiteral("D2"), 2, 0);
    detail(QStringLiteral("CLI01"), QStringLiteral("D3"), 3, 0);

    // This month's promotion, shown in red.
    rule({"PRM01", 30, "P", "PRODUT", true, "N", "clRed", false, QVariant(m_c.at(-10)), QVariant(m_c.at(20, 23, 59, 59))});
    // The count is products / 150 with a floor of 20, so 6000 products give 40. The same vector
    // feeds the details and the product list, which keeps the two in step.
    const auto promo = m_c.draw(m_c.sellable(true), std::max(20, m_c.profile.products / 150));
    for (const DemoProduct *p : promo)
        detail(QStringLiteral("PRM01"), QString::number(p->id), 5.0 * m_c.rng.between(3, 6), 42);
    productList(QStringLiteral("PRM01"), promo);
    // A "B" row on the UFD key, so the promotion is withheld from destination state ES.
    m_restrictions.add({QStringLiteral("PRM01"), QStringLiteral("UFD"), QStringLiteral("B"), QStringLiteral("ES")});

    // Launches, in blue, only for the states of the first two branches.
    rule({"LAN01", 40, "L", "PRODUT", false, "N", "clBlue", false, open, open});
    // The count is products / 600 with a floor of 10, so 12000 products give 20.
    const auto launches = m_c.draw(m_c.sellable(false), std::max(10, m_c.profile.products / 600));
    for (const DemoProduct *p : launches)
        detail(QStringLiteral("LAN01"), QString::number(p->id), 5, 28);
    productList(QStringLiteral("LAN01"), launches);
    // Two "R" rows on the same key, one per state, so the launch applies to stores in SP or in MG.
    m_restrictions.add({QStringLiteral("LAN01"), QStringLiteral("UFD"), QStringLiteral("R"), QStringLiteral("SP")});
    m_restrictions.add({QStringLiteral("LAN01"), QStringLiteral("UFD"), QStringLiteral("R"), QStringLiteral("MG")});

    // Quantity levels on the list price for three makers.
    rule({"QTD01", 50, "S", "FORNEC", false, "N", "", false, open, open});
    // Three thresholds under level id 1: 12 units give 2 %, 24 give 4 % and 60 or more give 6 %.
    m_levels.add({1, 12.0, 2.0});
    m_levels.add({1, 24.0, 4.0});
    m_levels.add({1, 60.0, 6.0});
    // Writes at most three details, fewer when supplierIds is shorter. Each has percent 0 and
    // level 1, so the discount comes only from the level rows.
    for (int i = 0; i < 3 && i < int(m_c.supplierIds.size()); ++i)
        detail(QStringLiteral("QTD01"), QString::number(m_c.supplierIds[std::size_t(i)]), 0, 0, 0, 1);

    // Longer term for orders of type "PZ", a payment-term discount.
    rule({"PRZ01", 60, "N", "TIPPED", false, "N", "", true, open, open});
    // Percent 0 with a 56-day term; termDiscount on the rule writes MDE_DESCPG "S".
    detail(QStringLiteral("PRZ01"), QStringLiteral("PZ"), 0, 56);

    // Fixed prices for a few best sellers; a later rule that stops the others.
    rule({"FIX01", 70, "N", "PRODUT", false, "S", "clGreen", false, open, open});
    // The only rule here written with MDE_PARAR "S"; every other rule has "N".
    for (const DemoProduct *p : m_c.draw(m_c.sellable(true), 10))
        detail(QStringLiteral("FIX01"), QString::number(p->id), 0, 28, cents(p->basePrice * 0.9));

    // Last season's campaign, already over.
    rule({"OLD01", 80, "P", "GRPITE", true, "N", "clRed", false, QVariant(m_c.at(-90)), QVariant(m_c.at(-30, 23, 59, 59))});
    detail(QStringLiteral("OLD01"), QStringLiteral("REF"), 20, 28);
}

// Writes product restrictions, payment-term restrictions in two tables, order minimums and price
// group overrides. All of these rows are built in write() with local RowWriters.
class RestrictionWriter {
public:
    explicit RestrictionWriter(DemoContext &c) : m_c(c) {}
    void write();

private:
    DemoContext &m_c;
};

void RestrictionWriter::write()
{
    RowWriter products(m_c.db, QStringLiteral("TPD_RESPRO"),
                       {QStringLiteral("RPO_PRO_IDENTI"), QStringLiteral("RPO_CHAVE"), QStringLiteral("RPO_RESBLQ"),
                        QStringLiteral("RPO_VLRCHV"), QStringLiteral("RPO_CLI_IDENTI")});
    // Controlled medicines are not sold into Espírito Santo by this
    // distributor, a handful of products are reserved for chains, and one
    // maker is blocked for one store.
    int blocked = 0;
    // blocked grows only for products that pass the first two tests, since && stops early. The
    // post-increment lets the first eight such products through, and every later one fails the
    // test.
    for (const DemoProduct &p : m_c.products)
        if (!p.deleted && (p.sign == QLatin1String("B1") || p.sign == QLatin1String("A2")) && blocked++ < 8)
            products.add({p.id, QStringLiteral("UFD"), QStringLiteral("B"), QStringLiteral("ES"), 0});
    // GRPCLI with the value REDE matches the CLI_GRPCLI that writeClient sets on chain stores, so
    // these five products are reserved for the chain.
    for (const DemoProduct *p : m_c.draw(m_c.sellable(false), 5))
        products.add({p->id, QStringLiteral("GRPCLI"), QStringLiteral("R"), QStringLiteral("REDE"), 0});
    // one is used again for the price group row at the end. The block applies only to
    // stores.back(), so c.stores must hold at least one store.
    const DemoProduct *one = m_c.draw(m_c.sellable(true), 1).front();
    products.add({one->id, QStringLiteral("FORNEC"), QStringLiteral("B"), QString::number(one->supplier), m_c.stores.back().id});
    // Dermocosmetics for the better stores: a gold tier or a 24-hour
    // store (keys of one group, either passes).
    for (const DemoProduct *p : m_c.draw(m_c.sellable(false), std::max(6, m_c.profile.products / 400))) {
        // Both keys belong to group G1 in TPD_CHVRES, which makes OURO and 24H alternatives. The
        // values match what writeClient draws for CLI_CATEG1 and CLI_CATEG2.
        products.add({p->id, QStringLiteral("CATEG1"), QStringLiteral("R"), QStringLiteral("OURO"), 0});
        products.add({p->id, QStringLiteral("CATEG2"), QStringLiteral("R"), QStringLiteral("24H"), 0});
    }

    RowWriter terms(m_c.db, QStringLiteral("TPD_RESCPG2"),
                    {QStringLiteral("RCP_CPG_IDENTI"), QStringLiteral("RCP_RESBLQ"), QStringLiteral("RCP_CHAVEC"),
                     QStringLiteral("RCP_VLRCHC"), QStringLiteral("RCP_CHAVED"), QStringLiteral("RCP_VLRCHD"),
                     QStringLiteral("RCP_CLI_IDENTI"), QStringLiteral("RCP_CODEXT")});
    // 60 days only for stores in SP and MG; 28/42/56 not for special
    // negotiations.
    terms.add({5, QStringLiteral("R"), QStringLiteral("UFC;"), QStringLiteral("SP;"), QString(), QString(), 0, QStringLiteral("R060SP")});
    terms.add({5, QStringLiteral("R"), QStringLiteral("UFC;"), QStringLiteral("MG;"), QString(), QString(), 0, QStringLiteral("R060MG")});
    terms.add({4, QStringLiteral("B"), QStringLiteral("TIPPED;"), QStringLiteral("NG;"), QString(), QString(), 0, QStringLiteral("B284NG")});
    // Controlled medicines (C1) of stores in SP are not sold at 28/42 days.
    terms.add({3, QStringLiteral("B"), QStringLiteral("UFC;"), QStringLiteral("SP;"), QStringLiteral("SIGPOR;"),
               QStringLiteral("C1;"), 0, QStringLiteral("B2842C1")});

    RowWriter oldTerms(m_c.db, QStringLiteral("TPD_RESCPG"),
                       {QStringLiteral("RCP_CPG_IDENTI"), QStringLiteral("RCP_CHAVE"), QStringLiteral("RCP_RESBLQ"),
                        QStringLiteral("RCP_VLRCHV"), QStringLiteral("RCP_CLI_IDENTI")});
    // The single-key table: term 6 is restricted to CPG_CATEG1 value B2B.
    oldTerms.add({6, QStringLiteral("CPGCAT"), QStringLiteral("R"), QStringLiteral("B2B"), 0});

    RowWriter minimums(m_c.db, QStringLiteral("TPD_VLRMIN"),
                       {QStringLiteral("VMI_CPG_IDENTI"), QStringLiteral("VMI_CHAVE"), QStringLiteral("VMI_VLRCHV"),
                        QStringLiteral("VMI_VLRMIN"), QStringLiteral("VMI_TIPLIM"), QStringLiteral("VMI_CTRMIN")});
    // Term 2 needs 250.00 from RJ stores and term 3 needs 400.00 from BRONZE stores; the two rows
    // differ in VMI_CTRMIN, "B" against "A".
    minimums.add({2, QStringLiteral("UFC"), QStringLiteral("RJ"), 250.0, QStringLiteral("0"), QStringLiteral("B")});
    minimums.add({3, QStringLiteral("CATEG1"), QStringLiteral("BRONZE"), 400.0, QStringLiteral("0"), QStringLiteral("A")});

    RowWriter groups(m_c.db, QStringLiteral("TPD_RESPRE"),
                     {QStringLiteral("RPR_ZNTUNI"), QStringLiteral("RPR_ZNTCLI"), QStringLiteral("RPR_PRO_IDENTI"),
                      QStringLiteral("RPR_GRPITE"), QStringLiteral("RPR_GRPPRC")});
    // Each row sets a price group from origin and destination zones, a product or an item group.
    // The third row ties the product blocked above (one) to destination SP with group A.
    groups.add({QStringLiteral("VAZIO"), QStringLiteral("RJ"), 0, QStringLiteral("HPC"), QStringLiteral("C")});
    groups.add({QStringLiteral("MG"), QStringLiteral("GO"), 0, QStringLiteral("GEN"), QStringLiteral("B")});
    groups.add({QStringLiteral("VAZIO"), QStringLiteral("SP"), one->id, QStringLiteral("VAZIO"), QStringLiteral("A")});
}

/// ICMS rate inside a state, and between states (7 % from the South and
/// South-East, Espírito Santo aside, to the other regions).
double icmsRate(const QString &from, const QString &to)
{
    // Inside one state the rate is 20 in RJ, 17 in ES, 19 in PR and GO and 18 elsewhere, so SP to
    // SP gives 18.
    if (from == to) {
        if (to == QLatin1String("RJ"))
            return 20;
        if (to == QLatin1String("ES"))
            return 17;
        if (to == QLatin1String("PR") || to == QLatin1String("GO"))
            return 19;
        return 18;
    }
    const bool south = from == QLatin1String("SP") || from == QLatin1String("MG") || from == QLatin1String("RJ") || from == QLatin1String("PR");
    const bool north = to == QLatin1String("GO") || to == QLatin1String("ES");
    // SP to GO gives 7. GO to SP gives 12 because GO is not an origin in the list, and SP to MG
    // gives 12 because MG is not a destination in the list.
    return south && north ? 7 : 12;
}

// Fills TPD_REGTRB. For each regime, unit and destination state it writes one ICMS row, three MGST
// rows, one AJST row and one DREP row. It adds an ICMR row when the destination is MG, and a fixed
// HPC row inside SP and inside MG; 2 regimes, 3 units and 6 states make 36 passes.
void writeTaxRules(DemoContext &c)
{
    RowWriter w(c.db, QStringLiteral("TPD_REGTRB"),
                {QStringLiteral("TRB_TIPTRB"), QStringLiteral("TRB_REGTRB"), QStringLiteral("TRB_ZNTORI"),
                 QStringLiteral("TRB_ZNTDES"), QStringLiteral("TRB_CLAFIS"), QStringLiteral("TRB_GRPITE"),
                 QStringLiteral("TRB_SITFIS"), QStringLiteral("TRB_PRO_IDENTI"), QStringLiteral("TRB_CATREP"),
                 QStringLiteral("TRB_PERBAS"), QStringLiteral("TRB_PERALQ"), QStringLiteral("TRB_VLRPTA"),
                 QStringLiteral("TRB_SOMREP"), QStringLiteral("TRB_SOMIPI"), QStringLiteral("TRB_SOMLIQ"),
                 QStringLiteral("TRB_TIPOPE"), QStringLiteral("TRB_MODAPL")});
    // Written in every column a rule does not match on.
    const QString any = QStringLiteral("*");
    const QString yes = QStringLiteral("S");
    const QString no = QStringLiteral("N");
    const QStringList regimes = {QStringLiteral("NORMAL"), QStringLiteral("SIMPLES")};
    const QStringList states = {QStringLiteral("SP"), QStringLiteral("MG"), QStringLiteral("RJ"), QStringLiteral("ES"), QStringLiteral("PR"), QStringLiteral("GO")};
    for (const QString &regime : regimes)
        for (const DemoUnit &u : c.units)
            for (const QString &to : states) {
                const QString from = u.state;
                // Plain ICMS on 100 % of the base, at icmsRate from the unit's state to the
                // destination.
                w.add({QStringLiteral("ICMS"), regime, from, to, any, any, any, 0, any, 100.0, icmsRate(from, to), 0.0,
                       QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("L")});
                // Tax substitution, added to the net value: the positive
                // list on the consumer price; the negative list on 140 % of
                // the sale capped by the consumer price; the neutral list on
                // the consumer price when the sale is below the CAT_ST113
                // share of it, and on a fixed base for popular-pharmacy
                // products sold to popular pharmacies.
                const struct {
                    const char *list, *mode;
                    double base, fixedBase;
                } substitution[] = {{"POS", "M", 100, 0}, {"NEG", "C", 140, 0}, {"NEU", "K", 100, 4}};
                // These rows use the destination's internal rate, icmsRate(to, to), not the
                // interstate one. The NEU row carries a fixed base of 4 in TRB_VLRPTA.
                for (const auto &st : substitution)
                    w.add({QStringLiteral("MGST"), regime, from, to, any, any, QString::fromLatin1(st.list), 0, any, st.base,
                           icmsRate(to, to), st.fixedBase, yes, yes, yes, QStringLiteral("A"), QString::fromLatin1(st.mode)});
                // ICMS withheld before, for the neutral list sold to MG.
                if (to == QLatin1String("MG"))
                    w.add({QStringLiteral("ICMR"), regime, from, to, any, any, QStringLiteral("NEU"), 0, any, 100.0, 12.0, 0.0,
                           yes, no, no, QStringLiteral("D"), QStringLiteral("L")});
                // Hygiene items pay a fixed 0.05 a unit inside SP and MG.
                if (from == to && (to == QLatin1String("SP") || to == QLatin1String("MG")))
                    w.add({QStringLiteral("ICMS"), regime, from, to, any, QStringLiteral("HPC"), any, 0, any, 0.0, 0.0, 0.05,
                           yes, no, no, QStringLiteral("D"), QStringLiteral("L")});
                // The negative list's consumer price carries a 10 % reducer.
                w.add({QStringLiteral("AJST"), regime, from, to, any, any, QStringLiteral("NEG"), 0, any, 100.0, 10.0, 0.0,
                       QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("M")});
                // Pass-through discount for stores of category REP1.
                w.add({QStringLiteral("DREP"), regime, from, to, any, any, any, 0, QStringLiteral("REP1"), 100.0, 2.0, 0.0,
                       QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("B")});
            }
    // A few products with an ICMS rate of their own, which beats every rule
    // by classification, group or situation.
    for (const DemoProduct *p : c.draw(c.sellable(true), 5))
        for (const QString &regime : regimes)
            for (const DemoUnit &u : c.units)
                for (const QString &to : states)
                    w.add({QStringLiteral("ICMS"), regime, u.state, to, any, any, any, p->id, any, 100.0, 12.0, 0.0,
                           yes, no, no, QStringLiteral("D"), QStringLiteral("L")});
    // Sets the CAT_ST113 share named in the substitution comment to 70, so the neutral list uses
    // the consumer price when the sale is below 70 % of it.
    Sql::exec(c.db, QStringLiteral("UPDATE TPD_DETPAR SET DPA_PARCH1 = '70' WHERE CPA_CPA_IDENTI = 'CAT_ST113'"));
}

// Writes three special negotiations and their lines. first and second are the last two stores
// written, so c.stores needs at least two entries and supplierIds needs at least two ids.
void writeNegotiations(DemoContext &c)
{
    RowWriter heads(c.db, QStringLiteral("TPD_NEGESP"),
                    {QStringLiteral("NGE_IDENTI"), QStringLiteral("NGE_CLI_IDENTI"), QStringLiteral("NGE_TIPNGE"),
                     QStringLiteral("NGE_DESCON"), QStringLiteral("NGE_CPG_IDENTI"), QStringLiteral("NGE_SITNGE"),
                     QStringLiteral("NGE_DATINI"), QStringLiteral("NGE_DATFIM")});
    RowWriter lines(c.db, QStringLiteral("TPD_NEGDET"),
                    {QStringLiteral("NDT_NGE_IDENTI"), QStringLiteral("NDT_FOR_IDENTI"), QStringLiteral("NDT_PRO_IDENTI"),
                     QStringLiteral("NDT_DESCON"), QStringLiteral("NDT_CPG_IDENTI")});
    const DemoStore &first = c.stores.back();
    const DemoStore &second = c.stores[c.stores.size() - 2];
    // Negotiation 1 runs from 10 days back to 20 days ahead. Negotiation 2 has no end date.
    // Negotiation 3 ended 60 days back and gets no lines.
    heads.add({1, first.id, QStringLiteral("0"), 8.0, 3, QStringLiteral("0"), c.at(-10), c.at(20, 23, 59, 59)});
    heads.add({2, second.id, QStringLiteral("1"), 0.0, 2, QStringLiteral("0"), c.at(-5), QVariant()});
    heads.add({3, first.id, QStringLiteral("0"), 15.0, 4, QStringLiteral("0"), c.at(-120), c.at(-60, 23, 59, 59)});
    // Product 0 makes the line cover the supplier's whole range at 10 % on term 3. The next line
    // gives 15 % on term 4 to one product of its own supplier.
    lines.add({1, c.supplierIds[0], 0, 10.0, 3});
    const DemoProduct *p = c.draw(c.sellable(true), 1).front();
    lines.add({1, p->supplier, p->id, 15.0, 4});
    lines.add({2, c.supplierIds[1], 0, 7.0, 2});
}

} // namespace

// The key tables come first, then the rows that name their codes. RestrictionWriter and
// writeNegotiations read c.stores, so the stores must be filled before this runs.
void fillCommercialRules(DemoContext &c)
{
    writeRuleKeys(c);
    writeRestrictionKeys(c);
    DiscountWriter(c).write();
    RestrictionWriter(c).write();
    writeTaxRules(c);
    writeNegotiations(c);
}

} // namespace vesk::demo
