#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

namespace vesk {

/// A store's shortage list: the whole catalogue with the quantity already
/// noted for each product, and the one rule that changes a noted quantity.
namespace ShortageList {

/// The catalogue for one store, by description, one line per packaging.
/// Fields: PRO_IDENTI, PRO_CODEXT, PRO_DESCRI, PRO_CODBAR, PRO_SIGPOR,
/// PRO_FOR_IDENTI, PRO_EMBVEN, UNIDADE, FAL_QTDFAL, QTDFAL.
/// `supplierId` 0 is every supplier; `onlyNoted` keeps the products with a
/// noted quantity.
QString listSql(int storeId, int supplierId, bool onlyNoted, QVariantList &values);

/// What adding a typed quantity to the noted one shown gives.
struct Change {
    bool accepted = false; // false: the result would be negative (or nothing typed)
    double newQuantity = 0;
};
Change add(double noted, double typed);

/// Adds `amount` (negative to take away) to the store's noted quantity of a
/// product in the database itself, so that two stations adding at once both
/// count: the row is made when there is none, and goes when it comes to 0 or
/// less. Returns the quantity noted now, 0 when there is no row.
double addNoted(const QSqlDatabase &db, int storeId, int productId, const QString &productCode, double amount, int userId,
                const QDateTime &now);

/// The product of a barcode, 0 when none.
int productOfBarcode(const QSqlDatabase &db, const QString &barcode);

/// Whether the icon column shows the controlled-product picture.
bool isControlled(const QString &sign);

} // namespace ShortageList
} // namespace vesk
