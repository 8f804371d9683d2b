/*
 * Checks the order, return and shortage report builders, their page layout and their PDF output,
 * against a small database that SetUp fills again for every test. Most tests build a
 * ReportDocument from that data with a ReportFilter and the fixed print day, then check group
 * keys, row cells, header and footer cells, or the laid-out page text. Reports are also reached
 * through the inquiry printer, the batch command and the print dialog. The tests that read a PDF
 * back run pdftotext and skip when it cannot be found. Some tests add their own products and
 * orders inside a transaction before building the report.
 */
#include "common/Sql.h"
#include "common/VeskError.h"
#include "reports/ReportData.h"
#include "reports/InquiryReports.h"
#include "reports/ReportLayout.h"
#include "reports/UBaseRel.h"
#include "reports/UImpPedido.h"
#include "app/UDmVesk.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::reports;

namespace {

// Every report receives this day instead of the clock's, so printed dates and the last-page footer
// can be compared exactly.
const QDate kToday(2026, 3, 10);

// Two stores, three orders (one in state "1"), two returns of one order (a
// pre-invoice without invoice number and an invoice with cuts) and a return
// of another order without cuts.
class ReportsTest : public ::testing::Test {
protected:
    // The stores, products and barcodes come first so the orders and returns can refer to them;
    // each test starts from exactly these rows.
    void SetUp() override
    {
        t.exec("insert into TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC) values (1, 'L1', 'FARMACIA UM'), "
               "(2, 'L2', 'DROGARIA DOIS')");
        t.exec("insert into TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_DESCRI) values (10, 'P10', 'DIPIRONA'), "
               "(11, 'P11', 'AMOXICILINA'), (12, 'P12', 'CAPTOPRIL')");
        // Product 10 gets two barcodes and the larger goes in first, so the shortage test's
        // "smallest barcode" cannot pass on insertion order alone.
        t.exec("insert into TPD_CODBAR (BAR_CODBAR, BAR_PRO_IDENTI) values ('7890000000020', 10), ('7890000000010', 10)");
        // Order 123's ordered quantities add up to 2 + 1 = 3, the footer figure the orders test
        // expects; its product 10 line is 2 × 5.00 = 10.00.
        order("00000000123", "2", 1, "2026-03-02 10:00:00", {{10, 2, 5.0}, {11, 1, 12.5}});
        // The only order in state "1", which the orders report must leave out even though it
        // shares order 123's store and day.
        order("00000000124", "1", 1, "2026-03-02 11:00:00", {{12, 9, 1.0}});
        order("00000000125", "0", 2, "2026-03-05 09:00:00", {{12, 3, 2.0}});
        // Return 1 of order 123 has only a pre-invoice; its product 11 line is cut by 1 and its
        // product 10 line has no cut.
        ret(1, "00000000123", 1, "", "PN77", "2026-03-02 10:00:00", {{10, 2, 2, 0}, {11, 1, 0, 1}});
        // Return 2 of order 123 has an invoice and the same pre-invoice, so the returns header
        // must still name that pre-invoice only once.
        ret(2, "00000000123", 1, "NF88", "PN77", "2026-03-02 10:00:00", {{10, 2, 1, 1}});
        // The return of order 125 cuts nothing, so the shortage report must not list that order at
        // all.
        ret(3, "00000000125", 2, "NF90", "", "2026-03-05 09:00:00", {{12, 3, 3, 0}});
    }

    struct Item {
        int product;
        double qty;
        double price;
    };
    // Writes an order with fixed totals and PED_QTDITE set to the item count, then one item row
    // per entry, with the given price used as both sale and net value.
    void order(const QString &n, const QString &state, int store, const QString &date, const std::vector<Item> &items)
    {
        t.exec("insert into TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_CLI_IDENTI, PED_DATINI, PED_TOTBRT, PED_TOTLIQ, "
               "PED_QTDITE) values (?, ?, ?, ?, 100, 90, ?)",
               {n, state, store, date, int(items.size())});
        for (const Item &i : items)
            t.exec("insert into TPD_ITEPED (ITP_PED_PEDPAL, ITP_PRO_IDENTI, ITP_QTDPED, ITP_VLRVEN, ITP_VLRLIQ) "
                   "values (?, ?, ?, ?, ?)",
                   {n, i.product, i.qty, i.price, i.price});
    }
    // One returned line: quantities ordered, billed and cut; a line appears in the shortage report
    // only when its cut is non-zero.
    struct Returned {
        int product;
        double ordered, billed, cut;
    };
    // Every return gets gross total 10 and net total 8, so the returns report's gross footer for
    // order 123's two returns is 10 + 10 = 20,00.
    void ret(int id, const QString &n, int store, const QString &invoice, const QString &preInvoice,
             const QString &date, const std::vector<Returned> &items)
    {
        t.exec("insert into TPD_RETPED (RPD_IDENTI, RPD_PEDPAL, RPD_CLI_IDENTI, RPD_NOTFIS, RPD_PRENOT, RPD_DATPED, "
               "RPD_TOTBRT, RPD_TOTLIQ) values (?, ?, ?, ?, ?, ?, 10, 8)",
               {id, n, store, invoice, preInvoice, date});
        int seq = 0;
        // Each line's code and description are built from the product id ("P11", "PRODUTO 11"),
        // and the line sequence restarts at 1 for each return.
        for (const Returned &i : items)
            t.exec("insert into TPD_RETITE (RIT_RPD_IDENTI, RIT_PRO_IDENTI, RIT_PRO_CODEXT, RIT_PRO_DESCRI, RIT_SEQITE, "
                   "RIT_QTDPED, RIT_QTDFAT, RIT_QTDCOR) values (?, ?, ?, ?, ?, ?, ?, ?)",
                   {id, i.product, QStringLiteral("P%1").arg(i.product), QStringLiteral("PRODUTO %1").arg(i.product),
                    ++seq, i.ordered, i.billed, i.cut});
    }

