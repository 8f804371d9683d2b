// The commercial rules the pricing engine reads: rule keys, discount rules
// with details, levels and product lists, restrictions, minimums, price
// group overrides, tax rules, special negotiations, kits and flex rules.
#include "DemoContext.h"

#include <set>

namespace vesk::demo {

namespace {

const QString kNone = QStringLiteral("0");

/// Products the rules may name: not deleted, in catalogue order.
std::vector<const DemoProduct *> sellable(const DemoContext &c, bool medicines)
{
    std::vector<const DemoProduct *> out;
    for (const DemoProduct &p : c.products)
        if (!p.deleted && p.medicine == medicines)
            out.push_back(&p);
    return out;
}

/// `n` distinct products drawn from `from`, in the order drawn.
std::vector<const DemoProduct *> draw(DemoContext &c, const std::vector<const DemoProduct *> &from, int n)
{
    std::vector<const DemoProduct *> out;
    std::set<int> taken;
    n = std::min<int>(n, int(from.size()));
    while (int(out.size()) < n) {
        const DemoProduct *p = from[std::size_t(c.rng.between(0, int(from.size()) - 1))];
        if (taken.insert(p->id).second)
            out.push_back(p);
    }
    return out;
}

void writeRuleKeys(DemoContext &c)
{
    RowWriter w(c.db, QStringLiteral("TPD_CHVMET"),
                {QStringLiteral("CME_IDENTI"), QStringLiteral("CME_CODEXT"), QStringLiteral("CME_TABELA"),
                 QStringLiteral("CME_CAMPO"), QStringLiteral("CME_CFGPAR")});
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
    int id = 0;
    for (const auto &k : keys)
        w.add({++id, QString::fromLatin1(k[0]), QString::fromLatin1(k[1]), QString::fromLatin1(k[2]),
               QString::fromLatin1(k[3]), QString::fromLatin1(k[4]), 0});
}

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

void DiscountWriter::rule(const Rule &r)
{
    m_rules.add({QString::fromLatin1(r.id), r.sequence, QString::fromLatin1(r.kind), QString::fromLatin1(r.key), kNone,
                 kNone, kNone, kNone, r.promotional ? QStringLiteral("S") : QStringLiteral("N"), QString::fromLatin1(r.stop),
                 QString::fromLatin1(r.colour), QStringLiteral("N"), r.termDiscount ? QStringLiteral("S") : QStringLiteral("N"),
                 QStringLiteral("N"), QStringLiteral("A"), r.start, r.end});
}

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
        for (std::size_t k = i; k < i + 10; ++k)
            row << (k < products.size() ? products[k]->id : 0);
        m_lists.add(row);
    }
}

