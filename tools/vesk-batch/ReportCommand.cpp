// vesk-batch report: writes the printed reports into PDF files without a
// screen: the same data, pages and text as the program's preview.
#include "BatchCommands.h"

#include "common/Clock.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseSchema.h"
#include "reports/ReportData.h"
#include "reports/ReportLayout.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QUuid>

#include <cstdio>

using namespace vesk;
using namespace vesk::batch;

namespace {

const char *Usage = "report orders|returns|shortages [BANCO] [--order N] [--store CÓDIGO] [--date DD/MM/AAAA] "
                    "[--page-break] --pdf ARQUIVO";

// Tries day/month/year first and falls back to ISO year-month-day. Any other text gives an invalid
// QDate, which the callers turn into an error message.
QDate parseDate(const QString &text)
{
    QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        d = QDate::fromString(text, Qt::ISODate);
    return d;
}

// The order a report was asked for: an order of the database for the orders
// report, a returned one for the reports read from the returns.
bool orderExists(const QSqlDatabase &db, const QString &kind, const QString &number)
{
    // The "orders" report looks the number up among the orders. Both "returns" and "shortages"
    // look it up in TPD_RETPED, because those two reports read the returned orders.
    const QString sql = kind == QLatin1String("orders")
                            ? QStringLiteral("select 1 from TPD_PEDIDO where PED_PEDPAL = ?")
                            : QStringLiteral("select 1 from TPD_RETPED where RPD_PEDPAL = ?");
    // A missing row gives an invalid QVariant, so the order counts as absent.
    return Sql::scalar(db, sql, {number}).isValid();
}

// Checks arguments, options and the database file before opening any connection. Every error goes
// through fail, and the PDF is written only after every check has passed.
int run(const QStringList &args)
{
    // The first list holds the options that take a value; "page-break" is a plain flag.
    const Options o(args, {QStringLiteral("order"), QStringLiteral("store"), QStringLiteral("date"), QStringLiteral("pdf"),
                           QStringLiteral("today")},
                    {QStringLiteral("page-break")});
    if (!o.ok())
        return fail(o.error());
    // Takes one or two positionals, the report kind and an optional database, and --pdf is
    // required.
    if (o.positional().isEmpty() || o.positional().size() > 2 || o.value(QStringLiteral("pdf")).isEmpty())
        return fail(QStringLiteral("uso: vesk-batch ") + QString::fromUtf8(Usage));
    const QString kind = o.positional().at(0);
    if (kind != QLatin1String("orders") && kind != QLatin1String("returns") && kind != QLatin1String("shortages"))
        return fail(QStringLiteral("relatório desconhecido: %1").arg(kind));
    const QString path = databaseArgument(o, 1);
    if (!databaseExists(path))
        return fail(QStringLiteral("banco de dados não encontrado: %1").arg(path));

    reports::ReportFilter filter;
    filter.pageBreak = o.has(QStringLiteral("page-break"));
    // A nullopt means the text is not a valid order number. An empty result means no order filter,
    // as the check before the order lookup relies on.
    const std::optional<QString> order = reports::orderNumberFilter(o.value(QStringLiteral("order")));
    if (!order)
        return fail(QStringLiteral("número de pedido inválido: %1").arg(o.value(QStringLiteral("order"))));
    filter.orderNumber = *order;
    if (o.has(QStringLiteral("date"))) {
        filter.date = parseDate(o.value(QStringLiteral("date")));
        if (!filter.date.isValid())
            return fail(QStringLiteral("data inválida: %1").arg(o.value(QStringLiteral("date"))));
    }
    // The report's reference day comes from the clock unless --today gives a fixed one.
    QDate today = Clock::today();
    if (o.has(QStringLiteral("today"))) {
        today = parseDate(o.value(QStringLiteral("today")));
        if (!today.isValid())
            return fail(QStringLiteral("data inválida: %1").arg(o.value(QStringLiteral("today"))));
    }

    // A fresh UUID in the connection name keeps this connection from clashing with any other
    // registered name.
    const QString name = QStringLiteral("vesk-report-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString failure;
    // The braces end the QSqlDatabase handle's life before removeDatabase is called. Qt warns if a
    // connection is removed while a handle to it still exists.
    int pages = 0;
    {
        // Opens read-only, since the report only reads.
        QSqlDatabase db = openIfPossible(path, name, {QStringLiteral("QSQLITE_OPEN_READONLY")});
        if (!db.isOpen() || !DatabaseSchema::hasApplicationId(db)) {
            failure = QStringLiteral("não é um banco de dados do Vesk: %1").arg(path);
        } else {
            // A VeskError from the checks, the builders or the PDF writer becomes the failure
            // text. The connection is still closed and removed afterwards.
            try {
                // A newer program's database may hold what this one cannot read.
                DatabaseSchema::checkVersion(db);
                // An order given but absent is reported as an error instead of producing an empty
                // PDF.
                if (!filter.orderNumber.isEmpty() && !orderExists(db, kind, filter.orderNumber))
                    throw VeskError(QStringLiteral("Pedido não encontrado"));
                if (o.has(QStringLiteral("store"))) {
                    // The store is given by its external code CLI_CODEXT. It is turned into the
                    // internal CLI_IDENTI that the filter holds.
                    const QVariant id = Sql::scalar(db, QStringLiteral("select CLI_IDENTI from TPD_CLIENT where CLI_CODEXT = ?"),
                                                    {o.value(QStringLiteral("store"))});
                    if (!id.isValid())
                        throw VeskError(QStringLiteral("loja não encontrada: %1").arg(o.value(QStringLiteral("store"))));
                    filter.storeId = id.toInt();
                }
                reports::ReportDocument doc;
                // The kind was already limited to three names, so the final else is the shortages
                // report.
                if (kind == QLatin1String("orders"))
                    doc = reports::ordersReport(db, filter, today);
                else if (kind == QLatin1String("returns"))
                    doc = reports::returnsReport(db, filter, today);
                else
                    doc = reports::shortagesReport(db, filter, today);
                const reports::PageModel model = reports::layOutReport(doc);
                reports::writePdf(model, o.value(QStringLiteral("pdf")), doc.title);
                // The page count comes from the same model that was written, so the printed count
                // matches the file.
                pages = model.pageCount();
            } catch (const VeskError &e) {
                failure = e.message();
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!failure.isEmpty())
        return fail(failure);
    // Prints the PDF path with native separators and the number of pages. On failure nothing
    // reaches stdout.
    std::printf("%s: %d página(s)\n", QDir::toNativeSeparators(o.value(QStringLiteral("pdf"))).toLocal8Bit().constData(),
                pages);
    return 0;
}

// Built at static initialisation with the command name, the usage text and run.
const BatchCommand report("report", Usage, run);

} // namespace
