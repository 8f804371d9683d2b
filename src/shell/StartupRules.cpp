/*
 * Start-up hand-over helpers: a command-line test for the word RUN, a lookup for the
 * synchronisation program, and a detached launch of that program.
 */
#include "StartupRules.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vesk::StartupRules {

bool hasRunWord(const QStringList &commandLine)
{
    return commandLine.join(u' ').toUpper().contains(QStringLiteral("RUN"));
}

QString findSyncProgram(const QString &programDir)
{
    const QString local = QDir(programDir).filePath(SyncProgramName);
    const QFileInfo info(local);
    // A copy in the program's folder is used only when it is a regular executable file; otherwise
    // the search path decides, and an empty result means none was found.
    if (info.isFile() && info.isExecutable())
        return local;
    return QStandardPaths::findExecutable(SyncProgramName);
}

bool handOverToSync(const QString &programDir, const QString &programFile)
{
    const QString sync = findSyncProgram(programDir);
    if (sync.isEmpty())
        return false;
    return QProcess::startDetached(sync, {programFile});
}

} // namespace vesk::StartupRules
