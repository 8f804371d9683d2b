/*
 * Builds a small demo database with vesk-batch, copies it to the test server when one is
 * configured, then runs eight station_worker processes against it at once. Each worker's standard
 * output is parsed into order numbers (kept, closed, discarded), purchases and shortage notes. The
 * database is then compared with what the workers reported: the numbers the order sequence moved
 * over, the header figures and items of each order, and the store-by-product shortage balance.
 */
#include "support/TestDatabase.h"

#include "database/DatabaseAddress.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

QString program(const char *name)
{
    // VESK_BIN_DIR overrides where the programs are looked for; without it they are taken from the
    // test executable's own directory.
    return QDir(qEnvironmentVariable("VESK_BIN_DIR", QCoreApplication::applicationDirPath())).filePath(name);
}

// Runs vesk-batch to its end; the error text when it failed.
QString batch(const QStringList &args)
{
    QProcess p;
    p.start(program("vesk-batch"), args);
    // The wait is five minutes; on timeout a fixed message is returned instead of the process's
    // error output.
    if (!p.waitForFinished(300000))
        return QStringLiteral("vesk-batch did not finish");
    // A crash or a nonzero exit returns whatever the process wrote to standard error; an empty
    // string means success, which callers compare with QString().
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return QString::fromUtf8(p.readAllStandardError());
    return {};
}

using Key = std::pair<int, int>; // store, product

// What each store's list holds of a product, plus what its orders took from
// the list: noting adds to the first, buying moves from the first to the
// second, so only new notes change the sum.
std::map<Key, double> shortageBalance(const QSqlDatabase &db)
{
    std::map<Key, double> out;
    QSqlQuery f(db);
    EXPECT_TRUE(f.exec("SELECT FAL_CLI_IDENTI, FAL_PRO_IDENTI, FAL_QTDFAL FROM TPD_FALTAS"));
    while (f.next())
        out[{f.value(0).toInt(), f.value(1).toInt()}] += f.value(2).toDouble();
    QSqlQuery i(db);
    EXPECT_TRUE(i.exec("SELECT P.PED_CLI_IDENTI, I.ITP_PRO_IDENTI, I.ITP_COMFAL FROM TPD_ITEPED I "
                       "JOIN TPD_PEDIDO P ON P.PED_PEDPAL = I.ITP_PED_PEDPAL WHERE I.ITP_COMFAL <> 0"));
    while (i.next())
        out[{i.value(0).toInt(), i.value(1).toInt()}] += i.value(2).toDouble();
    return out;
}

qint64 sequence(const QSqlDatabase &db)
{
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec("SELECT SIS_SEQPED FROM TPD_SISTEM"));
    // Gives -1 when TPD_SISTEM has no row, so the later count check fails instead of reading
    // garbage.
    return q.next() ? q.value(0).toLongLong() : -1;
}

// The first group holds the order row's own figures, the second the sums rebuilt from its item
// rows, so the two can be compared.
struct Order {
    QString status;
    int itemCount = 0;
    double gross = 0, net = 0;
    int items = 0;
    double itemsGross = 0, itemsNet = 0;
};

std::map<QString, Order> ordersAfter(const QSqlDatabase &db, qint64 firstNumber)
{
    std::map<QString, Order> out;
    // Numbers are padded to 11 digits so the string comparison in the queries orders them like
    // integers, e.g. 42 becomes 00000000042.
    const QString from = QStringLiteral("%1").arg(firstNumber, 11, 10, QChar('0'));
    QSqlQuery o(db);
    o.prepare("SELECT PED_PEDPAL, PED_STATUS, PED_QTDITE, PED_TOTBRT, PED_TOTLIQ FROM TPD_PEDIDO WHERE PED_PEDPAL > ?");
    o.addBindValue(from);
    EXPECT_TRUE(o.exec());
    while (o.next())
        out[o.value(0).toString()] = {o.value(1).toString().trimmed(), o.value(2).toInt(), o.value(3).toDouble(),
                                      o.value(4).toDouble()};
    QSqlQuery i(db);
    i.prepare("SELECT ITP_PED_PEDPAL, ITP_QTDPED, ITP_VLRVEN, ITP_VLRLIQ FROM TPD_ITEPED WHERE ITP_PED_PEDPAL > ?");
    i.addBindValue(from);
    EXPECT_TRUE(i.exec());
    while (i.next()) {
        // An item whose order row is missing still creates an entry, with empty status and zero
        // header figures, which the checks below reject.
        Order &order = out[i.value(0).toString()];
        // Quantity is cut to whole units before pricing: 2.7 at 0.5 counts as 2 x 0.5 = 1.0.
        const double q = std::trunc(i.value(1).toDouble());
        ++order.items;
        order.itemsGross += q * i.value(2).toDouble();
        order.itemsNet += q * i.value(3).toDouble();
    }
    return out;
}

} // namespace

