/*
 * Runs `work` on a private connection under a unique name, then closes and removes that connection
 * whether the work succeeded or threw, and passes on any VeskError's message as a new VeskError.
 */
#include "OwnConnection.h"

#include "common/VeskError.h"

#include <QUuid>

namespace vesk {

void withOwnConnection(const DatabaseAddress &address, const std::function<void(QSqlDatabase &)> &work,
                       const QStringList &sqliteOptions)
{
    const QString name = QStringLiteral("vesk-own-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString failure;
    bool failed = false;
    try {
        QSqlDatabase db = address.open(name, 5000, sqliteOptions);
        try {
            work(db);
        } catch (const VeskError &e) {
            failure = e.message();
            failed = true;
        }
        db.close();
    } catch (const VeskError &e) {
        failure = e.message();
        failed = true;
    }
    // Removed outside both try blocks, once `db` is out of scope, so no handle still uses the
    // connection.
    QSqlDatabase::removeDatabase(name);
    if (failed)
        throw VeskError(failure);
}

} // namespace vesk
