// The layout-file engines without a screen: buying the order files of a
// folder and writing return files, for pharmacies that automate and for
// tests; and sample layouts for a demonstration database.
#include "BatchCommands.h"
#include "SampleLayouts.h"

#include "common/DbDateTime.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseSchema.h"
#include "leiautex/ActivityLog.h"
#include "leiautex/OrderFileReader.h"
#include "leiautex/ReturnFileWriter.h"
#include "leiautex/UDMArq.h"
#include "leiautex/UDmClient.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>
#include <optional>

using namespace vesk;
using namespace vesk::batch;
using namespace vesk::leiautex;

namespace {

// The usage text is registered with the command and also printed when more than one positional
// argument is given.
const char *const kImportUsage =
    "import-orders BANCO [--folder PASTA] [--backup PASTA] [--mask MASCARA] [--user N] [--code-page NOME]";

// Every command here writes: a database of another version, or one
// damaged in the middle, is refused before anything is read or written.
QString checkWritable(const QSqlDatabase &db)
{
    // The version is checked first, so a database of another version is reported as that and never
    // as damage; an empty result means the database may be written.
    try {
        DatabaseSchema::checkVersion(db);
    } catch (const VeskError &e) {
        return e.message();
    }
    const QString found = DatabaseSchema::damage(db);
    return found.isEmpty() ? QString() : DatabaseSchema::damageMessage(found);
}

/// One connection for the command, removed when it ends.
class Connection {
public:
    // Each connection gets a UUID-based name, so its registration never collides with another
    // connection in the process. The file is checked for existence before open() because SQLite
    // would otherwise create an empty file at that path. Callers must test error() before using
    // db().
    explicit Connection(const QString &path)
        : m_name(QStringLiteral("batch-leiautex-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        db.setConnectOptions(lockWaitOption());
        if (!QFileInfo::exists(path) || !db.open())
            m_error = QStringLiteral("não foi possível abrir o banco de dados: %1").arg(path);
        else if (!DatabaseSchema::hasApplicationId(db))
            m_error = QStringLiteral("o arquivo não é um banco de dados do Vesk: %1").arg(path);
        else
            m_error = checkWritable(db);
    }
    // The handle lives in an inner scope so it is destroyed before removeDatabase, which expects
    // no copy of the connection to be alive.
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    // Passing open=false returns the connection opened in the constructor without trying to open
    // it again.
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    const QString &error() const { return m_error; }

private:
    QString m_name;
    QString m_error;
};

/// The folders of the database the command is given, never a person's
/// screen settings on this computer: two databases on one computer keep
/// their files apart. The code page is the command's own option.
QString readFolders(TDMArq &arq, const QSqlDatabase &db, const Options &o)
{
    // The folders are reset first so nothing from earlier settings survives, then filled from the
    // database alone.
    arq.folders = FolderSettings{};
    try {
        applyDatabaseFolders(arq.folders, DatabaseFolders::read(db));
    } catch (const VeskError &e) {
        return e.message();
    }
    // No stored backup folder is used; importOrders gives the reader its own backup folder.
    arq.folders.backupFolder.clear();
    // The code page changes only when the option is given; an unknown name refuses the run.
    if (o.has(QStringLiteral("code-page"))) {
        const auto page = CodePage::find(o.value(QStringLiteral("code-page")));
        if (!page)
            return QStringLiteral("página de código desconhecida: %1").arg(o.value(QStringLiteral("code-page")));
        arq.codePage = *page;
    }
    return {};
}

// Checks the arguments, opens and checks the database, and loads the orders settings and folders.
// It then reads each matching file of the import folder in name order, prints the report to
// standard error, and returns 1 if any file was not bought.
int importOrders(const QStringList &args)
{
    const Options o(args, {QStringLiteral("folder"), QStringLiteral("backup"), QStringLiteral("mask"), QStringLiteral("user"),
                           QStringLiteral("code-page")},
                    {});
    if (!o.ok())
        return fail(o.error());
    if (o.positional().size() > 1)
        return fail(QStringLiteral("uso: %1").arg(QString::fromLatin1(kImportUsage)));
    // The exit code is set inside the block and returned after it, once the connection and every
    // object made from it have been destroyed.
    std::optional<int> code;
    {
        Connection conn(databaseArgument(o));
        if (!conn.error().isEmpty())
            return fail(conn.error());
        HeadlessInteraction ui;
        MemoryLog log;
        log.echo = true;
        TDMArq arq(conn.db(), ui, log);
        // A missing or non-numeric --user gives user 0.
        arq.userId = o.value(QStringLiteral("user"), QStringLiteral("0")).toInt();
        arq.kind = FileKind::Orders;
        arq.direction = Direction::Import;
        // A failure to load the settings ends with exit code 1 and no message from this function.
        if (!arq.openKindSettings(FileKind::Orders, Direction::Import))
            return 1;
        const QString folderError = readFolders(arq, conn.db(), o);
        if (!folderError.isEmpty())
            return fail(folderError);
        // --folder overrides the import folder stored in the database.
        const QString folder = o.has(QStringLiteral("folder")) ? o.value(QStringLiteral("folder")) : arq.folders.importFolder;
        if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
            return fail(QStringLiteral("pasta de importação inexistente: %1").arg(folder));
        const QDir dir(folder);
        if (!QFileInfo(folder).isReadable() || !dir.isReadable())
            return fail(QStringLiteral("pasta de importação sem permissão de leitura: %1").arg(folder));
        const QString mask = o.value(QStringLiteral("mask"), QStringLiteral("*.*"));

        TdmClient client(conn.db());
        OrderFileReader reader(arq, client);
        // Without --backup, bought files go to a subfolder named by FolderSettings::backupName()
        // inside the import folder.
        reader.backupFolder = o.has(QStringLiteral("backup")) ? o.value(QStringLiteral("backup"))
                                                             : dir.filePath(FolderSettings::backupName());
        reader.startRun();
        // The mask is a QDir wildcard over regular files only; the default "*.*" takes only names
        // that contain a dot.
        const QFileInfoList files = dir.entryInfoList({mask}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        int stopped = 0;
        for (const QFileInfo &f : files) {
            const QString path = f.absoluteFilePath();
            const auto result = reader.readOrderFile(path);
            if (result == OrderFileReader::Aborted) {
                log.error(QStringLiteral("Impogene. Erro ao abrir arquivo texto ") + path);
                ++stopped;
                continue;
            }
            // Bought before: reported (by the reader) and left where it is.
            if (result == OrderFileReader::AlreadyBought) {
                ++stopped;
                continue;
            }
            // Only files that were neither aborted nor bought before reach this point and are
            // recorded as imported.
            reader.recordImportedFile(path);
            // A file of which no order was recorded (no store, no product
            // found) was not bought: the run did not do its work.
            if (result == OrderFileReader::Stopped || result == OrderFileReader::NothingRecorded || reader.moveFailed())
                ++stopped;
        }
        for (const QString &line : std::as_const(log.report))
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        // One stopped file is enough for code 1. For example, three files with one already bought
        // give 1.
        code = stopped == 0 ? 0 : 1;
    }
    return *code;
}

// The view name is concatenated into the SQL text, so only these four names are accepted; any
// other name yields an empty list.
QStringList allReturns(QSqlDatabase db, const QString &view)
{
    static const QStringList views{QStringLiteral("V_PRENOT"), QStringLiteral("V_NOTFIS"), QStringLiteral("V_FALTA"),
                                   QStringLiteral("V_RETLTO")};
    QStringList out;
    if (!views.contains(view))
        return out;
    QSqlQuery q = Sql::exec(db, QStringLiteral("SELECT DISTINCT RPD_IDENTI FROM ") + view + QStringLiteral(" ORDER BY RPD_IDENTI"));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

int exportReturns(const QStringList &args)
{
    const Options o(args, {QStringLiteral("kind"), QStringLiteral("folder"), QStringLiteral("returns"), QStringLiteral("user"),
                           QStringLiteral("code-page")},
                    {QStringLiteral("auto")});
    if (!o.ok())
        return fail(o.error());
    if (o.positional().size() > 1)
        return fail(QStringLiteral("uso: vesk-batch export-returns [BANCO] [--kind 2|3|4|6] [--auto] [--folder PASTA] [--returns N,N...]"));
    // Without --kind, pre-invoices are exported; any kind outside the four listed is refused.
    const QString kind = o.value(QStringLiteral("kind"), FileKind::PreInvoices);
    if (!QStringList{FileKind::PreInvoices, FileKind::Invoices, FileKind::Shortages, FileKind::InvoicesWithBatch}.contains(kind))
        return fail(QStringLiteral("tipo de arquivo inválido: %1").arg(kind));
    std::optional<int> code;
    {
        Connection conn(databaseArgument(o));
        if (!conn.error().isEmpty())
            return fail(conn.error());
        HeadlessInteraction ui;
        MemoryLog log;
        log.echo = true;
        TDMArq arq(conn.db(), ui, log);
        arq.userId = o.value(QStringLiteral("user"), QStringLiteral("0")).toInt();
        arq.direction = Direction::Export;
        // With --auto, the kinds to export come from openAutoKindSettings, and --kind and
        // --returns are not used.
        arq.automatic = o.has(QStringLiteral("auto"));
        const QString folderError = readFolders(arq, conn.db(), o);
        if (!folderError.isEmpty())
            return fail(folderError);
        if (o.has(QStringLiteral("folder"))) {
            // One folder for every kind of this run.
            arq.folders.exportFolder = o.value(QStringLiteral("folder"));
            arq.folders.shortageFolder.clear();
            arq.folders.preInvoiceFolder.clear();
            arq.folders.invoiceFolder.clear();
        }
        ReturnFileWriter writer(arq);
        if (arq.automatic) {
            QList<KindSettings> pending;
            if (!arq.openAutoKindSettings(pending))
                return 1;
            if (pending.isEmpty()) {
                std::printf("Nenhum retorno a exportar.\n");
                return 0;
            }
            writer.runAutomatic(pending);
        } else {
            arq.kind = kind;
            // Exit code 1 when the settings fail to load or the layout is not loaded or has no
            // fields.
            if (!arq.openKindSettings(kind, Direction::Export) || !arq.layout.loaded || arq.layout.fields.isEmpty())
                return 1;
            // --returns is a comma list with empty parts dropped, so "12,,15" gives 12 and 15.
            // Otherwise every distinct return in the layout's source view is taken; the source is
            // uppercased to match the names allowed by allReturns.
            writer.returnNumbers = o.has(QStringLiteral("returns"))
                ? o.value(QStringLiteral("returns")).split(u',', Qt::SkipEmptyParts)
                : allReturns(conn.db(), arq.layout.source.toUpper());
            // A return is named by its positive number, nothing else.
            for (const QString &n : std::as_const(writer.returnNumbers)) {
                bool ok = false;
                // "0", "-3" or "abc" refuses the whole run before anything is written; the echoed
                // text is cut to 40 characters.
                const qlonglong v = n.trimmed().toLongLong(&ok);
                if (!ok || v <= 0)
                    return fail(QStringLiteral("número de retorno inválido: %1").arg(n.left(40)));
            }
            if (writer.returnNumbers.isEmpty()) {
                std::printf("Nenhum retorno a exportar.\n");
                return 0;
            }
            writer.exportReturns();
        }
        for (const QString &line : std::as_const(log.report))
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        // The run succeeds only if the log reported nothing and the writer did not fail.
        code = log.report.isEmpty() && !writer.failed() ? 0 : 1;
    }
    return *code;
}

// ---------------------------------------------------------------------------
// Sample layouts: what a support technician would set up with the layout
// editor for a pharmacy starting to buy by file.

int sampleLayouts(const QStringList &args)
{
    const Options o(args, {}, {});
    if (!o.ok())
        return fail(o.error());
    if (o.positional().size() > 1)
        return fail(QStringLiteral("uso: vesk-batch sample-layouts [BANCO]"));
    const QString path = databaseArgument(o);
    // Here the connection is not in an inner block; it is destroyed on return, after the db handle
    // of the try block has gone out of scope.
    Connection conn(path);
    if (!conn.error().isEmpty())
        return fail(conn.error());
    try {
        QSqlDatabase db = conn.db();
        // The sample layouts are written in one transaction, committed only when
        // writeSampleLayouts returns without throwing.
        Sql::Transaction tx(db);
        writeSampleLayouts(db, DbDateTime::nowText());
        tx.commit();
    } catch (const VeskError &e) {
        return fail(e, path);
    }
    return 0;
}

// Each command is a namespace-scope BatchCommand built from its name, usage text and handler.
const BatchCommand importCommand("import-orders", kImportUsage, importOrders);
const BatchCommand exportCommand("export-returns",
                                 "export-returns [BANCO] [--kind 2|3|4|6] [--auto] [--folder PASTA] [--returns N,N...] [--code-page NOME]",
                                 exportReturns);
const BatchCommand layoutsCommand("sample-layouts", "sample-layouts [BANCO]", sampleLayouts);

} // namespace
