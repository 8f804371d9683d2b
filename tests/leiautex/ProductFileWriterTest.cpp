// Product files: byte-exact records in both kinds, names and the order asked for.
#include "LayoutFixture.h"
#include "leiautex/ProductFileWriter.h"
#include "leiautex/UDMArq.h"
#include "support/ScriptedInteraction.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::leiautex;
using namespace vesk::test;

namespace {

// The fixture holds two snapshot rows inserted out of code order and an existing output folder.
// The settings object and the writer share the database, the scripted interaction and the memory
// log.
class ProductWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        addSnapshotRow(QStringLiteral("200"), QStringLiteral("DIPIRONA 500MG"), QStringLiteral("7891000000200"), 3.5, 2.976);
        addSnapshotRow(QStringLiteral("100"), QStringLiteral("AMOXICILINA 500MG"), QStringLiteral("0000000000000"), 12.0, 10.2);
        outDir = tmp.filePath(QStringLiteral("out"));
        QDir().mkpath(outDir);
        writer.folder = outDir;
    }

    void addSnapshotRow(const QString &code, const QString &name, const QString &bar, double list, double net)
    {
        // The values bind in order to the five placeholders: code, description, barcode, list
        // value (VLRTAB) and net value (VLRLIQ).
        db.exec(QStringLiteral("INSERT INTO TPD_PCACHE (PCA_PRO_CODEXT, PCA_PRO_DESCRI, PCA_PRO_CODBAR, PCA_ITP_VLRTAB, "
                               "PCA_ITP_VLRLIQ, PCA_UNI_CODEXT, PCA_CPG_CODEXT, PCA_CLI_CODEXT, PCA_DATCRI) "
                               "VALUES (?, ?, ?, ?, ?, 'U01', '030', '0042', '2026-12-13 09:08:07')"),
                {code, name, bar, list, net});
    }

    // The layout has four data fields plus a fixed semicolon at column 42, so each record is 42
    // characters before CR LF. The barcode takes columns 21-33 as text, so a barcode of all zeros
    // keeps every digit.
    static QList<TestField> productFields()
    {
        const QString txt = DataType::Text, dec = DataType::Decimal;
        return {
            {2, 2, 1, 6, QStringLiteral("PCA_PRO_CODEXT"), {}, txt, QStringLiteral("%-*s")},
            {2, 2, 7, 20, QStringLiteral("PCA_PRO_DESCRI"), {}, txt, QStringLiteral("#")},
            {2, 2, 21, 33, QStringLiteral("PCA_PRO_CODBAR"), {}, txt, QStringLiteral("#")},
            {2, 2, 34, 41, QStringLiteral("PCA_ITP_VLRLIQ"), {}, dec, QStringLiteral("%.2f")},
            {2, 2, 42, 42, {}, QStringLiteral(";")},
        };
    }

    void useLayout(const QString &kind, QList<TestField> fields, const QString &source = QStringLiteral("TPD_PCACHE"))
    {
        TestLayout head;
        head.kind = kind;
        head.direction = Direction::Export;
        head.source = source;
        head.separator = QStringLiteral(",");
        fx.addLayout(head, fields);
        // Settings are reopened after the layout is added so the writer reads this layout. The
        // test that calls this repeatedly clears the layout tables first.
        ASSERT_TRUE(arq.openKindSettings(kind, Direction::Export));
    }

    QByteArray out(const QString &name) { return readFile(QDir(outDir).filePath(name)); }

    TestDatabase db;
    LayoutFixture fx{db};
    ScriptedInteraction ui;
    MemoryLog log;
    TDMArq arq{db.db(), ui, log};
    ProductFileWriter writer{arq};
    QTemporaryDir tmp;
    QString outDir;
};

} // namespace

TEST_F(ProductWriterTest, ProductTableIsNamedAfterTheSnapshotAndWrittenByteForByte)
{
    useLayout(FileKind::Products, productFields());
    // The clause sorts 100 ahead of 200, which were inserted the other way round.
    writer.orderClause = QStringLiteral(" order by pro_codext");
    EXPECT_EQ(writer.exportTable(), 1);
    // AMOXICILINA 500MG is cut to 14 columns, and 10.2 becomes 00010,20 using the layout's comma.
    // The semicolon closes each record before CR LF.
    EXPECT_EQ(out(QStringLiteral("DICU010300042") + QStringLiteral("20261213090807.TXT")),
              QByteArray("100   " "AMOXICILINA 50" "0000000000000" "00010,20" ";\r\n"
                         "200   " "DIPIRONA 500MG" "7891000000200" "00002,98" ";\r\n"));
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Gravando tabela TPD_PCACHE no arquivo texto.")));
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Concluido com sucesso.")));
    EXPECT_TRUE(log.errors.isEmpty());
}

TEST_F(ProductWriterTest, EmptySnapshotStillWritesItsFileNamedByTheMoment)
{
    // With no rows there is no PCA_DATCRI to name the file after, so the name falls back to
    // writer.now. The file is still created, and it is empty.
    db.exec(QStringLiteral("DELETE FROM TPD_PCACHE"));
    useLayout(FileKind::Products, productFields());
    writer.now = [] { return QDateTime(QDate(2026, 12, 1), QTime(10, 0, 0)); };
    EXPECT_EQ(writer.exportTable(), 1);
    EXPECT_EQ(out(QStringLiteral("DIC20261201100000.TXT")), QByteArray());
    EXPECT_TRUE(log.messages.contains(QStringLiteral("Concluido com sucesso.")));
}

