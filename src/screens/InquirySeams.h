#pragma once

#include "OrderReport.h"

#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace vesk {

/// Prints one order: the orders report or the invoices report, as a
/// preview or into a PDF file. The reports plug in here; without one the
/// inquiries keep their print, PDF and mail buttons disabled.
class OrderReportPrinter {
public:
    virtual ~OrderReportPrinter() = default;
    /// `number` is the eleven-digit order number, never empty.
    virtual void preview(QWidget *parent, OrderReport report, const QString &number) = 0;
    /// Throws VeskError when the file cannot be written.
    virtual void savePdf(OrderReport report, const QString &number, const QString &path) = 0;
};

/// What the inquiries reach that other subsystems provide: the order entry
/// screen and the reports. Each is empty until its subsystem registers it.
struct InquirySeams {
    /// Opens the order entry screen modally on an order in a mode
    /// ("PEDIDO" or "PREPEDIDO"); throws VeskError on failure.
    static std::function<void(QWidget *parent, const QString &number, const QString &mode)> openOrder;
    static std::shared_ptr<OrderReportPrinter> reports;
};

} // namespace vesk
