#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseSchema.h"
#include "support/TestDatabase.h"

#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;

TEST(DatabaseSchema, NewDatabaseHasEveryTableViewAndItsIdentity)
{
    test::TestDatabase t;
    const char *objects[] = {
        "TPD_PEDIDO", "TPD_ITEPED", "TPD_ITEMDS", "TPD_PRODUT", "TPD_CODBAR", "TPD_FORNEC", "TPD_UNIDAD",
        "TPD_CONPGT", "TPD_CLIENT", "TPD_CLIUNI", "TPD_CONTRO", "TPD_ATUCLI", "TPD_PENDEN", "TPD_FALTAS",
        "TPD_RETPED", "TPD_RETITE", "TPD_RETLTO", "TPD_SISTEM", "TPD_DETPAR", "TPD_USUARI", "TPD_SCRIPT",
        "TPD_ARQIMP", "TPD_ADMMES", "TPD_IMGMKT", "TPD_TABPRE", "TPD_PROPRE", "TPD_REGTRB", "TPD_METDES",
        "TPD_NEGESP", "TPD_CHVRES", "TPD_RESCPG2", "TPD_VLRMIN", "TPD_KITCAB", "TPD_KITCLI", "TPD_FLXMET",
        "TPD_LAYPAR", "TPD_LAYDET", "TPD_LAYCON", "V_PRENOT", "V_NOTFIS", "V_FALTA", "V_RETLTO", "V_CFOP",
    };
    for (const char *o : objects)
        EXPECT_TRUE(Sql::objectExists(t.db(), o)) << o;
    EXPECT_TRUE(Sql::columnExists(t.db(), "TPD_CLIENT", "CLI_CATREP"));
    EXPECT_TRUE(DatabaseSchema::hasApplicationId(t.db()));
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM TPD_SISTEM").toInt(), 1);
    for (const char *group : {"PED_STATUS", "PED_TIPPED", "USU_TIPACE", "SIS_TIPUSU", "PED_EXPAUT", "LPA_TIPARQ"})
        EXPECT_GT(t.scalar("SELECT COUNT(*) FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = ?", {group}).toInt(), 0) << group;
    // Every view can be read.
    for (const char *v : {"V_PRENOT", "V_NOTFIS", "V_FALTA", "V_RETLTO", "V_CFOP", "V_RETITEM"})
        EXPECT_NO_THROW(Sql::exec(t.db(), QStringLiteral("SELECT * FROM %1").arg(v))) << v;
}

TEST(DatabaseSchema, CreateRefusesAnExistingFileAndAMissingFolder)
{
    VESK_SKIP_ON_SERVER("database files only");
    QTemporaryDir dir;
    const QString path = dir.filePath("x.db");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("keep me");
    f.close();
    EXPECT_THROW(DatabaseSchema::createDatabase(path), VeskError);
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), "keep me");
    EXPECT_THROW(DatabaseSchema::createDatabase(dir.filePath("no/such/folder/x.db")), VeskError);
}

// The schema version as each engine keeps it: the file's header, or the
// server database's identity table.
static void setSchemaVersion(test::TestDatabase &t, int version)
{
    if (test::TestDatabase::onServer())
        t.exec(QStringLiteral("UPDATE TPD_ESQUEM SET ESQ_VERSAO = ?"), {version});
    else
        t.exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

TEST(DatabaseSchema, AnotherSchemaVersionIsRefusedWithItsOwnMessage)
{
    test::TestDatabase t;
    EXPECT_NO_THROW(DatabaseSchema::checkVersion(t.db()));
    setSchemaVersion(t, 99);
    try {
        DatabaseSchema::checkVersion(t.db());
        ADD_FAILURE() << "a newer database was accepted";
    } catch (const VeskError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("versão mais nova"))) << e.message().toStdString();
    }
    setSchemaVersion(t, 0);
    EXPECT_THROW(DatabaseSchema::checkVersion(t.db()), VeskError);
}

// A server database holds no header: without the identity table it is not
// ours, and a database that already holds the tables is never filled again.
TEST(DatabaseSchema, ServerDatabaseIsKnownByItsIdentityTableAndNeverFilledTwice)
{
    if (!test::TestDatabase::onServer())
        GTEST_SKIP() << "server databases only";
    test::TestDatabase t;
    try {
        DatabaseSchema::applyTo(t.db());
        ADD_FAILURE() << "a database holding the tables was filled again";
    } catch (const VeskError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("já contém tabelas"))) << e.message().toStdString();
    }
    EXPECT_EQ(t.scalar("SELECT COUNT(*) FROM TPD_SISTEM").toInt(), 1);
    t.exec("DROP TABLE TPD_ESQUEM");
    EXPECT_FALSE(DatabaseSchema::hasApplicationId(t.db()));
}

// A page in the middle of the file overwritten (a disk fault, a copy cut
// short): the header still names the file ours, the engine's check does not.
TEST(DatabaseSchema, DamageInTheMiddleOfTheFileIsFound)
{
    VESK_SKIP_ON_SERVER("database files only");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("dano.db"));
    DatabaseSchema::createDatabase(path);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        EXPECT_EQ(DatabaseSchema::damage(db), QString());
        Sql::Transaction tx(db);
        for (int i = 1; i <= 3000; ++i)
            Sql::exec(db, QStringLiteral("INSERT INTO TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_DESCRI) VALUES (?, ?, ?)"),
                      {i, QString::number(i), QStringLiteral("PRODUTO DE TESTE %1").arg(i)});
        tx.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const qint64 page = 4096;
    const qint64 middle = (f.size() / page) * 6 / 10;
    f.seek(middle * page);
    f.write(QByteArray(page, '\xFF'));
    f.close();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("damage"));
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        EXPECT_TRUE(DatabaseSchema::hasApplicationId(db));
        const QString found = DatabaseSchema::damage(db);
        EXPECT_FALSE(found.isEmpty());
        EXPECT_TRUE(DatabaseSchema::damageMessage(found).startsWith(QStringLiteral("O banco de dados está danificado")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("damage"));
}