TEST_F(ProductWriterTest, GenericKindTakesItsNameFromItsFieldsAndWritesOnlyItems)
{
    fx.addProduct(7, QStringLiteral("777"), QStringLiteral("SORO FISIOLOGICO"));
    fx.addProduct(8, QStringLiteral("888"), QStringLiteral("ALCOOL 70"));
    // Fields tagged 0 are fixed texts joined into the file name PROD.TXT. The field tagged 1 is a
    // header that is never written. Fields tagged 2 are the item columns, read from TPD_PRODUT.
    useLayout(FileKind::Generic,
              {{0, 0, 1, 4, {}, QStringLiteral("PROD")},
               {0, 0, 5, 8, {}, QStringLiteral(".TXT")},
               {1, 1, 1, 3, {}, QStringLiteral("CAB")},  // selected, never written
               {2, 2, 1, 4, QStringLiteral("PRO_CODEXT"), {}, DataType::Text, QStringLiteral("#")},
               {2, 2, 5, 20, QStringLiteral("PRO_DESCRI"), {}, DataType::Text, QStringLiteral("#")}},
              QStringLiteral("TPD_PRODUT"));
    writer.orderClause = QStringLiteral(" order by pro_descri");
    EXPECT_EQ(writer.exportTable(), 1);
    // Ordering by description puts 888 first. ALCOOL 70 is padded to the 16 columns of 5-20, while
    // SORO FISIOLOGICO fills them exactly.
    EXPECT_EQ(out(QStringLiteral("PROD.TXT")), QByteArray("888 ALCOOL 70       \r\n777 SORO FISIOLOGICO\r\n"));
}

TEST_F(ProductWriterTest, OrderClausesOtherThanColumnsOfTheSourceAreRefused)
{
    useLayout(FileKind::Products, productFields());
    // Each clause is refused with code 2 and the build-statement message: an appended second
    // statement, a direction word, a where clause, and a column outside the source.
    for (const char *clause : {" order by 1; DELETE FROM TPD_PCACHE", " order by pro_codext desc", " where 1=1",
                               " order by cli_senha"}) {
        log.messages.clear();
        writer.orderClause = QString::fromLatin1(clause);
        EXPECT_EQ(writer.exportTable(), 2) << clause;
        EXPECT_TRUE(log.messages.contains(QStringLiteral("Expogene. Erro ao montar sentença para ler arquivo de lay-out. ")))
            << clause;
    }
    // The count still at 2 shows the appended DELETE never ran. The empty folder shows that
    // refusal comes before any file is opened.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_PCACHE")).toInt(), 2);
    EXPECT_TRUE(QDir(outDir).entryList(QDir::Files).isEmpty());
}

TEST_F(ProductWriterTest, MissingFolderOpensNoFile)
{
    useLayout(FileKind::Products, productFields());
    writer.folder = tmp.filePath(QStringLiteral("missing"));
    // A missing folder gives code 3 and an error naming the folder's path.
    EXPECT_EQ(writer.exportTable(), 3);
    EXPECT_TRUE(log.errors.contains(QStringLiteral("Diretório ") + writer.folder + QStringLiteral(" não existe.")));
}

TEST_F(ProductWriterTest, LayoutsReadOnlyTheProductTables)
{
    // A layout over the settings row would write the FTP, web-service and
    // proxy passwords into a file; over the users table, their digests.
    db.exec(QStringLiteral("UPDATE TPD_SISTEM SET SIS_FTPPAS = 'SEGREDO', SIS_SENPRX = 'SEGREDO'"));
    const struct {
        const char *source;
        const char *column;
    } refused[] = {{"TPD_SISTEM", "SIS_FTPPAS"}, {"tpd_sistem", "SIS_SENPRX"}, {"TPD_USUARI", "USU_SENACE"},
                   {"V_PRENOT", "PED_PEDPAL"}, {"TPD_CLIENT", "CLI_CODEXT"}};
    // Each pass clears both layout tables so only the current layout exists. The lowercase
    // tpd_sistem case shows that the source check ignores case.
    for (const auto &c : refused) {
        log.errors.clear();
        log.messages.clear();
        db.exec(QStringLiteral("DELETE FROM TPD_LAYDET"));
        db.exec(QStringLiteral("DELETE FROM TPD_LAYPAR"));
        useLayout(FileKind::Generic,
                  {{0, 0, 1, 9, {}, QStringLiteral("VAZOU.TXT")},
                   {2, 2, 1, 20, QString::fromLatin1(c.column), {}, DataType::Text, QStringLiteral("#")}},
                  QString::fromLatin1(c.source));
        EXPECT_EQ(writer.exportTable(), 2) << c.source;
        EXPECT_TRUE(log.messages.contains(QStringLiteral("Expogene. Erro ao montar sentença para ler arquivo de lay-out. ")))
            << c.source;
    }
    EXPECT_TRUE(QDir(outDir).entryList(QDir::Files).isEmpty());
    // isProductSource also trims blanks and ignores case.
    EXPECT_TRUE(ProductFileWriter::isProductSource(QStringLiteral(" tpd_pcache ")));
    EXPECT_TRUE(ProductFileWriter::isProductSource(QStringLiteral("TPD_PRODUT")));
}
