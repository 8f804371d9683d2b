#include "DatabaseSchema.h"

#include "OwnConnection.h"
#include "UVeskConst.h"
#include "common/Sql.h"
#include "common/SqlScript.h"
#include "common/VeskError.h"

#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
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

// A database file carries its identity in its header; a server database
// carries it in a table of its own, made with the schema.
const QString kServerIdentityTable = QStringLiteral(
    "CREATE TABLE TPD_ESQUEM (ESQ_APLCID INTEGER NOT NULL, ESQ_VERSAO INTEGER NOT NULL)");

void applyTo(const QSqlDatabase &db)
{
    Sql::Transaction tx(db);
    if (Sql::onServer(db)) {
        // A server database already holding this table is refused before anything is written.
        if (Sql::objectExists(db, QStringLiteral("TPD_SISTEM")))
            throw VeskError(QStringLiteral("O banco de dados %1 já contém tabelas do Vesk.").arg(db.databaseName()));
        Sql::exec(db, kServerIdentityTable);
        Sql::exec(db, QStringLiteral("INSERT INTO TPD_ESQUEM (ESQ_APLCID, ESQ_VERSAO) VALUES (?, ?)"),
                  {UVeskConst::ApplicationId, UVeskConst::SchemaVersion});
    } else {
        Sql::exec(db, QStringLiteral("PRAGMA application_id = %1").arg(UVeskConst::ApplicationId));
        Sql::exec(db, QStringLiteral("PRAGMA user_version = %1").arg(UVeskConst::SchemaVersion));
    }
    SqlScript::run(db, schemaSql());
    SqlScript::run(db, baseDataSql());
    // The id is made here, inside the transaction, so a new database is not committed without one;
    // an empty id throws before the commit.
    if (identity(db).isEmpty())
        throw VeskError(QStringLiteral("Não foi possível gravar a identificação do banco de dados."));
    tx.commit();
}

QString identity(const QSqlDatabase &db)
{
    const QString group = QString::fromLatin1(IdentityGroup);
    const QString read = QStringLiteral(
        "SELECT DPA_PARCH1 FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = ? AND DPA_IDENTI = '1'");
    try {
        QString id = Sql::scalar(db, read, {group}).toString();
        // An id already present is returned without writing, so a read-only connection still gets
        // an existing id.
        if (!id.isEmpty())
            return id;
        // Two stations asking at once keep the first one's id: the second
        // insert does nothing, and both read back the same row.
        Sql::exec(db, QStringLiteral(
            "INSERT INTO TPD_DETPAR (CPA_CPA_IDENTI, DPA_IDENTI, DPA_DESRED, DPA_DESCRI, DPA_PARCH1) "
            "VALUES (?, '1', 'Identificação', 'Identificação deste banco de dados', ?) "
            "ON CONFLICT (CPA_CPA_IDENTI, DPA_IDENTI) DO UPDATE SET DPA_PARCH1 = excluded.DPA_PARCH1 "
            "WHERE TPD_DETPAR.DPA_PARCH1 IS NULL OR TPD_DETPAR.DPA_PARCH1 = ''"),
            {group, QUuid::createUuid().toString(QUuid::WithoutBraces)});
        // Read back instead of returning the new uuid, so whichever insert landed first is the id
        // both callers see.
        return Sql::scalar(db, read, {group}).toString();
    } catch (const DbError &) {
        return {};
    }
}

void createDatabase(const QString &path)
{
    const QFileInfo info(path);
    if (info.exists())
        throw VeskError(QStringLiteral("O arquivo já existe: %1").arg(path));
    if (!info.absoluteDir().exists())
        throw VeskError(QStringLiteral("A pasta não existe: %1").arg(info.absolutePath()));

    // A uuid in the connection name keeps simultaneous creations from sharing one Qt connection
    // name.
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
        // The half-made file and its rollback journal are removed, so a second attempt at the same
        // path is not refused as existing.
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        throw VeskError(failure);
    }
}

void createDatabase(const DatabaseAddress &address)
{
    if (!address.onServer()) {
        createDatabase(address.file);
        return;
    }
    // On a server the address's database must already exist; applyTo fills it and refuses one that
    // already holds this system's tables.
    withOwnConnection(address, [](QSqlDatabase &db) { applyTo(db); });
}

bool hasApplicationId(const QSqlDatabase &db)
{
    try {
        if (Sql::onServer(db)) {
            if (!Sql::objectExists(db, QStringLiteral("TPD_ESQUEM")))
                return false;
            // Compares the first row's id; when TPD_ESQUEM is missing the answer is false without
            // running a query that would fail.
            return Sql::scalar(db, QStringLiteral("SELECT ESQ_APLCID FROM TPD_ESQUEM")).toInt()
                == UVeskConst::ApplicationId;
        }
        return Sql::scalar(db, QStringLiteral("PRAGMA application_id")).toInt() == UVeskConst::ApplicationId;
    } catch (const DbError &) {
        // A connection that cannot run the query, such as a file that is not SQLite, counts as not
        // ours.
        return false;
    }
}

int schemaVersion(const QSqlDatabase &db)
{
    if (Sql::onServer(db))
        return Sql::scalar(db, QStringLiteral("SELECT ESQ_VERSAO FROM TPD_ESQUEM")).toInt();
    return Sql::scalar(db, QStringLiteral("PRAGMA user_version")).toInt();
}

// Upgrades an older database, step by step, to the version this program
// uses. There is no older version in the field yet: nothing is upgraded.
static bool migrate(const QSqlDatabase &, int /*from*/)
{
    return false;
}

void checkVersion(const QSqlDatabase &db)
{
    const int found = schemaVersion(db);
    const int ours = UVeskConst::SchemaVersion;
    // A database of version 3 opened by a program of version 2 is refused as newer; an older one
    // is refused too while migrate() returns false.
    if (found > ours)
        throw VeskError(QStringLiteral("O banco de dados é de uma versão mais nova do Vesk (versão %1 do banco; "
                                       "este programa usa a versão %2). Atualize o programa.")
                            .arg(found)
                            .arg(ours));
    if (found < ours && !migrate(db, found))
        throw VeskError(QStringLiteral("O banco de dados é de uma versão antiga do Vesk (versão %1 do banco; "
                                       "este programa usa a versão %2) e não pode ser atualizado por este programa.")
                            .arg(found)
                            .arg(ours));
}

QString damage(const QSqlDatabase &db)
{
    // The server looks after its own pages.
    if (Sql::onServer(db))
        return {};
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The 5 caps the number of findings returned; a sound file gives the single row "ok".
    if (!q.exec(QStringLiteral("PRAGMA quick_check(5)")))
        return q.lastError().text();
    QStringList findings;
    while (q.next())
        findings << q.value(0).toString();
    // An error raised while stepping through the rows is added to what was already found.
    if (q.lastError().isValid())
        findings << q.lastError().text();
    if (findings == QStringList{QStringLiteral("ok")})
        return {};
    return findings.isEmpty() ? QStringLiteral("verificação sem resposta") : findings.join(QStringLiteral("; "));
}

QString damageMessage(const QString &finding)
{
    // Cut to 300 characters so a long report stays readable in the message.
    return QStringLiteral("O banco de dados está danificado e não pode ser usado (%1). "
                          "Restaure uma cópia de segurança.")
        .arg(finding.left(300));
}

} // namespace vesk::DatabaseSchema
