/*
 * Connects the order inquiries to the printed reports. registerInquiryReports installs one shared
 * printer in InquirySeams::reports. Each preview or PDF call then asks for the current connection
 * and builds a fresh report object for one order number.
 */
#include "InquiryReports.h"

#include "UBaseRel.h"
#include "app/UDmVesk.h"

#include <memory>

namespace vesk {

namespace {

// OrderReport::Orders gives TfrmRelPedido; any other value gives TfrmRelPreNot.
std::unique_ptr<TfrmBaseRel> reportFor(const QSqlDatabase &db, OrderReport report, const QString &number)
{
    ReportRequest request;
    request.orderNumber = number;
    if (report == OrderReport::Orders)
        return std::make_unique<TfrmRelPedido>(db, request);
    return std::make_unique<TfrmRelPreNot>(db, request);
}

} // namespace

InquiryReportPrinter::InquiryReportPrinter(std::function<QSqlDatabase()> connection)
    : m_connection(std::move(connection))
{
}

void InquiryReportPrinter::preview(QWidget *parent, OrderReport report, const QString &number)
{
    reportFor(m_connection(), report, number)->Preview(parent);
}

void InquiryReportPrinter::savePdf(OrderReport report, const QString &number, const QString &path)
{
    reportFor(m_connection(), report, number)->ExportToPdf(path);
}

void registerInquiryReports(TdmVesk &dm)
{
    // The lambda captures dm by reference, so dm must outlive the registered printer.
    InquirySeams::reports = std::make_shared<InquiryReportPrinter>([&dm] { return dm.connection(); });
}

} // namespace vesk
