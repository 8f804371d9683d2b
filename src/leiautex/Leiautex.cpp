// The two functions the program calls. Nothing else of the library is
// visible from outside, and nothing thrown inside crosses this boundary.
#include "UCadLayOut.h"
#include "UDMArq.h"
#include "UExpArq.h"
#include "UExpPro.h"
#include "UImpArq.h"
#include "common/Clock.h"
#include "common/ui/MessageBoxInteraction.h"

#include <QApplication>
#include <QPointer>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <QWidget>

#include <exception>
#include <memory>

// C linkage keeps the two entry names unmangled, and default visibility exports them even when the
// build hides other symbols.
#define LEIAUTEX_EXPORT extern "C" __attribute__((visibility("default")))

using namespace vesk;
using namespace vesk::leiautex;

namespace {

// Trimmed text of item i, or an empty string when the list is null or too short, so missing
// parameters fall through to the import branch below.
QString element(const QVariantList *list, int i)
{
    return list && i < list->size() ? list->at(i).toString().trimmed() : QString();
}

// Windows the call leaves open are reported, not closed: they belong to
// whoever made them. Hidden ones are Qt's own reusable popups (tool tips,
// calendars) and are not counted.
void reportLeftovers(const QWidgetList &before)
{
    // Widgets already scheduled with deleteLater get the chance to be destroyed before the
    // comparison, so screens closed that way are not reported.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList names;
    const QWidgetList after = QApplication::topLevelWidgets();
    // A window that was there before the call, or is hidden, is skipped; an unnamed one is
    // reported by its class name.
    for (QWidget *w : after)
        if (!before.contains(w) && w->isVisible())
            names << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
    if (names.isEmpty())
        return;
    // One general message, then one message per leftover window.
    MessageBoxInteraction ui;
    ui.error(QStringLiteral("Não foi possivel liberar todos os componentes da memória."));
    for (const QString &n : std::as_const(names))
        ui.error(n);
}

// A screen whose initialise() fails is never shown; the unique_ptr destroys the screen on every
// return path.
template <class Screen>
bool showScreen(std::unique_ptr<Screen> screen)
{
    if (!screen->initialise())
        return false;
    return screen->exec() == QDialog::Accepted;
}

// params[2] equal to "1" selects export: kinds "5" and "7" go to TfrmExpPro, other kinds to
// TfrmExpArq. Any other value, including missing params, opens the import screen, which is not
// given the extra list.
bool runLeiautex(QSqlDatabase *connection, const QVariantList *params, const QVariantList *extra, QString *output)
{
    if (!connection || !connection->isOpen())
        return false;
    // Copies are passed so the screens always receive lists, empty when the caller passed null.
    const QVariantList p = params ? *params : QVariantList();
    const QVariantList x = extra ? *extra : QVariantList();
    const QString kind = element(params, 1);
    MessageBoxInteraction ui;
    if (element(params, 2) == QLatin1String("1")) {
        if (kind == QLatin1String("5") || kind == QLatin1String("7")) {
            auto screen = std::make_unique<TfrmExpPro>(*connection, ui, p, x, QApplication::activeWindow());
            if (!screen->initialise())
                return false;
            const bool accepted = screen->exec() == QDialog::Accepted;
            // The chosen file is written whether or not the dialog was accepted.
            if (output)
                *output = screen->chosenFile();
            return accepted;
        }
        return showScreen(std::make_unique<TfrmExpArq>(*connection, ui, p, x, QApplication::activeWindow()));
    }
    return showScreen(std::make_unique<TfrmImpArq>(*connection, ui, p, QApplication::activeWindow()));
}

} // namespace

// Refuses an application object other than this process's qApp. Any exception from the screens
// ends as false, and leftover windows are reported either way.
LEIAUTEX_EXPORT bool ShowFrmLeiautex(QApplication *app, QSqlDatabase *connection, const QVariantList *params,
                                     const QVariantList *extra, QString *output)
{
    if (!app || app != qApp)
        return false;
    // The library's dates (yesterday's returns, file names) are the
    // program's.
    const Clock::Borrowed clock(app);
    // Windows open before the call are never reported as leftovers.
    const QWidgetList before = QApplication::topLevelWidgets();
    bool result = false;
    try {
        result = runLeiautex(connection, params, extra, output);
    } catch (...) {
        result = false;
    }
    // Reporting runs in its own try, so a failure while showing messages neither escapes nor
    // changes the result.
    try {
        reportLeftovers(before);
    } catch (...) {
    }
    return result;
}

// Same pattern as ShowFrmLeiautex for the layout registration screen, but the open connection is
// checked before anything is built.
LEIAUTEX_EXPORT bool ShowFrmCadLayOut(QApplication *app, QSqlDatabase *connection)
{
    if (!app || app != qApp || !connection || !connection->isOpen())
        return false;
    const Clock::Borrowed clock(app);
    const QWidgetList before = QApplication::topLevelWidgets();
    bool result = false;
    try {
        MessageBoxInteraction ui;
        auto screen = std::make_unique<TfrmCadLayOut>(*connection, ui, QApplication::activeWindow());
        // Short-circuit: exec() is not run when initialise() fails.
        result = screen->initialise() && screen->exec() == QDialog::Accepted;
    } catch (...) {
        result = false;
    }
    try {
        reportLeftovers(before);
    } catch (...) {
    }
    return result;
}
