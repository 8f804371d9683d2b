#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace vesk::test {

/// A real server program started by a test on a free loopback port, and
/// stopped with the object. Ready once the port accepts connections.
class LoopbackService {
public:
    LoopbackService() = default;
    ~LoopbackService();
    LoopbackService(const LoopbackService &) = delete;
    LoopbackService &operator=(const LoopbackService &) = delete;

    /// Starts `program` with the arguments `argsForPort` gives for the
    /// chosen port; waits up to ten seconds for it to listen.
    bool start(const QString &program, const std::function<QStringList(int port)> &argsForPort);

    int port() const { return m_port; }
    /// Why the server is missing (empty when it runs).
    const QString &failure() const { return m_failure; }

private:
    QProcess m_process;
    int m_port = 0;
    QString m_failure;
};

} // namespace vesk::test
