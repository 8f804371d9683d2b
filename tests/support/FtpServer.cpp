#include "FtpServer.h"

namespace vesk::test {

FtpServer::FtpServer(QString user, QString password) : m_user(std::move(user)), m_password(std::move(password))
{
    // Debian's interpreter carries python3-pyftpdlib, whatever else is on PATH.
    m_service.start(QStringLiteral("/usr/bin/python3"), [this](int port) {
        return QStringList{QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                           QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port),
                           QStringLiteral("-w"), QStringLiteral("-d"), m_root.path(), QStringLiteral("-u"), m_user,
                           QStringLiteral("-P"), m_password};
    });
}

} // namespace vesk::test
