#pragma once

#include <QString>
#include <QVariantList>

class QApplication;
class QSqlDatabase;
class QWidget;

namespace vesk {

/// The two libraries the main window loads by absolute path, one call at a
/// time, from the installation's folder or else where the program installed
/// them (beside it, or the prefix's lib/vesk): the layout-file library and the
/// send-and-receive module (outside the system). A missing library or entry
/// point skips the call silently.
namespace ExternalModules {

/// Entry points as the libraries export them (C linkage).
using ShowFrmLeiautexFn = bool (*)(QApplication *, QSqlDatabase *, const QVariantList *, const QVariantList *, QString *);
using ShowFrmCadLayOutFn = bool (*)(QApplication *, QSqlDatabase *);
using ShowFrmVeskWebFn = void (*)(QApplication *, QWidget *, const QString *, int, bool *);

/// Base names; the platform's prefix and suffix are added on loading.
inline const QString LeiautexLibrary = QStringLiteral("leiautex");
inline const QString VeskWebLibrary = QStringLiteral("veskweb");

/// Whether the call took place (library and entry point found).
struct CallResult {
    bool called = false;
    bool result = false;
    QString output; // ShowFrmLeiautex: the file name the product export's save dialog gave
};

/// Calls `ShowFrmLeiautex`. Exceptions from the library pass through to the
/// caller, which reports them.
CallResult ShowFrmLeiautex(const QString &programDir, QApplication *app, QSqlDatabase *db, const QVariantList &params,
                           const QVariantList &extra = {});
CallResult ShowFrmCadLayOut(const QString &programDir, QApplication *app, QSqlDatabase *db);
/// Calls `ShowFrmVeskWeb`; `restart` tells whether the module asked for a
/// restart of the installation.
CallResult ShowFrmVeskWeb(const QString &programDir, QApplication *app, QWidget *mainWindow,
                          const QString &connectionString, int mode, bool *restart);

} // namespace ExternalModules
} // namespace vesk
