#include "common/Sql.h"
#include "common/VeskError.h"

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

struct Db {
    QTemporaryDir dir;
    QSqlDatabase db;
    Db()
    {
        db = QSqlDatabase::addDatabase("QSQLITE", "tx-test");
        db.setDatabaseName(dir.filePath("t.db"));
        db.open();
        Sql::exec(db, "CREATE TABLE T (A INTEGER)");
    }
    ~Db()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("tx-test");
    }
    int count() { return Sql::scalar(db, "SELECT COUNT(*) FROM T").toInt(); }
};

} // namespace

TEST(SqlTransaction, AFailedNestedStepUndoesOnlyItsOwnWrites)
{
    Db t;
    {
        Sql::Transaction outer(t.db);
        Sql::exec(t.db, "INSERT INTO T VALUES (1)");
        try {
            Sql::Transaction step(t.db);
            Sql::exec(t.db, "INSERT INTO T VALUES (2)");
            Sql::exec(t.db, "INSERT INTO NOPE VALUES (3)");
            step.commit();
        } catch (const DbError &) {
        }
        {
            Sql::Transaction step(t.db);
            Sql::exec(t.db, "INSERT INTO T VALUES (4)");
            step.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(t.count(), 2);
    EXPECT_EQ(Sql::scalar(t.db, "SELECT SUM(A) FROM T").toInt(), 5);
}

TEST(SqlTransaction, OuterRollbackUndoesCommittedNestedSteps)
{
    Db t;
    {
        Sql::Transaction outer(t.db);
        Sql::Transaction step(t.db);
        Sql::exec(t.db, "INSERT INTO T VALUES (1)");
        step.commit();
    }
    EXPECT_EQ(t.count(), 0);
}
