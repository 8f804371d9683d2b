#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace {

struct BatchRun {
    int exitCode = -1;
    QJsonObject json;
    QString errors;
};

QString batchProgram()
{
    const QString binDir = qEnvironmentVariable("VESK_BIN_DIR", QCoreApplication::applicationDirPath());
    return QDir(binDir).filePath("vesk-batch");
}

BatchRun finished(QProcess &p)
{
    BatchRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    r.errors = QString::fromUtf8(p.readAllStandardError());
    return r;
}

BatchRun batch(const QStringList &args)
{
    QProcess p;
    p.start(batchProgram(), args);
    return finished(p);
}

QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

/// Runs statements on the file with a connection of its own.
void execOn(const QString &path, const QStringList &statements)
{
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "close-test-exec");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString &sql : statements) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
        }
    }
    QSqlDatabase::removeDatabase("close-test-exec");
}

QStringList column(const QString &path, const QString &sql)
{
    QStringList out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "close-test-read");
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(sql);
        while (q.next())
            out << q.value(0).toString();
    }
    QSqlDatabase::removeDatabase("close-test-read");
    return out;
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

/// Adds `copies` copies of every open order without a kit (items and
/// discount records with them), numbered apart from the orders there.
void copyOpenOrders(const QString &path, int copies)
{
    QStringList sql{
        "CREATE TEMP TABLE o AS SELECT * FROM TPD_PEDIDO WHERE PED_STATUS IN ('0', '1') "
        "AND (PED_KCB_IDENTI IS NULL OR PED_KCB_IDENTI = 0)",
        "CREATE TEMP TABLE i AS SELECT * FROM TPD_ITEPED WHERE ITP_PED_PEDPAL IN (SELECT PED_PEDPAL FROM o)",
        "CREATE TEMP TABLE d AS SELECT * FROM TPD_ITEMDS WHERE IMD_ITP_PED_PEDPAL IN (SELECT PED_PEDPAL FROM o)"};
    // Each pass moves the copies 100000 numbers further on and adds them.
    const auto step = [](const QString &column) {
        return column + " = printf('%011d', CAST(" + column + " AS INTEGER) + 100000)";
    };
    for (int k = 0; k < copies; ++k)
        sql << "UPDATE o SET " + step("PED_PEDPAL") << "UPDATE i SET " + step("ITP_PED_PEDPAL")
            << "UPDATE d SET " + step("IMD_ITP_PED_PEDPAL")
            << "INSERT INTO TPD_PEDIDO SELECT * FROM o" << "INSERT INTO TPD_ITEPED SELECT * FROM i"
            << "INSERT INTO TPD_ITEMDS SELECT * FROM d";
    execOn(path, sql);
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

// Only an open order ("0" or "1") closes: one closed or already processed
// by the distributor is refused, as is one that does not exist, and a run
// refused on its input leaves the file as it was, byte for byte (the rules'
// marks included, which loading the engine would otherwise rewrite).
TEST(CloseCommand, ClosesOnlyWhatIsOpenAndARefusedRunWritesNothing)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("demo.db");
    ASSERT_EQ(batch({"demo-data", db, "--profile", "small", "--seed", "3"}).exitCode, 0);
    const QStringList open = column(db, "SELECT PED_PEDPAL FROM TPD_PEDIDO WHERE PED_STATUS IN ('0', '1') "
                                        "AND (PED_KCB_IDENTI IS NULL OR PED_KCB_IDENTI = 0) ORDER BY PED_PEDPAL");
    ASSERT_GE(open.size(), 3);
    const QString closed = open.at(0);
    const QString processed = open.at(1);
    execOn(db, {"UPDATE TPD_PEDIDO SET PED_STATUS = '2', PED_TOTLIQ = 77 WHERE PED_PEDPAL = '" + closed + "'",
                "UPDATE TPD_PEDIDO SET PED_STATUS = '4', PED_TOTLIQ = 88 WHERE PED_PEDPAL = '" + processed + "'",
                "UPDATE TPD_METDES SET MDE_FILTRA = 'X'"});
    const QByteArray before = fileHash(db);

    const BatchRun run = batch({"close", db, closed, processed, "00000099999"});
    EXPECT_EQ(run.exitCode, 2);
    const QJsonArray orders = run.json.value("pedidos").toArray();
    ASSERT_EQ(orders.size(), 3);
    const std::map<QString, QString> expected{
        {closed, "Pedido " + closed + " já está fechado (situação 2); nada foi alterado."},
        {processed, "Pedido " + processed + " já está fechado (situação 4); nada foi alterado."},
        {"00000099999", "Pedido 00000099999 não encontrado"}};
    for (const QJsonValue &v : orders) {
        const QJsonObject o = v.toObject();
        const QString number = o.value("PED_PEDPAL").toString();
        ASSERT_TRUE(expected.count(number)) << number.toStdString();
        EXPECT_EQ(o.value("erro").toString(), expected.at(number));
        EXPECT_EQ(o.value("resultado").toString(), "Erro: " + expected.at(number));
    }
    EXPECT_EQ(orders.at(0).toObject().value("PED_STATUS").toString(), "2");
    EXPECT_EQ(orders.at(1).toObject().value("PED_STATUS").toString(), "4");
    EXPECT_EQ(fileHash(db), before);

    // A database of a newer program: every closing command refuses it
    // before anything is read or written.
    const int version = column(db, "PRAGMA user_version").value(0).toInt();
    execOn(db, {QString("PRAGMA user_version = %1").arg(version + 1)});
    const QByteArray newer = fileHash(db);
    for (const QStringList &args : {QStringList{"close", db, open.at(2)}, QStringList{"close-all", db}}) {
        const BatchRun refused = batch(args);
        EXPECT_EQ(refused.exitCode, 1) << args.first().toStdString();
        EXPECT_TRUE(refused.errors.contains("versão mais nova")) << refused.errors.toStdString();
        EXPECT_EQ(fileHash(db), newer) << args.first().toStdString();
    }
}

