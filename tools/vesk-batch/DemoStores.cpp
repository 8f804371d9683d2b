// The stores: pharmacies and drugstore chains with their addresses, tax
// numbers, units, routes, permits, control rows, credit and open titles.
#include "DemoCodes.h"
#include "DemoContext.h"

namespace vesk::demo {

namespace {

// A place a store can be put in. A five-digit postcode start is drawn between zipFrom and zipTo,
// and areaCode prefixes the phone number.
struct City {
    const char *name;
    const char *state;
    int areaCode;
    int zipFrom; // first five digits of the postcode range
    int zipTo;
};

// Not all of these are used: servedCities keeps the cities of states that have a unit, plus PR, GO
// and ES when there are three or more units.
const City kCities[] = {
    {"SAO PAULO", "SP", 11, 1000, 5999},     {"CAMPINAS", "SP", 19, 13000, 13139},
    {"SANTOS", "SP", 13, 11000, 11099},      {"SOROCABA", "SP", 15, 18000, 18109},
    {"RIBEIRAO PRETO", "SP", 16, 14000, 14114}, {"JUNDIAI", "SP", 11, 13200, 13219},
    {"OSASCO", "SP", 11, 6000, 6299},        {"BELO HORIZONTE", "MG", 31, 30000, 31999},
    {"CONTAGEM", "MG", 31, 32000, 32399},    {"UBERLANDIA", "MG", 34, 38400, 38414},
    {"JUIZ DE FORA", "MG", 32, 36000, 36099}, {"BETIM", "MG", 31, 32500, 32699},
    {"RIO DE JANEIRO", "RJ", 21, 20000, 23799}, {"NITEROI", "RJ", 21, 24000, 24399},
    {"DUQUE DE CAXIAS", "RJ", 21, 25000, 25299}, {"NOVA IGUACU", "RJ", 21, 26000, 26099},
    {"PETROPOLIS", "RJ", 24, 25600, 25779},  {"VITORIA", "ES", 27, 29000, 29099},
    {"VILA VELHA", "ES", 27, 29100, 29129},  {"CURITIBA", "PR", 41, 80000, 82999},
    {"LONDRINA", "PR", 43, 86000, 86099},    {"GOIANIA", "GO", 62, 74000, 74899},
};

const QStringList kStreets = {
    QStringLiteral("RUA DAS FLORES"), QStringLiteral("AV. BRASIL"), QStringLiteral("RUA SETE DE SETEMBRO"),
    QStringLiteral("RUA XV DE NOVEMBRO"), QStringLiteral("AV. GETULIO VARGAS"), QStringLiteral("RUA SANTOS DUMONT"),
    QStringLiteral("RUA TIRADENTES"), QStringLiteral("AV. INDEPENDENCIA"), QStringLiteral("RUA DA CONSOLACAO"),
    QStringLiteral("RUA BARAO DO RIO BRANCO"), QStringLiteral("AV. JK"), QStringLiteral("RUA DOM PEDRO II"),
    QStringLiteral("RUA MARECHAL DEODORO"), QStringLiteral("AV. DAS AMERICAS"), QStringLiteral("RUA SAO BENEDITO"),
};
const QStringList kDistricts = {
    QStringLiteral("CENTRO"), QStringLiteral("JARDIM AMERICA"), QStringLiteral("VILA NOVA"), QStringLiteral("SANTA CRUZ"),
    QStringLiteral("BOA VISTA"), QStringLiteral("SAO JOSE"), QStringLiteral("PARQUE INDUSTRIAL"), QStringLiteral("JARDIM PAULISTA"),
    QStringLiteral("BELA VISTA"), QStringLiteral("SANTO ANTONIO"), QStringLiteral("VILA MARIANA"), QStringLiteral("CIDADE NOVA"),
};
// An independent store's name is a prefix, a name and a suffix, such as "FARMACIA CENTRAL LTDA",
// cut to 50 characters.
const QStringList kPrefixes = {
    QStringLiteral("DROGARIA"), QStringLiteral("FARMACIA"), QStringLiteral("DROGARIA E PERFUMARIA"), QStringLiteral("FARMA"),
};
const QStringList kNames = {
    QStringLiteral("SAO JOSE"), QStringLiteral("SANTA LUZIA"), QStringLiteral("BOM JESUS"), QStringLiteral("DO POVO"),
    QStringLiteral("CENTRAL"), QStringLiteral("NOVA ESPERANCA"), QStringLiteral("SAO PEDRO"), QStringLiteral("ECONOMICA"),
    QStringLiteral("BEM ESTAR"), QStringLiteral("SAUDE TOTAL"), QStringLiteral("DO BAIRRO"), QStringLiteral("SANTA RITA"),
    QStringLiteral("FARMAVIDA"), QStringLiteral("DROGAMAIS"), QStringLiteral("POPULAR DA PRACA"), QStringLiteral("SAO LUCAS"),
    QStringLiteral("NOSSA SENHORA APARECIDA"), QStringLiteral("VITORIA"), QStringLiteral("DA FAMILIA"), QStringLiteral("PRECO BOM"),
};
const QStringList kSuffixes = {QStringLiteral("LTDA"), QStringLiteral("ME"), QStringLiteral("EIRELI"), QStringLiteral("LTDA EPP")};

/// Unit that serves a state, or the first unit when that branch is not in
/// the profile.
int unitForState(const DemoContext &c, const QString &state)
{
    // Indexed by u.id - 1, so unit ids must run 1 to 3. contains() is a substring test, so "GO"
    // finds "MG GO" of unit 2. When unit 2 is not in c.units, the first unit's id is returned, so
    // c.units must not be empty.
    static const QStringList byUnit = {QStringLiteral("SP PR"), QStringLiteral("MG GO"), QStringLiteral("RJ ES")};
    for (const DemoUnit &u : c.units)
        if (byUnit[u.id - 1].contains(state))
            return u.id;
    return c.units.front().id;
}

/// Cities this profile serves: those of the states whose branch exists.
std::vector<const City *> servedCities(const DemoContext &c)
{
    // A city is pushed once per unit in its state. With three or more units, the PR, GO and ES
    // cities are appended as well. Every entry points into kCities, so a city listed twice is
    // twice as likely to be drawn.
    std::vector<const City *> out;
    for (const City &city : kCities) {
        const QString st = QString::fromLatin1(city.state);
        for (const DemoUnit &u : c.units)
            if (u.state == st)
                out.push_back(&city);
    }
    if (c.units.size() >= 3)
        for (const City &city : kCities)
            if (QString::fromLatin1(city.state) == QLatin1String("PR") || QString::fromLatin1(city.state) == QLatin1String("GO")
                || QString::fromLatin1(city.state) == QLatin1String("ES"))
                out.push_back(&city);
    return out;
}

// Builds one store per write() call and writes its client row, unit links, routes, permits,
// representative link, control row, credit and open titles, then appends the store to c.stores.
// The writers and the invoice counter last for the whole fill, so the rows of every store go
// through the same writers.
class StoreWriter {
public:
    explicit StoreWriter(DemoContext &c);
    void write(int index);

private:
    DemoStore makeStore(int index);
    void writeClient(const DemoStore &s, const City &city);
    void writeUnitsAndRoutes(const DemoStore &s);
    void writePermits(const DemoStore &s);
    void writeControl(const DemoStore &s);
    void writeCredit(const DemoStore &s);

