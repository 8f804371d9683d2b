/*
 * Holds the shortage list's SQL and rules. listSql builds one store's catalogue query, and add
 * checks a typed change against the count shown. addNoted applies that change to TPD_FALTAS inside
 * one transaction, so two stations adding at once both count. productOfBarcode and isControlled
 * serve the screen's barcode search and icon column.
 */
#include "ShortageList.h"

#include "common/DbDateTime.h"
#include "common/Sql.h"

namespace vesk::ShortageList {

QString listSql(int storeId, int supplierId, bool onlyNoted, QVariantList &values)
{
    // The store goes first because the LEFT JOIN's placeholder comes before any in the WHERE
    // clause. The supplier is appended after it, matching its placeholder's place.
    values = {storeId};
    QString sql = QStringLiteral(
        "SELECT P.PRO_IDENTI, P.PRO_CODEXT, P.PRO_DESCRI, P.PRO_CODBAR, P.PRO_SIGPOR, P.PRO_FOR_IDENTI, "
        "P.PRO_EMBVEN || ' ' || COALESCE(CAST(CAST(P.PRO_QTDEMB AS INTEGER) AS TEXT), '') AS PRO_EMBVEN, "
        "'UN' AS UNIDADE, F.FAL_QTDFAL, NULL AS QTDFAL "
        "FROM TPD_PRODUT P "
        "LEFT JOIN TPD_FALTAS F ON F.FAL_PRO_IDENTI = P.PRO_IDENTI AND F.FAL_CLI_IDENTI = ? "
        // Listed once per product: the noted quantity is the product's,
        // whatever its packaging.
        "WHERE EXISTS (SELECT 1 FROM TPD_PROEMB E WHERE E.PEM_PRO_IDENTI = P.PRO_IDENTI)");
    if (supplierId != 0) {
        sql += QStringLiteral(" AND P.PRO_FOR_IDENTI = ?");
        values << supplierId;
    }
    // Testing the joined column also drops products with no TPD_FALTAS row, since their FAL_QTDFAL
    // is NULL.
    if (onlyNoted)
        sql += QStringLiteral(" AND F.FAL_QTDFAL > 0");
    // PRO_IDENTI breaks ties between equal descriptions, so rows keep their order from one reload
    // to the next.
    return sql + QStringLiteral(" ORDER BY P.PRO_DESCRI, P.PRO_IDENTI");
}

Change add(double noted, double typed)
{
    Change c;
    // Noted 5 and typed -3 gives an accepted 2. Typed -7 gives -2, which is rejected. Typed 0 is
    // rejected with newQuantity 0.
    if (typed == 0)
        return c;
    const double result = noted + typed;
    if (result < 0)
        return c;
    c.accepted = true;
    c.newQuantity = result;
    return c;
}

double addNoted(const QSqlDatabase &db, int storeId, int productId, const QString &productCode, double amount, int userId,
                const QDateTime &now)
{
    // The count on the screen may be old: another station may have added
    // to it, or bought it into an order, since it was read. Only the amount
    // typed here is applied, to whatever the row holds now.
    const QVariant changed = DbDateTime::toValue(now);
    Sql::Transaction tx(db);
    const int updated = Sql::execCount(db, QStringLiteral(
        "UPDATE TPD_FALTAS SET FAL_QTDFAL = COALESCE(FAL_QTDFAL, 0) + ?, FAL_DATALT = ?, FAL_USUALT = ? "
        "WHERE FAL_CLI_IDENTI = ? AND FAL_PRO_IDENTI = ?"),
        {amount, changed, userId, storeId, productId});
    // A negative amount for a product with no row inserts nothing.
    if (updated == 0 && amount > 0)
        Sql::exec(db, QStringLiteral(
            "INSERT INTO TPD_FALTAS (FAL_CLI_IDENTI, FAL_PRO_IDENTI, FAL_PRO_CODEXT, FAL_QTDFAL, FAL_DATALT, FAL_USUALT) "
            "VALUES (?, ?, ?, ?, ?, ?)"),
            {storeId, productId, productCode, amount, changed, userId});
    // Runs on every call and removes a row the update brought to zero or below.
    Sql::exec(db, QStringLiteral("DELETE FROM TPD_FALTAS WHERE FAL_CLI_IDENTI = ? AND FAL_PRO_IDENTI = ? AND COALESCE(FAL_QTDFAL, 0) <= 0"),
              {storeId, productId});
    const QVariant noted = Sql::scalar(db, QStringLiteral(
        "SELECT FAL_QTDFAL FROM TPD_FALTAS WHERE FAL_CLI_IDENTI = ? AND FAL_PRO_IDENTI = ?"), {storeId, productId});
    tx.commit();
    // No row left, whether deleted or never made, is returned as 0.
    return noted.isValid() ? noted.toDouble() : 0;
}

int productOfBarcode(const QSqlDatabase &db, const QString &barcode)
{
    // MIN picks one product when several share a barcode. No match gives NULL, which toInt turns
    // into 0.
    return Sql::scalar(db, QStringLiteral("SELECT MIN(BAR_PRO_IDENTI) FROM TPD_CODBAR WHERE BAR_CODBAR = ?"),
                       {barcode.trimmed()}).toInt();
}

bool isControlled(const QString &sign)
{
    const QString s = sign.trimmed().toUpper();
    // Blank and the signs NC, SC and MED are not controlled; case and surrounding spaces are
    // ignored.
    return !s.isEmpty() && s != QLatin1String("NC") && s != QLatin1String("SC") && s != QLatin1String("MED");
}

} // namespace vesk::ShortageList
