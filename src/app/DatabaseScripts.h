#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

namespace vesk {

class IniFile;
class TLogFile;

/// How the distributor changes the local database: script files dropped
/// into the installation (applied on the server machine, in version order,
/// the last version recorded in `SIS_VERSBD` and in "Versao" of
/// "ConfDb.ini"), and single statements queued in `TPD_SCRIPT`. Every
/// message goes to the application log.
namespace DatabaseScripts {

/// A complete statement of a script file and the line it ended on
/// (counting from 0 after the version line).
struct ScriptStatement {
    QString sql;
    int line = 0;
    /// False for what the script left open at its end (no closing ";", or
    /// a quote never closed): it is reported, never run.
    bool complete = true;
};

/// "VERSAO=<n>" or "VERSAO=LAYOUT" (name and word in any case); the value
/// upper-cased, or empty when the line is no version line.
QString versionOf(const QString &firstLine);

/// Cuts the lines after the version line into statements: "--" comments to
/// the end of the line, a "#" ends the script (the statement being built is
/// dropped), a ";" not followed by a double quote completes a statement and
/// the rest of its line is ignored, line breaks become blanks. Inside a
/// quoted text ('...') none of these marks counts: they are the value's.
std::vector<ScriptStatement> parseStatements(const QStringList &lines);

/// Whether a statement runs: one with "DROP TABLE" runs only when the ten
/// characters from its first "TPD_" name an existing table.
bool shouldRun(const QSqlDatabase &db, const QString &statement);

/// Reads "Versao" (default "0"), writes `databaseVersion` into it when they
/// differ, and returns the value read.
QString SyncVersionKey(IniFile &config, const QString &databaseVersion);

/// The script files waiting: "*.SQL" in TMP/ and "*.LAY" in the program
/// folder.
QStringList pendingScriptFiles(const QString &programDir);

/// Applies every waiting script file whose version is at least `version`
/// (blank counts as "0"; "LAYOUT" files always run and record `version`),
/// each file's statements and its version update in one transaction; a
/// failing statement is logged ("Erro na linha n: ...") and skipped. A file
/// that fails as a whole is rolled back, and the backup is restored only
/// when the failure left the database unusable (`RestoreNeeded`); its
/// version is still recorded. Every file is deleted afterwards. A file whose
/// first line is no version line is deleted and stops the run with "Arquivo
/// inválido". Returns the last version recorded (or `version`).
QString ApplyScriptFiles(const QSqlDatabase &db, const QString &programDir, IniFile &config, const TLogFile &log,
                         const QString &version);

/// Runs every queued statement and deletes the rows it ran, all in one
/// transaction (a failing statement is logged and skipped); rows queued
/// meanwhile stay. Errors are logged only.
void ApplyQueuedStatements(const QSqlDatabase &db, const TLogFile &log);

/// Whether a statement would end or open a transaction of its own (BEGIN,
/// COMMIT, ROLLBACK, SAVEPOINT, VACUUM, ATTACH...): scripts and queued
/// statements run inside one transaction and may not.
bool controlsTransaction(const QString &statement);

/// Whether the database needs the backup after a failed script: a
/// transaction that could not be rolled back, or a file the engine's own
/// check finds damaged. A clean rollback needs nothing.
bool RestoreNeeded(const QSqlDatabase &db);

/// Puts the database file of "BKP/BACKUP.ZIP" (the entry whose file name is
/// the database's, in whatever folder) in the place of the connection's
/// database: unpacked into a staging folder beside it, checked (a sound
/// database of this system), the connection closed, the current file and
/// its journals kept as "*.anterior", the restored file renamed into place
/// and the connection opened again. No other entry is written: program,
/// library and configuration stay as installed. True when restored; on
/// failure the current database stays in place.
bool RestoreBackup(const QSqlDatabase &db, const QString &programDir, const TLogFile &log);

} // namespace DatabaseScripts
} // namespace vesk
