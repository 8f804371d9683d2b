// Buying by file: order files read into orders and items.
#include "LayoutFixture.h"
#include "leiautex/OrderFileReader.h"
#include "leiautex/UDMArq.h"
#include "leiautex/UDmClient.h"
#include "common/Sql.h"
#include "support/ScriptedInteraction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>

using namespace vesk;
using namespace vesk::leiautex;
using namespace vesk::test;

namespace {

// Header record "1" + store (6) + store's order number (8); item record
// "2" + product code (13) + quantity (5).
QList<TestField> structuredLayout()
{
    return {
        {1, 1, 1, 1, {}, QStringLiteral("1")},
        {1, 1, 2, 7, QStringLiteral("CTR_CODCLI")},
        {1, 1, 8, 15, QStringLiteral("RPD_EXTERN")},
        {2, 2, 1, 1, {}, QStringLiteral("2")},
        {2, 2, 2, 14, QStringLiteral("RIT_PRO_CODEXT")},
        {2, 2, 15, 19, QStringLiteral("RIT_QTDPED")},
    };
}

// Every line an item: store (6) + product (13) + quantity (5).
QList<TestField> flatLayout()
{
    return {
        {1, 2, 1, 6, QStringLiteral("CTR_CODCLI")},
        {1, 2, 7, 19, QStringLiteral("RIT_PRO_CODEXT")},
        {1, 2, 20, 24, QStringLiteral("RIT_QTDPED")},
    };
}

// Members are built in declaration order, which the fixture relies on: db exists before fx, arq
// and client take db.db(), and reader takes arq and client. tmp removes its folder, with the
// import and backup folders inside it, when the fixture is destroyed.
class ReaderTest : public ::testing::Test {
protected:
    // Each store code maps to the id checked later as PED_CLI_IDENTI. For example, "000042"
    // becomes 42. Products 1, 2 and 3 carry codes 123, 456 and 789.
    void SetUp() override
    {
        fx.addStore(QStringLiteral("000042"), 42);
        fx.addStore(QStringLiteral("000043"), 43);
        fx.addProduct(1, QStringLiteral("123"), QStringLiteral("DIPIRONA 500MG"));
        fx.addProduct(2, QStringLiteral("456"), QStringLiteral("AAS 100MG"));
        fx.addProduct(3, QStringLiteral("789"), QStringLiteral("SORO 500ML"));
        // The bar code resolves to product 3. An item line "2789123456789500002" therefore orders
        // 2 of product 3, because columns 2..14 hold "7891234567895" and columns 15..19 hold
        // "00002".
        fx.addBarCode(QStringLiteral("7891234567895"), 3);
        // Every file is written to and read from this folder. The backup folder set by useLayout
        // sits inside it.
        importDir = tmp.filePath(QStringLiteral("import"));
        QDir().mkpath(importDir);
    }

    // The layout is added before openKindSettings so that the settings it reads include that
    // layout. An ASSERT_TRUE failing here returns only from this helper, and the test goes on.
    void useLayout(const QList<TestField> &fields, const TestLayout &head = {})
    {
        fx.addLayout(head, fields);
        // User 5 is the id later expected in PED_USUALT and ARI_USUIMP.
        arq.userId = 5;
        ASSERT_TRUE(arq.openKindSettings(FileKind::Orders, Direction::Import));
        reader.backupFolder = QDir(importDir).filePath(QStringLiteral("BKP"));
    }

    // Every call starts a new run, so state kept for one run does not reach the next buy. An
    // Aborted read is never recorded in TPD_ARQIMP. Any other result is recorded, including
    // NothingRecorded.
    OrderFileReader::Result buy(const QString &name, const QByteArray &content)
    {
        reader.startRun();
        const QString path = writeFile(importDir, name, content);
        const auto result = reader.readOrderFile(path);
        if (result != OrderFileReader::Aborted)
            reader.recordImportedFile(path);
        return result;
    }

    // The scalar is read as a 64-bit count. Some callers select a quantity instead, which is read
    // the same way.
    qint64 count(const QString &sql, const QVariantList &values = {}) { return db.scalar(sql, values).toLongLong(); }
    // Only existence is checked, by name inside the reader's current backup folder.
    bool inBackup(const QString &name) { return QFile::exists(QDir(reader.backupFolder).filePath(name)); }
    bool inImport(const QString &name) { return QFile::exists(QDir(importDir).filePath(name)); }

    TestDatabase db;
    LayoutFixture fx{db};
    ScriptedInteraction ui;
    MemoryLog log;
    TDMArq arq{db.db(), ui, log};
    TdmClient client{db.db()};
    OrderFileReader reader{arq, client};
    QTemporaryDir tmp;
    QString importDir;
};

} // namespace

