// The layout-file engines without a screen: buying the order files of a
// folder and writing return files, for pharmacies that automate and for
// tests; and sample layouts for a demonstration database.
#include "BatchCommands.h"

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

/// One connection for the command, removed when it ends.
class Connection {
public:
    explicit Connection(const QString &path)
        : m_name(QStringLiteral("batch-leiautex-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(path);
        if (!QFileInfo::exists(path) || !db.open())
            m_error = QStringLiteral("não foi possível abrir o banco de dados: %1").arg(path);
        else if (!DatabaseSchema::hasApplicationId(db))
            m_error = QStringLiteral("o arquivo não é um banco de dados do Vesk: %1").arg(path);
        else
            Sql::exec(db, QStringLiteral("PRAGMA busy_timeout = 5000"));
    }
    ~Connection()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    const QString &error() const { return m_error; }

private:
    QString m_name;
    QString m_error;
};

int importOrders(const QStringList &args)
{
    const Options o(args, {QStringLiteral("folder"), QStringLiteral("mask"), QStringLiteral("user")}, {});
    if (!o.ok())
        return fail(o.error());
    if (o.positional().size() != 1)
        return fail(QStringLiteral("uso: vesk-batch import-orders BANCO [--folder PASTA] [--mask MASCARA] [--user N]"));
    std::optional<int> code;
    {
        Connection conn(o.positional().first());
        if (!conn.error().isEmpty())
            return fail(conn.error());
        HeadlessInteraction ui;
        MemoryLog log;
        log.echo = true;
        TDMArq arq(conn.db(), ui, log);
        arq.userId = o.value(QStringLiteral("user"), QStringLiteral("0")).toInt();
        arq.kind = FileKind::Orders;
        arq.direction = Direction::Import;
        if (!arq.openKindSettings(FileKind::Orders, Direction::Import))
            return 1;
        arq.folders.read(ui);
        try {
            applyDatabaseFolders(arq.folders, DatabaseFolders::read(conn.db()));
        } catch (const VeskError &e) {
            return fail(e.message());
        }
        if (!arq.folders.codePage.isEmpty())
            arq.codePage = CodePage::fromName(arq.folders.codePage);
        const QString folder = o.has(QStringLiteral("folder")) ? o.value(QStringLiteral("folder")) : arq.folders.importFolder;
        if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
            return fail(QStringLiteral("pasta de importação inexistente: %1").arg(folder));
        const QString mask = o.value(QStringLiteral("mask"), arq.folders.importMask);

        TdmClient client(conn.db());
        OrderFileReader reader(arq, client);
        reader.backupFolder = o.has(QStringLiteral("folder")) || arq.folders.backupFolder.trimmed().isEmpty()
            ? QDir(folder).filePath(FolderSettings::backupName())
            : arq.folders.backupFolder;
        reader.startRun();
        const QFileInfoList files = QDir(folder).entryInfoList({mask}, QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
        int stopped = 0;
        for (const QFileInfo &f : files) {
            const QString path = f.absoluteFilePath();
            const auto result = reader.readOrderFile(path);
            if (result == OrderFileReader::Aborted) {
                log.error(QStringLiteral("Impogene. Erro ao abrir arquivo texto ") + path);
                ++stopped;
                continue;
            }
            reader.recordImportedFile(path);
            if (result == OrderFileReader::Stopped)
                ++stopped;
        }
        for (const QString &line : std::as_const(log.report))
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        code = stopped == 0 ? 0 : 1;
    }
    return *code;
}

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
    const Options o(args, {QStringLiteral("kind"), QStringLiteral("folder"), QStringLiteral("returns"), QStringLiteral("user")},
                    {QStringLiteral("auto")});
    if (!o.ok())
        return fail(o.error());
    if (o.positional().size() != 1)
        return fail(QStringLiteral("uso: vesk-batch export-returns BANCO [--kind 2|3|4|6] [--auto] [--folder PASTA] [--returns N,N...]"));
    const QString kind = o.value(QStringLiteral("kind"), FileKind::PreInvoices);
    if (!QStringList{FileKind::PreInvoices, FileKind::Invoices, FileKind::Shortages, FileKind::InvoicesWithBatch}.contains(kind))
        return fail(QStringLiteral("tipo de arquivo inválido: %1").arg(kind));
    std::optional<int> code;
    {
        Connection conn(o.positional().first());
        if (!conn.error().isEmpty())
            return fail(conn.error());
        HeadlessInteraction ui;
        MemoryLog log;
        log.echo = true;
        TDMArq arq(conn.db(), ui, log);
        arq.userId = o.value(QStringLiteral("user"), QStringLiteral("0")).toInt();
        arq.direction = Direction::Export;
        arq.automatic = o.has(QStringLiteral("auto"));
        arq.folders.read(ui);
        try {
            applyDatabaseFolders(arq.folders, DatabaseFolders::read(conn.db()));
        } catch (const VeskError &e) {
            return fail(e.message());
        }
        if (!arq.folders.codePage.isEmpty())
            arq.codePage = CodePage::fromName(arq.folders.codePage);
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
            if (!arq.openKindSettings(kind, Direction::Export) || !arq.layout.loaded || arq.layout.fields.isEmpty())
                return 1;
            writer.returnNumbers = o.has(QStringLiteral("returns"))
                ? o.value(QStringLiteral("returns")).split(u',', Qt::SkipEmptyParts)
                : allReturns(conn.db(), arq.layout.source.toUpper());
            if (writer.returnNumbers.isEmpty()) {
                std::printf("Nenhum retorno a exportar.\n");
                return 0;
            }
            writer.exportReturns();
        }
        for (const QString &line : std::as_const(log.report))
            std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        code = log.report.isEmpty() ? 0 : 1;
    }
    return *code;
}