    // Group keys in document order, so a test can check both which orders a report printed and in
    // what order.
    static QStringList keys(const ReportDocument &d)
    {
        QStringList k;
        for (const ReportGroup &g : d.groups)
            k << g.key;
        return k;
    }

    test::TestDatabase t;
};

TEST_F(ReportsTest, OrdersReportPrintsStatesZeroTwoThreeGroupedByOrder)
{
    const ReportDocument all = ordersReport(t.db(), {}, kToday);
    // State "1" is never printed.
    EXPECT_EQ(keys(all), (QStringList{"00000000123", "00000000125"}));
    // The first group is order 123, whose items come ordered by description: AMOXICILINA before
    // DIPIRONA.
    const ReportGroup &g = all.groups.front();
    // Items by product description; the line value is net price × quantity.
    ASSERT_EQ(g.rows.size(), 2u);
    EXPECT_EQ(g.rows[0][1], "AMOXICILINA");
    // Cells are code, description, quantity, price, discount percent and line value, with comma
    // decimals; 2 × 5,00 gives 10,00.
    EXPECT_EQ(g.rows[1], (QStringList{"P10", "DIPIRONA", "2", "5,00", "0,00", "10,00"}));
    EXPECT_EQ(g.footer.back().back().value, "3"); // quantity ordered over the items
    EXPECT_EQ(g.header[2][0].value, "L1 - FARMACIA UM");

    ReportFilter byStore;
    byStore.storeId = 2;
    // Only order 125 belongs to store 2.
    EXPECT_EQ(keys(ordersReport(t.db(), byStore, kToday)), QStringList{"00000000125"});
    ReportFilter byDate;
    byDate.date = QDate(2026, 3, 2);
    // On the filtered day both orders 123 and 124 were placed, but 124 is in state "1", so only
    // 123 is printed.
    EXPECT_EQ(keys(ordersReport(t.db(), byDate, kToday)), QStringList{"00000000123"});
}

TEST_F(ReportsTest, TypedOrderNumberIsPaddedAndGarbageIsRefused)
{
    // The typed number is left-padded with zeros to eleven digits.
    EXPECT_EQ(orderNumberFilter("123"), QString("00000000123"));
    // Blank input yields an empty number rather than a refusal, while non-digits and twelve digits
    // give no value at all.
    EXPECT_EQ(orderNumberFilter("  "), QString());
    EXPECT_FALSE(orderNumberFilter("12a").has_value());
    EXPECT_FALSE(orderNumberFilter("123456789012").has_value());
    ReportFilter f;
    f.orderNumber = *orderNumberFilter("123");
    EXPECT_EQ(keys(ordersReport(t.db(), f, kToday)), QStringList{"00000000123"});
}

TEST_F(ReportsTest, ReturnsReportShowsPreInvoiceWhenThereIsNoInvoice)
{
    ReportFilter f;
    f.orderNumber = "00000000123";
    // Both returns of order 123 go into a single group keyed by the order, whose three rows are
    // return 1's two lines plus return 2's one line.
    const ReportDocument d = returnsReport(t.db(), f, kToday);
    ASSERT_EQ(d.groups.size(), 1u);
    // Both returns of the order, each document named once.
    EXPECT_EQ(d.groups[0].header[1][2].value, "PN77, NF88");
    EXPECT_EQ(d.groups[0].rows.size(), 3u);
    EXPECT_EQ(d.groups[0].footer[1][0].value, "20,00"); // gross total of both returns

    t.exec("delete from TPD_RETPED where RPD_IDENTI = 2");
    // With the invoiced return gone, only the pre-invoice is named.
    EXPECT_EQ(returnsReport(t.db(), f, kToday).groups[0].header[1][2].value, "PN77");
}

TEST_F(ReportsTest, ShortageReportListsOnlyCutItems)
{
    const ReportDocument d = shortagesReport(t.db(), {}, kToday);
    // The order returned without cuts is not listed at all.
    ASSERT_EQ(keys(d), QStringList{"00000000123"});
    ASSERT_EQ(d.groups[0].rows.size(), 2u);
    // Cells are code, barcode, description, ordered, billed and cut. Product 11 has no barcode,
    // and the description comes from the return line ("PRODUTO 11"), not from the product table.
    EXPECT_EQ(d.groups[0].rows[0], (QStringList{"P11", "", "PRODUTO 11", "1", "0", "1"}));
    EXPECT_EQ(d.groups[0].rows[1][1], "7890000000010"); // the smallest barcode
    // Totals of the two listed lines: ordered 1 + 2 = 3, billed 0 + 1 = 1, cut 1 + 1 = 2.
    EXPECT_EQ(d.groups[0].totalRow.mid(3), (QStringList{"3", "1", "2"}));
}

TEST_F(ReportsTest, PageBreakPutsEachOrderOnItsOwnPageAndFooterOnTheLast)
{
    ReportFilter f;
    // An empty filter prints orders 123 and 125; without a page break both fit on one page.
    const PageModel together = layOutReport(ordersReport(t.db(), f, kToday));
    EXPECT_EQ(together.pageCount(), 1);
    f.pageBreak = true;
    const PageModel apart = layOutReport(ordersReport(t.db(), f, kToday));
    ASSERT_EQ(apart.pageCount(), 2);
    const QString first = apart.pageText(0);
    const QString last = apart.pageText(1);
    // Only the first page carries the report's title lines, and only the last carries the closing
    // line with page number and print day.
    EXPECT_TRUE(first.startsWith("Orçamento\nPedidos\n")) << first.toStdString();
    EXPECT_TRUE(first.contains("Nro. Pedido: 00000000123")) << first.toStdString();
    EXPECT_FALSE(first.contains("00000000125"));
    EXPECT_FALSE(first.contains("Brannox"));
    EXPECT_FALSE(last.contains("Orçamento"));
    EXPECT_TRUE(last.contains("Pedido/frmRelPedido Página 2 10/03/2026\nBrannox")) << last.toStdString();
}

TEST_F(ReportsTest, LongReportContinuesWithColumnTitlesOnEveryPage)
{
    std::vector<Item> items;
    // The 150 products and the order are written in one transaction and committed before the
    // report reads them.
    Sql::Transaction tx(t.db());
    for (int i = 0; i < 150; ++i) {
        t.exec("insert into TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_DESCRI) values (?, ?, ?)",
               {100 + i, QStringLiteral("X%1").arg(i), QStringLiteral("ITEM %1").arg(i, 3, 10, QChar('0'))});
        items.push_back({100 + i, 1, 1});
    }
    order("00000000200", "3", 1, "2026-03-06 09:00:00", items);
    tx.commit();
    ReportFilter f;
    f.orderNumber = "00000000200";
    const PageModel m = layOutReport(ordersReport(t.db(), f, kToday));
    ASSERT_GE(m.pageCount(), 2);
    for (int p = 0; p < m.pageCount(); ++p)
        EXPECT_TRUE(m.pageText(p).contains("Código Produto Qtd. Pedida Preço tabela Perc. Desconto")) << p;
    // Each of the 150 items has quantity 1, so the total on the last page is 150.
    EXPECT_TRUE(m.pageText(m.pageCount() - 1).contains("Quant. Pedida..............: 150"));
}

TEST_F(ReportsTest, ProductNamesAreWholeWhereThePageHasRoom)
{
    // Longer than its share of the page by weight, shorter than the room
    // the numbers leave.
    const QString name = "DIPIRONA SODICA 500MG/ML SOLUCAO ORAL GOTAS 20ML";
    const QString tooLong = name + " EMBALAGEM HOSPITALAR COM CEM FRASCOS E CONTA-GOTAS ACOPLADO " + name;
    Sql::Transaction tx(t.db());
    t.exec("insert into TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_DESCRI) values (901, 'L901', ?)", {name});
    t.exec("insert into TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_DESCRI) values (902, 'L902', ?)", {tooLong});
    order("00000000300", "3", 1, "2026-03-06 09:00:00", {{901, 12, 1234.56}});
    order("00000000301", "3", 1, "2026-03-06 09:00:00", {{902, 12, 1234.56}});
    tx.commit();
    ReportFilter f;
    f.orderNumber = "00000000300";
    const QString page = layOutReport(ordersReport(t.db(), f, kToday)).pageText(0);
    EXPECT_TRUE(page.contains(name)) << page.toStdString();
    // A name longer than the page allows is cut; the numbers beside it never.
    f.orderNumber = "00000000301";
    const QString cut = layOutReport(ordersReport(t.db(), f, kToday)).pageText(0);
    EXPECT_TRUE(cut.contains(name.left(20))) << cut.toStdString();
    EXPECT_TRUE(cut.contains(QString::fromUtf8("…")));
    // Any of three renderings of 1234.56 is accepted, since the check is only that the number is
    // printed whole, not which separators it uses.
    EXPECT_TRUE(cut.contains("1.234,56") || cut.contains("1234,56") || cut.contains("1234.56")) << cut.toStdString();
}

TEST_F(ReportsTest, PdfReadsBackWithTheReportText)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString file = t.dir() + "/pedidos.pdf";
    ReportRequest r;
    r.printDate = kToday;
    TfrmRelPedido report(t.db(), r);
    // Exported with a default request apart from the print day, so the PDF holds every printable
    // order, including 125.
    report.ExportToPdf(file);
    QProcess p;
    p.start(pdftotext, {"-layout", file, "-"});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains("Nro. Pedido:")) << text.toStdString();
    EXPECT_TRUE(text.contains("00000000125"));
    EXPECT_TRUE(text.contains("DIPIRONA"));
    EXPECT_TRUE(text.contains("Brannox"));
    // No file with a .part suffix may be left beside the finished PDF.
    EXPECT_FALSE(QFile::exists(file + ".part"));
}

