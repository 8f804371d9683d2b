/*
 * Tests the spreadsheet export by writing .xlsx files and reading them back with libzip and
 * QXmlStreamReader. zipEntry pulls one archive entry, and readSheet turns the first worksheet into
 * cell values, styled cells and column widths, resolving shared-string indices. The table-driven
 * test runs each ExcelList kind through ExportGridToExcel and compares selected cells. The second
 * test swaps openWithDesktop to check that ExportGridAndOpen opens the file, or warns with its
 * path when it cannot.
 */
#include "inquiries/ExcelExport.h"
#include "inquiries/GridExport.h"
#include "screens/InquiryGrid.h"
#include "support/ScriptedInteraction.h"

#include <QMap>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <zip.h>

using namespace vesk;

namespace {

// Returns an empty array when the archive cannot be opened or lacks the entry. The XML reader then
// sees no elements, and the sheet comes back empty instead of the test crashing.
QByteArray zipEntry(const QString &file, const char *name)
{
    int err = 0;
    zip_t *z = zip_open(file.toLocal8Bit().constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray out;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        zip_file_t *f = zip_fopen(z, name, 0);
        // The buffer is sized from zip_stat's uncompressed size, so one read fills it.
        out.resize(qsizetype(st.size));
        zip_fread(f, out.data(), st.size);
        zip_fclose(f);
    }
    zip_close(z);
    return out;
}

/// The first sheet read back: cell reference → value ("s:" text or "n:"
/// number), which cells carry a style, and the column widths.
struct Sheet {
    QMap<QString, QString> cells;
    QSet<QString> styled;
    QList<double> widths;
};

Sheet readSheet(const QString &file)
{
    QStringList strings;
    // Shared strings are collected in document order, so a cell's index is the position in this
    // list.
    QXmlStreamReader ss(zipEntry(file, "xl/sharedStrings.xml"));
    while (!ss.atEnd())
        if (ss.readNext() == QXmlStreamReader::StartElement && ss.name() == QLatin1String("t"))
            strings << ss.readElementText();
    Sheet sheet;
    QXmlStreamReader x(zipEntry(file, "xl/worksheets/sheet1.xml"));
    // ref and type carry over between elements, so each value is stored under the most recent cell
    // element seen.
    QString ref, type;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("col")) {
            // Widths are kept in the order of the col elements, so the first one is column A.
            sheet.widths << x.attributes().value("width").toDouble();
        } else if (x.name() == QLatin1String("c")) {
            ref = x.attributes().value("r").toString();
            type = x.attributes().value("t").toString();
            if (x.attributes().hasAttribute("s"))
                sheet.styled << ref;
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            // Type "s" means the value is a shared-string index: for example, <v>0</v> becomes
            // "s:" plus the first string. Any other type stores the raw text with "n:". An index
            // out of range yields "s:" alone.
            sheet.cells[ref] = type == QLatin1String("s") ? "s:" + strings.value(v.toInt()) : "n:" + v;
        }
    }
    return sheet;
}

} // namespace

