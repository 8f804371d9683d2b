// The layout editor's rules: checks, shifts, the default mark, and layouts
// made with it reading the same orders and writing the same bytes as ones
// inserted by SQL.
#include "LayoutFixture.h"
#include "leiautex/LayoutEditor.h"
#include "leiautex/OrderFileReader.h"
#include "leiautex/ReturnFileWriter.h"
#include "leiautex/UDMArq.h"
#include "leiautex/UDmClient.h"
#include "support/ScriptedInteraction.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::leiautex;
using namespace vesk::test;

namespace {

// A default pre-invoice export layout reading V_PRENOT with a comma as decimal separator; the
// tests copy it and change it.
EditedLayout preInvoiceHead()
{
    EditedLayout l;
    l.description = QStringLiteral("Pré-notas");
    l.isDefault = true;
    l.kind = FileKind::PreInvoices;
    l.direction = Direction::Export;
    l.source = QStringLiteral("V_PRENOT");
    l.separator = QStringLiteral(",");
    return l;
}

// Builds one layout field: `code` names a field to write, `fixed` gives literal text, and the type
// and format codes are passed through as given.
EditedField field(int record, int role, int first, int last, const QString &code = {}, const QString &fixed = {},
                  const QString &type = {}, const QString &format = {})
{
    EditedField f;
    f.record = record;
    f.role = role;
    f.firstColumn = first;
    f.lastColumn = last;
    f.field = code;
    f.fixed = fixed;
    f.dataType = type;
    f.format = format;
    return f;
}

// The editor and LayoutFixture work on the same TestDatabase; `error` receives the message of a
// refused save.
class EditorTest : public ::testing::Test {
protected:
    TestDatabase db;
    LayoutFixture fx{db};
    LayoutEditor editor{db.db()};
    QString error;
};

} // namespace

TEST_F(EditorTest, ChecksRefuseWhatCannotBeWritten)
{
    const EditedLayout l = preInvoiceHead();
    EditedLayout products = l;
    products.kind = FileKind::Products;
    // Each case gives a layout, one field and the first message expected; an empty message means
    // the field is accepted.
    const struct {
        const char *name;
        EditedLayout layout;
        EditedField field;
        QString message; // empty: accepted
    } cases[] = {
        {"reversed columns", l, field(2, 2, 9, 8, QStringLiteral("43"), {}, QStringLiteral("30"), QStringLiteral("31")),
         QStringLiteral("Coluna inicial não pode ser maior que coluna final.")},
        {"beyond 4,096", l, field(2, 2, 4000, 5000, QStringLiteral("43"), {}, QStringLiteral("30"), QStringLiteral("31")),
         QStringLiteral("As colunas devem ficar entre 1 e 4096.")},
        {"column 0", l, field(2, 2, 0, 3, {}, QStringLiteral("X")), QStringLiteral("As colunas devem ficar entre 1 e 4096.")},
        {"format of another data type", l, field(2, 2, 1, 8, QStringLiteral("53"), {}, QStringLiteral("30"), QStringLiteral("41")),
         QStringLiteral("Tipo de formatação não pertence ao tipo de dado escolhido.")},
        // An item column in a document header: the header has no item.
        {"field outside its record's source", l, field(1, 1, 1, 8, QStringLiteral("43"), {}, QStringLiteral("30"), QStringLiteral("31")),
         QStringLiteral("Campo a gravar não pertence a este tipo de arquivo ou registro.")},
        {"header in a product table", products, field(1, 1, 1, 3, {}, QStringLiteral("CAB")),
         QStringLiteral("O registro não pode ser associado a 1 neste tipo de arquivo.")},
        {"fixed data needs no field", l, field(1, 1, 1, 1, {}, QStringLiteral("H")), QString()},
        {"item field", l, field(2, 2, 2, 8, QStringLiteral("43"), {}, QStringLiteral("30"), QStringLiteral("31")), QString()},
        {"widest field", l, field(2, 2, 1, 4096, QStringLiteral("43"), {}, QStringLiteral("30"), QStringLiteral("33")), QString()},
    };
    // value(0) on an empty list returns an empty QString, so an accepted field matches an empty
    // message.
    for (const auto &c : cases)
        EXPECT_EQ(editor.checkField(c.layout, c.field).value(0), c.message) << c.name;

    // A description made only of spaces counts as blank.
    EditedLayout blank = l;
    blank.description = QStringLiteral("  ");
    EXPECT_EQ(editor.checkLayout(blank).value(0), QStringLiteral("Descrição não pode ficar em branco."));
    EditedLayout noSeparator = l;
    noSeparator.separator.clear();
    EXPECT_EQ(editor.checkLayout(noSeparator).value(0), QStringLiteral("Separador decimal não pode ficar em branco."));
    // A refused save returns 0, puts the first message in `error` and inserts nothing into
    // TPD_LAYPAR.
    EXPECT_EQ(editor.saveLayout(blank, &error), 0);
    EXPECT_EQ(error, QStringLiteral("Descrição não pode ficar em branco."));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_LAYPAR")).toInt(), 0);
}

