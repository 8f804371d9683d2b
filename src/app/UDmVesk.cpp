#include "UDmVesk.h"

#include "DatabaseMaintenance.h"
#include "common/Clock.h"
#include "common/DataFolder.h"
#include "common/DbDateTime.h"
#include "common/FailureLog.h"
#include "common/FtpClient.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "database/DatabaseSchema.h"
#include "database/UVeskConst.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <cmath>

namespace vesk {

int TdmVesk::compactionWaitLimitMs = 10 * 60 * 1000;
std::function<void()> TdmVesk::afterMaintenance;

namespace {

const QString kCreateError = QStringLiteral("\r\nErro na criação do módulo de dados do VESK.\r\n\r\nErro: ");
const QString kExitError = QStringLiteral("\r\nErro na finalização do módulo de dados do VESK.\r\n\r\nErro: ");
const QString kInvalidBase = QStringLiteral(
    "A base de dados não é reconhecida como uma base valida, seu sistema será reconfigurado na próxima utilização");

const QString kInUse = QStringLiteral("O banco de dados está em uso por outra estação. ");
// Whether a statement failed because another connection holds the file
// (SQLite's primary result codes BUSY and LOCKED).
bool heldByAnother(const QSqlError &e)
{
    const int code = e.nativeErrorCode().toInt() & 0xFF;
    return code == 5 || code == 6;
}

// A marker older than this was left by a compaction that died.
constexpr qint64 kStaleMarkerSeconds = 30 * 60;

StoreListRow allStoresRow()
{
    StoreListRow r;
    r.CLI_IDENTI = 0;
    r.CLI_CODEXT = QStringLiteral("TODOS");
    r.CLI_RAZSOC = QStringLiteral(" TODOS");
    r.CLI_DESCRI = QStringLiteral("TODOS");
    return r;
}

const QString kStoreListSelect = QStringLiteral(
    "SELECT c.CLI_IDENTI, c.CLI_CODEXT, c.CLI_RAZSOC, "
    "       COALESCE(a.ACL_TITVEN, 0) AS TITVEN, COALESCE(a.ACL_TITAVC, 0) AS TITAVC, "
    "       COALESCE(p.CPD_QTDPED, 0) AS CPD_QTDPED, "
    "       c.CLI_CNPJ, c.CLI_ENDERE, c.CLI_BAIRRO, c.CLI_CIDADE, c.CLI_UNIFED, c.CLI_CEP, c.CLI_TELEFO, c.CLI_INSEST "
    "FROM TPD_CLIENT c "
    "LEFT JOIN TPD_ATUCLI a ON a.ACL_CLI_IDENTI = c.CLI_IDENTI "
    "LEFT JOIN TPD_CLIPED p ON p.CPD_CLI_IDENTI = c.CLI_IDENTI ");

std::vector<StoreListRow> loadStoreList(const QSqlDatabase &db, const QString &where, const QVariantList &values)
{
    std::vector<StoreListRow> rows{allStoresRow()};
    QSqlQuery q = Sql::exec(db, kStoreListSelect + where + QStringLiteral(" ORDER BY c.CLI_RAZSOC, c.CLI_CODEXT"), values);
    while (q.next()) {
        StoreListRow r;
        r.CLI_IDENTI = q.value(0).toInt();
        r.CLI_CODEXT = q.value(1).toString();
        r.CLI_RAZSOC = q.value(2).toString();
        r.TITVEN = q.value(3).toDouble();
        r.TITAVC = q.value(4).toDouble();
        r.CPD_QTDPED = q.value(5).toInt();
        r.CLI_DESCRI = r.CLI_IDENTI == 0 ? QStringLiteral("TODOS") : r.CLI_CODEXT + QStringLiteral(" - ") + r.CLI_RAZSOC;
        r.CLI_CNPJ = q.value(6).toString();
        r.CLI_ENDERE = q.value(7).toString();
        r.CLI_BAIRRO = q.value(8).toString();
        r.CLI_CIDADE = q.value(9).toString();
        r.CLI_UNIFED = q.value(10).toString();
        r.CLI_CEP = q.value(11).toString();
        r.CLI_TELEFO = q.value(12).toString();
        r.CLI_INSEST = q.value(13).toString();
        rows.push_back(r);
    }
    return rows;
}

// A kit is current when today lies within its validity and it is meant for
// this installation type; types "4" and "5" are served by kits of type "2".
// A validity bound of NULL or 0 is open.
const QString kCurrentKit = QStringLiteral(
    "(COALESCE(substr(CAST(k.KCB_DATINI AS TEXT), 1, 10), '') IN ('', '0') OR substr(CAST(k.KCB_DATINI AS TEXT), 1, 10) <= ?) "
    "AND (COALESCE(substr(CAST(k.KCB_DATFIM AS TEXT), 1, 10), '') IN ('', '0') OR substr(CAST(k.KCB_DATFIM AS TEXT), 1, 10) >= ?) "
    "AND (k.KCB_TIPUSU = '0' OR k.KCB_TIPUSU = ?)");

QString kitInstallType(const QString &installType)
{
    return (installType == QLatin1String("4") || installType == QLatin1String("5")) ? QStringLiteral("2")
                                                                                   : installType;
}

CreditRow readCredit(const QSqlQuery &q)
{
    CreditRow r;
    r.CLI_IDENTI = q.value(0).toInt();
    r.CLI_CODEXT = q.value(1).toString();
    r.CLI_RAZSOC = q.value(2).toString();
    r.CLIENTE = r.CLI_CODEXT + QStringLiteral(" - ") + r.CLI_RAZSOC;
    r.ACL_LIMCRE = q.value(3).toDouble();
    r.ACL_CREUTI = q.value(4).toDouble();
    r.ACL_TITVEN = q.value(5).toDouble();
    r.ACL_TITAVC = q.value(6).toDouble();
    r.ACL_SLDGRF = q.value(7).toDouble();
    r.ACL_ULTCOM = q.value(8).toString();
    r.CREDDISP = r.ACL_LIMCRE - r.ACL_CREUTI;
    return r;
}

const QString kCreditSelect = QStringLiteral(
    "SELECT c.CLI_IDENTI, c.CLI_CODEXT, c.CLI_RAZSOC, a.ACL_LIMCRE, a.ACL_CREUTI, a.ACL_TITVEN, "
    "       a.ACL_TITAVC, a.ACL_SLDGRF, a.ACL_ULTCOM "
    "FROM TPD_ATUCLI a JOIN TPD_CLIENT c ON c.CLI_IDENTI = a.ACL_CLI_IDENTI ");

} // namespace

TdmVesk::TdmVesk(const QString &programDir, Interaction &ui)
    : m_programDir(QDir(programDir.isEmpty() ? QDir::currentPath() : programDir).absolutePath()), m_ui(ui)
{
    startUp();
}

TdmVesk::~TdmVesk()
{
    shutDown();
    const QString name = m_db.connectionName();
    m_db = QSqlDatabase();
    if (!name.isEmpty())
        QSqlDatabase::removeDatabase(name);
}

bool TdmVesk::isOpen() const
{
    return m_db.isValid() && m_db.isOpen();
}

ConnectionSettings TdmVesk::connectionSettings(bool exclusive) const
{
    ConnectionSettings cs;
    const QString section = QString::fromLatin1(ConfigSection);
    cs.provider = m_config->value(section, QStringLiteral("Provider"), QStringLiteral("QSQLITE"));
    cs.address = DatabaseAddress::fromConfig(*m_config, section,
                                             QDir(m_programDir).filePath(UVeskConst::DefaultDatabaseName), m_password);
    cs.dataSource = cs.address.onServer() ? cs.address.toText() : cs.address.file;
    cs.mode = m_config->value(section, QStringLiteral("Mode"), QStringLiteral("ReadWrite"));
    cs.password = cs.address.password;
    cs.exclusive = exclusive;
    return cs;
}

QString TdmVesk::BuildConnectionString(bool exclusive) const
{
    const ConnectionSettings cs = connectionSettings(exclusive);
    QString s = QStringLiteral("Provider=") + cs.provider + u';';
    s += QStringLiteral("Data Source=") + cs.dataSource + u';';
    s += QStringLiteral("Mode=") + (exclusive ? QStringLiteral("Share Exclusive") : cs.mode) + u';';
    if (!exclusive)
        s += QStringLiteral("Persist Security Info=False;");
    s += QStringLiteral("Database Password=") + cs.password + u';';
    return s;
}

QString TdmVesk::shippedDatabasePassword(const QString &programDir)
{
    const QString conf = QStringLiteral("vesk.conf");
    const QString shipped = DataFolder::firstExisting(
        QStringList{QDir(programDir).filePath(conf)} + DataFolder::configurationCandidates(DataFolder::installedFilesFolder(), conf));
    return IniFile(shipped).value(QStringLiteral("database"), QStringLiteral("Password"));
}

void TdmVesk::startUp()
{
    m_config = std::make_unique<IniFile>(QDir(m_programDir).filePath(QString::fromLatin1(ConfigFileName)));
    // The database password ships in the program's configuration, not in
    // the code.
    m_password = shippedDatabasePassword(m_programDir);

    try {
        waitForOtherCompaction();
        openExclusiveForMaintenance();
        closeConnection();
    } catch (const VeskError &e) {
        closeConnection();
        m_ui.error(kCreateError + FailureLog::shown(e));
        return;
    }
    if (afterMaintenance)
        afterMaintenance();

    try {
        openShared();
        checkDatabase();
    } catch (const EBaseInvalida &e) {
        closeConnection();
        markConfigurationInvalid();
        m_ui.warning(kInvalidBase);
        m_ui.error(FailureLog::shown(e));
        return;
    } catch (const VeskError &e) {
        closeConnection();
        m_ui.error(FailureLog::shown(e));
        return;
    }
    m_started = true;

    try {
        LoadSettings();
    } catch (const VeskError &e) {
        // The connection stays open; logon goes on with what was read.
        m_ui.error(FailureLog::shown(e));
        return;
    }
    m_global.StartSizeMB = fileSizeMB(m_global.DatabaseFile);
    if (UVeskConst::FixPendingAtStart == QLatin1String("S"))
        fixPendingOrders();
    ensureFolders();
}

void TdmVesk::openConnection(const ConnectionSettings &cs)
{
    closeConnection();
    if (cs.address.onServer()) {
        const QString name = QString::fromLatin1(ConnectionName) + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces);
        m_db = cs.address.open(name, cs.exclusive ? 2000 : 5000);
        return;
    }
    // An installation pointed at a file that is not there must not get a
    // new, empty database behind its back.
    if (!QFileInfo::exists(cs.dataSource))
        throw VeskError(QStringLiteral("Banco de dados não encontrado: %1").arg(cs.dataSource));

