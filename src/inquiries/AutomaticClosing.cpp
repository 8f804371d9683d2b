/*
 * Builds the automatic-closing list query and packs each order's run state into one fixed-layout
 * text line. `stateLine` writes that line, and `markOf`, `splitOf` and `statusOf` read it back by
 * position.
 */
#include "AutomaticClosing.h"

#include "common/DbDateTime.h"
#include "common/Sql.h"
#include "inquiries/PeriodBounds.h"

namespace vesk::AutomaticClosing {

QString listSql(int storeId, const QDate &start, const QDate &end, const QDateTime &now, QVariantList &values)
{
    // The bound values follow the placeholders' order: the period's bounds, then the store when
    // one is chosen, then `now`.
    values = {PeriodBounds::first(start), PeriodBounds::last(end)};
    QString period = QStringLiteral("P.PED_DATALT >= ? AND P.PED_DATALT <= ?");
    if (storeId != 0) {
        period += QStringLiteral(" AND P.PED_CLI_IDENTI = ?");
        values << storeId;
    }
    // `now` is bound as text so it compares with PED_DATALT in the same form as the period's
    // bounds.
    values << DbDateTime::toText(now);
    return QStringLiteral(
        "SELECT P.PED_PEDPAL, C.CLI_CODEXT AS PED_CLI_CODEXT, P.PED_TIPPED, P.PED_CPG_CODEXT, P.PED_DATINI, P.PED_TOTLIQ, "
        "P.PED_STATUS, P.PED_CLI_IDENTI, 0 AS PED_SEPARA, 0 AS PED_OBSERVA, 0 AS PED_FECHAR "
        "FROM TPD_PEDIDO P LEFT JOIN TPD_CLIENT C ON C.CLI_IDENTI = P.PED_CLI_IDENTI "
        "WHERE (P.PED_KCB_IDENTI IS NULL OR P.PED_KCB_IDENTI = 0) "
        "AND ((%1 AND P.PED_STATUS <= '1') OR P.PED_DATALT >= ?) ORDER BY P.PED_PEDPAL").arg(period);
}

bool hasKitOrders(const QSqlDatabase &db)
{
    return Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_PEDIDO WHERE PED_KCB_IDENTI >= 1")).toInt() > 0;
}

QString stateLine(bool marked, bool split, const QString &status)
{
    // A longer status (an error's message) is kept whole.
    return QStringLiteral("%1 %2 %3").arg(marked ? 1 : 0).arg(split ? QStringLiteral("SIM") : QStringLiteral("NÃO"))
        .arg(status, -40);
}

bool markOf(const QString &line)
{
    return line.startsWith(QLatin1Char('1'));
}

QString splitOf(const QString &line)
{
    // "SIM" and "NÃO" are both three characters, so the split text always sits at positions 2 to
    // 4.
    return line.mid(2, 3);
}

QString statusOf(const QString &line)
{
    // Trailing blanks are dropped, so a status that ended in blanks comes back without them.
    QString s = line.mid(6);
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

} // namespace vesk::AutomaticClosing
