#pragma once

#include <QSqlDatabase>
#include <QString>

namespace vesk {

/// What a run of the send-and-receive module did, as the database shows it:
/// the module itself reports nothing back. Read before and after the call,
/// the two readings tell the person what was sent and what came in.
struct SendReceiveSummary {
    int waitingOrders = 0; // closed orders not yet sent (state "2")
    int returns = 0;       // the distributor's returns
    QString dataReceived;  // when the distributor's data last came in

    /// The reading of now; a database that cannot be read gives zeros.
    static SendReceiveSummary read(const QSqlDatabase &db);

    /// The message after a run: what was sent and received, or that
    /// nothing new came.
    static QString describe(const SendReceiveSummary &before, const SendReceiveSummary &after);
    /// The message when the module is missing from the program's folder.
    static QString moduleMissing(const QString &programDir);
};

} // namespace vesk
