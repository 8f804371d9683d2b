#pragma once

#include "common/Clock.h"
#include "model/Order.h"
#include "model/OrderItem.h"
#include "rules/StoreData.h"

#include <QDate>
#include <QTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace vesk {

struct ProductRow;
struct RuleAnswer;

/// What pricing reads besides the item and the reference snapshot: the
/// current order header, its store and unit link, and the engine's modes.
struct PricingContext {
    const Order *order = nullptr;
    const StoreRow *store = nullptr;
    const StoreUnitRow *unit = nullptr;                 // link of the order's unit; null when absent
    const QHash<QString, QDate> *storePermits = nullptr; // CAV_TIPALV -> CAV_DATVEN
    QString OrderMode;
    bool HeaderChanged = false;
    QString InstallType;
    int kitScreenKit = 0;   // kit chosen on the kit screen when open, else 0
    QDate today = Clock::today();
    QTime timeOfDay = Clock::now().time(); // with `today`, the moment unit-sale details are judged at
    bool inserting = false; // the item is a new row
    const ProductRow *product = nullptr; // the item's product, once identified
    bool promotionalListing = false;     // the product list is filled with its promotional selection
    QStringList *methodTrace = nullptr;  // when set, one line per discount rule judged for the item
    bool *kitIncomplete = nullptr;       // set when a kit product that may not be missing cannot be sold
    const std::vector<OrderItem> *orderItems = nullptr; // the order's items, for checks of the whole order
    /// Whether the order's method list keeps each discount rule of the
    /// snapshot (`RuleTables::discountRules`, same order), and why not: a
    /// rule the list leaves out never prices the order's items. Null: every
    /// rule is judged per item only.
    const std::vector<RuleAnswer> *orderMethods = nullptr;
};

} // namespace vesk
