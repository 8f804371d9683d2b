#include "common/VeskError.h"
#include "common/ULogFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using vesk::TLogFile;

TEST(LogFile, OneFilePerDayWithItsLineFormat)
{
    QTemporaryDir dir;
    TLogFile log(dir.path());
    log.WriteLog("antes", QDateTime(QDate(2026, 12, 11), QTime(23, 59, 40)));
    log.WriteLog("depois\nduas linhas", QDateTime(QDate(2026, 12, 12), QTime(0, 0, 5)));
    log.WriteLog("ação", QDateTime(QDate(2026, 12, 12), QTime(7, 5)));

    QFile first(dir.filePath("LOG/Log111226.TXT"));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), "11/12/2026 23:59 # Vesk # antes\r\n");
    QFile second(dir.filePath("LOG/Log121226.TXT"));
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    EXPECT_EQ(second.readAll(), "12/12/2026 00:00 # Vesk # depois\nduas linhas\r\n12/12/2026 07:05 # Vesk # a\xE7\xE3o\r\n");
}

TEST(LogFile, UnwritableFolderRaisesAnError)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("LOG"));
    blocker.open(QIODevice::WriteOnly); // a file where the folder should be
    blocker.close();
    TLogFile log(dir.path());
    EXPECT_THROW(log.WriteLog("x"), vesk::VeskError);
}
