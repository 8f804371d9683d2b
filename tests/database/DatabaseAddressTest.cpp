#include "common/IniFile.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseAddress.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;

TEST(DatabaseAddress, FilePathsAndServerAddressesAreReadAndNeverShowThePassword)
{
    const DatabaseAddress file = DatabaseAddress::parse(QStringLiteral("/dados/VeskData.db"));
    EXPECT_FALSE(file.onServer());
    EXPECT_EQ(file.file, QStringLiteral("/dados/VeskData.db"));

    const DatabaseAddress server = DatabaseAddress::parse(QStringLiteral("postgresql://rede:s%40gredo@db.loja:5433/vesk"));
    EXPECT_TRUE(server.onServer());
    EXPECT_EQ(server.host, QStringLiteral("db.loja"));
    EXPECT_EQ(server.port, 5433);
    EXPECT_EQ(server.database, QStringLiteral("vesk"));
    EXPECT_EQ(server.user, QStringLiteral("rede"));
    EXPECT_EQ(server.password, QStringLiteral("s@gredo"));
    EXPECT_FALSE(server.describe().contains(QStringLiteral("gredo")));
    EXPECT_FALSE(server.toText().contains(QStringLiteral("gredo")));
    EXPECT_EQ(DatabaseAddress::parse(server.toText()).host, server.host);

    // A unix socket's folder, and the default port.
    const DatabaseAddress socket = DatabaseAddress::parse(QStringLiteral("postgresql:///vesk?host=/run/postgresql"));
    EXPECT_EQ(socket.host, QStringLiteral("/run/postgresql"));
    EXPECT_EQ(socket.port, 5432);
    EXPECT_EQ(DatabaseAddress::parse(socket.toText()).host, QStringLiteral("/run/postgresql"));

    for (const char *bad : {"postgresql://db.loja", "postgresql://db.loja/", "postgresql://db.loja/a/b"})
        EXPECT_THROW(DatabaseAddress::parse(QString::fromLatin1(bad)), VeskError) << bad;
}

TEST(DatabaseAddress, ConfigurationChoosesTheEngineAndTheEnvironmentThePassword)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ConfDb.ini"));
    const QString section = QStringLiteral("VESK");
    IniFile none(path);
    const DatabaseAddress byDefault = DatabaseAddress::fromConfig(none, section, QStringLiteral("/p/VeskData.db"),
                                                                  QStringLiteral("enviada"), QProcessEnvironment());
    EXPECT_FALSE(byDefault.onServer());
    EXPECT_EQ(byDefault.file, QStringLiteral("/p/VeskData.db"));

    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[VESK]\nProvider=qpsql\nHost=db.loja\nPort=6432\nDatabase=rede\nUser=caixa\n");
    f.close();
    IniFile config(path);
    const DatabaseAddress shipped = DatabaseAddress::fromConfig(config, section, QString(), QStringLiteral("enviada"),
                                                                QProcessEnvironment());
    EXPECT_TRUE(shipped.onServer());
    EXPECT_EQ(shipped.host, QStringLiteral("db.loja"));
    EXPECT_EQ(shipped.port, 6432);
    EXPECT_EQ(shipped.database, QStringLiteral("rede"));
    EXPECT_EQ(shipped.user, QStringLiteral("caixa"));
    EXPECT_EQ(shipped.password, QStringLiteral("enviada"));
    QProcessEnvironment env;
    env.insert(QString::fromLatin1(DatabaseAddress::PasswordVariable), QStringLiteral("do-ambiente"));
    EXPECT_EQ(DatabaseAddress::fromConfig(config, section, QString(), QStringLiteral("enviada"), env).password,
              QStringLiteral("do-ambiente"));
}

// A server connection as the program opens it: dates in ISO form and no
// statement compiled to machine code (whatever the server's own defaults).
TEST(ServerSession, DatesInIsoFormAndNoStatementCompiled)
{
    if (!test::TestDatabase::onServer())
        GTEST_SKIP() << "server databases only";
    test::TestDatabase t;
    EXPECT_TRUE(t.scalar(QStringLiteral("SHOW DateStyle")).toString().startsWith(QStringLiteral("ISO")));
    EXPECT_EQ(t.scalar(QStringLiteral("SHOW jit")).toString(), QStringLiteral("off"));
}

// What only a server does: a failed statement spoils its transaction up to
// the step around it, and writers wait for one another.
TEST(ServerTransaction, AFailedStatementSpoilsOnlyUpToTheStepAroundIt)
{
    if (!test::TestDatabase::onServer())
        GTEST_SKIP() << "server databases only";
    test::TestDatabase t;
    QSqlDatabase &db = t.db();
    const QString insert = QStringLiteral("INSERT INTO TPD_FORNEC (FOR_IDENTI, FOR_DESCRI) VALUES (?, ?)");
    {
        Sql::Transaction outer(db);
        Sql::exec(db, insert, {1, QStringLiteral("A")});
        {
            Sql::Transaction step(db);
            Sql::exec(db, insert, {2, QStringLiteral("B")});
            EXPECT_THROW(Sql::exec(db, QStringLiteral("SELECT * FROM TPD_NAOHA")), DbError);
        }
        Sql::exec(db, insert, {3, QStringLiteral("C")});
        outer.commit();
    }
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM TPD_FORNEC WHERE FOR_IDENTI IN (1, 2, 3)").toInt(), 2);
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM TPD_FORNEC WHERE FOR_IDENTI = 2").toInt(), 0);

    {
        Sql::Transaction outer(db);
        Sql::exec(db, insert, {4, QStringLiteral("D")});
        EXPECT_THROW(Sql::exec(db, QStringLiteral("SELECT * FROM TPD_NAOHA")), DbError);
        EXPECT_THROW(Sql::exec(db, insert, {5, QStringLiteral("E")}), DbError);
        EXPECT_THROW(outer.commit(), DbError);
    }
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM TPD_FORNEC WHERE FOR_IDENTI >= 4").toInt(), 0);
    // The connection is usable again once the transaction ended.
    EXPECT_NO_THROW(Sql::exec(db, insert, {6, QStringLiteral("F")}));
}

TEST(ServerTransaction, AWriterWaitsForTheOtherAndGivesUpAsBusy)
{
    if (!test::TestDatabase::onServer())
        GTEST_SKIP() << "server databases only";
    test::TestDatabase t;
    const QString name = QStringLiteral("server-tx-other");
    {
        QSqlDatabase other = t.address().open(name, 200);
        Sql::Transaction first(t.db());
        try {
            Sql::Transaction second(other);
            ADD_FAILURE() << "two writers at once";
        } catch (const DbError &e) {
            EXPECT_TRUE(Sql::isBusy(e)) << e.detail().toStdString();
        }
        first.commit();
        Sql::Transaction third(other);
        third.commit();
        other.close();
    }
    QSqlDatabase::removeDatabase(name);
}
