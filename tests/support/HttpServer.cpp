#include "HttpServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vesk::test {

HttpServer::HttpServer()
{
    m_service.start(QStringLiteral("/usr/bin/python3"), [this](int port) {
        return QStringList{QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port),
                           QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                           m_root.path()};
    });
}

void HttpServer::put(const QString &relativePath, const QByteArray &content) const
{
    const QString path = QDir(m_root.path()).filePath(relativePath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(content);
}

} // namespace vesk::test
