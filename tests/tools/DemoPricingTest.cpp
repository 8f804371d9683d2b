// vesk-batch price on the small demo database: every kind of commercial
// rule the generator writes shows up in what the command prints (discount
// records, the method log, taxes, refusals, warnings and the minimum).
#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

QProcess *startBatch(QProcess &p, const QStringList &args)
{
    const QString binDir = qEnvironmentVariable("VESK_BIN_DIR", QCoreApplication::applicationDirPath());
    // The data is made for one day and priced on it, whatever the day the
    // tests run.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESK_BATCH_NOW"), QStringLiteral("2026-03-10T10:00:00"));
    p.setProcessEnvironment(env);
    p.start(QDir(binDir).filePath(QStringLiteral("vesk-batch")), args);
    return &p;
}

struct Priced {
    int exitCode = -1;
    QJsonObject json;
    QString errors;

    QJsonObject item(const QString &code) const
    {
        for (const QJsonValue &v : json[QStringLiteral("itens")].toArray())
            if (v[QStringLiteral("ITP_PRO_CODEXT")].toString() == code)
                return v.toObject();
        return {};
    }
    QString refusal(const QString &code) const
    {
        for (const QJsonValue &v : json[QStringLiteral("recusados")].toArray())
            if (v[QStringLiteral("produto")].toString() == code)
                return v[QStringLiteral("motivo")].toString();
        return {};
    }
};

/// The discount record of `rule` on an item, or an empty object.
QJsonObject record(const QJsonObject &item, const QString &rule)
{
    for (const QJsonValue &v : item[QStringLiteral("descontos")].toArray())
        if (v[QStringLiteral("IMD_MDE_IDENTI")].toString() == rule)
            return v.toObject();
    return {};
}

bool logSays(const QJsonObject &item, const QString &rule, const QString &rest)
{
    for (const QJsonValue &v : item[QStringLiteral("metodos")].toArray())
        if (v.toString().startsWith(QStringLiteral("Método: %1 Situação: %2").arg(rule, 6).arg(rest)))
            return true;
    return false;
}

double tax(const QJsonObject &item, const char *type, const char *field)
{
    return item[QStringLiteral("impostos")][QLatin1String(type)][QLatin1String(field)].toDouble();
}