    const QString name = QString::fromLatin1(ConnectionName) + u'-' + QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    m_db.setDatabaseName(cs.dataSource);
    m_db.setPassword(cs.password);
    QStringList options{cs.exclusive ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000") : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000")};
    if (!cs.exclusive && cs.mode.compare(QStringLiteral("Read"), Qt::CaseInsensitive) == 0)
        options << QStringLiteral("QSQLITE_OPEN_READONLY");
    m_db.setConnectOptions(options.join(u';'));
    if (!m_db.open())
        throw VeskError(m_db.lastError().text());
    Sql::exec(m_db, QStringLiteral("PRAGMA foreign_keys = OFF"));
}

void TdmVesk::closeConnection()
{
    m_pending.reset();
    if (!m_db.isValid())
        return;
    const QString name = m_db.connectionName();
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(name);
}

// On a server the maintenance holds the start-up lock, so that two stations
// starting together do not both run it, and the writers' lock for its
// session, so that no station writes while it runs. Stations that are
// running only read meanwhile, as they would wait on a file.
void TdmVesk::holdServerForMaintenance()
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        const bool held = Sql::scalar(m_db, QStringLiteral("SELECT pg_try_advisory_lock(%1) AND pg_try_advisory_lock(%2)")
                                                .arg(Sql::MaintenanceLock)
                                                .arg(Sql::WriterLock))
                              .toBool();
        if (held)
            return;
        Sql::exec(m_db, QStringLiteral("SELECT pg_advisory_unlock_all()"));
        if (waited.elapsed() >= 2000)
            throw VeskError(kInUse);
        QThread::msleep(100);
    }
}

