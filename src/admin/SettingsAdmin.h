#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <optional>
#include <vector>

namespace vesk {

/// The settings row as the settings screen edits it.
struct SystemSettings {
    bool exists = false;
    QString SIS_DIRIMP;
    QString SIS_DIREXP;
    int SIS_HISTOR = 0;
    QString TIPUSU; // the name of the installation type
    QString SIS_EMPRES;
    QString SIS_QBRPSI = QStringLiteral("N");
    QString SIS_QBINAT = QStringLiteral("N");
    QString SIS_QBRFOR = QStringLiteral("N");
    QString SIS_ENVFEC = QStringLiteral("N");
    QString SIS_WSURL1;
    QString SIS_WSURL2;
    QString SIS_CODACE;
    QString SIS_SENACE;
    QString SIS_FTP;
    QString SIS_FTPUSR;
    QString SIS_FTPPAS;
};

/// A store installed here (`TPD_CONTRO`); only its reference code is edited.
struct InstalledStore {
    QString CTR_CODCLI;
    QString CTR_CGCCLI;
    QString CTR_NOMCLI;
    QString CTR_CODREF;
};

/// The settings screen's data: the settings row, the installed stores and
/// the full reinstallation.
namespace SettingsAdmin {

/// Which field a refused save points at.
enum class Field { History, Server, User, Password, StoreCode };

struct Problem {
    Field field;
    QString message;
};

SystemSettings Load(const QSqlDatabase &db);
/// A folder as it is stored: trimmed, ending with the separator.
QString folder(const QString &typed);
/// The first rule the row breaks, in the screen's order.
std::optional<Problem> Check(const SystemSettings &s);
/// Checks and saves (the folders normalised); the row is created when
/// missing. Throws VeskError on a database error.
std::optional<Problem> Save(const QSqlDatabase &db, SystemSettings &s, const QDateTime &now);

std::vector<InstalledStore> Stores(const QSqlDatabase &db);
/// Saves a store's reference code; a row without code is refused.
std::optional<Problem> SaveStore(const QSqlDatabase &db, const InstalledStore &store, const QDateTime &now);

/// Forgets what was loaded from the distributor (import controls, stores)
/// and marks the data as never updated, in one transaction, so the next
/// send and receive loads everything again. Throws VeskError.
void Reinstall(const QSqlDatabase &db);

} // namespace SettingsAdmin
} // namespace vesk