class DemoPricing : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new QTemporaryDir;
        s_path = QDir(s_dir->path()).filePath(QStringLiteral("VeskData.db"));
        QProcess p;
        startBatch(p, {QStringLiteral("demo-data"), s_path, QStringLiteral("--profile"), QStringLiteral("small")});
        p.waitForFinished(120000);
        s_ready = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(s_ready);
        m_name = QUuid::createUuid().toString();
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(s_path);
        ASSERT_TRUE(db.open());
    }
    void TearDown() override
    {
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    QStringList column(const QString &sql) const
    {
        QStringList out;
        QSqlQuery q(QSqlDatabase::database(m_name));
        q.exec(sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QString first(const QString &sql) const
    {
        const QStringList all = column(sql);
        return all.isEmpty() ? QString() : all.first();
    }
    /// The first product a discount rule's details name.
    QString productOfRule(const QString &rule, const QString &extra = {}) const
    {
        return first(QStringLiteral("SELECT p.PRO_CODEXT FROM TPD_DETMET d JOIN TPD_PRODUT p ON p.PRO_IDENTI = d.DME_VLRCH1 "
                                    "WHERE d.DME_MDE_IDENTI = '%1' %2 ORDER BY p.PRO_IDENTI").arg(rule, extra));
    }

    static Priced price(const QStringList &args)
    {
        QProcess p;
        startBatch(p, QStringList{QStringLiteral("price"), s_path} + args);
        Priced r;
        if (!p.waitForFinished(60000))
            return r;
        r.exitCode = p.exitCode();
        r.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
        r.errors = QString::fromLocal8Bit(p.readAllStandardError());
        return r;
    }

    static QTemporaryDir *s_dir;
    static QString s_path;
    static bool s_ready;
    QString m_name;
};

QTemporaryDir *DemoPricing::s_dir = nullptr;
QString DemoPricing::s_path;
bool DemoPricing::s_ready = false;

TEST_F(DemoPricing, DiscountRulesTaxesAndWarningsOfAnOrdinaryOrder)
{
    // A chain store in MG of discount group D1 with the pass-through
    // category: its orders meet the most rules.
    const QString store = first("SELECT CLI_CODEXT FROM TPD_CLIENT WHERE CLI_UNIFED = 'MG' AND CLI_GRPDES = 'D1' "
                                "AND CLI_CATREP = 'REP1' ORDER BY CLI_IDENTI");
    ASSERT_FALSE(store.isEmpty());
    const QString promotion = productOfRule("PRM01");
    const QString launch = productOfRule("LAN01");
    const QString fixedPrice = productOfRule("FIX01");
    const QString offer = productOfRule("SEM01");
    const QString surcharge = productOfRule("FRT01", "AND d.DME_VLRCH1 NOT IN (SELECT DME_VLRCH1 FROM TPD_DETMET WHERE DME_MDE_IDENTI = 'SEM01')");
    const QString levels = first("SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_FOR_IDENTI IN "
                                 "(SELECT DME_VLRCH1 FROM TPD_DETMET WHERE DME_MDE_IDENTI = 'QTD01') ORDER BY PRO_IDENTI");
    const QString ownIcms = first("SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_IDENTI IN "
                                  "(SELECT TRB_PRO_IDENTI FROM TPD_REGTRB WHERE TRB_PRO_IDENTI > 0) ORDER BY PRO_IDENTI");
    const QString withheld = first("SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_SITFIS = 'NEU' AND PRO_SITREG <> 'D' ORDER BY PRO_IDENTI");
    const QString adjusted = first("SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_SITFIS = 'NEG' AND PRO_SITREG <> 'D' "
                                   "AND PRO_SITPRO NOT LIKE 'S%' ORDER BY PRO_IDENTI");
    const QString ipiRate = first("SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_ALQIPI > 0 ORDER BY PRO_IDENTI");
    const QString ipiFixed = first("SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_PTAIPI > 0 ORDER BY PRO_IDENTI");
    const QString generic = first("SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_GRPITE = 'GEN' AND PRO_SITREG <> 'D' "
                                  "AND PRO_QTDMAX IS NOT NULL AND PRO_IDENTI NOT IN (SELECT DME_VLRCH1 FROM TPD_DETMET) ORDER BY PRO_IDENTI");
    const QStringList products = {promotion, launch, fixedPrice, offer, surcharge, levels, ownIcms,
                                  withheld, adjusted, ipiRate, ipiFixed, generic};
    for (const QString &p : products)
        ASSERT_FALSE(p.isEmpty());
    QStringList args{"--store", store};
    for (const QString &p : products)
        args << p + (p == levels ? ":30" : p == generic ? ":15" : ":2");
    const Priced r = price(args);
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    for (const QString &p : products)
        ASSERT_FALSE(r.item(p).isEmpty()) << p.toStdString() << ": " << r.refusal(p).toStdString();

    // Selecting rules: promotion in red with its mark, launch in blue, a
    // fixed price, the best percentage of the generics.
    const QJsonObject promo = r.item(promotion);
    EXPECT_FALSE(record(promo, "PRM01").isEmpty());
    EXPECT_EQ(promo["ITP_PROMOC"].toString(), "S");
    EXPECT_EQ(promo["ITP_CORREP"].toString(), "clRed");
    EXPECT_TRUE(logSays(promo, "PRM01", "VALIDO"));
    EXPECT_FALSE(record(r.item(launch), "LAN01").isEmpty());
    EXPECT_EQ(r.item(launch)["ITP_CORREP"].toString(), "clBlue");
    EXPECT_FALSE(record(r.item(fixedPrice), "FIX01").isEmpty());
    EXPECT_DOUBLE_EQ(record(r.item(generic), "GEN01")["IMD_PERCEN"].toDouble(), 13);
    // Cumulative rules: the store's group on every item; quantity levels
    // on the list price (30 units reach the 24-unit level).
    for (const QString &p : products)
        EXPECT_FALSE(record(r.item(p), "CLI01").isEmpty()) << p.toStdString();
    EXPECT_DOUBLE_EQ(record(r.item(levels), "QTD01")["IMD_PERCEN"].toDouble(), 4);
    // A stop keeps the surcharge out of the offer but not the financial
    // discount ("O"), keyed by the store's group and the maker; elsewhere
    // the surcharge is recorded as one.
    const QJsonObject stopped = r.item(offer);
    EXPECT_FALSE(record(stopped, "SEM01").isEmpty());
    EXPECT_TRUE(logSays(stopped, "FRT01", "INVALIDO Motivo: PARADO POR METODO ANTERIOR"));
    EXPECT_FALSE(record(stopped, "FIN01").isEmpty());
    EXPECT_EQ(record(r.item(surcharge), "FRT01")["IMD_TIPOPE"].toString(), "A");
    EXPECT_FALSE(record(r.item(surcharge), "FIN01").isEmpty());
    EXPECT_TRUE(logSays(r.item(generic), "PRZ01", "INVALIDO"));

    // Taxes: ICMS by state and by product, withheld ICMS, the consumer
    // price adjustment, substitution and pass-through on every item, IPI by
    // rate and by a fixed amount per unit.
    EXPECT_DOUBLE_EQ(tax(r.item(generic), "ICMS", "aliquota"), 18);
    EXPECT_DOUBLE_EQ(tax(r.item(ownIcms), "ICMS", "aliquota"), 12);
    EXPECT_GT(tax(r.item(withheld), "ICMR", "valor"), 0);
    const QJsonObject adj = r.item(adjusted);
    EXPECT_NEAR(tax(adj, "AJST", "PMCST"), adj["ITP_PMAXIC"].toDouble() * 0.9, 1e-9);
    for (const QString &p : products) {
        EXPECT_GT(tax(r.item(p), "MGST", "valor"), 0) << p.toStdString();
        EXPECT_DOUBLE_EQ(tax(r.item(p), "REPASSE", "aliquota"), 2) << p.toStdString();
    }
    EXPECT_GT(tax(r.item(ipiRate), "IPI", "aliquota"), 0);
    EXPECT_DOUBLE_EQ(tax(r.item(ipiFixed), "IPI", "valor"), 0.15 * r.item(ipiFixed)["ITP_QTDEMB"].toDouble());

    // The engine's warning about a quantity above the product's usual
    // maximum is kept with the run.
    bool warned = false;
    for (const QJsonValue &m : r.json["mensagens"].toArray())
        warned = warned || m["tipo"].toString() == "aviso";
    EXPECT_TRUE(warned);
}

TEST_F(DemoPricing, RestrictionsNegotiationsAndMinimums)
{
    // An order type that sells only what its rules reach.
    const QString store = first("SELECT CLI_CODEXT FROM TPD_CLIENT WHERE CLI_UNIFED = 'MG' AND CLI_GRPDES = 'D1' "
                                "AND CLI_CATREP = 'REP1' ORDER BY CLI_IDENTI");
    const QStringList outside = column("SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_GRPITE NOT IN ('GEN', 'SIM', 'HPC') "
                                       "AND PRO_SITREG <> 'D' AND PRO_IDENTI NOT IN (SELECT DME_VLRCH1 FROM TPD_DETMET) "
                                       "AND PRO_FOR_IDENTI NOT IN (SELECT DME_VLRCH1 FROM TPD_DETMET WHERE DME_MDE_IDENTI = 'QTD01') "
                                       "ORDER BY PRO_IDENTI LIMIT 4");
    ASSERT_FALSE(outside.isEmpty());
    QStringList args{"--store", store, "--type", "PR", productOfRule("PRM01") + ":1"};
    for (const QString &p : outside)
        args << p + ":1";
    Priced r = price(args);
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_FALSE(r.item(productOfRule("PRM01")).isEmpty());
    int outsideRefused = 0;
    for (const QString &p : outside)
        outsideRefused += r.refusal(p).contains("fora da promoção/negociação");
    EXPECT_GT(outsideRefused, 0);

    // Special negotiation of type "0": the supplier's line, the product's
    // line; one maker is blocked for this store; the order stays below its
    // minimum.
    const QString negotiating = first("SELECT CLI_CODEXT FROM TPD_CLIENT WHERE CLI_IDENTI = "
                                      "(SELECT NGE_CLI_IDENTI FROM TPD_NEGESP WHERE NGE_TIPNGE = '0' ORDER BY NGE_IDENTI)");
    const QString bySupplier = first("SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_SITREG <> 'D' AND PRO_FOR_IDENTI = "
                                     "(SELECT NDT_FOR_IDENTI FROM TPD_NEGDET WHERE NDT_NGE_IDENTI = 1 AND NDT_PRO_IDENTI = 0) ORDER BY PRO_IDENTI");
    const QString byProduct = first("SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_IDENTI = "
                                    "(SELECT NDT_PRO_IDENTI FROM TPD_NEGDET WHERE NDT_NGE_IDENTI = 1 AND NDT_PRO_IDENTI > 0)");
    const QString blocked = first("SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_IDENTI IN "
                                  "(SELECT RPO_PRO_IDENTI FROM TPD_RESPRO WHERE RPO_CHAVE = 'FORNEC')");
    r = price({"--store", negotiating, "--type", "NG", bySupplier + ":1", byProduct + ":1", blocked + ":1"});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    // The negotiation's percentage is the discount rules' own; a demo flex
    // rule may still move the sale price of the product afterwards.
    EXPECT_DOUBLE_EQ(r.item(bySupplier)["ITP_ORIPER"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(r.item(byProduct)["ITP_ORIPER"].toDouble(), 15);
    EXPECT_TRUE(r.refusal(blocked).endsWith("(BLQFORNEC)")) << r.refusal(blocked).toStdString();
    EXPECT_TRUE(r.json["minimo"].toObject()["mensagem"].toString().startsWith("Valor do pedido é inferior ao mínimo de"));

    // A negotiation of type "1" covers only its own lines.
    const QString otherNegotiating = first("SELECT CLI_CODEXT FROM TPD_CLIENT WHERE CLI_IDENTI = "
                                           "(SELECT NGE_CLI_IDENTI FROM TPD_NEGESP WHERE NGE_TIPNGE = '1')");
    r = price({"--store", otherNegotiating, "--type", "NG", outside.first() + ":1"});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.refusal(outside.first()).endsWith("fora da negociação")) << r.refusal(outside.first()).toStdString();

    // Products kept for chains, and for gold or 24-hour stores (either key
    // of the group passes), refused to an independent bronze store.
    const QString plain = first("SELECT CLI_CODEXT FROM TPD_CLIENT WHERE CLI_CATEG1 <> 'OURO' AND CLI_CATEG2 <> '24H' "
                                "AND CLI_GRPCLI = 'INDEP' ORDER BY CLI_IDENTI");
    const QString tier = first("SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_IDENTI IN "
                               "(SELECT RPO_PRO_IDENTI FROM TPD_RESPRO WHERE RPO_CHAVE = 'CATEG1') ORDER BY PRO_IDENTI");
    const QString chain = first("SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_IDENTI IN "
                                "(SELECT RPO_PRO_IDENTI FROM TPD_RESPRO WHERE RPO_CHAVE = 'GRPCLI') ORDER BY PRO_IDENTI");
    ASSERT_FALSE(plain.isEmpty());
    r = price({"--store", plain, tier + ":1", chain + ":1"});
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.refusal(tier).contains("(RESCATEG")) << r.refusal(tier).toStdString();
    EXPECT_TRUE(r.refusal(chain).endsWith("(RESGRPCLI)")) << r.refusal(chain).toStdString();
}

} // namespace
