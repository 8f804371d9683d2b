#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

namespace vesk {

class IniFile;
class Interaction;
class TdmVesk;

/// What runs while the database is held exclusively: at start (history
/// cleaning once a day, database scripts on the server machine, queued
/// statements, compaction once a day) and at exit when the file grew
/// (cleaning, compaction).
namespace DatabaseMaintenance {

/// Everything a maintenance run works with; the data module fills it, tests
/// build it by hand.
struct Run {
    QSqlDatabase db;
    QString programDir;
    IniFile *config = nullptr;
    Interaction *ui = nullptr;
    QDateTime now;
    /// The file that tells other installations a compaction is running.
    QString marker;
    /// Seconds since the discount step started (the step stops at 60).
    std::function<double()> elapsed;
};

/// The waiting window of a maintenance run: a title line and the current
/// step. It paints without taking input; steps change between transactions.
class WaitDisplay {
public:
    virtual ~WaitDisplay() = default;
    virtual void setTitle(const QString &text) = 0;
    /// `done` shows the final "success" state (green).
    virtual void setStep(const QString &text, bool done) = 0;
};

/// The program plugs its waiting window in here; without one the steps go
/// to the interaction's progress.
extern std::function<std::unique_ptr<WaitDisplay>()> waitDisplayFactory;

/// Whether the data was already updated today: today ≤ the day of
/// `SIS_DATATU`; false when it is missing or cannot be read.
bool DoneToday(const QSqlDatabase &db, const QDate &today);
/// The machine is the server ("Maquina" = "SERVIDOR").
bool IsServerMachine(const IniFile &config);

/// The start-up run. Step texts go to the interaction's progress. When a
/// script update was pending and something failed, shows "Não foi possível
/// atualizar sua base. ..." and throws VeskError "Erro ao inicializar o
/// banco"; other failures are dropped.
void RunStartupMaintenance(const Run &run);
/// The exit run; throws VeskError "Erro ao finalizar o banco".
void RunExitMaintenance(const Run &run);

/// Start-up maintenance on the data module's exclusive connection. Errors
/// are shown and do not stop the start.
void RunStartupMaintenance(TdmVesk &dm);
/// Exit maintenance on the exclusive connection. Errors are thrown.
void RunExitMaintenance(TdmVesk &dm, const QString &marker);

/// Rewrites a database file compactly and refreshes the planner's
/// statistics (ANALYZE); on a server only the statistics. SQLite's VACUUM
/// goes through the rollback journal, so a crash at any moment leaves the
/// original usable.
void compact(const QSqlDatabase &db, const QString &marker);

} // namespace DatabaseMaintenance
} // namespace vesk
