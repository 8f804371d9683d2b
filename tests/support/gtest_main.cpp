#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    // Qt SQL and file helpers want an application object.
    QCoreApplication app(argc, argv);
    // What an engine writes to the installation's folder without being given
    // one (the daily log) stays beside the test programs, never in the
    // data folder of the person running them.
    if (qEnvironmentVariableIsEmpty("VESK_HOME"))
        qputenv("VESK_HOME", QFile::encodeName(QCoreApplication::applicationDirPath()));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