// ---------------------------------------------------------------------------
// Sample layouts: what a support technician would set up with the layout
// editor for a pharmacy starting to buy by file.

struct SampleField {
    int record;
    int role;
    int first;
    int last;
    const char *column;  // field catalogue column, or nullptr
    const char *fixed;   // fixed data, or nullptr
    const char *type;    // data type code
    const char *mask;    // format mask, or nullptr
};

QVariant catalogueCode(QSqlDatabase db, const QString &group, const QString &column, const QString &value)
{
    // Formats are taken without operator; the column name is one of two
    // fixed names.
    const QString withoutOperator = group == QLatin1String("LDE_TIPFOR")
        ? QStringLiteral(" AND COALESCE(DPA_PARCH2, '') = ''") : QString();
    const QVariant v = Sql::scalar(db, QStringLiteral("SELECT DPA_IDENTI FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = ? AND ")
                                           + column + QStringLiteral(" = ?") + withoutOperator
                                           + QStringLiteral(" ORDER BY DPA_IDENTI"),
                                   {group, value});
    if (!v.isValid())
        throw VeskError(QStringLiteral("vocabulário sem %1 = %2").arg(group, value));
    return v;
}

void addSampleLayout(QSqlDatabase db, int id, const QString &name, const QString &kind, const QString &direction,
                     const QString &source, int splitByDocument, const QList<SampleField> &fields)
{
    Sql::exec(db, QStringLiteral("DELETE FROM TPD_LAYDET WHERE LPA_LPA_IDENTI = ?"), {id});
    Sql::exec(db, QStringLiteral("DELETE FROM TPD_LAYPAR WHERE LPA_IDENTI = ?"), {id});
    Sql::exec(db, QStringLiteral("UPDATE TPD_LAYPAR SET LPA_PADRAO = 0 WHERE LPA_TIPARQ = ? AND LPA_INOUT = ?"), {kind, direction});
    Sql::exec(db, QStringLiteral(
        "INSERT INTO TPD_LAYPAR (LPA_IDENTI, LPA_DESCRI, LPA_PADRAO, LPA_TIPARQ, LPA_INOUT, LPA_MULPED, LPA_MULFIL, "
        "  LPA_MULARQ, LPA_MULEMP, LPA_CONSUL, LPA_SEPDEC, LPA_STATUS, LPA_PRGCRI, LPA_USUCRI, LPA_DATCRI) "
        "VALUES (?, ?, 1, ?, ?, ?, 0, 0, 0, ?, ',', '0', 'vesk-batch', 0, datetime('now', 'localtime'))"),
        {id, name, kind, direction, splitByDocument, source.isEmpty() ? QVariant() : QVariant(source)});
    int seq = 1;
    for (const SampleField &f : fields) {
        const QVariant camgra = f.column ? catalogueCode(db, QStringLiteral("LDE_CAMGRA"), QStringLiteral("DPA_DESRED"),
                                                         QString::fromLatin1(f.column))
                                         : QVariant();
        const QVariant tipfor = f.mask ? catalogueCode(db, QStringLiteral("LDE_TIPFOR"), QStringLiteral("DPA_PARCH1"),
                                                       QString::fromLatin1(f.mask))
                                       : QVariant();
        Sql::exec(db, QStringLiteral(
            "INSERT INTO TPD_LAYDET (LPA_LPA_IDENTI, LDE_SEQUEN, LDE_REGIST, LDE_REGASS, LDE_COLINI, LDE_COLFIM, "
            "  LDE_TIPDAD, LDE_TIPFOR, LDE_CAMGRA, LDE_DADFIX, LDE_PRGCRI, LDE_USUCRI) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'vesk-batch', 0)"),
            {id, seq++, f.record, f.role, f.first, f.last, f.type ? QVariant(QString::fromLatin1(f.type)) : QVariant(),
             tipfor, camgra, f.fixed ? QVariant(QString::fromLatin1(f.fixed)) : QVariant()});
    }
}

