#include "app/StartupRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk::StartupRules;

TEST(StartupRules, RunIsAnArgumentNotALetterSequenceOfThePath)
{
    struct Case {
        QStringList line;
        bool run;
    } cases[] = {
        {{"/opt/vesk/vesk", "RUN"}, true},
        {{"/opt/vesk/vesk", "run"}, true},
        {{"/opt/vesk/vesk", "/Run"}, true},
        {{"/opt/vesk/vesk", "-run"}, true},
        {{"/opt/vesk/vesk", "--lang", "pt", "RUN"}, true},
        {{"/home/bruna/vesk"}, false},        // "bRUNa": the path never counts
        {{"/home/bruna/Rundir/vesk"}, false},
        {{"/opt/vesk/RUN"}, false},           // nor a program named so
        {{"/opt/vesk/vesk", "RUNNER"}, false},
        {{"/opt/vesk/vesk", "/home/bruna/pedidos"}, false},
        {{"/opt/vesk/vesk"}, false},
        {{"/opt/vesk/vesk", "R", "UN"}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hasRunWord(c.line), c.run) << c.line.join(' ').toStdString();
}

TEST(StartupRules, SyncProgramIsLookedForInTheProgramFolderFirst)
{
    QTemporaryDir dir;
    qputenv("PATH", "/nonexistent");
    EXPECT_TRUE(findSyncProgram(dir.path()).isEmpty());
    EXPECT_FALSE(handOverToSync(dir.path(), dir.filePath("vesk")));

    ASSERT_TRUE(QFile::copy("/bin/true", dir.filePath("vesksync")));
    EXPECT_EQ(findSyncProgram(dir.path()), dir.filePath("vesksync"));
    EXPECT_TRUE(handOverToSync(dir.path(), dir.filePath("vesk")));
}

TEST(StartupRules, SyncStandInStartsTheProgramAgainWithRun)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("vesk");
    const QString record = dir.filePath("args.txt");
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(record).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Test programs are built into the same folder as the tools.
    const QString sync = QDir(qEnvironmentVariable("VESK_BIN_DIR", QCoreApplication::applicationDirPath())).filePath("vesksync");
    ASSERT_TRUE(QFileInfo(sync).isExecutable()) << sync.toStdString();
    EXPECT_EQ(QProcess::execute(sync, {program}), 0);
    // The program is started detached: give it a moment to write.
    for (int i = 0; i < 50 && QFileInfo(record).size() == 0; ++i)
        QThread::msleep(100);
    QFile out(record);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll().trimmed(), "RUN");
    EXPECT_NE(QProcess::execute(sync, {dir.filePath("missing")}), 0);
}
