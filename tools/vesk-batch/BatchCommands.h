#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

namespace vesk {
class VeskError;
}

namespace vesk::batch {

/// A command of vesk-batch: receives the arguments after its name and
/// returns the exit code. Errors print one clear line on standard error.
using CommandFn = std::function<int(const QStringList &args)>;

/// Registers a command; each command file registers itself with a static
/// BatchCommand object, so adding a command touches no shared file.
struct BatchCommand {
    BatchCommand(const char *name, const char *usage, CommandFn fn);
};

int dispatch(const QStringList &args);

/// Prints "vesk-batch: " + message on standard error; returns 1.
int fail(const QString &message);
/// The same for a failure; a database failure's engine text and statement
/// go only to the log of the installation that holds `database`.
int fail(const VeskError &error, const QString &database);

/// How long a command waits for a lock another station holds on the
/// database before it fails, as the connection's option
/// ("QSQLITE_BUSY_TIMEOUT=10000": ten seconds). For tests only,
/// VESK_BATCH_LOCK_WAIT_MS gives it in milliseconds; it is read once, when
/// the command starts.
QString lockWaitOption();

class Options;

/// The database a command works on: plain argument `index` when given;
/// without it, the database of the installation's folder, found as the
/// program finds it (VESK_HOME, the program's folder in use, or the person's
/// data folder, created when missing), after saying on standard error which
/// folder that is.
QString databaseArgument(const Options &options, int index = 0);

/// Reads "--name value" options and plain arguments.
class Options {
public:
    Options(const QStringList &args, const QStringList &valueOptions, const QStringList &flagOptions);
    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    QString value(const QString &name, const QString &def = QString()) const;
    bool has(const QString &name) const;
    const QStringList &positional() const { return m_positional; }

private:
    QHash<QString, QString> m_values;
    QStringList m_positional;
    QString m_error;
};

} // namespace vesk::batch