TEST_F(EditorTest, WideningAndDeletingMoveTheLaterFieldsOfTheRecordOnly)
{
    const EditedLayout saved = editor.layout(editor.saveLayout(preInvoiceHead(), &error));
    EXPECT_EQ(saved.id, 1001);  // the first number, even in an empty table
    // Record 2 gets touching fields at columns 1-5, 6-10 and 11-20; record 9 gets 6-9, which
    // overlaps record 2's columns but belongs to another record.
    const int a = editor.saveField(saved, field(2, 2, 1, 5, QStringLiteral("43"), {}, QStringLiteral("30"), QStringLiteral("31")), &error);
    const int b = editor.saveField(saved, field(2, 2, 6, 10, QStringLiteral("48"), {}, QStringLiteral("10"), QStringLiteral("11")), &error);
    editor.saveField(saved, field(2, 2, 11, 20, QStringLiteral("53"), {}, QStringLiteral("40"), QStringLiteral("41")), &error);
    editor.saveField(saved, field(9, 9, 6, 9, {}, QStringLiteral("FIM")), &error);
    const auto columns = [&] {
        QStringList out;
        for (const EditedField &f : editor.fields(saved.id))
            out << QStringLiteral("%1:%2-%3").arg(f.record).arg(f.firstColumn).arg(f.lastColumn);
        return out.join(u' ');
    };
    EditedField widened = editor.fields(saved.id)[0];
    ASSERT_EQ(widened.sequence, a);
    // Widens the first field from 1-5 to 1-8, which is 3 columns more.
    widened.lastColumn = 8;
    EXPECT_EQ(editor.saveField(saved, widened, &error), a) << error.toStdString();
    // Worked case: 6-10 becomes 9-13 and 11-20 becomes 14-23, while record 9's 6-9 does not move
    // because the shift stays within record 2.
    EXPECT_EQ(columns(), QStringLiteral("2:1-8 2:9-13 2:14-23 9:6-9"));
    // After the shift no fields overlap, so there is nothing to warn about.
    EXPECT_TRUE(editor.warnings(saved.id).isEmpty());

    // Deleting b at 9-13, 5 columns wide, pulls 14-23 back to 9-18.
    ASSERT_TRUE(editor.deleteField(saved.id, b, &error));
    EXPECT_EQ(columns(), QStringLiteral("2:1-8 2:9-18 9:6-9"));

    // A field typed over its neighbour is kept and reported.
    editor.saveField(saved, field(2, 2, 5, 6, {}, QStringLiteral("X")), &error);
    // The overlapping field was saved, and it gives exactly one warning.
    ASSERT_EQ(editor.warnings(saved.id).size(), 1);
    EXPECT_TRUE(editor.warnings(saved.id)[0].startsWith(QStringLiteral("Coluna INCIAL da sequência")));

    // A layout that still has fields is refused.
    EXPECT_FALSE(editor.deleteLayout(saved.id, &error));
    EXPECT_EQ(error, QStringLiteral("Exclua todos os detalhes deste lay-out antes de excluí-lo."));
}

