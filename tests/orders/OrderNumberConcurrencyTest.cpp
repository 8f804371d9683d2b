/*
 * Sets the shared order counter to 100, then starts six copies of the order_number_taker helper
 * against the same database, each taking 40 numbers. The test then checks that every printed
 * number is 11 characters long and that none repeats. It also checks that together they cover 101
 * through 340 with nothing skipped, and that the stored counter ends at 340.
 */
#include "support/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

// Several installations sharing one database (a file, or the test server's
// database) take order numbers at the same time: no number may be given twice and none may be lost.
TEST(OrderNumberConcurrency, ProcessesSharingTheFileNeverGetTheSameNumber)
{
    vesk::test::TestDatabase data;
    data.exec("UPDATE TPD_SISTEM SET SIS_SEQPED = 100");
    data.close();

    // VESK_BIN_DIR overrides where the helper is looked for; otherwise it is the test binary's own
    // folder.
    const QString binDir = qEnvironmentVariable("VESK_BIN_DIR", QCoreApplication::applicationDirPath());
    const QString taker = QDir(binDir).filePath("order_number_taker");
    ASSERT_TRUE(QFile::exists(taker)) << taker.toStdString();

    constexpr int Processes = 6;
    constexpr int PerProcess = 40;
    std::vector<std::unique_ptr<QProcess>> runs;
    // Every process is started before any is waited on, so their takes overlap.
    for (int i = 0; i < Processes; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(taker, {data.path(), QString::number(PerProcess)});
        runs.push_back(std::move(p));
    }
    QSet<QString> seen;
    int total = 0;
    for (auto &p : runs) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        // SkipEmptyParts drops the empty piece after the final newline, so the count is only of
        // numbers.
        const QStringList numbers = QString::fromLatin1(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        EXPECT_EQ(numbers.size(), PerProcess);
        for (const QString &n : numbers) {
            EXPECT_EQ(n.size(), 11);
            EXPECT_FALSE(seen.contains(n)) << "given twice: " << n.toStdString();
            seen.insert(n);
            ++total;
        }
    }
    EXPECT_EQ(total, Processes * PerProcess);

    // The numbers are zero-padded to 11 digits, so 101 is looked for as "00000000101".
    for (int n = 101; n <= 100 + Processes * PerProcess; ++n)
        EXPECT_TRUE(seen.contains(QString("%1").arg(n, 11, 10, QChar('0')))) << n;
    {
        QSqlDatabase db = data.openAnother("numbering-check");
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT SIS_SEQPED FROM TPD_SISTEM"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 100 + Processes * PerProcess);
    }
    // The connection is removed only after the block, once the QSqlDatabase and QSqlQuery using it
    // are gone.
    QSqlDatabase::removeDatabase("numbering-check");
}
