/*
 * Turns one grid of the pending-titles screens into an .xlsx workbook with libxlsxwriter.
 * `excelLayout` gives each list its headers, source fields, date columns, widths and title label.
 * `ExportGridToExcel` matches those source fields to the grid's field names without regard to
 * case, then writes the header row, the records, the optional title cells and the widths.
 * `excelFileName` places the file under the data folder's "Planilhas" folder with a per-list name.
 */
#include "ExcelExport.h"

#include "common/DbDateTime.h"
#include "common/VeskError.h"

#include <QDir>
#include <QMetaType>

#include <xlsxwriter.h>

namespace vesk {

namespace {

const QStringList kRepHeaders{QStringLiteral("CÓDIGO"), QStringLiteral("RAZÃO SOCIAL"), QStringLiteral("TÍTULOS"),
                              QStringLiteral("PRIMEIRO VENCIMENTO"), QStringLiteral("ULTIMO VENCIMENTO"),
                              QStringLiteral("TÍTULOS A VENCER"), QStringLiteral("TÍTULOS VENCIDOS")};
const QStringList kStoreHeaders{QStringLiteral("CÓDIGO"), QStringLiteral("RAZÃO SOCIAL"), QStringLiteral("LIMITE DE CRÉDITO"),
                                QStringLiteral("CRÉDITO UTILIZADO"), QStringLiteral("LIMITE DISPONÍVEL"),
                                QStringLiteral("TÍTULOS A VENCER"), QStringLiteral("TÍTULOS VENCIDOS")};
const QStringList kTitleHeaders{QStringLiteral("UNIDADE"), QStringLiteral("LOJA"), QStringLiteral("NOTA FISCAL"),
                                QStringLiteral("Nº TÍTULO"), QStringLiteral("Nº PARCELA"), QStringLiteral("EMITIDA EM"),
                                QStringLiteral("VENCIMENTO"), QStringLiteral("VALOR DO TÍTULO"), QStringLiteral("VALOR EM ABERTO")};
// Column widths in spreadsheet character units, one per column of the seven-column lists.
const QList<double> kSevenWidths{17, 60, 23, 23, 23, 23, 23};
const QList<double> kTitleWidths{17, 60, 12, 12, 12, 12, 13, 17, 17};

// Field names of the advanced searches. The export matches them without regard to case.
QStringList advancedFields(bool typo)
{
    return {QStringLiteral("unidade"), QStringLiteral("loja"), QStringLiteral("notafiscal"), QStringLiteral("titulo"),
            QStringLiteral("parcela"), QStringLiteral("emitido"), QStringLiteral("vencimento"), QStringLiteral("valor"),
            typo ? QStringLiteral("emberto") : QStringLiteral("emaberto")};
}

bool isTitleList(ExcelList l)
{
    return l == ExcelList::Penden || l == ExcelList::Penden2 || l == ExcelList::PenGea || l == ExcelList::PenRep
        || l == ExcelList::PenGer;
}

std::string utf8(const QString &s)
{
    return s.toStdString();
}

// Returns the first field whose name matches without regard to case, or -1 when none does.
int fieldIndex(const QStringList &fields, const QString &name)
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

ExcelLayout excelLayout(ExcelList list)
{
    ExcelLayout l;
    switch (list) {
    case ExcelList::Gea:
        l.headers = kRepHeaders;
        l.fields = {QStringLiteral("REP_CODGEA"), QStringLiteral("REP_DESCRI"), QStringLiteral("QTDTITULOS"),
                    QStringLiteral("PRIVENC"), QStringLiteral("ULTVENC"), QStringLiteral("ACL_TITAVC"), QStringLiteral("ACL_TITVEN")};
        // Date columns are 0-based positions in `fields`, here the first and last due dates.
        l.dateColumns = {3, 4};
        l.widths = {13, 60, 23, 23, 23, 23, 23};
        // Only this list writes its header in row 0. The others leave row 0 for the title label
        // and value.
        l.headerFirst = true;
        break;
    case ExcelList::Repres:
        l.headers = kRepHeaders;
        l.fields = {QStringLiteral("REP_CODEXT"), QStringLiteral("REP_DESCRI"), QStringLiteral("QTDTITULOS"),
                    QStringLiteral("PRIVEN"), QStringLiteral("ULTVEN"), QStringLiteral("ACL_TITAVC"), QStringLiteral("ACL_TITVEN")};
        l.dateColumns = {3, 4};
        l.widths = kSevenWidths;
        l.titleLabel = QStringLiteral("GERENTE: ");
        break;
    case ExcelList::Client:
    case ExcelList::ClientAux:
        l.headers = kStoreHeaders;
        l.fields = {QStringLiteral("CLI_CODEXT"), QStringLiteral("CLI_RAZSOC"), QStringLiteral("ACL_LIMCRE"),
                    QStringLiteral("ACL_CREUTI"), QStringLiteral("ACL_CREDSP"), QStringLiteral("ACL_TITAVC"), QStringLiteral("ACL_TITVEN")};
        l.widths = kSevenWidths;
        // ClientAux shares Client's columns but has no title label, so its export has no title
        // cells.
        if (list == ExcelList::Client)
            l.titleLabel = QStringLiteral("REPRESENTANTE: ");
        break;
    case ExcelList::Penden:
        l.headers = kTitleHeaders;
        l.fields = {QStringLiteral("UNI_DESRED"), QStringLiteral("CLI_CODEXT"), QStringLiteral("PEN_NUMNOT"),
                    QStringLiteral("PEN_NUMTIT"), QStringLiteral("PEN_NUMPAR"), QStringLiteral("PEN_DATEMI"),
                    QStringLiteral("PEN_DATVEN"), QStringLiteral("PEN_VLRTIT"), QStringLiteral("PEN_VLRABE")};
        l.dateColumns = {5, 6};
        l.widths = kTitleWidths;
        l.titleLabel = QStringLiteral("CLIENTE: ");
        break;
    case ExcelList::Penden2:
    case ExcelList::PenGea:
    case ExcelList::PenRep:
    case ExcelList::PenGer:
        l.headers = kTitleHeaders;
        l.fields = advancedFields(false);
        l.dateColumns = {5, 6};
        l.widths = kTitleWidths;
        l.titleLabel = QStringLiteral("CLIENTE: ");
        break;
    case ExcelList::AtuCli:
        l.headers = {QStringLiteral("LOJA"), QStringLiteral("LIMITE CRÉDITO"), QStringLiteral("CRÉDITO UTILIZADO"),
                     QStringLiteral("CRÉDITO DISPONÍVEL"), QStringLiteral("TOTAL TÍTULOS A VENCER"),
                     QStringLiteral("TOTAL TÍTULOS VENCIDOS")};
        l.fields = {QStringLiteral("CLIENTE"), QStringLiteral("ACL_LIMCRE"), QStringLiteral("ACL_CREUTI"),
                    QStringLiteral("CREDDISP"), QStringLiteral("ACL_TITAVC"), QStringLiteral("ACL_TITVEN")};
        l.widths = kSevenWidths;
        break;
    }
    return l;
}

QString excelFileName(const QString &dataDir, ExcelList list, const QString &stamp)
{
    // Indexed by the enumerator's position, so this array must stay in the order of ExcelList's
    // ten values. For example, PenRep (index 7) gives "Titulos <stamp>.xlsx".
    static const char *const names[] = {"Gerentes", "Representantes", "Clientes", "Clientes", "Titulos",
                                        "Titulos",  "Titulos",        "Titulos",  "Titulos",  "Limites"};
    return QDir(QDir(dataDir).filePath(QStringLiteral("Planilhas")))
        .filePath(QStringLiteral("%1 %2.xlsx").arg(QLatin1String(names[int(list)]), stamp));
}

void ExportGridToExcel(const ExcelGrid &grid, const QString &path)
{
    const ExcelLayout layout = excelLayout(grid.list);
    // The "Planilhas" folder is created first. If that fails, `workbook_new` still succeeds and
    // the error appears at `workbook_close`.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const std::string file = path.toLocal8Bit().toStdString();
    lxw_workbook *wb = workbook_new(file.c_str());
    if (!wb)
        throw VeskError(QStringLiteral("Não foi possível criar a planilha %1").arg(path));
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);

