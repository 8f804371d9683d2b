#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vesk {

class TdmVesk;

/// What runs while the database is held exclusively: at start (database
/// scripts, repairs) and at exit when the file grew (cleaning, compaction).
namespace DatabaseMaintenance {

/// Start-up maintenance on the exclusive connection. Errors are shown and
/// do not stop the start.
void RunStartupMaintenance(TdmVesk &dm);

/// Exit maintenance on the exclusive connection: compaction. `marker` is
/// the file that tells other installations a compaction is running.
/// Errors are shown.
void RunExitMaintenance(TdmVesk &dm, const QString &marker);

/// Rewrites the database compactly. SQLite's VACUUM goes through the
/// rollback journal, so a crash at any moment leaves the original usable.
void compact(const QSqlDatabase &db, const QString &marker);

} // namespace DatabaseMaintenance
} // namespace vesk
