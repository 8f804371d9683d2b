// demo-data run as a program: determinism, argument errors and the
// references between the tables it fills.
#include "app/UserPassword.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include "BatchRunner.h"

#include <gtest/gtest.h>

namespace {

using vesk::test::BatchRun;

// `now`: the tests' setting of the tool's clock (VESK_BATCH_NOW), unset
// when null.
BatchRun runBatch(const QStringList &args, const QString &now = QString())
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("VESK_BATCH_NOW"));
    if (!now.isNull())
        env.insert(QStringLiteral("VESK_BATCH_NOW"), now);
    return vesk::test::runVeskBatch(args, env);
}

/// A read-only connection of its own to a generated file.
class Db {
public:
    explicit Db(const QString &path) : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.open();
    }
    ~Db()
    {
        QSqlDatabase::database(m_name).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name); }
    QVariant scalar(const QString &sql) const
    {
        QSqlQuery q(db());
        if (!q.exec(sql) || !q.next())
            return {};
        return q.value(0);
    }
    QStringList column(const QString &sql) const
    {
        QStringList out;
        QSqlQuery q(db());
        q.exec(sql);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    /// Every table's rows, each table ordered by all its columns, with the
    /// type of each value, so that two files compare by content.
    QString dump() const
    {
        QString text;
        for (const QString &table : column(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
            const int n = QSqlDatabase::database(m_name).record(table).count();
            QStringList order;
            for (int i = 1; i <= n; ++i)
                order << QString::number(i);
            QSqlQuery q(db());
            q.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(table, order.join(QLatin1Char(','))));
            text += QStringLiteral("# %1\n").arg(table);
            while (q.next()) {
                // Every database has an id of its own, whatever its content.
                if (table == QLatin1String("TPD_DETPAR") && q.value(0).toString() == QLatin1String("SIS_IDEBAS"))
                    continue;
                for (int i = 0; i < n; ++i) {
                    const QVariant v = q.value(i);
                    text += v.isNull() ? QStringLiteral("NULL")
                            : v.metaType().id() == QMetaType::Double ? QStringLiteral("d:") + QString::number(v.toDouble(), 'g', 17)
                                                                     : QStringLiteral("%1:%2").arg(v.metaType().name(), v.toString());
                    text += QLatin1Char('|');
                }
                text += QLatin1Char('\n');
            }
        }
        return text;
    }

private:
    QString m_name;
};

class DemoDataTest : public ::testing::Test {
protected:
    QString path(const QString &name = QStringLiteral("VeskData.db")) const { return QDir(m_dir.path()).filePath(name); }

    QString generateAndDump(const QStringList &options)
    {
        const BatchRun r = runBatch(QStringList{QStringLiteral("demo-data"), path()} + options);
        EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
        QString text;
        {
            Db db(path());
            text = db.dump();
        }
        QFile::remove(path());
        QDir(QDir(m_dir.path()).filePath(QStringLiteral("IMGMKT"))).removeRecursively();
        QDir(QDir(m_dir.path()).filePath(QStringLiteral("IMG"))).removeRecursively();
        return text;
    }

    QTemporaryDir m_dir;
};

const QStringList kSmall = {QStringLiteral("--profile"), QStringLiteral("small"), QStringLiteral("--today"), QStringLiteral("2026-03-10")};

TEST_F(DemoDataTest, SameSeedAndDateGiveTheSameContentAndAnotherSeedDoesNot)
{
    const QString first = generateAndDump(kSmall + QStringList{QStringLiteral("--seed"), QStringLiteral("5")});
    const QString again = generateAndDump(kSmall + QStringList{QStringLiteral("--seed"), QStringLiteral("5")});
    const QString other = generateAndDump(kSmall + QStringList{QStringLiteral("--seed"), QStringLiteral("6")});
    ASSERT_GT(first.size(), 100000);
    EXPECT_TRUE(first == again) << "two runs with seed 5 differ";
    EXPECT_FALSE(first == other);
}

