/*
 * Takes readings of the database before and after a send-and-receive run and turns their
 * differences into the message shown afterwards. read counts the orders waiting to be sent and the
 * returns, and reads when the distributor's data last arrived. describe compares two such
 * readings: orders sent, orders still waiting, returns received, and whether new data came.
 */
#include "SendReceiveSummary.h"

#include "common/DbDateTime.h"
#include "common/Sql.h"
#include "common/VeskError.h"

#include <QDir>

namespace vesk {

SendReceiveSummary SendReceiveSummary::read(const QSqlDatabase &db)
{
    SendReceiveSummary s;
    // The three reads run in order, so a failure midway keeps the values already read and leaves
    // the rest at zero or empty.
    try {
        s.waitingOrders = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO WHERE PED_STATUS = '2'")).toInt();
        s.returns = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_RETPED")).toInt();
        s.dataReceived = Sql::scalar(db, QStringLiteral("SELECT SIS_DATATU FROM TPD_SISTEM WHERE SIS_CODIGO = 1")).toString();
    } catch (const VeskError &) {
        // The message is only a report: a reading that fails says nothing
        // new rather than stopping the return from the module.
    }
    return s;
}

QString SendReceiveSummary::describe(const SendReceiveSummary &before, const SendReceiveSummary &after)
{
    QStringList lines{QStringLiteral("Envio e recebimento concluído.")};
    // The difference is clamped at zero: 5 waiting before and 2 after reports 3 sent, but if more
    // orders were closed during the run and 6 are waiting after, it reports 0, not -1.
    const int sent = qMax(0, before.waitingOrders - after.waitingOrders);
    lines << QStringLiteral("Pedidos enviados: %1").arg(sent);
    if (after.waitingOrders > 0)
        lines << QStringLiteral("Pedidos ainda aguardando envio: %1").arg(after.waitingOrders);
    lines << QStringLiteral("Retornos recebidos: %1").arg(qMax(0, after.returns - before.returns));
    // New data is reported only when the stored date is set and has changed; a value that
    // DbDateTime cannot parse is shown exactly as stored.
    if (!after.dataReceived.isEmpty() && after.dataReceived != before.dataReceived) {
        const QDateTime at = DbDateTime::fromValue(after.dataReceived);
        lines << QStringLiteral("Dados da distribuidora atualizados em %1.")
                     .arg(at.isValid() ? at.toString(QStringLiteral("dd/MM/yyyy HH:mm")) : after.dataReceived);
    } else {
        lines << QStringLiteral("Nenhum dado novo da distribuidora.");
    }
    return lines.join(QLatin1Char('\n'));
}

QString SendReceiveSummary::moduleMissing(const QString &programDir)
{
    return QStringLiteral("Nada foi enviado nem recebido: o módulo de envio e recebimento não foi encontrado "
                          "na pasta do programa:\n") + QDir::toNativeSeparators(programDir);
}

} // namespace vesk