// Two runs of close-all on one database at once: each waits for the other's
// lock, reads every order again under it, and closes it only when it is
// still open. Every order is closed once, by one of the two; the other says
// it was already closed. No run reports the raw lock error.
TEST(CloseCommand, TwoRunsAtOnceCloseEachOrderOnce)
{
    QTemporaryDir dir;
    const QString db = dir.filePath("demo.db");
    ASSERT_EQ(batch({"demo-data", db, "--profile", "small", "--seed", "3"}).exitCode, 0);
    // Enough orders for the two runs to meet.
    copyOpenOrders(db, 12);
    const QStringList open = column(db, "SELECT PED_PEDPAL FROM TPD_PEDIDO WHERE PED_STATUS IN ('0', '1') "
                                        "AND (PED_KCB_IDENTI IS NULL OR PED_KCB_IDENTI = 0)");
    ASSERT_GT(open.size(), 40);

    QProcess first;
    QProcess second;
    first.start(batchProgram(), {"close-all", db});
    second.start(batchProgram(), {"close-all", db});
    const BatchRun runs[] = {finished(first), finished(second)};

    std::map<QString, int> closedBy;
    for (const BatchRun &run : runs) {
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 2) << run.exitCode << run.errors.toStdString();
        EXPECT_FALSE(run.errors.contains("locked")) << run.errors.toStdString();
        for (const QJsonValue &v : run.json.value("pedidos").toArray()) {
            const QJsonObject o = v.toObject();
            const QString number = o.value("PED_PEDPAL").toString();
            if (o.contains("erro")) {
                EXPECT_EQ(o.value("erro").toString(), "Pedido " + number + " já está fechado (situação 2); nada foi alterado.");
                EXPECT_EQ(run.exitCode, 2);
            } else {
                ++closedBy[number];
                EXPECT_EQ(o.value("PED_STATUS").toString(), "2");
            }
        }
    }
    for (const QString &number : open)
        EXPECT_EQ(closedBy[number], 1) << number.toStdString();
    for (const auto &[number, times] : closedBy)
        EXPECT_EQ(times, 1) << number.toStdString();
    EXPECT_EQ(column(db, "PRAGMA integrity_check"), QStringList{"ok"});
}
