/*
 * Reads what the distributor sent back for one order: a header, summed totals, and the statements
 * for its returns and their items, plus helpers that turn loaded values into icons and display
 * text. Every statement ends in the same `kWhere` condition, and `Key::values()` supplies its
 * three bound values in the same order: number, store, day. `loadHeader` and `loadTotals` run
 * their queries at once, while `returnsSql` and `itemsSql` only return text for the caller to run
 * with those values.
 */
#include "OrderReturns.h"

#include "common/DbDateTime.h"
#include "common/Sql.h"

namespace vesk::OrderReturns {

namespace {
// Casting the stored date-time to text and keeping its first ten characters compares only the
// calendar day, so any time of day matches. The leading and trailing spaces let it sit directly
// between "WHERE" and "ORDER BY".
const char *const kWhere = " R.RPD_PEDPAL = ? AND R.RPD_CLI_IDENTI = ? AND substr(CAST(R.RPD_DATPED AS TEXT), 1, 10) = ? ";
}

QVariantList Key::values() const
{
    // The order must match the three placeholders of `kWhere`. The ISO date is "yyyy-MM-dd",
    // exactly the ten characters the statement cuts from the stored value.
    return {number, storeId, day.toString(Qt::ISODate)};
}

Header loadHeader(const QSqlDatabase &db, const Key &key)
{
    // The LEFT JOIN to TPD_PEDIDO, matched on number, store and day, still yields a header when no
    // local order exists, with the PED_ fields empty. Each "code - description" pair uses
    // COALESCE, so a missing lookup gives "code - " instead of NULL. Only the first row is read,
    // which is the return with the earliest RPD_DATATD.
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT R.RPD_PEDPAL, R.RPD_DATPED, P.PED_PEDIMP, P.PED_DATIMP, P.PED_EXTERN, "
        "       COALESCE(R.RPD_UNI_CODEXT, '') || ' - ' || COALESCE(U.UNI_DESCRI, ''), "
        "       COALESCE(R.RPD_TIPPED, '') || ' - ' || COALESCE(T.DPA_DESCRI, ''), "
        "       COALESCE(R.RPD_CPG_CODEXT, '') || ' - ' || COALESCE(G.CPG_DESCRI, ''), "
        "       C.CLI_CODEXT || ' - ' || C.CLI_RAZSOC "
        "FROM TPD_RETPED R "
        "LEFT JOIN TPD_PEDIDO P ON P.PED_PEDPAL = R.RPD_PEDPAL AND P.PED_CLI_IDENTI = R.RPD_CLI_IDENTI "
        "     AND substr(CAST(P.PED_DATINI AS TEXT), 1, 10) = substr(CAST(R.RPD_DATPED AS TEXT), 1, 10) "
        "LEFT JOIN TPD_UNIDAD U ON U.UNI_IDENTI = R.RPD_UNI_IDENTI "
        "LEFT JOIN TPD_DETPAR T ON T.CPA_CPA_IDENTI = 'PED_TIPPED' AND T.DPA_IDENTI = R.RPD_TIPPED "
        "LEFT JOIN TPD_CONPGT G ON G.CPG_IDENTI = R.RPD_CPG_IDENTI "
        "LEFT JOIN TPD_CLIENT C ON C.CLI_IDENTI = R.RPD_CLI_IDENTI "
        "WHERE") + QLatin1String(kWhere) + QStringLiteral("ORDER BY R.RPD_DATATD"), key.values());
    Header h;
    // No return for the key leaves `found` false and every field empty.
    if (!q.next())
        return h;
    h.found = true;
    h.RPD_PEDPAL = q.value(0).toString();
    h.RPD_DATPED = q.value(1).toString();
    h.PED_PEDIMP = q.value(2).toString();
    h.PED_DATIMP = q.value(3).toString();
    h.PED_EXTERN = q.value(4).toString();
    h.PED_UNI_DESCRI = q.value(5).toString();
    h.PED_TIP_DESCRI = q.value(6).toString();
    h.PED_CPG_DESCRI = q.value(7).toString();
    h.PED_CLI_DESCRI = q.value(8).toString();
    return h;
}

