#pragma once

#include "LoopbackService.h"

#include <QString>
#include <QTemporaryDir>

namespace vesk::test {

/// A real FTP server on loopback (pyftpdlib), with one user and a writable
/// temporary root, for the life of the object.
class FtpServer {
public:
    FtpServer(QString user = QStringLiteral("vesk"), QString password = QStringLiteral("s3nh@Ftp"));

    bool started() const { return m_service.port() > 0; }
    QString failure() const { return m_service.failure(); }
    int port() const { return m_service.port(); }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    QString root() const { return m_root.path(); }
    const QString &user() const { return m_user; }
    const QString &password() const { return m_password; }

private:
    QString m_user;
    QString m_password;
    QTemporaryDir m_root;
    LoopbackService m_service;
};

} // namespace vesk::test
