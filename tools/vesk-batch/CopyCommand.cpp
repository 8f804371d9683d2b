// vesk-batch copy-db: moves a whole installation between a database file
// and a database on a server, verified table by table.
#include "BatchCommands.h"

#include "common/VeskError.h"
#include "database/DatabaseCopy.h"
#include "database/DatabaseSchema.h"

#include <QFile>
#include <QSqlDatabase>
#include <QUuid>

#include <cstdio>

using namespace vesk;
using namespace vesk::batch;

namespace {

const char *Usage = "copy-db ORIGEM DESTINO   (um arquivo ou postgresql://usuario@servidor:porta/banco)";

// Parses exactly two plain arguments and no options. The order of steps matters: both addresses
// are read first, then the source is checked to exist, then a missing destination file is created,
// and only then are connections opened and the copy made.
int run(const QStringList &args)
{
    const Options o(args, {}, {});
    if (!o.ok())
        return fail(o.error());
    // Any "--" argument fails inside Options as an unknown option, because neither option list
    // names one.
    if (o.positional().size() != 2)
        return fail(QStringLiteral("uso: vesk-batch %1").arg(QString::fromUtf8(Usage)));
    const QString from = o.positional().at(0);
    const QString to = o.positional().at(1);

    DatabaseAddress source;
    DatabaseAddress destination;
    try {
        source = databaseAt(from);
        destination = databaseAt(to);
    } catch (const VeskError &e) {
        return fail(e.message());
    }
    // Both addresses are read before this check, so a malformed destination is reported even when
    // the source is also missing.
    if (!databaseExists(from))
        return fail(QStringLiteral("banco de dados não encontrado: %1").arg(from));

    // A new file is made with the schema; it goes away again if the copy
    // fails, so no half-made installation stays behind.
    bool madeFile = false;
    // Only a file destination that does not exist yet is created with the schema; a server
    // destination or an existing file is copied into as it is.
    if (!destination.onServer() && !QFile::exists(destination.file)) {
        try {
            DatabaseSchema::createDatabase(destination.file);
        } catch (const VeskError &e) {
            return fail(e.message());
        }
        madeFile = true;
    }

    // One tag serves both connection names, so two runs at once never share a connection name in
    // Qt's registry.
    const QString tag = QUuid::createUuid().toString(QUuid::Id128);
    const QString sourceName = QStringLiteral("copy-from-") + tag;
    const QString destinationName = QStringLiteral("copy-to-") + tag;
    QString failure;
    std::vector<DatabaseCopy::TableCount> counts;
    {
        try {
            QSqlDatabase src = openDatabase(from, sourceName);
            QSqlDatabase dst = openDatabase(to, destinationName);
            // The callback names each table on standard error as it is copied, which leaves
            // standard output for the summary alone.
            counts = DatabaseCopy::copy(src, dst, [](const QString &table) {
                std::fprintf(stderr, "%s\n", table.toUtf8().constData());
            });
        } catch (const VeskError &e) {
            failure = e.message();
        }
        // The handles made inside the try are gone by here, so these lookups, which do not open,
        // only close what was added before the names are removed.
        QSqlDatabase::database(sourceName, false).close();
        QSqlDatabase::database(destinationName, false).close();
    }
    QSqlDatabase::removeDatabase(sourceName);
    QSqlDatabase::removeDatabase(destinationName);
    if (!failure.isEmpty()) {
        // The new file is removed only after its connection is closed and removed.
        if (madeFile)
            QFile::remove(destination.file);
        return fail(failure);
    }

    qint64 rows = 0;
    for (const auto &c : counts) {
        // One line per table: the name left-aligned in 12 columns, the row count in 10, and the
        // checksum as 16 zero-padded hex digits.
        std::printf("%-12s %10lld  %016llx\n", c.table.toUtf8().constData(), static_cast<long long>(c.rows),
                    static_cast<unsigned long long>(c.checksum));
        rows += c.rows;
    }
    std::printf("%s -> %s: %d tabelas, %lld linhas, conferidas\n", source.describe().toUtf8().constData(),
                destination.describe().toUtf8().constData(), int(counts.size()), static_cast<long long>(rows));
    return 0;
}

const BatchCommand copyDb("copy-db", Usage, run);

} // namespace