Totals loadTotals(const QSqlDatabase &db, const Key &key)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT SUM(RPD_TOTBRT), SUM(RPD_TOTFAT), SUM(RPD_DESFAT), SUM(RPD_TOTREP), SUM(RPD_TOTLIQ), "
        "       SUM(RPD_ICMSTV), SUM(RPD_VLRIPI) FROM TPD_RETPED R WHERE") + QLatin1String(kWhere), key.values());
    Totals t;
    if (q.next()) {
        t.RPD_TOTBRT = q.value(0).toDouble();
        t.RPD_TOTFAT = q.value(1).toDouble();
        t.RPD_DESFAT = q.value(2).toDouble();
        t.RPD_TOTREP = q.value(3).toDouble();
        t.RPD_TOTLIQ = q.value(4).toDouble();
        t.RPD_ICMSTV = q.value(5).toDouble();
        t.RPD_VLRIPI = q.value(6).toDouble();
    }
    return t;
}

QString returnsSql()
{
    return QStringLiteral("SELECT RPD_PRENOT, RPD_DATATD, RPD_NOTFIS, RPD_DATEMI, RPD_TOTBRT, RPD_TOTFAT, RPD_TOTREP, "
                          "RPD_DESFAT, RPD_ICMSTV, RPD_VLRIPI, RPD_SITDES, RPD_TOTLIQ FROM TPD_RETPED R WHERE")
        + QLatin1String(kWhere) + QStringLiteral("ORDER BY RPD_DATATD");
}

QString itemsSql()
{
    // RIT_TOTLIQ is computed per item as net unit value times billed quantity. The two image-index
    // columns are always NULL in this statement.
    return QStringLiteral("SELECT R.RPD_PRENOT, R.RPD_NOTFIS, I.RIT_PRO_CODEXT, I.RIT_PRO_DESCRI, I.RIT_QTDPED, I.RIT_QTDFAT, "
                          "I.RIT_QTDCOR, I.RIT_VLRBRT, I.RIT_VLRFAT, I.RIT_VLRLIQ, I.RIT_VLRLIQ * I.RIT_QTDFAT AS RIT_TOTLIQ, "
                          "I.RIT_PERFAT, I.RIT_SITITE, I.RIT_DESSIT, I.RIT_ICMSTV, "
                          "NULL AS RIT_SITPRO_IMGIDX, NULL AS RIT_SITITE_IMGIDX "
                          "FROM TPD_RETITE I JOIN TPD_RETPED R ON I.RIT_RPD_IDENTI = R.RPD_IDENTI WHERE")
        + QLatin1String(kWhere) + QStringLiteral("ORDER BY R.RPD_PRENOT, R.RPD_NOTFIS, I.RIT_SEQITE");
}

BillingIcon billingIcon(double ordered, double billed)
{
    // Nothing billed is Missing whatever was ordered. Otherwise the item is full when the billed
    // amount covers the ordered one: ordered 10 and billed 10 gives BilledFull, ordered 10 and
    // billed 6 gives BilledShort, ordered 10 and billed 0 gives Missing.
    if (billed == 0)
        return Missing;
    return ordered <= billed ? BilledFull : BilledShort;
}

CutIcon cutIcon(const QString &situation)
{
    // Trimming lets padded codes such as " 2" match. Any other code, including empty, is NoCut.
    const QString s = situation.trimmed();
    if (s == QLatin1String("2"))
        return BillingCut;
    if (s == QLatin1String("1"))
        return OutOfStock;
    return NoCut;
}

QString importedLine(const Header &h)
{
    // Only the exact upper-case "S" marks an imported order.
    if (h.PED_PEDIMP != QLatin1String("S"))
        return QString();
    return QStringLiteral("Ped. importado em ") + dateText(h.PED_DATIMP);
}

QString externalLine(const Header &h)
{
    // A blank external number gives no line even for an imported order.
    if (h.PED_PEDIMP != QLatin1String("S") || h.PED_EXTERN.trimmed().isEmpty())
        return QString();
    return QStringLiteral("Número interno: ") + h.PED_EXTERN;
}

QString dateText(const QVariant &value)
{
    const QDateTime dt = DbDateTime::fromValue(value);
    // Values that cannot be parsed are shown as empty, as is the year-1 placeholder.
    if (!dt.isValid() || dt.date().year() <= 1)
        return QString();
    return dt.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

} // namespace vesk::OrderReturns
