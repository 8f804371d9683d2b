#include "BatchCommands.h"

#include "app/FirstStart.h"
#include "common/Clock.h"
#include "common/DataFolder.h"
#include "common/VeskError.h"
#include "common/ULogFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>

#include <QHash>
#include <QTextStream>

#include <cstdio>
#include <map>

namespace vesk::batch {

namespace {

struct Entry {
    QString usage;
    CommandFn fn;
};

std::map<QString, Entry> &registry()
{
    static std::map<QString, Entry> r;
    return r;
}

void printUsage(std::FILE *out)
{
    std::fprintf(out, "uso: vesk-batch COMANDO [argumentos]\n");
    for (const auto &[name, e] : registry())
        std::fprintf(out, "  %s\n", e.usage.toLocal8Bit().constData());
}

int usage()
{
    printUsage(stderr);
    return 2;
}

// What --help adds to the list of commands.
void printHelp()
{
    printUsage(stdout);
    std::printf("\nSem BANCO, o comando usa o banco de dados da pasta de dados da instalação, a mesma do\n"
                "programa: a pasta de VESK_HOME; senão a pasta do programa, quando gravável e com ConfDb.ini\n"
                "ou VeskData.db; senão $XDG_DATA_HOME/Vesk (~/.local/share/Vesk). A pasta usada é informada\n"
                "na saída de erros.\n");
}

// For tests only: VESK_BATCH_NOW="yyyy-MM-ddTHH:mm:ss" starts the run's
// clock at that local moment (it then moves on with the real time), so that
// tests run on the day their data was made for. Empty or unset: the system's
// time. Anything else refuses the run rather than silently pricing by
// another day.
bool applyClockSetting()
{
    const QString text = qEnvironmentVariable("VESK_BATCH_NOW");
    if (text.isEmpty())
        return true;
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}$"));
    const QDateTime start = QDateTime::fromString(text, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    if (!form.match(text).hasMatch() || !start.isValid()) {
        fail(QStringLiteral("VESK_BATCH_NOW inválido (use AAAA-MM-DDTHH:MM:SS): %1").arg(text));
        return false;
    }
    QElapsedTimer since;
    since.start();
    Clock::setSource([start, since] { return start.addMSecs(since.elapsed()); });
    return true;
}

int &lockWaitMs()
{
    static int ms = 10000;
    return ms;
}

// For tests only: VESK_BATCH_LOCK_WAIT_MS, whole milliseconds up to ten
// minutes, so that a test of a lock held too long does not wait the full
// time. Empty or unset: the ten seconds.
bool applyLockWaitSetting()
{
    const QString text = qEnvironmentVariable("VESK_BATCH_LOCK_WAIT_MS");
    if (text.isEmpty())
        return true;
    static const QRegularExpression digits(QStringLiteral("^\\d{1,6}$"));
    const int ms = text.toInt();
    if (!digits.match(text).hasMatch() || ms > 600000) {
        fail(QStringLiteral("VESK_BATCH_LOCK_WAIT_MS inválido (milissegundos, até 600000): %1").arg(text));
        return false;
    }
    lockWaitMs() = ms;
    return true;
}

} // namespace

QString lockWaitOption()
{
    return QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(lockWaitMs());
}

BatchCommand::BatchCommand(const char *name, const char *usageText, CommandFn fn)
{
    registry()[QString::fromLatin1(name)] = Entry{QString::fromUtf8(usageText), std::move(fn)};
}

int fail(const QString &message)
{
    std::fprintf(stderr, "vesk-batch: %s\n", message.toLocal8Bit().constData());
    return 1;
}

int fail(const VeskError &error, const QString &database)
{
    if (const auto *db = dynamic_cast<const DbError *>(&error); db && !db->detail().isEmpty()) {
        try {
            TLogFile(QFileInfo(database).absolutePath()).WriteLog(QStringLiteral("vesk-batch: ") + db->detail());
        } catch (const VeskError &) {
            // A folder that takes no log (the read-only case itself) loses
            // only the detail; the message below names the cause.
        }
    }
    return fail(error.message());
}

int dispatch(const QStringList &args)
{
    if (args.isEmpty())
        return usage();
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        printHelp();
        return 0;
    }
    const auto it = registry().find(args.first());
    if (it == registry().end()) {
        fail(QStringLiteral("comando desconhecido: %1").arg(args.first()));
        return usage();
    }
    if (!applyClockSetting() || !applyLockWaitSetting())
        return 2;
    return it->second.fn(args.mid(1));
}

QString databaseArgument(const Options &options, int index)
{
    if (index < options.positional().size())
        return options.positional().at(index);
    const DataFolder::Place place = DataFolder::locate();
    std::fprintf(stderr, "vesk-batch: pasta de dados: %s (%s)\n", QDir::toNativeSeparators(place.folder).toLocal8Bit().constData(),
                 DataFolder::describe(place.source).toLocal8Bit().constData());
    std::fflush(stderr);
    QDir().mkpath(place.folder);
    return FirstStart::databaseFile(place.folder);
}

Options::Options(const QStringList &args, const QStringList &valueOptions, const QStringList &flagOptions)
{
    for (int i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (!a.startsWith(QStringLiteral("--"))) {
            m_positional << a;
            continue;
        }
        const QString name = a.mid(2);
        if (flagOptions.contains(name)) {
            m_values.insert(name, QStringLiteral("1"));
        } else if (valueOptions.contains(name)) {
            if (i + 1 >= args.size()) {
                m_error = QStringLiteral("falta o valor de %1").arg(a);
                return;
            }
            m_values.insert(name, args[++i]);
        } else {
            m_error = QStringLiteral("opção desconhecida: %1").arg(a);
            return;
        }
    }
}

QString Options::value(const QString &name, const QString &def) const
{
    return m_values.value(name, def);
}

bool Options::has(const QString &name) const
{
    return m_values.contains(name);
}

} // namespace vesk::batch