TEST(ExcelExport, EachLayoutReadsBackCellByCell)
{
    QTemporaryDir dir;
    struct Case {
        const char *why;
        ExcelGrid grid;
        QMap<QString, QString> expected;
        QStringList bold;
        QStringList absent;
        double firstWidth;
    } cases[] = {
        {"managers: header in row 1, records from row 2, dates as text, null as 0",
         {ExcelList::Gea,
          {"REP_CODGEA", "REP_DESCRI", "QTDTITULOS", "PRIVENC", "ULTVENC", "ACL_TITAVC", "ACL_TITVEN"},
          {{"G100", "GERENCIA SUL", 4, "2026-03-05 00:00:00", QVariant(), 385.5, 0.0}},
          {}},
         {{"A1", "s:CÓDIGO"}, {"G1", "s:TÍTULOS VENCIDOS"}, {"A2", "s:G100"}, {"C2", "n:4"}, {"D2", "s:05/03/2026"},
          {"E2", "s:0"}, {"F2", "n:385.5"}},
         {"A1", "G1"},
         {"A3"},
         13},
        {"store titles: the store in B1, records from row 3",
         {ExcelList::Penden,
          {"UNI_DESRED", "CLI_CODEXT", "PEN_NUMNOT", "PEN_NUMTIT", "PEN_NUMPAR", "PEN_DATEMI", "PEN_DATVEN", "PEN_VLRTIT", "PEN_VLRABE", "CLIENTE"},
          {{"DEZ", "L1", "N1", "T1", 1, "2026-02-01 00:00:00", "2026-03-09 00:00:00", 100.0, QVariant(), "L1 - Loja Um"}},
          "L1 - Loja Um"},
         {{"A1", "s:CLIENTE: "}, {"B1", "s:L1 - Loja Um"}, {"A2", "s:UNIDADE"}, {"I2", "s:VALOR EM ABERTO"}, {"C3", "s:N1"},
          {"G3", "s:09/03/2026"}, {"H3", "n:100"}, {"I3", "s:0"}},
         {"A1", "A2", "I2"},
         {},
         17},
        {"advanced search of a representative: B1 is the last record's store",
         {ExcelList::PenRep,
          {"unidade", "loja", "notafiscal", "titulo", "parcela", "emitido", "vencimento", "valor", "emaberto", "cliente"},
          {{"DEZ", "L1", "N1", "T1", 1, QVariant(), QVariant(), 1.0, 1.0, "L1 - Loja Um"},
           {"DEZ", "L2", "N3", "T3", 2, QVariant(), QVariant(), 2.0, 2.0, "L2 - Loja Dois"}},
          {}},
         {{"B1", "s:L2 - Loja Dois"}, {"B4", "s:L2"}, {"F3", "s:0"}},
         {"A1"},
         {},
         17},
        {"an empty list: the header row alone",
         {ExcelList::Repres, {"REP_CODEXT"}, {}, "G100 - GERENCIA SUL"},
         {{"A2", "s:CÓDIGO"}},
         {"A2"},
         {"A1", "B1", "A3"},
         17},
        {"credit positions: no title",
         {ExcelList::AtuCli,
          {"CLI_IDENTI", "CLIENTE", "ACL_LIMCRE", "ACL_CREUTI", "CREDDISP", "ACL_TITAVC", "ACL_TITVEN"},
          {{1, "L1 - Loja Um", 1000.0, 250.0, 750.0, 300.0, 100.0}},
          {}},
         {{"A2", "s:LOJA"}, {"A3", "s:L1 - Loja Um"}, {"D3", "n:750"}},
         {"A2", "F2"},
         {"A1", "B1"},
         17},
    };
    // Each case writes its own file, t1.xlsx to t5.xlsx, so a failure can be traced to one
    // workbook.
    int n = 0;
    for (const Case &c : cases) {
        // Adds the case's description to every failure reported inside the loop.
        SCOPED_TRACE(c.why);
        const QString file = dir.filePath(QStringLiteral("t%1.xlsx").arg(++n));
        // The first case shows the conversions: the date "2026-03-05 00:00:00" is read back as the
        // text "05/03/2026", and the null last date as the text "0" in E2.
        ExportGridToExcel(c.grid, file);
        const Sheet s = readSheet(file);
        for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it)
            EXPECT_EQ(s.cells.value(it.key()), it.value()) << it.key().toStdString();
        for (const QString &ref : c.bold)
            EXPECT_TRUE(s.styled.contains(ref)) << ref.toStdString();
        for (const QString &ref : c.absent)
            EXPECT_FALSE(s.cells.contains(ref)) << ref.toStdString();
        // The first column's width is compared per case, while the second column is expected near
        // 60 in every case, each within 1.0.
        ASSERT_FALSE(s.widths.isEmpty());
        EXPECT_NEAR(s.widths.first(), c.firstWidth, 1.0);
        EXPECT_NEAR(s.widths.value(1), 60, 1.0);
    }
}

TEST(ExcelExport, WithoutASpreadsheetProgramThePathIsShown)
{
    QTemporaryDir dir;
    GridModel model;
    model.setRecords({"CLIENTE", "ACL_LIMCRE"}, {{"L1 - Loja Um", 10.0}});
    test::ScriptedInteraction ui;
    QString opened;
    // Replaces the opener with one that records the path it was given and reports success, so no
    // program is launched.
    openWithDesktop = [&](const QString &path) {
        opened = path;
        return true;
    };
    // The file lands under a "Planilhas" folder inside the given folder, and opening it raises no
    // warning.
    const QString file = ExportGridAndOpen(model, ExcelList::AtuCli, QString(), dir.path(), ui);
    EXPECT_EQ(opened, file);
    EXPECT_TRUE(file.startsWith(QDir(dir.path()).filePath("Planilhas/")));
    EXPECT_TRUE(ui.warnings.isEmpty());

    // When opening fails, exactly one warning is expected, ending with the saved file's path.
    openWithDesktop = [](const QString &) { return false; };
    const QString second = ExportGridAndOpen(model, ExcelList::AtuCli, QString(), dir.path(), ui);
    ASSERT_EQ(ui.warnings.size(), 1);
    EXPECT_TRUE(ui.warnings.first().endsWith(second));
    // This credit-position export has its header in row 2, so the first record starts at A3, as in
    // the table case.
    EXPECT_EQ(readSheet(second).cells.value("A3"), "s:L1 - Loja Um");
}
