// Return files: byte-exact records, splitting, automatic levels.
#include "LayoutFixture.h"
#include "common/Clock.h"
#include "leiautex/ReturnFileWriter.h"
#include "leiautex/UDMArq.h"
#include "support/ScriptedInteraction.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::leiautex;
using namespace vesk::test;

namespace {

// Builds the pre-invoice export layout the tests share. Each entry gives a record pair, the first
// and last column, then a view field or fixed data, its type and format. From the expected files,
// record 0 makes the file name, 1 the document header, 2 one line per item, 9 the document trailer
// and 99 the end of the file. Other tests add -1 for a file header.
QList<TestField> preInvoiceLayout()
{
    const QString txt = DataType::Text, num = DataType::Integer, dec = DataType::Decimal, dt = DataType::DateTime;
    return {
        {0, 0, 1, 3, {}, QStringLiteral("RET")},
        {0, 0, 4, 9, QStringLiteral("RPD_PRENOT"), {}, txt, QStringLiteral("#")},
        {0, 0, 10, 13, {}, QStringLiteral(".TXT")},
        {1, 1, 1, 1, {}, QStringLiteral("H")},
        {1, 1, 2, 7, QStringLiteral("RPD_PRENOT"), {}, txt, QStringLiteral("#")},
        {1, 1, 8, 13, QStringLiteral("CTR_CODCLI"), {}, txt, QStringLiteral("#")},
        {1, 1, 14, 21, QStringLiteral("RPD_DATPED"), {}, dt, QStringLiteral("ddmmyyyy")},
        {2, 2, 1, 1, {}, QStringLiteral("I")},
        {2, 2, 2, 8, QStringLiteral("RIT_PRO_CODEXT"), {}, txt, QStringLiteral("%-*s")},
        {2, 2, 9, 13, QStringLiteral("RIT_QTDFAT"), {}, num, QStringLiteral("%*.*d")},
        {2, 2, 14, 22, QStringLiteral("RIT_VLRFAT"), {}, dec, QStringLiteral("%.2f")},
        {2, 2, 23, 30},  // neither fixed data nor a field: adds nothing
        {9, 9, 1, 1, {}, QStringLiteral("T")},
        {9, 9, 2, 5, QStringLiteral("RPD_QTDITE"), {}, num, QStringLiteral("%*.*d")},
        {9, 9, 6, 15, QStringLiteral("RPD_TOTFAT"), {}, dec, QStringLiteral("%.2f")},
        {99, 99, 1, 3, {}, QStringLiteral("FIM")},
    };
}

// Expected header of return 1, traced through the layout: 'H', then PN001 padded to columns 2..7,
// store 000042 in 8..13 and 4 March 2026 as ddmmyyyy in 14..21, the record ending in CR LF.
const QByteArray kH1 = "HPN001 00004204032026\r\n";
// Item lines: code 123 left-aligned in 7 columns, quantity 2 zero-filled to 5 columns as 00002,
// and 12.50 zero-filled to 9 columns with a comma as 000012,50. The filler at columns 23..30 adds
// nothing.
const QByteArray kItems1 = "I123    00002000012,50\r\nI456    00001000000,99\r\n";
// Trailer: 2 items in 4 columns as 0002 and the total 25.00 in 10 columns as 0000025,00.
const QByteArray kT1 = "T00020000025,00\r\n";
// Same shape for return 2: PN002, store 000043, 5 March 2026, one item of 3 units at 1.00.
const QByteArray kH2 = "HPN002 00004305032026\r\n";
const QByteArray kItems2 = "I789    00003000001,00\r\n";
const QByteArray kT2 = "T00010000003,00\r\n";
// The end-of-file record, written once after the last document of a file.
const QByteArray kEnd = "FIM\r\n";

// Every test gets a fresh database, layout fixture, scripted user, log, file module, writer and
// output folder, preloaded with two stores and two returns.
class WriterTest : public ::testing::Test {
protected:
    // Store codes 000042 and 000043 belong to clients 42 and 43, which the returns point at, so
    // CTR_CODCLI renders as those codes.
    void SetUp() override
    {
        fx.addStore(QStringLiteral("000042"), 42);
        fx.addStore(QStringLiteral("000043"), 43);
        addReturn(1, QStringLiteral("00000000001"), QStringLiteral("PN001"), 42, QStringLiteral("2026-03-04 10:00:00"), 2, 25.0);
        addItem(1, 1, QStringLiteral("123"), 2, 12.5, 1);
        addItem(1, 2, QStringLiteral("456"), 1, 0.99, 2);
        addReturn(2, QStringLiteral("00000000002"), QStringLiteral("PN002"), 43, QStringLiteral("2026-03-05 09:00:00"), 1, 3.0);
        addItem(2, 3, QStringLiteral("789"), 3, 1.0, 1);
        // Writing under a subfolder of the temporary folder lets a test check that nothing escapes
        // into the parent.
        outDir = tmp.filePath(QStringLiteral("out"));
        QDir().mkpath(outDir);
        arq.folders.exportFolder = outDir;
    }