void DiscountWriter::write()
{
    const QVariant open;
    // Generic and similar medicines: the best percentage wins.
    rule({"GEN01", 10, "N", "GRPITE", false, "N", "", false, open, open});
    detail(QStringLiteral("GEN01"), QStringLiteral("GEN"), 12, 28);
    detail(QStringLiteral("GEN01"), QStringLiteral("SIM"), 6, 28);
    detail(QStringLiteral("GEN01"), QStringLiteral("HPC"), 3, 28);
    detail(QStringLiteral("GEN01"), QStringLiteral("GEN"), 13, 28, 0, {}, QStringLiteral("UN"));

    // The store's discount group, on top of the running price.
    rule({"CLI01", 20, "C", "GRPDES", false, "N", "", false, open, open});
    detail(QStringLiteral("CLI01"), QStringLiteral("D1"), 1, 0);
    detail(QStringLiteral("CLI01"), QStringLiteral("D2"), 2, 0);
    detail(QStringLiteral("CLI01"), QStringLiteral("D3"), 3, 0);

    // This month's promotion, shown in red.
    rule({"PRM01", 30, "P", "PRODUT", true, "N", "clRed", false, QVariant(m_c.at(-10)), QVariant(m_c.at(20, 23, 59, 59))});
    const auto promo = draw(m_c, sellable(m_c, true), std::max(20, m_c.profile.products / 150));
    for (const DemoProduct *p : promo)
        detail(QStringLiteral("PRM01"), QString::number(p->id), 5.0 * m_c.rng.between(3, 6), 42);
    productList(QStringLiteral("PRM01"), promo);
    m_restrictions.add({QStringLiteral("PRM01"), QStringLiteral("UFD"), QStringLiteral("B"), QStringLiteral("ES")});

    // Launches, in blue, only for the states of the first two branches.
    rule({"LAN01", 40, "L", "PRODUT", false, "N", "clBlue", false, open, open});
    const auto launches = draw(m_c, sellable(m_c, false), std::max(10, m_c.profile.products / 600));
    for (const DemoProduct *p : launches)
        detail(QStringLiteral("LAN01"), QString::number(p->id), 5, 28);
    productList(QStringLiteral("LAN01"), launches);
    m_restrictions.add({QStringLiteral("LAN01"), QStringLiteral("UFD"), QStringLiteral("R"), QStringLiteral("SP")});
    m_restrictions.add({QStringLiteral("LAN01"), QStringLiteral("UFD"), QStringLiteral("R"), QStringLiteral("MG")});

    // Quantity levels on the list price for three makers.
    rule({"QTD01", 50, "S", "FORNEC", false, "N", "", false, open, open});
    m_levels.add({1, 12.0, 2.0});
    m_levels.add({1, 24.0, 4.0});
    m_levels.add({1, 60.0, 6.0});
    for (int i = 0; i < 3 && i < int(m_c.supplierIds.size()); ++i)
        detail(QStringLiteral("QTD01"), QString::number(m_c.supplierIds[std::size_t(i)]), 0, 0, 0, 1);

    // Longer term for orders of type "PZ", a payment-term discount.
    rule({"PRZ01", 60, "N", "TIPPED", false, "N", "", true, open, open});
    detail(QStringLiteral("PRZ01"), QStringLiteral("PZ"), 0, 56);

    // Fixed prices for a few best sellers; a later rule that stops the others.
    rule({"FIX01", 70, "N", "PRODUT", false, "S", "clGreen", false, open, open});
    for (const DemoProduct *p : draw(m_c, sellable(m_c, true), 10))
        detail(QStringLiteral("FIX01"), QString::number(p->id), 0, 28, cents(p->basePrice * 0.9));

    // Last season's campaign, already over.
    rule({"OLD01", 80, "P", "GRPITE", true, "N", "clRed", false, QVariant(m_c.at(-90)), QVariant(m_c.at(-30, 23, 59, 59))});
    detail(QStringLiteral("OLD01"), QStringLiteral("REF"), 20, 28);
}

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
    for (const DemoProduct &p : m_c.products)
        if (!p.deleted && (p.sign == QLatin1String("B1") || p.sign == QLatin1String("A2")) && blocked++ < 8)
            products.add({p.id, QStringLiteral("UFD"), QStringLiteral("B"), QStringLiteral("ES"), 0});
    for (const DemoProduct *p : draw(m_c, sellable(m_c, false), 5))
        products.add({p->id, QStringLiteral("GRPCLI"), QStringLiteral("R"), QStringLiteral("REDE"), 0});
    const DemoProduct *one = draw(m_c, sellable(m_c, true), 1).front();
    products.add({one->id, QStringLiteral("FORNEC"), QStringLiteral("B"), QString::number(one->supplier), m_c.stores.back().id});

    RowWriter terms(m_c.db, QStringLiteral("TPD_RESCPG2"),
                    {QStringLiteral("RCP_CPG_IDENTI"), QStringLiteral("RCP_RESBLQ"), QStringLiteral("RCP_CHAVEC"),
                     QStringLiteral("RCP_VLRCHC"), QStringLiteral("RCP_CHAVED"), QStringLiteral("RCP_VLRCHD"),
                     QStringLiteral("RCP_CLI_IDENTI"), QStringLiteral("RCP_CODEXT")});
    // 60 days only for stores in SP and MG; 28/42/56 not for special
    // negotiations.
    terms.add({5, QStringLiteral("R"), QStringLiteral("UFC;"), QStringLiteral("SP;"), QString(), QString(), 0, QStringLiteral("R060SP")});
    terms.add({5, QStringLiteral("R"), QStringLiteral("UFC;"), QStringLiteral("MG;"), QString(), QString(), 0, QStringLiteral("R060MG")});
    terms.add({4, QStringLiteral("B"), QStringLiteral("TIPPED;"), QStringLiteral("NG;"), QString(), QString(), 0, QStringLiteral("B284NG")});

    RowWriter oldTerms(m_c.db, QStringLiteral("TPD_RESCPG"),
                       {QStringLiteral("RCP_CPG_IDENTI"), QStringLiteral("RCP_CHAVE"), QStringLiteral("RCP_RESBLQ"),
                        QStringLiteral("RCP_VLRCHV"), QStringLiteral("RCP_CLI_IDENTI")});
    oldTerms.add({6, QStringLiteral("CPGCAT"), QStringLiteral("R"), QStringLiteral("B2B"), 0});

    RowWriter minimums(m_c.db, QStringLiteral("TPD_VLRMIN"),
                       {QStringLiteral("VMI_CPG_IDENTI"), QStringLiteral("VMI_CHAVE"), QStringLiteral("VMI_VLRCHV"),
                        QStringLiteral("VMI_VLRMIN"), QStringLiteral("VMI_TIPLIM"), QStringLiteral("VMI_CTRMIN")});
    minimums.add({2, QStringLiteral("UFC"), QStringLiteral("RJ"), 250.0, QStringLiteral("0"), QStringLiteral("B")});
    minimums.add({3, QStringLiteral("CATEG1"), QStringLiteral("BRONZE"), 400.0, QStringLiteral("0"), QStringLiteral("A")});

    RowWriter groups(m_c.db, QStringLiteral("TPD_RESPRE"),
                     {QStringLiteral("RPR_ZNTUNI"), QStringLiteral("RPR_ZNTCLI"), QStringLiteral("RPR_PRO_IDENTI"),
                      QStringLiteral("RPR_GRPITE"), QStringLiteral("RPR_GRPPRC")});
    groups.add({QStringLiteral("VAZIO"), QStringLiteral("RJ"), 0, QStringLiteral("HPC"), QStringLiteral("C")});
    groups.add({QStringLiteral("MG"), QStringLiteral("GO"), 0, QStringLiteral("GEN"), QStringLiteral("B")});
    groups.add({QStringLiteral("VAZIO"), QStringLiteral("SP"), one->id, QStringLiteral("VAZIO"), QStringLiteral("A")});
}

