// The catalogue: medicines and hygiene products with their makers,
// barcodes, packagings, per-unit situations, permits and price lists.
#include "DemoCatalogueLists.h"
#include "DemoCodes.h"
#include "DemoContext.h"

#include "common/VeskError.h"

namespace vesk::demo {

namespace {

/// One product that may be made: a dose of a substance in a pack, or a
/// hygiene item in a size, by a maker.
struct Candidate {
    // A hygiene index i is stored as -1 - i, so item 0 becomes -1 and item 2 becomes -3. The sign
    // tells the two lists apart, and -1 - entry gives back the index.
    int entry;      // index in substances(), or -1 - index in hygieneItems()
    QString what;   // strength or variant
    QString pack;   // pack or size
    int supplier;
};

// Builds the full cross product. For each substance, every strength is paired with every pack of
// its form and every medicine maker. For example, 2 strengths, 3 packs and 4 makers give 24
// candidates. Hygiene items are crossed the same way over variants, sizes and hygiene makers. Each
// supplier falls into exactly one of the two maker lists.
std::vector<Candidate> candidates(const DemoContext &c)
{
    std::vector<int> medicineMakers, hygieneMakers;
    for (int id : c.supplierIds)
        (supplierMakesMedicines(id) ? medicineMakers : hygieneMakers).push_back(id);
    std::vector<Candidate> all;
    for (int i = 0; i < int(substances().size()); ++i) {
        const Substance &s = substances()[std::size_t(i)];
        const QStringList strengths = QString::fromLatin1(s.strengths).split(QLatin1Char('|'));
        for (const QString &st : strengths)
            for (const QString &pack : packsOf(s.form))
                for (int m : medicineMakers)
                    all.push_back({i, st, pack, m});
    }
    for (int i = 0; i < int(hygieneItems().size()); ++i) {
        const HygieneItem &h = hygieneItems()[std::size_t(i)];
        for (const QString &v : QString::fromLatin1(h.variants).split(QLatin1Char('|')))
            for (const QString &size : QString::fromLatin1(h.sizes).split(QLatin1Char('|')))
                for (int m : hygieneMakers)
                    all.push_back({-1 - i, v, size, m});
    }
    return all;
}

// Gives one letter per unit, joined by ';': a roll below 0.88 gives A, below 0.94 gives C, and
// anything else gives S. Three units might give "A;A;C". Each unit draws from the generator once.
QString situationsFor(DemoContext &c)
{
    QStringList s;
    for (std::size_t u = 0; u < c.units.size(); ++u) {
        const double roll = c.rng.unit();
        s << (roll < 0.88 ? QStringLiteral("A") : roll < 0.94 ? QStringLiteral("C") : QStringLiteral("S"));
    }
    return s.join(QLatin1Char(';'));
}

// Cycles through the values across the units: {10, 10, 5} over four units gives "10;10;5;10".
// Callers pass at least one value, because the index is taken modulo the list's size.
QString perUnit(const DemoContext &c, const QStringList &values)
{
    QStringList s;
    for (std::size_t u = 0; u < c.units.size(); ++u)
        s << values[int(u) % values.size()];
    return s.join(QLatin1Char(';'));
}

// The split is 15 % REF, 55 % GEN and 30 % SIM.
QString medicineGroup(DemoContext &c)
{
    const double roll = c.rng.unit();
    return roll < 0.15 ? QStringLiteral("REF") : roll < 0.70 ? QStringLiteral("GEN") : QStringLiteral("SIM");
}

// The split is 70 % POS, 20 % NEG and 10 % NEU.
QString positiveList(DemoContext &c)
{
    const double roll = c.rng.unit();
    return roll < 0.70 ? QStringLiteral("POS") : roll < 0.90 ? QStringLiteral("NEG") : QStringLiteral("NEU");
}

/// Registration number at the health agency, as printed on the box.
QString registration(DemoContext &c)
{
    // The third part is zero-padded to three digits, so 7 is printed as "007".
    return QStringLiteral("1.%1.%2.%3-%4")
        .arg(c.rng.between(1000, 9999))
        .arg(c.rng.between(1000, 9999))
        .arg(c.rng.between(1, 30), 3, 10, QLatin1Char('0'))
        .arg(c.rng.between(0, 9));
}

// Holds one RowWriter per catalogue table and a barcode counter per maker. write() is the only
// public entry, and it draws every random value for one product.
class CatalogueWriter {
public:
    explicit CatalogueWriter(DemoContext &c)
        : m_c(c),
          m_products(c.db, QStringLiteral("TPD_PRODUT"),
                     {QStringLiteral("PRO_IDENTI"), QStringLiteral("PRO_CODEXT"), QStringLiteral("PRO_DESCRI"),
                      QStringLiteral("PRO_DESDET"), QStringLiteral("PRO_CODBAR"), QStringLiteral("PRO_CODREF"),
                      QStringLiteral("PRO_SIGPOR"), QStringLiteral("PRO_FOR_IDENTI"), QStringLiteral("PRO_EMBVEN"),
                      QStringLiteral("PRO_QTDEMB"), QStringLiteral("PRO_QTDMAX"), QStringLiteral("PRO_SITPRO"),
                      QStringLiteral("PRO_SITREG"), QStringLiteral("PRO_CLAFIS"), QStringLiteral("PRO_SITFIS"),
                      QStringLiteral("PRO_GRPITE"), QStringLiteral("PRO_ALQIPI"), QStringLiteral("PRO_BASIPI"),
                      QStringLiteral("PRO_PTAIPI"), QStringLiteral("PRO_FARCON"), QStringLiteral("PRO_FARPOP"),
                      QStringLiteral("PRO_FILAUT"), QStringLiteral("PRO_FLXAUT")}),
          m_barcodes(c.db, QStringLiteral("TPD_CODBAR"),
                     {QStringLiteral("BAR_CODBAR"), QStringLiteral("BAR_PRO_IDENTI"), QStringLiteral("BAR_STATUS"),
                      QStringLiteral("BAR_DATALT")}),
          m_packagings(c.db, QStringLiteral("TPD_PROEMB"),
                       {QStringLiteral("PEM_PRO_IDENTI"), QStringLiteral("PEM_EMBVEN"), QStringLiteral("PEM_QTDEMB"),
                        QStringLiteral("PEM_STATUS"), QStringLiteral("PEM_DATALT")}),
          m_permits(c.db, QStringLiteral("TPD_PROALV"),
                    {QStringLiteral("PAL_PRO_IDENTI"), QStringLiteral("PAL_TIPALV"), QStringLiteral("PAL_REQUER")}),
          m_prices(c.db, QStringLiteral("TPD_TABPRE"),
                   {QStringLiteral("TBP_PRO_IDENTI"), QStringLiteral("TBP_LISPRE"), QStringLiteral("TBP_EMBVEN"),
                    QStringLiteral("TBP_TABPRE"), QStringLiteral("TBP_PMAXC")}),
          m_productPrices(c.db, QStringLiteral("TPD_PROPRE"),
                          {QStringLiteral("PRO_IDENTI"), QStringLiteral("PRO_EMBVEN"), QStringLiteral("TBP_VLRTAB"),
                           QStringLiteral("TBP_PMAXIC")})
    {
    }