void TdmVesk::openExclusiveForMaintenance()
{
    openConnection(connectionSettings(true));
    if (Sql::onServer(m_db)) {
        holdServerForMaintenance();
        DatabaseMaintenance::RunStartupMaintenance(*this);
        return;
    }
    // Exclusive locking mode keeps the write lock after the first write
    // transaction until the connection closes: no other installation can
    // read or write while maintenance runs.
    Sql::exec(m_db, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
    {
        // A lock held elsewhere is reported as the database in use; a file
        // that is no database, in the engine's own words.
        Sql::Transaction exclusive(m_db, Sql::Transaction::Mode::Exclusive);
        exclusive.commit();
    }
    // A file damaged in the middle opens and answers the first queries: it
    // is found here, while nobody else holds it, before anything writes.
    const QString found = DatabaseSchema::damage(m_db);
    if (!found.isEmpty())
        throw VeskError(DatabaseSchema::damageMessage(found));
    DatabaseMaintenance::RunStartupMaintenance(*this);
}

void TdmVesk::openShared()
{
    openConnection(connectionSettings(false));
}

void TdmVesk::checkDatabase()
{
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("SELECT COUNT(*) FROM TPD_SISTEM"))) {
        const QString message = q.lastError().text();
        // A file another installation holds busy is not a foreign one: it
        // must not cost the installation its configuration.
        if (heldByAnother(q.lastError()))
            throw VeskError(kInUse + message);
        throw EBaseInvalida(message);
    }
    if (!DatabaseSchema::hasApplicationId(m_db))
        throw EBaseInvalida(QStringLiteral("O arquivo não é um banco de dados do Vesk."));
    // A database of this system in another version is refused, not taken
    // for a foreign file: the installation keeps its configuration.
    DatabaseSchema::checkVersion(m_db);
}

