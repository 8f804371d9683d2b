#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct BatchRun {
    int exitCode = -1;
    QJsonObject json;
};

BatchRun batch(const QStringList &args)
{
    const QString binDir = qEnvironmentVariable("VESK_BIN_DIR", QCoreApplication::applicationDirPath());
    QProcess p;
    p.start(QDir(binDir).filePath("vesk-batch"), args);
    BatchRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitCode();
    r.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    return r;
}

int openOrders(const QString &path)
{
    int n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "close-test");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec("SELECT COUNT(*) FROM TPD_PEDIDO WHERE PED_STATUS IN ('0', '1') "
               "AND (PED_KCB_IDENTI IS NULL OR PED_KCB_IDENTI = 0)");
        if (q.next())
            n = q.value(0).toInt();
    }
    QSqlDatabase::removeDatabase("close-test");
    return n;
}

} // namespace

TEST(CloseCommand, CloseAllClosesTheOpenOrdersOfTheDemoDatabase)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("demo.db");
    ASSERT_EQ(batch({"demo-data", db, "--profile", "small", "--seed", "3"}).exitCode, 0);
    const int open = openOrders(db);
    ASSERT_GT(open, 0);

    const BatchRun run = batch({"close-all", db});
    EXPECT_EQ(run.exitCode, 0);
    const QJsonArray orders = run.json.value("pedidos").toArray();
    EXPECT_EQ(orders.size(), open);
    for (const QJsonValue &v : orders) {
        const QJsonObject o = v.toObject();
        EXPECT_EQ(o.value("PED_STATUS").toString(), "2") << o.value("PED_PEDPAL").toString().toStdString();
        const QString result = o.value("resultado").toString();
        EXPECT_TRUE(result == "Fechado com sucesso" || result == "Fechou mas não atingiu o mínimo") << result.toStdString();
    }
    // Orders split off and left below their minimum are all that stays open.
    int splitOpen = 0;
    for (const QJsonValue &v : orders)
        splitOpen += v.toObject().value("pedidos_separados").toArray().size();
    EXPECT_LE(openOrders(db), splitOpen);

    // An unknown order is reported, and the run says not everything closed.
    const BatchRun missing = batch({"close", db, "00000099999"});
    EXPECT_EQ(missing.exitCode, 2);
    const QJsonObject o = missing.json.value("pedidos").toArray().first().toObject();
    EXPECT_EQ(o.value("erro").toString(), "Pedido 00000099999 não encontrado");
    EXPECT_EQ(o.value("resultado").toString(), "Erro: Pedido 00000099999 não encontrado");
}
