#pragma once

#include "order_entry/ULOVClient.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace vesk::test {

/// The program's store pick list plugged in over `dm` for one test.
struct StoreChoiceScope {
    explicit StoreChoiceScope(const TdmVesk &dm) { TfrmLOVClient::registerStoreChoice(dm); }
    ~StoreChoiceScope() { StoreChoice::show = nullptr; }
};

/// Acts on the store pick list once it shows modally: `act` types or
/// looks, then the list is accepted (`accept` true) or cancelled. Records
/// whether it showed.
struct StoreListDriver {
    bool shown = false;

    void whenShown(std::function<void(TfrmLOVClient &)> act, bool accept = true)
    {
        QTimer::singleShot(0, [this, act = std::move(act), accept] {
            auto *lov = qobject_cast<TfrmLOVClient *>(QApplication::activeModalWidget());
            if (!lov)
                return;
            shown = true;
            act(*lov);
            accept ? lov->accept() : lov->reject();
        });
    }
};

} // namespace vesk::test