TEST_F(EditorTest, DefaultMarkLeavesOnlyLayoutsOfTheSameKindAndDirection)
{
    const int prenotas = editor.saveLayout(preInvoiceHead(), &error);
    EditedLayout orders;
    orders.description = QStringLiteral("Pedidos");
    orders.isDefault = true;
    orders.kind = FileKind::Orders;
    orders.direction = Direction::Import;
    const int ordersId = editor.saveLayout(orders, &error);
    // A second default pre-invoice layout takes the mark from the first, while the orders layout,
    // of another kind and direction, keeps its own.
    const int second = editor.saveLayout(preInvoiceHead(), &error);
    EXPECT_FALSE(editor.layout(prenotas).isDefault);
    EXPECT_TRUE(editor.layout(second).isDefault);
    EXPECT_TRUE(editor.layout(ordersId).isDefault);

    // An import layout of several records needs each record's identifier.
    editor.saveField(editor.layout(ordersId), field(1, 1, 1, 1, {}, QStringLiteral("1")), &error);
    // Record 2's field starts at column 2 and no fixed text marks column 1, so it gets the
    // warning; record 1 has its "1".
    editor.saveField(editor.layout(ordersId), field(2, 2, 2, 14, QStringLiteral("43")), &error);
    EXPECT_EQ(editor.warnings(ordersId), QStringList{QStringLiteral("O registro 2 não tem identificador (dado fixo na coluna 1).")});
}

