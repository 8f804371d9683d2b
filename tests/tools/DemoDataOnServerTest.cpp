// demo-data into a server database: the same rows as into a file.
#include "BatchRunner.h"
#include "common/Sql.h"
#include "database/DatabaseAddress.h"
#include "database/DatabaseCopy.h"
#include "database/DatabaseSchema.h"
#include "support/TestDatabase.h"

#include <QDir>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::test;

namespace {

// Every table's rows, leaving out the one row each database has for itself:
// its identity.
std::vector<DatabaseCopy::TableCount> countsOf(const DatabaseAddress &address)
{
    const QString name = QStringLiteral("demo-counts");
    std::vector<DatabaseCopy::TableCount> counts;
    {
        QSqlDatabase db = address.open(name);
        Sql::exec(db, QStringLiteral("DELETE FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = ?"),
                  {QString::fromLatin1(DatabaseSchema::IdentityGroup)});
        counts = DatabaseCopy::tableCounts(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return counts;
}

} // namespace

TEST(DemoDataOnServer, AnEmptyServerDatabaseGetsTheSameRowsAsAFileAndIsFilledOnce)
{
    if (!TestDatabase::onServer())
        GTEST_SKIP() << "needs the test server";
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VESK_HOME"), home.path());
    const QStringList options{QStringLiteral("--profile"), QStringLiteral("small"), QStringLiteral("--today"),
                              QStringLiteral("2026-03-10"), QStringLiteral("--seed"), QStringLiteral("5")};

    DatabaseAddress file;
    file.file = QDir(home.path()).filePath(QStringLiteral("VeskData.db"));
    BatchRun r = runVeskBatch(QStringList{QStringLiteral("demo-data"), file.file} + options, env);
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    const DatabaseAddress server = TestDatabase::createEmptyServerDatabase();
    r = runVeskBatch(QStringList{QStringLiteral("demo-data"), server.toText()} + options, env);
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("400 produtos"))) << r.out.toStdString();
    const auto expected = countsOf(file);
    const auto onServer = countsOf(server);
    ASSERT_EQ(onServer.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(onServer[i], expected[i]) << expected[i].table.toStdString();

    // A database that already holds the schema is refused and kept as it is.
    r = runVeskBatch(QStringList{QStringLiteral("demo-data"), server.toText()} + options, env);
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(countsOf(server), onServer);
    TestDatabase::dropServerDatabase(server);
}
