#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace vesk {

class Interaction;

/// Removes what the installation no longer needs: import controls older
/// than 15 days, sent orders and returns older than the kept history
/// (`SIS_HISTOR`, at least 7 and 15 days), and the stores it no longer
/// orders for with their dependent rows. Each order's, return's or store's
/// deletions are one transaction; a failure rolls that one back, shows
/// "Erro ao executar Commit para tabela " + the table, and the step stops
/// (throwing), leaving what was already cleaned.
///
/// Dates are compared by their day (the ISO text's first ten characters).
namespace HistoryCleaning {

/// Which stores go: in the cleaning window, those no control row names
/// (directly or through their representative); in the maintenance run also
/// only those no operator and no representative list names.
enum class StoreScope { Window, Maintenance };

void CleanImportControl(const QSqlDatabase &db, Interaction &ui, const QDate &today);
void CleanOrders(const QSqlDatabase &db, Interaction &ui, const QDate &today);
void CleanReturns(const QSqlDatabase &db, Interaction &ui, const QDate &today);
void CleanStores(const QSqlDatabase &db, Interaction &ui, StoreScope scope);
/// Logically deleted discount rules ("D") with their rows, while `elapsed`
/// (seconds since the start) stays under 60; then the deleted details.
/// Rules not reached stay for the next run.
void CleanDiscounts(const QSqlDatabase &db, Interaction &ui, const std::function<double()> &elapsed);

/// Runs the four steps (five in the maintenance run) in order, showing each
/// step's text through `showStep`; a failing step keeps its error text and
/// the next one still runs. Returns the last error text, empty when all
/// went well.
QString Run(const QSqlDatabase &db, Interaction &ui, const QDate &today, StoreScope scope,
            const std::function<void(const QString &)> &showStep,
            const std::function<double()> &elapsed = {});

} // namespace HistoryCleaning
} // namespace vesk
