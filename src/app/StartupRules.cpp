/*
 * Holds the start-up decisions about the synchronisation program. hasRunWord tells whether the
 * command line carries the run word. handOverToSync finds the program through findSyncProgram and
 * starts it detached, passing the program's file name.
 */
#include "StartupRules.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vesk::StartupRules {

bool hasRunWord(const QStringList &commandLine)
{
    // Starting at index 1 keeps the program's own path out of the search.
    for (qsizetype i = 1; i < commandLine.size(); ++i) {
        QStringView word = QStringView(commandLine.at(i)).trimmed();
        // Only one leading sign is removed, so "--RUN" becomes "-RUN" and does not count.
        if (word.startsWith(u'/') || word.startsWith(u'-'))
            word = word.mid(1);
        if (word.compare(u"RUN", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString findSyncProgram(const QString &programDir)
{
    const QString local = QDir(programDir).filePath(SyncProgramName);
    const QFileInfo info(local);
    // A local file that is present but not executable is passed over in favour of the search path.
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
