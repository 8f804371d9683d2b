/*
 * Decides where an installation writes its files by testing three places in turn: an explicit
 * VESK_HOME, a program folder already in use, and the person's XDG data folder. choose() takes
 * every input as a parameter, and locate() feeds it this process's environment. establish()
 * creates the folder and sets VESK_HOME, so later calls to current() return the same folder
 * without creating anything. The candidate helpers build ordered path lists, and firstExisting()
 * scans them.
 */
#include "DataFolder.h"

#include "common/VeskError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace vesk::DataFolder {

namespace {

QString clean(const QString &path)
{
    // A relative path is resolved against the current directory before cleaning, so "data/../x"
    // becomes an absolute path ending in "/x".
    return QDir::cleanPath(QDir(path).absolutePath());
}

// A program folder the installation already uses: writable, and holding
// its configuration or its database.
bool usedByInstallation(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable())
        return false;
    const QDir dir(folder);
    return QFileInfo::exists(dir.filePath(QStringLiteral("ConfDb.ini")))
           || QFileInfo::exists(dir.filePath(QStringLiteral("VeskData.db")));
}

} // namespace

Place choose(const QString &programFolder, const QString &veskHome, const QString &xdgDataHome,
             const QString &home)
{
    if (!veskHome.trimmed().isEmpty())
        return {clean(veskHome), Source::Environment};
    if (usedByInstallation(programFolder))
        return {clean(programFolder), Source::ProgramFolder};
    // A relative XDG_DATA_HOME is invalid and ignored, as the base
    // directory rules say.
    const QString base = !xdgDataHome.isEmpty() && QDir::isAbsolutePath(xdgDataHome)
                             ? xdgDataHome
                             : QDir(home.isEmpty() ? QDir::homePath() : home).filePath(QStringLiteral(".local/share"));
    return {clean(QDir(base).filePath(QStringLiteral("Vesk"))), Source::PersonalFolder};
}

Place locate()
{
    return choose(programFolder(), qEnvironmentVariable(EnvironmentName), qEnvironmentVariable("XDG_DATA_HOME"),
                  qEnvironmentVariable("HOME"));
}

Place establish()
{
    const Place place = locate();
    // mkpath also succeeds when the folder already exists, so only a failure to create it throws.
    if (!QDir().mkpath(place.folder))
        throw VeskError(QStringLiteral("Não foi possível criar a pasta de dados %1").arg(place.folder));
    // Setting the variable in this process's environment makes current() return this folder, and
    // programs started later inherit it.
    qputenv(EnvironmentName, QFile::encodeName(place.folder));
    return place;
}

QString current()
{
    const QString set = qEnvironmentVariable(EnvironmentName);
    return set.trimmed().isEmpty() ? locate().folder : clean(set);
}

QString programFolder()
{
    // Without an application object the program's folder cannot be asked for, so the current
    // directory stands in.
    return QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
}

QStringList configurationCandidates(const QString &programFolder, const QString &fileName)
{
    const QDir program(programFolder);
    QStringList list{program.filePath(fileName),
                     QDir::cleanPath(program.filePath(QStringLiteral("../etc/vesk/") + fileName)),
                     QDir::cleanPath(program.filePath(QStringLiteral("../../etc/vesk/") + fileName)),
                     QStringLiteral("/etc/vesk/") + fileName};
    // With the program in "/usr/bin", the list is "/usr/bin/f", "/usr/etc/vesk/f" and
    // "/etc/vesk/f"; the last is built twice and kept once.
    list.removeDuplicates();
    return list;
}

QStringList libraryCandidates(const QString &programFolder, const QString &fileName)
{
    const QDir program(programFolder);
    return {program.filePath(fileName), QDir::cleanPath(program.filePath(QStringLiteral("../lib/vesk/") + fileName))};
}

QString firstExisting(const QStringList &candidates)
{
    for (const QString &c : candidates) {
        // The first match wins, so the order of the candidates decides which copy is used.
        if (QFileInfo::exists(c))
            return c;
    }
    return {};
}

QString describe(Source source)
{
    switch (source) {
    case Source::Environment:
        return QString::fromLatin1(EnvironmentName);
    case Source::ProgramFolder:
        return QStringLiteral("pasta do programa");
    case Source::PersonalFolder:
        break;
    }
    return QStringLiteral("pasta pessoal de dados");
}

} // namespace vesk::DataFolder
