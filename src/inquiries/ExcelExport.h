#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace vesk {

/// The lists of the pending-titles screens that can be handed to a
/// spreadsheet, named as the screens' datasets are.
enum class ExcelList { Gea, Repres, Client, ClientAux, Penden, Penden2, PenGea, PenRep, PenGer, AtuCli };

/// One grid's rows: the fields by name (any order; the list's own layout
/// picks its columns) and the title text of cell B1 where the list has one.
struct ExcelGrid {
    ExcelList list = ExcelList::AtuCli;
    QStringList fields;
    QList<QVariantList> rows;
    QString title; // B1 of the manager, representative and store lists
};

/// Writes a grid as an .xlsx workbook of one sheet: the title row, the
/// header row and one row per record in the columns laid out for that
/// list, bold headers and the list's column widths. A null value is "0"
/// in every column; dates are texts "dd/mm/yyyy"; numbers stay numbers.
/// Throws VeskError when the file cannot be written.
void ExportGridToExcel(const ExcelGrid &grid, const QString &path);

/// The header texts, source fields and date columns of a list (for tests
/// and for the screens that build the grid).
struct ExcelLayout {
    QStringList headers;
    QStringList fields;
    QList<int> dateColumns;
    QList<double> widths;
    QString titleLabel; // A1; empty: no title
    bool headerFirst = false; // the managers' list has no title row
};
ExcelLayout excelLayout(ExcelList list);

/// Where an export is written: the data folder's "Planilhas" folder, one
/// new file per export.
QString excelFileName(const QString &dataDir, ExcelList list, const QString &stamp);

} // namespace vesk
