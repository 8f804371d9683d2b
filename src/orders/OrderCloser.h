#pragma once

#include "model/Order.h"
#include "model/OrderItem.h"
#include "rules/CommercialRules.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace vesk {

class Interaction;
class TdmPedido;
class TGlobal;

/// What closing an order did: its state afterwards, the orders split off
/// and the notices of the close, in the order they are shown.
struct CloseOutcome {
    QString number;
    QString status;
    QString firstInactiveOrder;
    QStringList splitOrders;
    QStringList notices;
    QString result; // automatic closing: "Fechado com sucesso" or the other
};

/// Closing the engine's current order and what comes with it: the minimum
/// and flex checks, the splits into new orders of the same store, the state
/// change, the automatic closing without a screen, and buying the store's
/// shortage list into the order. Works on the engine's current order and
/// its rows; the engine forwards its members of the same names here.
class OrderCloser {
public:
    OrderCloser(TdmPedido &engine, QSqlDatabase db, TGlobal &global, Interaction &ui);
    OrderCloser(const OrderCloser &) = delete;
    OrderCloser &operator=(const OrderCloser &) = delete;

    /// The minimum the order must reach, as text, for "Mínimo para o
    /// pedido: "; empty when the check fails with an error.
    QString MinimumText();
    /// Closes the current order; with `check` the minimum and the flex
    /// balance must pass. Returns the first order made of inactive items.
    QString CloseOrder(bool check, CloseOutcome *outcome);
    /// Closes an order without a screen: "Fechado com sucesso" or "Fechou
    /// mas não atingiu o mínimo".
    QString CloseOrderAutomatically(const QString &number, bool refresh, CloseOutcome *outcome);
    /// Refuses an order that does not exist ("Pedido %1 não encontrado") or
    /// is no longer open, "0" or "1" ("Pedido %1 já está fechado ..."): only
    /// those close. The closings check again under their own lock.
    static void CheckClosable(const QSqlDatabase &db, const QString &number);
    /// Buys the store's shortage list into the order; returns the lines of
    /// the products that could not be bought.
    QStringList BuyShortages();

    /// Moves the items the filter selects (all when it is empty) into new
    /// orders of the same store, at most `MaxItems` each, adding their
    /// numbers to `result`. When the filter selects the whole order, the
    /// order keeps its first `MaxItems` items and only the excess moves.
    /// With `close`, a new order that reaches its minimum is closed. A new
    /// order gets `paymentTermOverride` (when not 0) before its minimum is
    /// checked, and is repriced when that term differs from the source's.
    void MoveItemsToNewOrder(const std::function<bool(const OrderItem &)> &filter, bool close,
                             int paymentTermOverride, QStringList &result);
    QStringList SplitInactiveItems(bool force, bool close);
    QStringList SplitControlledItems();
    QStringList SplitBySupplier();
    QStringList SplitByPaymentTerm();

private:
    MinimumAnswer checkMinimums() const;
    FlexBalanceAnswer checkFlexBalance() const;
    QString orderTypeMode() const;
    QStringList splitByTerms(bool bySupplier);
    void reloadCurrent(const QString &number);
    void movePass(const Order &source, const std::vector<int> &products, bool close, int term, QStringList &result);
    QString closeCurrent(bool check, CloseOutcome &o);
    /// Refuses, inside the closing's transaction, an order that is gone or
    /// no longer open ("0" or "1") in the database.
    void requireClosable(const QString &number) const;

    TdmPedido &m_engine;
    QSqlDatabase m_db;
    TGlobal &m_global;
    Interaction &m_ui;
    QString m_minimum;
    int m_closeDepth = 0;
    QStringList m_deferredErrors;
};

} // namespace vesk
