/*
 * Builds the order and pre-order list query and the helpers the order inquiry uses for reports,
 * mailed PDFs and editing rights. The list unions orders, each joined to its returns of the same
 * day, with returns that have no matching order. One outer filter then applies the period, store
 * and state to both parts.
 */
#include "OrderInquiry.h"

#include <QDir>
#include <QRegularExpression>

namespace vesk::OrderInquiry {

// Column names in the order both SELECTs of the union produce them. The union relies on that
// order, not on these names.
const QStringList Fields{
    QStringLiteral("PED_PEDPAL"),     QStringLiteral("RPD_PRENOT"),        QStringLiteral("PED_CLI_CODEXT"),
    QStringLiteral("PED_CPG_CODEXT"), QStringLiteral("PED_DATINI"),        QStringLiteral("PED_DATFIM"),
    QStringLiteral("PED_TOTLIQ"),     QStringLiteral("PED_STATUS_DESRED"), QStringLiteral("PED_RPD_TOTLIQ"),
    QStringLiteral("PED_SITDES"),     QStringLiteral("PED_STATUS"),        QStringLiteral("PED_CLI_IDENTI"),
    QStringLiteral("PED_CLI_DESCRI"), QStringLiteral("PED_KCB_IDENTI"),    QStringLiteral("PED_ORIGEM"),
};

namespace {

// A return belongs to an order with the same number and store, started on
// the same calendar day. Partial deliveries give one order several
// returns: the order is still listed once, with their invoiced values
// summed.
const char *const kOrders = R"(
SELECT P.PED_PEDPAL, R.RPD_PRENOT, C.CLI_CODEXT AS PED_CLI_CODEXT, P.PED_CPG_CODEXT, P.PED_DATINI, P.PED_DATFIM,
       P.PED_TOTLIQ, D.DPA_DESRED AS PED_STATUS_DESRED, R.RPD_TOTLIQ AS PED_RPD_TOTLIQ,
       COALESCE(R.RPD_SITDES, P.PED_SITDES) AS PED_SITDES, P.PED_STATUS, P.PED_CLI_IDENTI,
       C.CLI_CODEXT || ' - ' || C.CLI_RAZSOC AS PED_CLI_DESCRI, P.PED_KCB_IDENTI, P.PED_ORIGEM
FROM TPD_PEDIDO P
LEFT JOIN TPD_DETPAR D ON D.CPA_CPA_IDENTI = 'PED_STATUS' AND D.DPA_IDENTI = P.PED_STATUS AND %1
LEFT JOIN (SELECT RPD_PEDPAL, RPD_CLI_IDENTI, substr(CAST(RPD_DATPED AS TEXT), 1, 10) AS RPD_DIA, MIN(RPD_PRENOT) AS RPD_PRENOT,
                  SUM(RPD_TOTLIQ) AS RPD_TOTLIQ, MAX(RPD_SITDES) AS RPD_SITDES
           FROM TPD_RETPED GROUP BY RPD_PEDPAL, RPD_CLI_IDENTI, substr(CAST(RPD_DATPED AS TEXT), 1, 10)) R
       ON R.RPD_PEDPAL = P.PED_PEDPAL AND R.RPD_CLI_IDENTI = P.PED_CLI_IDENTI AND R.RPD_DIA = substr(CAST(P.PED_DATINI AS TEXT), 1, 10)
LEFT JOIN TPD_CLIENT C ON C.CLI_IDENTI = P.PED_CLI_IDENTI
)";

// Returns with no order of the same number, store and day appear as processed orders in state "4".
// Each such group of number, store and day gives one row, with its values summed.
const char *const kOrphanReturns = R"(
SELECT R.RPD_PEDPAL AS PED_PEDPAL, MIN(R.RPD_PRENOT) AS RPD_PRENOT, MIN(C.CLI_CODEXT) AS PED_CLI_CODEXT,
       MIN(R.RPD_CPG_CODEXT) AS PED_CPG_CODEXT, MIN(R.RPD_DATPED) AS PED_DATINI, NULL AS PED_DATFIM,
       SUM(R.RPD_TOTLIQ) AS PED_TOTLIQ, 'PED.PROCESSADO' AS PED_STATUS_DESRED, SUM(R.RPD_TOTLIQ) AS PED_RPD_TOTLIQ,
       MAX(R.RPD_SITDES) AS PED_SITDES, '4' AS PED_STATUS, R.RPD_CLI_IDENTI AS PED_CLI_IDENTI,
       MIN(C.CLI_CODEXT || ' - ' || C.CLI_RAZSOC) AS PED_CLI_DESCRI, NULL AS PED_KCB_IDENTI,
       MIN(R.RPD_ORIGEM) AS PED_ORIGEM
FROM TPD_RETPED R
LEFT JOIN TPD_CLIENT C ON C.CLI_IDENTI = R.RPD_CLI_IDENTI
WHERE %1
  AND NOT EXISTS (SELECT 1 FROM TPD_PEDIDO P WHERE P.PED_PEDPAL = R.RPD_PEDPAL AND P.PED_CLI_IDENTI = R.RPD_CLI_IDENTI
                  AND substr(CAST(P.PED_DATINI AS TEXT), 1, 10) = substr(CAST(R.RPD_DATPED AS TEXT), 1, 10))
GROUP BY R.RPD_PEDPAL, R.RPD_CLI_IDENTI, substr(CAST(R.RPD_DATPED AS TEXT), 1, 10)
)";

} // namespace

