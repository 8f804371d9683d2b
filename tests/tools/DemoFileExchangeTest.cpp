// A new demo database is ready for buying by file and exporting returns:
// layouts, folders and one order file waiting in the import folder.
#include "inquiries/OrderInquiry.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

int runBatch(const QStringList &args, const QString &configHome, QByteArray *out = nullptr)
{
    const QString binDir = qEnvironmentVariable("VESK_BIN_DIR", QCoreApplication::applicationDirPath());
    QProcess p;
    // Folder settings are per user: keep this run's apart from the person's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    // The data is made for one day and priced on it, whatever the day the
    // tests run.
    env.insert(QStringLiteral("VESK_BATCH_NOW"), QStringLiteral("2026-03-10T10:00:00"));
    p.setProcessEnvironment(env);
    p.start(QDir(binDir).filePath(QStringLiteral("vesk-batch")), args);
    if (!p.waitForFinished(120000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QVariant scalar(const QString &path, const QString &sql)
{
    const QString name = QUuid::createUuid().toString();
    QVariant v;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            v = q.value(0);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return v;
}

// Each order's number and the state name the inquiry tab of `kind` shows.
QMap<QString, QString> stateNames(const QString &path, vesk::OrderInquiry::Kind kind)
{
    using namespace vesk::OrderInquiry;
    const QString name = QUuid::createUuid().toString();
    QMap<QString, QString> out;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.open();
        QVariantList values;
        QSqlQuery q(db);
        q.prepare(listSql(kind, Filter{0, QDate(2000, 1, 1), QDate(2100, 1, 1), StateFilter::All}, values));
        for (const QVariant &v : values)
            q.addBindValue(v);
        q.exec();
        while (q.next())
            out.insert(q.value(QStringLiteral("PED_PEDPAL")).toString(), q.value(QStringLiteral("PED_STATUS_DESRED")).toString());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

} // namespace

// "No kit" and "no payment term of its own" are stored as NULL by every
// road an order takes: typed, bought as a kit, read from a file. The
// inquiry names the state of each in its own tab.
TEST(DemoFileExchange, TypedKitAndFileOrdersShowTheirStateInTheInquiry)
{
    using vesk::OrderInquiry::Kind;
    QTemporaryDir dir;
    QTemporaryDir config;
    const QString db = dir.filePath(QStringLiteral("VeskData.db"));
    ASSERT_EQ(runBatch({QStringLiteral("demo-data"), db, QStringLiteral("--profile"), QStringLiteral("small")}, config.path()), 0);
    // Only the orders of this test.
    scalar(db, QStringLiteral("DELETE FROM TPD_RETPED"));
    scalar(db, QStringLiteral("DELETE FROM TPD_ITEPED"));
    scalar(db, QStringLiteral("DELETE FROM TPD_PEDIDO"));

    ASSERT_EQ(runBatch({QStringLiteral("import-orders"), db}, config.path()), 0);
    const QString fromFile = scalar(db, QStringLiteral("SELECT PED_PEDPAL FROM TPD_PEDIDO")).toString();
    ASSERT_FALSE(fromFile.isEmpty());

    const QString store = scalar(db, QStringLiteral("SELECT CLI_CODEXT FROM TPD_CLIENT c JOIN TPD_KITCLI k ON k.KCL_CLI_IDENTI = c.CLI_IDENTI "
                                                    "WHERE k.KCL_KCB_IDENTI = 2 ORDER BY c.CLI_IDENTI")).toString();
    const QString product = scalar(db, QStringLiteral("SELECT p.PRO_CODEXT FROM TPD_KITPRO k JOIN TPD_PRODUT p ON p.PRO_IDENTI = k.KPR_PRO_IDENTI "
                                                      "WHERE k.KPR_KCB_IDENTI = 2 ORDER BY p.PRO_IDENTI")).toString();
    ASSERT_FALSE(store.isEmpty());
    ASSERT_FALSE(product.isEmpty());
    QByteArray out;
    ASSERT_EQ(runBatch({QStringLiteral("price"), db, QStringLiteral("--store"), store, product + QStringLiteral(":1"),
                        QStringLiteral("--save")}, config.path(), &out), 0);
    const QJsonObject typedJson = QJsonDocument::fromJson(out).object();
    const QString typed = typedJson[QStringLiteral("pedido")][QStringLiteral("PED_PEDPAL")].toString();
    ASSERT_FALSE(typed.isEmpty()) << out.toStdString();
    // What is printed is what is stored: no kit, no payment term of the item's own.
    EXPECT_TRUE(typedJson[QStringLiteral("pedido")][QStringLiteral("PED_KCB_IDENTI")].isNull());
    EXPECT_TRUE(typedJson[QStringLiteral("itens")][0][QStringLiteral("ITP_CPG_IDENTI")].isNull());
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_CPG_IDENTI IS NULL AND ITP_PED_PEDPAL = '%1'")
                             .arg(typed)).toInt(), 1);

    // A kit the store gets whole: a kit refused for a missing product saves
    // nothing and fails the run.
    ASSERT_EQ(runBatch({QStringLiteral("price"), db, QStringLiteral("--store"), store, QStringLiteral("--kit"),
                        QStringLiteral("KIT-GRIPE"), QStringLiteral("--save")}, config.path(), &out), 0);
    const QString kit = QJsonDocument::fromJson(out).object()[QStringLiteral("pedido")][QStringLiteral("PED_PEDPAL")].toString();
    ASSERT_FALSE(kit.isEmpty()) << out.toStdString();

    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO WHERE PED_KCB_IDENTI = 0 OR PED_KCP_IDENTI = 0 "
                                        "OR PED_FOR_IDENTI = 0 OR PED_OPL_IDENTI = 0")).toInt(), 0);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_CPG_IDENTI = 0")).toInt(), 0);

    const QMap<QString, QString> orders = stateNames(db, Kind::Orders);
    EXPECT_EQ(orders.value(typed), QStringLiteral("Em digitação"));
    EXPECT_EQ(orders.value(fromFile), QStringLiteral("Importado"));
    EXPECT_TRUE(orders.contains(kit));
    EXPECT_EQ(orders.value(kit), QString()); // a kit order is named in its own tab
    const QMap<QString, QString> kits = stateNames(db, Kind::PreOrders);
    EXPECT_EQ(kits.keys(), QStringList{kit});
    EXPECT_EQ(kits.value(kit), QStringLiteral("Em digitação"));

    // A database of an older version holds 0 for "no kit": read as none.
    scalar(db, QStringLiteral("UPDATE TPD_PEDIDO SET PED_KCB_IDENTI = 0 WHERE PED_PEDPAL = '%1'").arg(typed));
    EXPECT_EQ(stateNames(db, Kind::Orders).value(typed), QStringLiteral("Em digitação"));
}

