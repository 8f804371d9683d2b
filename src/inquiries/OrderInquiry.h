#pragma once

#include "screens/OrderReport.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

#include <optional>

namespace vesk {

/// The history of the stores' orders as the inquiry tabs list it: every
/// local order with the return the distributor sent for it, plus the
/// returns whose order no longer exists here (shown as processed orders).
/// The filters are bound values; dates are compared as ISO text, so an end
/// date includes its whole day.
namespace OrderInquiry {

enum class Kind {
    Orders,    // ordinary orders ("Meus pedidos")
    PreOrders, // kit orders ("Meus Pré-Pedidos")
};

/// The items of "Situações dos Pedidos".
enum class StateFilter { All = 0, Open = 1, Closed = 2, Sent = 3 };

struct Filter {
    int storeId = 0; // 0: every store
    QDate start;
    QDate end;
    StateFilter state = StateFilter::All;
};

/// Columns of the list, in the order the statement gives them.
extern const QStringList Fields;

/// The list's statement and its values.
QString listSql(Kind kind, const Filter &filter, QVariantList &values);

/// Which report prints an order: the orders report for states "0", "2"
/// and "3", the invoices report for any other.
using Report = OrderReport;
Report reportFor(const QString &state);

/// An order number as the eleven-digit text the reports filter on; empty
/// when the text is not a whole number that fits eleven digits (a report
/// must never widen to every order).
QString reportNumber(const QString &number);

/// A text reduced to one safe file-name component: no separators, no
/// "..", no control characters; empty becomes "_".
QString safeFileComponent(const QString &text);

/// Where the mailed PDF of an order of `storeCode` is written.
QString mailPdfPath(const QString &dataDir, const QString &storeCode);
QString mailSubject(const QString &number, const QString &storeName);

/// Whether an order may still be changed from the inquiry: not beyond
/// state "2" and the data within its validity on `today`.
bool mayEdit(const QString &state, const QDateTime &dataValidUntil, const QDate &today);

} // namespace OrderInquiry
} // namespace vesk
