/*
 * Runs the start and exit maintenance on one connection. Each run opens a WaitWindow, which sends
 * step texts to a WaitDisplay from waitDisplayFactory, or otherwise to the Interaction's progress.
 * The start run cleans history and compacts only when DoneToday is false. In between it syncs the
 * version key, applies pending script files on the server machine and then the queued statements.
 * The exit run always cleans and compacts. The TdmVesk overloads fill a Run from the data module,
 * and compact surrounds VACUUM with a marker file.
 */
#include "DatabaseMaintenance.h"

#include "DatabaseScripts.h"
#include "HistoryCleaning.h"
#include "common/Clock.h"
#include "common/DbDateTime.h"
#include "common/FailureLog.h"
#include "common/IniFile.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/UVeskConst.h"
#include "UDmVesk.h"
#include "common/ULogFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace vesk::DatabaseMaintenance {

namespace {

const QString kUpdateFailed = QStringLiteral(
    "Não foi possível atualizar sua base. Por favor verifique se existem outros usuários utilizando o sistema, "
    "ou entre em contato com o suporte.\r\n\r\nDESCR. DO ERRO: ");

// The waiting window: "Aguarde...." with the current step, for the life of
// the object. Steps are shown between transactions, never inside one.
class WaitWindow {
public:
    WaitWindow(Interaction &ui, const QString &title) : m_ui(ui)
    {
        // The factory is optional; without it, or when it returns null, steps go to the
        // interaction's progress.
        if (waitDisplayFactory)
            m_display = waitDisplayFactory();
        if (m_display)
            m_display->setTitle(title);
        else
            m_ui.progress(title, 0, 0);
    }
    ~WaitWindow()
    {
        // The progress is closed with a 1-of-1 call only when the interaction was used; a display
        // object is released by the unique_ptr.
        if (!m_display)
            m_ui.progress(QString(), 1, 1);
    }
    void show(const QString &step, bool done = false)
    {
        if (m_display)
            m_display->setStep(step, done);
        else
            m_ui.progress(step, 0, 0);
    }

private:
    Interaction &m_ui;
    std::unique_ptr<WaitDisplay> m_display;
};

bool updatePending(const QString &programDir)
{
    return !DatabaseScripts::pendingScriptFiles(programDir).isEmpty();
}

QString cleaningOutcome(const QString &lastError)
{
    return lastError.isEmpty() ? QStringLiteral("Limpeza concluída com sucesso.")
                               : QStringLiteral("Limpeza concluída com erros (%1)").arg(lastError);
}

// The timer is held by a shared pointer so the returned function keeps it alive; each call gives
// seconds since creation, so 1500 ms gives 1.5.
std::function<double()> stopwatch()
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    return [timer] { return timer->elapsed() / 1000.0; };
}

QString markerFor(const QSqlDatabase &db)
{
    // The marker goes into the folder of the database file.
    return QFileInfo(db.databaseName()).absoluteDir().filePath(UVeskConst::CompactionMarkerName());
}

} // namespace

std::function<std::unique_ptr<WaitDisplay>()> waitDisplayFactory;

bool DoneToday(const QSqlDatabase &db, const QDate &today)
{
    try {
        const QVariant v = Sql::scalar(db, QStringLiteral("select SIS_DATATU as datatu from TPD_SISTEM"));
        const QDateTime updated = DbDateTime::fromValue(v);
        // Example: with SIS_DATATU on the 10th, a today of the 10th gives true and the 11th gives
        // false; a missing or invalid value also gives false.
        return updated.isValid() && today <= updated.date();
    } catch (const VeskError &) {
        return false;
    }
}

bool IsServerMachine(const IniFile &config)
{
    // A missing key counts as "CLIENTE"; spaces and case are ignored, so " servidor" is a server.
    return config.value(QString::fromLatin1(TdmVesk::ConfigSection), QStringLiteral("Maquina"), QStringLiteral("CLIENTE"))
               .trimmed()
               .toUpper()
        == QLatin1String("SERVIDOR");
}

