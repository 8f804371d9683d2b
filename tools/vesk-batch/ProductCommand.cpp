// The product file without a screen: the catalogue priced for a store,
// kept as the price snapshot and written in the product-table layout.
#include "BatchCommands.h"

#include "common/Clock.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseSchema.h"
#include "database/UGlobal.h"
#include "leiautex/ActivityLog.h"
#include "leiautex/FolderSettings.h"
#include "leiautex/ProductFileWriter.h"
#include "leiautex/UDMArq.h"
#include "orders/ProductFileExport.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>
#include <memory>

using namespace vesk;
using namespace vesk::batch;

namespace {

constexpr const char *Usage = "export-products [BANCO] --store CODIGO [--folder PASTA] [--order codigo|descricao]";

// The folder the file goes to must exist, be a folder and take a new file.
void checkFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists())
        throw VeskError(QStringLiteral("a pasta de exportação não existe: %1").arg(folder));
    if (!info.isDir())
        throw VeskError(QStringLiteral("o caminho de exportação não é uma pasta: %1").arg(folder));
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral("vesk-XXXXXX.tmp")));
    if (!probe.open())
        throw VeskError(QStringLiteral("não é possível gravar na pasta de exportação: %1").arg(folder));
}

int exportProducts(const QStringList &args)
{
    const Options o(args, {QStringLiteral("store"), QStringLiteral("folder"), QStringLiteral("order")}, {});
    if (!o.ok())
        return fail(o.error());
    if (o.positional().size() > 1 || !o.has(QStringLiteral("store")))
        return fail(QStringLiteral("uso: vesk-batch %1").arg(QString::fromUtf8(Usage)));
    const QString order = o.value(QStringLiteral("order"), QStringLiteral("codigo"));
    if (order != QLatin1String("codigo") && order != QLatin1String("descricao"))
        return fail(QStringLiteral("ordem inválida: %1").arg(order));
    const QString path = databaseArgument(o);
    if (!QFileInfo::exists(path))
        return fail(QStringLiteral("banco de dados não encontrado: %1").arg(path));

    const QString name = QStringLiteral("products-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    int rc = 1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(lockWaitOption());
        if (!db.open() || !DatabaseSchema::hasApplicationId(db))
            return fail(QStringLiteral("não é um banco de dados do Vesk: %1").arg(path));
        try {
            // A newer program's database may hold what this one cannot read.
            DatabaseSchema::checkVersion(db);
            HeadlessInteraction ui;
            ui.quiet = true;
            TGlobal global;
            global.load(db, ui);
            // Pricing for a file works on the data there is.
            if (!global.isDataUpToDate())
                global.DataValidUntil = Clock::now().addDays(1);
            const QVariant store = Sql::scalar(db, QStringLiteral("SELECT CLI_IDENTI FROM TPD_CLIENT WHERE CLI_CODEXT = ?"),
                                               {o.value(QStringLiteral("store"))});
            if (!store.isValid() || store.isNull())
                throw VeskError(QStringLiteral("loja não encontrada: %1").arg(o.value(QStringLiteral("store"))));

            // Everything that can refuse the run is checked before the price
            // snapshot is rewritten: a run that writes no file leaves the
            // snapshot of the last file as it was.
            leiautex::MemoryLog log;
            log.echo = true;
            leiautex::TDMArq arq(db, ui, log);
            arq.kind = leiautex::FileKind::Products;
            arq.direction = leiautex::Direction::Export;
            if (!arq.openKindSettings(leiautex::FileKind::Products, leiautex::Direction::Export) || !arq.layout.loaded
                || arq.layout.fields.isEmpty())
                throw VeskError(QStringLiteral("não há lay-out padrão de tabela de produtos"));
            // Folders come from the database given, never from a person's settings.
            const QString folder = o.has(QStringLiteral("folder")) ? o.value(QStringLiteral("folder"))
                                                                   : leiautex::DatabaseFolders::read(db).general;
            if (folder.trimmed().isEmpty())
                throw VeskError(QStringLiteral("pasta de exportação não informada (--folder ou SIS_DIREXP)"));
            checkFolder(folder.trimmed());

            ProductFileExport::Header header;
            header.start = Clock::now();
            const QList<OrderItem> rows = ProductFileExport::PriceCatalogue(db, global, ui, store.toInt(), header);
            if (header.storeWord.isEmpty())
                header.storeWord = o.value(QStringLiteral("store"));
            // The snapshot is the prices of the file: it is kept only when
            // the file was written (a full disk keeps the last one).
            Sql::Transaction snapshot(db);
            ProductFileExport::BuildPriceSnapshot(db, header, rows, ui);

            leiautex::ProductFileWriter writer(arq);
            writer.folder = folder;
            writer.orderClause = order == QLatin1String("codigo") ? QStringLiteral(" order by pro_codext")
                                                                 : QStringLiteral(" order by pro_descri");
            const int result = writer.exportTable();
            for (const QString &line : std::as_const(log.report))
                std::fprintf(stderr, "%s\n", line.toUtf8().constData());
            if (result == 1) {
                snapshot.commit();
                std::printf("%s\n", writer.writtenFile().toUtf8().constData());
                rc = log.errors.isEmpty() ? 0 : 1;
            } else {
                rc = fail(QStringLiteral("o arquivo de produtos não foi gerado"));
            }
        } catch (const VeskError &e) {
            rc = fail(e, path);
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rc;
}

const BatchCommand productsCommand("export-products", Usage, exportProducts);

} // namespace
