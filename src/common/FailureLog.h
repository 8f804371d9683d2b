#pragma once

#include <QString>

#include <functional>

namespace vesk {

class VeskError;

/// Failures a screen or an engine catches and shows itself. The person at
/// the desk reads the message; a database failure's detail (the engine's
/// own text and the statement) goes to the log, where support finds it and
/// nobody at the desk is shown SQL. The program points the log at its daily
/// log file when it starts; until then the detail is dropped.
namespace FailureLog {

using Writer = std::function<void(const QString &detail)>;

/// Where details go from now on; an empty writer drops them.
void setWriter(Writer writer);

/// The message to show for `e`, its detail written to the log first. A log
/// that cannot be written never hides the message.
QString shown(const VeskError &e);

} // namespace FailureLog
} // namespace vesk