void RunStartupMaintenance(const Run &run)
{
    Interaction &ui = *run.ui;
    WaitWindow wait(ui, QStringLiteral("Aguarde preparando o sistema..."));
    const TLogFile log(run.programDir);
    // Script files are applied on the server machine only, and never
    // deleted on a client.
    const bool pending = IsServerMachine(*run.config) && updatePending(run.programDir);
    try {
        const bool doneToday = DoneToday(run.db, run.now.date());
        if (!doneToday) {
            const QString lastError = HistoryCleaning::Run(
                run.db, ui, run.now.date(), HistoryCleaning::StoreScope::Maintenance,
                [&](const QString &step) { wait.show(step); }, run.elapsed ? run.elapsed : stopwatch());
            wait.show(cleaningOutcome(lastError), lastError.isEmpty());
        }
        QString previous;
        // A failure reading or syncing the version is shown but does not stop the run; previous
        // then stays empty.
        try {
            const QVariant version = Sql::scalar(run.db, QStringLiteral("select SIS_VERSBD from TPD_SISTEM"));
            previous = DatabaseScripts::SyncVersionKey(*run.config, version.isNull() ? QString() : version.toString());
        } catch (const VeskError &e) {
            ui.error(FailureLog::shown(e));
        }
        // previous is the config value from before the sync, which ApplyScriptFiles takes as its
        // base version.
        if (pending)
            DatabaseScripts::ApplyScriptFiles(run.db, run.programDir, *run.config, log, previous);
        DatabaseScripts::ApplyQueuedStatements(run.db, log);
        if (!doneToday) {
            wait.show(QStringLiteral("Compactando banco de dados"));
            try {
                // A failed compaction is dropped here; in the exit run it ends the run with an
                // error.
                compact(run.db, run.marker.isEmpty() ? markerFor(run.db) : run.marker);
            } catch (const VeskError &) {
                // A compaction that did not happen leaves the file as it was.
            }
        }
    } catch (const VeskError &e) {
        // Without a pending update, any failure ends the run without a message.
        if (!pending)
            return;
        ui.error(kUpdateFailed + FailureLog::shown(e));
        throw VeskError(QStringLiteral("Erro ao inicializar o banco"));
    }
}

void RunExitMaintenance(const Run &run)
{
    Interaction &ui = *run.ui;
    WaitWindow wait(ui, QStringLiteral("Aguarde, não desligue sua maquina"));
    try {
        const QString lastError = HistoryCleaning::Run(
            run.db, ui, run.now.date(), HistoryCleaning::StoreScope::Maintenance,
            [&](const QString &step) { wait.show(step); }, run.elapsed ? run.elapsed : stopwatch());
        wait.show(cleaningOutcome(lastError), lastError.isEmpty());
        wait.show(QStringLiteral("Otimizando sistema para próxima utilização"));
        // Unlike start-up, compaction runs every time here, and a failure becomes the thrown
        // error.
        compact(run.db, run.marker.isEmpty() ? markerFor(run.db) : run.marker);
    } catch (const VeskError &) {
        throw VeskError(QStringLiteral("Erro ao finalizar o banco"));
    }
}

void RunStartupMaintenance(TdmVesk &dm)
{
    // An empty marker and an empty elapsed make the run use markerFor and a fresh stopwatch.
    Run run{dm.connection(), dm.programDir(), &dm.config(), &dm.ui(), Clock::now(), QString(), {}};
    try {
        RunStartupMaintenance(run);
    } catch (const VeskError &e) {
        // The start goes on with the database as it is.
        dm.ui().error(FailureLog::shown(e));
    }
}

void RunExitMaintenance(TdmVesk &dm, const QString &marker)
{
    RunExitMaintenance(Run{dm.connection(), dm.programDir(), &dm.config(), &dm.ui(), Clock::now(),
                           marker, {}});
}

void compact(const QSqlDatabase &db, const QString &marker)
{
    // A server reclaims its space itself: it only refreshes the planner's
    // statistics, as a file does after being rewritten.
    if (Sql::onServer(db)) {
        // Only ANALYZE runs here; VACUUM is used only for a file database.
        Sql::exec(db, QStringLiteral("ANALYZE"));
        return;
    }
    QFile mark(marker);
    // A marker that cannot be created does not stop compaction; marked only prevents removing a
    // file this call did not create.
    const bool marked = mark.open(QIODevice::WriteOnly | QIODevice::Truncate);
    mark.close();
    try {
        Sql::exec(db, QStringLiteral("VACUUM"));
        Sql::exec(db, QStringLiteral("ANALYZE"));
    } catch (...) {
        // The marker is removed on failure too, and the error is rethrown for the caller to
        // handle.
        if (marked)
            QFile::remove(marker);
        throw;
    }
    if (marked)
        QFile::remove(marker);
}

} // namespace vesk::DatabaseMaintenance
