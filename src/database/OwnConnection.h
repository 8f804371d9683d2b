#pragma once

#include "DatabaseAddress.h"

#include <QSqlDatabase>
#include <QStringList>

#include <functional>

namespace vesk {

/// Runs `work` on a connection of its own to `address`, opened for it and
/// removed afterwards whatever happens; a VeskError from opening it or from
/// `work` is thrown again once the connection is gone. For checks and
/// set-ups apart from the installation's own connection.
void withOwnConnection(const DatabaseAddress &address, const std::function<void(QSqlDatabase &)> &work,
                       const QStringList &sqliteOptions = {});

} // namespace vesk