TEST_F(ReportsTest, InquiryPrintsOneOrderWithTheReportOfItsState)
{
    // The printer gets the database through a function, called when a report is printed.
    InquiryReportPrinter printer([this] { return t.db(); });
    const QString orders = t.dir() + "/pedido.pdf";
    printer.savePdf(OrderReport::Orders, "00000000125", orders);
    const QString invoices = t.dir() + "/notas.pdf";
    printer.savePdf(OrderReport::Invoices, "00000000123", invoices);
    EXPECT_GT(QFileInfo(orders).size(), 0);
    EXPECT_GT(QFileInfo(invoices).size(), 0);
    // A target inside a directory that does not exist must raise VeskError rather than fail
    // silently.
    EXPECT_THROW(printer.savePdf(OrderReport::Orders, "00000000125", t.dir() + "/nada/x.pdf"), VeskError);
}

TEST_F(ReportsTest, BatchCommandWritesTheSameReportWithoutAScreen)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // The batch program is looked up in VESK_BIN_DIR when that is set, otherwise beside the test
    // program.
    const QString batch = QDir(qEnvironmentVariable("VESK_BIN_DIR", QCoreApplication::applicationDirPath()))
                              .filePath("vesk-batch");
    const QString file = t.dir() + "/faltas.pdf";
    QProcess p;
    // The order is given unpadded and the store by its code; --today supplies the day the PDF must
    // show.
    p.start(batch, {"report", "shortages", t.path(), "--order", "123", "--store", "L1", "--today", "10/03/2026",
                    "--pdf", file});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    QProcess text;
    text.start(pdftotext, {"-layout", file, "-"});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains("Relatório de Faltas")) << out.toStdString();
    EXPECT_TRUE(out.contains("7890000000010"));
    EXPECT_TRUE(out.contains("10/03/2026"));

    // A number that does not convert is refused, not taken for "every order".
    p.start(batch, {"report", "orders", t.path(), "--order", "12x", "--pdf", file});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 1);
}

