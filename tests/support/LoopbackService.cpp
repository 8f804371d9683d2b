/*
 * Starts a helper server as a child process, reads the port it prints as its first output line,
 * and stops it when the object dies; its standard error goes to a log file that is quoted when no
 * port arrives.
 */
#include "LoopbackService.h"

#include <QDeadlineTimer>
#include <QFile>

namespace vesk::test {

bool LoopbackService::start(const QString &program, const QStringList &arguments)
{
    const QString log = m_logDir.filePath(QStringLiteral("server.log"));
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.setStandardErrorFile(log);
    m_process.start();
    if (!m_process.waitForStarted(5000)) {
        m_failure = program + QStringLiteral(" did not start");
        return false;
    }
    const QDeadlineTimer deadline(10000);
    // Waits in slices of at most 200 ms until a whole line is ready, the ten-second deadline
    // passes or the process exits.
    while (!m_process.canReadLine() && !deadline.hasExpired() && m_process.state() == QProcess::Running)
        m_process.waitForReadyRead(int(qMin<qint64>(deadline.remainingTime(), 200)));
    bool ok = false;
    const int port = m_process.canReadLine() ? m_process.readLine().trimmed().toInt(&ok) : 0;
    // A line "43817\n" trims to 43817 and is kept; text, zero or anything above 65535 counts as no
    // port.
    if (ok && port > 0 && port < 65536) {
        m_port = port;
        return true;
    }
    QFile messages(log);
    m_failure = program + QStringLiteral(" gave no port");
    if (messages.open(QIODevice::ReadOnly))
        m_failure += QStringLiteral(": ") + QString::fromLocal8Bit(messages.readAll());
    return false;
}

LoopbackService::~LoopbackService()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Asks politely first and kills only if the process is still there after three seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

} // namespace vesk::test