void TdmVesk::markConfigurationInvalid()
{
    // Kept aside rather than deleted: the next start configures anew, and
    // a technician can still see what the installation pointed at.
    const QString path = m_config->path();
    if (!QFile::exists(path))
        return;
    const QString aside = path + QStringLiteral(".invalida-")
                          + Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"));
    QFile::rename(path, aside);
    m_config->reload();
}

QString TdmVesk::compactionMarker() const
{
    const QFileInfo db(connectionSettings(false).dataSource);
    return db.absoluteDir().filePath(UVeskConst::CompactionMarkerName());
}

bool TdmVesk::databaseHeldByAnother() const
{
    const QString file = connectionSettings(false).dataSource;
    if (!QFileInfo::exists(file))
        return false;
    const QString name = QString::fromLatin1(ConnectionName) + QStringLiteral("-probe-")
                         + QUuid::createUuid().toString(QUuid::WithoutBraces);
    bool held = false;
    {
        QSqlDatabase probe = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        probe.setDatabaseName(file);
        probe.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
        if (probe.open()) {
            QSqlQuery q(probe);
            held = !q.exec(QStringLiteral("BEGIN IMMEDIATE")) && heldByAnother(q.lastError());
            if (!held)
                q.exec(QStringLiteral("ROLLBACK"));
        }
        probe.close();
    }
    QSqlDatabase::removeDatabase(name);
    return held;
}

void TdmVesk::waitForOtherCompaction() const
{
    // A server database is never compacted by a station.
    if (connectionSettings(false).address.onServer())
        return;
    const QString marker = compactionMarker();
    QElapsedTimer waited;
    waited.start();
    while (QFileInfo::exists(marker)) {
        // The marker's age is read against the system's time, which stamped
        // the file, not against the program's clock.
        const QDateTime touched = QFileInfo(marker).lastModified();
        if (touched.secsTo(QDateTime::currentDateTime()) > kStaleMarkerSeconds)
            return;
        // A compaction holds the database from its first step to its last:
        // a marker on a database nobody holds was left by one that died.
        if (!databaseHeldByAnother())
            return;
        if (waited.elapsed() >= compactionWaitLimitMs)
            return;
        QThread::msleep(250);
    }
}

