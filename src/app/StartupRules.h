#pragma once

#include <QString>
#include <QStringList>

namespace vesk::StartupRules {

/// The synchronisation program's file name.
inline const QString SyncProgramName = QStringLiteral("vesksync");

/// Whether the word "RUN" is one of the arguments after the program's path
/// (`commandLine` holds the path first), in any case and with or without a
/// leading "/" or "-" ("run", "/RUN"). The path itself never counts: a home
/// folder such as "/home/bruna/" must not skip the hand-over.
bool hasRunWord(const QStringList &commandLine);

/// Where the synchronisation program is: the program's folder first, then
/// the search path. Empty when not installed.
QString findSyncProgram(const QString &programDir);

/// Starts the synchronisation program with the program's full file name and
/// does not wait. False when it could not be started.
bool handOverToSync(const QString &programDir, const QString &programFile);

} // namespace vesk::StartupRules
