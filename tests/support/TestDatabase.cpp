#include "TestDatabase.h"

#include "common/Sql.h"
#include "database/DatabaseSchema.h"
#include "database/UVeskConst.h"

#include <QProcessEnvironment>
#include <QUuid>
#include <gtest/gtest.h>

namespace vesk::test {

namespace {

QString uniqueName(const QString &prefix)
{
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

TestDatabase::TestDatabase()
{
    if (onServer()) {
        m_address = serverAddress();
        m_address.database = uniqueName(QStringLiteral("vesk_t_")).toLower();
        onMaintenanceDatabase(QStringLiteral("CREATE DATABASE %1").arg(m_address.database));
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
    if (onServer()) {
        try {
            onMaintenanceDatabase(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_address.database));
        } catch (...) {
            // A database left behind goes with the throw-away server.
        }
    }
}

QSqlDatabase TestDatabase::openAnother(const QString &name) const
{
    return m_address.open(name);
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

QVariant TestDatabase::scalar(const QString &sql, const QVariantList &values)
{
    return Sql::scalar(m_db, sql, values);
}

} // namespace vesk::test