QString listSql(Kind kind, const Filter &filter, QVariantList &values)
{
    const bool kits = kind == Kind::PreOrders;
    // The state's name is shown only for the orders of the tab's own kind.
    // "No kit" is NULL, or 0 in rows written by older versions.
    const QString stateName = kits ? QStringLiteral("COALESCE(P.PED_KCB_IDENTI, 0) <> 0 AND P.PED_ORIGEM = 'KIT'")
                                   : QStringLiteral("COALESCE(P.PED_KCB_IDENTI, 0) = 0 AND COALESCE(P.PED_ORIGEM, '') <> 'KIT'");
    const QString orphans = kits ? QStringLiteral("R.RPD_ORIGEM = 'KIT'")
                                 : QStringLiteral("COALESCE(R.RPD_ORIGEM, '') <> 'KIT'");
    // The fixed parts are converted as Latin-1, and each `%1` is filled with the kind's condition.
    QString sql = QStringLiteral("SELECT * FROM (") + QString::fromLatin1(kOrders).arg(stateName)
        + QStringLiteral(" UNION ALL ") + QString::fromLatin1(kOrphanReturns).arg(orphans)
        + QStringLiteral(") U WHERE PED_DATINI >= ? AND PED_DATINI < ?");
    values.clear();
    // The end bound is exclusive on the next day, so every time on the end date is included. For
    // example, end D binds "< D+1" in ISO form.
    values << filter.start.toString(Qt::ISODate) << filter.end.addDays(1).toString(Qt::ISODate);
    if (filter.storeId != 0) {
        sql += QStringLiteral(" AND PED_CLI_IDENTI = ?");
        values << filter.storeId;
    }
    switch (filter.state) {
    case StateFilter::Open:
        sql += QStringLiteral(" AND PED_STATUS <= '1'");
        break;
    case StateFilter::Closed:
        // States are compared as text: Closed is "2" and "3", while Sent is "3" and up, including
        // the "4" of unmatched returns.
        sql += QStringLiteral(" AND PED_STATUS >= '2' AND PED_STATUS <= '3'");
        break;
    case StateFilter::Sent:
        sql += QStringLiteral(" AND PED_STATUS >= '3'");
        break;
    case StateFilter::All:
        break;
    }
    if (kits)
        sql += QStringLiteral(" AND PED_ORIGEM = 'KIT'");
    return sql + QStringLiteral(" ORDER BY PED_PEDPAL DESC");
}

Report reportFor(const QString &state)
{
    // Any other state, including "1" and the "4" of unmatched returns, is reported as invoices.
    return state == QLatin1String("0") || state == QLatin1String("2") || state == QLatin1String("3") ? Report::Orders
                                                                                                    : Report::Invoices;
}

QString reportNumber(const QString &number)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,11}$"));
    const QString t = number.trimmed();
    // Only 1 to 11 digits after trimming are accepted. A longer or non-numeric number gives empty
    // text.
    if (!digits.match(t).hasMatch())
        return QString();
    // Pads with zeros to 11 digits. For example, " 42 " becomes "00000000042".
    return QStringLiteral("%1").arg(t.toLongLong(), 11, 10, QLatin1Char('0'));
}

QString safeFileComponent(const QString &text)
{
    QString out;
    for (const QChar c : text.trimmed()) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            out += QLatin1Char('_');
        else
            out += c;
    }
    // Replacing ".." repeatedly leaves no double dot. For example, "..." becomes "_." and "a/b"
    // becomes "a_b".
    while (out.contains(QStringLiteral("..")))
        out.replace(QStringLiteral(".."), QStringLiteral("_"));
    // Text that is empty, or only ".", after cleaning becomes "_".
    return out.isEmpty() || out == QLatin1String(".") ? QStringLiteral("_") : out;
}

QString mailPdfPath(const QString &dataDir, const QString &storeCode)
{
    // For example, store "12/3" gives "<dataDir>/Pdf/Cliente 12_3.pdf".
    return QDir(QDir(dataDir).filePath(QStringLiteral("Pdf")))
        .filePath(QStringLiteral("Cliente ") + safeFileComponent(storeCode) + QStringLiteral(".pdf"));
}

QString mailSubject(const QString &number, const QString &storeName)
{
    const QString formatted = reportNumber(number);
    // A number `reportNumber` rejects is shown as the caller passed it.
    return QStringLiteral("Pedido Vesk ") + (formatted.isEmpty() ? number : formatted) + QStringLiteral(" - Cliente ")
        + storeName;
}

bool mayEdit(const QString &state, const QDateTime &dataValidUntil, const QDate &today)
{
    // The state is compared as text, so "0", "1" and "2" may be edited. The data must also be
    // valid on or after today's date, compared by date only.
    return state <= QLatin1String("2") && dataValidUntil.isValid() && today <= dataValidUntil.date();
}

} // namespace vesk::OrderInquiry
