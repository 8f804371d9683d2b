/*
 * Checks two startup rules: when a command line counts as asking to run, and where the sync
 * program is found and handed over to.
 */
#include "shell/StartupRules.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk::StartupRules;

TEST(StartupRules, RunIsAPlainSubstringOfTheUpperCasedCommandLine)
{
    // A word split across two arguments does not match, while one inside the program's own path
    // does.
    struct Case {
        QStringList line;
        bool run;
    } cases[] = {
        {{"/opt/vesk/vesk", "RUN"}, true},
        {{"/opt/vesk/vesk", "run"}, true},
        {{"/opt/vesk/vesk", "/Run"}, true},
        {{"/home/bruna/Rundir/vesk"}, true},
        {{"/opt/vesk/vesk"}, false},
        {{"/opt/vesk/vesk", "R", "UN"}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hasRunWord(c.line), c.run) << c.line.join(' ').toStdString();
}

TEST(StartupRules, SyncProgramIsLookedForInTheProgramFolderFirst)
{
    QTemporaryDir dir;
    // With PATH pointing nowhere only the program folder can supply the sync program; a copy of
    // /bin/true placed there is then found, and handing over to it succeeds.
    qputenv("PATH", "/nonexistent");
    EXPECT_TRUE(findSyncProgram(dir.path()).isEmpty());
    EXPECT_FALSE(handOverToSync(dir.path(), dir.filePath("vesk")));

    ASSERT_TRUE(QFile::copy("/bin/true", dir.filePath("vesksync")));
    EXPECT_EQ(findSyncProgram(dir.path()), dir.filePath("vesksync"));
    EXPECT_TRUE(handOverToSync(dir.path(), dir.filePath("vesk")));
}