TEST_F(DemoDataTest, ArgumentErrorsPrintOneLineAndCreateNothing)
{
    QFile existing(path(QStringLiteral("existing.db")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("not a database");
    existing.close();

    struct Case {
        const char *name;
        QStringList args;
        const char *message;
    };
    const QString fresh = path(QStringLiteral("fresh.db"));
    const Case cases[] = {
        {"existing file", {path(QStringLiteral("existing.db")), QStringLiteral("--profile"), QStringLiteral("small")}, "já existe"},
        {"missing folder", {path(QStringLiteral("no/such/folder/x.db")), QStringLiteral("--profile"), QStringLiteral("small")}, "pasta não existe"},
        {"path is a folder", {m_dir.path(), QStringLiteral("--profile"), QStringLiteral("small")}, "pasta"},
        {"unknown profile", {fresh, QStringLiteral("--profile"), QStringLiteral("huge")}, "perfil desconhecido: huge"},
        {"no profile", {fresh}, "perfil"},
        {"impossible date", {fresh, QStringLiteral("--profile"), QStringLiteral("small"), QStringLiteral("--today"), QStringLiteral("2026-02-30")}, "data inválida"},
        {"date in another form", {fresh, QStringLiteral("--profile"), QStringLiteral("small"), QStringLiteral("--today"), QStringLiteral("10/03/2026")}, "data inválida"},
        {"negative seed", {fresh, QStringLiteral("--profile"), QStringLiteral("small"), QStringLiteral("--seed"), QStringLiteral("-3")}, "semente inválida"},
        {"unknown option", {fresh, QStringLiteral("--profile"), QStringLiteral("small"), QStringLiteral("--fast")}, "opção desconhecida"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BatchRun r = runBatch(QStringList{QStringLiteral("demo-data")} + c.args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("vesk-batch: "))) << r.err.toStdString();
        EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.message))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(fresh));
    }
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("not a database"));
}

TEST_F(DemoDataTest, TheTestClockSettingDatesTheRunOrRefusesIt)
{
    // Without --today the data is made for the tool's "now", which the
    // setting gives; an empty setting is the system's time.
    const BatchRun set = runBatch({QStringLiteral("demo-data"), path(), QStringLiteral("--profile"), QStringLiteral("small")},
                                  QStringLiteral("2025-07-01T08:30:00"));
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    {
        Db db(path());
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT SIS_DATATU FROM TPD_SISTEM")).toString(), QStringLiteral("2025-07-01 06:00:00"));
    }
    QTemporaryDir other;
    const QString empty = QDir(other.path()).filePath(QStringLiteral("VeskData.db"));
    ASSERT_EQ(runBatch({QStringLiteral("demo-data"), empty, QStringLiteral("--profile"), QStringLiteral("small")}, QStringLiteral(""))
                  .exitCode,
              0);
    {
        Db db(empty);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT substr(SIS_DATATU, 1, 10) FROM TPD_SISTEM")).toString(),
                  QDate::currentDate().toString(Qt::ISODate));
    }

    const QString fresh = path(QStringLiteral("fresh.db"));
    for (const char *bad : {"2025-07-01", "2025-02-30T08:30:00", "01/07/2025 08:30", "2025-07-01T08:30:00Z", " 2025-07-01T08:30:00",
                            "amanhã"}) {
        SCOPED_TRACE(bad);
        const BatchRun r = runBatch({QStringLiteral("demo-data"), fresh, QStringLiteral("--profile"), QStringLiteral("small")},
                                    QString::fromUtf8(bad));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("VESK_BATCH_NOW inválido"))) << r.err.toStdString();
        EXPECT_FALSE(QFile::exists(fresh));
    }
}

