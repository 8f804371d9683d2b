#include "TestDatabase.h"

#include "common/Sql.h"
#include "database/DatabaseSchema.h"
#include "database/UVeskConst.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace vesk::test {

TestDatabase::TestDatabase()
{
    m_path = m_dir.filePath(UVeskConst::DefaultDatabaseName);
    DatabaseSchema::createDatabase(m_path);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"),
                                     QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    m_db.setDatabaseName(m_path);
    m_db.open();
}

TestDatabase::~TestDatabase()
{
    close();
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
