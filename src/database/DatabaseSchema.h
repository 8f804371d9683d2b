#pragma once

#include "DatabaseAddress.h"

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

/// Creates the tables, views and base data in an empty database on a server
/// (refused when it already holds this system's tables), or a new file.
/// Throws VeskError.
void createDatabase(const DatabaseAddress &address);

/// Applies schema and base data on an open, empty connection: the
/// identity goes into the file's header (application id and user version)
/// or, on a server, into the table `TPD_ESQUEM`.
void applyTo(const QSqlDatabase &db);

/// This database's own id: made once, on creation or at the first request
/// for an older file, and kept in the parameter table (group
/// `IdentityGroup`). Files made from one database, such as the product
/// list's cache, tell by it that they are not another's sharing the same
/// folder. Empty when it can neither be read nor made (a read-only
/// connection to a database that has none yet).
QString identity(const QSqlDatabase &db);
inline constexpr const char *IdentityGroup = "SIS_IDEBAS";

/// Whether the open database carries this system's application id.
bool hasApplicationId(const QSqlDatabase &db);
int schemaVersion(const QSqlDatabase &db);

/// Refuses a database of another schema version than this program's: a
/// newer one belongs to a newer program; an older one would need this
/// program's migration step, and there is none yet. Throws VeskError.
void checkVersion(const QSqlDatabase &db);

/// The engine's own check of every page (PRAGMA quick_check): empty for a
/// sound file (and always on a server, which checks its own pages), else
/// what it found. A file too damaged for the check to run
/// is reported the same way.
QString damage(const QSqlDatabase &db);

/// The text shown when damage() found something.
QString damageMessage(const QString &finding);

} // namespace DatabaseSchema
} // namespace vesk