void TdmVesk::LoadSettings()
{
    const QString section = QString::fromLatin1(ConfigSection);
    // A blank data folder is the program's folder too: a relative one would
    // follow whatever folder the program was started from.
    const QString dataDir = m_config->value(section, QStringLiteral("PathServer")).trimmed();
    m_global.setDataDir(dataDir.isEmpty() ? m_programDir : dataDir);
    m_global.DatabaseFile = connectionSettings(false).dataSource;
    m_global.DatabaseDescription = connectionSettings(false).address.describe();
    m_global.load(m_db, m_ui);
    reloadLists();
}

void TdmVesk::reloadLists()
{
    qryClient = loadStoreList(m_db, QString(), {});
    qryClientTitulos = loadStoreList(m_db,
        QStringLiteral("WHERE c.CLI_IDENTI > 0 AND COALESCE(a.ACL_TITVEN, 0) > 0 OR COALESCE(a.ACL_TITAVC, 0) > 0"), {});

    const QString today = DbDateTime::todayText();
    const QString kitType = kitInstallType(m_global.InstallType);
    const bool anyGlobalKit = Sql::scalar(m_db,
        QStringLiteral("SELECT COUNT(*) FROM TPD_KITCAB k WHERE k.KCB_GLOBAL = 'S' AND ") + kCurrentKit,
        {today, today, kitType}).toInt() > 0;
    if (anyGlobalKit) {
        qryClientPrePedido = qryClient;
    } else {
        qryClientPrePedido = loadStoreList(m_db,
            QStringLiteral("WHERE EXISTS (SELECT 1 FROM TPD_KITCLI kc JOIN TPD_KITCAB k ON k.KCB_IDENTI = kc.KCL_KCB_IDENTI "
                           "WHERE kc.KCL_CLI_IDENTI = c.CLI_IDENTI AND k.KCB_GLOBAL = 'N' AND ")
                + kCurrentKit + u')',
            {today, today, kitType});
    }

    qryAtuCli.clear();
    QSqlQuery credit = Sql::exec(m_db, kCreditSelect + QStringLiteral("ORDER BY c.CLI_IDENTI"));
    while (credit.next())
        qryAtuCli.push_back(readCredit(credit));

    qryUnidad.clear();
    QSqlQuery units = Sql::exec(m_db, QStringLiteral(
        "SELECT UNI_IDENTI, UNI_CODEXT, UNI_DESCRI, UNI_DESRED, UNI_UNIFED FROM TPD_UNIDAD ORDER BY UNI_CODEXT"));
    while (units.next()) {
        UnitRow u;
        u.UNI_IDENTI = units.value(0).toInt();
        u.UNI_CODEXT = units.value(1).toString();
        u.UNI_DESCRI = units.value(2).toString();
        u.UNI_DESRED = units.value(3).toString();
        u.UNI_UNIFED = units.value(4).toString();
        u.UNI_DESRED2 = u.UNI_CODEXT + QStringLiteral(" - ") + u.UNI_DESRED;
        qryUnidad.push_back(u);
    }
}

CreditRow TdmVesk::creditOf(int storeId) const
{
    QSqlQuery q = Sql::exec(m_db, kCreditSelect + QStringLiteral("WHERE c.CLI_IDENTI = ?"), {storeId});
    return q.next() ? readCredit(q) : CreditRow{};
}

void TdmVesk::fixPendingOrders()
{
    // Orders closed on an earlier day but never sent go back to typing, so
    // the buyer reviews them; orders closed today stay closed, even when
    // they were started on an earlier day. A closed order without its
    // closing date counts from its start.
    try {
        Sql::exec(m_db, QStringLiteral(
            "UPDATE TPD_PEDIDO SET PED_STATUS = '0', PED_DATFIM = NULL "
            "WHERE PED_STATUS = '2' AND substr(CAST(COALESCE(PED_DATFIM, PED_DATINI) AS TEXT), 1, 10) < ?"), {DbDateTime::todayText()});
    } catch (const VeskError &) {
    }
}