TEST_F(DemoDataTest, AFailureWhileFillingLeavesNoDatabase)
{
    // A file where the marketing folder must go stops the run half-way.
    QFile blocker(path(QStringLiteral("IMGMKT")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    const BatchRun r = runBatch(QStringList{QStringLiteral("demo-data"), path()} + kSmall);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("IMGMKT"))) << r.err.toStdString();
    EXPECT_FALSE(QFile::exists(path()));
    EXPECT_FALSE(QFile::exists(path() + QStringLiteral("-journal")));
}

bool validEan13(const QString &code)
{
    if (code.size() != 13)
        return false;
    int sum = 0;
    for (int i = 0; i < 12; ++i)
        sum += code[i].digitValue() * (i % 2 ? 3 : 1);
    return (10 - sum % 10) % 10 == code[12].digitValue();
}

bool validCnpj(const QString &cnpj)
{
    if (cnpj.size() != 14)
        return false;
    auto digit = [&](int len) {
        static const int w1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        static const int w2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        int sum = 0;
        for (int i = 0; i < len; ++i)
            sum += cnpj[i].digitValue() * (len == 12 ? w1[i] : w2[i]);
        const int r = sum % 11;
        return r < 2 ? 0 : 11 - r;
    };
    return digit(12) == cnpj[12].digitValue() && digit(13) == cnpj[13].digitValue();
}

class SmallProfile : public DemoDataTest {
protected:
    void SetUp() override
    {
        const BatchRun r = runBatch(QStringList{QStringLiteral("demo-data"), path()} + kSmall);
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    }
};

