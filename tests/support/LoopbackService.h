#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace vesk::test {

/// A real server program started by a test on loopback, and stopped with the
/// object. The program binds port 0, so the system hands it a free port that
/// no other process can take in between, and prints that port as its first
/// line on standard output; the server listens from then on.
class LoopbackService {
public:
    LoopbackService() = default;
    ~LoopbackService();
    LoopbackService(const LoopbackService &) = delete;
    LoopbackService &operator=(const LoopbackService &) = delete;

    /// Starts `program` and waits up to ten seconds for its port.
    bool start(const QString &program, const QStringList &arguments);

    int port() const { return m_port; }
    /// Why the server is missing (empty when it runs).
    const QString &failure() const { return m_failure; }

private:
    QProcess m_process;
    // The server's own messages go to a file: a pipe nobody reads would
    // fill up and stop the server half-way through a test.
    QTemporaryDir m_logDir;
    int m_port = 0;
    QString m_failure;
};

} // namespace vesk::test
