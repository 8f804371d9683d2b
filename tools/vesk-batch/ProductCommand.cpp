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
#include "order_entry/ProductFileExport.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <cstdio>
#include <memory>

using namespace vesk;
using namespace vesk::batch;

namespace {

constexpr const char *Usage = "export-products BANCO --store CODIGO [--folder PASTA] [--order codigo|descricao]";

int exportProducts(const QStringList &args)
{
    const Options o(args, {QStringLiteral("store"), QStringLiteral("folder"), QStringLiteral("order")}, {});
    if (!o.ok())
        return fail(o.error());
    if (o.positional().size() != 1 || !o.has(QStringLiteral("store")))
        return fail(QStringLiteral("uso: vesk-batch %1").arg(QString::fromUtf8(Usage)));
    const QString order = o.value(QStringLiteral("order"), QStringLiteral("codigo"));
    if (order != QLatin1String("codigo") && order != QLatin1String("descricao"))
        return fail(QStringLiteral("ordem inválida: %1").arg(order));
    const QString path = o.positional().first();
    if (!QFileInfo::exists(path))
        return fail(QStringLiteral("banco de dados não encontrado: %1").arg(path));

    const QString name = QStringLiteral("products-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    int rc = 1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        if (!db.open() || !DatabaseSchema::hasApplicationId(db))
            return fail(QStringLiteral("não é um banco de dados do Vesk: %1").arg(path));
        try {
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

            ProductFileExport::Header header;
            header.start = Clock::now();
            const QList<OrderItem> rows = ProductFileExport::PriceCatalogue(db, global, ui, store.toInt(), header);
            if (header.storeWord.isEmpty())
                header.storeWord = o.value(QStringLiteral("store"));
            ProductFileExport::BuildPriceSnapshot(db, header, rows, ui);

            leiautex::MemoryLog log;
            log.echo = true;
            leiautex::TDMArq arq(db, ui, log);
            arq.kind = leiautex::FileKind::Products;
            arq.direction = leiautex::Direction::Export;
            if (!arq.openKindSettings(leiautex::FileKind::Products, leiautex::Direction::Export) || !arq.layout.loaded
                || arq.layout.fields.isEmpty())
                throw VeskError(QStringLiteral("não há lay-out padrão de tabela de produtos"));
            leiautex::ProductFileWriter writer(arq);
            // Folders come from the database given, never from a person's settings.
            writer.folder = o.has(QStringLiteral("folder")) ? o.value(QStringLiteral("folder"))
                                                            : leiautex::DatabaseFolders::read(db).general;
            if (writer.folder.trimmed().isEmpty())
                throw VeskError(QStringLiteral("pasta de exportação não informada (--folder ou SIS_DIREXP)"));
            writer.orderClause = order == QLatin1String("codigo") ? QStringLiteral(" order by pro_codext")
                                                                 : QStringLiteral(" order by pro_descri");
            const int result = writer.exportTable();
            for (const QString &line : std::as_const(log.report))
                std::fprintf(stderr, "%s\n", line.toUtf8().constData());
            if (result == 1) {
                std::printf("%s\n", writer.writtenFile().toUtf8().constData());
                rc = log.errors.isEmpty() ? 0 : 1;
            } else {
                rc = fail(QStringLiteral("o arquivo de produtos não foi gerado"));
            }
        } catch (const VeskError &e) {
            rc = fail(e.message());
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return rc;
}

const BatchCommand productsCommand("export-products", Usage, exportProducts);

} // namespace
