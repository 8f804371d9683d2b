// Sample layouts for a demonstration database: an import layout for order
// files and one export layout per return kind, with the kind settings.
#include "SampleLayouts.h"

#include "common/CodePage.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "leiautex/LayoutModel.h"

using namespace vesk;
using namespace vesk::leiautex;

namespace vesk::batch {

namespace {
// One field of a layout line. It has a record and role number, and first and last columns that are
// inclusive. Every sample table here gives each field either a catalogue column or fixed data,
// never both.
struct SampleField {
    int record;
    int role;
    int first;
    int last;
    const char *column;  // field catalogue column, or nullptr
    const char *fixed;   // fixed data, or nullptr
    const char *type;    // data type code
    const char *mask;    // format mask, or nullptr
};

// Finds the TPD_DETPAR id of the vocabulary entry in the given group whose column equals the
// value. Candidates are ordered by id. When no entry matches it throws VeskError, which leaves
// writeSampleLayouts before its commit.
QVariant catalogueCode(QSqlDatabase db, const QString &group, const QString &column, const QString &value)
{
    // Formats are taken without operator; the column name is one of two
    // fixed names.
    const QString withoutOperator = group == QLatin1String("LDE_TIPFOR")
        ? QStringLiteral(" AND COALESCE(DPA_PARCH2, '') = ''") : QString();
    const QVariant v = Sql::scalar(db, QStringLiteral("SELECT DPA_IDENTI FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = ? AND ")
                                           + column + QStringLiteral(" = ?") + withoutOperator
                                           + QStringLiteral(" ORDER BY DPA_IDENTI"),
                                   {group, value});
    if (!v.isValid())
        throw VeskError(QStringLiteral("vocabulário sem %1 = %2").arg(group, value));
    return v;
}

/// What the layout editor's preview shows for a field: fixed data as it is
/// written, a column as a typical value of it, cut or padded to the field's
/// width so that the preview lines up as the file will.
QString sampleVisual(const SampleField &f)
{
    // The columns are inclusive, so columns 4 to 13 give a width of 10.
    const int width = f.last - f.first + 1;
    // Fixed data is cut to the width but not padded. "PRE" in columns 1 to 3 stays "PRE", and
    // ".TXT" in 14 to 17 fills its width exactly.
    if (f.fixed)
        return QString::fromLatin1(f.fixed).left(width);
    static const QList<QPair<const char *, const char *>> samples = {
        {"CTR_CODCLI", "10014"},
        {"RPD_EXTERN", "DEMO-0001"},
        {"RPD_PEDPAL", "00000000001"},
        {"RPD_PRENOT", "5230001"},
        {"RPD_NOTFIS", "000418001"},
        {"RPD_DATPED", "10032026"},
        {"RIT_PRO_CODEXT", "7891234567895"},
        {"RIT_QTDPED", "00012"},
        {"RIT_QTDFAT", "00010"},
        {"RIT_VLRFAT", "12,50"},
        {"RPD_QTDITE", "00004"},
        {"RPD_TOTLIQ", "256,80"},
        {"PCA_PRO_CODEXT", "7891234567895"},
        {"PCA_PRO_DESCRI", "DIPIRONA 500MG 10 COMPRIMIDOS"},
        {"PCA_PRO_CODBAR", "7891234567895"},
        {"PCA_ITP_VLRTAB", "12,50"},
        {"PCA_ITP_VLRLIQ", "11,00"},
    };
    // A column missing from the table shows as X repeated to the field width. A match replaces it
    // with the sample, which is then fitted to the width.
    QString text = QStringLiteral("X").repeated(width);
    for (const auto &[column, sample] : samples)
        if (f.column && qstrcmp(f.column, column) == 0)
            text = QString::fromLatin1(sample);
    // Numbers are right-aligned in their columns, texts left-aligned.
    const bool number = f.type && (qstrcmp(f.type, "10") == 0 || qstrcmp(f.type, "40") == 0);
    // Both justifications cut text that is too long. RIT_VLRFAT is type 40 in columns 25 to 34, so
    // "12,50" becomes five spaces then "12,50". RPD_EXTERN has no type in the import layout, so
    // "DEMO-0001" is padded on the right to 20.
    return number ? text.rightJustified(width, u' ', true) : text.leftJustified(width, u' ', true);
}

// Replaces the layout with this id. It deletes the details first, then their header, and clears
// the default flag of every layout of the same kind and direction. It then inserts the new header
// as the default and its fields.
void addSampleLayout(QSqlDatabase db, int id, const QString &name, const QString &kind, const QString &direction,
                     const QString &source, int splitByDocument, const QList<SampleField> &fields,
                     const QString &createdAt)
{
    Sql::exec(db, QStringLiteral("DELETE FROM TPD_LAYDET WHERE LPA_LPA_IDENTI = ?"), {id});
    Sql::exec(db, QStringLiteral("DELETE FROM TPD_LAYPAR WHERE LPA_IDENTI = ?"), {id});
    Sql::exec(db, QStringLiteral("UPDATE TPD_LAYPAR SET LPA_PADRAO = 0 WHERE LPA_TIPARQ = ? AND LPA_INOUT = ?"), {kind, direction});
    // An empty source is stored as NULL, and splitByDocument goes to LPA_MULPED.
    Sql::exec(db, QStringLiteral(
        "INSERT INTO TPD_LAYPAR (LPA_IDENTI, LPA_DESCRI, LPA_PADRAO, LPA_TIPARQ, LPA_INOUT, LPA_MULPED, LPA_MULFIL, "
        "  LPA_MULARQ, LPA_MULEMP, LPA_CONSUL, LPA_SEPDEC, LPA_STATUS, LPA_PRGCRI, LPA_USUCRI, LPA_DATCRI) "
        "VALUES (?, ?, 1, ?, ?, ?, 0, 0, 0, ?, ',', '0', 'vesk-batch', 0, ?)"),
        {id, name, kind, direction, splitByDocument, source.isEmpty() ? QVariant() : QVariant(source), createdAt});
    // LDE_SEQUEN numbers the fields from 1 in list order.
    int seq = 1;
    for (const SampleField &f : fields) {
        // The catalogue column becomes its LDE_CAMGRA id, matched on DPA_DESRED. The mask becomes
        // its LDE_TIPFOR id, matched on DPA_PARCH1. Either stays NULL when the field has none.
        const QVariant camgra = f.column ? catalogueCode(db, QStringLiteral("LDE_CAMGRA"), QStringLiteral("DPA_DESRED"),
                                                         QString::fromLatin1(f.column))
                                         : QVariant();
        const QVariant tipfor = f.mask ? catalogueCode(db, QStringLiteral("LDE_TIPFOR"), QStringLiteral("DPA_PARCH1"),
                                                       QString::fromLatin1(f.mask))
                                       : QVariant();
        // LDE_VISUAL stores the preview text from sampleVisual for the field.
        Sql::exec(db, QStringLiteral(
            "INSERT INTO TPD_LAYDET (LPA_LPA_IDENTI, LDE_SEQUEN, LDE_REGIST, LDE_REGASS, LDE_COLINI, LDE_COLFIM, "
            "  LDE_TIPDAD, LDE_TIPFOR, LDE_CAMGRA, LDE_DADFIX, LDE_VISUAL, LDE_PRGCRI, LDE_USUCRI) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'vesk-batch', 0)"),
            {id, seq++, f.record, f.role, f.first, f.last, f.type ? QVariant(QString::fromLatin1(f.type)) : QVariant(),
             tipfor, camgra, f.fixed ? QVariant(QString::fromLatin1(f.fixed)) : QVariant(), sampleVisual(f)});
    }
}

// The same line shape serves every return kind. Record 0 joins the prefix, the document column and
// ".TXT". Record 1 carries the order, the document, the store and the order date. Record 2 carries
// each item's product, quantities and value. Record 9 carries the item count and the net total.
QList<SampleField> returnFields(const char *prefix, const char *documentColumn)
{
    return {
        {0, 0, 1, 3, nullptr, prefix, "30", nullptr},
        {0, 0, 4, 13, documentColumn, nullptr, "30", "#"},
        {0, 0, 14, 17, nullptr, ".TXT", "30", nullptr},
        {1, 1, 1, 1, nullptr, "1", "30", nullptr},
        {1, 1, 2, 12, "RPD_PEDPAL", nullptr, "30", "#"},
        {1, 1, 13, 27, documentColumn, nullptr, "30", "#"},
        {1, 1, 28, 42, "CTR_CODCLI", nullptr, "30", "#"},
        {1, 1, 43, 50, "RPD_DATPED", nullptr, "20", "ddmmyyyy"},
        {2, 2, 1, 1, nullptr, "2", "30", nullptr},
        {2, 2, 2, 14, "RIT_PRO_CODEXT", nullptr, "30", "%-*s"},
        {2, 2, 15, 19, "RIT_QTDPED", nullptr, "10", "%*.*d"},
        {2, 2, 20, 24, "RIT_QTDFAT", nullptr, "10", "%*.*d"},
        {2, 2, 25, 34, "RIT_VLRFAT", nullptr, "40", "%*.2f"},
        {9, 9, 1, 1, nullptr, "9", "30", nullptr},
        {9, 9, 2, 6, "RPD_QTDITE", nullptr, "10", "%*.*d"},
        {9, 9, 7, 18, "RPD_TOTLIQ", nullptr, "40", "%*.2f"},
    };
}

} // namespace

void writeSampleLayouts(const QSqlDatabase &database, const QString &createdAt)
{
    // A local copy is needed because the Sql helpers take a non-const handle; a copied
    // QSqlDatabase refers to the same connection.
    QSqlDatabase db = database;
    // An exception from any step leaves before the commit at the end.
    Sql::Transaction tx(db);
    // Orders: header "1" + store code (15) + the store's order number
    // (20); items "2" + product code or bar code (13) + quantity (5).
    addSampleLayout(db, 9001, QStringLiteral("Pedidos por arquivo (exemplo)"), FileKind::Orders, Direction::Import,
                    QString(), 0,
                    {{1, 1, 1, 1, nullptr, "1", nullptr, nullptr},
                     {1, 1, 2, 16, "CTR_CODCLI", nullptr, nullptr, nullptr},
                     {1, 1, 17, 36, "RPD_EXTERN", nullptr, nullptr, nullptr},
                     {2, 2, 1, 1, nullptr, "2", nullptr, nullptr},
                     {2, 2, 2, 14, "RIT_PRO_CODEXT", nullptr, nullptr, nullptr},
                     {2, 2, 15, 19, "RIT_QTDPED", nullptr, nullptr, nullptr}},
                    createdAt);
    // Return layouts name a source and split by document, while the order import has neither.
    addSampleLayout(db, 9002, QStringLiteral("Retorno de pré-notas (exemplo)"), FileKind::PreInvoices,
                    Direction::Export, QStringLiteral("V_PRENOT"), 1, returnFields("PRE", "RPD_PRENOT"), createdAt);
    addSampleLayout(db, 9003, QStringLiteral("Retorno de notas fiscais (exemplo)"), FileKind::Invoices,
                    Direction::Export, QStringLiteral("V_NOTFIS"), 1, returnFields("NFE", "RPD_NOTFIS"), createdAt);
    // Shortages use RPD_PRENOT as their document column, as pre-invoices do.
    addSampleLayout(db, 9004, QStringLiteral("Retorno de faltas (exemplo)"), FileKind::Shortages,
                    Direction::Export, QStringLiteral("V_FALTA"), 1, returnFields("FAL", "RPD_PRENOT"), createdAt);
    addSampleLayout(db, 9006, QStringLiteral("Retorno de notas com lote (exemplo)"), FileKind::InvoicesWithBatch,
                    Direction::Export, QStringLiteral("V_RETLTO"), 1, returnFields("LTE", "RPD_NOTFIS"), createdAt);
    // Product table: code (13), description (40), bar code (13), list
    // price and net price (10 each, two decimals).
    addSampleLayout(db, 9007, QStringLiteral("Tabela de produtos (exemplo)"), FileKind::Products, Direction::Export,
                    QStringLiteral("TPD_PCACHE"), 0,
                    {{2, 2, 1, 13, "PCA_PRO_CODEXT", nullptr, "30", "%-*s"},
                     {2, 2, 14, 53, "PCA_PRO_DESCRI", nullptr, "30", "#"},
                     {2, 2, 54, 66, "PCA_PRO_CODBAR", nullptr, "30", "#"},
                     {2, 2, 67, 76, "PCA_ITP_VLRTAB", nullptr, "40", "%*.2f"},
                     {2, 2, 77, 86, "PCA_ITP_VLRLIQ", nullptr, "40", "%*.2f"}},
                    createdAt);
    // Adds one settings row per return kind, with LCF_EXPAUT set. ON CONFLICT DO NOTHING keeps
    // settings that already exist, so a rerun overwrites the layouts but not these rows.
    for (const QString &kind : {FileKind::PreInvoices, FileKind::Invoices, FileKind::Shortages, FileKind::InvoicesWithBatch})
        Sql::exec(db, QStringLiteral(
            "INSERT INTO TPD_LAYCON (LCF_TIPARQ, LCF_INOUT, LCF_EXPAUT, LCF_MOVARQ, LCF_ITEZER, LCF_PRGCRI) "
            "VALUES (?, '1', 1, 0, 0, 'vesk-batch') ON CONFLICT (LCF_TIPARQ, LCF_INOUT) DO NOTHING"), {kind});
    // Adds one settings row with kind '1' and direction '0', with LCF_MOVARQ set and LCF_EXPAUT
    // cleared; an existing row is again left as it is.
    Sql::exec(db, QStringLiteral(
        "INSERT INTO TPD_LAYCON (LCF_TIPARQ, LCF_INOUT, LCF_EXPAUT, LCF_MOVARQ, LCF_ITEZER, LCF_PRGCRI) "
        "VALUES ('1', '0', 0, 1, 0, 'vesk-batch') ON CONFLICT (LCF_TIPARQ, LCF_INOUT) DO NOTHING"));
    tx.commit();
}

// The widths follow layout 9001. The header is "1", the store code cut or padded to 15 and the
// number to 20. Each item is "2", the code to 13 and the quantity zero-padded to 5. The item
// ("7891234567895", 12) gives "2789123456789500012". A quantity of 123456 is cut to "12345".
QByteArray sampleOrderFile(const QString &storeCode, const QString &externalNumber,
                           const QList<QPair<QString, int>> &items)
{
    QByteArray out;
    // Each line is encoded through CodePage::encode and ended with CRLF.
    const auto line = [&out](const QString &text) { out += CodePage::encode(text) + "\r\n"; };
    line(u'1' + storeCode.leftJustified(15, u' ', true) + externalNumber.leftJustified(20, u' ', true));
    for (const auto &[code, qty] : items)
        line(u'2' + code.leftJustified(13, u' ', true) + QString::number(qty).rightJustified(5, u'0', true));
    return out;
}

} // namespace vesk::batch