TEST(DemoFileExchange, TheWaitingOrderFileIsBoughtAndReturnsAreWritten)
{
    QTemporaryDir dir;
    QTemporaryDir config;
    const QString db = dir.filePath(QStringLiteral("VeskData.db"));
    ASSERT_EQ(runBatch({QStringLiteral("demo-data"), db, QStringLiteral("--profile"), QStringLiteral("small")}, config.path()), 0);
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Pedidos/PEDIDO_DEMO.TXT"))));

    ASSERT_EQ(runBatch({QStringLiteral("import-orders"), db}, config.path()), 0);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO WHERE PED_PEDIMP = 'S' AND RTRIM(PED_EXTERN) = 'DEMO-0001'")).toInt(), 1);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED i JOIN TPD_PEDIDO p ON p.PED_PEDPAL = i.ITP_PED_PEDPAL "
                                        "WHERE RTRIM(p.PED_EXTERN) = 'DEMO-0001'")).toInt(), 5);
    EXPECT_EQ(scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_ARQIMP")).toInt(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Pedidos/PEDIDO_DEMO.TXT"))));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Pedidos/BKP/PEDIDO_DEMO.TXT"))));

    ASSERT_EQ(runBatch({QStringLiteral("export-returns"), db, QStringLiteral("--kind"), QStringLiteral("2")}, config.path()), 0);
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("Retornos"))).entryList({QStringLiteral("PRE*.TXT")}).isEmpty());
}