    void write(const Candidate &k, int index);

private:
    DemoProduct describe(const Candidate &k, int id);
    void writeProduct(const DemoProduct &p, const QString &detail, const QVariant &maxQty, double ipi, bool popular);
    void writeBarcodes(const DemoProduct &p, int index);
    void writePackagings(const DemoProduct &p);
    void writePermits(const DemoProduct &p);
    void writePrices(const DemoProduct &p, const QString &packaging, double factor);
    QString priceList(const DemoProduct &p, double factor, bool chain, int dropColumn);
    QString nextBarcode(int supplier, int offset);

    DemoContext &m_c;
    // Each writer's column list must stay in the same order as the values its add() calls pass.
    RowWriter m_products, m_barcodes, m_packagings, m_permits, m_prices, m_productPrices;
    // Indexed by supplier id; nextBarcode grows it when a larger id arrives.
    std::vector<int> m_itemCounter = std::vector<int>(64, 0);
};

QString CatalogueWriter::nextBarcode(int supplier, int offset)
{
    // "789" is Brazil's prefix; each maker has its own company number.
    const int company = 1000 + (supplier * 373) % 9000;
    // The company part is 1000 + (supplier × 373) mod 9000, so it always has four digits: supplier
    // 5 gives 1865 mod 9000 = 1865, then 2865.
    if (std::size_t(supplier) >= m_itemCounter.size())
        m_itemCounter.resize(std::size_t(supplier) + 1, 0);
    // The primary code and the older code share one counter per maker. The offset of 50000 keeps
    // the older codes apart from the primary ones while a maker has fewer than 50000 of them.
    // "789", four digits and five digits make the 12 characters passed to ean13.
    const int item = offset + m_itemCounter[std::size_t(supplier)]++;
    return ean13(QStringLiteral("789%1%2").arg(company, 4, 10, QLatin1Char('0')).arg(item, 5, 10, QLatin1Char('0')));
}

DemoProduct CatalogueWriter::describe(const Candidate &k, int id)
{
    DemoProduct p;
    p.id = id;
    // Codes step by 3 from 100000: id 1 gives "100003" and id 5 gives "100015".
    p.code = QStringLiteral("%1").arg(100000 + id * 3, 6, 10, QLatin1Char('0'));
    p.supplier = k.supplier;
    p.barcode = nextBarcode(k.supplier, 0);
    if (k.entry >= 0) {
        const Substance &s = substances()[std::size_t(k.entry)];
        // The description is cut to 60 characters.
        p.description = QStringLiteral("%1 %2 %3 %4").arg(QString::fromLatin1(s.name), k.what, k.pack, supplierShortName(k.supplier)).left(60);
        p.medicine = true;
        p.sign = QString::fromLatin1(s.sign);
        p.fiscalClass = QString::fromLatin1(s.fiscalClass);
        p.group = medicineGroup(m_c);
        // The price is the price per dose × the doses in the pack × the brand factor (1.6, 1.1 or
        // 0.85) × a random 0.8–1.25, kept at 2.49 or more. The maximum price is 1.3857 times that.
        const double brand = p.group == QLatin1String("REF") ? 1.6 : p.group == QLatin1String("SIM") ? 1.1 : 0.85;
        p.basePrice = std::max(2.49, cents(s.pricePerDose * dosesIn(k.pack) * brand * m_c.rng.real(0.8, 1.25)));
        p.maxPrice = cents(p.basePrice * 1.3857);
    } else {
        const HygieneItem &h = hygieneItems()[std::size_t(-1 - k.entry)];
        p.description = QStringLiteral("%1 %2 %3 %4").arg(QString::fromLatin1(h.name), k.what, k.pack, supplierShortName(k.supplier)).left(60);
        p.medicine = false;
        p.sign = QStringLiteral("NC");
        p.fiscalClass = QString::fromLatin1(h.fiscalClass);
        p.group = QStringLiteral("HPC");
        // Hygiene prices are at least 1.99, and the maximum is 1.55 times the base.
        p.basePrice = std::max(1.99, cents(h.price * m_c.rng.real(0.7, 1.4)));
        p.maxPrice = cents(p.basePrice * 1.55);
    }
    p.packaging = QStringLiteral("UN");
    // About a fifth of hygiene products are boxed. Both prices scale with the box: a base of 3.00
    // in a box of 12 becomes 36.00.
    if (!p.medicine && m_c.rng.chance(0.2)) {
        // Hygiene goods sold to the pharmacy by the box.
        static const std::vector<int> boxes = {6, 12, 24};
        p.packaging = QStringLiteral("CX");
        p.perPack = m_c.rng.pick(boxes);
        p.basePrice = cents(p.basePrice * p.perPack);
        p.maxPrice = cents(p.maxPrice * p.perPack);
    }
    p.situations = situationsFor(m_c);
    // About 0.4 % of products are written with situation "D" instead of "A".
    p.deleted = m_c.rng.chance(0.004);
    return p;
}

void CatalogueWriter::write(const Candidate &k, int index)
{
    // Ids are the index plus one, so they start at 1.
    DemoProduct p = describe(k, index + 1);
    // Any sign other than MED, NC or ATB counts as controlled; hygiene items are always NC, so
    // they never are. Controlled products get "10;10;5" per unit. About 3 % of the others get
    // "24;36" cycled, and the rest a null value.
    const bool controlled = p.sign != QLatin1String("MED") && p.sign != QLatin1String("NC") && p.sign != QLatin1String("ATB");
    QVariant maxQty;
    if (controlled)
        maxQty = perUnit(m_c, {QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("5")});
    else if (m_c.rng.chance(0.03))
        maxQty = perUnit(m_c, {QStringLiteral("24"), QStringLiteral("36")});
    bool popular = false;
    double ipi = 0;
    QString detail;
    if (k.entry >= 0) {
        popular = substances()[std::size_t(k.entry)].popular;
        detail = QStringLiteral("Apresentação: %1. Fabricante: %2. Registro MS %3.")
                     .arg(k.pack, supplierName(p.supplier), registration(m_c));
    } else {
        ipi = hygieneItems()[std::size_t(-1 - k.entry)].ipi;
        detail = QStringLiteral("Embalagem: %1. Fabricante: %2.").arg(k.pack, supplierName(p.supplier));
    }
    // The generator is drawn in this order of writes, so reordering them changes every product
    // made after the first one from the same generator state.
    writeProduct(p, detail, maxQty, ipi, popular);
    writeBarcodes(p, index);
    writePackagings(p);
    if (controlled)
        writePermits(p);
    m_c.products.push_back(p);
}

void CatalogueWriter::writeProduct(const DemoProduct &p, const QString &detail, const QVariant &maxQty, double ipi, bool popular)
{
    const QString sitFis = p.medicine ? positiveList(m_c) : QStringLiteral("NEU");
    // PRO_CODREF and PRO_FILAUT stay null. The IPI base is 100 only when there is IPI. PRO_FARCON
    // is F for medicines and C otherwise, and the last column is S for about 70 %.
    m_products.add({p.id, p.code, p.description, detail, p.barcode, QVariant(), p.sign, p.supplier, p.packaging,
                    double(p.perPack), maxQty, p.situations, p.deleted ? QStringLiteral("D") : QStringLiteral("A"),
                    p.fiscalClass, sitFis, p.group, ipi, ipi > 0 ? 100.0 : 0.0, 0.0,
                    p.medicine ? QStringLiteral("F") : QStringLiteral("C"), popular ? QStringLiteral("S") : QStringLiteral("N"),
                    QVariant(), m_c.rng.chance(0.7) ? QStringLiteral("S") : QStringLiteral("N")});
}

void CatalogueWriter::writeBarcodes(const DemoProduct &p, int index)
{
    // One change date, between 1 and 400 days back, serves both of the product's barcodes.
    const QString changed = m_c.at(-m_c.rng.between(1, 400), 3);
    m_barcodes.add({p.barcode, p.id, QStringLiteral("0"), changed});
    // Every other product also carries the barcode of an earlier
    // presentation, still printed on boxes in the pharmacies' shelves.
    if (index % 2 == 0)
        m_barcodes.add({nextBarcode(p.supplier, 50000), p.id, QStringLiteral("0"), changed});
}

void CatalogueWriter::writePackagings(const DemoProduct &p)
{
    const QString changed = m_c.at(-30, 4);
    m_packagings.add({p.id, p.packaging, double(p.perPack), QStringLiteral("0"), changed});
    // The primary packaging is priced at factor 1.
    writePrices(p, p.packaging, 1.0);
    // Only unit-packed products may also get a DP box, about 15 % of them. Its factor is 12 × 0.97
    // = 11.64.
    if (p.packaging == QLatin1String("UN") && m_c.rng.chance(0.15)) {
        // A display box of 12 at 3 % less per unit.
        m_packagings.add({p.id, QStringLiteral("DP"), 12.0, QStringLiteral("0"), changed});
        writePrices(p, QStringLiteral("DP"), 12 * 0.97);
    }
    // TPD_PROPRE gets one row, for the primary packaging only.
    m_productPrices.add({p.id, p.packaging, p.basePrice, p.maxPrice});
}

QString CatalogueWriter::priceList(const DemoProduct &p, double factor, bool chain, int dropColumn)
{
    QStringList cols;
    for (int col = 1; col <= 3; ++col) {
        // The columns scale by 1.00, 1.03 and 1.06, and the chain list by a further 0.98. A base
        // of 10.00 in the chain list gives about 9.80, 10.09 and 10.39. A drop of 3 leaves the
        // third field empty ("a;b;"), while 0 matches no column.
        const double f = factor * (1.0 + 0.03 * (col - 1)) * (chain ? 0.98 : 1.0);
        cols << (col == dropColumn ? QString() : commaNumber(cents(p.basePrice * f)));
    }
    return cols.join(QLatin1Char(';'));
}

void CatalogueWriter::writePrices(const DemoProduct &p, const QString &packaging, double factor)
{
    const QString pmc = commaNumber(cents(p.maxPrice * factor));
    // The maximum price is repeated in all three columns.
    const QString maxList = QStringList{pmc, pmc, pmc}.join(QLatin1Char(';'));
    // A few products lack a price in group C or in the chain list, as the
    // distributor's own data sometimes does.
    const int drop = m_c.rng.chance(0.005) ? 3 : 0;
    m_prices.add({p.id, QStringLiteral("TAB01"), packaging, priceList(p, factor, false, drop), maxList});
    // About 0.5 % of product packagings have no TAB02 row. Both lists share the same dropped
    // column.
    if (!m_c.rng.chance(0.005))
        m_prices.add({p.id, QStringLiteral("TAB02"), packaging, priceList(p, factor, true, drop), maxList});
}

void CatalogueWriter::writePermits(const DemoProduct &p)
{
    // Special authorisation everywhere for the B and A lists; for C1 only
    // where the unit's state asks for it.
    if (p.sign == QLatin1String("C1")) {
        // C1 products get AE cycled as S, S, N over the units. The other controlled signs get AE
        // in every unit and LS alternating S and N.
        m_permits.add({p.id, QStringLiteral("AE"), perUnit(m_c, {QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("N")})});
    } else {
        m_permits.add({p.id, QStringLiteral("AE"), perUnit(m_c, {QStringLiteral("S")})});
        m_permits.add({p.id, QStringLiteral("LS"), perUnit(m_c, {QStringLiteral("S"), QStringLiteral("N")})});
    }
}

} // namespace

// Throws when the candidates are fewer than the profile asks for. Otherwise it keeps a shuffled
// sample of that size, so no candidate repeats, and writes the sample in order.
void fillCatalogue(DemoContext &c)
{
    std::vector<Candidate> all = candidates(c);
    if (int(all.size()) < c.profile.products)
        throw VeskError(QStringLiteral("o catálogo de demonstração só tem %1 produtos possíveis").arg(all.size()));
    // Shuffling before cutting draws the sample from every combination, rather than from the first
    // substances and makers.
    c.rng.shuffle(all);
    all.resize(std::size_t(c.profile.products));
    CatalogueWriter w(c);
    c.products.reserve(all.size());
    for (int i = 0; i < int(all.size()); ++i)
        w.write(all[std::size_t(i)], i);
}

} // namespace vesk::demo
