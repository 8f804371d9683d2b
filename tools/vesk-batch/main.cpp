// vesk-batch: the engines without screens, for support staff, pharmacies
// that automate, and tests.
#include "BatchCommands.h"

#include "common/VeskError.h"
#include "database/DatabaseSchema.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFileInfo>

using namespace vesk;
using namespace vesk::batch;

namespace {

const BatchCommand createDb("create-db", "create-db CAMINHO", [](const QStringList &args) {
    const Options o(args, {}, {});
    if (!o.ok())
        return fail(o.error());
    if (o.positional().size() != 1)
        return fail(QStringLiteral("uso: vesk-batch create-db CAMINHO"));
    try {
        DatabaseSchema::createDatabase(o.positional().first());
    } catch (const VeskError &e) {
        return fail(e.message());
    }
    return 0;
});

} // namespace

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
