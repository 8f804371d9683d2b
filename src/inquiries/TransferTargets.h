#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

namespace vesk {

/// The orders that may receive another order's items: the other valid,
/// open orders (states "0" and "1") of the chosen store started within the
/// period (`PeriodBounds`: the end date up to 23:59:00), and any order started from
/// `now` on that is equally open and valid. The source is never a target.
/// Fields: PED_PEDPAL, PED_CLI_CODEXT, PED_TIPPED, PED_CPG_CODEXT,
/// PED_DATINI, PED_TOTLIQ, PED_CLI_IDENTI.
QString transferTargetsSql(const QString &source, int storeId, const QDate &start, const QDate &end,
                           const QDateTime &now, QVariantList &values);

} // namespace vesk
