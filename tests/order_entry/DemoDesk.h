#pragma once

#include "orders/UDmPedido.h"
#include "app/UDmVesk.h"
#include "support/ScriptedInteraction.h"

#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace vesk::test {

/// An installation on the demo data ("small" profile, seed 1): the data
/// module on a copy of the generated database and its pictures, and the
/// order engine over it, interactive with a scripted person.
struct DemoDesk {
    explicit DemoDesk(std::unique_ptr<CommercialRules> rules = nullptr);

    QString dir() const { return m_dir.path(); }
    QSqlDatabase &db() { return dm->connection(); }
    void exec(const QString &sql, const QVariantList &values = {});
    QVariant scalar(const QString &sql, const QVariantList &values = {});

    ScriptedInteraction ui;
    std::unique_ptr<TdmVesk> dm;
    std::unique_ptr<TdmPedido> engine;
    /// The engine is attended from the start; a test without a person
    /// resets this.
    std::optional<ModeScope> attended;

private:
    QTemporaryDir m_dir;
};

} // namespace vesk::test