// The header "1000042PED00001" splits into "1", store "000042" and order number "PED00001". In the
// item "20000000000123 0010", columns 2..14 hold "0000000000123" and columns 15..19 hold " 0010",
// which is read as 10.
TEST_F(ReaderTest, StructuredFileMakesOneOrderPerHeader)
{
    useLayout(structuredLayout());
    const auto r = buy(QStringLiteral("PED1.TXT"),
                       "1000042PED00001\r\n"
                       "20000000000123 0010\r\n"   // leading blanks in the quantity are fine
                       "2000000000045600002\r\n"
                       "1000043PED00002\n"          // LF alone ends a line too
                       "2000000000012300003\n");
    EXPECT_EQ(r, OrderFileReader::Recorded);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")), 3);
    // Joining eight columns with '/' checks the whole order header in one comparison.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PED_CLI_IDENTI || '/' || PED_EXTERN || '/' || PED_STATUS || '/' || PED_MODDIG "
                                       "|| '/' || PED_ORIGEM || '/' || PED_USUALT || '/' || PED_UNI_CODEXT || '/' || PED_CPG_CODEXT "
                                       "FROM TPD_PEDIDO WHERE PED_PEDPAL = '00000000001'")).toString(),
              QStringLiteral("42/PED00001/1/2/B2B/5/U01/P30"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ITP_QTDPED FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = '00000000001' AND ITP_PRO_IDENTI = 1")).toInt(), 10);
    // The second order's only item is code 123. Its description is copied from product 1.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ITP_PRO_DESCRI FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = '00000000002'")).toString(),
              QStringLiteral("DIPIRONA 500MG"));
    EXPECT_TRUE(inBackup(QStringLiteral("PED1.TXT")));
    EXPECT_FALSE(inImport(QStringLiteral("PED1.TXT")));
    // The LIKE matches a stored name that ends with the file name, whatever path comes before it.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ARQIMP WHERE ARI_NOMARQ LIKE '%PED1.TXT' AND ARI_USUIMP = 5")), 1);
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Pedido 00000000001 gravado no VESK.")));
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Pedidos lidos 2, pedidos gravados 2.")));
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Existem 2 pedidos criados que precisam ser fechados.")));
}

// The four lines carry stores 42, 42, 43 and 42. Only a change of store opens an order, so there
// are three orders: 00000000001 holds two items, 00000000002 is store 43, and 00000000003 is store
// 42 again.
TEST_F(ReaderTest, FlatFileStartsAnOrderAtEachChangeOfStore)
{
    useLayout(flatLayout());
    buy(QStringLiteral("FLAT.TXT"),
        "000042000000000012300001\r\n"
        "000042000000000045600002\r\n"
        "000043000000000012300003\r\n"
        "000042000000000078900004\r\n");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = '00000000001'")), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PED_CLI_IDENTI FROM TPD_PEDIDO WHERE PED_PEDPAL = '00000000002'")).toInt(), 43);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PED_CLI_IDENTI FROM TPD_PEDIDO WHERE PED_PEDPAL = '00000000003'")).toInt(), 42);
}

TEST_F(ReaderTest, HashLineClosesTheOrderButTheSameStoreContinuesIt)
{
    useLayout(structuredLayout());
    buy(QStringLiteral("HASH.TXT"),
        "1000042PED00001\r\n"
        "#\r\n"                        // right after a header: no account
        "2000000000012300001\r\n"
        "#\r\n"
        "1000042PED00001\r\n"          // same store: same order
        "2000000000045600002\r\n");
    // There is one order with two items, so the item after the first "#" still lands in it. The
    // "gravado" line appears twice, once for each time the order is closed.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")), 2);
    EXPECT_EQ(log.messages.count(QStringLiteral("Pedido 00000000001 gravado no VESK.")), 2);
}

// Both files are read in one run without startRun in between, so the store error found in A also
// stops B. The message is logged once. readOrderFile is called directly, so nothing records or
// moves the files.
TEST_F(ReaderTest, UnknownStoreIsReportedOnceAndBlocksTheRestOfTheRun)
{
    useLayout(structuredLayout());
    reader.startRun();
    // In the header "1999999PED1", columns 2..7 give store 999999, which has no control row. A's
    // later store-42 order is not bought either.
    const QString a = writeFile(importDir, QStringLiteral("A.TXT"), "1999999PED1\r\n2000000000012300001\r\n1000042PED2\r\n2000000000012300001\r\n");
    const QString b = writeFile(importDir, QStringLiteral("B.TXT"), "1000043PED3\r\n2000000000012300001\r\n");
    EXPECT_EQ(reader.readOrderFile(a), OrderFileReader::NothingRecorded);
    EXPECT_EQ(reader.readOrderFile(b), OrderFileReader::NothingRecorded);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")), 0);
    EXPECT_EQ(log.messages.count(QStringLiteral("Código do cliente inválido: 999999")), 1);
    EXPECT_TRUE(inImport(QStringLiteral("A.TXT")));
}

TEST_F(ReaderTest, ValuesBuiltToInjectSqlAreJustUnknownStores)
{
    // Store codes here are 12 wide. The line's first 12 characters, "1' OR '1'='1", are therefore
    // the whole store code, followed by product "0000000000123" and quantity " 0001".
    useLayout({{1, 2, 1, 12, QStringLiteral("CTR_CODCLI")},
               {1, 2, 13, 25, QStringLiteral("RIT_PRO_CODEXT")},
               {1, 2, 26, 30, QStringLiteral("RIT_QTDPED")}});
    buy(QStringLiteral("INJ.TXT"), "1' OR '1'='10000000000123 0001\r\n");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")), 0);
    // Two control rows remain, the ones SetUp added, so the quoted text altered no row. It only
    // failed to match a store.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_CONTRO")), 2);
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Código do cliente inválido: 1' OR '1'='1")));
}

