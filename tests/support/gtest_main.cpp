#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include "common/DataFolder.h"
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Per-user settings (the library's folders, remembered choices) go to a
    // folder of this run, never to the settings of the person running it.
    QTemporaryDir settings;
    if (settings.isValid())
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    // Qt SQL and file helpers want an application object.
    QCoreApplication app(argc, argv);
    // What an engine writes to the installation's folder without being given
    // one (the daily log) stays beside the test programs, never in the
    // data folder of the person running them.
    if (qEnvironmentVariableIsEmpty("VESK_HOME"))
        qputenv("VESK_HOME", QFile::encodeName(QCoreApplication::applicationDirPath()));
    // A test installation has the library and configuration it installs
    // itself, never the ones built beside the test programs.
    vesk::DataFolder::setInstalledFilesFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/no-installed-files"));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
