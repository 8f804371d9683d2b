#include "common/Sql.h"
#include "common/VeskError.h"
#include "support/ScriptedInteraction.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdexcept>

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

// Steps inside a transaction reuse their savepoint statements; those belong
// to the transaction they were made in, so a connection closed and opened
// again between two transactions still keeps and undoes its steps.
TEST(SqlTransaction, StepsKeepOrUndoTheirWritesAfterTheConnectionIsReopened)
{
    Db t;
    const auto run = [&t](int value) {
        Sql::Transaction outer(t.db);
        for (int i = 0; i < 3; ++i) {
            {
                Sql::Transaction kept(t.db);
                Sql::exec(t.db, "INSERT INTO T VALUES (?)", {value + i});
                kept.commit();
            }
            Sql::Transaction undone(t.db);
            Sql::exec(t.db, "INSERT INTO T VALUES (?)", {-1});
            {
                Sql::Transaction inner(t.db);
                Sql::exec(t.db, "INSERT INTO T VALUES (?)", {-2});
                inner.commit();
            }
            undone.rollback();
            EXPECT_EQ(Sql::writeTransactionsOpen(), 1);
        }
        outer.commit();
    };
    run(10);
    t.db.close();
    ASSERT_TRUE(t.db.open());
    run(20);
    EXPECT_EQ(Sql::scalar(t.db, "SELECT GROUP_CONCAT(A) FROM (SELECT A FROM T ORDER BY A)").toString(),
              "10,11,12,20,21,22");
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

// A trigger that makes SQLite undo the whole transaction stands for a full
// disk or an I/O error in the middle of a closing: nothing of the outer
// transaction may be committed afterwards, by a later step or by the outer
// commit, and the failure must reach the caller.
TEST(SqlTransaction, AStepWhoseFailureUndidTheWholeTransactionCommitsNothingAfterIt)
{
    Db t;
    Sql::exec(t.db, "CREATE TABLE FAIL (A INTEGER)");
    Sql::exec(t.db, "CREATE TRIGGER FAIL_ALL BEFORE INSERT ON FAIL BEGIN SELECT RAISE(ROLLBACK, 'disco cheio'); END");
    bool outerFailed = false;
    try {
        Sql::Transaction outer(t.db);
        Sql::exec(t.db, "INSERT INTO T VALUES (1)");
        try {
            Sql::Transaction step(t.db);
            Sql::exec(t.db, "INSERT INTO FAIL VALUES (2)");
            step.commit();
        } catch (const DbError &) {
            // a caller that swallows a step's failure and goes on
        }
        EXPECT_THROW(
            {
                Sql::Transaction step(t.db);
                Sql::exec(t.db, "INSERT INTO T VALUES (3)");
                step.commit();
            },
            DbError);
        EXPECT_THROW(Sql::exec(t.db, "INSERT INTO T VALUES (4)"), DbError);
        outer.commit();
    } catch (const DbError &) {
        outerFailed = true;
    }
    EXPECT_TRUE(outerFailed);
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(Sql::writeTransactionsOpen(), 0);

    // The connection is usable again once the outer transaction has ended.
    {
        Sql::Transaction again(t.db);
        Sql::exec(t.db, "INSERT INTO T VALUES (5)");
        again.commit();
    }
    EXPECT_EQ(t.count(), 1);
}

TEST(SqlTransaction, TheOutermostTransactionTakesTheWriteLockBeforeItsFirstWrite)
{
    Db t;
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "tx-test-other");
    other.setDatabaseName(t.db.databaseName());
    other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
    ASSERT_TRUE(other.open());
    {
        Sql::Transaction reading(t.db);
        Sql::scalar(t.db, "SELECT COUNT(*) FROM T");
        // Another station cannot start writing while this one holds a
        // transaction that has only read so far.
        QSqlQuery q(other);
        EXPECT_FALSE(q.exec("BEGIN IMMEDIATE"));
        EXPECT_TRUE(Sql::isBusy(q.lastError().text())) << q.lastError().text().toStdString();
        Sql::exec(t.db, "INSERT INTO T VALUES (1)");
        reading.commit();
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("tx-test-other");
    EXPECT_EQ(t.count(), 1);
}

// The exclusive opening keeps every other station out, readers too; it
// fails as "in use" while another holds the write lock, and is never a
// savepoint inside another transaction.
TEST(SqlTransaction, AnExclusiveTransactionShutsOutReadersAndCannotBeNested)
{
    Db t;
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "tx-test-other");
    other.setDatabaseName(t.db.databaseName());
    other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
    ASSERT_TRUE(other.open());
    {
        Sql::Transaction exclusive(t.db, Sql::Transaction::Mode::Exclusive);
        QSqlQuery q(other);
        EXPECT_FALSE(q.exec("SELECT COUNT(*) FROM T"));
        EXPECT_TRUE(Sql::isBusy(q.lastError().text())) << q.lastError().text().toStdString();
        EXPECT_THROW(Sql::Transaction(t.db, Sql::Transaction::Mode::Exclusive), DbError);
        Sql::exec(t.db, "INSERT INTO T VALUES (1)");
        exclusive.commit();
    }
    EXPECT_EQ(t.count(), 1);
    {
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec("BEGIN IMMEDIATE"));
        t.db.close();
        t.db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        ASSERT_TRUE(t.db.open());
        try {
            Sql::Transaction exclusive(t.db, Sql::Transaction::Mode::Exclusive);
            ADD_FAILURE() << "began while another station writes";
        } catch (const DbError &e) {
            EXPECT_TRUE(Sql::isBusy(e)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains("em uso por outra estação")) << e.message().toStdString();
        }
        q.exec("ROLLBACK");
    }
    other.close();
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase("tx-test-other");
}

