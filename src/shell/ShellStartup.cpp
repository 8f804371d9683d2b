#include "ShellStartup.h"

#include "app/StartupRules.h"
#include "app/UDmVesk.h"
#include "common/FailureLog.h"
#include "orders/UDmPedido.h"
#include "common/ULogFile.h"
#include "ULogon.h"
#include "UPrimeiraInicializacao.h"
#include "common/DataFolder.h"
#include "UMain.h"
#include "common/ui/MessageBoxInteraction.h"
#include "InquiryWiring.h"
#include "OrderEntryWiring.h"
#include "reports/InquiryReports.h"
#include "admin/UCompactaBD.h"
#include "common/Portuguese.h"
#include "database/UVeskConst.h"

#include <QApplication>

#include <memory>

namespace vesk {

int runProgram(QApplication &app)
{
    QApplication::setApplicationName(QString());
    QApplication::setApplicationVersion(UVeskConst::ProgramVersion);
    // Brazilian Portuguese for the whole run: "," decimals, dd/MM/yyyy
    // dates, and Qt's own buttons and dialogs.
    installPortuguese(app);

    QStringList commandLine{QApplication::applicationFilePath()};
    commandLine << QApplication::arguments().mid(1);
    if (!StartupRules::hasRunWord(commandLine)
        && StartupRules::handOverToSync(QApplication::applicationDirPath(), QApplication::applicationFilePath())) {
        return 0;
    }

    MessageBoxInteraction ui;
    // What the installation writes goes to its own folder: beside the
    // program when it runs from a folder of its own, else the person's.
    QString programDir;
    try {
        programDir = DataFolder::establish().folder;
    } catch (const VeskError &e) {
        ui.error(e.message());
        return 1;
    }
    // Database failures shown to the desk leave their statement in the
    // daily log.
    FailureLog::setWriter([programDir](const QString &detail) { TLogFile(programDir).WriteLog(detail); });
    // An installation without a database yet is set up by the person first.
    if (FirstStart::needed(programDir) && !RunFirstStart(programDir, ui))
        return 0;
    // The database maintenance at start and exit shows its own window.
    DatabaseMaintenance::waitDisplayFactory = [] { return std::make_unique<TfrmCompactaBD>(); };
    // A start that failed ends with a status that says so.
    auto dm = std::make_unique<TdmVesk>(programDir, ui);
    if (!dm->isOpen())
        return 1;

    LogonOutcome logon = LogonOutcome::Failed;
    try {
        logon = RunLogon(*dm, ui);
    } catch (const VeskError &e) {
        ui.error(FailureLog::shown(e));
    }
    // A person who cancels ends the program normally; a logon stopped by
    // an error is a failed start.
    if (logon != LogonOutcome::LoggedOn)
        return logon == LogonOutcome::Refused ? 0 : 1;

    // The order engine reads the commercial reference data on a worker
    // thread while the main window comes up; a screen that needs it first
    // waits for it.
    std::unique_ptr<TdmPedido> pedido;
    try {
        pedido = std::make_unique<TdmPedido>(dm->connection(), dm->global(), ui);
        pedido->PreloadReferenceData();
    } catch (const VeskError &e) {
        ui.error(FailureLog::shown(e));
        return 1;
    }
    auto mainWindow = std::make_unique<TfrmMain>(*dm, ui);
    mainWindow->setOrderEngine(*pedido);
    wireInquiryScreens(*mainWindow, *dm, *pedido, ui);
    wireOrderEntry(*mainWindow, *dm, *pedido, ui);
    registerInquiryReports(*dm);
    mainWindow->show();
    const int code = app.exec();
    mainWindow.reset();
    pedido.reset();
    dm.reset();
    return code;
}

} // namespace vesk
