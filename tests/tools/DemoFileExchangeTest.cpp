// A new demo database is ready for buying by file and exporting returns:
// layouts, folders and one order file waiting in the import folder.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

namespace {

int runBatch(const QStringList &args, const QString &configHome)
{
    const QString binDir = qEnvironmentVariable("VESK_BIN_DIR", QCoreApplication::applicationDirPath());
    QProcess p;
    // Folder settings are per user: keep this run's apart from the person's.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
    p.setProcessEnvironment(env);
    p.start(QDir(binDir).filePath(QStringLiteral("vesk-batch")), args);
    if (!p.waitForFinished(120000))
        return -1;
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

} // namespace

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
