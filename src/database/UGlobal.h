#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace vesk {

class Interaction;

/// The one settings object of a run: the installation settings row, the
/// named parameters the program needs, the folders derived from the data
/// folder, the logged-on user and a few working flags. Everything else reads
/// settings from here, not from the tables.
class TGlobal {
public:
    // Settings row and parameters.
    int HistoryDays = -1;
    int MaxItems = 990;
    bool SplitInactive = false;
    bool SplitSpecial = false;
    bool SplitSuppliers = false;
    bool SendOnClose = false;
    bool ShowInactive = false;
    QDateTime DataValidUntil;
    int SearchDelayMs = 200;
    QString InstallType;
    QString CompanyConfig = QStringLiteral("0");
    QString QtyBlockMode;

    // Folders; each ends with a separator.
    QString DataDir;
    QString CacheDir;
    QString ImageDir;
    QString MarketingDir;
    QString DatabaseFile;
    /// The engine and where the database is, as "Sobre" and the information
    /// panel show it (never the password).
    QString DatabaseDescription;
    int StartSizeMB = 0;

    // The logged-on user.
    int UserId = 0;
    QString UserType;
    QString UserName;

    // Working flags that single screens set and clear.
    bool OrderClosedFromScreen = false;
    bool OrderReloading = false;
    bool KitScreenOpen = false;
    bool HeaderChanged = false;

    /// Sets the data folder (adding the final separator) and the folders
    /// below it, creating those that are missing; failures are ignored.
    void setDataDir(const QString &dataDir);

    /// Fills the object in its fixed order: the settings row, the company's
    /// configuration code, the quantity-blocking mode, the search delay.
    /// A settings row that cannot be read throws VeskError("Não foi possivel
    /// ler as conf. do sistema\n..."), leaving later fields at their defaults.
    void load(const QSqlDatabase &db, Interaction &ui);

    /// Refreshes what the settings screen may change without a restart.
    void refreshFromSystemRow(const QSqlDatabase &db);

    /// Whether the data is still within its validity.
    bool isDataUpToDate(const QDateTime &now) const;
    /// As of the clock's now.
    bool isDataUpToDate() const;

    /// `DPA_PARCH1` of a named parameter's row; empty when missing.
    static QString ReadParameter(const QSqlDatabase &db, const QString &group);

private:
    void readSystemRow(const QSqlDatabase &db);
    void readCompanyConfig(const QSqlDatabase &db, Interaction &ui);
    void readQtyBlockMode(const QSqlDatabase &db);
    void readSearchDelay(const QSqlDatabase &db);
};

} // namespace vesk
