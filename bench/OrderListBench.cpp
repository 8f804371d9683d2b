// Product list and closing figures on a database of the bench profile:
//   vesk-batch demo-data /tmp/bench.db --profile bench [--products 80000]
//   vesk-bench-orders /tmp/bench.db [--rounds N]
// Prints, each beside its floor:
// - building the list from the catalogue (and writing its cache file);
//   floor: an ordered scan of the same product rows reading every value;
// - reloading the list from its cache file; floor: reading the file;
// - the reload alone, many rounds, beside two reads of the same file: into
//   memory the program already holds (the copy alone) and with readAll,
//   with the page faults of each and the checksum's own speed;
// - the memory the list holds;
// - closing a 2 500-item imported order of a negotiated order type with
//   the supplier split and an item limit of 500, inside a transaction that
//   is rolled back.
#include "common/Clock.h"
#include "common/DbDateTime.h"
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseAddress.h"
#include "database/DatabaseSchema.h"
#include "database/UGlobal.h"
#include "orders/UDmPedido.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <vector>

using namespace vesk;
using SteadyClock = std::chrono::steady_clock;

namespace {

double msSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double, std::milli>(SteadyClock::now() - start).count();
}

// CPU time of this thread: on a machine shared with other builds the wall
// clock also counts the time the thread waited for a core.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Minor page faults of the process so far: fresh memory first touched.
long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

volatile qint64 g_sink = 0;

void scanFloor(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.exec(QStringLiteral(
        "SELECT PRO_IDENTI, PRO_CODEXT, PRO_DESCRI, PRO_DESDET, PRO_CODREF, PRO_SIGPOR, PRO_FOR_IDENTI, PRO_EMBVEN, "
        "PRO_QTDEMB, PRO_SITPRO, PRO_FILAUT, PRO_FARPOP, PRO_SITREG FROM TPD_PRODUT ORDER BY PRO_DESCRI, PRO_IDENTI"));
    qint64 n = 0;
    while (q.next()) {
        n += q.value(0).toInt() + q.value(6).toInt() + qint64(q.value(8).toDouble());
        for (int c : {1, 2, 3, 4, 5, 7, 9, 10, 11, 12})
            n += q.value(c).toString().size();
    }
    g_sink = n;
}

void readFloor(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    g_sink = bytes.size();
}

// The same read into memory the program already holds: the copy alone,
// without first touching fresh pages (which readAll does whenever the
// allocator hands it new memory, and a reload whose allocator reuses the
// last list's memory does not).
void readHeldFloor(const QString &path, QByteArray &held)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    held.resize(f.size());
    g_sink = f.read(held.data(), held.size());
}

// The ratios of paired rounds: their median and quartiles.
struct Spread {
    double low, middle, high;
};
Spread pairedRatios(const std::vector<double> &a, const std::vector<double> &b)
{
    std::vector<double> r;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        r.push_back(a[i] / b[i]);
    std::sort(r.begin(), r.end());
    if (r.empty())
        return {0, 0, 0};
    return {r[r.size() / 4], r[r.size() / 2], r[r.size() * 3 / 4]};
}

double least(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// Every product is negotiated at the order's own term, so a negotiated
// order prices all its items.
class NegotiatedRules : public CommercialRules {
public:
    void ApplySpecialNegotiation(const ReferenceData &ref, const PricingContext &ctx, OrderItem &item) const override
    {
        CommercialRules::ApplySpecialNegotiation(ref, ctx, item);
        item.ITP_CPG_IDENTI = ctx.order->PED_CPG_IDENTI;
    }
};

struct Header {
    int store = 0;
    int unit = 0;
    int term = 0;
    QString termCode;
};

Header firstStore(const QSqlDatabase &db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral(
        "SELECT CTR_CLI_IDENTI, CTR_UNI_IDENTI, CTR_CPG_IDENTI, CPG_CODEXT FROM TPD_CONTRO "
        "JOIN TPD_CONPGT ON CPG_IDENTI = CTR_CPG_IDENTI "
        "WHERE CTR_CLI_IDENTI IN (SELECT CUN_CLI_IDENTI FROM TPD_CLIUNI WHERE CUN_UNI_IDENTI = CTR_UNI_IDENTI) "
        "ORDER BY CTR_CLI_IDENTI"));
    Header h;
    if (q.next())
        h = {q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString()};
    return h;
}