// Eight stations on one database (a file, or the test server's database)
// save, close and buy orders and note shortages at once: every number is
// given once and accounted for, every order is whole, and every note counts.
TEST(StationConcurrency, EightStationsOnOneDatabase)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("demo.db");
    ASSERT_EQ(batch({"demo-data", file, "--profile", "small"}), QString());
    std::optional<vesk::test::TestDatabase> server;
    QString target = file;
    if (vesk::test::TestDatabase::onServer()) {
        server.emplace();
        // The connection is closed before copy-db writes into the server database.
        server->close();
        ASSERT_EQ(batch({"copy-db", file, server->path()}), QString());
        target = server->path();
    }

    const QString check = QStringLiteral("stations-check");
    {
        QSqlDatabase db = vesk::DatabaseAddress::parse(target).open(check);
        const qint64 before = sequence(db);
        const std::map<Key, double> balanceBefore = shortageBalance(db);
        // Closed while the workers run and reopened for the checks.
        db.close();

        constexpr int Stations = 8;
        constexpr int Rounds = 3;
        std::vector<std::unique_ptr<QProcess>> runs;
        for (int i = 0; i < Stations; ++i) {
            runs.push_back(std::make_unique<QProcess>());
            runs.back()->start(program("station_worker"), {target, QString::number(i), QString::number(Rounds)});
        }
        QStringList numbers;
        QSet<QString> closed, kept, discarded;
        std::map<Key, double> noted;
        int saved = 0, bought = 0;
        for (auto &p : runs) {
            // A worker still running after three minutes ends the test here.
            ASSERT_TRUE(p->waitForFinished(180000));
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
            // Each line is "falta store product quantity", "tempo ...", "fechado number", or a
            // word followed by a newly taken order number.
            for (const QString &line : QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
                const QStringList f = line.split(' ');
                const QString &what = f[0];
                if (what == "falta") {
                    noted[{f[1].toInt(), f[2].toInt()}] += f[3].toDouble();
                    continue;
                }
                if (what == "tempo")
                    continue;
                if (what == "fechado") {
                    closed.insert(f[1]);
                    continue;
                }
                // Every other word carries a number from the sequence; separado counts as closed,
                // descartado as discarded, anything else as kept.
                numbers << f[1];
                if (what == "separado")
                    closed.insert(f[1]);
                else if (what == "descartado")
                    discarded.insert(f[1]);
                else
                    kept.insert(f[1]);
                // Each comparison adds one when true.
                saved += what == "pedido";
                bought += what == "compra";
            }
        }
        // Eight stations times three rounds: 24 saved orders.
        EXPECT_EQ(saved, Stations * Rounds);
        EXPECT_GT(bought, 0);

        // Numbers: each given once, and together exactly those the sequence moved over.
        db.open();
        const qint64 after = sequence(db);
        EXPECT_EQ(QSet<QString>(numbers.begin(), numbers.end()).size(), numbers.size()) << "a number given twice";
        // For example, a sequence moving from 100 to 124 must match exactly 24 reported numbers.
        EXPECT_EQ(after - before, numbers.size()) << "numbers taken that no station accounts for";
        for (qint64 n = before + 1; n <= after; ++n)
            EXPECT_TRUE(numbers.contains(QStringLiteral("%1").arg(n, 11, 10, QChar('0')))) << "lost number " << n;

        // Orders: the ones kept are there, whole; the closed ones closed.
        const std::map<QString, Order> orders = ordersAfter(db, before);
        for (const auto &[number, o] : orders) {
            SCOPED_TRACE(number.toStdString());
            EXPECT_TRUE(kept.contains(number) || closed.contains(number)) << "an order no station made";
            EXPECT_EQ(o.status, closed.contains(number) ? "2" : "0");
            EXPECT_GT(o.items, 0);
            EXPECT_EQ(o.itemCount, o.items);
            // Allows a cent of rounding per item plus a little slack: three items may differ by
            // 0.031.
            EXPECT_NEAR(o.gross, o.itemsGross, 0.01 * o.items + 0.001);
            EXPECT_NEAR(o.net, o.itemsNet, 0.01 * o.items + 0.001);
        }
        for (const QString &n : kept)
            EXPECT_TRUE(orders.count(n)) << "saved order missing: " << n.toStdString();
        for (const QString &n : closed)
            EXPECT_TRUE(orders.count(n)) << "closed order missing: " << n.toStdString();
        for (const QString &n : discarded)
            EXPECT_FALSE(orders.count(n)) << "discarded order still there: " << n.toStdString();

        // Shortages: list plus what orders took moved by exactly the notes.
        std::map<Key, double> expected = balanceBefore;
        for (const auto &[key, amount] : noted)
            expected[key] += amount;
        std::map<Key, double> balanceAfter = shortageBalance(db);
        for (const auto &[key, amount] : expected)
            EXPECT_DOUBLE_EQ(balanceAfter[key], amount) << "store " << key.first << " product " << key.second;
        // A key present only after the run is a change no note explains.
        for (const auto &[key, amount] : balanceAfter)
            EXPECT_TRUE(expected.count(key)) << "store " << key.first << " product " << key.second;
        db.close();
    }
    // The named connection can be removed only after the block ends and no QSqlDatabase handle to
    // it remains.
    QSqlDatabase::removeDatabase(check);
}
