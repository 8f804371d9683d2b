#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vesk {

/// Creates database files of this system and recognises them.
namespace DatabaseSchema {

/// The schema and base data as shipped.
QString schemaSql();
QString baseDataSql();

/// Creates a new database at `path` with every table, view and the base
/// data, in one transaction. Refuses an existing file; removes a half-made
/// file on failure. Throws VeskError.
void createDatabase(const QString &path);

/// Applies schema and base data on an open, empty connection.
void applyTo(const QSqlDatabase &db);

/// Whether the open database carries this system's application id.
bool hasApplicationId(const QSqlDatabase &db);
int schemaVersion(const QSqlDatabase &db);

} // namespace DatabaseSchema
} // namespace vesk
