#pragma once

#include "model/Order.h"
#include "rules/StoreData.h"

#include <QDate>
#include <QString>

namespace vesk {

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
    QDate today = QDate::currentDate();
    bool inserting = false; // the item is a new row
};

} // namespace vesk