TEST_F(EditorTest, LayoutMadeInTheEditorWritesTheSameReturnFileAsOneInsertedBySql)
{
    fx.addStore(QStringLiteral("000042"), 42);
    // One return with pre-invoice PN001, dated 4 March 2026, with two items.
    db.exec(QStringLiteral("INSERT INTO TPD_RETPED (RPD_IDENTI, RPD_PEDPAL, RPD_PRENOT, RPD_CLI_IDENTI, RPD_DATPED, RPD_QTDITE, "
                           "RPD_UNI_IDENTI) VALUES (1, '00000000001', 'PN001', 42, '2026-03-04 10:00:00', 2, 1)"));
    db.exec(QStringLiteral("INSERT INTO TPD_RETITE (RIT_RPD_IDENTI, RIT_PRO_IDENTI, RIT_PRO_CODEXT, RIT_QTDFAT, RIT_VLRFAT, RIT_SEQITE, "
                           "RIT_QTDPED, RIT_QTDCOR) VALUES (1, 1, '123', 2, 12.5, 1, 2, 0), (1, 2, '456', 1, 0.99, 2, 1, 0)"));
    const QString txt = DataType::Text, num = DataType::Integer, dec = DataType::Decimal, dt = DataType::DateTime;
    TestLayout head;
    head.kind = FileKind::PreInvoices;
    head.direction = Direction::Export;
    head.source = QStringLiteral("V_PRENOT");
    head.separator = QStringLiteral(",");
    // Record 0 builds the file name from "RET" and ".TXT"; record 1 is the header, record 2 is
    // written once per item and record 9 is the trailer.
    fx.addLayout(head, {{0, 0, 1, 3, {}, QStringLiteral("RET")},
                        {0, 0, 4, 7, {}, QStringLiteral(".TXT")},
                        {1, 1, 1, 1, {}, QStringLiteral("H")},
                        {1, 1, 2, 7, QStringLiteral("RPD_PRENOT"), {}, txt, QStringLiteral("#")},
                        {1, 1, 8, 15, QStringLiteral("RPD_DATPED"), {}, dt, QStringLiteral("ddmmyyyy")},
                        {2, 2, 1, 1, {}, QStringLiteral("I")},
                        {2, 2, 2, 8, QStringLiteral("RIT_PRO_CODEXT"), {}, txt, QStringLiteral("%-*s")},
                        {2, 2, 9, 13, QStringLiteral("RIT_QTDFAT"), {}, num, QStringLiteral("%*.*d")},
                        {2, 2, 14, 23, QStringLiteral("RIT_VLRFAT"), {}, dec, QStringLiteral("%*.2f")},
                        {9, 9, 1, 1, {}, QStringLiteral("T")},
                        {9, 9, 2, 5, QStringLiteral("RPD_QTDITE"), {}, num, QStringLiteral("%*.*d")}});
    QTemporaryDir tmp;
    // Each export gets a new interaction, log and folder, so the second file cannot be one left
    // over from the first export.
    const auto exportWith = [&](const QString &folder) {
        ScriptedInteraction ui;
        MemoryLog log;
        TDMArq arq(db.db(), ui, log);
        QDir().mkpath(folder);
        arq.folders.exportFolder = folder;
        EXPECT_TRUE(arq.openKindSettings(FileKind::PreInvoices, Direction::Export));
        ReturnFileWriter writer(arq);
        writer.returnNumbers = {QStringLiteral("1")};
        // One return is written, the one numbered 1.
        EXPECT_EQ(writer.exportReturns(), 1);
        return readFile(QDir(folder).filePath(QStringLiteral("RET.TXT")));
    };
    const QByteArray bySql = exportWith(tmp.filePath(QStringLiteral("sql")));
    // Worked case: H, then PN001 padded to columns 2-7, then 04032026; each item is the product
    // left-aligned in 7 columns, the quantity 2 as 00002 and the value 12.5 in 10 columns as
    // 0000012,50, with 0,99 for the second item; the trailer is T followed by the item count 0002.
    EXPECT_EQ(bySql, QByteArray("HPN001 04032026\r\nI123    000020000012,50\r\nI456    000010000000,99\r\nT0002\r\n"));

    // The same head is saved through the editor. The fields below keep the same columns, fixed
    // text and data types but name the field and format by editor codes instead of column names
    // and format strings, and only the written bytes are compared.
    const EditedLayout made = editor.layout(editor.saveLayout(preInvoiceHead(), &error));
    for (const EditedField &f : {field(0, 0, 1, 3, {}, QStringLiteral("RET")), field(0, 0, 4, 7, {}, QStringLiteral(".TXT")),
                                 field(1, 1, 1, 1, {}, QStringLiteral("H")),
                                 field(1, 1, 2, 7, QStringLiteral("12"), {}, txt, QStringLiteral("33")),
                                 field(1, 1, 8, 15, QStringLiteral("17"), {}, dt, QStringLiteral("22")),
                                 field(2, 2, 1, 1, {}, QStringLiteral("I")),
                                 field(2, 2, 2, 8, QStringLiteral("43"), {}, txt, QStringLiteral("31")),
                                 field(2, 2, 9, 13, QStringLiteral("48"), {}, num, QStringLiteral("11")),
                                 field(2, 2, 14, 23, QStringLiteral("53"), {}, dec, QStringLiteral("41")),
                                 field(9, 9, 1, 1, {}, QStringLiteral("T")),
                                 field(9, 9, 2, 5, QStringLiteral("22"), {}, num, QStringLiteral("11"))})
        ASSERT_GT(editor.saveField(made, f, &error), 0) << error.toStdString();
    EXPECT_EQ(exportWith(tmp.filePath(QStringLiteral("editor"))), bySql);
    EXPECT_EQ(LayoutEditor::previewLines(editor.fields(made.id)).size(), 3);
}

