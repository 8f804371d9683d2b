#include "BatchRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <csignal>

namespace vesk::test {

BatchRun runVeskBatch(const QStringList &args, const QProcessEnvironment &env, const QByteArray &input,
                      rlim_t fileSizeLimit)
{
    const QString binDir = qEnvironmentVariable("VESK_BIN_DIR", QCoreApplication::applicationDirPath());
    QProcess p;
    p.setProcessEnvironment(env);
    if (fileSizeLimit > 0)
        p.setChildProcessModifier([fileSizeLimit] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            setrlimit(RLIMIT_FSIZE, &limit);
        });
    p.start(QDir(binDir).filePath(QStringLiteral("vesk-batch")), args);
    p.write(input);
    p.closeWriteChannel();
    BatchRun r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        r.err = QStringLiteral("vesk-batch did not finish");
        return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace vesk::test
