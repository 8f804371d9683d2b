/*
 * Runs the vesk-batch "price" command as a child process on an OrderFixture database, with the
 * clock fixed through VESK_BATCH_NOW, and reads the JSON it prints. Each test checks the printed
 * items, refusals, totals and flags, and also what was or was not written to TPD_PEDIDO,
 * TPD_ITEPED and the order counter. Saving is shown to need current data, to apply header options,
 * and to keep nothing when any item fails. Other tests check totals of cent values as printed
 * text, and discount methods, taxes, the order minimum and engine warnings.
 */
#include "OrderFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

using vesk::test::OrderFixture;

namespace {

// exitCode stays -1 when the run does not finish in time; json is empty when stdout holds no JSON
// object.
struct PriceRun {
    int exitCode = -1;
    QJsonObject json;
    QString errors;
};

// The moment the tool runs at, and the data update recorded just before it.
const char *const kNow = "2026-03-10T10:00:00";
// Set beside SIS_DIACON = 7, this makes the data current for the fixed moment; the tests that save
// need that.
const char *const kDataUpdated = "2026-03-10 06:00:00";

PriceRun price(const QString &db, const QStringList &args)
{
    const QString binDir = qEnvironmentVariable("VESK_BIN_DIR", QCoreApplication::applicationDirPath());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VESK_BATCH_NOW", kNow);
    p.setProcessEnvironment(env);
    p.start(QDir(binDir).filePath("vesk-batch"), QStringList{"price", db} + args);
    PriceRun r;
    // On timeout the run is returned unfilled, so the callers' exit-code checks fail.
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitCode();
    r.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    r.errors = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

} // namespace

TEST(PriceCommand, PricesWithoutWritingAndExplainsRefusals)
{
    OrderFixture f;
    // Four products are asked for; only P100 and P200 are priced, while P300 and the unknown NADA
    // are refused.
    const PriceRun r = price(f.data.path(), {"--store", "L1", "P100:3", "P200:2", "P300:1", "NADA:1"});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QJsonArray items = r.json["itens"].toArray();
    ASSERT_EQ(items.size(), 2);
    const QJsonObject first = items[0].toObject();
    EXPECT_EQ(first["ITP_PRO_CODEXT"].toString(), "P100");
    EXPECT_DOUBLE_EQ(first["ITP_VLRTAB"].toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(first["ITP_VLRLIQ"].toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(first["ITP_PMAXIC"].toDouble(), 15.0);
    EXPECT_TRUE(first.contains("ITP_ICMSTV"));
    EXPECT_TRUE(first["descontos"].isArray());
    // Refused products come with the reason pricing gave them.
    const QJsonArray refused = r.json["recusados"].toArray();
    ASSERT_EQ(refused.size(), 2);
    EXPECT_EQ(refused[0].toObject()["produto"].toString(), "P300");
    EXPECT_EQ(refused[0].toObject()["motivo"].toString(), "Produto não disponível para a unidade de fatura");
    // A refused product still carries its item, here with ITP_SITPRO "S".
    EXPECT_EQ(refused[0].toObject()["item"].toObject()["ITP_SITPRO"].toString(), "S");
    EXPECT_EQ(refused[1].toObject()["motivo"].toString(), "Produto NADA não encontrado");
    const QJsonObject totals = r.json["totais"].toObject();
    EXPECT_EQ(totals["PED_QTDITE"].toInt(), 2);
    // P100 gives 3 x 10.0 = 30.0, which leaves 5.0 for the two P200.
    EXPECT_DOUBLE_EQ(totals["PED_TOTLIQ"].toDouble(), 35.0);
    // The fixture records no data update, so the output is flagged as outdated.
    EXPECT_TRUE(r.json["dados_desatualizados"].toBool());
    EXPECT_FALSE(r.json["gravado"].toBool());

    // Pricing without --save writes no order and takes no order number.
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_PEDIDO").toInt(), 0);
    EXPECT_EQ(f.data.scalar("SELECT SIS_SEQPED FROM TPD_SISTEM").toInt(), 0);
}

TEST(PriceCommand, SaveKeepsTheOrderAndHeaderOptionsApply)
{
    OrderFixture f;
    f.data.exec("UPDATE TPD_SISTEM SET SIS_DATATU = ?, SIS_DIACON = 7", {kDataUpdated});
    const PriceRun r = price(f.data.path(), {"--store", "L1", "--unit", "U20", "--term", "042", "P200:4", "--save"});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.json["gravado"].toBool());
    EXPECT_EQ(r.json["pedido"].toObject()["PED_UNI_CODEXT"].toString(), "U20");
    // The term is kept as text, leading zero included.
    EXPECT_EQ(f.data.scalar("SELECT PED_CPG_CODEXT FROM TPD_PEDIDO").toString(), "042");
    EXPECT_DOUBLE_EQ(f.data.scalar("SELECT PED_TOTLIQ FROM TPD_PEDIDO").toDouble(), 10.0);
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_ITEPED").toInt(), 1);

    // An unknown store makes the run exit 1 with its reason on stderr.
    const PriceRun bad = price(f.data.path(), {"--store", "L9", "P200:1"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_TRUE(bad.errors.contains("loja não encontrada: L9"));
}

TEST(PriceCommand, ASaveThatCannotWriteAnItemSavesNothingAndSaysWhy)
{
    OrderFixture f;
    f.data.exec("UPDATE TPD_SISTEM SET SIS_DATATU = ?, SIS_DIACON = 7", {kDataUpdated});
    // The second item meets what a full disk does to a write.
    vesk::test::refuseWrites(f.data.db(), "FULL_DISK", "TPD_ITEPED", "INSERT", "NEW.ITP_PRO_IDENTI = 200",
                       "database or disk is full");
    // P100 is inserted first and would succeed; the refused P200 must undo it as well.
    const PriceRun r = price(f.data.path(), {"--store", "L1", "P100:3", "P200:2", "--save"});
    EXPECT_EQ(r.exitCode, 1);
    // The disk-full error reaches the user as a Portuguese message, without the SQL statement.
    EXPECT_TRUE(r.errors.contains("Não há espaço em disco para gravar no banco de dados.")) << r.errors.toStdString();
    EXPECT_FALSE(r.errors.contains("INSERT")) << r.errors.toStdString();
    // A failed save prints no JSON at all.
    EXPECT_TRUE(r.json.isEmpty());
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_PEDIDO").toInt(), 0);
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_ITEPED").toInt(), 0);
}

TEST(PriceCommand, SavingOnOutdatedDataFailsInsteadOfIgnoringTheHeader)
{
    OrderFixture f; // no data update recorded: the data is out of date
    // Saving with --unit on outdated data must fail rather than save without the header options.
    const PriceRun r = price(f.data.path(), {"--store", "L1", "--unit", "U20", "P200:4", "--save"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.errors.contains("Base de dados desatualizada")) << r.errors.toStdString();
    EXPECT_EQ(f.data.scalar("SELECT COUNT(*) FROM TPD_PEDIDO").toInt(), 0);
}

TEST(PriceCommand, TotalsOfCentValuesPrintWithoutBinaryNoise)
{
    OrderFixture f;
    // 3 x 5,92 + 1 x 39,66 sums to 57.419999999999995 in binary.
    f.data.exec("UPDATE TPD_TABPRE SET TBP_TABPRE = '5,92' WHERE TBP_PRO_IDENTI = 100");
    // Prices are stored as text with a decimal comma.
    f.data.exec("UPDATE TPD_TABPRE SET TBP_TABPRE = '39,66' WHERE TBP_PRO_IDENTI = 200");
    const PriceRun r = price(f.data.path(), {"--store", "L1", "P100:3", "P200:1"});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QJsonObject totals = r.json["totais"].toObject();
    // The compact JSON text is searched because the check is on how the total is printed: 3 x 5.92
    // + 39.66 = 57.42.
    EXPECT_EQ(QJsonDocument(totals).toJson(QJsonDocument::Compact).contains("\"PED_TOTLIQ\":57.42"), true)
        << QJsonDocument(totals).toJson().toStdString();
}

TEST(PriceCommand, ShowsDiscountsMethodLogTaxesMinimumAndTheEnginesWarnings)
{
    OrderFixture f;
    // The method key reads PRO_IDENTI, so CUM's detail value '100' matches product 100; OUT has no
    // detail row and is logged as invalid.
    f.data.exec("INSERT INTO TPD_CHVMET (CME_IDENTI, CME_CODEXT, CME_TABELA, CME_CAMPO, CME_CFGPAR) VALUES (1, 'PRODUT', 'TPD_PRODUT', 'PRO_IDENTI', 0)");
    f.data.exec("INSERT INTO TPD_METDES (MDE_IDENTI, MDE_SEQUEN, MDE_TIPMET, MDE_CHAVE1, MDE_CHAVE2, MDE_CHAVE3, MDE_CHAVE4, MDE_CHAVE5, MDE_PARAR) "
                "VALUES ('CUM', 10, 'C', 'PRODUT', '0', '0', '0', '0', 'N'), ('OUT', 20, 'N', 'PRODUT', '0', '0', '0', '0', 'N')");
    f.data.exec("INSERT INTO TPD_DETMET (DME_MDE_IDENTI, DME_EMBVEN, DME_VLRCH1, DME_VLRCH2, DME_VLRCH3, DME_VLRCH4, DME_VLRCH5, "
                "DME_TIPOPE, DME_MODAPL, DME_PERDES, DME_PRAZO) VALUES ('CUM', '*', '100', '0', '0', '0', '0', 'D', 'P', 10, 0)");
    // An ICMS rule for the store's own tax region and regime, with a full base and an 18% rate.
    f.data.exec("INSERT INTO TPD_REGTRB (TRB_TIPTRB, TRB_REGTRB, TRB_ZNTORI, TRB_ZNTDES, TRB_CLAFIS, TRB_GRPITE, TRB_SITFIS, "
                "TRB_PRO_IDENTI, TRB_CATREP, TRB_PERBAS, TRB_PERALQ, TRB_SOMREP, TRB_SOMIPI, TRB_SOMLIQ) "
                "SELECT 'ICMS', COALESCE(CLI_REGTRB, ''), 'SP', COALESCE(CLI_ZNTRIB, ''), '*', '*', '*', 0, '*', 100, 18, 'S', 'N', 'N' "
                "FROM TPD_CLIENT WHERE CLI_CODEXT = 'L1'");
    // A 500 minimum for the payment terms, which this order does not reach.
    f.data.exec("UPDATE TPD_CONPGT SET CPG_TIPLIM = '0', CPG_VLRLIM = 500, CPG_CTRMIN = 'B'");
    // 30 boxes of a product whose maximum is 5: the engine warns.
    const PriceRun r = price(f.data.path(), {"--store", "L1", "P100:30"});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    const QJsonObject item = r.json["itens"].toArray()[0].toObject();
    // The 10% discount from CUM takes 10.0 to 9.0.
    EXPECT_DOUBLE_EQ(item["ITP_VLRFAT"].toDouble(), 9.0);
    ASSERT_EQ(item["descontos"].toArray().size(), 1);
    EXPECT_EQ(item["descontos"].toArray()[0].toObject()["IMD_MDE_IDENTI"].toString(), "CUM");
    const QJsonArray methods = item["metodos"].toArray();
    ASSERT_EQ(methods.size(), 2);
    EXPECT_EQ(methods[0].toString(), "Método:    CUM Situação: VALIDO Motivo: DESCONTO 10,00%");
    EXPECT_EQ(methods[1].toString(), "Método:    OUT Situação: INVALIDO Motivo: SEM DETALHE");
    const QJsonObject icms = item["impostos"].toObject()["ICMS"].toObject();
    EXPECT_DOUBLE_EQ(icms["base"].toDouble(), 9.0);
    // 18% of the 9.0 base is 1.62.
    EXPECT_DOUBLE_EQ(icms["valor"].toDouble(), 1.62);
    EXPECT_FALSE(r.json["minimo"].toObject()["ok"].toBool());
    EXPECT_EQ(r.json["minimo"].toObject()["minimo"].toString(), "R$ 500,00");
    const QJsonArray said = r.json["mensagens"].toArray();
    bool warned = false;
    // Any message of type "aviso" with that text counts, wherever it appears in the list.
    for (const QJsonValue &v : said)
        warned = warned || (v.toObject()["tipo"].toString() == "aviso"
                            && v.toObject()["texto"].toString().contains("Foram selecionadas 30 unidades"));
    EXPECT_TRUE(warned) << QJsonDocument(said).toJson().toStdString();
}
