// Takes COUNT order numbers from the database at PATH (a file or a server
// address) and prints each on
// its own line; several copies run at once in the numbering test.
#include "common/OrderNumber.h"
#include "common/VeskError.h"
#include "database/DatabaseAddress.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>
#include <QThread>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    QSqlDatabase db;
    try {
        db = vesk::DatabaseAddress::parse(args.at(1)).open(QStringLiteral("taker"), 30000);
    } catch (const vesk::VeskError &e) {
        QTextStream(stderr) << e.message() << '\n';
        return 3;
    }
    QTextStream out(stdout);
    const int count = args.at(2).toInt();
    for (int i = 0; i < count; ++i) {
        try {
            out << vesk::OrderNumber::next(db) << '\n';
        } catch (const vesk::VeskError &e) {
            QTextStream(stderr) << e.message() << '\n';
            return 1;
        }
    }
    out.flush();
    return 0;
}