    // Inserts one return header; the unit identifier is always 1.
    void addReturn(int id, const QString &pedpal, const QString &prenot, int client, const QString &date, int items, double total)
    {
        db.exec(QStringLiteral("INSERT INTO TPD_RETPED (RPD_IDENTI, RPD_PEDPAL, RPD_PRENOT, RPD_CLI_IDENTI, RPD_DATPED, "
                               "RPD_QTDITE, RPD_TOTFAT, RPD_UNI_IDENTI) VALUES (?, ?, ?, ?, ?, ?, ?, 1)"),
                {id, pedpal, prenot, client, date, items, total});
    }
    // Inserts one item whose ordered quantity equals the invoiced one, with no correction.
    void addItem(int ret, int product, const QString &code, double qty, double value, int seq)
    {
        db.exec(QStringLiteral("INSERT INTO TPD_RETITE (RIT_RPD_IDENTI, RIT_PRO_IDENTI, RIT_PRO_CODEXT, RIT_QTDFAT, "
                               "RIT_VLRFAT, RIT_SEQITE, RIT_QTDPED, RIT_QTDCOR) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                {ret, product, code, qty, value, seq, qty});
    }

    // Stores the layout and opens its export settings, so the file module holds it before the
    // writer runs.
    void useLayout(const TestLayout &head, const QList<TestField> &fields = preInvoiceLayout())
    {
        fx.addLayout(head, fields);
        ASSERT_TRUE(arq.openKindSettings(head.kind, Direction::Export));
    }

    // splitByDocument 0 puts every document in one file; 1 starts a file for each document.
    static TestLayout preInvoice(int splitByDocument)
    {
        TestLayout s;
        s.kind = FileKind::PreInvoices;
        s.direction = Direction::Export;
        s.source = QStringLiteral("V_PRENOT");
        s.separator = QStringLiteral(",");
        s.splitByDocument = splitByDocument;
        return s;
    }

    // Reads a written file by name from the output folder.
    QByteArray out(const QString &name) { return readFile(QDir(outDir).filePath(name)); }

    // Members are built in declaration order, and fx, arq and writer take references to members
    // declared above them, so this order must stay.
    TestDatabase db;
    LayoutFixture fx{db};
    ScriptedInteraction ui;
    MemoryLog log;
    TDMArq arq{db.db(), ui, log};
    ReturnFileWriter writer{arq};
    QTemporaryDir tmp;
    QString outDir;
};

} // namespace

TEST_F(WriterTest, OneFileForAllDocumentsByteExact)
{
    useLayout(preInvoice(0));
    writer.returnNumbers = {QStringLiteral("1"), QStringLiteral("2")};
    // exportReturns answers 1 when the run succeeds and 2 when it fails or stops, as the tests
    // below expect.
    EXPECT_EQ(writer.exportReturns(), 1);
    // The file takes its name from the first document, RET + PN001 + .TXT, and the second document
    // follows inside it; FIM closes the file once.
    EXPECT_EQ(out(QStringLiteral("RETPN001.TXT")), kH1 + kItems1 + kT1 + kH2 + kItems2 + kT2 + kEnd);
    EXPECT_EQ(QDir(outDir).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Concluido com sucesso.")));
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Gravando pedido PN001 no arquivo texto.")));
}

TEST_F(WriterTest, SplitByDocumentWritesTheFileTrailerInEveryFile)
{
    useLayout(preInvoice(1));
    writer.returnNumbers = {QStringLiteral("1"), QStringLiteral("2")};
    EXPECT_EQ(writer.exportReturns(), 1);
    // With splitting each document gets its own file, and each file ends with FIM.
    EXPECT_EQ(out(QStringLiteral("RETPN001.TXT")), kH1 + kItems1 + kT1 + kEnd);
    EXPECT_EQ(out(QStringLiteral("RETPN002.TXT")), kH2 + kItems2 + kT2 + kEnd);
    // Manual exports leave no mark.
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT RPD_EXPAUT FROM TPD_RETPED WHERE RPD_IDENTI = 1")).isNull());
}

TEST_F(WriterTest, ASecondFileOfTheSameNameInOneRunKeepsTheFirstOnesDocuments)
{
    QList<TestField> fields = preInvoiceLayout();
    // Without the RPD_PRENOT name field both documents map to RET.TXT. The test expects the second
    // to be appended after the first one's FIM, not to replace it.
    fields.removeAt(1);  // the name no longer follows the document
    useLayout(preInvoice(1), fields);
    writer.returnNumbers = {QStringLiteral("1"), QStringLiteral("2")};
    EXPECT_EQ(writer.exportReturns(), 1);
    EXPECT_EQ(out(QStringLiteral("RET.TXT")), kH1 + kItems1 + kT1 + kEnd + kH2 + kItems2 + kT2 + kEnd);
}

TEST_F(WriterTest, FileHeaderOnTheStoreStartsAFilePerStore)
{
    QList<TestField> fields = preInvoiceLayout();
    // A file header at record -1 holding the store code. When its value changes between documents
    // a new file starts, so stores 42 and 43 land in separate files even without splitting.
    fields.prepend({-1, -1, 1, 6, QStringLiteral("CTR_CODCLI"), {}, DataType::Text, QStringLiteral("#")});
    useLayout(preInvoice(0), fields);
    writer.returnNumbers = {QStringLiteral("1"), QStringLiteral("2")};
    EXPECT_EQ(writer.exportReturns(), 1);
    EXPECT_EQ(out(QStringLiteral("RETPN001.TXT")), "000042\r\n" + kH1 + kItems1 + kT1 + kEnd);
    EXPECT_EQ(out(QStringLiteral("RETPN002.TXT")), "000043\r\n" + kH2 + kItems2 + kT2 + kEnd);
}

TEST_F(WriterTest, FileHeaderOfFixedDataOnlyOpensOneFile)
{
    QList<TestField> fields = preInvoiceLayout();
    // A file header of fixed text never changes value, so both documents share one file.
    fields.prepend({-1, -1, 1, 3, {}, QStringLiteral("ARQ")});
    useLayout(preInvoice(0), fields);
    writer.returnNumbers = {QStringLiteral("1"), QStringLiteral("2")};
    EXPECT_EQ(writer.exportReturns(), 1);
    EXPECT_EQ(out(QStringLiteral("RETPN001.TXT")), "ARQ\r\n" + kH1 + kItems1 + kT1 + kH2 + kItems2 + kT2 + kEnd);
}

TEST_F(WriterTest, NamesFromDataStayInsideTheFolder)
{
    // A name taken from data that holds a path separator. The test expects the slash replaced by
    // an underscore, giving RET.._X.TXT inside the output folder and nothing in its parent.
    db.exec(QStringLiteral("UPDATE TPD_RETPED SET RPD_PRENOT = '../X' WHERE RPD_IDENTI = 1"));
    useLayout(preInvoice(0));
    writer.returnNumbers = {QStringLiteral("1")};
    EXPECT_EQ(writer.exportReturns(), 1);
    const QStringList files = QDir(outDir).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0], QStringLiteral("RET.._X.TXT"));
    EXPECT_TRUE(QDir(tmp.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(WriterTest, WithoutFileNameFieldsNothingIsWritten)
{
    // mid(3) drops the three file name records, so no name can be built and the export is
    // cancelled before any file is created.
    QList<TestField> fields = preInvoiceLayout().mid(3);
    useLayout(preInvoice(0), fields);
    writer.returnNumbers = {QStringLiteral("1")};
    EXPECT_EQ(writer.exportReturns(), 2);
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Nome do arquivo não informado, exportação cancelada.")));
    EXPECT_TRUE(QDir(outDir).entryList(QDir::Files).isEmpty());
}

TEST_F(WriterTest, ColumnsOutsideTheViewAreRefused)
{
    QList<TestField> fields = preInvoiceLayout();
    // A field name that is not a plain column of the view; building the read statement must refuse
    // it, and the export fails.
    fields << TestField{2, 2, 31, 40, QStringLiteral("1) FROM TPD_USUARI--")};
    useLayout(preInvoice(0), fields);
    writer.returnNumbers = {QStringLiteral("1")};
    EXPECT_EQ(writer.exportReturns(), 2);
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Expogene. Erro ao montar sentença para ler arquivo de lay-out. ")));
}

TEST_F(WriterTest, StopRequestFinishesTheOpenFileWithItsTrailer)
{
    useLayout(preInvoice(0));
    writer.returnNumbers = {QStringLiteral("1"), QStringLiteral("2")};
    // The callback asks for a stop when progress reports 2 done. The file already open still gets
    // its trailer and FIM, and only the first document is in it.
    writer.progress = [this](int done, int) { if (done == 2) writer.requestStop(); };
    EXPECT_EQ(writer.exportReturns(), 2);
    EXPECT_EQ(out(QStringLiteral("RETPN001.TXT")), kH1 + kItems1 + kT1 + kEnd);
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Exportação interrompida pelo usuário.")));
}

TEST_F(WriterTest, AutomaticExportMarksByNumericLevelOnce)
{
    // Holding the clock keeps the date window of the automatic run fixed.
    const Clock::Fixed clock(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    const QString now = QStringLiteral("2026-12-13 08:00:00");
    // Both returns, and the orders in status 5 inserted below, are dated an hour before the held
    // clock.
    db.exec(QStringLiteral("UPDATE TPD_RETPED SET RPD_DATPED = ?"), {now});
    for (const char *ped : {"00000000001", "00000000002"})
        db.exec(QStringLiteral("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_DATALT) VALUES (?, '5', ?)"),
                {QString::fromLatin1(ped), now});
    // Defines level 10 of PED_EXPAUT with parameters 5 and 2; ON CONFLICT DO NOTHING leaves an
    // existing row as it is.
    db.exec(QStringLiteral("INSERT INTO TPD_DETPAR (CPA_CPA_IDENTI, DPA_IDENTI, DPA_PARCH1, DPA_PARCH2) "
                           "VALUES ('PED_EXPAUT', '10', '5', '2') ON CONFLICT DO NOTHING"));
    // Exported at level 9 already: level 10 lies above it as a number.
    db.exec(QStringLiteral("UPDATE TPD_RETPED SET RPD_EXPAUT = '9'"));
    fx.addKindSettings(FileKind::PreInvoices, Direction::Export, outDir, 1);
    fx.addLayout(preInvoice(1), preInvoiceLayout());
    arq.automatic = true;

    QList<KindSettings> pending;
    ASSERT_TRUE(arq.openAutoKindSettings(pending));
    ASSERT_EQ(pending.size(), 1);
    // The pending level is 10. Compared as numbers 10 > 9, while as text '10' sorts before '9' and
    // the returns would count as done.
    EXPECT_EQ(pending[0].level, QStringLiteral("10"));
    EXPECT_EQ(writer.runAutomatic(pending), 1);
    // Both returns carry the new level, and splitByDocument 1 gave one file each.
    EXPECT_EQ(db.list(QStringLiteral("SELECT RPD_EXPAUT FROM TPD_RETPED ORDER BY RPD_IDENTI")), QStringLiteral("10,10"));
    EXPECT_EQ(writer.writtenFiles().size(), 2);

    // Reopening finds nothing pending, so a second run exports nothing again.
    ASSERT_TRUE(arq.openAutoKindSettings(pending));
    EXPECT_TRUE(pending.isEmpty());
}

TEST_F(WriterTest, AutomaticExportSkipsReturnsOfOldOrders)
{
    // Level 1 exists, but no order rows are inserted and the returns keep their March dates, so
    // none qualify: the run answers 2 and writes no file.
    db.exec(QStringLiteral("INSERT INTO TPD_DETPAR (CPA_CPA_IDENTI, DPA_IDENTI, DPA_PARCH1, DPA_PARCH2) "
                           "VALUES ('PED_EXPAUT', '1', '5', '2') ON CONFLICT DO NOTHING"));
    fx.addLayout(preInvoice(1), preInvoiceLayout());
    // Loads the default layout directly, with no kind settings row.
    arq.loadDefaultLayout(FileKind::PreInvoices, Direction::Export);
    // Setting a level makes exportReturns pick the returns itself, with no returnNumbers given.
    writer.level = QStringLiteral("1");
    EXPECT_EQ(writer.exportReturns(), 2);
    EXPECT_TRUE(QDir(outDir).entryList(QDir::Files).isEmpty());
}

TEST_F(WriterTest, DefaultLayoutChoiceAndMissingLayoutBox)
{
    // No layout exists yet for invoices, so opening fails with the error box text below and
    // nothing is loaded.
    arq.openKindSettings(FileKind::Invoices, Direction::Export);
    EXPECT_FALSE(arq.layout.loaded);
    EXPECT_EQ(ui.errors.value(0), QStringLiteral("Não há um lay-out definido como padrao. Verifique seu cadastro de lay-out."));

    TestLayout a = preInvoice(0);
    // Two layouts for the same kind. The test expects the first one added to be chosen as default,
    // with all its fields.
    const int first = fx.addLayout(a, preInvoiceLayout());
    fx.addLayout(a, preInvoiceLayout().mid(0, 3));
    ASSERT_TRUE(arq.openKindSettings(FileKind::PreInvoices, Direction::Export));
    EXPECT_EQ(arq.layout.id, first);
    EXPECT_EQ(arq.layout.fields.size(), preInvoiceLayout().size());
    // The "," set as separator in preInvoice is what the loaded layout gives as its decimal
    // separator.
    EXPECT_EQ(arq.layout.decimalSeparator, u',');
}

TEST_F(WriterTest, LayoutColumnsOutOfBoundsAreRefusedBeforeAnythingIsRendered)
{
    // A product column of 2..2,000,000,000 once asked for gigabytes per line.
    const struct {
        const char *name;
        int first;
        int last;
        bool refused;
    } cases[] = {
        {"huge width", 2, 2000000000, true},
        {"last column past the bound", 4000, 4097, true},
        {"first column 0", 0, 5, true},
        {"last before first", 9, 8, true},
        {"widest field allowed", 1, 4096, false},
    };
    // Each case starts from empty layout tables, so only its layout exists. A refused layout must
    // leave nothing loaded, show one error naming the 1..4096 bounds and make the export fail
    // without a file.
    for (const auto &c : cases) {
        ui.errors.clear();
        db.exec(QStringLiteral("DELETE FROM TPD_LAYDET"));
        db.exec(QStringLiteral("DELETE FROM TPD_LAYPAR"));
        QList<TestField> fields = preInvoiceLayout();
        fields << TestField{2, 2, c.first, c.last, QStringLiteral("RIT_PRO_CODEXT"), {}, DataType::Text, QStringLiteral("#")};
        fx.addLayout(preInvoice(0), fields);
        EXPECT_EQ(arq.openKindSettings(FileKind::PreInvoices, Direction::Export), !c.refused) << c.name;
        EXPECT_EQ(arq.layout.loaded, !c.refused) << c.name;
        if (c.refused) {
            ASSERT_EQ(ui.errors.size(), 1) << c.name;
            EXPECT_TRUE(ui.errors[0].contains(QStringLiteral("fora dos limites (de 1 a 4096)"))) << c.name;
            writer.returnNumbers = {QStringLiteral("1")};
            EXPECT_EQ(writer.exportReturns(), 2) << c.name;
            EXPECT_TRUE(QDir(outDir).entryList(QDir::Files).isEmpty()) << c.name;
        }
    }
    // The widest field writes its 4,096 columns.
    writer.returnNumbers = {QStringLiteral("1")};
    EXPECT_EQ(writer.exportReturns(), 1);
    EXPECT_EQ(out(QStringLiteral("RETPN001.TXT")).split('\n').value(1).size(), 1 + 7 + 5 + 9 + 4096 + 1);
}

TEST_F(WriterTest, FiscalOperationAndTitleLinesFollowTheItems)
{
    // Both items get the same fiscal operation code, and return 1 an invoice number with two
    // titles.
    db.exec(QStringLiteral("UPDATE TPD_RETITE SET RIT_CFOP = 5405"));
    db.exec(QStringLiteral("UPDATE TPD_RETPED SET RPD_NOTFIS = 'NF1' WHERE RPD_IDENTI = 1"));
    db.exec(QStringLiteral("INSERT INTO TPD_PENDEN (PEN_NUMNOT, PEN_NUMTIT, PEN_VLRTIT) VALUES ('NF1', 'T1', 10), ('NF1', 'T2', 15)"));
    // mid(0, 11) keeps the name, header and item records but leaves out the filler, trailer and
    // end records.
    QList<TestField> fields = preInvoiceLayout().mid(0, 11);
    // Records 5/90 and 6/91 come after the items: a C line for the fiscal operation and a P line
    // per title of invoice NF1.
    fields << TestField{5, 90, 1, 1, {}, QStringLiteral("C")}
           << TestField{5, 90, 2, 5, QStringLiteral("CFO_CFOP"), {}, DataType::Integer, QStringLiteral("%*d")}
           << TestField{6, 91, 1, 1, {}, QStringLiteral("P")}
           << TestField{6, 91, 2, 3, QStringLiteral("PEN_NUMTIT"), {}, DataType::Text, QStringLiteral("#")};
    useLayout(preInvoice(0), fields);
    writer.returnNumbers = {QStringLiteral("1")};
    EXPECT_EQ(writer.exportReturns(), 1);
    // One C line for two items with the same code, then T1 and T2. There is no trailer or FIM,
    // since those records were dropped.
    EXPECT_EQ(out(QStringLiteral("RETPN001.TXT")), kH1 + kItems1 + "C5405\r\nPT1\r\nPT2\r\n");
}

TEST_F(WriterTest, OneDocumentOverTwoReturnsIsOneDocumentAndBothAreMarked)
{
    const Clock::Fixed clock(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    const QString now = QStringLiteral("2026-12-13 08:00:00");
    // All returns get the same pre-invoice, store and date, so both make one document, exported at
    // level 3.
    db.exec(QStringLiteral("UPDATE TPD_RETPED SET RPD_PRENOT = 'PN001', RPD_CLI_IDENTI = 42, RPD_DATPED = ?"), {now});
    fx.addLayout(preInvoice(1), preInvoiceLayout());
    arq.loadDefaultLayout(FileKind::PreInvoices, Direction::Export);
    writer.level = QStringLiteral("3");
    EXPECT_EQ(writer.exportReturns(), 1);
    const QByteArray file = out(QStringLiteral("RETPN001.TXT"));
    // Counts H records, including one at the very start of the file, where no CR LF comes before
    // it.
    EXPECT_EQ(file.count("\r\nH") + (file.startsWith("H") ? 1 : 0), 1);
    // Three items: two from return 1 and one from return 2.
    EXPECT_EQ(file.count("\r\nI"), 3);
    EXPECT_EQ(db.list(QStringLiteral("SELECT RPD_EXPAUT FROM TPD_RETPED ORDER BY RPD_IDENTI")), QStringLiteral("3,3"));
}

TEST_F(WriterTest, FailedOperationsAreReportedUnderOneHeading)
{
    QList<TestField> fields = preInvoiceLayout();
    // An integer field on the product code with operation "/" and operand 0, so each item's value
    // fails.
    fields << TestField{2, 2, 23, 28, QStringLiteral("RIT_PRO_CODEXT"), {}, DataType::Integer, QStringLiteral("%*d"),
                        QStringLiteral("/"), 0.0};
    useLayout(preInvoice(0), fields);
    writer.returnNumbers = {QStringLiteral("1"), QStringLiteral("2")};
    EXPECT_EQ(writer.exportReturns(), 1);
    // The three failures, one per item of both returns, share a single heading, each with its
    // field line, and the content line shows the operands.
    EXPECT_EQ(log.report.count(QStringLiteral("Erro ao executar operação.")), 1);
    EXPECT_EQ(log.report.count(QStringLiteral("Campo ..: RIT_PRO_CODEXT")), 3);
    EXPECT_TRUE(log.report.contains(QStringLiteral("Conteudo: 123 / 0")));
    // The field is written empty and the line goes on.
    EXPECT_TRUE(out(QStringLiteral("RETPN001.TXT")).contains("I123    00002000012,50\r\n"));
}

TEST_F(WriterTest, SplitByStoreKeepsAStoresDocumentsTogether)
{
    // A third return for store 42, dated after return 2.
    addReturn(3, QStringLiteral("00000000003"), QStringLiteral("PN003"), 42, QStringLiteral("2026-03-06 09:00:00"), 1, 3.0);
    addItem(3, 3, QStringLiteral("789"), 3, 1.0, 1);
    TestLayout head = preInvoice(0);
    // Split by store: the documents of one store share a file, named after that store's first
    // document.
    head.splitByStore = 1;
    useLayout(head);
    writer.returnNumbers = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    EXPECT_EQ(writer.exportReturns(), 1);
    // One file per store, each document with its header and trailer.
    EXPECT_EQ(out(QStringLiteral("RETPN001.TXT")),
              kH1 + kItems1 + kT1 + "HPN003 00004206032026\r\n" + kItems2 + "T00010000003,00\r\n" + kEnd);
    EXPECT_EQ(out(QStringLiteral("RETPN002.TXT")), kH2 + kItems2 + kT2 + kEnd);
    EXPECT_EQ(QDir(outDir).entryList(QDir::Files).size(), 2);
}

TEST_F(WriterTest, AReturnWhoseSecondFileFailsIsNotMarked)
{
    // One file per item: return 1 spans two files, and the second cannot be
    // created (a folder stands at its name).
    QList<TestField> fields = preInvoiceLayout();
    // The file name now comes from the item code, and a file header on the same column starts a
    // new file per item. Return 1's items 123 and 456 go to RET123.TXT and RET456.TXT.
    fields[1] = {0, 0, 4, 10, QStringLiteral("RIT_PRO_CODEXT"), {}, DataType::Text, QStringLiteral("#")};
    fields.prepend({-1, -1, 1, 7, QStringLiteral("RIT_PRO_CODEXT"), {}, DataType::Text, QStringLiteral("#")});
    useLayout(preInvoice(0), fields);
    // A folder named RET456.TXT makes that file impossible to create.
    ASSERT_TRUE(QDir().mkpath(QDir(outDir).filePath(QStringLiteral("RET456.TXT"))));
    // The automatic run takes the returns of orders from yesterday on.
    const Clock::Fixed clock(QDateTime(QDate(2026, 12, 13), QTime(9, 0)));
    const QString now = QStringLiteral("2026-12-13 08:00:00");
    // Only return 1 falls in the automatic window, so it is the only one exported.
    db.exec(QStringLiteral("UPDATE TPD_RETPED SET RPD_DATPED = ? WHERE RPD_IDENTI = 1"), {now});
    writer.level = QStringLiteral("3");
    // The run fails. The first file stays, but return 1 is not marked because one of its files was
    // not written.
    EXPECT_EQ(writer.exportReturns(), 2);
    EXPECT_TRUE(QFile::exists(QDir(outDir).filePath(QStringLiteral("RET123.TXT"))));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT RPD_EXPAUT FROM TPD_RETPED WHERE RPD_IDENTI = 1")).isNull());
}