TEST_F(EditorTest, LayoutMadeInTheEditorReadsTheSameOrdersAsOneInsertedBySql)
{
    fx.addStore(QStringLiteral("000042"), 42);
    fx.addStore(QStringLiteral("000043"), 43);
    fx.addProduct(1, QStringLiteral("123"), QStringLiteral("DIPIRONA 500MG"));
    fx.addProduct(2, QStringLiteral("456"), QStringLiteral("AAS 100MG"));
    // Header "1" + store + the store's order number; items "2" + product +
    // quantity; an unknown product and a line of no record in between.
    const QByteArray content = "100004200000077\r\n2123          00003\r\n2456          00010\r\n"
                               "2999          00001\r\nXLIXO\r\n"
                               "100004300000078\r\n2456          00002\r\n";
    QTemporaryDir tmp;
    // Each call builds new objects, buys PED.TXT with the layout in effect, returns its rows as
    // client/external/product/quantity and then clears them.
    const auto buy = [&] {
        ScriptedInteraction ui;
        MemoryLog log;
        TDMArq arq(db.db(), ui, log);
        EXPECT_TRUE(arq.openKindSettings(FileKind::Orders, Direction::Import));
        TdmClient client(db.db());
        OrderFileReader reader(arq, client);
        reader.backupFolder = tmp.filePath(QStringLiteral("BKP"));
        reader.startRun();
        const QString path = writeFile(tmp.path(), QStringLiteral("PED.TXT"), content);
        EXPECT_EQ(reader.readOrderFile(path), OrderFileReader::Recorded);
        QStringList rows;
        QSqlQuery q = db.db().exec(QStringLiteral(
            "SELECT P.PED_CLI_IDENTI, P.PED_EXTERN, I.ITP_PRO_CODEXT, I.ITP_QTDPED FROM TPD_PEDIDO P "
            "JOIN TPD_ITEPED I ON I.ITP_PED_PEDPAL = P.PED_PEDPAL ORDER BY P.PED_PEDPAL, I.ITP_PRO_CODEXT"));
        while (q.next())
            rows << QStringLiteral("%1/%2/%3/%4").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                      q.value(3).toString());
        // The same file may be bought again by the other layout.
        db.exec(QStringLiteral("DELETE FROM TPD_ITEPED"));
        db.exec(QStringLiteral("DELETE FROM TPD_PEDIDO"));
        db.exec(QStringLiteral("DELETE FROM TPD_ARQIMP"));
        QDir(tmp.filePath(QStringLiteral("BKP"))).removeRecursively();
        return rows;
    };
    fx.addLayout({}, {{1, 1, 1, 1, {}, QStringLiteral("1")},
                      {1, 1, 2, 7, QStringLiteral("CTR_CODCLI")},
                      {1, 1, 8, 15, QStringLiteral("RPD_EXTERN")},
                      {2, 2, 1, 1, {}, QStringLiteral("2")},
                      {2, 2, 2, 14, QStringLiteral("RIT_PRO_CODEXT")},
                      {2, 2, 15, 19, QStringLiteral("RIT_QTDPED")}});
    const QStringList bySql = buy();
    // Worked case: store 42's order 00000077 gives 123/3 and 456/10; product 999 and the XLIXO
    // line are skipped; store 43's order 00000078 gives 456/2.
    EXPECT_EQ(bySql, (QStringList{QStringLiteral("42/00000077/123/3"), QStringLiteral("42/00000077/456/10"),
                                  QStringLiteral("43/00000078/456/2")}));

    EditedLayout orders;
    orders.description = QStringLiteral("Pedidos do balcão");
    orders.isDefault = true;
    orders.kind = FileKind::Orders;
    orders.direction = Direction::Import;
    // Marked default, which by the rule in the default-mark test clears the mark of the SQL layout
    // of the same kind and direction.
    const EditedLayout made = editor.layout(editor.saveLayout(orders, &error));
    ASSERT_GT(made.id, 0) << error.toStdString();
    for (const EditedField &f : {field(1, 1, 1, 1, {}, QStringLiteral("1")), field(1, 1, 2, 7, QStringLiteral("1")),
                                 field(1, 1, 8, 15, QStringLiteral("5")), field(2, 2, 1, 1, {}, QStringLiteral("2")),
                                 field(2, 2, 2, 14, QStringLiteral("43")), field(2, 2, 15, 19, QStringLiteral("45"))})
        ASSERT_GT(editor.saveField(made, f, &error), 0) << error.toStdString();
    // Each record has its fixed identifier in column 1, so there are no warnings.
    EXPECT_TRUE(editor.warnings(made.id).isEmpty());
    // Buying with the editor's layout gives the same rows as buying with the one inserted by SQL.
    EXPECT_EQ(buy(), bySql);
}