TEST_F(SmallProfile, EveryReferenceFindsItsRow)
{
    Db db(path());
    // Each query counts rows whose reference has no row on the other side.
    const char *const orphans[][2] = {
        {"control row store", "SELECT COUNT(*) FROM TPD_CONTRO WHERE CTR_CLI_IDENTI NOT IN (SELECT CLI_IDENTI FROM TPD_CLIENT)"},
        {"control row unit", "SELECT COUNT(*) FROM TPD_CONTRO WHERE CTR_UNI_IDENTI NOT IN (SELECT UNI_IDENTI FROM TPD_UNIDAD)"},
        {"control row term", "SELECT COUNT(*) FROM TPD_CONTRO WHERE CTR_CPG_IDENTI NOT IN (SELECT CPG_IDENTI FROM TPD_CONPGT)"},
        {"control row type", "SELECT COUNT(*) FROM TPD_CONTRO WHERE CTR_PED_TIPPED NOT IN (SELECT DPA_IDENTI FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'PED_TIPPED')"},
        {"control unit serves the store", "SELECT COUNT(*) FROM TPD_CONTRO WHERE NOT EXISTS (SELECT 1 FROM TPD_CLIUNI WHERE CUN_CLI_IDENTI = CTR_CLI_IDENTI AND CUN_UNI_IDENTI = CTR_UNI_IDENTI)"},
        {"store without control row", "SELECT COUNT(*) FROM TPD_CLIENT WHERE CLI_IDENTI NOT IN (SELECT CTR_CLI_IDENTI FROM TPD_CONTRO)"},
        {"price product", "SELECT COUNT(*) FROM TPD_TABPRE WHERE TBP_PRO_IDENTI NOT IN (SELECT PRO_IDENTI FROM TPD_PRODUT)"},
        {"price packaging", "SELECT COUNT(*) FROM TPD_TABPRE WHERE NOT EXISTS (SELECT 1 FROM TPD_PROEMB WHERE PEM_PRO_IDENTI = TBP_PRO_IDENTI AND PEM_EMBVEN = TBP_EMBVEN)"},
        {"product without main price", "SELECT COUNT(*) FROM TPD_PRODUT WHERE NOT EXISTS (SELECT 1 FROM TPD_TABPRE WHERE TBP_PRO_IDENTI = PRO_IDENTI AND TBP_LISPRE = 'TAB01' AND TBP_EMBVEN = PRO_EMBVEN)"},
        {"store price list", "SELECT COUNT(*) FROM TPD_CLIENT WHERE CLI_LISPRE NOT IN (SELECT TBP_LISPRE FROM TPD_TABPRE)"},
        {"store price group", "SELECT COUNT(*) FROM TPD_CLIENT WHERE CLI_GRPPRC NOT IN (SELECT GRP_GRPPRC FROM TPD_GRPPRC)"},
        {"product price table", "SELECT COUNT(*) FROM TPD_PROPRE P WHERE P.PRO_IDENTI NOT IN (SELECT PRO_IDENTI FROM TPD_PRODUT)"},
        {"barcode product", "SELECT COUNT(*) FROM TPD_CODBAR WHERE BAR_PRO_IDENTI NOT IN (SELECT PRO_IDENTI FROM TPD_PRODUT)"},
        {"main barcode listed", "SELECT COUNT(*) FROM TPD_PRODUT WHERE NOT EXISTS (SELECT 1 FROM TPD_CODBAR WHERE BAR_CODBAR = PRO_CODBAR AND BAR_PRO_IDENTI = PRO_IDENTI)"},
        {"packaging product", "SELECT COUNT(*) FROM TPD_PROEMB WHERE PEM_PRO_IDENTI NOT IN (SELECT PRO_IDENTI FROM TPD_PRODUT)"},
        {"permit product", "SELECT COUNT(*) FROM TPD_PROALV WHERE PAL_PRO_IDENTI NOT IN (SELECT PRO_IDENTI FROM TPD_PRODUT)"},
        {"product supplier", "SELECT COUNT(*) FROM TPD_PRODUT WHERE PRO_FOR_IDENTI NOT IN (SELECT FOR_IDENTI FROM TPD_FORNEC)"},
        {"store unit link", "SELECT COUNT(*) FROM TPD_CLIUNI WHERE CUN_CLI_IDENTI NOT IN (SELECT CLI_IDENTI FROM TPD_CLIENT) OR CUN_UNI_IDENTI NOT IN (SELECT UNI_IDENTI FROM TPD_UNIDAD) OR CUN_UNI_UNILOG NOT IN (SELECT UNI_IDENTI FROM TPD_UNIDAD)"},
        {"route", "SELECT COUNT(*) FROM TPD_CLIROT WHERE CRT_CLI_IDENTI NOT IN (SELECT CLI_IDENTI FROM TPD_CLIENT) OR CRT_UNI_IDENTI NOT IN (SELECT UNI_IDENTI FROM TPD_UNIDAD)"},
        {"store permit", "SELECT COUNT(*) FROM TPD_CLIALV WHERE CAV_CLI_IDENTI NOT IN (SELECT CLI_IDENTI FROM TPD_CLIENT)"},
        {"store representative", "SELECT COUNT(*) FROM TPD_CLIENT WHERE CLI_REP_IDENTI NOT IN (SELECT REP_IDENTI FROM TPD_REPRES)"},
        {"representative's store", "SELECT COUNT(*) FROM TPD_CLIREP WHERE CLR_CLI_IDENTI NOT IN (SELECT CLI_IDENTI FROM TPD_CLIENT) OR CLR_REP_IDENTI NOT IN (SELECT REP_IDENTI FROM TPD_REPRES)"},
        {"order counter", "SELECT COUNT(*) FROM TPD_CLIPED WHERE CPD_CLI_IDENTI NOT IN (SELECT CLI_IDENTI FROM TPD_CLIENT)"},
        {"credit position", "SELECT COUNT(*) FROM TPD_ATUCLI WHERE ACL_CLI_IDENTI NOT IN (SELECT CLI_IDENTI FROM TPD_CLIENT)"},
        {"open title", "SELECT COUNT(*) FROM TPD_PENDEN WHERE PEN_CLI_IDENTI NOT IN (SELECT CLI_IDENTI FROM TPD_CLIENT) OR PEN_UNI_IDENTI NOT IN (SELECT UNI_IDENTI FROM TPD_UNIDAD)"},
        {"overdue total", "SELECT COUNT(*) FROM TPD_ATUCLI WHERE ABS(ACL_TITVEN - COALESCE((SELECT SUM(PEN_VLRABE) FROM TPD_PENDEN WHERE PEN_CLI_IDENTI = ACL_CLI_IDENTI AND PEN_DATVEN < '2026-03-10'), 0)) > 0.01"},
        {"order store, unit, term", "SELECT COUNT(*) FROM TPD_PEDIDO WHERE PED_CLI_IDENTI NOT IN (SELECT CLI_IDENTI FROM TPD_CLIENT) OR PED_UNI_IDENTI NOT IN (SELECT UNI_IDENTI FROM TPD_UNIDAD) OR PED_CPG_IDENTI NOT IN (SELECT CPG_IDENTI FROM TPD_CONPGT)"},
        {"order item order", "SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_PED_PEDPAL NOT IN (SELECT PED_PEDPAL FROM TPD_PEDIDO)"},
        {"order item product", "SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_PRO_IDENTI NOT IN (SELECT PRO_IDENTI FROM TPD_PRODUT)"},
        {"order item count", "SELECT COUNT(*) FROM TPD_PEDIDO WHERE PED_QTDITE <> (SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = PED_PEDPAL)"},
        {"return order", "SELECT COUNT(*) FROM TPD_RETPED WHERE NOT EXISTS (SELECT 1 FROM TPD_PEDIDO WHERE PED_PEDPAL = RPD_PEDPAL AND PED_CLI_IDENTI = RPD_CLI_IDENTI AND substr(PED_DATINI, 1, 10) = substr(RPD_DATPED, 1, 10))"},
        {"returned item", "SELECT COUNT(*) FROM TPD_RETITE WHERE RIT_RPD_IDENTI NOT IN (SELECT RPD_IDENTI FROM TPD_RETPED) OR RIT_PRO_IDENTI NOT IN (SELECT PRO_IDENTI FROM TPD_PRODUT)"},
        {"returned quantities", "SELECT COUNT(*) FROM TPD_RETITE WHERE RIT_QTDFAT + RIT_QTDCOR <> RIT_QTDPED"},
        {"batch item", "SELECT COUNT(*) FROM TPD_RETLTO WHERE NOT EXISTS (SELECT 1 FROM TPD_RETITE WHERE RIT_RPD_IDENTI = RLT_RIT_RPD_IDENTI AND RIT_PRO_IDENTI = RLT_RIT_PRO_IDENTI)"},
        {"batch quantities", "SELECT COUNT(*) FROM TPD_RETITE WHERE EXISTS (SELECT 1 FROM TPD_RETLTO WHERE RLT_RIT_RPD_IDENTI = RIT_RPD_IDENTI AND RLT_RIT_PRO_IDENTI = RIT_PRO_IDENTI) AND RIT_QTDFAT <> (SELECT SUM(RLT_QTDLOT) FROM TPD_RETLTO WHERE RLT_RIT_RPD_IDENTI = RIT_RPD_IDENTI AND RLT_RIT_PRO_IDENTI = RIT_PRO_IDENTI)"},
        {"shortage list", "SELECT COUNT(*) FROM TPD_FALTAS WHERE FAL_CLI_IDENTI NOT IN (SELECT CLI_IDENTI FROM TPD_CLIENT) OR FAL_PRO_IDENTI NOT IN (SELECT PRO_IDENTI FROM TPD_PRODUT)"},
        {"discount detail rule", "SELECT COUNT(*) FROM TPD_DETMET WHERE DME_MDE_IDENTI NOT IN (SELECT MDE_IDENTI FROM TPD_METDES)"},
        {"discount rule keys", "SELECT COUNT(*) FROM TPD_METDES WHERE MDE_CHAVE1 NOT IN (SELECT CME_CODEXT FROM TPD_CHVMET)"},
        {"rule product list", "SELECT COUNT(*) FROM TPD_METPRO WHERE MPR_PROD01 NOT IN (SELECT PRO_IDENTI FROM TPD_PRODUT)"},
        {"restriction keys", "SELECT COUNT(*) FROM TPD_RESPRO WHERE RPO_CHAVE NOT IN (SELECT CHV_CODEXT FROM TPD_CHVRES)"},
        {"quantity levels", "SELECT COUNT(*) FROM TPD_DETMET WHERE DME_NIV_IDENTI IS NOT NULL AND DME_NIV_IDENTI NOT IN (SELECT NIV_IDENTI FROM TPD_DESNIV)"},
        {"negotiation store", "SELECT COUNT(*) FROM TPD_NEGESP WHERE NGE_CLI_IDENTI NOT IN (SELECT CLI_IDENTI FROM TPD_CLIENT)"},
        {"kit product", "SELECT COUNT(*) FROM TPD_KITPRO WHERE KPR_KCB_IDENTI NOT IN (SELECT KCB_IDENTI FROM TPD_KITCAB) OR KPR_PRO_IDENTI NOT IN (SELECT PRO_IDENTI FROM TPD_PRODUT)"},
        {"kit term", "SELECT COUNT(*) FROM TPD_KITCPG WHERE KCP_CPG_IDENTI NOT IN (SELECT CPG_IDENTI FROM TPD_CONPGT)"},
        {"kit store", "SELECT COUNT(*) FROM TPD_KITCLI WHERE KCL_CLI_IDENTI NOT IN (SELECT CLI_IDENTI FROM TPD_CLIENT)"},
        {"flex detail rule", "SELECT COUNT(*) FROM TPD_FLXDET WHERE FLD_FLM_IDENTI NOT IN (SELECT FLM_IDENTI FROM TPD_FLXMET)"},
        {"user type", "SELECT COUNT(*) FROM TPD_USUARI WHERE USU_TIPACE NOT IN (SELECT DPA_IDENTI FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'USU_TIPACE')"},
    };
    for (const auto &o : orphans) {
        const QVariant n = db.scalar(QString::fromUtf8(o[1]));
        EXPECT_TRUE(n.isValid()) << o[0];
        EXPECT_EQ(n.toInt(), 0) << o[0];
    }
}

