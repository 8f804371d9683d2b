#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace vesk::AutomaticClosing {

/// The orders the automatic closing offers: orders without a kit, last
/// changed within the period (the end date up to 23:59:00), of the chosen
/// store (0: every store), in state "0" or "1"; and any order without a
/// kit changed from `now` on, so that the orders closed in the run stay in
/// view. Fields: PED_PEDPAL, PED_CLI_CODEXT, PED_TIPPED, PED_CPG_CODEXT,
/// PED_DATINI, PED_TOTLIQ, PED_STATUS, PED_CLI_IDENTI.
QString listSql(int storeId, const QDate &start, const QDate &end, const QDateTime &now, QVariantList &values);

/// Whether any order belongs to a kit (those are never closed here).
bool hasKitOrders(const QSqlDatabase &db);

/// One order's line in the run: the mark ("1" or "0"), a blank, the split
/// text ("SIM" or "NÃO"), a blank and the status padded to 40 characters.
QString stateLine(bool marked, bool split, const QString &status);
bool markOf(const QString &line);
QString splitOf(const QString &line);
QString statusOf(const QString &line);

} // namespace vesk::AutomaticClosing