// 2 500 products: 625 of each of the four largest suppliers (the rest from
// the next ones when one has fewer). With an item limit of 500 the supplier
// split and the item limit both cut.
std::vector<int> closingProducts(const QSqlDatabase &db)
{
    std::vector<int> ids;
    QSqlQuery s = Sql::exec(db, QStringLiteral(
        "SELECT PRO_FOR_IDENTI FROM TPD_PRODUT WHERE COALESCE(PRO_SITREG, '') <> 'D' "
        "GROUP BY PRO_FOR_IDENTI ORDER BY COUNT(*) DESC, PRO_FOR_IDENTI"));
    std::vector<int> suppliers;
    while (s.next())
        suppliers.push_back(s.value(0).toInt());
    for (int supplier : suppliers) {
        const int want = std::min(625, 2500 - int(ids.size()));
        if (want <= 0)
            break;
        QSqlQuery p = Sql::exec(db, QStringLiteral(
            "SELECT PRO_IDENTI FROM TPD_PRODUT WHERE PRO_FOR_IDENTI = ? AND COALESCE(PRO_SITREG, '') <> 'D' "
            "ORDER BY PRO_IDENTI LIMIT ?"), {supplier, want});
        while (p.next())
            ids.push_back(p.value(0).toInt());
    }
    return ids;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "uso: vesk-bench-orders BANCO [--rounds N]\n");
        return 1;
    }
    int rounds = 5;
    const int r = int(args.indexOf(QStringLiteral("--rounds")));
    if (r >= 0 && r + 1 < args.size())
        rounds = std::max(1, args.at(r + 1).toInt());

    // A file, or a database on a server ("postgresql://user@host:port/database").
    QSqlDatabase db;
    try {
        db = DatabaseAddress::parse(args.first()).open(QStringLiteral("bench"));
    } catch (const VeskError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    if (!DatabaseSchema::hasApplicationId(db)) {
        std::fprintf(stderr, "não é um banco de dados do Vesk\n");
        return 1;
    }
    try {
        HeadlessInteraction ui;
        ui.quiet = true;
        TGlobal global;
        global.load(db, ui);
        global.DataValidUntil = vesk::Clock::now().addDays(1);
        global.SplitSuppliers = true;
        QTemporaryDir cache;
        global.CacheDir = cache.path() + QLatin1Char('/');
        const QString file = global.CacheDir + QStringLiteral("CACHE.DAT");

        TdmPedido engine(db, global, ui, std::make_unique<NegotiatedRules>());
        const int products = int(engine.reference().products.size());
        std::vector<double> build, buildSave, scan, load, read, loadAlone;
        std::vector<double> buildCpu, scanCpu, loadCpu, readCpu;
        for (int i = 0; i < rounds; ++i) {
            auto t = SteadyClock::now();
            double c = cpuMs();
            scanFloor(db);
            scan.push_back(msSince(t));
            scanCpu.push_back(cpuMs() - c);

            global.CacheDir.clear();
            t = SteadyClock::now();
            c = cpuMs();
            engine.BuildProductList();
            build.push_back(msSince(t));
            buildCpu.push_back(cpuMs() - c);
            global.CacheDir = cache.path() + QLatin1Char('/');

            QFile::remove(file);
            t = SteadyClock::now();
            engine.BuildProductList();
            buildSave.push_back(msSince(t));

            t = SteadyClock::now();
            c = cpuMs();
            readFloor(file);
            read.push_back(msSince(t));
            readCpu.push_back(cpuMs() - c);

            t = SteadyClock::now();
            c = cpuMs();
            engine.BuildProductList();
            load.push_back(msSince(t));
            loadCpu.push_back(cpuMs() - c);

            ProductListStamp stamp;
            stamp.catalogueDate = DbDateTime::fromValue(Sql::scalar(db, QStringLiteral("SELECT SIS_DATATU FROM TPD_SISTEM")));
            stamp.installType = global.InstallType;
            stamp.databaseId = DatabaseSchema::identity(db);
            t = SteadyClock::now();
            const auto alone = ProductList::load(file, stamp);
            loadAlone.push_back(msSince(t));
            g_sink = alone ? alone->rowCount() : -1;
        }
        // --profile-load N: only the loading, N times (for a profiler).
        const int pl = int(args.indexOf(QStringLiteral("--profile-load")));
        if (pl >= 0 && pl + 1 < args.size()) {
            ProductListStamp stamp;
            stamp.catalogueDate = DbDateTime::fromValue(Sql::scalar(db, QStringLiteral("SELECT SIS_DATATU FROM TPD_SISTEM")));
            stamp.installType = global.InstallType;
            stamp.databaseId = DatabaseSchema::identity(db);
            for (int i = 0; i < args.at(pl + 1).toInt(); ++i)
                g_sink = ProductList::load(file, stamp)->rowCount();
            return 0;
        }
        // --profile-reload N: the whole reload of the order screen, N times;
        // --profile-read N: the floor's read, N times.
        const int pr = int(args.indexOf(QStringLiteral("--profile-reload")));
        if (pr >= 0 && pr + 1 < args.size()) {
            for (int i = 0; i < args.at(pr + 1).toInt(); ++i)
                engine.ReloadProductList();
            return 0;
        }
        const int pf = int(args.indexOf(QStringLiteral("--profile-read")));
        if (pf >= 0 && pf + 1 < args.size()) {
            for (int i = 0; i < args.at(pf + 1).toInt(); ++i)
                readFloor(file);
            return 0;
        }
        // The reload and its floors alone, many times over: steadier
        // medians on a busy machine.
        int reloadRounds = 31;
        const int rr = int(args.indexOf(QStringLiteral("--reload-rounds")));
        if (rr >= 0 && rr + 1 < args.size())
            reloadRounds = std::max(1, args.at(rr + 1).toInt());
        std::vector<double> aloneLoad, aloneRead, aloneHeld, loadFaults, readFaults, heldFaults;
        QByteArray held(QFile(file).size(), '\0');
        auto measure = [](std::vector<double> &cpu, std::vector<double> &faults, auto &&step) {
            const long f = minorFaults();
            const double c = cpuMs();
            step();
            cpu.push_back(cpuMs() - c);
            faults.push_back(double(minorFaults() - f));
        };
        // Every other round the reload goes first, so that neither side
        // always follows the other.
        for (int i = 0; i < reloadRounds; ++i) {
            if (i % 2)
                measure(aloneLoad, loadFaults, [&] { engine.ReloadProductList(); });
            measure(aloneHeld, heldFaults, [&] { readHeldFloor(file, held); });
            measure(aloneRead, readFaults, [&] { readFloor(file); });
            if (i % 2 == 0)
                measure(aloneLoad, loadFaults, [&] { engine.ReloadProductList(); });
        }

        const ProductList *list = engine.qryItePedCache();
        std::printf("product list, %d products in the catalogue, %d rows, median of %d rounds\n", products,
                    list ? list->rowCount() : 0, rounds);
        std::printf("  build from the catalogue      %8.1f ms   floor (ordered scan) %8.1f ms   ratio %.2f\n",
                    median(build), median(scan), median(build) / median(scan));
        std::printf("  build and write the cache     %8.1f ms\n", median(buildSave));
        std::printf("  reload from the cache file    %8.1f ms   floor (file read)    %8.1f ms   ratio %.2f\n",
                    median(load), median(read), median(load) / median(read));
        std::printf("  of which reading and checking the file %8.1f ms\n", median(loadAlone));
        std::printf("  CPU time: build %.1f ms, scan %.1f ms (ratio %.2f); reload %.1f ms, read %.1f ms (ratio %.2f)\n",
                    median(buildCpu), median(scanCpu), median(buildCpu) / median(scanCpu), median(loadCpu),
                    median(readCpu), median(loadCpu) / median(readCpu));
        const Spread vsHeld = pairedRatios(aloneLoad, aloneHeld);
        const Spread vsRead = pairedRatios(aloneLoad, aloneRead);
        std::printf("  reload alone, %d rounds, CPU time, median (least) [page faults]:\n", reloadRounds);
        std::printf("    reload %.2f (%.2f) ms [%.0f]; read into held memory %.2f (%.2f) ms [%.0f]; readAll %.2f (%.2f) ms "
                    "[%.0f]\n",
                    median(aloneLoad), least(aloneLoad), median(loadFaults), median(aloneHeld), least(aloneHeld),
                    median(heldFaults), median(aloneRead), least(aloneRead), median(readFaults));
        std::printf("    ratio to the held read: %.2f per round (quartiles %.2f to %.2f), %.2f of the least; "
                    "to readAll: %.2f per round\n",
                    vsHeld.middle, vsHeld.low, vsHeld.high, least(aloneLoad) / least(aloneHeld), vsRead.middle);
        // The checksum alone over the file in memory.
        {
            std::vector<double> t;
            for (int i = 0; i < 11; ++i) {
                const double c = cpuMs();
                g_sink = qint64(ListChecksum(held.constData(), held.size(), 1));
                t.push_back(cpuMs() - c);
            }
            std::printf("    checksum of the file in memory, median CPU time: %.2f ms\n", median(t));
        }
        std::printf("  cache file %.1f MB; list in memory %.1f MB\n", double(QFile(file).size()) / 1e6,
                    list ? double(list->memoryBytes()) / 1e6 : 0.0);

        // Closing.
        const Header h = firstStore(db);
        const std::vector<int> ids = closingProducts(db);
        global.MaxItems = 500;
        global.UserType = QStringLiteral("0"); // automatic closing is an administrator's
        std::vector<double> closing, closingCpu;
        int splits = 0;
        for (int i = 0; i < std::max(1, rounds / 2); ++i) {
            Sql::Transaction outer(db);
            const QString number = QStringLiteral("B%1").arg(i, 10, 10, QLatin1Char('0'));
            Sql::exec(db, QStringLiteral(
                "INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_MODDIG, PED_PEDIMP, PED_CLI_IDENTI, PED_UNI_IDENTI, "
                "PED_CPG_IDENTI, PED_CPG_CODEXT, PED_TIPPED, PED_VALIDO, PED_QTDITE, PED_KCB_IDENTI) "
                "VALUES (?, '1', '2', 'S', ?, ?, ?, ?, 'NG', 'N', ?, 0)"),
                {number, h.store, h.unit, h.term, h.termCode, int(ids.size())});
            QSqlQuery ins(db);
            ins.prepare(QStringLiteral("INSERT INTO TPD_ITEPED (ITP_PED_PEDPAL, ITP_PRO_IDENTI, ITP_PRO_CODEXT, ITP_QTDPED, "
                                       "ITP_STATUS) SELECT ?, PRO_IDENTI, PRO_CODEXT, 2, '1' FROM TPD_PRODUT WHERE PRO_IDENTI = ?"));
            for (int id : ids) {
                ins.bindValue(0, number);
                ins.bindValue(1, id);
                ins.exec();
            }
            CloseOutcome out;
            const auto t = SteadyClock::now();
            const double c = cpuMs();
            engine.CloseOrderAutomatically(number, false, &out);
            closing.push_back(msSince(t));
            closingCpu.push_back(cpuMs() - c);
            splits = int(out.splitOrders.size());
            if (i == 0)
                std::printf("closing: %s, state %s, %d orders split off, notices: %s\n", qPrintable(out.result),
                            qPrintable(out.status), splits, qPrintable(out.notices.join(QStringLiteral(" | "))));
        }
        std::printf("  close a %d-item imported order  %8.1f ms, CPU %.1f ms (median of %d)\n", int(ids.size()),
                    median(closing), median(closingCpu), int(closing.size()));
    } catch (const VeskError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