TEST_F(SmallProfile, RowsLookLikeADistributorsData)
{
    Db db(path());
    for (const QString &code : db.column(QStringLiteral("SELECT PRO_CODBAR FROM TPD_PRODUT UNION SELECT BAR_CODBAR FROM TPD_CODBAR")))
        EXPECT_TRUE(validEan13(code)) << code.toStdString();
    for (const QString &cnpj : db.column(QStringLiteral("SELECT CLI_CNPJ FROM TPD_CLIENT UNION SELECT CTR_CGCCLI FROM TPD_CONTRO")))
        EXPECT_TRUE(validCnpj(cnpj)) << cnpj.toStdString();

    // One situation per unit column, each a known code.
    const int units = db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_UNIDAD")).toInt();
    EXPECT_GE(units, 2);
    for (const QString &list : db.column(QStringLiteral("SELECT PRO_SITPRO FROM TPD_PRODUT"))) {
        const QStringList codes = list.split(QLatin1Char(';'));
        EXPECT_EQ(codes.size(), units) << list.toStdString();
        for (const QString &c : codes)
            EXPECT_TRUE(c == QLatin1String("A") || c == QLatin1String("C") || c == QLatin1String("S")) << list.toStdString();
    }
    EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_PRODUT WHERE PRO_SIGPOR IN ('B1', 'C1', 'A2', 'A3')")).toInt(), 0);

    // Dates follow --today: data received this morning, permits expiring
    // and expired, titles overdue.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SIS_DATATU FROM TPD_SISTEM")).toString(), QStringLiteral("2026-03-10 06:00:00"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MAX(substr(PED_DATINI, 1, 10)) FROM TPD_PEDIDO")).toString(), QStringLiteral("2026-03-10"));
    EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_PENDEN WHERE PEN_DATVEN < '2026-03-10'")).toInt(), 0);
    EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_CLIALV WHERE CAV_DATVEN < '2026-03-10'")).toInt(), 0);
    EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_CLIALV WHERE CAV_DATVEN BETWEEN '2026-03-10' AND '2026-04-09'")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT SIS_SEQPED FROM TPD_SISTEM")).toInt(),
              db.scalar(QStringLiteral("SELECT MAX(CAST(PED_PEDPAL AS INTEGER)) FROM TPD_PEDIDO")).toInt());

    // Orders typed, closed and processed; returns with and without invoice,
    // with shortages and batches; every kind of message.
    EXPECT_EQ(db.column(QStringLiteral("SELECT DISTINCT PED_STATUS FROM TPD_PEDIDO ORDER BY 1")),
              (QStringList{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("4")}));
    EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM V_NOTFIS")).toInt(), 0);
    EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_RETPED WHERE RPD_NOTFIS IS NULL")).toInt(), 0);
    EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM V_FALTA")).toInt(), 0);
    EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_RETLTO")).toInt(), 0);
    EXPECT_GT(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_FALTAS")).toInt(), 0);
    EXPECT_EQ(db.column(QStringLiteral("SELECT DISTINCT MES_TIPMES FROM TPD_ADMMES ORDER BY 1")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));

    // Users log on with the passwords the README gives, kept as digests
    // only; the pictures lie beside the database under the names their rows
    // give.
    const struct {
        const char *code;
        const char *password;
    } users[] = {{"ADMIN", "ADMIN123"}, {"GERENTE", "GERENTE1"}, {"COMPRAS", "COMPRAS1"}, {"BALCAO", "BALCAO1"}};
    for (const auto &u : users) {
        const QString stored = db.scalar(QStringLiteral("SELECT USU_SENACE FROM TPD_USUARI WHERE USU_CODACE = '%1'")
                                             .arg(QLatin1String(u.code))).toString();
        EXPECT_TRUE(vesk::UserPassword::isHashed(stored)) << u.code;
        EXPECT_TRUE(vesk::UserPassword::matches(stored, QString::fromLatin1(u.password))) << u.code;
    }
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_USUARI")).toInt(), 4);
    const struct {
        const char *sql;
        const char *folder;
    } pictures[] = {{"SELECT IMG_URLIMG FROM TPD_IMGMKT", "IMGMKT"}, {"SELECT PIM_URLIMG FROM TPD_PROIMG", "IMG"}};
    for (const auto &kind : pictures) {
        const QStringList urls = db.column(QString::fromLatin1(kind.sql));
        EXPECT_GE(urls.size(), 3) << kind.folder;
        for (const QString &url : urls) {
            const QString file = QUrl(url).toLocalFile();
            EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(m_dir.path()).filePath(QString::fromLatin1(kind.folder)));
            EXPECT_TRUE(file.endsWith(QStringLiteral(".jpg")) && QFileInfo(file).size() > 0) << file.toStdString();
        }
    }
}

TEST_F(DemoDataTest, BenchProfileHasItsSize)
{
    const BatchRun r = runBatch({QStringLiteral("demo-data"), path(), QStringLiteral("--profile"), QStringLiteral("bench")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    Db db(path());
    EXPECT_GE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_PRODUT")).toInt(), 30000);
    EXPECT_GE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_CODBAR")).toInt(), 45000);
    EXPECT_GE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_CLIENT")).toInt(), 150);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_CONTRO WHERE CTR_CLI_IDENTI NOT IN (SELECT CLI_IDENTI FROM TPD_CLIENT)")).toInt(), 0);
}

} // namespace