QList<SampleField> returnFields(const char *prefix, const char *documentColumn)
{
    return {
        {0, 0, 1, 3, nullptr, prefix, "30", nullptr},
        {0, 0, 4, 13, documentColumn, nullptr, "30", "#"},
        {0, 0, 14, 17, nullptr, ".TXT", "30", nullptr},
        {1, 1, 1, 1, nullptr, "1", "30", nullptr},
        {1, 1, 2, 12, "RPD_PEDPAL", nullptr, "30", "#"},
        {1, 1, 13, 27, documentColumn, nullptr, "30", "#"},
        {1, 1, 28, 42, "CTR_CODCLI", nullptr, "30", "#"},
        {1, 1, 43, 50, "RPD_DATPED", nullptr, "20", "ddmmyyyy"},
        {2, 2, 1, 1, nullptr, "2", "30", nullptr},
        {2, 2, 2, 14, "RIT_PRO_CODEXT", nullptr, "30", "%-*s"},
        {2, 2, 15, 19, "RIT_QTDPED", nullptr, "10", "%*.*d"},
        {2, 2, 20, 24, "RIT_QTDFAT", nullptr, "10", "%*.*d"},
        {2, 2, 25, 34, "RIT_VLRFAT", nullptr, "40", "%*.2f"},
        {9, 9, 1, 1, nullptr, "9", "30", nullptr},
        {9, 9, 2, 6, "RPD_QTDITE", nullptr, "10", "%*.*d"},
        {9, 9, 7, 18, "RPD_TOTLIQ", nullptr, "40", "%*.2f"},
    };
}

int sampleLayouts(const QStringList &args)
{
    const Options o(args, {}, {});
    if (!o.ok())
        return fail(o.error());
    if (o.positional().size() != 1)
        return fail(QStringLiteral("uso: vesk-batch sample-layouts BANCO"));
    Connection conn(o.positional().first());
    if (!conn.error().isEmpty())
        return fail(conn.error());
    try {
        QSqlDatabase db = conn.db();
        Sql::Transaction tx(db);
        // Orders: header "1" + store code (15) + the store's order number
        // (20); items "2" + product code or bar code (13) + quantity (5).
        addSampleLayout(db, 9001, QStringLiteral("Pedidos por arquivo (exemplo)"), FileKind::Orders, Direction::Import,
                        QString(), 0,
                        {{1, 1, 1, 1, nullptr, "1", nullptr, nullptr},
                         {1, 1, 2, 16, "CTR_CODCLI", nullptr, nullptr, nullptr},
                         {1, 1, 17, 36, "RPD_EXTERN", nullptr, nullptr, nullptr},
                         {2, 2, 1, 1, nullptr, "2", nullptr, nullptr},
                         {2, 2, 2, 14, "RIT_PRO_CODEXT", nullptr, nullptr, nullptr},
                         {2, 2, 15, 19, "RIT_QTDPED", nullptr, nullptr, nullptr}});
        addSampleLayout(db, 9002, QStringLiteral("Retorno de pré-notas (exemplo)"), FileKind::PreInvoices,
                        Direction::Export, QStringLiteral("V_PRENOT"), 1, returnFields("PRE", "RPD_PRENOT"));
        addSampleLayout(db, 9003, QStringLiteral("Retorno de notas fiscais (exemplo)"), FileKind::Invoices,
                        Direction::Export, QStringLiteral("V_NOTFIS"), 1, returnFields("NFE", "RPD_NOTFIS"));
        addSampleLayout(db, 9004, QStringLiteral("Retorno de faltas (exemplo)"), FileKind::Shortages,
                        Direction::Export, QStringLiteral("V_FALTA"), 1, returnFields("FAL", "RPD_PRENOT"));
        addSampleLayout(db, 9006, QStringLiteral("Retorno de notas com lote (exemplo)"), FileKind::InvoicesWithBatch,
                        Direction::Export, QStringLiteral("V_RETLTO"), 1, returnFields("LTE", "RPD_NOTFIS"));
        for (const QString &kind : {FileKind::PreInvoices, FileKind::Invoices, FileKind::Shortages, FileKind::InvoicesWithBatch})
            Sql::exec(db, QStringLiteral(
                "INSERT INTO TPD_LAYCON (LCF_TIPARQ, LCF_INOUT, LCF_EXPAUT, LCF_MOVARQ, LCF_ITEZER, LCF_PRGCRI) "
                "VALUES (?, '1', 1, 0, 0, 'vesk-batch') ON CONFLICT (LCF_TIPARQ, LCF_INOUT) DO NOTHING"), {kind});
        Sql::exec(db, QStringLiteral(
            "INSERT INTO TPD_LAYCON (LCF_TIPARQ, LCF_INOUT, LCF_EXPAUT, LCF_MOVARQ, LCF_ITEZER, LCF_PRGCRI) "
            "VALUES ('1', '0', 0, 1, 0, 'vesk-batch') ON CONFLICT (LCF_TIPARQ, LCF_INOUT) DO NOTHING"));
        tx.commit();
    } catch (const VeskError &e) {
        return fail(e.message());
    }
    return 0;
}

const BatchCommand importCommand("import-orders", "import-orders BANCO [--folder PASTA] [--mask MASCARA] [--user N]",
                                 importOrders);
const BatchCommand exportCommand("export-returns",
                                 "export-returns BANCO [--kind 2|3|4|6] [--auto] [--folder PASTA] [--returns N,N...]",
                                 exportReturns);
const BatchCommand layoutsCommand("sample-layouts", "sample-layouts BANCO", sampleLayouts);

} // namespace