    // With a title row, the header goes on row 1 and the first record on row 2.
    const int headerRow = layout.headerFirst ? 0 : 1;
    const int firstRecord = headerRow + 1;
    for (int c = 0; c < layout.headers.size(); ++c)
        worksheet_write_string(ws, lxw_row_t(headerRow), lxw_col_t(c), utf8(layout.headers.at(c)).c_str(), bold);

    QList<int> columns;
    // A layout field missing from the grid gives -1, and every cell of that column is written as
    // "0".
    for (const QString &f : layout.fields)
        columns << fieldIndex(grid.fields, f);
    // The advanced search of a representative spells its open value apart.
    if (grid.list == ExcelList::PenRep && columns.last() < 0)
        columns.last() = fieldIndex(grid.fields, QStringLiteral("emberto"));

    const int clientField = fieldIndex(grid.fields, QStringLiteral("cliente"));
    for (int r = 0; r < grid.rows.size(); ++r) {
        const QVariantList &row = grid.rows.at(r);
        const lxw_row_t sheetRow = lxw_row_t(firstRecord + r);
        for (int c = 0; c < columns.size(); ++c) {
            // A short row, or a column the grid lacks, is treated as a null value.
            const QVariant v = columns.at(c) >= 0 && columns.at(c) < row.size() ? row.at(columns.at(c)) : QVariant();
            if (v.isNull()) {
                worksheet_write_string(ws, sheetRow, lxw_col_t(c), "0", nullptr);
            } else if (layout.dateColumns.contains(c)) {
                const QDateTime dt = DbDateTime::fromValue(v);
                // A date value that does not parse is written as its raw text.
                const QString text = dt.isValid() ? dt.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
                worksheet_write_string(ws, sheetRow, lxw_col_t(c), utf8(text).c_str(), nullptr);
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong
                       || v.typeId() == QMetaType::UInt || v.typeId() == QMetaType::ULongLong) {
                worksheet_write_number(ws, sheetRow, lxw_col_t(c), v.toDouble(), nullptr);
            } else {
                // Values of any type not listed above, such as booleans or strings holding digits,
                // are written as text.
                worksheet_write_string(ws, sheetRow, lxw_col_t(c), utf8(v.toString()).c_str(), nullptr);
            }
        }
    }
    // The title cells go with the records: an empty list leaves them out.
    if (!layout.titleLabel.isEmpty() && !grid.rows.isEmpty()) {
        QString title = grid.title;
        if (isTitleList(grid.list) && grid.list != ExcelList::Penden && clientField >= 0)
            title = grid.rows.last().value(clientField).toString(); // the store of the last record
        // Writes over A1 and B1. Gea has no title label, so its header in row 0 is never
        // overwritten.
        worksheet_write_string(ws, 0, 0, utf8(layout.titleLabel).c_str(), bold);
        worksheet_write_string(ws, 0, 1, utf8(title).c_str(), nullptr);
    }
    for (int c = 0; c < layout.widths.size(); ++c)
        worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), layout.widths.at(c), nullptr);

    // The file is written to disk at this point. Close also frees the workbook, so it is done
    // whether or not it fails.
    const lxw_error err = workbook_close(wb);
    if (err != LXW_NO_ERROR)
        throw VeskError(QStringLiteral("Não foi possível gravar a planilha %1: %2").arg(path, QString::fromUtf8(lxw_strerror(err))));
}

} // namespace vesk
