#pragma once

namespace vesk {

/// Which printed report prints an order: the orders report or the invoices
/// report. The inquiries choose it by the order's state; the reports print it.
enum class OrderReport { Orders, Invoices };

} // namespace vesk
