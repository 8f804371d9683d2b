#pragma once

#include <QString>
#include <QStringList>

namespace vesk::StartupRules {

/// The synchronisation program's file name.
inline const QString SyncProgramName = QStringLiteral("vesksync");

/// Whether "RUN" stands anywhere in the upper-cased command line, program
/// path included ("run", "/RUN", or a folder named "Rundir" all count).
bool hasRunWord(const QStringList &commandLine);

/// Where the synchronisation program is: the program's folder first, then
/// the search path. Empty when not installed.
QString findSyncProgram(const QString &programDir);

/// Starts the synchronisation program with the program's full file name and
/// does not wait. False when it could not be started.
bool handOverToSync(const QString &programDir, const QString &programFile);

} // namespace vesk::StartupRules