TEST_F(ReaderTest, ProductsByLeadingZerosAndBarCodeAndTheInconsistencies)
{
    useLayout(structuredLayout());
    // Of the five item lines, only the code 123 and the bar code become items. The other three
    // each produce one report line after the order's heading.
    buy(QStringLiteral("P.TXT"),
        "1000042PED00007\r\n"
        "2000000000012300001\r\n"   // leading zeros: product 123
        "2789123456789500002\r\n"   // a bar code where the code belongs
        "2000000000099900003\r\n"   // unknown product
        "2ABC          00004\r\n"   // not a number
        "20000000000456 12  \r\n"); // trailing blanks: not a quantity
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 3 AND ITP_QTDPED = 2")), 1);
    // The first report line names the order by the number from the file, PED00007. The item lines
    // that follow it use the code as read.
    EXPECT_EQ(log.report.value(0), QStringLiteral("Inconsistência de produtos no pedido: PED00007")) << log.report.join(u'|').toStdString();
    EXPECT_TRUE(log.report.contains(QStringLiteral("Produto não disponível. 999 Qtde: 3")));
    // The code is reported trimmed and the quantity without leading zeros, so "00004" shows as 4.
    EXPECT_TRUE(log.report.contains(QStringLiteral("Código de produto inválido: ABC Qtde: 4"))) << log.report.join(u'|').toStdString();
    // Trailing blanks make " 12  " invalid, and it is reported exactly as read.
    EXPECT_TRUE(log.report.contains(QStringLiteral("Quantidade inválida. 456 Qtde:  12  "))) << log.report.join(u'|').toStdString();
    EXPECT_EQ(log.report.size(), 4);
}

// The products a file names are remembered for that file, found and not
// found alike, store after store; a product the catalogue gains is found
// by the next file.
TEST_F(ReaderTest, AProductLookedUpIsRememberedForItsFileOnly)
{
    // In this one file, both stores order 123, 999 and the bar code.
    useLayout(structuredLayout());
    buy(QStringLiteral("A.TXT"),
        "1000042PED00011\r\n2000000000012300001\r\n2000000000099900002\r\n2789123456789500003\r\n"
        "1000043PED00012\r\n2000000000012300004\r\n2000000000099900005\r\n2789123456789500006\r\n");
    // Rows come ordered by order and then product id. So "1:1,3:3" belongs to store 42 and
    // "1:4,3:6" to store 43, and neither store got the unknown 999.
    EXPECT_EQ(db.list(QStringLiteral("SELECT ITP_PRO_IDENTI || ':' || CAST(ITP_QTDPED AS INTEGER) FROM TPD_ITEPED "
                                     "ORDER BY ITP_PED_PEDPAL, ITP_PRO_IDENTI")),
              QStringLiteral("1:1,3:3,1:4,3:6"));
    EXPECT_TRUE(log.report.contains(QStringLiteral("Produto não disponível. 999 Qtde: 2")));
    EXPECT_TRUE(log.report.contains(QStringLiteral("Produto não disponível. 999 Qtde: 5")));

    // Product 999 now exists, so the next file finds it even though file A had remembered it as
    // missing.
    fx.addProduct(4, QStringLiteral("999"), QStringLiteral("PRODUTO NOVO"));
    buy(QStringLiteral("B.TXT"), "1000042PED00013\r\n2000000000099900007\r\n");
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 4 AND ITP_QTDPED = 7")), 1);
}

TEST_F(ReaderTest, ZeroOrNegativeQuantitiesAreNotOrderedAndAreReported)
{
    useLayout(structuredLayout());
    // Neither quantity is above zero: "00000" is zero and "-0002" is negative. The order therefore
    // gets no item and the file stays in the import folder.
    const auto r = buy(QStringLiteral("Q.TXT"),
                       "1000042PED00008\r\n"
                       "2000000000012300000\r\n"
                       "20000000000456-0002\r\n");
    EXPECT_EQ(r, OrderFileReader::NothingRecorded);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")), 0);
    EXPECT_TRUE(log.report.contains(QStringLiteral("Quantidade inválida. 123 Qtde: 00000"))) << log.report.join(u'|').toStdString();
    EXPECT_TRUE(log.report.contains(QStringLiteral("Quantidade inválida. 456 Qtde: -0002")));
    EXPECT_TRUE(inImport(QStringLiteral("Q.TXT")));
}

