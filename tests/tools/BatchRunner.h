#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <sys/resource.h>

namespace vesk::test {

/// What one run of vesk-batch as a program gave.
struct BatchRun {
    int exitCode = -1; ///< -1 when it crashed or did not finish
    QString out;
    QString err;
};

/// Runs the built vesk-batch (beside the test, or in VESK_BIN_DIR) with
/// `env`, `input` on its standard input (then closed), and at most two
/// minutes to finish. `fileSizeLimit` > 0 runs it as on a disk with that
/// much room for any one file: writes past it fail (EFBIG) instead of
/// raising SIGXFSZ.
BatchRun runVeskBatch(const QStringList &args,
                      const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
                      const QByteArray &input = {}, rlim_t fileSizeLimit = 0);

} // namespace vesk::test
