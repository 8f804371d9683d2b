#include "LoopbackService.h"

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

bool LoopbackService::start(const QString &program, const std::function<QStringList(int)> &argsForPort)
{
    const int port = freePort();
    if (port == 0) {
        m_failure = QStringLiteral("no free port");
        return false;
    }
    m_process.setProgram(program);
    m_process.setArguments(argsForPort(port));
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_failure = program + QStringLiteral(" did not start");
        return false;
    }
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 10000) {
        QTcpSocket s;
        s.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(port));
        if (s.waitForConnected(200)) {
            s.disconnectFromHost();
            m_port = port;
            return true;
        }
        if (m_process.state() != QProcess::Running) {
            m_failure = QString::fromLocal8Bit(m_process.readAll());
            return false;
        }
        QThread::msleep(100);
    }
    m_failure = program + QStringLiteral(" did not listen");
    return false;
}

LoopbackService::~LoopbackService()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

} // namespace vesk::test
