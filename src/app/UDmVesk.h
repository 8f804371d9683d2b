#pragma once

#include "common/FtpClient.h"
#include "common/IniFile.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseAddress.h"
#include "database/UGlobal.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

namespace vesk {

class Interaction;

/// The database check failed: the file is not a database of this system.
class EBaseInvalida : public VeskError {
public:
    using VeskError::VeskError;
};

/// A row of the shared store lists (`qryClient` and its variants).
struct StoreListRow {
    int CLI_IDENTI = 0;
    QString CLI_CODEXT;
    QString CLI_RAZSOC;
    double TITVEN = 0;
    double TITAVC = 0;
    int CPD_QTDPED = 0;
    QString CLI_DESCRI; // "code - name", or "TODOS" for the all-stores row
    // What the store pick list shows of the current store.
    QString CLI_CNPJ;
    QString CLI_ENDERE;
    QString CLI_BAIRRO;
    QString CLI_CIDADE;
    QString CLI_UNIFED;
    QString CLI_CEP;
    QString CLI_TELEFO;
    QString CLI_INSEST;
};

/// A store's credit position (`qryAtuCli`).
struct CreditRow {
    int CLI_IDENTI = 0;
    QString CLI_CODEXT;
    QString CLI_RAZSOC;
    QString CLIENTE;    // "code - name"
    double ACL_LIMCRE = 0;
    double ACL_CREUTI = 0;
    double ACL_TITVEN = 0;
    double ACL_TITAVC = 0;
    double ACL_SLDGRF = 0;
    QString ACL_ULTCOM;
    double CREDDISP = 0; // limit minus used
};

/// A unit of the distributor (`qryUnidad`).
struct UnitRow {
    int UNI_IDENTI = 0;
    QString UNI_CODEXT;
    QString UNI_DESCRI;
    QString UNI_DESRED;
    QString UNI_UNIFED;
    QString UNI_DESRED2; // "code - short name"
};

/// What the connection is built from: the configuration file and the
/// shipped settings.
struct ConnectionSettings {
    QString provider;
    QString dataSource; // the file, or the server's address without the password
    DatabaseAddress address;
    QString mode;
    QString password;
    bool exclusive = false;
};

/// The main data module: owns the one database connection and the settings
/// object for the whole run.
///
/// Construction runs the start-up sequence (configuration, exclusive opening
/// for maintenance, shared opening, database check, settings, start-up
/// corrections); destruction runs the exit sequence (growth check and
/// compaction). When start-up fails the error has been shown and isOpen()
/// is false.
class TdmVesk {
public:
    static constexpr const char *ConfigFileName = "ConfDb.ini";
    static constexpr const char *ConfigSection = "VESK";
    static constexpr const char *ConnectionName = "vesk-main";

    /// `programDir` is the installation's writable folder (DataFolder): it
    /// holds "ConfDb.ini" and, by default, the database and the data
    /// folder. The shipped "vesk.conf" is read from there when a copy lies
    /// there, else from where the program was installed.
    TdmVesk(const QString &programDir, Interaction &ui);
    ~TdmVesk();
    TdmVesk(const TdmVesk &) = delete;
    TdmVesk &operator=(const TdmVesk &) = delete;

    bool isOpen() const;
    QSqlDatabase &connection() { return m_db; }
    TGlobal &global() { return m_global; }
    IniFile &config() { return *m_config; }
    Interaction &ui() { return m_ui; }
    const QString &programDir() const { return m_programDir; }

    /// The connection's elements from the configuration file. The text form
    /// (for the send-and-receive module) carries the password: never log it.
    ConnectionSettings connectionSettings(bool exclusive) const;
    QString BuildConnectionString(bool exclusive) const;
    /// Where the database is: a file, or a database on a server.
    DatabaseAddress databaseAddress() const { return connectionSettings(false).address; }

    /// Fills TGlobal and reloads the shared lists.
    void LoadSettings();
    void reloadLists();

    /// Runs one statement inside a transaction (joining one already open);
    /// commits when `commit` is true. On failure rolls back, shows "Erro ao
    /// executar Commit para tabela " + `name`, and throws.
    int ExecuteInTransaction(const QString &name, const QString &sql, const QVariantList &values, bool commit);

    /// Logs on to an FTP server and off again; on failure shows "Falha ao
    /// conectar no servidor FTP. Verifique.".
    bool TestFtp(const QString &address, const QString &user, const QString &password);

    /// The key of "ConfDb.ini" by which an installation explicitly accepts
    /// an FTP server without TLS ("S"); any other value requires TLS.
    static constexpr const char *PlainFtpKey = "FtpSemTLS";
    bool allowsPlainFtp() const;
    /// An FTP address as people type it, with this installation's TLS rule.
    FtpTarget ftpTarget(const QString &address, const QString &user, const QString &password) const;

    /// Cuts at every separator, dropping empty parts.
    static QStringList SplitText(const QString &text, QChar separator);
    /// The database password the shipped "vesk.conf" gives ([database]
    /// Password): a copy in the installation's folder first, then the one
    /// installed with the program. SQLite ignores it, servers use it.
    static QString shippedDatabasePassword(const QString &programDir);

    /// Whether a run that started at `startMB` and ends at `currentMB`
    /// warrants compaction (growth of half or more).
    static bool grewEnoughToCompact(int startMB, int currentMB);
    /// File size in whole megabytes, rounded; 0 when missing.
    static int fileSizeMB(const QString &path);

    // Shared lists; the store lists start with the "TODOS" row.
    std::vector<StoreListRow> qryClient;
    std::vector<StoreListRow> qryClientTitulos;
    std::vector<StoreListRow> qryClientPrePedido;
    std::vector<CreditRow> qryAtuCli;
    std::vector<UnitRow> qryUnidad;
    /// `qryAtuCli2`: the credit position of one store.
    CreditRow creditOf(int storeId) const;

    /// How long start-up waits for another program's compaction before it
    /// takes the marker for stale; tests shorten it.
    static int compactionWaitLimitMs;
    /// Runs once the exclusive maintenance has let the file go and before
    /// the shared opening checks it: where another station may seize it.
    /// Tests stand that station there.
    static std::function<void()> afterMaintenance;

private:
    void startUp();
    void openExclusiveForMaintenance();
    void holdServerForMaintenance();
    void openShared();
    void openConnection(const ConnectionSettings &cs);
    void closeConnection();
    void checkDatabase();
    void waitForOtherCompaction() const;
    bool databaseHeldByAnother() const;
    void fixPendingOrders();
    void ensureFolders();
    void shutDown();
    void markConfigurationInvalid();
    QString compactionMarker() const;

    QString m_programDir;
    Interaction &m_ui;
    std::unique_ptr<IniFile> m_config;
    QString m_password;
    QSqlDatabase m_db;
    TGlobal m_global;
    bool m_started = false;
    std::unique_ptr<Sql::Transaction> m_pending;
};

} // namespace vesk
