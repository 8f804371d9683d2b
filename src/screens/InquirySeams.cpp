/*
 * Defines both seams; each stays empty until a subsystem assigns it.
 */
#include "InquirySeams.h"

namespace vesk {

std::function<void(QWidget *, const QString &, const QString &)> InquirySeams::openOrder;
std::shared_ptr<OrderReportPrinter> InquirySeams::reports;

} // namespace vesk
