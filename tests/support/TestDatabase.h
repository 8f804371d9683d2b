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

    QSqlDatabase &db() { return m_db; }
    /// The file, or the server database's address (see DatabaseAddress::parse).
    QString path() const { return m_path; }
    const DatabaseAddress &address() const { return m_address; }
    QString dir() const { return m_dir.path(); }

    /// Runs one statement with bound values; fails the test on error.
    void exec(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});
    /// Closes this connection (before code under test opens the file).
    void close();
    /// A further connection to the same database, named `name`.
    QSqlDatabase openAnother(const QString &name) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
    DatabaseAddress m_address;
    QSqlDatabase m_db;
};

/// Skips the current test when this run's databases live on the test server:
/// for what only a database file has (its header, its pages, its locks).
#define VESK_SKIP_ON_SERVER(why)                                                                                       \
    do {                                                                                                               \
        if (::vesk::test::TestDatabase::onServer())                                                                    \
            GTEST_SKIP() << why;                                                                                       \
    } while (0)

} // namespace vesk::test