TEST_F(ReportsTest, DialogRefusesNoFilterAndUnreadableNumber)
{
    std::vector<StoreListRow> stores(1);
    stores[0].CLI_DESCRI = "TODOS";
    TfrmImpPedido dialog(t.db(), stores);
    test::ScriptedInteraction ui;
    dialog.setInteraction(&ui);
    std::vector<QStringList> shown;
    // The print step is replaced by a recorder that keeps one entry per shown report, sized by its
    // group count.
    dialog.showReport = [&](TfrmBaseRel &rep) { shown.push_back(QStringList(rep.document().groups.size(), "g")); };
    dialog.ClearFilters();

    // With filters cleared, printing only warns and shows nothing.
    dialog.PrintReport();
    EXPECT_EQ(ui.warnings, QStringList{"Selecione pela uma condição de filtro"});
    dialog.edtPedido->setText("12x");
    dialog.PrintReport();
    EXPECT_EQ(ui.warnings.last(), "Número do pedido inválido");
    EXPECT_TRUE(shown.empty());

    dialog.edtPedido->setText("123");
    dialog.PrintReport();
    ASSERT_EQ(shown.size(), 1u);
    // The padded number "123" finds exactly one order, so the report has one group.
    EXPECT_EQ(shown[0].size(), 1);
    EXPECT_TRUE(dialog.edtPedido->text().isEmpty()); // cleared after printing
}

} // namespace