    DemoContext &m_c;
    std::vector<const City *> m_cities;
    // The number of chain stores made so far; it gives the LOJA number and the branch part of the
    // CNPJ.
    int m_chainStores = 0;
    RowWriter m_client, m_links, m_routes, m_permits, m_reps, m_control, m_credit, m_titles;
    // The last invoice number handed out. The first title gets 230001, and the numbers keep rising
    // across stores.
    int m_invoice = 230000;
};

StoreWriter::StoreWriter(DemoContext &c)
    : m_c(c), m_cities(servedCities(c)),
      m_client(c.db, QStringLiteral("TPD_CLIENT"),
               {QStringLiteral("CLI_IDENTI"), QStringLiteral("CLI_CODEXT"), QStringLiteral("CLI_RAZSOC"),
                QStringLiteral("CLI_ENDERE"), QStringLiteral("CLI_BAIRRO"), QStringLiteral("CLI_CIDADE"),
                QStringLiteral("CLI_UNIFED"), QStringLiteral("CLI_CEP"), QStringLiteral("CLI_TELEFO"),
                QStringLiteral("CLI_E_MAIL"), QStringLiteral("CLI_CNPJ"), QStringLiteral("CLI_INSEST"),
                QStringLiteral("CLI_DATCAD"), QStringLiteral("CLI_LISPRE"), QStringLiteral("CLI_MOTRES"),
                QStringLiteral("CLI_CONENT"), QStringLiteral("CLI_TIPTRA"), QStringLiteral("CLI_GRPPRC"),
                QStringLiteral("CLI_ZNTRIB"), QStringLiteral("CLI_GRPCLI"), QStringLiteral("CLI_GRPDES"),
                QStringLiteral("CLI_GRPCON"), QStringLiteral("CLI_PAIS"), QStringLiteral("CLI_AREA"),
                QStringLiteral("CLI_CATEG1"), QStringLiteral("CLI_CATEG2"), QStringLiteral("CLI_CATEG3"),
                QStringLiteral("CLI_STATUS"), QStringLiteral("CLI_DATALT"), QStringLiteral("CLI_EMP_IDENTI"),
                QStringLiteral("CLI_REP_IDENTI"), QStringLiteral("CLI_REP_CODEXT"), QStringLiteral("CLI_REGTRB"),
                QStringLiteral("CLI_MULREP"), QStringLiteral("CLI_SITREG"), QStringLiteral("CLI_FILAUT"),
                QStringLiteral("CLI_FARPOP"), QStringLiteral("CLI_CATEG4"), QStringLiteral("CLI_CATEG5"),
                QStringLiteral("CLI_CATREP")}),
      m_links(c.db, QStringLiteral("TPD_CLIUNI"),
              {QStringLiteral("CUN_CLI_IDENTI"), QStringLiteral("CUN_UNI_IDENTI"), QStringLiteral("CUN_UNI_UNILOG"),
               QStringLiteral("CUN_FARCON")}),
      m_routes(c.db, QStringLiteral("TPD_CLIROT"),
               {QStringLiteral("CRT_CLI_IDENTI"), QStringLiteral("CRT_UNI_IDENTI"), QStringLiteral("CRT_HORSEG"),
                QStringLiteral("CRT_HORTER"), QStringLiteral("CRT_HORQUA"), QStringLiteral("CRT_HORQUI"),
                QStringLiteral("CRT_HORSEX"), QStringLiteral("CRT_HORSAB"), QStringLiteral("CRT_HORDOM")}),
      m_permits(c.db, QStringLiteral("TPD_CLIALV"),
                {QStringLiteral("CAV_CLI_IDENTI"), QStringLiteral("CAV_TIPALV"), QStringLiteral("CAV_NUMALV"),
                 QStringLiteral("CAV_DATVEN")}),
      m_reps(c.db, QStringLiteral("TPD_CLIREP"), {QStringLiteral("CLR_CLI_IDENTI"), QStringLiteral("CLR_REP_IDENTI")}),
      m_control(c.db, QStringLiteral("TPD_CONTRO"),
                {QStringLiteral("CTR_CODCLI"), QStringLiteral("CTR_CGCCLI"), QStringLiteral("CTR_NOMCLI"),
                 QStringLiteral("CTR_CODREF"), QStringLiteral("CTR_STATUS"), QStringLiteral("CTR_DATALT"),
                 QStringLiteral("CTR_CLI_IDENTI"), QStringLiteral("CTR_REP_IDENTI"), QStringLiteral("CTR_OPL_IDENTI"),
                 QStringLiteral("CTR_CPG_IDENTI"), QStringLiteral("CTR_UNI_IDENTI"), QStringLiteral("CTR_PED_TIPPED")}),
      m_credit(c.db, QStringLiteral("TPD_ATUCLI"),
               {QStringLiteral("ACL_CLI_IDENTI"), QStringLiteral("ACL_LIMCRE"), QStringLiteral("ACL_CREUTI"),
                QStringLiteral("ACL_TITVEN"), QStringLiteral("ACL_TITAVC"), QStringLiteral("ACL_SLDGRF"),
                QStringLiteral("ACL_ULTCOM"), QStringLiteral("ACL_STATUS"), QStringLiteral("ACL_DATALT")}),
      m_titles(c.db, QStringLiteral("TPD_PENDEN"),
               {QStringLiteral("PEN_CLI_IDENTI"), QStringLiteral("PEN_UNI_IDENTI"), QStringLiteral("PEN_NUMNOT"),
                QStringLiteral("PEN_NUMTIT"), QStringLiteral("PEN_NUMPAR"), QStringLiteral("PEN_DATEMI"),
                QStringLiteral("PEN_DATVEN"), QStringLiteral("PEN_VLRTIT"), QStringLiteral("PEN_VLRABE")})
{
}

DemoStore StoreWriter::makeStore(int index)
{
    DemoStore s;
    // Ids are index + 1, so the first store has id 1 and code 10007.
    s.id = index + 1;
    s.code = QString::number(10000 + s.id * 7);
    // The first third of the stores are branches of one chain sharing the
    // CNPJ root; the others are independent pharmacies.
    const bool chain = index < std::max(2, m_c.profile.stores / 3);
    if (chain) {
        ++m_chainStores;
        s.name = QStringLiteral("DROGARIA VIDA NOVA LTDA - LOJA %1").arg(m_chainStores, 2, 10, QLatin1Char('0'));
        // The chain's 8-digit root followed by the store's count padded to four digits, so the
        // third chain store passes "182345670003" to cnpj().
        s.cnpj = cnpj(QStringLiteral("18234567%1").arg(m_chainStores, 4, 10, QLatin1Char('0')));
        s.priceList = QStringLiteral("TAB02");
        s.priceColumn = 1;
    } else {
        s.name = QStringLiteral("%1 %2 %3").arg(m_c.rng.pick(kPrefixes), m_c.rng.pick(kNames), m_c.rng.pick(kSuffixes)).left(50);
        // A random 8-digit root followed by "0001", so each independent store gets a root of its
        // own.
        s.cnpj = cnpj(QStringLiteral("%1%2").arg(m_c.rng.between(10000000, 99999999)).arg(1, 4, 10, QLatin1Char('0')));
        s.priceList = QStringLiteral("TAB01");
        // Column 1 is kept for the chain; an independent store gets 2 about 70 % of the time and 3
        // otherwise.
        s.priceColumn = m_c.rng.chance(0.7) ? 2 : 3;
    }
    // Representatives are handed out in turn by index; representativeIds must not be empty.
    s.representative = m_c.representativeIds[std::size_t(index) % m_c.representativeIds.size()];
    return s;
}

void StoreWriter::write(int index)
{
    DemoStore s = makeStore(index);
    // between includes both ends, so the index runs 0..size-1. m_cities must not be empty.
    const City &city = *m_cities[std::size_t(m_c.rng.between(0, int(m_cities.size()) - 1))];
    s.state = QString::fromLatin1(city.state);
    // The unit comes from the drawn city's state, so a store is served by the branch for its
    // state.
    s.unit = unitForState(m_c, s.state);
    // Most stores buy on 28 days; some on 28/42.
    s.paymentTerm = m_c.rng.chance(0.7) ? 2 : 3;
    // State, unit and payment term are set before these calls, and all of them read those fields.
    writeClient(s, city);
    writeUnitsAndRoutes(s);
    writePermits(s);
    m_reps.add({s.id, s.representative});
    writeControl(s);
    writeCredit(s);
    // Appended after writing, in id order, so stores.back() is the store with the highest id.
    m_c.stores.push_back(s);
}

void StoreWriter::writeClient(const DemoStore &s, const City &city)
{
    // The price list set in makeStore is what marks a chain store here.
    const bool chain = s.priceList == QLatin1String("TAB02");
    const int zip = m_c.rng.between(city.zipFrom, city.zipTo);
    // A five-digit zip part and a three-digit suffix: zip 1234 with suffix 56 gives "01234-056".
    const QString cep = QStringLiteral("%1-%2").arg(zip, 5, 10, QLatin1Char('0')).arg(m_c.rng.between(0, 999), 3, 10, QLatin1Char('0'));
    const QString phone = QStringLiteral("(%1) %2-%3").arg(city.areaCode).arg(m_c.rng.between(2000, 5999)).arg(m_c.rng.between(0, 9999), 4, 10, QLatin1Char('0'));
    const QString address = QStringLiteral("%1, %2").arg(m_c.rng.pick(kStreets)).arg(m_c.rng.between(10, 3999));
    const QString email = QStringLiteral("compras%1@exemplo.com.br").arg(s.code);
    const QString stateReg = QString::number(m_c.rng.between(100000, 999999)) + QString::number(m_c.rng.between(100000, 999999));
    static const QStringList tiers = {QStringLiteral("OURO"), QStringLiteral("PRATA"), QStringLiteral("BRONZE")};
    static const QStringList discountGroups = {QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")};
    // Price column 1, 2 or 3 gives price group A, B or C.
    const QString priceGroup = QString(QChar(u'A' + (s.priceColumn - 1)));
    // Representative 5 gives 100 + 3 * 7 = 121, written as "R0121".
    const QString repCode = QStringLiteral("R%1").arg(100 + (s.representative - 2) * 7, 4, 10, QLatin1Char('0'));
    // One independent store is held back for overdue debt.
    const QVariant restriction = (!chain && s.id % 11 == 0) ? QVariant(QStringLiteral("INADIMPLENCIA")) : QVariant();
    // The values follow the column list order exactly. CLI_GRPCLI, CLI_GRPDES, CLI_CATEG1,
    // CLI_CATEG2, CLI_REGTRB and CLI_CATREP get the values the commercial and tax rules match on.
    m_client.add({s.id, s.code, s.name, address.left(40), m_c.rng.pick(kDistricts), QString::fromLatin1(city.name),
                  s.state, cep, phone, email, s.cnpj, stateReg, m_c.at(-m_c.rng.between(120, 3600), 9),
                  s.priceList, restriction, QStringLiteral("ENT"), QStringLiteral("CIF"), priceGroup, s.state,
                  chain ? QStringLiteral("REDE") : QStringLiteral("INDEP"), m_c.rng.pick(discountGroups),
                  QStringLiteral("C1"), QStringLiteral("BRASIL"), QStringLiteral("A%1").arg(s.unit, 2, 10, QLatin1Char('0')),
                  m_c.rng.pick(tiers), m_c.rng.chance(0.2) ? QStringLiteral("24H") : QStringLiteral("COMUM"), QVariant(),
                  QStringLiteral("0"), m_c.at(-2, 5), 1, s.representative, repCode,
                  m_c.rng.chance(0.75) ? QStringLiteral("NORMAL") : QStringLiteral("SIMPLES"), QStringLiteral("N"),
                  QStringLiteral("A"), QVariant(), m_c.rng.chance(0.3) ? QStringLiteral("S") : QStringLiteral("N"),
                  QVariant(), QVariant(), m_c.rng.chance(0.4) ? QStringLiteral("REP1") : QStringLiteral("REP0")});
}

void StoreWriter::writeUnitsAndRoutes(const DemoStore &s)
{
    // Stores buy medicines and hygiene at their branch; a few only medicines.
    const QString kind = m_c.rng.chance(0.06) ? QStringLiteral("F") : QStringLiteral("A");
    // The store's own unit is both the billing unit and the logistic unit.
    m_links.add({s.id, s.unit, s.unit, kind});
    std::vector<int> served{s.unit};
    // About 20 % of the stores also get a link to the head office, the first unit. No such link is
    // written when the store already belongs to that unit.
    if (m_c.units.size() > 1 && m_c.rng.chance(0.2)) {
        // Billed by the head office, shipped by the local branch.
        const int head = m_c.units.front().id;
        if (head != s.unit) {
            m_links.add({s.id, head, s.unit, kind});
        }
    }
    for (int unit : served) {
        // Cut-off times of the route; no delivery on the days left empty.
        QVariantList row{s.id, unit};
        // One cut-off is drawn per route and reused for every weekday that has a delivery.
        const QString cutoff = m_c.rng.chance(0.5) ? QStringLiteral("14:00") : QStringLiteral("16:30");
        for (int day = 0; day < 5; ++day)
            row << (m_c.rng.chance(0.85) ? QVariant(cutoff) : QVariant(QString()));
        row << (m_c.rng.chance(0.3) ? QVariant(QStringLiteral("10:00")) : QVariant(QString()));
        row << QVariant(QString());
        m_routes.add(row);
    }
}

void StoreWriter::writePermits(const DemoStore &s)
{
    // Expiry: mostly well ahead, some within the 30-day warning, a few gone.
    // The first store's sanitary licence is about to expire and the
    // second store's operating permit has expired, whatever the seed.
    int permit = 0;
    // permit counts the calls so the overrides know which permit they are on: AFE is 1, LS is 2
    // and AE is 3.
    auto expiry = [this, &s, &permit]() {
        ++permit;
        const double roll = m_c.rng.unit();
        // About 80 % of permits get 60..700 days, 13 % get 0..29 days and 7 % expired 1..60 days
        // ago.
        int days = roll < 0.8 ? m_c.rng.between(60, 700) : roll < 0.93 ? m_c.rng.between(0, 29) : -m_c.rng.between(1, 60);
        if (s.id == 1 && permit == 2)
            days = 15;
        if (s.id == 2 && permit == 1)
            days = -10;
        return m_c.at(days, 23, 59, 59);
    };
    // A braced list is evaluated left to right, so the permit number is drawn before expiry()
    // makes its draws. This keeps the order of draws fixed for a seed.
    m_permits.add({s.id, QStringLiteral("AFE"), QStringLiteral("7.%1.%2").arg(m_c.rng.between(10000, 99999)).arg(m_c.rng.between(100, 999)), expiry()});
    m_permits.add({s.id, QStringLiteral("LS"), QStringLiteral("LS-%1/%2").arg(m_c.rng.between(1000, 99999)).arg(m_c.today.year()), expiry()});
    if (m_c.rng.chance(0.8))
        m_permits.add({s.id, QStringLiteral("AE"), QStringLiteral("AE-%1").arg(m_c.rng.between(100000, 999999)), expiry()});
}

void StoreWriter::writeControl(const DemoStore &s)
{
    // The pharmacy's own code of the store, as its management system knows it.
    const QString ownCode = QStringLiteral("LJ%1").arg(s.id, 3, 10, QLatin1Char('0'));
    // The control row carries the store's payment term and unit, with CTR_REP_IDENTI and
    // CTR_OPL_IDENTI null and order type NR.
    m_control.add({s.code, s.cnpj, s.name, ownCode, QStringLiteral("0"), m_c.at(-2, 5), s.id, QVariant(), QVariant(),
                   s.paymentTerm, s.unit, QStringLiteral("NR")});
}

void StoreWriter::writeCredit(const DemoStore &s)
{
    double overdue = 0;
    double due = 0;
    // The first store always has an overdue title.
    const int titles = s.id == 1 ? 2 : m_c.rng.between(0, 6);
    for (int t = 0; t < titles; ++t) {
        const int issued = s.id == 1 && t == 0 ? -60 : -m_c.rng.between(3, 80);
        const int parts = m_c.rng.between(1, 3);
        const QString invoice = QString::number(++m_invoice);
        const double total = cents(m_c.rng.real(180.0, 4800.0));
        for (int p = 1; p <= parts; ++p) {
            // Parts fall due at 14-day steps after a 14-day start. Issued at -60 with 2 parts
            // gives due days -32 and -18, both overdue. A due day of 0 counts as not yet due.
            const int dueDay = issued + 14 + 14 * p;
            const double value = cents(total / parts);
            // Some titles are partly paid.
            const double open = m_c.rng.chance(0.15) ? cents(value * 0.5) : value;
            if (dueDay < 0)
                overdue += open;
            else
                due += open;
            m_titles.add({s.id, s.unit, invoice, QStringLiteral("%1-%2").arg(invoice).arg(p), p, m_c.at(issued, 10),
                          m_c.at(dueDay), value, open});
        }
    }
    // 500 times 10..160, so the limits run from 5000 to 80000.
    const double limit = 500.0 * m_c.rng.between(10, 160);
    // Credit used is the open titles plus orders not yet billed; a few
    // stores are over their limit.
    const double used = cents(overdue + due + (m_c.rng.chance(0.1) ? limit : m_c.rng.real(0.0, limit * 0.4)));
    // ACL_TITVEN gets the overdue sum and ACL_TITAVC the sum not yet due; ACL_SLDGRF is 0.
    m_credit.add({s.id, limit, used, cents(overdue), cents(due), 0.0, m_c.at(-m_c.rng.between(1, 20), 11),
                  QStringLiteral("0"), m_c.at(-1, 22)});
}

} // namespace

// Stores are written in index order, so ids run 1..profile.stores and c.stores keeps that order.
// c.units, representativeIds and the served cities must not be empty beforehand.
void fillStores(DemoContext &c)
{
    StoreWriter w(c);
    for (int i = 0; i < c.profile.stores; ++i)
        w.write(i);
}

} // namespace vesk::demo