// Nothing reaches the person while the write lock is held: warnings and
// errors wait for the end of the outermost transaction, in order, whether
// it commits or rolls back; questions must come before it begins.
TEST(SqlTransaction, MessagesWaitForTheEndOfTheTransactionAndQuestionsAreRefusedInside)
{
    Db t;
    test::ScriptedInteraction ui;
    {
        Sql::Transaction outer(t.db);
        ui.warning("primeiro");
        {
            Sql::Transaction step(t.db);
            ui.error("segundo");
            step.commit();
        }
        EXPECT_TRUE(ui.warnings.isEmpty());
        EXPECT_TRUE(ui.errors.isEmpty());
        outer.commit();
        EXPECT_EQ(ui.warnings, QStringList{"primeiro"});
        EXPECT_EQ(ui.errors, QStringList{"segundo"});
    }
    {
        Sql::Transaction undone(t.db);
        ui.warning("terceiro");
        EXPECT_EQ(ui.warnings.size(), 1);
    }
    EXPECT_EQ(ui.warnings, (QStringList{"primeiro", "terceiro"}));
    {
        // A list for the notice window waits like a warning.
        Sql::Transaction outer(t.db);
        ui.notices("Avisos sobre o fechamento", {"Mínimo não atingido", "Flex negativo"});
        EXPECT_TRUE(ui.noticeTitles.isEmpty());
        outer.commit();
    }
    EXPECT_EQ(ui.noticeTitles, QStringList{"Avisos sobre o fechamento"});
    EXPECT_EQ(ui.warnings.last(), "Mínimo não atingido\nFlex negativo");

    {
        Sql::Transaction outer(t.db);
        EXPECT_NONFATAL_FAILURE(EXPECT_THROW(ui.question("Confirma?", true), std::logic_error), "inside a write transaction");
        EXPECT_NONFATAL_FAILURE(EXPECT_THROW(ui.pick("Loja", {"A", "B"}, 0), std::logic_error), "inside a write transaction");
    }
    EXPECT_TRUE(ui.questions.isEmpty());
    EXPECT_TRUE(ui.question("Confirma?", true));

    // A transaction opened by hand, outside the seam, is caught by the
    // scripted interaction through SQLite's own state.
    QSqlQuery q(t.db);
    ASSERT_TRUE(q.exec("BEGIN"));
    EXPECT_NONFATAL_FAILURE(ui.warning("por fora"), "while a transaction is open");
    q.exec("ROLLBACK");
}
