#include "HttpServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace vesk::test {

HttpServer::HttpServer()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        m_failure = QStringLiteral("no free port");
        return;
    }
    const int port = probe.serverPort();
    probe.close();
    m_process.setProgram(QStringLiteral("/usr/bin/python3"));
    m_process.setArguments({QStringLiteral("-m"), QStringLiteral("http.server"), QString::number(port),
                            QStringLiteral("--bind"), QStringLiteral("127.0.0.1"), QStringLiteral("--directory"),
                            m_root.path()});
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_failure = QStringLiteral("http.server did not start");
        return;
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (s.waitForConnected(200)) {
            s.disconnectFromHost();
            m_port = port;
            return;
        }
        if (m_process.state() != QProcess::Running) {
            m_failure = QString::fromLocal8Bit(m_process.readAll());
            return;
        }
        QThread::msleep(100);
    }
    m_failure = QStringLiteral("http.server did not listen");
}

HttpServer::~HttpServer()
{
    m_process.kill();
    m_process.waitForFinished(3000);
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
