// demo-data: a new database filled with a deterministic, realistic data set
// of a pharmaceutical distributor, for demonstrations, tests and benchmarks.
#include "BatchCommands.h"
#include "DemoContext.h"

#include "common/Clock.h"
#include "common/DataFolder.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <optional>

using namespace vesk;
using namespace vesk::batch;
using namespace vesk::demo;

namespace {

const char *const kUsage = "demo-data [CAMINHO|postgresql://...] --profile small|bench [--seed N] [--today AAAA-MM-DD] "
                           "[--products N]";

std::optional<DemoProfile> profileNamed(const QString &name)
{
    DemoProfile p;
    p.name = name;
    if (name == QLatin1String("small")) {
        p.products = 400;
        p.stores = 8;
        p.units = 2;
        p.suppliers = 14;
        p.representatives = 2;
        p.ordersPerStore = 3;
        p.shortageStores = 3;
        return p;
    }
    if (name == QLatin1String("bench")) {
        p.products = 30000;
        p.stores = 150;
        p.units = 3;
        p.suppliers = 40;
        p.representatives = 8;
        p.ordersPerStore = 3;
        p.shortageStores = 40;
        return p;
    }
    return std::nullopt;
}

struct Request {
    QString path;
    DatabaseAddress address;
    DemoProfile profile;
    quint64 seed = 1;
    QDate today;
};

/// Reads and checks the arguments; an empty text means they are good.
QString readRequest(const QStringList &args, Request &r)
{
    const Options o(args, {QStringLiteral("profile"), QStringLiteral("seed"), QStringLiteral("today"),
                           QStringLiteral("products")}, {});
    if (!o.ok())
        return o.error();
    if (o.positional().size() > 1)
        return QStringLiteral("uso: vesk-batch %1").arg(QString::fromLatin1(kUsage));
    r.path = databaseArgument(o);
    if (r.path.trimmed().isEmpty())
        return QStringLiteral("caminho do banco de dados vazio");

    const QString profile = o.value(QStringLiteral("profile"));
    if (profile.isEmpty())
        return QStringLiteral("informe o perfil: --profile small ou --profile bench");
    const auto p = profileNamed(profile);
    if (!p)
        return QStringLiteral("perfil desconhecido: %1 (use small ou bench)").arg(profile);
    r.profile = *p;
    // The catalogue size of a profile can be set apart (80 000 products for
    // the product list's benchmark).
    if (o.has(QStringLiteral("products"))) {
        bool ok = false;
        const int n = o.value(QStringLiteral("products")).toInt(&ok);
        if (!ok || n < 50 || n > 1000000)
            return QStringLiteral("número de produtos inválido: %1 (use de 50 a 1000000)").arg(o.value(QStringLiteral("products")));
        r.profile.products = n;
        // Each maker offers some 750 products: a larger catalogue has more makers.
        r.profile.suppliers = std::max(r.profile.suppliers, n / 700 + 1);
    }

    if (o.has(QStringLiteral("seed"))) {
        bool ok = false;
        const QString s = o.value(QStringLiteral("seed"));
        r.seed = s.toULongLong(&ok);
        if (!ok || s.startsWith(QLatin1Char('+')))
            return QStringLiteral("semente inválida: %1 (use um número inteiro não negativo)").arg(s);
    }

    r.today = Clock::today();
    if (o.has(QStringLiteral("today"))) {
        const QString t = o.value(QStringLiteral("today"));
        static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        r.today = QDate::fromString(t, QStringLiteral("yyyy-MM-dd"));
        if (!iso.match(t).hasMatch() || !r.today.isValid())
            return QStringLiteral("data inválida: %1 (use AAAA-MM-DD)").arg(t);
    }

    try {
        r.address = databaseAt(r.path);
    } catch (const VeskError &e) {
        return e.message();
    }
    // A server database is made empty by whoever runs the server; the
    // schema is refused there when it already holds tables.
    if (r.address.onServer())
        return {};
    const QFileInfo info(r.path);
    if (info.isDir())
        return QStringLiteral("o caminho é uma pasta, não um arquivo: %1").arg(r.path);
    if (info.exists())
        return QStringLiteral("o arquivo já existe: %1").arg(r.path);
    if (!info.absoluteDir().exists())
        return QStringLiteral("a pasta não existe: %1").arg(info.absolutePath());
    return {};
}

struct Counts {
    int products = 0;
    int barcodes = 0;
    int stores = 0;
};

Counts countRows(const QSqlDatabase &db)
{
    Counts n;
    n.products = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_PRODUT")).toInt();
    n.barcodes = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_CODBAR")).toInt();
    n.stores = Sql::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TPD_CLIENT")).toInt();
    return n;
}

/// Fills the new database in one transaction and returns its main counts;
/// `pictures` collects the files written, so that a failure can take them
/// away again.
Counts fill(const QSqlDatabase &db, const Request &r, QStringList &pictures)
{
    // The pictures go beside the database file, or, for a server database,
    // into this station's data folder.
    const QString folder = r.address.onServer() ? DataFolder::locate().folder : QFileInfo(r.path).absolutePath();
    DemoContext c(db, r.seed, r.today, r.profile, folder);
    Sql::Transaction tx(db);
    fillDistributor(c);
    fillCatalogue(c);
    fillStores(c);
    fillCommercialRules(c);
    fillRuleCases(c);
    fillKits(c);
    fillFlexRules(c);
    fillOrdersAndReturns(c);
    fillInstallation(c, pictures);
    fillFileExchange(c, pictures);
    fillMarketing(c, pictures);
    fillProductPictures(c, pictures);
    // Last: its draws leave the rows made before it as they were.
    fillKitAndFlexExtras(c);
    // After every rule is in place.
    priceOpenOrders(c);
    tx.commit();
    return countRows(db);
}

int run(const QStringList &args)
{
    Request r;
    const QString problem = readRequest(args, r);
    if (!problem.isEmpty())
        return fail(problem);

    try {
        DatabaseSchema::createDatabase(r.address);
    } catch (const VeskError &e) {
        return fail(e.message());
    }

    const QString name = QStringLiteral("vesk-demo-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString failure;
    QStringList pictures;
    Counts n;
    {
        QSqlDatabase db = openIfPossible(r.path, name);
        if (!db.isOpen()) {
            failure = QStringLiteral("não foi possível abrir o banco de dados %1").arg(r.address.toText());
        } else {
            try {
                n = fill(db, r, pictures);
            } catch (const VeskError &e) {
                failure = e.message();
            } catch (const std::exception &e) {
                failure = QString::fromLocal8Bit(e.what());
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);

    if (!failure.isEmpty()) {
        // A half-filled demo database is worse than none: take it away (on
        // the server the transaction left nothing behind but the schema).
        if (!r.address.onServer()) {
            QFile::remove(r.path);
            QFile::remove(r.path + QStringLiteral("-journal"));
        }
        for (const QString &f : pictures)
            QFile::remove(f);
        return fail(failure);
    }
    std::printf("%s: perfil %s, semente %llu, data %s: %d produtos, %d códigos de barras, %d lojas\n",
                (r.address.onServer() ? r.address.toText() : QDir::toNativeSeparators(r.path)).toLocal8Bit().constData(),
                r.profile.name.toLatin1().constData(),
                static_cast<unsigned long long>(r.seed), r.today.toString(Qt::ISODate).toLatin1().constData(),
                n.products, n.barcodes, n.stores);
    return 0;
}

const BatchCommand demoData("demo-data", kUsage, run);

} // namespace
