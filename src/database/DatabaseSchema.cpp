#include "DatabaseSchema.h"

#include "UVeskConst.h"
#include "common/Sql.h"
#include "common/SqlScript.h"
#include "common/VeskError.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

namespace vesk::EmbeddedSql {
extern const char *const schema_sql;
extern const char *const base_data_sql;
} // namespace vesk::EmbeddedSql

namespace vesk::DatabaseSchema {

QString schemaSql()
{
    return QString::fromUtf8(EmbeddedSql::schema_sql);
}

QString baseDataSql()
{
    return QString::fromUtf8(EmbeddedSql::base_data_sql);
}

void applyTo(const QSqlDatabase &db)
{
    Sql::Transaction tx(db);
    Sql::exec(db, QStringLiteral("PRAGMA application_id = %1").arg(UVeskConst::ApplicationId));
    Sql::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(UVeskConst::SchemaVersion));
    SqlScript::run(db, schemaSql());
    SqlScript::run(db, baseDataSql());
    tx.commit();
}

void createDatabase(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        throw VeskError(QStringLiteral("O arquivo já existe: %1").arg(path));
    if (!info.absoluteDir().exists())
        throw VeskError(QStringLiteral("A pasta não existe: %1").arg(info.absolutePath()));

    const QString name = QStringLiteral("vesk-create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        if (!db.open()) {
            failure = QStringLiteral("Não foi possível criar o banco de dados %1").arg(path);
        } else {
            try {
                applyTo(db);
            } catch (const VeskError &e) {
                failure = e.message();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty()) {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        throw VeskError(failure);
    }
}

bool hasApplicationId(const QSqlDatabase &db)
{
    try {
        return Sql::scalar(db, QStringLiteral("PRAGMA application_id")).toInt() == UVeskConst::ApplicationId;
    } catch (const DbError &) {
        return false;
    }
}

int schemaVersion(const QSqlDatabase &db)
{
    return Sql::scalar(db, QStringLiteral("PRAGMA user_version")).toInt();
}

} // namespace vesk::DatabaseSchema
