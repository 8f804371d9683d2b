#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace vesk::test {

/// A real FTP server on loopback (pyftpdlib), with one user and a writable
/// temporary root, for the life of the object.
class FtpServer {
public:
    FtpServer(QString user = QStringLiteral("vesk"), QString password = QStringLiteral("s3nh@Ftp"));
    ~FtpServer();

    bool started() const { return m_port > 0; }
    /// Why the server is missing, for GTEST_SKIP in local runs; CI installs it.
    QString failure() const { return m_failure; }
    int port() const { return m_port; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString root() const { return m_root.path(); }
    const QString &user() const { return m_user; }
    const QString &password() const { return m_password; }

private:
    QString m_user;
    QString m_password;
    QTemporaryDir m_root;
    QProcess m_process;
    int m_port = 0;
    QString m_failure;
};

} // namespace vesk::test
