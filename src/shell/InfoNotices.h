#pragma once

#include "common/Clock.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <vector>

namespace vesk {

class TGlobal;

/// A distributor message of `TPD_ADMMES`.
struct AdminMessage {
    QString title;
    QString text;
};

/// What the information panel reads: the current messages of a kind and
/// the four notices (out-of-date data, permits, files to buy, orders to
/// send). An empty text means no notice.
namespace InfoNotices {

/// Kind "1" upper tip, "2" lower tip, "4" the order engine's messages.
std::vector<AdminMessage> currentMessages(const QSqlDatabase &db, const QString &kind);

QString outOfDate(const TGlobal &global, const QDate &today = Clock::today());
QString permits(const QSqlDatabase &db, const QDate &today = Clock::today());
/// Files waiting in the import folder that were not bought yet.
int filesToBuyCount(const QSqlDatabase &db, const QString &importDir, const QDate &today = Clock::today());
QString filesToBuy(const QSqlDatabase &db, const QString &importDir, const QDate &today = Clock::today());
QString openOrders(const QSqlDatabase &db);

/// The import folder (`SIS_DIRIMP`).
QString importDir(const QSqlDatabase &db);

} // namespace InfoNotices
} // namespace vesk