/// ICMS rate inside a state, and between states (7 % from the South and
/// South-East, Espírito Santo aside, to the other regions).
double icmsRate(const QString &from, const QString &to)
{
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
    return south && north ? 7 : 12;
}

void writeTaxRules(DemoContext &c)
{
    RowWriter w(c.db, QStringLiteral("TPD_REGTRB"),
                {QStringLiteral("TRB_TIPTRB"), QStringLiteral("TRB_REGTRB"), QStringLiteral("TRB_ZNTORI"),
                 QStringLiteral("TRB_ZNTDES"), QStringLiteral("TRB_CLAFIS"), QStringLiteral("TRB_GRPITE"),
                 QStringLiteral("TRB_SITFIS"), QStringLiteral("TRB_PRO_IDENTI"), QStringLiteral("TRB_CATREP"),
                 QStringLiteral("TRB_PERBAS"), QStringLiteral("TRB_PERALQ"), QStringLiteral("TRB_VLRPTA"),
                 QStringLiteral("TRB_SOMREP"), QStringLiteral("TRB_SOMIPI"), QStringLiteral("TRB_SOMLIQ"),
                 QStringLiteral("TRB_TIPOPE"), QStringLiteral("TRB_MODAPL")});
    const QString any = QStringLiteral("*");
    const QStringList regimes = {QStringLiteral("NORMAL"), QStringLiteral("SIMPLES")};
    const QStringList states = {QStringLiteral("SP"), QStringLiteral("MG"), QStringLiteral("RJ"), QStringLiteral("ES"), QStringLiteral("PR"), QStringLiteral("GO")};
    for (const QString &regime : regimes)
        for (const DemoUnit &u : c.units)
            for (const QString &to : states) {
                const QString from = u.state;
                w.add({QStringLiteral("ICMS"), regime, from, to, any, any, any, 0, any, 100.0, icmsRate(from, to), 0.0,
                       QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("L")});
                // Tax substitution on the maximum consumer price, added to
                // the net value.
                for (const QString &list : {QStringLiteral("POS"), QStringLiteral("NEG"), QStringLiteral("NEU")})
                    w.add({QStringLiteral("MGST"), regime, from, to, any, any, list, 0, any, 100.0, icmsRate(to, to), 0.0,
                           QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("M")});
                // The negative list's consumer price carries a 10 % reducer.
                w.add({QStringLiteral("AJST"), regime, from, to, any, any, QStringLiteral("NEG"), 0, any, 100.0, 10.0, 0.0,
                       QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("M")});
                // Pass-through discount for stores of category REP1.
                w.add({QStringLiteral("DREP"), regime, from, to, any, any, any, 0, QStringLiteral("REP1"), 100.0, 2.0, 0.0,
                       QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("B")});
            }
}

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
    heads.add({1, first.id, QStringLiteral("0"), 8.0, 3, QStringLiteral("0"), c.at(-10), c.at(20, 23, 59, 59)});
    heads.add({2, second.id, QStringLiteral("1"), 0.0, 2, QStringLiteral("0"), c.at(-5), QVariant()});
    heads.add({3, first.id, QStringLiteral("0"), 15.0, 4, QStringLiteral("0"), c.at(-120), c.at(-60, 23, 59, 59)});
    lines.add({1, c.supplierIds[0], 0, 10.0, 3});
    const DemoProduct *p = draw(c, sellable(c, true), 1).front();
    lines.add({1, p->supplier, p->id, 15.0, 4});
    lines.add({2, c.supplierIds[1], 0, 7.0, 2});
}

