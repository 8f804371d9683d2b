#include "ReferenceSnapshot.h"

#include "common/Clock.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseAddress.h"

#include <QFileInfo>
#include <QSqlError>

#include <atomic>
#include <chrono>

#include <malloc.h>

namespace vesk {

std::function<void()> ReferenceSnapshot::beforeBackgroundRead;

namespace {

const QString &waitText()
{
    static const QString text = QStringLiteral("Por favor aguarde, preparando o sistema...");
    return text;
}

// How to open another connection to the database of `db`.
struct ConnectionRecipe {
    QString driver;
    QString database;
    QString host;
    int port = -1;
    QString user;
    QString password;
    QString options;
};

ConnectionRecipe recipeOf(const QSqlDatabase &db)
{
    return {db.driverName(), db.databaseName(), db.hostName(), db.port(), db.userName(), db.password(),
            db.connectOptions()};
}

// Reading the tables leaves as much memory again free behind the snapshot
// (a server's driver holds each table's whole result while it is read);
// the C library keeps such memory for the process unless told to give it
// back, and the program would show it as its own for its whole run.
void returnFreedMemory()
{
    malloc_trim(0);
}

// The tables, read on the calling (worker) thread through a connection of
// its own that only reads, in one read transaction so that every table is
// as one moment left it.
std::shared_ptr<const ReferenceData> readOnOwnConnection(const ConnectionRecipe &recipe, const QString &companyConfig,
                                                         const QDateTime &loadedAt)
{
    static std::atomic<int> serial{0};
    const QString name = QStringLiteral("vesk-snapshot-%1").arg(++serial);
    const bool server = recipe.driver == QLatin1String("QPSQL");
    std::shared_ptr<const ReferenceData> data;
    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(recipe.driver, name);
        db.setDatabaseName(recipe.database);
        if (server) {
            db.setHostName(recipe.host);
            db.setPort(recipe.port);
            db.setUserName(recipe.user);
            db.setPassword(recipe.password);
            db.setConnectOptions(recipe.options);
        } else {
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        }
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            try {
                // A read transaction, never a writer.
                if (server)
                    DatabaseAddress::switchOffCompiling(db);
                Sql::exec(db, server ? QStringLiteral("BEGIN TRANSACTION ISOLATION LEVEL REPEATABLE READ READ ONLY")
                                     : QStringLiteral("BEGIN DEFERRED"));
                data = ReferenceData::Read(db, companyConfig, loadedAt);
                Sql::exec(db, QStringLiteral("COMMIT"));
            } catch (const VeskError &e) {
                failure = e.message();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!data)
        throw VeskError(failure);
    returnFreedMemory();
    return data;
}

bool openableElsewhere(const QSqlDatabase &db)
{
    if (db.driverName() == QLatin1String("QPSQL"))
        return db.isOpen();
    const QString file = db.databaseName();
    return db.driverName() == QLatin1String("QSQLITE") && !file.isEmpty() && !file.startsWith(u':')
        && !file.startsWith(QLatin1String("file:")) && QFileInfo(file).isFile();
}

void updateFilterMarks(const QSqlDatabase &db, Interaction &ui)
{
    // A failure is shown and loading goes on with the marks as they are.
    try {
        ReferenceData::UpdateFilterMarks(db);
    } catch (const VeskError &e) {
        ui.error(e.message());
    }
}

} // namespace

ReferenceSnapshot::ReferenceSnapshot(Interaction &ui, QSqlDatabase db, const QString &companyConfig)
    : m_ui(ui), m_db(std::move(db)), m_companyConfig(companyConfig)
{
}

ReferenceSnapshot::~ReferenceSnapshot()
{
    // The worker reads nothing of this object; its result is dropped.
    if (m_pending.valid())
        m_pending.wait();
}

void ReferenceSnapshot::load()
{
    loadNow();
}

void ReferenceSnapshot::loadNow() const
{
    if (m_pending.valid())
        m_pending.wait();
    m_pending = {};
    updateFilterMarks(m_db, m_ui);
    m_current = ReferenceData::Read(m_db, m_companyConfig, Clock::now());
    returnFreedMemory();
}

void ReferenceSnapshot::loadInBackground()
{
    if (!openableElsewhere(m_db)) {
        load();
        return;
    }
    if (m_pending.valid())
        m_pending.wait();
    updateFilterMarks(m_db, m_ui);
    m_pending = std::async(std::launch::async,
                           [recipe = recipeOf(m_db), config = m_companyConfig, stamp = Clock::now(),
                            hook = beforeBackgroundRead] {
                               if (hook)
                                   hook();
                               return readOnOwnConnection(recipe, config, stamp);
                           });
}

bool ReferenceSnapshot::ready() const
{
    if (m_pending.valid())
        return m_pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    return bool(m_current);
}

void ReferenceSnapshot::finishPending() const
{
    using namespace std::chrono_literals;
    if (m_pending.wait_for(0s) != std::future_status::ready) {
        // The progress window only repaints: no event is handled while
        // the engine waits, whatever transaction is open.
        m_ui.progress(waitText(), 0, 0);
        while (m_pending.wait_for(100ms) != std::future_status::ready)
            m_ui.progress(waitText(), 0, 0);
        m_ui.progress(waitText(), 1, 1);
    }
    auto pending = std::move(m_pending);
    m_pending = {};
    m_current = pending.get(); // a failed read throws here, on the engine's thread
}

const std::shared_ptr<const ReferenceData> &ReferenceSnapshot::get() const
{
    if (m_pending.valid())
        finishPending();
    if (!m_current)
        loadNow();
    return m_current;
}

} // namespace vesk