void TdmVesk::ensureFolders()
{
    const auto ensure = [this](const char *column, const QString &defaultName) {
        try {
            const QString col = QString::fromLatin1(column);
            const QString dir = Sql::scalar(m_db, QStringLiteral("SELECT %1 FROM TPD_SISTEM").arg(col)).toString().trimmed();
            if (!dir.isEmpty()) {
                if (!QFileInfo(dir).isDir())
                    QDir().mkpath(dir);
                return;
            }
            const QString made = m_global.DataDir + defaultName + u'/';
            QDir().mkpath(made);
            Sql::exec(m_db, QStringLiteral("UPDATE TPD_SISTEM SET %1 = ?").arg(col), {made});
        } catch (const VeskError &) {
        }
    };
    ensure("SIS_DIRIMP", QStringLiteral("Pedidos"));
    ensure("SIS_DIREXP", QStringLiteral("Retornos"));
}

int TdmVesk::ExecuteInTransaction(const QString &name, const QString &sql, const QVariantList &values, bool commit)
{
    // A caller deleting related rows passes commit = false for all but the
    // last statement; the transaction stays open between calls.
    try {
        if (!m_pending)
            m_pending = std::make_unique<Sql::Transaction>(m_db);
        const int rows = Sql::execCount(m_db, sql, values);
        if (commit) {
            m_pending->commit();
            m_pending.reset();
        }
        return rows;
    } catch (const VeskError &) {
        m_pending.reset(); // rolls back
        m_ui.error(QStringLiteral("Erro ao executar Commit para tabela ") + name);
        throw;
    }
}

bool TdmVesk::allowsPlainFtp() const
{
    return m_config && m_config->value(QString::fromLatin1(ConfigSection), QString::fromLatin1(PlainFtpKey))
                               .trimmed()
                               .compare(QLatin1String("S"), Qt::CaseInsensitive)
        == 0;
}

FtpTarget TdmVesk::ftpTarget(const QString &address, const QString &user, const QString &password) const
{
    FtpTarget target = FtpClient::parseAddress(address, user, password);
    target.allowPlain = allowsPlainFtp();
    return target;
}

bool TdmVesk::TestFtp(const QString &address, const QString &user, const QString &password)
{
    FtpClient client(ftpTarget(address, user, password), 10);
    const bool ok = client.testConnection();
    if (!ok)
        m_ui.error(QStringLiteral("Falha ao conectar no servidor FTP. Verifique."), QStringLiteral("Teste de conexão"));
    return ok;
}

QStringList TdmVesk::SplitText(const QString &text, QChar separator)
{
    return text.split(separator, Qt::SkipEmptyParts);
}

bool TdmVesk::grewEnoughToCompact(int startMB, int currentMB)
{
    if (startMB <= 0 || currentMB <= 0 || startMB >= currentMB)
        return false;
    return (currentMB - startMB) * 100.0 / startMB >= 50.0;
}

int TdmVesk::fileSizeMB(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return 0;
    return static_cast<int>(std::llround(static_cast<double>(info.size()) / 1048576.0));
}

void TdmVesk::shutDown()
{
    if (!m_started) {
        closeConnection();
        return;
    }
    qryClient.clear();
    qryClientTitulos.clear();
    qryClientPrePedido.clear();
    qryAtuCli.clear();
    qryUnidad.clear();

    const int start = m_global.StartSizeMB == 0 ? 1 : m_global.StartSizeMB;
    const int current = fileSizeMB(m_global.DatabaseFile);
    // The server reclaims its own space: only a file is compacted.
    if (!Sql::onServer(m_db) && grewEnoughToCompact(start, current)) {
        try {
            closeConnection();
            openConnection(connectionSettings(true));
            Sql::exec(m_db, QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
            DatabaseMaintenance::RunExitMaintenance(*this, compactionMarker());
        } catch (const VeskError &e) {
            m_ui.error(kExitError + FailureLog::shown(e));
        }
    }
    closeConnection();
    m_started = false;
}

} // namespace vesk
