// Rule rows that make the rarer behaviours of pricing visible on the demo
// database: a rule that stops the ones after it and a payment-term discount
// that still applies ("O"), a detail keyed by two values, a surcharge, an
// order type that sells only what a rule reaches, and a fixed IPI amount
// per unit. The products are taken at fixed places of the catalogue, so the
// random draws of the other steps stay as they were.
#include "DemoContext.h"

#include "common/Sql.h"

namespace vesk::demo {

namespace {

const QString kNone = QStringLiteral("0");

class RuleCaseWriter {
public:
    explicit RuleCaseWriter(DemoContext &c)
        : m_c(c),
          m_rules(c.db, QStringLiteral("TPD_METDES"),
                  {QStringLiteral("MDE_IDENTI"), QStringLiteral("MDE_SEQUEN"), QStringLiteral("MDE_TIPMET"),
                   QStringLiteral("MDE_CHAVE1"), QStringLiteral("MDE_CHAVE2"), QStringLiteral("MDE_CHAVE3"),
                   QStringLiteral("MDE_CHAVE4"), QStringLiteral("MDE_CHAVE5"), QStringLiteral("MDE_PROMOC"),
                   QStringLiteral("MDE_PARAR"), QStringLiteral("MDE_CORREP"), QStringLiteral("MDE_INCFLX"),
                   QStringLiteral("MDE_DESCPG"), QStringLiteral("MDE_FILTRA"), QStringLiteral("MDE_SITREG")}),
          m_details(c.db, QStringLiteral("TPD_DETMET"),
                    {QStringLiteral("DME_MDE_IDENTI"), QStringLiteral("DME_EMBVEN"), QStringLiteral("DME_VLRCH1"),
                     QStringLiteral("DME_VLRCH2"), QStringLiteral("DME_VLRCH3"), QStringLiteral("DME_VLRCH4"),
                     QStringLiteral("DME_VLRCH5"), QStringLiteral("DME_SITREG"), QStringLiteral("DME_TIPOPE"),
                     QStringLiteral("DME_MODAPL"), QStringLiteral("DME_PERDES"), QStringLiteral("DME_PRAZO"),
                     QStringLiteral("DME_VLRTAB")})
    {
    }

    void write();

private:
    void rule(const char *id, int sequence, const char *kind, const char *key1, const char *key2, const char *stop,
              const char *colour, bool termDiscount)
    {
        m_rules.add({QString::fromLatin1(id), sequence, QString::fromLatin1(kind), QString::fromLatin1(key1),
                     QString::fromLatin1(key2), kNone, kNone, kNone, QStringLiteral("N"), QString::fromLatin1(stop),
                     QString::fromLatin1(colour), QStringLiteral("N"), termDiscount ? QStringLiteral("S") : QStringLiteral("N"),
                     QStringLiteral("N"), QStringLiteral("A")});
    }
    void detail(const char *rule, const QString &value1, const QString &value2, const char *operation, const char *mode,
                double percent, int term)
    {
        m_details.add({QString::fromLatin1(rule), QStringLiteral("*"), value1, value2, kNone, kNone, kNone,
                       QStringLiteral("A"), QString::fromLatin1(operation), QString::fromLatin1(mode), percent, term, 0.0});
    }

    DemoContext &m_c;
    RowWriter m_rules, m_details;
};

void RuleCaseWriter::write()
{
    const auto medicines = m_c.sellable(true);
    if (medicines.size() < 8)
        return;
    // Two products of this week's offer, one outside it.
    const DemoProduct *offer[] = {medicines[medicines.size() / 3], medicines[medicines.size() / 3 + 1]};
    const DemoProduct *other = medicines[medicines.size() / 2];

    // This week's offer: the best price for the product, and no rule after
    // it counts but the ones that must ("O").
    rule("SEM01", 72, "N", "PRODUT", "0", "S", "clPurple", false);
    for (const DemoProduct *p : offer)
        detail("SEM01", QString::number(p->id), kNone, "D", "P", 7, 35);

    // A freight surcharge on the list price, kept out of the offer by its
    // stop.
    rule("FRT01", 73, "S", "PRODUT", "0", "N", "", false);
    for (const DemoProduct *p : {offer[0], other})
        detail("FRT01", QString::number(p->id), kNone, "A", "P", 2, 0);

    // The financial discount by the store's discount group and the maker,
    // on the base price, a payment-term discount that no stop keeps out.
    rule("FIN01", 74, "C", "GRPDES", "FORNEC", "O", "", true);
    for (const DemoProduct *p : {offer[0], other})
        for (const char *group : {"D1", "D2", "D3"})
            detail("FIN01", QString::fromLatin1(group), QString::number(p->supplier), "D", "B", 1.5, 0);

    // An order type that sells only what a promotional or launch rule
    // reaches.
    Sql::exec(m_c.db, QStringLiteral("INSERT INTO TPD_DETPAR (CPA_CPA_IDENTI, DPA_IDENTI, DPA_DESRED, DPA_DESCRI, DPA_PARCH1, "
                                     "DPA_PARCH2, DPA_PARCH3, DPA_PARNB1, DPA_PARNB2, DPA_PARNB3) "
                                     "VALUES ('PED_TIPPED', 'PR', 'Promoção', 'Pedido só de promoções e lançamentos', "
                                     "'N', 'N', 'RESTRITO', 4, NULL, 0)"));

    // Hygiene items of one maker pay a fixed IPI amount per unit.
    const auto hygiene = m_c.sellable(false);
    int fixed = 0;
    for (const DemoProduct *p : hygiene) {
        if (fixed == 3)
            break;
        const bool withoutIpi = Sql::scalar(m_c.db, QStringLiteral("SELECT COALESCE(PRO_BASIPI, 0) FROM TPD_PRODUT WHERE PRO_IDENTI = ?"),
                                            {p->id}).toDouble() <= 0;
        if (!withoutIpi)
            continue;
        Sql::exec(m_c.db, QStringLiteral("UPDATE TPD_PRODUT SET PRO_BASIPI = 100, PRO_ALQIPI = 0, PRO_PTAIPI = 0.15 WHERE PRO_IDENTI = ?"),
                  {p->id});
        ++fixed;
    }
}

} // namespace

void fillRuleCases(DemoContext &c)
{
    RuleCaseWriter(c).write();
}

} // namespace vesk::demo
