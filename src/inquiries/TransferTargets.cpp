/*
 * Builds the statement and the bind values that list the orders able to receive a source order's
 * items.
 */
#include "TransferTargets.h"

#include "common/DbDateTime.h"
#include "inquiries/PeriodBounds.h"

namespace vesk {

QString transferTargetsSql(const QString &source, int storeId, const QDate &start, const QDate &end, const QDateTime &now,
                           QVariantList &values)
{
    // The values follow the placeholders in text order: source, period start, period end, then the
    // store when one is chosen, and `now` last. The store condition sits only inside the period
    // branch, so orders started from `now` on match for any store.
    values = {source, PeriodBounds::first(start), PeriodBounds::last(end)};
    QString period = QStringLiteral("P.PED_DATINI >= ? AND P.PED_DATINI <= ?");
    if (storeId != 0) {
        period += QStringLiteral(" AND P.PED_CLI_IDENTI = ?");
        values << storeId;
    }
    values << DbDateTime::toText(now);
    return QStringLiteral(
        "SELECT P.PED_PEDPAL, C.CLI_CODEXT AS PED_CLI_CODEXT, P.PED_TIPPED, P.PED_CPG_CODEXT, P.PED_DATINI, P.PED_TOTLIQ, "
        "P.PED_CLI_IDENTI FROM TPD_PEDIDO P LEFT JOIN TPD_CLIENT C ON C.CLI_IDENTI = P.PED_CLI_IDENTI "
        "WHERE P.PED_PEDPAL <> ? AND P.PED_VALIDO = 'S' AND P.PED_STATUS <= '1' AND ((%1) OR P.PED_DATINI >= ?) "
        "ORDER BY P.PED_PEDPAL DESC").arg(period);
}

} // namespace vesk
