// The distributor itself: its branches, payment terms, sales force,
// suppliers and price groups.
#include "DemoContext.h"

namespace vesk::demo {

namespace {

struct UnitSeed {
    const char *code;
    const char *name;
    const char *shortName;
    const char *state;
};

const UnitSeed kUnits[] = {
    {"01", "CD CAJAMAR - MATRIZ", "CAJAMAR", "SP"},
    {"02", "CD CONTAGEM - FILIAL MG", "CONTAGEM", "MG"},
    {"03", "CD DUQUE DE CAXIAS - FILIAL RJ", "DUQUE DE CAXIAS", "RJ"},
};

// Writes one TPD_UNIDAD row per branch and appends each branch to c.units. The number of rows is
// the smaller of c.profile.units and the three seeds. Identity and column are both the position
// plus one, so the second seed becomes id 2 with UNI_CODCOL "2".
void writeUnits(DemoContext &c)
{
    RowWriter w(c.db, QStringLiteral("TPD_UNIDAD"),
                {QStringLiteral("UNI_IDENTI"), QStringLiteral("UNI_CODEXT"), QStringLiteral("UNI_DESCRI"),
                 QStringLiteral("UNI_DESRED"), QStringLiteral("UNI_UNIFED"), QStringLiteral("UNI_ZNTRIB"),
                 QStringLiteral("UNI_STATUS"), QStringLiteral("UNI_DATALT"), QStringLiteral("UNI_EMP_IDENTI"),
                 QStringLiteral("UNI_CODCOL")});
    // Both bounds are checked, so a profile asking for five units still gets three. Zero or a
    // negative count writes nothing and leaves c.units empty.
    for (int i = 0; i < c.profile.units && i < int(std::size(kUnits)); ++i) {
        const UnitSeed &s = kUnits[i];
        DemoUnit u{i + 1, QString::fromLatin1(s.code), QString::fromLatin1(s.state), i + 1};
        // The state fills both UNI_UNIFED and UNI_ZNTRIB. The column is written as text, while the
        // same number stays an integer in the DemoUnit.
        w.add({u.id, u.code, QString::fromLatin1(s.name), QString::fromLatin1(s.shortName), u.state, u.state,
               QStringLiteral("0"), c.at(-30, 6), 1, QString::number(u.column)});
        // Branches are appended in identity order, so c.units[k] has id k + 1.
        c.units.push_back(u);
    }
}

// Only days goes to c.terms and not to the table; minimum is what lands in CPG_VLRLIM.
struct TermSeed {
    const char *code;
    const char *name;
    int days;
    double minimum;
    const char *limitKind;
    const char *control;
    const char *category;
    int startDays;  // validity relative to today; 9999 = open
    int endDays;
};

// Identities come from table order, 1 to 7. Two rows have bounded validity: "284256" started a
// year back with no end, and "090" ran from 120 to 10 days back, so it is already over.
const TermSeed kTerms[] = {
    {"001", "A VISTA", 0, 0, "0", "N", "B2B", 9999, 9999},
    {"028", "28 DIAS", 28, 150, "0", "A", "B2B", 9999, 9999},
    {"2842", "28/42 DIAS", 35, 300, "0", "B", "B2B", 9999, 9999},
    {"284256", "28/42/56 DIAS", 42, 500, "0", "B", "B2B", -365, 9999},
    {"060", "60 DIAS", 60, 10, "1", "A", "B2B", 9999, 9999},
    {"090", "90 DIAS - CAMPANHA ENCERRADA", 90, 0, "0", "N", "B2B", -120, -10},
    {"BOL07", "BOLETO 7 DIAS - TELEVENDAS", 7, 0, "0", "N", "TELE", 9999, 9999},
};

void writeTerms(DemoContext &c)
{
    RowWriter w(c.db, QStringLiteral("TPD_CONPGT"),
                {QStringLiteral("CPG_CODEXT"), QStringLiteral("CPG_DESCRI"), QStringLiteral("CPG_IDENTI"),
                 QStringLiteral("CPG_VLRLIM"), QStringLiteral("CPG_TIPLIM"), QStringLiteral("CPG_CTRMIN"),
                 QStringLiteral("CPG_DESREP"), QStringLiteral("CPG_DATINI"), QStringLiteral("CPG_DATFIM"),
                 QStringLiteral("CPG_STATUS"), QStringLiteral("CPG_DATALT"), QStringLiteral("EMP_EMP_IDENTI"),
                 QStringLiteral("CPG_GRPCON"), QStringLiteral("CPG_GRPDES"), QStringLiteral("CPG_CATEG1"),
                 QStringLiteral("CPG_CATEG2"), QStringLiteral("CPG_CATEG3")});
    // The counter is incremented before use, so the first term is 1. fillKits refers to terms 2
    // and 3 by these numbers ("028" and "2842"), so reordering kTerms changes which terms the kits
    // offer.
    int id = 0;
    for (const TermSeed &s : kTerms) {
        ++id;
        // The 9999 sentinel becomes a NULL column rather than a date. A real end is stamped
        // 23:59:59, so its last day counts in full; for "090" that is c.at(-10, 23, 59, 59).
        const QVariant start = s.startDays == 9999 ? QVariant() : QVariant(c.at(s.startDays));
        const QVariant end = s.endDays == 9999 ? QVariant() : QVariant(c.at(s.endDays, 23, 59, 59));
        // Values follow the column list above, where CPG_IDENTI is third, so id sits after code
        // and name. CPG_CATEG2 and CPG_CATEG3 stay NULL for every term.
        w.add({QString::fromLatin1(s.code), QString::fromLatin1(s.name), id, s.minimum,
               QString::fromLatin1(s.limitKind), QString::fromLatin1(s.control), QStringLiteral("N"), start, end,
               QStringLiteral("0"), c.at(-30, 6), 1, QStringLiteral("C1"), QStringLiteral("D1"),
               QString::fromLatin1(s.category), QVariant(), QVariant()});
        // Keeps identity, code and days together for the later demo steps that need a term's
        // length.
        c.terms.push_back({id, QString::fromLatin1(s.code), s.days});
    }
}

// Names are drawn with replacement from 12 first and 12 last names, so two representatives can
// share a name.
const QStringList kFirstNames = {
    QStringLiteral("MARCOS"), QStringLiteral("ANA PAULA"), QStringLiteral("RICARDO"), QStringLiteral("FERNANDA"),
    QStringLiteral("JOAO CARLOS"), QStringLiteral("PATRICIA"), QStringLiteral("RODRIGO"), QStringLiteral("LUCIANA"),
    QStringLiteral("EDUARDO"), QStringLiteral("CAMILA"), QStringLiteral("ANDRE"), QStringLiteral("JULIANA"),
};
const QStringList kLastNames = {
    QStringLiteral("SILVA"), QStringLiteral("OLIVEIRA"), QStringLiteral("SOUZA"), QStringLiteral("PEREIRA"),
    QStringLiteral("ALMEIDA"), QStringLiteral("RIBEIRO"), QStringLiteral("CARVALHO"), QStringLiteral("GOMES"),
    QStringLiteral("MARTINS"), QStringLiteral("ROCHA"), QStringLiteral("BARBOSA"), QStringLiteral("MOREIRA"),
};

// Writes a manager row with id 1, then c.profile.representatives salespeople with ids 2 upward.
// Only the salespeople get a TPD_FLXSCC balance row and go into c.representativeIds. With zero
// representatives, only the manager row remains.
void writeRepresentatives(DemoContext &c)
{
    RowWriter w(c.db, QStringLiteral("TPD_REPRES"),
                {QStringLiteral("REP_IDENTI"), QStringLiteral("REP_CODEXT"), QStringLiteral("REP_DESCRI"),
                 QStringLiteral("REP_CODGER"), QStringLiteral("REP_CODGEA")});
    RowWriter flex(c.db, QStringLiteral("TPD_FLXSCC"),
                   {QStringLiteral("FSC_REP_IDENTI"), QStringLiteral("FSC_VLRSAL"), QStringLiteral("FSC_DATALT")});
    // Representative 1 is the area manager of the others, and a regional
    // manager above him.
    const QString regional = QStringLiteral("G900");
    // The manager's own REP_CODEXT is this area code and his REP_CODGER is the regional one; each
    // salesperson points to both, with REP_CODGEA holding the area.
    const QString area = QStringLiteral("G100");
    w.add({1, area, QStringLiteral("GERENCIA DE AREA SUDESTE"), regional, QVariant()});
    for (int i = 0; i < c.profile.representatives; ++i) {
        const int id = i + 2;
        // Each representative draws the first name, then the last name, then the balance. The
        // draws happen in that order, so moving any of them changes every later random value for
        // the same seed.
        const QString name = c.rng.pick(kFirstNames) + QLatin1Char(' ') + c.rng.pick(kLastNames);
        // Codes step by 7 and are padded to four digits: i = 0 gives "R0100", i = 1 "R0107", i = 3
        // "R0121". Padding never truncates, so a code past 9999 simply grows a digit.
        w.add({id, QStringLiteral("R%1").arg(100 + i * 7, 4, 10, QLatin1Char('0')), name, regional, area});
        // The balance comes from c.rng.real(-150.0, 900.0), so some representatives start with a
        // negative balance.
        flex.add({id, cents(c.rng.real(-150.0, 900.0)), c.at(-1, 22)});
        c.representativeIds.push_back(id);
    }
}

// The medicines flag is what supplierMakesMedicines returns for every identity that maps to this
// seed.
struct SupplierSeed {
    const char *name;
    const char *shortName;
    bool medicines;
};

// Invented makers: pharmaceutical laboratories first, then hygiene and
// cosmetics houses.
const SupplierSeed kSuppliers[] = {
    {"LABORATORIO ARAGUAIA S.A.", "ARAGUAIA", true},
    {"SERRANA FARMACEUTICA LTDA", "SERRANA", true},
    {"PHARMA CERRADO IND. FARMACEUTICA", "CERRADO", true},
    {"QUIMICA PARANAPIACABA S.A.", "PARANAPIACABA", true},
    {"LABORATORIO MANTIQUEIRA LTDA", "MANTIQUEIRA", true},
    {"ITAPOA GENERICOS S.A.", "ITAPOA", true},
    {"VALE DO RIBEIRA FARMA LTDA", "RIBEIRA", true},
    {"CAPIBARIBE PHARMA S.A.", "CAPIBARIBE", true},
    {"TAPAJOS LABORATORIOS LTDA", "TAPAJOS", true},
    {"LABORATORIO CANTAREIRA S.A.", "CANTAREIRA", true},
    {"JACARANDA COSMETICOS LTDA", "JACARANDA", false},
    {"IPE HIGIENE PESSOAL S.A.", "IPE", false},
    {"BURITI PRODUTOS NATURAIS LTDA", "BURITI", false},
    {"CARNAUBA DERMOCOSMETICOS S.A.", "CARNAUBA", false},
    {"LABORATORIO JURUENA LTDA", "JURUENA", true},
    {"XINGU FARMA S.A.", "XINGU", true},
    {"LABORATORIO ITATIAIA LTDA", "ITATIAIA", true},
    {"PIRATININGA QUIMICA FARMACEUTICA", "PIRATININGA", true},
    {"MARAJO BABY CARE LTDA", "MARAJO", false},
    {"PARAOPEBA HOSPITALAR S.A.", "PARAOPEBA", false},
    {"LABORATORIO GUAPORE S.A.", "GUAPORE", true},
    {"TOCANTINS MEDICAMENTOS LTDA", "TOCANTINS", true},
    {"ARUANA FARMACEUTICA S.A.", "ARUANA", true},
    {"PANTANAL GENERICOS LTDA", "PANTANAL", true},
    {"IGUACU PHARMA S.A.", "IGUACU", true},
    {"LABORATORIO BORBOREMA LTDA", "BORBOREMA", true},
    {"CAPARAO FARMOQUIMICA S.A.", "CAPARAO", true},
    {"ORQUIDEA PERFUMARIA LTDA", "ORQUIDEA", false},
    {"MANDACARU HIGIENE S.A.", "MANDACARU", false},
    {"LABORATORIO PARNAIBA LTDA", "PARNAIBA", true},
    {"SAO FRANCISCO FARMA S.A.", "S.FRANCISCO", true},
    {"LABORATORIO TIETE LTDA", "TIETE", true},
    {"ACAI NATURAIS LTDA", "ACAI", false},
    {"LABORATORIO ABROLHOS S.A.", "ABROLHOS", true},
    {"JATOBA DERMATOLOGICA LTDA", "JATOBA", false},
    {"LABORATORIO CAATINGA S.A.", "CAATINGA", true},
    {"PAMPA FARMACEUTICA LTDA", "PAMPA", true},
    {"RONCADOR MEDICAMENTOS S.A.", "RONCADOR", true},
    {"IPANEMA COSMETICOS LTDA", "IPANEMA", false},
    {"LABORATORIO MARUMBI S.A.", "MARUMBI", true},
};

// Writes c.profile.suppliers rows with ids 1 to n and codes 2000 + 3 × id (id 1 is "2003", id 2 is
// "2006"). Ids and codes are pushed together, so supplierIds[k] and supplierCodes[k] describe the
// same supplier.
void writeSuppliers(DemoContext &c)
{
    RowWriter w(c.db, QStringLiteral("TPD_FORNEC"),
                {QStringLiteral("FOR_IDENTI"), QStringLiteral("FOR_CODEXT"), QStringLiteral("FOR_DESCRI"),
                 QStringLiteral("FOR_STATUS"), QStringLiteral("FOR_DATALT"), QStringLiteral("FOR_EMP_IDENTI")});
    // Past the seed list (large catalogues) the makers repeat with a number.
    const int seeds = int(std::size(kSuppliers));
    const int n = c.profile.suppliers;
    for (int i = 0; i < n; ++i) {
        const int id = i + 1;
        const QString code = QString::number(2000 + id * 3);
        // The seed index wraps every 40 rows. Row i = 40 (id 41) reuses the first seed with " 2",
        // and i = 85 uses the sixth seed with " 3". This must stay in step with supplierName,
        // which gives the same text for id = i + 1.
        QString name = QString::fromLatin1(kSuppliers[i % seeds].name);
        if (i >= seeds)
            name += QStringLiteral(" %1").arg(i / seeds + 1);
        w.add({id, code, name, QStringLiteral("0"), c.at(-60, 6), 1});
        c.supplierIds.push_back(id);
        c.supplierCodes.push_back(code);
    }
}

// Three fixed groups, A to C, on columns 1 to 3. These are the same numbers writeUnits puts in
// UNI_CODCOL for its at most three units.
void writePriceGroups(DemoContext &c)
{
    RowWriter w(c.db, QStringLiteral("TPD_GRPPRC"), {QStringLiteral("GRP_GRPPRC"), QStringLiteral("GRP_COLUNA")});
    w.add({QStringLiteral("A"), 1});
    w.add({QStringLiteral("B"), 2});
    w.add({QStringLiteral("C"), 3});
}

} // namespace

// Takes ids from 1 upward, as writeSuppliers assigns them. There is no repeat suffix, so id 1 and
// id 41 both give "ARAGUAIA".
QString supplierShortName(int id)
{
    return QString::fromLatin1(kSuppliers[(id - 1) % int(std::size(kSuppliers))].shortName);
}

// Rebuilds the name writeSuppliers stored. Id 41 gives "LABORATORIO ARAGUAIA S.A. 2", id 80 gives
// "LABORATORIO MARUMBI S.A. 2" and id 81 "LABORATORIO ARAGUAIA S.A. 3".
QString supplierName(int id)
{
    const int seeds = int(std::size(kSuppliers));
    QString name = QString::fromLatin1(kSuppliers[(id - 1) % seeds].name);
    if (id > seeds)
        name += QStringLiteral(" %1").arg((id - 1) / seeds + 1);
    return name;
}

// The flag repeats with the 40-seed cycle, so id 41 counts as a medicines maker just like id 1.
bool supplierMakesMedicines(int id)
{
    return kSuppliers[(id - 1) % int(std::size(kSuppliers))].medicines;
}

// Of these steps only writeRepresentatives draws from c.rng, so moving it changes the names and
// balances it produces, and any later draws made for the same seed.
void fillDistributor(DemoContext &c)
{
    writeUnits(c);
    writeTerms(c);
    writeRepresentatives(c);
    writeSuppliers(c);
    writePriceGroups(c);
}

} // namespace vesk::demo
