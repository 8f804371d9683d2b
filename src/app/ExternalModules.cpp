/*
 * Each of the three calls builds a ScopedLibrary for that one call, resolves its entry point and
 * returns an empty CallResult (called false) when the library or the entry point is missing. The
 * folders are tried in order: first the installation folder the caller passes, then the program's
 * library candidates, and the first library that loads is used. The library is unloaded when the
 * call returns, so nothing stays loaded between calls.
 */
#include "ExternalModules.h"

#include "common/Clock.h"
#include "common/DataFolder.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>

namespace vesk::ExternalModules {

namespace {

// Loads the library for one call and unloads it afterwards, also when the
// call throws. A library in the installation's folder comes first; then the
// one installed with the program: beside it, or in the prefix's lib/vesk.
class ScopedLibrary {
public:
    ScopedLibrary(const QString &installationDir, const QString &baseName)
    {
        QStringList folders{QDir(installationDir).absolutePath()};
        for (const QString &f : DataFolder::libraryCandidates(DataFolder::programFolder(), QString()))
            folders << QDir::cleanPath(f);
        // An installation folder that is also a candidate would otherwise be tried twice; the
        // first occurrence keeps its place at the front.
        folders.removeDuplicates();
        for (const QString &folder : folders) {
            m_library.setFileName(QDir(folder).absoluteFilePath(baseName));
            // A failed load only moves on to the next folder; if none loads, m_loaded stays false
            // and every resolve gives null.
            m_loaded = m_library.load();
            if (m_loaded)
                break;
        }
    }
    ~ScopedLibrary()
    {
        if (m_loaded)
            m_library.unload();
    }
    template <class Fn>
    Fn resolve(const char *name)
    {
        // Null when no library loaded or the symbol is not exported, which is what the callers
        // test to skip the call.
        return m_loaded ? reinterpret_cast<Fn>(m_library.resolve(name)) : nullptr;
    }

private:
    QLibrary m_library;
    bool m_loaded = false;
};

} // namespace

CallResult ShowFrmLeiautex(const QString &programDir, QApplication *app, QSqlDatabase *db, const QVariantList &params,
                           const QVariantList &extra)
{
    ScopedLibrary library(programDir, LeiautexLibrary);
    auto fn = library.resolve<ShowFrmLeiautexFn>("ShowFrmLeiautex");
    if (!fn)
        return {};
    QString output;
    Clock::lendTo(app);
    // The library writes into output; it is returned as given, empty if the library leaves it
    // untouched.
    const bool result = fn(app, db, &params, &extra, &output);
    return {true, result, output};
}

CallResult ShowFrmCadLayOut(const QString &programDir, QApplication *app, QSqlDatabase *db)
{
    ScopedLibrary library(programDir, LeiautexLibrary);
    auto fn = library.resolve<ShowFrmCadLayOutFn>("ShowFrmCadLayOut");
    if (!fn)
        return {};
    Clock::lendTo(app);
    return {true, fn(app, db), {}};
}

CallResult ShowFrmVeskWeb(const QString &programDir, QApplication *app, QWidget *mainWindow,
                          const QString &connectionString, int mode, bool *restart)
{
    *restart = false;
    ScopedLibrary library(programDir, VeskWebLibrary);
    auto fn = library.resolve<ShowFrmVeskWebFn>("ShowFrmVeskWeb");
    if (!fn)
        return {};
    fn(app, mainWindow, &connectionString, mode, restart);
    // The entry point returns nothing, so a call that took place always reports result true.
    return {true, true, {}};
}

} // namespace vesk::ExternalModules