TEST_F(ReaderTest, FileWithoutAnyProductFoundStaysButIsRecorded)
{
    useLayout(structuredLayout());
    // Nothing was bought, but buy still records the file, and that gives the single TPD_ARQIMP
    // row.
    EXPECT_EQ(buy(QStringLiteral("NONE.TXT"), "1000042PED1\r\n2000000000099900001\r\n"), OrderFileReader::NothingRecorded);
    EXPECT_TRUE(inImport(QStringLiteral("NONE.TXT")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ARQIMP")), 1);
}

TEST_F(ReaderTest, AnyOrderWithItemsMovesTheFileNotOnlyTheLast)
{
    useLayout(structuredLayout());
    // The first order has an item and the second has none. That is still Recorded, so the file
    // goes to backup.
    EXPECT_EQ(buy(QStringLiteral("TWO.TXT"),
                  "1000042PED1\r\n2000000000012300001\r\n1000043PED2\r\n2000000000099900001\r\n"),
              OrderFileReader::Recorded);
    EXPECT_TRUE(inBackup(QStringLiteral("TWO.TXT")));
}

TEST_F(ReaderTest, StoreMissingInFileGoesToTheFirstControlRow)
{
    // No field names a store. The order takes the control row with the lowest key, "000042", which
    // gives 42.
    useLayout({{1, 2, 1, 13, QStringLiteral("RIT_PRO_CODEXT")}, {1, 2, 14, 18, QStringLiteral("RIT_QTDPED")}});
    buy(QStringLiteral("NOSTORE.TXT"), "000000000012300005\r\n");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PED_CLI_IDENTI FROM TPD_PEDIDO")).toInt(), 42);
}

TEST_F(ReaderTest, DuplicateProductIsReportedAndTheFirstLineKept)
{
    useLayout(structuredLayout());
    // Product 123 appears twice, with quantities 1 and 9. The first line's quantity 1 is the one
    // stored.
    buy(QStringLiteral("DUP.TXT"), "1000042PED1\r\n2000000000012300001\r\n2000000000012300009\r\n");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT ITP_QTDPED FROM TPD_ITEPED")).toInt(), 1);
    // The report uses the product id and the order's own number, not the code and number read from
    // the file.
    EXPECT_TRUE(log.report.contains(QStringLiteral("Produto 1 com qtde 9 já cadastrado no pedido: 00000000001")));
}

TEST_F(ReaderTest, AFileThatStopsLeavesNoOrderBehind)
{
    // refuseWrites makes the given statement on TPD_SISTEM fail with the message once the
    // condition holds. Here that is the update of the order sequence.
    useLayout(structuredLayout());
    // Numbering fails at the second order: the whole file is undone.
    refuseWrites(db.db(), QStringLiteral("STOP_SECOND"), QStringLiteral("TPD_SISTEM"), QStringLiteral("UPDATE"),
                 QStringLiteral("OLD.SIS_SEQPED >= 1"), QStringLiteral("numeração bloqueada"));
    // Stopped means the whole file is undone: no order, no item, and the file is not moved.
    EXPECT_EQ(buy(QStringLiteral("STOP.TXT"),
                  "1000042PED1\r\n2000000000012300001\r\n1000043PED2\r\n2000000000012300001\r\n"),
              OrderFileReader::Stopped);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")), 0);
    EXPECT_TRUE(inImport(QStringLiteral("STOP.TXT")));
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Geracabe. Erro ao gerar número do pedido.")));
}

TEST_F(ReaderTest, AnItemThatFailsIsUndoneAloneOrStopsTheFile)
{
    useLayout(structuredLayout());
    const QByteArray file = "1000042PED1\r\n2000000000012300001\r\n2000000000045600002\r\n"
                            "1000043PED2\r\n2000000000012300003\r\n";
    // A failure of the item alone: the other lines are kept.
    refuseWrites(db.db(), QStringLiteral("FAIL_ITEM"), QStringLiteral("TPD_ITEPED"), QStringLiteral("INSERT"),
                 QStringLiteral("NEW.ITP_PRO_IDENTI = 2"), QStringLiteral("item recusado"));
    EXPECT_EQ(buy(QStringLiteral("ONE.TXT"), file), OrderFileReader::Recorded);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")), 2);
    EXPECT_TRUE(log.report.contains(QStringLiteral("Pedido....: 00000000001")));
    // A failure that takes the file's transaction with it (a full disk, say):
    // what follows must not be written outside it. The server undoes only
    // the failed statement, never the transaction around it.
    if (TestDatabase::onServer())
        return;
    // The rows of the first part are cleared so that the counts below show only what the second
    // file leaves.
    db.exec(QStringLiteral("DELETE FROM TPD_ITEPED"));
    db.exec(QStringLiteral("DELETE FROM TPD_PEDIDO"));
    db.exec(QStringLiteral("DROP TRIGGER FAIL_ITEM"));
    // RAISE(ROLLBACK) ends the whole open transaction, not just the insert. The reader has to
    // notice this and stop.
    db.exec(QStringLiteral("CREATE TRIGGER LOSE_FILE BEFORE INSERT ON TPD_ITEPED WHEN NEW.ITP_PRO_IDENTI = 2 "
                           "BEGIN SELECT RAISE(ROLLBACK, 'disco cheio'); END"));
    // Another file (the first one's contents were bought).
    EXPECT_EQ(buy(QStringLiteral("TWO.TXT"), QByteArray(file).replace("PED1", "PED9")), OrderFileReader::Stopped);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")), 0);
    EXPECT_TRUE(inImport(QStringLiteral("TWO.TXT")));
}

// An order longer than the products looked up one by one in a file and
// than the items written at once: each line keeps the outcome it has in a
// short file, and the log keeps the file's order.
TEST_F(ReaderTest, ALongOrderKeepsEachLinesOutcomeAndTheLogInTheFilesOrder)
{
    constexpr int Products = 1200;
    // The order must be longer than the count after which TdmClient reads the whole catalogue. The
    // margin of 100 keeps the failing and late lines past that point.
    static_assert(Products > TdmClient::kReadWholeAfter + 100);
    // Product p has id 1000+p and code 5000+p. For example, p=100 is id 1100 with code 5100.
    for (int p = 0; p < Products; ++p)
        fx.addProduct(1000 + p, QString::number(5000 + p), QStringLiteral("PRODUTO %1").arg(p));
    // Two products of one code: the lower id, however the rows were added.
    fx.addProduct(5, QStringLiteral("8888"), QStringLiteral("SEGUNDO"));
    // Ids 5 and 4 share code 8888. Id 4 is added second, yet it is expected to win as the lower
    // id.
    fx.addProduct(4, QStringLiteral("8888"), QStringLiteral("PRIMEIRO"));
    // A code written with a leading zero is no product's code 777.
    fx.addProduct(6, QStringLiteral("0777"), QStringLiteral("ZERO A ESQUERDA"));
    // Ids 1100 and 2150 are the lines p=100 and p=1150. Their inserts fail one at a time, and each
    // is undone alone.
    refuseWrites(db.db(), QStringLiteral("FAIL_SOME"), QStringLiteral("TPD_ITEPED"), QStringLiteral("INSERT"),
                 QStringLiteral("NEW.ITP_PRO_IDENTI IN (1100, 2150)"), QStringLiteral("item recusado"));
    useLayout(structuredLayout());
    const auto item = [](qint64 code, int quantity) {
        // The code is zero-padded to 13 and the quantity to 5. For example, item(5000, 1) gives
        // "2000000000500000001\r\n".
        return QStringLiteral("2%1%2\r\n").arg(code, 13, 10, QLatin1Char('0')).arg(quantity, 5, 10, QLatin1Char('0')).toLatin1();
    };
    QByteArray file = "1000042PED1\r\n";
    for (int p = 0; p < Products; ++p) {
        // Quantities cycle from 1 to 7, so p=0 orders 1 and p=6 orders 7.
        file += item(5000 + p, 1 + p % 7);
        if (p == 300)
            file += item(5000, 9); // the first product again
        if (p == 1160)
            file += item(777, 3);
    }
    file += item(8888, 2);
    // There are 1200 lines, plus the repeated 5000, plus 777, plus 8888.
    EXPECT_EQ(buy(QStringLiteral("LONG.TXT"), file), OrderFileReader::Recorded);

    // Of the 1200 product lines, the 2 that fail are dropped. The 8888 line adds 1, for 1199 in
    // all. The repeat of 5000 and the code 777 add none.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")), Products - 2 + 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_PRO_IDENTI IN (1100, 2150, 5, 6)")), 0);
    // The value read is the quantity of product 1000. It is 1, from p=0, not the 9 of its repeat.
    EXPECT_EQ(count(QStringLiteral("SELECT ITP_QTDPED FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 1000")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT ITP_QTDPED FROM TPD_ITEPED WHERE ITP_PRO_IDENTI = 4")), 2);
    // The sum leaves out p=100 and p=1150, the two refused inserts. The quantity of every other
    // line counts once.
    EXPECT_EQ(count(QStringLiteral("SELECT SUM(ITP_QTDPED) FROM TPD_ITEPED WHERE ITP_PRO_IDENTI >= 1000")),
              [] {
                  qint64 sum = 0;
                  for (int p = 0; p < Products; ++p)
                      sum += (p == 100 || p == 1150) ? 0 : 1 + p % 7;
                  return sum;
              }());
    // The lines must appear in the file's order: p=100, then the repeat after p=300, then p=1150,
    // then 777 after p=1160.
    const QStringList expected{
        QStringLiteral("Produto...: 1100"),
        QStringLiteral("Produto 1000 com qtde 9 já cadastrado no pedido: 00000000001"),
        QStringLiteral("Produto...: 2150"),
        QStringLiteral("Produto não disponível. 777 Qtde: 3"),
    };
    qsizetype at = -1;
    for (const QString &line : expected) {
        // indexOf gives -1 for a missing line, which fails the check. Because at keeps its
        // maximum, one bad line does not make the later checks fail too.
        const qsizetype next = log.report.indexOf(line);
        EXPECT_GT(next, at) << line.toStdString() << "\n" << log.report.join(u'\n').toStdString();
        at = std::max(at, next);
    }
    EXPECT_TRUE(std::any_of(log.messages.cbegin(), log.messages.cend(), [](const QString &line) {
        // 1199 items are written, which matches Products - 1.
        return line.endsWith(QStringLiteral("itens gravados %1.").arg(Products - 1));
    })) << log.messages.join(u'\n').toStdString();
}

TEST_F(ReaderTest, ReferenceCodesAndWindows1252Text)
{
    // The reference "REFÉ" is compared with the file's text. Byte 0xC9 in the file is É in
    // Windows-1252, so the two must match once decoded.
    fx.addStore(QStringLiteral("000050"), 50, 1, QString(), QStringLiteral("REFÉ"));
    useLayout({{1, 1, 1, 1, {}, QStringLiteral("1")},
               {1, 1, 2, 5, QStringLiteral("CTR_CODREF")},
               {2, 2, 1, 1, {}, QStringLiteral("2")},
               {2, 2, 2, 14, QStringLiteral("RIT_PRO_CODEXT")},
               {2, 2, 15, 19, QStringLiteral("RIT_QTDPED")}});
    // An unknown reference skips its lines until the header of another store.
    buy(QStringLiteral("REF.TXT"), QByteArray("1REF\xC9\r\n2000000000012300001\r\n1NONE\r\n2000000000012300001\r\n"
                                              "1REF\xC9\r\n2000000000045600001\r\n"));
    // The header for "NONE" sits between the two headers for store 50. The second "REFÉ" header
    // therefore opens a second order, and there are two orders, both for 50.
    EXPECT_EQ(db.list(QStringLiteral("SELECT PED_CLI_IDENTI FROM TPD_PEDIDO ORDER BY PED_PEDPAL")), QStringLiteral("50,50"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")), 2);
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Cliente não cadastrado no arquivo de controle ou código da empresa esta zerado.")));
}

TEST_F(ReaderTest, UnknownReferenceInALaterFileOfTheRunIsNotChargedToAnotherStore)
{
    fx.addStore(QStringLiteral("000050"), 50, 1, QString(), QStringLiteral("REF1"));
    useLayout({{1, 1, 1, 1, {}, QStringLiteral("1")},
               {1, 1, 2, 5, QStringLiteral("CTR_CODREF")},
               {2, 2, 1, 1, {}, QStringLiteral("2")},
               {2, 2, 2, 14, QStringLiteral("RIT_PRO_CODEXT")},
               {2, 2, 15, 19, QStringLiteral("RIT_QTDPED")}});
    // Each buy starts its own run. Store 50 from R1 must not take R2's item.
    buy(QStringLiteral("R1.TXT"), "1REF1\r\n2000000000012300001\r\n");
    // The items of an unknown reference wait for the header of another store.
    buy(QStringLiteral("R2.TXT"), "1NONE\r\n2000000000045600001\r\n");
    EXPECT_EQ(db.list(QStringLiteral("SELECT PED_CLI_IDENTI FROM TPD_PEDIDO")), QStringLiteral("50"));
    // Only R1's item exists, so R2's item was not charged to store 50.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")), 1);
}

TEST_F(ReaderTest, UnknownReferenceInTheFileHeaderBuysNothingOfTheFile)
{
    // Records -1 hold the file header. Its columns 1..4 give the reference for every line below.
    useLayout({{-1, -1, 1, 4, QStringLiteral("CTR_CODREF")},
               {1, 2, 1, 13, QStringLiteral("RIT_PRO_CODEXT")},
               {1, 2, 14, 18, QStringLiteral("RIT_QTDPED")}});
    EXPECT_EQ(buy(QStringLiteral("HREF.TXT"), "NONE\r\n000000000012300001\r\n000000000045600002\r\n"),
              OrderFileReader::NothingRecorded);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")), 0);
    EXPECT_TRUE(inImport(QStringLiteral("HREF.TXT")));
}

TEST_F(ReaderTest, WithoutDefaultLayoutTheFileIsNotRead)
{
    // The return value is ignored. Without useLayout there is no layout, and the read must report
    // that through the interaction.
    arq.openKindSettings(FileKind::Orders, Direction::Import);
    const QString path = writeFile(importDir, QStringLiteral("X.TXT"), "1\r\n");
    // Aborted is the result when the layout parameters are missing. The error reaches ui as its
    // first message.
    EXPECT_EQ(reader.readOrderFile(path), OrderFileReader::Aborted);
    EXPECT_EQ(ui.errors.value(0), QStringLiteral("Parametros (tpd_laypar) do layout não existe !"));
}

TEST_F(ReaderTest, FileHeaderAndFileNameFillTheOrderFields)
{
    // Record -1 reads "CAB123" from the file's first line. Record 0 reads columns 1..4 of the file
    // name, "LOTE".
    useLayout({{-1, -1, 1, 6, QStringLiteral("RPD_GENER1")},
               {0, 0, 1, 4, QStringLiteral("RPD_GENER2")},
               {1, 2, 1, 6, QStringLiteral("CTR_CODCLI")},
               {1, 2, 7, 19, QStringLiteral("RIT_PRO_CODEXT")},
               {1, 2, 20, 24, QStringLiteral("RIT_QTDPED")}});
    buy(QStringLiteral("LOTE.TXT"), "CAB123\r\n000042000000000012300001\r\n");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PED_GENER1 || '/' || PED_GENER2 FROM TPD_PEDIDO")).toString(),
              QStringLiteral("CAB123/LOTE"));
    // The line used as a file header is not read as an item, so only one item exists.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")), 1);
}

TEST_F(ReaderTest, AFileWhoseMoveFailedIsNotBoughtAgain)
{
    useLayout(structuredLayout());
    // A plain file where the backup folder belongs: the move fails.
    writeFile(importDir, QStringLiteral("BKP"), "x");
    // The purchase still counts as Recorded. moveFailed reports the failure separately.
    EXPECT_EQ(buy(QStringLiteral("PED.TXT"), "1000042PED1\r\n2000000000012300001\r\n"), OrderFileReader::Recorded);
    EXPECT_TRUE(reader.moveFailed());
    ASSERT_TRUE(inImport(QStringLiteral("PED.TXT")));

    const QString path = QDir(importDir).filePath(QStringLiteral("PED.TXT"));
    // A new run on the same file recognises it by its contents and buys nothing.
    reader.startRun();
    EXPECT_EQ(reader.readOrderFile(path), OrderFileReader::AlreadyBought);
    // Recording again succeeds without adding a row, so TPD_ARQIMP still holds 1.
    EXPECT_TRUE(reader.recordImportedFile(path));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ARQIMP")), 1);
    // ARI_TAMARQ is the file's size in bytes: "1000042PED1\r\n" is 13 bytes and
    // "2000000000012300001\r\n" is 21, which makes 34. The hash is kept as 64 characters.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ARQIMP WHERE LENGTH(ARI_HASARQ) = 64 AND ARI_TAMARQ = 34")), 1);
    EXPECT_TRUE(std::any_of(log.report.begin(), log.report.end(),
                            [](const QString &l) { return l.startsWith(QStringLiteral("Arquivo já comprado em ")); }));

    // The same name with other contents is another file.
    writeFile(importDir, QStringLiteral("PED.TXT"), "1000042PED1\r\n2000000000045600001\r\n");
    // No startRun comes first, so this read shares the run above. The new contents are bought
    // anyway.
    EXPECT_EQ(reader.readOrderFile(path), OrderFileReader::Recorded);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")), 2);
}

// The pharmacy's system saves the same order file again (a new time) or
// under another name: the contents decide, so it is not bought twice.
TEST_F(ReaderTest, ACopySavedAgainOrRenamedIsNotBoughtTwice)
{
    useLayout(structuredLayout());
    const QByteArray content = "1000042PED1\r\n2000000000012300001\r\n";
    ASSERT_EQ(buy(QStringLiteral("PED.TXT"), content), OrderFileReader::Recorded);
    ASSERT_TRUE(inBackup(QStringLiteral("PED.TXT")));

    // The same bytes are saved again under the bought file's name.
    const QString again = writeFile(importDir, QStringLiteral("PED.TXT"), content);
    QFile touched(again);
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // The modification time is moved a day ahead, so only the contents can show that the file was
    // bought.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addDays(1), QFileDevice::FileModificationTime));
    touched.close();
    reader.startRun();
    EXPECT_EQ(reader.readOrderFile(again), OrderFileReader::AlreadyBought);
    // buy starts a new run and records the file. A copy under another name is still AlreadyBought.
    EXPECT_EQ(buy(QStringLiteral("PEDIDO-COPIA.TXT"), content), OrderFileReader::AlreadyBought);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")), 1);
}

TEST_F(ReaderTest, AFileOfTheSameNameInTheBackupFolderIsKept)
{
    useLayout(structuredLayout());
    // PED.TXT and PED_2.TXT are already taken, so the incoming PED.TXT must become PED_3.TXT.
    writeFile(reader.backupFolder, QStringLiteral("PED.TXT"), "antigo");
    writeFile(reader.backupFolder, QStringLiteral("PED_2.TXT"), "antigo 2");
    EXPECT_EQ(buy(QStringLiteral("PED.TXT"), "1000042PED1\r\n2000000000012300001\r\n"), OrderFileReader::Recorded);
    EXPECT_FALSE(inImport(QStringLiteral("PED.TXT")));
    EXPECT_EQ(readFile(QDir(reader.backupFolder).filePath(QStringLiteral("PED.TXT"))), QByteArray("antigo"));
    EXPECT_EQ(readFile(QDir(reader.backupFolder).filePath(QStringLiteral("PED_2.TXT"))), QByteArray("antigo 2"));
    EXPECT_EQ(readFile(QDir(reader.backupFolder).filePath(QStringLiteral("PED_3.TXT"))),
              QByteArray("1000042PED1\r\n2000000000012300001\r\n"));
}

// The buyer dies after the commit and before the move: the file stays in
// the import folder, and the next purchase must not record it again.
TEST_F(ReaderTest, ABuyerKilledBetweenCommitAndMoveDoesNotBuyTheFileTwice)
{
    useLayout(structuredLayout());
    const QString path = writeFile(importDir, QStringLiteral("KILL.TXT"), "1000042PED1\r\n2000000000012300001\r\n");
    QProcess child;
    // Without --no-wait, the child prints "committed" after its commit. It then sleeps without
    // end, before it would move the file.
    child.start(QDir(binDir()).filePath(QStringLiteral("order_file_buyer")), {db.path(), path, reader.backupFolder});
    ASSERT_TRUE(child.waitForStarted(10000));
    // This waits until the child has a full line or has exited. If it exits first, the check below
    // fails and shows its stderr.
    while (!child.canReadLine() && child.state() == QProcess::Running)
        child.waitForReadyRead(30000);
    ASSERT_EQ(child.readLine().trimmed(), QByteArray("committed")) << child.readAllStandardError().toStdString();
    // The kill lands while the child sleeps after its commit, so the order exists and the file has
    // not moved.
    child.kill();
    child.waitForFinished(10000);
    ASSERT_TRUE(inImport(QStringLiteral("KILL.TXT")));
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")), 1);

    reader.startRun();
    // This reader's new run finds the file's contents already bought by the killed process.
    EXPECT_EQ(reader.readOrderFile(path), OrderFileReader::AlreadyBought);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")), 1);
    // Moving it now (the screen offers to) keeps nothing behind.
    EXPECT_TRUE(reader.moveToBackup(path));
    EXPECT_TRUE(inBackup(QStringLiteral("KILL.TXT")));
}

// Two stations buy the same file at the same moment: the lock is taken
// before the file's identity is checked, so only one of them buys it.
TEST_F(ReaderTest, TwoPurchasesOfTheSameFileAtOnceBuyItOnce)
{
    useLayout(structuredLayout());
    for (int round = 1; round <= 5; ++round) {
        // The order number differs in each round. That way a file never matches the contents
        // bought in an earlier round.
        const QByteArray content = "1000042PED" + QByteArray::number(round) + "\r\n2000000000012300001\r\n";
        const QString path = writeFile(importDir, QStringLiteral("DUO%1.TXT").arg(round), content);
        QProcess first, second;
        for (QProcess *p : {&first, &second})
            p->start(QDir(binDir()).filePath(QStringLiteral("order_file_buyer")),
                     {db.path(), path, reader.backupFolder, QStringLiteral("--no-wait")});
        for (QProcess *p : {&first, &second})
            ASSERT_TRUE(p->waitForFinished(60000)) << round;
        // One bought it; the other found it bought or already moved.
        EXPECT_EQ((first.exitCode() == 0) + (second.exitCode() == 0), 1) << round;
        // Orders add up one per round, so after round r there are exactly r orders.
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")), round) << round;
        EXPECT_TRUE(inBackup(QStringLiteral("DUO%1.TXT").arg(round))) << round;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")), 5);
}

TEST_F(ReaderTest, OrdersWhoseItemsAllFailAreNotKept)
{
    useLayout(structuredLayout());
    const QByteArray unknownOnly = "1000042PED1\r\n2000000000099900001\r\n";
    for (int run = 0; run < 2; ++run) {
        // The file stays and is recorded, yet a second reading is NothingRecorded again, not
        // AlreadyBought. Its empty order is removed each time.
        EXPECT_EQ(buy(QStringLiteral("NONE.TXT"), unknownOnly), OrderFileReader::NothingRecorded);
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO")), 0) << "run " << run;
    }
    // Only the empty order of a file goes; an order of another file stays
    // even when it has no item (the desk may be typing it).
    db.exec(QStringLiteral("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS) VALUES ('99999999999', '0')"));
    EXPECT_EQ(buy(QStringLiteral("MIX.TXT"), "1000042PED1\r\n2000000000099900001\r\n1000043PED2\r\n2000000000012300001\r\n"),
              OrderFileReader::Recorded);
    // Of the orders with a client, only store 43's remains. Store 42's order is dropped because
    // all its items failed.
    EXPECT_EQ(db.list(QStringLiteral("SELECT PED_CLI_IDENTI FROM TPD_PEDIDO WHERE PED_CLI_IDENTI IS NOT NULL ORDER BY 1")),
              QStringLiteral("43"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO WHERE PED_PEDPAL = '99999999999'")), 1);
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Pedidos lidos 2, pedidos gravados 1.")));
}

TEST_F(ReaderTest, StoreMissingOrMatchedTwiceTakesTheFirstControlRowByItsKey)
{
    // Rows inserted out of key order: the first by CTR_CODCLI wins, not the
    // first the database happens to return.
    fx.addStore(QStringLiteral("000007"), 7);
    // A second row with key "000007" gives id 8. Id 7 is the one expected.
    fx.addStore(QStringLiteral("000007"), 8);
    // Compared as text, "000007" sorts before "0042" and "000042", so the 000007 rows come first.
    fx.addStore(QStringLiteral("0042"), 44);
    useLayout({{1, 2, 1, 13, QStringLiteral("RIT_PRO_CODEXT")}, {1, 2, 14, 18, QStringLiteral("RIT_QTDPED")}});
    buy(QStringLiteral("NOSTORE.TXT"), "000000000012300005\r\n");
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PED_CLI_IDENTI FROM TPD_PEDIDO")).toInt(), 7);
}

TEST_F(ReaderTest, AnOverlongLineIsReportedAndSkipped)
{
    useLayout(structuredLayout());
    // The item line is kMaxLineBytes+11 bytes long. It is skipped, and the short item after it is
    // still bought.
    QByteArray file = "1000042PED1\r\n2" + QByteArray(OrderFileReader::kMaxLineBytes + 10, '9') + "\r\n"
                      "2000000000012300001\r\n";
    EXPECT_EQ(buy(QStringLiteral("LONG.TXT"), file), OrderFileReader::Recorded);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED")), 1);
    // The report's text gives the limit as 65536 bytes.
    EXPECT_TRUE(log.report.contains(QStringLiteral("Linha longa demais (mais de 65536 bytes) ignorada.")));
}

TEST_F(ReaderTest, ALockHeldTooLongByAnotherStationIsReportedAsSuch)
{
    useLayout(structuredLayout());
    // Another station writes: it holds the file's write lock, or the
    // server's writers' lock.
    const bool server = TestDatabase::onServer();
    // The wait for a lock on this connection is cut to 50 ms. The purchase stops quickly instead
    // of waiting for the other station.
    db.exec(server ? QStringLiteral("SET lock_timeout = 50") : QStringLiteral("PRAGMA busy_timeout = 50"));
    {
        QSqlDatabase other = db.openAnother(QStringLiteral("other-station"));
        ASSERT_TRUE(other.isOpen());
        QSqlQuery hold(other);
        // The server is held by the advisory lock Sql::WriterLock. SQLite is held by BEGIN
        // IMMEDIATE, which takes the write lock.
        ASSERT_TRUE(hold.exec(server ? QStringLiteral("SELECT pg_advisory_lock(%1)").arg(Sql::WriterLock)
                                     : QStringLiteral("BEGIN IMMEDIATE")));
        reader.startRun();
        const QString path = writeFile(importDir, QStringLiteral("LOCK.TXT"), "1000042PED1\r\n2000000000012300001\r\n");
        // Running out of waiting time for the lock stops the file. Nothing is bought and the file
        // is not moved.
        EXPECT_EQ(reader.readOrderFile(path), OrderFileReader::Stopped);
        hold.exec(server ? QStringLiteral("SELECT pg_advisory_unlock_all()") : QStringLiteral("ROLLBACK"));
        // The block ends so that the query and the connection copy are gone before removeDatabase.
        // Qt warns when a connection is removed while still in use.
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("other-station"));
    EXPECT_TRUE(log.report.contains(QStringLiteral("O banco de dados está ocupado por outra estação (tempo de espera esgotado). "
                                                   "O arquivo não foi comprado; tente de novo.")))
        << log.report.join(u'|').toStdString();
    // The timeout must be reported as a busy database, not as an error reading the text file.
    EXPECT_FALSE(log.messages.contains(QStringLiteral("PegaText. Erro ao ler arquivo texto.")));
    EXPECT_TRUE(inImport(QStringLiteral("LOCK.TXT")));
}
