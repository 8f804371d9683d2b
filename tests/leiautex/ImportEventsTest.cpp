// While an order file is bought, the file's transaction holds the write
// lock: no timer (the main window's delayed send, the information panel)
// and no click may run before it ends, however much the screen shows.
#include "LayoutFixture.h"
#include "common/ui/UProgres.h"
#include "leiautex/OrderFileReader.h"
#include "leiautex/UDMArq.h"
#include "leiautex/UDmClient.h"
#include "leiautex/ULogPanes.h"
#include "support/ScriptedInteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vesk;
using namespace vesk::leiautex;
using namespace vesk::test;

TEST(ImportEvents, ATimerDueDuringAnImportRunsOnlyAfterIt)
{
    TestDatabase db;
    LayoutFixture fx(db);
    fx.addStore(QStringLiteral("000042"), 42);
    fx.addProduct(1, QStringLiteral("123"), QStringLiteral("DIPIRONA"));
    // Record 1 is marked by a fixed "1" and has the store code in columns 2-7; record 2 is marked
    // by "2" and has the product in columns 2-14 and the quantity in columns 15-19.
    fx.addLayout({}, {{1, 1, 1, 1, {}, QStringLiteral("1")},
                      {1, 1, 2, 7, QStringLiteral("CTR_CODCLI")},
                      {2, 2, 1, 1, {}, QStringLiteral("2")},
                      {2, 2, 2, 14, QStringLiteral("RIT_PRO_CODEXT")},
                      {2, 2, 15, 19, QStringLiteral("RIT_QTDPED")}});
    QTemporaryDir tmp;
    QByteArray content = "1000042\r\n2000000000012300001\r\n";
    // Twenty unknown products each write log output during the purchase, which gives the screen
    // repeated chances to run queued events.
    for (int i = 0; i < 20; ++i)
        content += "2000000000099900001\r\n"; // unknown products: a line of the log each
    const QString path = writeFile(tmp.path(), QStringLiteral("PED.TXT"), content);

    QTextEdit messages;
    QTextEdit report;
    // Shown so that log writes reach a visible widget, as they do on the real screen.
    messages.show();
    TLogPanes log(&messages, &report);
    ScriptedInteraction ui;
    TDMArq arq(db.db(), ui, log);
    ASSERT_TRUE(arq.openKindSettings(FileKind::Orders, Direction::Import));
    TdmClient client(db.db());
    OrderFileReader reader(arq, client);
    reader.backupFolder = QDir(tmp.path()).filePath(QStringLiteral("BKP"));
    TfrmProgres progress;

    bool importing = false;
    int ran = 0;
    int ranDuring = 0;
    QTimer timer;
    timer.setSingleShot(true);
    // Counts every run, and separately the runs that happen while the purchase is in progress.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++ran;
        if (importing)
            ++ranDuring;
    });
    // A zero-delay timer that the sleep below leaves overdue before the purchase starts.
    timer.start(0);
    QThread::msleep(20); // due before the purchase starts

    importing = true;
    progress.Show();
    progress.SetText(QStringLiteral("Comprando..."));
    reader.startRun();
    const auto result = reader.readOrderFile(path);
    progress.SetPosition(1);
    progress.Close();
    importing = false;

    EXPECT_EQ(result, OrderFileReader::Recorded);
    // The overdue timer did not fire inside the purchase.
    EXPECT_EQ(ranDuring, 0);
    // Lets the event loop run for up to 100 slices of 10 ms; a count of 1 shows the timer was
    // delayed, not dropped.
    for (int i = 0; i < 100 && ran == 0; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(messages.toPlainText().contains(QStringLiteral("Pedidos lidos 1, pedidos gravados 1.")));
}
