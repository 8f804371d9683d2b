/*
 * Holds the fixed demo catalogue: the packs each dosage form comes in, the dose count a pack label
 * implies, and two static tables of substances and hygiene items. The tables sit in an unnamed
 * namespace, so other code reaches them only as read-only spans through substances() and
 * hygieneItems(). A substance row names one form, which lets packsOf(form) and dosesIn() turn that
 * row into pack labels and dose counts.
 */
#include "DemoCatalogueLists.h"

namespace vesk::demo {

// Each list runs from the smallest pack to the largest. Its labels follow one of two patterns that
// dosesIn() reads: a count first ("10 CPR", "7 CAPS"), or a prefix word followed by a size ("GTS
// 10ML", "XPE 200ML").
QStringList packsOf(Form f)
{
    // The switch has one case for each of the eight Form enumerators, and each case returns
    // directly.
    switch (f) {
    case Form::Tablet:
        return {QStringLiteral("10 CPR"), QStringLiteral("14 CPR"), QStringLiteral("20 CPR"), QStringLiteral("30 CPR"), QStringLiteral("60 CPR")};
    case Form::Capsule:
        return {QStringLiteral("7 CAPS"), QStringLiteral("14 CAPS"), QStringLiteral("28 CAPS"), QStringLiteral("30 CAPS")};
    case Form::Drops:
        return {QStringLiteral("GTS 10ML"), QStringLiteral("GTS 20ML"), QStringLiteral("GTS 30ML")};
    case Form::Syrup:
        return {QStringLiteral("XPE 100ML"), QStringLiteral("XPE 120ML"), QStringLiteral("XPE 200ML")};
    case Form::Suspension:
        return {QStringLiteral("SUSP 60ML"), QStringLiteral("SUSP 100ML"), QStringLiteral("SUSP 150ML")};
    case Form::Cream:
        return {QStringLiteral("CREME 20G"), QStringLiteral("CREME 30G"), QStringLiteral("CREME 60G")};
    case Form::Ointment:
        return {QStringLiteral("POM 10G"), QStringLiteral("POM 15G"), QStringLiteral("POM 30G")};
    case Form::Injection:
        return {QStringLiteral("INJ 1 AMP"), QStringLiteral("INJ 3 AMP"), QStringLiteral("INJ 5 AMP")};
    }
    // Reached only by a Form value outside the declared enumerators, for example one cast from a
    // bad integer; the result is then an empty list of packs.
    return {};
}

// A label whose first word is a positive number returns that number. Any other label is read as a
// prefix plus a size, and the count is the size's number divided by five, never less than one.
int dosesIn(const QString &pack)
{
    // section() from 0 to 0 is the text before the first space. toInt() gives 0 for a word such as
    // "GTS", which sends the label to the size branch. So "30 CPR" gives 30 and "14 CAPS" gives
    // 14.
    const int n = pack.section(QLatin1Char(' '), 0, 0).toInt();
    if (n > 0)
        return n;
    // The second space-separated word, the size, such as "100ML" from "XPE 100ML".
    const QString tail = pack.section(QLatin1Char(' '), 1, 1);
    // Drops the last two characters (the "ML") and divides by five with integer division. So "XPE
    // 100ML" gives 100 / 5 = 20, "GTS 10ML" gives 2 and "SUSP 150ML" gives 30. std::max raises a
    // result of 0, from a number under five or one that does not parse, to 1.
    return std::max(1, tail.left(tail.size() - 2).toInt() / 5);
}

namespace {

// Rows follow Substance's field order: name, strengths, form, price per dose, sign, fiscal class,
// popular flag. One name may have several rows, one per form: DIPIRONA SODICA is both Tablet and
// Drops, COMPLEXO B both Tablet and Injection. Strength lists split on "|", so "200MG|400MG|600MG"
// holds three strengths. Combined substances join names with " + " and strengths with "+", and
// decimal commas ("3,125MG") stay plain text. The signs used are MED, ATB, C1, B1, A2 and A3.
// INSULINA HUMANA NPH and ENOXAPARINA cost 28.00 and 31.00 per dose; no other row exceeds 6.50.
const Substance kSubstances[] = {
    {"DIPIRONA SODICA", "500MG|1G", Form::Tablet, 0.35, "MED", "30049099", false},
    {"DIPIRONA SODICA", "500MG/ML", Form::Drops, 0.60, "MED", "30049099", false},
    {"PARACETAMOL", "500MG|750MG", Form::Tablet, 0.30, "MED", "30049099", false},
    {"PARACETAMOL", "200MG/ML", Form::Drops, 0.55, "MED", "30049099", false},
    {"IBUPROFENO", "200MG|400MG|600MG", Form::Tablet, 0.45, "MED", "30049099", false},
    {"IBUPROFENO", "50MG/ML|100MG/ML", Form::Suspension, 0.25, "MED", "30049099", false},
    {"NIMESULIDA", "100MG", Form::Tablet, 0.55, "MED", "30049099", false},
    {"DICLOFENACO SODICO", "50MG|75MG", Form::Tablet, 0.40, "MED", "30049099", false},
    {"DICLOFENACO DIETILAMONIO", "10MG/G", Form::Cream, 0.35, "MED", "30049099", false},
    {"CETOPROFENO", "100MG|150MG", Form::Tablet, 0.95, "MED", "30049099", false},
    {"NAPROXENO SODICO", "275MG|550MG", Form::Tablet, 0.80, "MED", "30049099", false},
    {"AMOXICILINA", "500MG|875MG", Form::Capsule, 1.10, "ATB", "30041012", false},
    {"AMOXICILINA", "250MG/5ML|500MG/5ML", Form::Suspension, 0.28, "ATB", "30041012", false},
    {"AMOXICILINA + CLAVULANATO", "500MG+125MG|875MG+125MG", Form::Tablet, 2.90, "ATB", "30041012", false},
    {"AZITROMICINA", "500MG", Form::Tablet, 4.20, "ATB", "30042099", false},
    {"CEFALEXINA", "500MG", Form::Capsule, 1.05, "ATB", "30042099", false},
    {"CIPROFLOXACINO", "500MG", Form::Tablet, 1.60, "ATB", "30042099", false},
    {"SULFAMETOXAZOL + TRIMETOPRIMA", "400MG+80MG|800MG+160MG", Form::Tablet, 0.50, "ATB", "30042099", false},
    {"NITROFURANTOINA", "100MG", Form::Capsule, 0.90, "ATB", "30042099", false},
    {"LOSARTANA POTASSICA", "25MG|50MG|100MG", Form::Tablet, 0.38, "MED", "30049069", true},
    {"HIDROCLOROTIAZIDA", "25MG|50MG", Form::Tablet, 0.15, "MED", "30049069", true},
    {"ENALAPRIL MALEATO", "5MG|10MG|20MG", Form::Tablet, 0.22, "MED", "30049069", true},
    {"CAPTOPRIL", "25MG|50MG", Form::Tablet, 0.18, "MED", "30049069", true},
    {"ANLODIPINO BESILATO", "5MG|10MG", Form::Tablet, 0.30, "MED", "30049069", true},
    {"ATENOLOL", "25MG|50MG|100MG", Form::Tablet, 0.20, "MED", "30049069", true},
    {"PROPRANOLOL", "10MG|40MG", Form::Tablet, 0.12, "MED", "30049069", true},
    {"CARVEDILOL", "3,125MG|6,25MG|12,5MG|25MG", Form::Tablet, 0.55, "MED", "30049069", false},
    {"ESPIRONOLACTONA", "25MG|50MG|100MG", Form::Tablet, 0.60, "MED", "30049069", true},
    {"FUROSEMIDA", "40MG", Form::Tablet, 0.14, "MED", "30049069", false},
    {"VALSARTANA", "80MG|160MG|320MG", Form::Tablet, 1.90, "MED", "30049069", false},
    {"OLMESARTANA MEDOXOMILA", "20MG|40MG", Form::Tablet, 2.40, "MED", "30049069", false},
    {"SINVASTATINA", "10MG|20MG|40MG", Form::Tablet, 0.45, "MED", "30049069", true},
    {"ATORVASTATINA CALCICA", "10MG|20MG|40MG|80MG", Form::Tablet, 1.20, "MED", "30049069", false},
    {"ROSUVASTATINA CALCICA", "5MG|10MG|20MG", Form::Tablet, 1.70, "MED", "30049069", false},
    {"METFORMINA CLORIDRATO", "500MG|850MG|1G", Form::Tablet, 0.20, "MED", "30043919", true},
    {"GLIBENCLAMIDA", "5MG", Form::Tablet, 0.10, "MED", "30043919", true},
    {"GLICLAZIDA", "30MG|60MG", Form::Tablet, 0.75, "MED", "30043919", false},
    {"SITAGLIPTINA", "50MG|100MG", Form::Tablet, 4.80, "MED", "30043919", false},
    {"LEVOTIROXINA SODICA", "25MCG|50MCG|75MCG|100MCG", Form::Tablet, 0.35, "MED", "30043919", false},
    {"OMEPRAZOL", "10MG|20MG|40MG", Form::Capsule, 0.55, "MED", "30049099", false},
    {"PANTOPRAZOL", "20MG|40MG", Form::Tablet, 0.85, "MED", "30049099", false},
    {"ESOMEPRAZOL MAGNESICO", "20MG|40MG", Form::Tablet, 2.10, "MED", "30049099", false},
    {"RANITIDINA", "150MG", Form::Tablet, 0.40, "MED", "30049099", false},
    {"DOMPERIDONA", "10MG", Form::Tablet, 0.50, "MED", "30049099", false},
    {"ONDANSETRONA", "4MG|8MG", Form::Tablet, 2.30, "MED", "30049099", false},
    {"BROMOPRIDA", "10MG", Form::Capsule, 0.45, "MED", "30049099", false},
    {"SIMETICONA", "40MG|125MG", Form::Tablet, 0.30, "MED", "30049099", false},
    {"SIMETICONA", "75MG/ML", Form::Drops, 0.70, "MED", "30049099", false},
    {"LORATADINA", "10MG", Form::Tablet, 0.60, "MED", "30049099", false},
    {"LORATADINA", "1MG/ML", Form::Syrup, 0.20, "MED", "30049099", false},
    {"DESLORATADINA", "5MG", Form::Tablet, 1.40, "MED", "30049099", false},
    {"FEXOFENADINA", "120MG|180MG", Form::Tablet, 2.20, "MED", "30049099", false},
    {"DEXCLORFENIRAMINA", "2MG", Form::Tablet, 0.35, "MED", "30049099", false},
    {"PREDNISONA", "5MG|20MG", Form::Tablet, 0.30, "MED", "30043200", false},
    {"PREDNISOLONA", "3MG/ML", Form::Suspension, 0.30, "MED", "30043200", false},
    {"DEXAMETASONA", "4MG", Form::Tablet, 0.60, "MED", "30043200", false},
    {"DEXAMETASONA", "1MG/G", Form::Cream, 0.40, "MED", "30043200", false},
    {"BETAMETASONA", "0,5MG/G|1MG/G", Form::Cream, 0.45, "MED", "30043200", false},
    {"CETOCONAZOL", "20MG/G", Form::Cream, 0.50, "MED", "30049099", false},
    {"CETOCONAZOL", "200MG", Form::Tablet, 1.10, "MED", "30049099", false},
    {"FLUCONAZOL", "150MG", Form::Capsule, 6.50, "MED", "30049099", false},
    {"NISTATINA", "100.000UI/G", Form::Cream, 0.35, "MED", "30049099", false},
    {"ACICLOVIR", "50MG/G", Form::Cream, 1.20, "MED", "30049099", false},
    {"ACICLOVIR", "200MG|400MG", Form::Tablet, 0.90, "MED", "30049099", false},
    {"NEOMICINA + BACITRACINA", "5MG+250UI/G", Form::Ointment, 0.60, "MED", "30042099", false},
    {"SULFADIAZINA DE PRATA", "10MG/G", Form::Cream, 0.70, "MED", "30049099", false},
    {"ALBENDAZOL", "400MG", Form::Tablet, 3.20, "MED", "30049099", false},
    {"ALBENDAZOL", "40MG/ML", Form::Suspension, 0.60, "MED", "30049099", false},
    {"IVERMECTINA", "6MG", Form::Tablet, 2.60, "MED", "30049099", false},
    {"METRONIDAZOL", "250MG|400MG", Form::Tablet, 0.40, "ATB", "30042099", false},
    {"AMBROXOL", "15MG/5ML|30MG/5ML", Form::Syrup, 0.12, "MED", "30049099", false},
    {"ACETILCISTEINA", "600MG", Form::Tablet, 1.30, "MED", "30049099", false},
    {"ACETILCISTEINA", "20MG/ML|40MG/ML", Form::Syrup, 0.15, "MED", "30049099", false},
    {"SALBUTAMOL", "2MG/5ML", Form::Syrup, 0.10, "MED", "30049099", true},
    {"BUDESONIDA", "32MCG|50MCG", Form::Drops, 2.10, "MED", "30043200", true},
    {"MONTELUCASTE", "4MG|5MG|10MG", Form::Tablet, 1.60, "MED", "30049099", false},
    {"ACIDO ACETILSALICILICO", "100MG|500MG", Form::Tablet, 0.12, "MED", "30049099", true},
    {"CLOPIDOGREL", "75MG", Form::Tablet, 1.40, "MED", "30049069", false},
    {"VARFARINA SODICA", "5MG", Form::Tablet, 0.45, "MED", "30049069", false},
    {"ALOPURINOL", "100MG|300MG", Form::Tablet, 0.35, "MED", "30049099", false},
    {"COLCHICINA", "0,5MG|1MG", Form::Tablet, 0.50, "MED", "30049099", false},
    {"CICLOBENZAPRINA", "5MG|10MG", Form::Tablet, 0.85, "MED", "30049099", false},
    {"ORFENADRINA + DIPIRONA", "35MG+300MG", Form::Tablet, 0.55, "MED", "30049099", false},
    {"ESCOPOLAMINA", "10MG", Form::Tablet, 0.70, "MED", "30049099", false},
    {"TANSULOSINA", "0,4MG", Form::Capsule, 2.30, "MED", "30049099", false},
    {"FINASTERIDA", "1MG|5MG", Form::Tablet, 1.10, "MED", "30049099", false},
    {"SILDENAFILA", "25MG|50MG|100MG", Form::Tablet, 3.40, "MED", "30049099", false},
    {"TADALAFILA", "5MG|20MG", Form::Tablet, 3.90, "MED", "30049099", false},
    {"ETINILESTRADIOL + LEVONORGESTREL", "0,03MG+0,15MG", Form::Tablet, 0.40, "MED", "30043919", false},
    {"DESOGESTREL", "75MCG", Form::Tablet, 0.60, "MED", "30043919", false},
    {"ACIDO FOLICO", "5MG", Form::Tablet, 0.10, "MED", "30045090", false},
    {"SULFATO FERROSO", "40MG", Form::Tablet, 0.08, "MED", "30045090", false},
    {"COLECALCIFEROL", "1.000UI|7.000UI|50.000UI", Form::Capsule, 0.90, "MED", "30045090", false},
    {"COLECALCIFEROL", "200UI/GTS", Form::Drops, 1.30, "MED", "30045090", false},
    {"VITAMINA C", "500MG|1G", Form::Tablet, 0.55, "MED", "30045090", false},
    {"COMPLEXO B", "10MG", Form::Tablet, 0.20, "MED", "30045090", false},
    {"SERTRALINA", "25MG|50MG|100MG", Form::Tablet, 1.10, "C1", "30049079", false},
    {"FLUOXETINA", "20MG", Form::Capsule, 0.80, "C1", "30049079", false},
    {"ESCITALOPRAM", "10MG|15MG|20MG", Form::Tablet, 1.50, "C1", "30049079", false},
    {"AMITRIPTILINA", "25MG|75MG", Form::Tablet, 0.40, "C1", "30049079", false},
    {"PAROXETINA", "20MG", Form::Tablet, 1.30, "C1", "30049079", false},
    {"CARBAMAZEPINA", "200MG|400MG", Form::Tablet, 0.35, "C1", "30049079", false},
    {"ACIDO VALPROICO", "250MG|500MG", Form::Capsule, 0.90, "C1", "30049079", false},
    {"QUETIAPINA", "25MG|100MG|200MG", Form::Tablet, 1.60, "C1", "30049079", false},
    {"RISPERIDONA", "1MG|2MG|3MG", Form::Tablet, 1.20, "C1", "30049079", false},
    {"CLONAZEPAM", "0,5MG|2MG", Form::Tablet, 0.30, "B1", "30049079", false},
    {"CLONAZEPAM", "2,5MG/ML", Form::Drops, 1.50, "B1", "30049079", false},
    {"ALPRAZOLAM", "0,25MG|0,5MG|1MG", Form::Tablet, 0.55, "B1", "30049079", false},
    {"DIAZEPAM", "5MG|10MG", Form::Tablet, 0.20, "B1", "30049079", false},
    {"ZOLPIDEM", "5MG|10MG", Form::Tablet, 1.20, "B1", "30049079", false},
    {"BROMAZEPAM", "3MG|6MG", Form::Tablet, 0.45, "B1", "30049079", false},
    {"TRAMADOL", "50MG|100MG", Form::Capsule, 1.00, "A2", "30049079", false},
    {"METILFENIDATO", "10MG", Form::Tablet, 1.40, "A3", "30049079", false},
    {"INSULINA HUMANA NPH", "100UI/ML", Form::Injection, 28.00, "MED", "30043119", true},
    {"ENOXAPARINA", "40MG", Form::Injection, 31.00, "MED", "30049069", false},
    {"COMPLEXO B", "2ML", Form::Injection, 4.20, "MED", "30045090", false},
};

// Rows follow HygieneItem's field order: name, variants, sizes, fiscal class, price, ipi. Variants
// and sizes are both "|"-separated lists, and a list without a bar is a single entry ("50ML", "1
// UN"). Sizes mix units such as ML, G, L and M with counted packs such as "20 UN". For SERINGA
// DESCARTAVEL and MAMADEIRA, the variant list itself holds volumes. The ipi column takes only 0, 7
// and 22 here, and each item has one price for all its variants and sizes.
const HygieneItem kHygiene[] = {
    {"SABONETE LIQUIDO", "ERVA DOCE|AVEIA|GLICERINA|LAVANDA|ALGODAO|CAMOMILA", "250ML|500ML|1L", "34013000", 9.90, 0},
    {"SABONETE BARRA", "ERVA DOCE|AVEIA|GLICERINA|NEUTRO|ANTIBACTERIANO", "85G|90G", "34011190", 2.40, 0},
    {"SHAMPOO", "ANTICASPA|HIDRATACAO|CACHOS|INFANTIL|NEUTRO|CAMOMILA|ANTIQUEDA", "200ML|350ML|750ML", "33051000", 14.50, 7},
    {"CONDICIONADOR", "HIDRATACAO|CACHOS|INFANTIL|RECONSTRUCAO|LISO", "200ML|350ML", "33059000", 15.90, 7},
    {"CREME DENTAL", "MENTA|HORTELA|CARVAO|SENSIVEL|CLAREADOR|INFANTIL MORANGO", "50G|90G|180G", "33061000", 5.20, 0},
    {"ESCOVA DENTAL", "MACIA|MEDIA|EXTRA MACIA|INFANTIL|ORTODONTICA", "1 UN|2 UN", "96032100", 6.90, 0},
    {"FIO DENTAL", "MENTA|SEM SABOR|ENCERADO", "25M|50M|100M", "33062000", 7.40, 0},
    {"ENXAGUANTE BUCAL", "MENTA|SEM ALCOOL|HORTELA|INFANTIL", "250ML|500ML", "33069000", 12.90, 0},
    {"FRALDA INFANTIL", "RN|P|M|G|XG|XXG", "20 UN|40 UN|80 UN", "96190000", 29.90, 0},
    {"FRALDA GERIATRICA", "P|M|G|XG", "8 UN|16 UN", "96190000", 34.90, 0},
    {"ABSORVENTE", "NOTURNO|DIARIO|COM ABAS|SEM ABAS|ULTRAFINO", "8 UN|16 UN|32 UN", "96190000", 6.80, 0},
    {"PROTETOR SOLAR", "FPS 30|FPS 50|FPS 70|FPS 50 FACIAL|FPS 60 INFANTIL", "60ML|120ML|200ML", "33049910", 39.90, 22},
    {"DESODORANTE AEROSOL", "MASC|FEM|SEM PERFUME|ALGODAO|MARINE", "90ML|150ML", "33072010", 13.90, 7},
    {"DESODORANTE ROLL-ON", "MASC|FEM|SEM PERFUME|PELE SENSIVEL", "50ML", "33072010", 9.90, 7},
    {"HIDRATANTE CORPORAL", "KARITE|AMENDOAS|AVEIA|UREIA 10%|PELE SENSIVEL", "200ML|400ML", "33049910", 19.90, 22},
    {"LENCO UMEDECIDO", "INFANTIL|SEM PERFUME|ALOE VERA|DEMAQUILANTE", "48 UN|96 UN", "33074900", 11.50, 0},
    {"ALGODAO", "BOLAS|DISCOS|ROLO", "50G|100G", "56012110", 4.90, 0},
    {"HASTES FLEXIVEIS", "PADRAO|INFANTIL", "75 UN|150 UN", "56012110", 5.40, 0},
    {"CURATIVO ADESIVO", "TRANSPARENTE|BEGE|INFANTIL|A PROVA D AGUA", "10 UN|40 UN", "30051090", 6.30, 0},
    {"ALCOOL GEL 70%", "NEUTRO|ALOE VERA|ERVA DOCE", "60ML|500ML|1L", "22089000", 8.90, 0},
    {"REPELENTE", "LOCAO|SPRAY|INFANTIL|AEROSOL", "100ML|200ML", "38089119", 18.90, 0},
    {"ESMALTE", "VERMELHO|NUDE|ROSA|BRANCO|VINHO|INCOLOR|CEREJA", "8ML", "33043000", 5.90, 22},
    {"BATOM HIDRATANTE", "CEREJA|MORANGO|NEUTRO|FPS 15", "3,6G", "33041000", 9.50, 22},
    {"AGUA OXIGENADA 10 VOL", "LIQUIDA|CREMOSA", "100ML|1L", "28470000", 3.90, 0},
    {"TERMOMETRO DIGITAL", "PADRAO|FLEXIVEL|INFRAVERMELHO", "1 UN", "90251190", 24.90, 0},
    {"SERINGA DESCARTAVEL", "1ML|3ML|5ML|10ML|20ML", "1 UN|100 UN", "90183111", 0.90, 0},
    {"LUVA PROCEDIMENTO", "P|M|G", "100 UN", "40151900", 32.00, 0},
    {"MASCARA DESCARTAVEL", "TRIPLA|PFF2", "10 UN|50 UN", "63079010", 9.90, 0},
    {"TESTE DE GRAVIDEZ", "TIRA|CANETA", "1 UN", "38220090", 11.90, 0},
    {"PRESERVATIVO", "LUBRIFICADO|SENSITIVE|TEXTURIZADO|EXTRA GRANDE", "3 UN|6 UN", "40141000", 8.90, 0},
    {"MAMADEIRA", "50ML|150ML|240ML|300ML", "1 UN", "39241000", 21.90, 0},
    {"CHUPETA", "0-6 MESES|6-18 MESES|18+ MESES", "1 UN|2 UN", "39249000", 15.90, 0},
    {"POMADA PARA ASSADURAS", "OXIDO DE ZINCO|DEXPANTENOL|LANOLINA", "45G|120G", "33049990", 16.90, 0},
    {"ACETONA REMOVEDOR", "FORTALECEDOR|SEM ACETONA|AMENDOAS", "100ML|200ML", "33043000", 4.50, 22},
};

} // namespace

// The array converts to a span over static storage, so the span stays valid for the whole run and
// keeps the order written above.
std::span<const Substance> substances()
{
    return kSubstances;
}

// Works the same way as substances(), over the hygiene table.
std::span<const HygieneItem> hygieneItems()
{
    return kHygiene;
}

} // namespace vesk::demo
