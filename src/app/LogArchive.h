#pragma once


#include <QDate>
#include <QFileInfoList>
#include <QString>

namespace vesk {

class IniFile;
class TdmVesk;

/// The log archive the support team asks for: today's log, preceded by a
/// report of the installation (machine role, database size, free space,
/// database version, program files), zipped alone as "Log" + ddmmyy +
/// ".ZIP" beside the log files; and its upload to the distributor's FTP
/// server ("Enviar LOG").
class LogArchive {
public:
    /// `config` is the installation's "ConfDb.ini".
    LogArchive(QString programDir, const IniFile &config);

    QString archivePath(const QDate &day) const;
    /// Today's, by the clock.
    QString archivePath() const;

    /// Only the mode "COMPACTA" builds the archive (replacing today's);
    /// failures are logged and give false.
    bool BuildLogArchive(const QString &mode);
    /// The same, throwing VeskError with the reason.
    void build();

    void WriteSystemReport() const;
    void WriteFileList() const;

    /// "Tamanho"-style megabytes: "%10.2fMB", trimmed.
    static QString megabytes(qint64 bytes);

private:
    QString m_programDir;
    const IniFile &m_config;
};

/// "Enviar LOG": builds the archive, tests the server, uploads the archive
/// into the installation's own folder and removes it. Every message goes to
/// the data module's interaction; the FTP password never appears.
void SendLogArchive(TdmVesk &dm);

/// The program files of the installation (programs and libraries, without
/// the old copies an update leaves behind), in name order.
QFileInfoList ProgramFiles(const QString &programDir);

/// The installation's folder on the distributor's server: its access code
/// reduced to a plain name.
QString InstallationFolder(const QString &accessCode, int installationId);

} // namespace vesk
