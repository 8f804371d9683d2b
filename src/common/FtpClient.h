#pragma once

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>

namespace vesk {

/// Where and as whom to reach an FTP server.
struct FtpTarget {
    /// "ftp" or "ftps" (TLS from the first byte); an address typed with any
    /// other scheme keeps it here and every transfer to it is refused.
    QString scheme = QStringLiteral("ftp");
    QString host;
    int port = 0; // 0: the protocol's default
    QString user;
    QString password;
    QString folder; // the remote folder after the first "/", without slashes at its ends
    /// The installation's explicit choice for a server without TLS: TLS is
    /// then used when the server offers it, plain FTP otherwise. By default
    /// a server that does not offer TLS is refused, so that the password
    /// never crosses the network in clear.
    bool allowPlain = false;
};

/// The distributor's FTP server as the settings row names it, and this
/// installation's own folder there.
struct FtpSettings {
    QString address;  // SIS_FTP: host[:port][/folder]
    QString user;     // SIS_FTPUSR
    QString password; // SIS_FTPPAS; never logged or shown
    QString accessCode; // SIS_CODACE
    int installationId = 0; // SIS_CODIGO
};
/// Reads the settings row afresh; throws DbError when it cannot be read.
FtpSettings readFtpSettings(const QSqlDatabase &db);

/// The distributor's FTP server, reached through libcurl in passive mode,
/// over FTP or FTPS only, with TLS required unless the target allows plain
/// FTP. Messages never carry the password.
class FtpClient {
public:
    /// Reads the forms people type: "host", "host:port", "ftp://host:port/path",
    /// "ftps://host/path". The path becomes `folder`; a port of 0 or less
    /// keeps the default.
    static FtpTarget parseAddress(const QString &address, const QString &user, const QString &password);

    explicit FtpClient(FtpTarget target, int timeoutSeconds = 20);

    /// Logs on and off again.
    bool testConnection();
    /// Uploads `data` as `remotePath` ("dir/sub/file.zip"), creating the
    /// folders that are missing.
    bool upload(const QString &remotePath, const QByteArray &data);
    /// True when the remote file exists (its size can be read).
    bool exists(const QString &remotePath);
    /// Downloads a file into memory.
    bool download(const QString &remotePath, QByteArray *data);

    /// The last failure, scrubbed of the password.
    const QString &lastError() const { return m_lastError; }

private:
    QString baseUrl() const;
    QString scrub(QString text) const;

    FtpTarget m_target;
    int m_timeout;
    QString m_lastError;
};

} // namespace vesk
