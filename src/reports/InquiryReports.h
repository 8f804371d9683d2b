#pragma once

#include "screens/InquirySeams.h"

#include <functional>

#include <QSqlDatabase>

namespace vesk {

class TdmVesk;

/// The printed reports behind the order inquiries' "&Imprimir", "&Gerar
/// PDF" and "E-&mail": one order, without page breaks, any store and date.
class InquiryReportPrinter : public OrderReportPrinter {
public:
    /// `connection` gives the open connection at each use (the data module
    /// may reopen it between uses).
    explicit InquiryReportPrinter(std::function<QSqlDatabase()> connection);

    void preview(QWidget *parent, OrderReport report, const QString &number) override;
    void savePdf(OrderReport report, const QString &number, const QString &path) override;

private:
    std::function<QSqlDatabase()> m_connection;
};

/// Plugs the reports into the inquiries.
void registerInquiryReports(TdmVesk &dm);

} // namespace vesk
