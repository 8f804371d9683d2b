/*
 * Gives each test a fresh database built from the schema, either a SQLite file in a temporary
 * folder or a uniquely named database on the PostgreSQL test server, which is dropped again at the
 * end. Small helpers query through its own connection, hold the writers' lock as another station
 * would, and add or remove triggers that make writes fail on either engine.
 */
#include "TestDatabase.h"

#include "common/Sql.h"
#include "database/DatabaseSchema.h"
#include "database/UVeskConst.h"

#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace vesk::test {

namespace {

QString uniqueName(const QString &prefix)
{
    // Id128 gives 32 hex digits without braces or dashes, so each call yields a fresh name usable
    // as an identifier.
    return prefix + QUuid::createUuid().toString(QUuid::Id128);
}

// Runs one statement on the server's maintenance database.
void onMaintenanceDatabase(const QString &sql)
{
    const QString name = uniqueName(QStringLiteral("test-admin-"));
    {
        QSqlDatabase admin = TestDatabase::serverAddress().open(name);
        Sql::exec(admin, sql);
        admin.close();
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

bool TestDatabase::onServer()
{
    return !qEnvironmentVariable(ServerVariable).trimmed().isEmpty();
}

DatabaseAddress TestDatabase::serverAddress()
{
    return DatabaseAddress::parse(qEnvironmentVariable(ServerVariable));
}

DatabaseAddress TestDatabase::createEmptyServerDatabase()
{
    DatabaseAddress a = serverAddress();
    // Kept in lower case so the unquoted name in CREATE and in the later DROP refers to the same
    // database.
    a.database = uniqueName(QStringLiteral("vesk_t_")).toLower();
    onMaintenanceDatabase(QStringLiteral("CREATE DATABASE %1").arg(a.database));
    return a;
}

void TestDatabase::dropServerDatabase(const DatabaseAddress &address)
{
    try {
        // FORCE ends sessions still attached; any exception is swallowed so the destructor calling
        // this does not throw.
        onMaintenanceDatabase(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(address.database));
    } catch (...) {
        // A database left behind goes with the throw-away server.
    }
}

TestDatabase::TestDatabase()
{
    // On the server m_path holds the address as text; for a file the address carries the path, so
    // openAnother works alike on both.
    if (onServer()) {
        m_address = createEmptyServerDatabase();
        DatabaseSchema::createDatabase(m_address);
        m_path = m_address.toText();
    } else {
        m_path = m_dir.filePath(UVeskConst::DefaultDatabaseName);
        DatabaseSchema::createDatabase(m_path);
        m_address.file = m_path;
    }
    m_db = m_address.open(uniqueName(QStringLiteral("test-")));
}

TestDatabase::~TestDatabase()
{
    close();
    if (onServer())
        dropServerDatabase(m_address);
}

QSqlDatabase TestDatabase::openAnother(const QString &name, int busyTimeoutMs) const
{
    return m_address.open(name, busyTimeoutMs);
}

void TestDatabase::beginWriting(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    if (Sql::onServer(db)) {
        // On the server a transaction-scoped advisory lock on Sql::WriterLock marks the writer
        // until COMMIT or ROLLBACK; SQLite's BEGIN IMMEDIATE takes the write lock at once rather
        // than at the first write.
        if (!q.exec(QStringLiteral("BEGIN"))
            || !q.exec(QStringLiteral("SELECT pg_advisory_xact_lock(%1)").arg(Sql::WriterLock)))
            ADD_FAILURE() << q.lastError().text().toStdString();
    } else if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        ADD_FAILURE() << q.lastError().text().toStdString();
    }
}

void TestDatabase::close()
{
    if (!m_db.isValid())
        return;
    const QString name = m_db.connectionName();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

void TestDatabase::exec(const QString &sql, const QVariantList &values)
{
    Sql::exec(m_db, sql, values);
}

void refuseWrites(const QSqlDatabase &db, const QString &name, const QString &table, const QString &event,
                  const QString &condition, const QString &message)
{
    QString text = message;
    // Quotes are doubled so the message fits inside an SQL string literal: don't becomes don''t.
    text.replace(u'\'', QStringLiteral("''"));
    if (Sql::onServer(db)) {
        // The server's triggers call a function; RETURN is never reached.
        Sql::exec(db, QStringLiteral("CREATE FUNCTION %1_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                     "$$BEGIN RAISE EXCEPTION USING MESSAGE = '%2'; END$$")
                          .arg(name, text));
        Sql::exec(db, QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION %1_refuse()")
                          .arg(name, event, table,
                               condition.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(condition)));
    } else {
        Sql::exec(db, QStringLiteral("CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT, '%5'); END")
                          .arg(name, event, table,
                               condition.isEmpty() ? QString() : QStringLiteral("WHEN %1").arg(condition), text));
    }
}

void allowWrites(const QSqlDatabase &db, const QString &name, const QString &table)
{
    if (Sql::onServer(db)) {
        // The server's DROP TRIGGER needs the table and the helper function goes separately;
        // SQLite trigger names are database-wide.
        Sql::exec(db, QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
        Sql::exec(db, QStringLiteral("DROP FUNCTION %1_refuse()").arg(name));
    } else {
        Sql::exec(db, QStringLiteral("DROP TRIGGER %1").arg(name));
    }
}

QString TestDatabase::list(const QString &sql, const QVariantList &values)
{
    QSqlQuery q = Sql::exec(m_db, sql, values);
    QStringList out;
    // Rows 3, 1, 2 give "3,1,2"; no rows give an empty string.
    while (q.next())
        out << q.value(0).toString();
    return out.join(u',');
}

QVariant TestDatabase::scalar(const QString &sql, const QVariantList &values)
{
    return Sql::scalar(m_db, sql, values);
}

} // namespace vesk::test
