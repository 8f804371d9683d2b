#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

namespace vesk::batch {

/// Writes (or rewrites) the sample layouts: order files in (id 9001) and
/// one layout per return kind out (9002-9006), each the default of its
/// kind, with the kind settings. Joins the caller's transaction.
/// `createdAt` is the creation stamp, in the stored date-time form.
void writeSampleLayouts(const QSqlDatabase &db, const QString &createdAt);

/// An order file in the sample import layout: a header line with the
/// store's code and its own order number, then one line per product code
/// and quantity; Windows-1252, CRLF.
QByteArray sampleOrderFile(const QString &storeCode, const QString &externalNumber,
                           const QList<QPair<QString, int>> &items);

} // namespace vesk::batch
