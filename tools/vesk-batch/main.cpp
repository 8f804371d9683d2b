// vesk-batch: the engines without screens, for support staff, pharmacies
// that automate, and tests.
#include "BatchCommands.h"

#include <QCoreApplication>
#include <QGuiApplication>

using namespace vesk::batch;

int main(int argc, char *argv[])
{
    // The reports lay out text with fonts, which need a GUI application; on
    // a machine without a display it runs on the offscreen platform.
    if (argc > 1 && qstrcmp(argv[1], "report") == 0) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return dispatch(app.arguments().mid(1));
    }
    QCoreApplication app(argc, argv);
    return dispatch(app.arguments().mid(1));
}
