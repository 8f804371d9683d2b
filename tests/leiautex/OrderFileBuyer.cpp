// Buys one order file: BUYER DATABASE FILE BACKUP [--no-wait]. Once the
// file's orders are committed it prints "committed" and waits, before moving
// the file, to be killed there by the test that started it; with --no-wait
// it goes on like any purchase (two started at once race for the file).
#include "common/Interaction.h"
#include "leiautex/ActivityLog.h"
#include "leiautex/OrderFileReader.h"
#include "leiautex/UDMArq.h"
#include "leiautex/UDmClient.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QThread>

#include <cstdio>

#include "common/VeskError.h"
#include "database/DatabaseAddress.h"

using namespace vesk;
using namespace vesk::leiautex;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && !(args.size() == 5 && args.at(4) == QLatin1String("--no-wait")))
        return 2;
    QSqlDatabase db;
    try {
        db = DatabaseAddress::parse(args.at(1)).open(QStringLiteral("buyer"), 30000);
    } catch (const VeskError &) {
        return 3;
    }
    HeadlessInteraction ui;
    MemoryLog log;
    TDMArq arq(db, ui, log);
    if (!arq.openKindSettings(FileKind::Orders, Direction::Import))
        return 4;
    TdmClient client(db);
    OrderFileReader reader(arq, client);
    reader.backupFolder = args.at(3);
    if (args.size() == 4)
        reader.afterCommit = [](const QString &) {
            std::puts("committed");
            std::fflush(stdout);
            for (;;)
                QThread::sleep(1);
        };
    reader.startRun();
    return reader.readOrderFile(args.at(2)) == OrderFileReader::Recorded ? 0 : 1;
}
