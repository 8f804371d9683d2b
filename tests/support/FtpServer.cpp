#include "FtpServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace vesk::test {

namespace {

int freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

FtpServer::FtpServer(QString user, QString password) : m_user(std::move(user)), m_password(std::move(password))
{
    const int port = freePort();
    if (port == 0) {
        m_failure = QStringLiteral("no free port");
        return;
    }
    // Debian's interpreter carries python3-pyftpdlib, whatever else is on PATH.
    m_process.setProgram(QStringLiteral("/usr/bin/python3"));
    m_process.setArguments({QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                            QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(port),
                            QStringLiteral("-w"), QStringLiteral("-d"), m_root.path(), QStringLiteral("-u"), m_user,
                            QStringLiteral("-P"), m_password});
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_failure = QStringLiteral("pyftpdlib did not start");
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
    m_failure = QStringLiteral("pyftpdlib did not listen");
}

FtpServer::~FtpServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

} // namespace vesk::test
