/*
 * Builds the day's log archive and sends it to the distributor over FTP. build first appends a
 * report of the machine and a list of the installation's program files to the day's log. It then
 * zips that log alone, so the archive carries both. The success line is written afterwards and
 * stays out of the archive. SendLogArchive builds, then uploads into a folder named from the
 * access code, removing the archive after an upload attempt, successful or not.
 */
#include "LogArchive.h"

#include "StartupRules.h"

#include "UDmVesk.h"
#include "common/ULogFile.h"
#include "common/Clock.h"
#include "common/FtpClient.h"
#include "common/IniFile.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/UVeskConst.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStorageInfo>

#include <zip.h>

namespace vesk {

namespace {

const QString kSection = QStringLiteral("VESK");
// A line of 64 '#' that opens the system report and closes the file list.
const QString kRuler = QString(64, u'#');

QString machineRole(const IniFile &config)
{
    return config.value(kSection, QStringLiteral("Maquina"), QStringLiteral("Indefinida"));
}

// The files of the installation: programs and libraries of the program
// folder, in name order, without the old copies an update leaves behind.
QFileInfoList programFiles(const QString &programDir)
{
    QFileInfoList files;
    for (const QFileInfo &f : QDir(programDir).entryInfoList(QDir::Files, QDir::Name)) {
        const QString name = f.fileName();
        const QString upper = name.toUpper();
        // Any name holding "OLD" in any case is skipped, e.g. "VESK_OLD.EXE".
        if (upper.contains(QLatin1String("OLD")))
            continue;
        // ".SO." takes versioned libraries such as "libzip.so.5".
        const bool library = upper.endsWith(QLatin1String(".DLL")) || upper.endsWith(QLatin1String(".SO"))
                             || upper.contains(QLatin1String(".SO."));
        // Without an extension a program is known by its name: the folder
        // may also hold programs that are no part of the installation
        // (benchmarks, test programs of a build).
        static const QStringList shipped{QStringLiteral("vesk"), QStringLiteral("vesk-batch"), StartupRules::SyncProgramName};
        const bool program = upper.endsWith(QLatin1String(".EXE"))
                             || (f.isExecutable() && !name.contains(u'.') && shipped.contains(name));
        if (library || program)
            files << f;
    }
    return files;
}

void addToZip(const QString &archive, const QString &file)
{
    int error = 0;
    // ZIP_TRUNCATE empties an existing archive, so it holds only the one file added here.
    zip_t *zip = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        throw VeskError(QStringLiteral("não foi possível criar %1 (erro %2)").arg(archive).arg(error));
    zip_source_t *source = zip_source_file(zip, QFile::encodeName(file).constData(), 0, -1);
    if (!source || zip_file_add(zip, QFileInfo(file).fileName().toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
        const QString why = QString::fromUtf8(zip_strerror(zip));
        // The source is freed here only because zip_file_add failed and so did not take it over;
        // zip_discard then drops the archive without writing.
        if (source)
            zip_source_free(source);
        zip_discard(zip);
        throw VeskError(why);
    }
    // A failed zip_close leaves the handle open, so it still has to be discarded.
    if (zip_close(zip) != 0) {
        const QString why = QString::fromUtf8(zip_strerror(zip));
        zip_discard(zip);
        throw VeskError(why);
    }
}

} // namespace

LogArchive::LogArchive(QString programDir, const IniFile &config)
    : m_programDir(std::move(programDir)), m_config(config)
{
}

QString LogArchive::archivePath() const
{
    return archivePath(Clock::today());
}

QString LogArchive::archivePath(const QDate &day) const
{
    // One archive per day, named with the day as six digits (day, month, two-digit year); a second
    // build that day replaces it.
    return TLogFile(m_programDir).folder() + QStringLiteral("Log") + day.toString(QStringLiteral("ddMMyy"))
           + QStringLiteral(".ZIP");
}

QString LogArchive::megabytes(qint64 bytes)
{
    // "24105,09MB": the Brazilian decimal comma, no thousands groups.
    QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    brazil.setNumberOptions(QLocale::OmitGroupSeparator);
    // 1572864 bytes give "1,50MB": the value is divided by 1024 twice and shown with two decimals.
    return brazil.toString(double(bytes) / (1024.0 * 1024.0), 'f', 2) + QStringLiteral("MB");
}

void LogArchive::WriteSystemReport() const
{
    const TLogFile log(m_programDir);
    log.WriteLog(kRuler);
    const QString role = machineRole(m_config);
    log.WriteLog(QStringLiteral("Tipo de maquina: ") + role);
    // The server folder is reported only for a client machine, whatever the case of the role.
    if (role.toUpper() == QLatin1String("CLIENTE"))
        log.WriteLog(QStringLiteral("Dir. do servidor: ")
                     + m_config.value(kSection, QStringLiteral("PathServer"), QStringLiteral("Indefinido")));
    // Without DataSource the default database in the program folder is measured; its size line is
    // left out when the file does not exist.
    const QFileInfo database(m_config.value(kSection, QStringLiteral("DataSource"),
                                            QDir(m_programDir).filePath(UVeskConst::DefaultDatabaseName)));
    if (database.exists())
        log.WriteLog(QStringLiteral("Tamanho da base de dados: ") + megabytes(database.size()));
    log.WriteLog(QStringLiteral("Espaço em disco: ") + megabytes(QStorageInfo(m_programDir).bytesAvailable()));
    log.WriteLog(QStringLiteral("Versão da base de dados: ")
                 + m_config.value(kSection, QStringLiteral("Versao"), QStringLiteral("Indefinida")));
}

void LogArchive::WriteFileList() const
{
    const TLogFile log(m_programDir);
    for (const QFileInfo &f : programFiles(m_programDir))
        log.WriteLog(f.fileName() + QStringLiteral(": ") + f.lastModified().toString(QStringLiteral("dd/MM/yyyy")));
    log.WriteLog(kRuler);
}

void LogArchive::build()
{
    const QString archive = archivePath();
    // The day's old archive goes first; if it cannot be removed, nothing is written to the log.
    if (QFileInfo::exists(archive) && !QFile::remove(archive))
        throw VeskError(QStringLiteral("não foi possível apagar %1").arg(archive));
    WriteSystemReport();
    WriteFileList();
    addToZip(archive, TLogFile(m_programDir).fileFor(Clock::today()));
    TLogFile(m_programDir).WriteLog(QStringLiteral("Arquivo LOGZIP criado com êxito."));
}

bool LogArchive::BuildLogArchive(const QString &mode)
{
    // Only the mode "COMPACTA", in any case, builds; any other mode returns false at once.
    if (mode.toUpper() != QLatin1String("COMPACTA"))
        return false;
    try {
        build();
        return true;
    } catch (const VeskError &e) {
        // Logging the failure may itself throw; that second error is swallowed so the call still
        // returns false.
        try {
            TLogFile(m_programDir).WriteLog(QStringLiteral("Falha ao criar arquivo LOGZIP: %1").arg(e.message()));
        } catch (const VeskError &) {
        }
        return false;
    }
}

QFileInfoList ProgramFiles(const QString &programDir)
{
    return programFiles(programDir);
}

QString InstallationFolder(const QString &accessCode, int installationId)
{
    QString name = accessCode.trimmed();
    // Every character outside letters, digits, '_', '.' and '-' becomes '_': " Loja 12/A " gives
    // "Loja_12_A".
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
    // An empty result or one starting with a dot, such as "..", falls back to "INSTALACAO" and the
    // id, e.g. "INSTALACAO7".
    if (name.isEmpty() || name.startsWith(u'.'))
        name = QStringLiteral("INSTALACAO") + QString::number(installationId);
    return name;
}

namespace {

void uploadArchive(TdmVesk &dm, const FtpSettings &s, const QString &archive)
{
    // One reading of the address ("host", "host:port", "ftp://host:port/folder")
    // for the test and the upload.
    const FtpTarget target = dm.ftpTarget(s.address, s.user, s.password);
    // When the test fails, the upload is skipped and the archive stays in place.
    if (!dm.TestFtp(s.address, s.user, s.password))
        return;
    Interaction &ui = dm.ui();
    const QString step = QStringLiteral("Enviando arquivo de LOG para ") + UVeskConst::DistributorShortName
                         + QStringLiteral("...");
    ui.progress(step, 3000, 10000);
    try {
        QFile file(archive);
        if (!file.open(QIODevice::ReadOnly))
            throw VeskError(file.errorString());
        QStringList remote;
        if (!target.folder.isEmpty())
            remote << target.folder;
        // The remote path is the target's folder if any, then the installation folder, then the
        // archive's file name, joined by '/'.
        remote << InstallationFolder(s.accessCode, s.installationId) << QFileInfo(archive).fileName();
        FtpClient ftp(target);
        if (!ftp.upload(remote.join(u'/'), file.readAll())) {
            TLogFile(dm.programDir()).WriteLog(QStringLiteral("Enviar LOG: ") + ftp.lastError());
            throw VeskError(QStringLiteral("Falha ao enviar arquivo ao servidor!"));
        }
        ui.progress(step, 10000, 10000);
        QFile::remove(archive);
        ui.warning(QStringLiteral("Arquivo gerado/enviado com sucesso!"), QStringLiteral("Informação"));
    } catch (const VeskError &e) {
        ui.progress(step, 10000, 10000);
        QFile::remove(archive);
        // A message holding '#' gets the support text around it; other messages are shown as they
        // are.
        if (e.message().contains(u'#'))
            ui.error(QStringLiteral("Erro enviando arquivo à ") + UVeskConst::DistributorShortName + QStringLiteral(".\n")
                     + QStringLiteral("Entre em contato com o Suporte e informe o erro abaixo.\n") + e.message());
        else
            ui.error(e.message());
    }
}

} // namespace

void SendLogArchive(TdmVesk &dm)
{
    LogArchive archive(dm.programDir(), dm.config());
    try {
        archive.build();
    } catch (const VeskError &e) {
        dm.ui().error(QStringLiteral("Erro ao enviar arquivo de LOG para o Distribuidor: ") + e.message());
        return;
    }
    try {
        // readFtpSettings is inside the try, so a failure to read the settings also removes the
        // archive.
        uploadArchive(dm, readFtpSettings(dm.connection()), archive.archivePath());
    } catch (const VeskError &e) {
        QFile::remove(archive.archivePath());
        dm.ui().error(e.message());
    }
}

} // namespace vesk
