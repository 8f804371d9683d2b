#pragma once

#include "database/UGlobal.h"
#include "orders/UDmPedido.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <memory>

namespace vesk::test {

/// A store "L1" (id 1) with its control row, two units (10 in price column
/// 1 / unit column 2, 20 in column 3), payment term 5 and three products:
/// 100 "P100" at 10,00, 200 "P200" at 2,50, and 300 "P300" unavailable
/// ("S") at the logistic unit.
class OrderFixture {
public:
    OrderFixture();

    /// The engine, created on first use (after the test's own rows).
    TdmPedido &engine();
    /// Rules the engine is created with (before the first engine() call).
    std::unique_ptr<CommercialRules> rules;
    /// Creates an order for store 1 and adds items (product, quantity).
    QString orderWith(std::initializer_list<std::pair<int, double>> items);
    bool addItem(int productId, double quantity);

    TestDatabase data;
    ScriptedInteraction ui;
    TGlobal global;

private:
    std::unique_ptr<TdmPedido> m_engine;
};

} // namespace vesk::test
