#include "ShellStartup.h"

#include "StartupRules.h"
#include "UDmVesk.h"
#include "ULogon.h"
#include "common/Interaction.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>

#include <memory>

namespace vesk {

namespace {

/// Message boxes for the start-up phase.
class StartupMessages : public Interaction {
public:
    void warning(const QString &text, const QString &title = QString()) override
    {
        QMessageBox::warning(nullptr, title.isEmpty() ? QStringLiteral("Atenção") : title, text);
    }
    void error(const QString &text, const QString &title = QString()) override
    {
        QMessageBox::critical(nullptr, title.isEmpty() ? QStringLiteral("Erro") : title, text);
    }
    bool question(const QString &text, bool defaultAnswer) override
    {
        const auto def = defaultAnswer ? QMessageBox::Yes : QMessageBox::No;
        return QMessageBox::question(nullptr, QStringLiteral("Confirmação"), text,
                                     QMessageBox::Yes | QMessageBox::No, def) == QMessageBox::Yes;
    }
    void progress(const QString &, int, int) override {}
    int pick(const QString &, const QStringList &, int defaultIndex) override { return defaultIndex; }
};

} // namespace

int runProgram(QApplication &app)
{
    QApplication::setApplicationName(QString());
    // Brazilian formats for the whole run: "," decimals, dd/MM/yyyy dates.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    const QString programDir = QApplication::applicationDirPath();
    QStringList commandLine{QApplication::applicationFilePath()};
    commandLine << QApplication::arguments().mid(1);
    if (!StartupRules::hasRunWord(commandLine)
        && StartupRules::handOverToSync(programDir, QApplication::applicationFilePath())) {
        return 0;
    }

    StartupMessages ui;
    auto dm = std::make_unique<TdmVesk>(programDir, ui);
    if (!dm->isOpen())
        return 0;

    bool loggedOn = false;
    try {
        loggedOn = RunLogon(*dm, ui);
    } catch (const VeskError &e) {
        ui.error(e.message());
    }
    if (!loggedOn)
        return 0;

    return app.exec();
}

} // namespace vesk
