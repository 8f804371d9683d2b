#pragma once

#include "ReportDocument.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <optional>

namespace vesk::reports {

/// The filters every report dialog offers. Each is ignored when empty.
struct ReportFilter {
    QString orderNumber; // eleven digits, empty = any order
    QDate date;          // the order's day, invalid = any day
    int storeId = 0;     // 0 = all stores
    bool pageBreak = false;
};

/// A typed order number as the reports store it: "123" -> "00000000123".
/// Blank text gives an empty string; text that is not a whole number gives
/// std::nullopt, so the caller can refuse it instead of printing everything.
std::optional<QString> orderNumberFilter(const QString &typed);

/// Money and quantities as the reports print them (pt-BR: "1.234,56").
QString money(double value);
QString quantity(double value);
QString dateText(const QString &isoDateTime);

/// "Orçamento": the items of the orders in states "0", "2" and "3".
/// Throws DbError when the data cannot be read.
ReportDocument ordersReport(const QSqlDatabase &db, const ReportFilter &filter, const QDate &printDate);
/// "Relatório de Notas / Pré Notas": the returned items, grouped per order.
ReportDocument returnsReport(const QSqlDatabase &db, const ReportFilter &filter, const QDate &printDate);
/// "Relatório de Faltas": the returned items whose quantity was cut.
ReportDocument shortagesReport(const QSqlDatabase &db, const ReportFilter &filter, const QDate &printDate);

} // namespace vesk::reports
