#pragma once

#include "database/DatabaseAddress.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>
#include <QVariantList>

namespace vesk::test {

/// A real database of this system, created from the shipped schema, with
/// its own open connection: a file in a temporary folder, or, when the run
/// is given a test server (`ServerVariable`), a new database on that server,
/// dropped again at the end.
class TestDatabase {
public:
    /// The server's maintenance database as an address
    /// "postgresql://USER@localhost:PORT/postgres?host=SOCKET_FOLDER".
    static constexpr const char *ServerVariable = "VESK_TEST_PG";

    TestDatabase();
    ~TestDatabase();

    /// Whether this run's databases live on the test server.
    static bool onServer();
    /// The test server's maintenance database (for creating and dropping).
    static DatabaseAddress serverAddress();
    /// A new database on the test server without any table, and dropping it
    /// again (for code that makes the schema itself).
    static DatabaseAddress createEmptyServerDatabase();
    static void dropServerDatabase(const DatabaseAddress &address);

    QSqlDatabase &db() { return m_db; }
    /// The file, or the server database's address (see DatabaseAddress::parse).
    QString path() const { return m_path; }
    const DatabaseAddress &address() const { return m_address; }
    QString dir() const { return m_dir.path(); }

    /// Runs one statement with bound values; fails the test on error.
    void exec(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    /// The first column of every row, in the statement's order, joined by
    /// commas.
    QString list(const QString &sql, const QVariantList &values = {});
    /// Closes this connection (before code under test opens the file).
    void close();
    /// A further connection to the same database, named `name`, that waits
    /// `busyTimeoutMs` for a lock another connection holds.
    QSqlDatabase openAnother(const QString &name, int busyTimeoutMs = 5000) const;
    /// Opens a write transaction on `db` as another station's would stand,
    /// holding the writers' lock until its COMMIT or ROLLBACK (outside
    /// Sql::Transaction, which this thread's own engine uses).
    static void beginWriting(const QSqlDatabase &db);

private:
    QTemporaryDir m_dir;
    QString m_path;
    DatabaseAddress m_address;
    QSqlDatabase m_db;
};

/// A failing write, as a full disk or a refusing database gives one: a
/// trigger `name` on `table` fails every row of `event` ("INSERT", "DELETE",
/// "UPDATE OF COLUMN") for which `condition` (over NEW and OLD; empty: every
/// row) holds, with the engine's error `message`. On either engine.
void refuseWrites(const QSqlDatabase &db, const QString &name, const QString &table, const QString &event,
                  const QString &condition, const QString &message);
/// Drops the trigger `refuseWrites` made.
void allowWrites(const QSqlDatabase &db, const QString &name, const QString &table);

/// Skips the current test when this run's databases live on the test server:
/// for what only a database file has (its header, its pages, its locks).
#define VESK_SKIP_ON_SERVER(why)                                                                                       \
    do {                                                                                                               \
        if (::vesk::test::TestDatabase::onServer())                                                                    \
            GTEST_SKIP() << why;                                                                                       \
    } while (0)

} // namespace vesk::test
