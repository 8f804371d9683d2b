#include "BatchCommands.h"

#include "common/VeskError.h"
#include "shell/ULogFile.h"

#include <QFileInfo>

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

int usage()
{
    std::fprintf(stderr, "uso: vesk-batch COMANDO [argumentos]\n");
    for (const auto &[name, e] : registry())
        std::fprintf(stderr, "  %s\n", e.usage.toLocal8Bit().constData());
    return 2;
}

} // namespace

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
    const auto it = registry().find(args.first());
    if (it == registry().end()) {
        fail(QStringLiteral("comando desconhecido: %1").arg(args.first()));
        return usage();
    }
    return it->second.fn(args.mid(1));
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
