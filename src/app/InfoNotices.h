#pragma once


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

QString outOfDate(const TGlobal &global, const QDate &today);
QString outOfDate(const TGlobal &global);
QString permits(const QSqlDatabase &db, const QDate &today);
QString permits(const QSqlDatabase &db);
/// Files waiting in the import folder that were not bought yet.
int filesToBuyCount(const QSqlDatabase &db, const QString &importDir, const QDate &today);
int filesToBuyCount(const QSqlDatabase &db, const QString &importDir);
QString filesToBuy(const QSqlDatabase &db, const QString &importDir, const QDate &today);
QString filesToBuy(const QSqlDatabase &db, const QString &importDir);
QString openOrders(const QSqlDatabase &db);

/// The import folder (`SIS_DIRIMP`).
QString importDir(const QSqlDatabase &db);

} // namespace InfoNotices
} // namespace vesk
