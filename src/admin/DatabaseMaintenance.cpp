/*
 * Runs the maintenance that needs the exclusive connection, behind a waiting window, and compacts
 * the database with VACUUM. Both entry points keep a WaitWindow alive for their whole body and
 * turn a VeskError into a shown error, so a maintenance failure never reaches the caller. compact
 * creates the marker file before VACUUM and removes it whether VACUUM succeeds or throws.
 */
#include "DatabaseMaintenance.h"

#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "shell/UDmVesk.h"

#include <QFile>

namespace vesk::DatabaseMaintenance {

namespace {

// Shows the waiting window for the life of the object.
class WaitWindow {
public:
    explicit WaitWindow(Interaction &ui) : m_ui(ui) { m_ui.progress(QStringLiteral("Aguarde...."), 0, 0); }
    ~WaitWindow() { m_ui.progress(QString(), 1, 1); }

private:
    Interaction &m_ui;
};

} // namespace

void RunStartupMaintenance(TdmVesk &dm)
{
    WaitWindow wait(dm.ui());
    try {
        // Database scripts and repairs run here.
    } catch (const VeskError &e) {
        dm.ui().error(e.message());
    }
}

void RunExitMaintenance(TdmVesk &dm, const QString &marker)
{
    WaitWindow wait(dm.ui());
    try {
        compact(dm.connection(), marker);
    } catch (const VeskError &e) {
        dm.ui().error(e.message());
    }
}

void compact(const QSqlDatabase &db, const QString &marker)
{
    QFile mark(marker);
    const bool marked = mark.open(QIODevice::WriteOnly | QIODevice::Truncate);
    mark.close();
    try {
        Sql::exec(db, QStringLiteral("VACUUM"));
    } catch (...) {
        // The marker is removed only when this call created it, so a file it could not open is
        // left alone.
        if (marked)
            QFile::remove(marker);
        throw;
    }
    if (marked)
        QFile::remove(marker);
}

} // namespace vesk::DatabaseMaintenance
