/*
 * Decides whether a first start is needed and sets up the data in one of four ways: a new empty
 * database, a demonstration database made by the batch program, an existing file recorded as
 * DataSource, or a server recorded in the configuration. New databases are built under the target
 * name plus ".criando" and renamed into place only when complete. preparedTarget must run before
 * building: it creates the data folder, refuses an existing target and clears a leftover part. The
 * existing-file and server choices are opened and checked before any key is written, and every
 * failure is thrown as VeskError.
 */
#include "FirstStart.h"

#include "UDmVesk.h"
#include "common/DataFolder.h"
#include "common/IniFile.h"
#include "common/VeskError.h"
#include "database/DatabaseAddress.h"
#include "database/DatabaseSchema.h"
#include "database/OwnConnection.h"
#include "database/UVeskConst.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>

namespace vesk::FirstStart {

namespace {

QString configFile(const QString &home)
{
    return QDir(home).filePath(QString::fromLatin1(TdmVesk::ConfigFileName));
}

bool configuredServer(const QString &home)
{
    return IniFile(configFile(home))
               .value(QString::fromLatin1(TdmVesk::ConfigSection), QStringLiteral("Provider"))
               .trimmed()
               .compare(QLatin1String(DatabaseAddress::ServerProvider), Qt::CaseInsensitive)
        == 0;
}

QString configuredSource(const QString &home)
{
    return IniFile(configFile(home))
        .value(QString::fromLatin1(TdmVesk::ConfigSection), QStringLiteral("DataSource"))
        .trimmed();
}

// A database is made under a name of its own and renamed when complete, so
// that a start that died half-way leaves no half-made "VeskData.db".
QString partName(const QString &target)
{
    return target + QStringLiteral(".criando");
}

void removePart(const QString &part)
{
    QFile::remove(part);
    // The "-journal" companion goes too, so no stale journal is left beside a later file of the
    // same name.
    QFile::remove(part + QStringLiteral("-journal"));
}

void moveIntoPlace(const QString &part, const QString &target)
{
    // The target may have appeared since preparedTarget checked; the part is then discarded rather
    // than overwriting it.
    if (QFileInfo::exists(target)) {
        removePart(part);
        throw VeskError(QStringLiteral("O arquivo já existe: %1").arg(target));
    }
    // On failure the part is removed as well, so no half-finished file stays behind.
    if (!QFile::rename(part, target)) {
        removePart(part);
        throw VeskError(QStringLiteral("Não foi possível criar o banco de dados %1").arg(target));
    }
}

QString preparedTarget(const QString &home)
{
    if (!QDir().mkpath(home))
        throw VeskError(QStringLiteral("Não foi possível criar a pasta de dados %1").arg(home));
    const QString target = QDir(home).filePath(UVeskConst::DefaultDatabaseName);
    if (QFileInfo::exists(target))
        throw VeskError(QStringLiteral("O arquivo já existe: %1").arg(target));
    // A part left by a start that died half-way is cleared before building anew.
    removePart(partName(target));
    return target;
}

} // namespace

QString databaseFile(const QString &home)
{
    const QString source = configuredSource(home);
    // An empty DataSource means the default file in the data folder; otherwise the configured path
    // is used as written.
    return source.isEmpty() ? QDir(home).filePath(UVeskConst::DefaultDatabaseName) : source;
}

bool needed(const QString &home)
{
    // Needed only when all three fail: no server provider, no DataSource and no default file. A
    // DataSource naming a missing file therefore asks for no first start.
    return !configuredServer(home) && configuredSource(home).isEmpty()
           && !QFileInfo::exists(QDir(home).filePath(UVeskConst::DefaultDatabaseName));
}

void createEmpty(const QString &home)
{
    const QString target = preparedTarget(home);
    DatabaseSchema::createDatabase(partName(target));
    moveIntoPlace(partName(target), target);
}

void createDemonstration(const QString &home, const QString &batchProgram, const std::function<void()> &waiting)
{
    const QString target = preparedTarget(home);
    const QString part = partName(target);
    QProcess batch;
    batch.setProcessChannelMode(QProcess::MergedChannels);
    // Runs "vesk-batch demo-data <part> --profile small"; merged channels let readAll below
    // collect both normal and error output.
    batch.start(batchProgram, {QStringLiteral("demo-data"), part, QStringLiteral("--profile"), QStringLiteral("small")});
    if (!batch.waitForStarted(10000))
        throw VeskError(QStringLiteral("Não foi possível executar %1").arg(batchProgram));
    // Polls every 100 ms and calls `waiting` between polls. waitForFinished also returns false
    // once the process has already stopped, so the NotRunning test is what ends the loop then.
    while (!batch.waitForFinished(100)) {
        if (batch.state() == QProcess::NotRunning)
            break;
        if (waiting)
            waiting();
    }
    // A crash or a non-zero exit code removes the part and appends whatever the program printed to
    // the message.
    if (batch.exitStatus() != QProcess::NormalExit || batch.exitCode() != 0) {
        removePart(part);
        const QString said = QString::fromLocal8Bit(batch.readAll()).trimmed();
        throw VeskError(QStringLiteral("Os dados de demonstração não foram criados.")
                        + (said.isEmpty() ? QString() : u' ' + said));
    }
    moveIntoPlace(part, target);
}

void useExisting(const QString &home, const QString &database)
{
    // The absolute path is what gets recorded, so the configuration does not depend on the working
    // folder.
    const QString path = QFileInfo(database).absoluteFilePath();
    if (!QFileInfo(path).isFile())
        throw VeskError(QStringLiteral("Banco de dados não encontrado: %1").arg(path));
    DatabaseAddress file;
    file.file = path;
    // Opened read-only, so checking the identifier and version cannot change the chosen file.
    withOwnConnection(
        file,
        [&](QSqlDatabase &db) {
            if (!DatabaseSchema::hasApplicationId(db))
                throw VeskError(QStringLiteral("O arquivo não é um banco de dados do Vesk: %1").arg(path));
            DatabaseSchema::checkVersion(db);
        },
        {QStringLiteral("QSQLITE_OPEN_READONLY")});
    // The folder and key are written only after the check passed, so a rejected file leaves the
    // configuration as it was.
    if (!QDir().mkpath(home))
        throw VeskError(QStringLiteral("Não foi possível criar a pasta de dados %1").arg(home));
    IniFile(configFile(home)).setValue(QString::fromLatin1(TdmVesk::ConfigSection), QStringLiteral("DataSource"), path);
}

void useServer(const QString &home, const QString &text)
{
    DatabaseAddress address = DatabaseAddress::parse(text.trimmed());
    if (!address.onServer())
        throw VeskError(QStringLiteral("Informe o endereço do servidor como postgresql://usuario@servidor:porta/banco"));
    if (!address.password.isEmpty())
        throw VeskError(QStringLiteral("A senha do banco de dados não vai no endereço: ela vem de vesk.conf "
                                       "([database] Password) ou da variável %1.")
                            .arg(QString::fromLatin1(DatabaseAddress::PasswordVariable)));
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString variable = QString::fromLatin1(DatabaseAddress::PasswordVariable);
    // The environment variable wins whenever it is set, even to an empty value; only without it is
    // shippedDatabasePassword(home) used.
    address.password = env.contains(variable) ? env.value(variable) : TdmVesk::shippedDatabasePassword(home);
    // The server is checked with the real password before any key is written.
    withOwnConnection(address, [&](QSqlDatabase &db) {
        if (!DatabaseSchema::hasApplicationId(db))
            throw VeskError(QStringLiteral("O banco %1 do servidor não é um banco de dados do Vesk.").arg(address.database));
        DatabaseSchema::checkVersion(db);
    });
    if (!QDir().mkpath(home))
        throw VeskError(QStringLiteral("Não foi possível criar a pasta de dados %1").arg(home));
    IniFile config(configFile(home));
    const QString section = QString::fromLatin1(TdmVesk::ConfigSection);
    config.setValue(section, QStringLiteral("Host"), address.host);
    config.setValue(section, QStringLiteral("Port"), QString::number(address.port));
    config.setValue(section, QStringLiteral("Database"), address.database);
    config.setValue(section, QStringLiteral("User"), address.user);
    // Last: until the engine is named the installation still counts as new.
    config.setValue(section, QStringLiteral("Provider"), QString::fromLatin1(DatabaseAddress::ServerProvider));
}

QString batchProgram()
{
    // Plain "vesk-batch" in the program folder, with no platform suffix added.
    return QDir(DataFolder::programFolder()).filePath(QStringLiteral("vesk-batch"));
}

} // namespace vesk::FirstStart