void writeKits(DemoContext &c)
{
    RowWriter heads(c.db, QStringLiteral("TPD_KITCAB"),
                    {QStringLiteral("KCB_IDENTI"), QStringLiteral("KCB_CODEXT"), QStringLiteral("KCB_DESCRI"),
                     QStringLiteral("KCB_TIPPED"), QStringLiteral("KCB_ORIGEM"), QStringLiteral("KCB_STATUS"),
                     QStringLiteral("KCB_DATINI"), QStringLiteral("KCB_DATFIM"), QStringLiteral("KCB_DATALT"),
                     QStringLiteral("KCB_QTDKIT"), QStringLiteral("KCB_VLRMIN"), QStringLiteral("KCB_MAXDES"),
                     QStringLiteral("KCB_SOMPRO"), QStringLiteral("KCB_SOMCPG"), QStringLiteral("KCB_DESFOR"),
                     QStringLiteral("KCB_DESDIS"), QStringLiteral("KCB_DESPRO"), QStringLiteral("KCB_DESCPG"),
                     QStringLiteral("KCB_FATFAL"), QStringLiteral("KCB_GLOBAL"), QStringLiteral("KCB_TIPUSU"),
                     QStringLiteral("KCB_EMP_IDENTI")});
    RowWriter stores(c.db, QStringLiteral("TPD_KITCLI"),
                     {QStringLiteral("KCL_KCB_IDENTI"), QStringLiteral("KCL_CLI_IDENTI"), QStringLiteral("KCL_QTDPED"),
                      QStringLiteral("KCL_QTDKIT"), QStringLiteral("KCL_QTDPER"), QStringLiteral("KCL_COMKIT"),
                      QStringLiteral("KCL_STATUS"), QStringLiteral("KCL_DATALT")});
    RowWriter products(c.db, QStringLiteral("TPD_KITPRO"),
                       {QStringLiteral("KPR_KCB_IDENTI"), QStringLiteral("KPR_PRO_IDENTI"), QStringLiteral("KPR_QTDPED"),
                        QStringLiteral("KPR_OBRIGA"), QStringLiteral("KPR_PERDES"), QStringLiteral("KPR_DESPRO"),
                        QStringLiteral("KPR_DATALT")});
    RowWriter terms(c.db, QStringLiteral("TPD_KITCPG"),
                    {QStringLiteral("KCP_KCB_IDENTI"), QStringLiteral("KCP_CPG_IDENTI"), QStringLiteral("KCP_DATALT"),
                     QStringLiteral("KCP_IDENTI")});
    RowWriter periods(c.db, QStringLiteral("TPD_VIGDES"),
                      {QStringLiteral("KVD_IDENTI"), QStringLiteral("KVD_DATINI"), QStringLiteral("KVD_DATFIM")});
    RowWriter periodDiscounts(c.db, QStringLiteral("TPD_DESPRO"),
                              {QStringLiteral("KDP_KVD_IDENTI"), QStringLiteral("KDP_PRO_IDENTI"), QStringLiteral("KDP_DESPRO")});

    const QString changed = c.at(-15, 8);
    heads.add({1, QStringLiteral("KIT-GRIPE"), QStringLiteral("KIT GRIPE E RESFRIADO"), QStringLiteral("NR"), QStringLiteral("KIT"),
               QStringLiteral("0"), c.at(-15), c.at(45, 23, 59, 59), changed, 200, 300.0, QStringLiteral("N"), QStringLiteral("S"),
               QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"),
               QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("0"), 1});
    heads.add({2, QStringLiteral("KIT-VERAO"), QStringLiteral("KIT VERAO PROTECAO SOLAR"), QStringLiteral("NR"), QStringLiteral("KIT"),
               QStringLiteral("0"), c.at(-5), c.at(60, 23, 59, 59), changed, 50, 500.0, QStringLiteral("S"), QStringLiteral("N"),
               QStringLiteral("S"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"),
               QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("0"), 1});
    heads.add({3, QStringLiteral("KIT-INVERNO"), QStringLiteral("KIT INVERNO (ENCERRADO)"), QStringLiteral("NR"), QStringLiteral("KIT"),
               QStringLiteral("0"), c.at(-120), c.at(-30, 23, 59, 59), changed, 100, 200.0, QStringLiteral("N"), QStringLiteral("S"),
               QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"), QStringLiteral("N"),
               QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("0"), 1});
    for (std::size_t i = 0; i < c.stores.size() && i < 3; ++i)
        stores.add({2, c.stores[i].id, 0, 0, 0, QVariant(), QStringLiteral("0"), changed});

    periods.add({1, c.at(-15), c.at(45, 23, 59, 59)});
    int kit = 0;
    for (bool medicines : {true, false, true}) {
        ++kit;
        for (const DemoProduct *p : draw(c, sellable(c, medicines), 5)) {
            products.add({kit, p->id, double(6 * c.rng.between(1, 2)), c.rng.chance(0.5) ? QStringLiteral("S") : QStringLiteral("N"),
                          double(c.rng.between(5, 10)), double(c.rng.between(1, 3)), changed});
            if (kit == 1)
                periodDiscounts.add({1, p->id, 4.0});
        }
    }
    terms.add({1, 2, changed, 1});
    terms.add({1, 3, changed, 2});
    terms.add({2, 2, changed, 3});
    terms.add({3, 2, changed, 4});
}

void writeFlexRules(DemoContext &c)
{
    RowWriter rules(c.db, QStringLiteral("TPD_FLXMET"),
                    {QStringLiteral("FLM_IDENTI"), QStringLiteral("FLM_SEQUEN"), QStringLiteral("FLM_TIPFLX"),
                     QStringLiteral("FLM_ACRDES"), QStringLiteral("FLM_PARAR"), QStringLiteral("FLM_TIPLIM"),
                     QStringLiteral("FLM_CTRMIN"), QStringLiteral("FLM_CHAVE1"), QStringLiteral("FLM_CHAVE2"),
                     QStringLiteral("FLM_CHAVE3"), QStringLiteral("FLM_CHAVE4"), QStringLiteral("FLM_CHAVE5"),
                     QStringLiteral("FLM_DATINI"), QStringLiteral("FLM_DATFIM")});
    RowWriter details(c.db, QStringLiteral("TPD_FLXDET"),
                      {QStringLiteral("FLD_FLM_IDENTI"), QStringLiteral("FLD_EMBVEN"), QStringLiteral("FLD_VLRCH1"),
                       QStringLiteral("FLD_VLRCH2"), QStringLiteral("FLD_VLRCH3"), QStringLiteral("FLD_VLRCH4"),
                       QStringLiteral("FLD_VLRCH5"), QStringLiteral("FLD_PERCEN"), QStringLiteral("FLD_DATINI"),
                       QStringLiteral("FLD_DATFIM")});
    RowWriter restrictions(c.db, QStringLiteral("TPD_FLXRES"),
                           {QStringLiteral("FLR_FLM_IDENTI"), QStringLiteral("FLR_CHAVE"), QStringLiteral("FLR_EMBVEN"),
                            QStringLiteral("FLR_RESBLQ"), QStringLiteral("FLR_VLRCHV")});
    const QString star = QStringLiteral("*");
    // Discount limits by item group, balance of order plus representative.
    rules.add({QStringLiteral("FLX01"), 1, QStringLiteral("N"), QStringLiteral("D"), QStringLiteral("N"), QStringLiteral("1"),
               QStringLiteral("A"), QStringLiteral("GRPITE"), kNone, kNone, kNone, kNone, QVariant(), QVariant()});
    const std::pair<const char *, double> limits[] = {{"GEN", 8}, {"SIM", 5}, {"REF", 3}, {"HPC", 4}};
    for (const auto &[group, percent] : limits)
        details.add({QStringLiteral("FLX01"), star, QString::fromLatin1(group), kNone, kNone, kNone, kNone, percent, QVariant(), QVariant()});
    // Surcharge limit for everything, for representatives only.
    rules.add({QStringLiteral("FLX02"), 2, QStringLiteral("N"), QStringLiteral("A"), QStringLiteral("N"), QStringLiteral("0"),
               QStringLiteral("S"), kNone, kNone, kNone, kNone, kNone, QVariant(), QVariant()});
    details.add({QStringLiteral("FLX02"), star, kNone, kNone, kNone, kNone, kNone, 10.0, QVariant(), QVariant()});
    for (const char *sign : {"B1", "A2", "A3", "C1"})
        restrictions.add({QStringLiteral("FLX01"), QStringLiteral("SIGPOR"), star, QStringLiteral("B"), QString::fromLatin1(sign)});
    for (const char *type : {"2", "4", "5"})
        restrictions.add({QStringLiteral("FLX02"), QStringLiteral("TIPUSU"), star, QStringLiteral("R"), QString::fromLatin1(type)});
}

} // namespace

void fillCommercialRules(DemoContext &c)
{
    writeRuleKeys(c);
    writeRestrictionKeys(c);
    DiscountWriter(c).write();
    RestrictionWriter(c).write();
    writeTaxRules(c);
    writeNegotiations(c);
    writeKits(c);
    writeFlexRules(c);
}

} // namespace vesk::demo
