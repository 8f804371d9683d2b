// One station of a shop working on a shared database (a file or a server
// address): each round it types an order for a store and saves it, closes
// it, notes shortages for one of two shared stores and buys that store's
// shortage list into a new order. Every step is printed on its own line:
//
//   pedido N            order N saved with its items
//   fechado N           order N closed
//   separado N          order N split off while closing
//   falta LOJA PROD QTD QTD noted for product PROD on store LOJA's list
//   compra N            order N holding the store's shortage list
//   descartado N        order N taken but discarded (no item could be bought)
//   tempo MS            the rounds' time, in milliseconds
//
// Exits 0 when every step went through; a database busy past the wait is a
// failure (exit 1, the reason on stderr).
//
// With "--bench DATABASE PROCESSES ROUNDS" it starts PROCESSES copies of
// itself on the database and prints the throughput of their rounds.
#include "common/Interaction.h"
#include "common/Sql.h"
#include "common/VeskError.h"
#include "database/DatabaseAddress.h"
#include "database/UGlobal.h"
#include "orders/UDmPedido.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextStream>

#include <algorithm>
#include <memory>
#include <vector>

using namespace vesk;

namespace {

constexpr int ItemsPerOrder = 3;
constexpr int IncrementsPerRound = 3;

/// Keeps the last error the engine reported instead of showing it.
class RecordingInteraction : public HeadlessInteraction {
public:
    QString lastError;

protected:
    void showError(const QString &text, const QString &) override { lastError = text; }
    void showWarning(const QString &, const QString &) override {}
    void showNotices(const QString &, const QStringList &) override {}
    void showProgress(const QString &, int, int) override {}
};

struct Product {
    int id = 0;
    QString code;
};

class Station {
public:
    Station(QSqlDatabase db, int station, QTextStream &out) : m_db(db), m_station(station), m_out(out) {}

    void run(int rounds)
    {
        m_global.load(m_db, m_ui);
        m_global.UserType = QStringLiteral("0"); // the automatic closing is the administrator's
        m_global.UserId = 900 + m_station;
        if (!m_global.isDataUpToDate())
            throw VeskError(QStringLiteral("base de dados desatualizada"));
        readStoresAndProducts();
        TdmPedido engine(m_db, m_global, m_ui);
        engine.LoadReferenceData();
        QElapsedTimer timer;
        timer.start();
        for (int r = 0; r < rounds; ++r) {
            const int store = m_stores.at((m_station + r) % int(m_stores.size()));
            const QString number = typeOrder(engine, store, r);
            if (!number.isEmpty())
                close(engine, number);
            // Two stores shared by every station: their lists are where
            // stations meet.
            noteAndBuy(engine, m_stores.at(r % 2), r);
        }
        m_out << "tempo " << timer.elapsed() << '\n';
    }

private:
    void readStoresAndProducts()
    {
        QSqlQuery s = Sql::exec(m_db, QStringLiteral(
            "SELECT CLI_IDENTI FROM TPD_CLIENT WHERE CLI_IDENTI IN (SELECT CTR_CLI_IDENTI FROM TPD_CONTRO) "
            "ORDER BY CLI_IDENTI"));
        while (s.next())
            m_stores.push_back(s.value(0).toInt());
        QSqlQuery p = Sql::exec(m_db, QStringLiteral(
            "SELECT PRO_IDENTI, PRO_CODEXT FROM TPD_PRODUT ORDER BY PRO_IDENTI"));
        while (p.next())
            m_products.push_back({p.value(0).toInt(), p.value(1).toString()});
        if (m_stores.size() < 2 || m_products.size() < 40)
            throw VeskError(QStringLiteral("a base precisa de duas lojas e quarenta produtos"));
    }

    /// Adds the product; false when the rules refuse it for this order.
    bool addItem(TdmPedido &engine, const Product &product, double quantity)
    {
        if (engine.findItem(product.id))
            return false;
        bool ok = engine.InsertItem() && engine.SetItemCode(product.code) && engine.SetItemQuantity(quantity)
                  && engine.PostItem();
        if (!engine.LastWriteError.isEmpty())
            throw VeskError(QStringLiteral("item %1 não gravado: %2").arg(product.code, engine.LastWriteError));
        if (!ok)
            engine.CancelItem();
        return ok;
    }

    /// Checks the saved order against the engine's: the save itself keeps
    /// its failures to itself.
    void requireSaved(TdmPedido &engine, const QString &number)
    {
        const QVariant items = Sql::scalar(m_db, QStringLiteral("SELECT PED_QTDITE FROM TPD_PEDIDO WHERE PED_PEDPAL = ?"),
                                           {number});
        if (!items.isValid() || items.toInt() != engine.totals.ItemCount)
            throw VeskError(QStringLiteral("pedido %1 não foi gravado").arg(number));
    }

    // Typed as at the order screen: each item is written as it is posted.
    QString typeOrder(TdmPedido &engine, int store, int round)
    {
        engine.OrderMode = QStringLiteral("PEDIDO");
        engine.CreateOrder(store);
        const QString number = engine.qryPedido.PED_PEDPAL;
        int added = 0;
        // Products spread over the catalogue, a different slice per station
        // and round; the ones the store may not buy are passed over.
        const int start = (m_station * 37 + round * 11) % int(m_products.size());
        for (int k = 0; k < 30 && added < ItemsPerOrder; ++k) {
            const Product &p = m_products.at((start + k * 7) % int(m_products.size()));
            if (addItem(engine, p, 1 + (k % 3)))
                ++added;
        }
        engine.SaveOrDiscardOrder();
        if (added == 0) {
            m_out << "descartado " << number << '\n';
            return {};
        }
        requireSaved(engine, number);
        m_out << "pedido " << number << '\n';
        return number;
    }

    void close(TdmPedido &engine, const QString &number)
    {
        CloseOutcome outcome;
        engine.CloseOrderAutomatically(number, false, &outcome);
        const QVariant status = Sql::scalar(m_db, QStringLiteral("SELECT PED_STATUS FROM TPD_PEDIDO WHERE PED_PEDPAL = ?"),
                                            {number});
        if (status.toString().trimmed() != QLatin1String("2"))
            throw VeskError(QStringLiteral("pedido %1 não fechou: %2").arg(number, outcome.result));
        m_out << "fechado " << number << '\n';
        for (const QString &split : outcome.splitOrders)
            m_out << "separado " << split << '\n';
    }

    void noteAndBuy(TdmPedido &engine, int store, int round)
    {
        engine.OrderMode = QStringLiteral("PEDIDO");
        engine.CreateOrder(store);
        const QString number = engine.qryPedido.PED_PEDPAL;
        // A few products every station notes, so that increments to one
        // row meet.
        for (int k = 0; k < IncrementsPerRound; ++k) {
            const Product &p = m_products.at((round + m_station + k) % 6);
            OrderItem noted;
            noted.ITP_PRO_IDENTI = p.id;
            noted.ITP_PRO_CODEXT = p.code;
            noted.ITP_COMFAL = 1 + (m_station + k) % 3;
            engine.ReturnItemToShortages(noted);
            m_out << "falta " << store << ' ' << p.id << ' ' << noted.ITP_COMFAL << '\n';
        }
        m_ui.lastError.clear();
        {
            // Attended, so that a failed purchase is reported rather than
            // only undone.
            const ModeScope attended = engine.attended();
            engine.BuyShortages();
        }
        if (!m_ui.lastError.isEmpty())
            throw VeskError(QStringLiteral("faltas não compradas no pedido %1: %2").arg(number, m_ui.lastError));
        const bool bought = engine.totals.ItemCount > 0;
        engine.SaveOrDiscardOrder();
        if (!bought) {
            m_out << "descartado " << number << '\n';
            return;
        }
        requireSaved(engine, number);
        m_out << "compra " << number << '\n';
    }

    QSqlDatabase m_db;
    const int m_station;
    QTextStream &m_out;
    RecordingInteraction m_ui;
    TGlobal m_global;
    std::vector<int> m_stores;
    std::vector<Product> m_products;
};

int runStation(const QString &database, int station, int rounds)
{
    QTextStream out(stdout);
    int rc = 0;
    {
        try {
            // A busy database is waited for as the program waits; past the
            // wait it is a failure like any other.
            QSqlDatabase db = DatabaseAddress::parse(database).open(QStringLiteral("station"), 30000);
            Station(db, station, out).run(rounds);
        } catch (const VeskError &e) {
            out.flush();
            QTextStream(stderr) << "estação " << station << ": " << e.message() << '\n';
            rc = 1;
        }
        QSqlDatabase::database(QStringLiteral("station"), false).close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("station"));
    out.flush();
    return rc;
}

int runBench(const QString &program, const QString &database, int processes, int rounds)
{
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < processes; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(program, {database, QString::number(i), QString::number(rounds)});
        runs.push_back(std::move(p));
    }
    int saved = 0, closed = 0, increments = 0, bought = 0, failed = 0;
    qint64 slowest = 1;
    for (auto &p : runs) {
        if (!p->waitForFinished(-1) || p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            ++failed;
            QTextStream(stderr) << p->readAllStandardError();
        }
        for (const QString &line : QString::fromUtf8(p->readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = line.split(' ');
            if (f[0] == QLatin1String("pedido"))
                ++saved;
            else if (f[0] == QLatin1String("fechado"))
                ++closed;
            else if (f[0] == QLatin1String("falta"))
                ++increments;
            else if (f[0] == QLatin1String("compra"))
                ++bought;
            else if (f[0] == QLatin1String("tempo"))
                slowest = std::max(slowest, f.value(1).toLongLong());
        }
    }
    const double s = slowest / 1000.0;
    QTextStream out(stdout);
    out << DatabaseAddress::parse(database).engineName() << ", " << processes << " processo(s) x " << rounds
        << " rodadas, " << QString::number(s, 'f', 2) << " s (o mais lento)\n"
        << "  pedidos gravados  " << saved << "  " << QString::number(saved / s, 'f', 1) << "/s\n"
        << "  pedidos fechados  " << closed << "  " << QString::number(closed / s, 'f', 1) << "/s\n"
        << "  incrementos       " << increments << "  " << QString::number(increments / s, 'f', 1) << "/s\n"
        << "  listas compradas  " << bought << "  " << QString::number(bought / s, 'f', 1) << "/s\n";
    if (failed)
        out << "  " << failed << " processo(s) falharam\n";
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args.at(1) == QLatin1String("--bench"))
        return runBench(app.applicationFilePath(), args.at(2), args.at(3).toInt(), args.at(4).toInt());
    if (args.size() != 4) {
        QTextStream(stderr) << "uso: station_worker BANCO ESTAÇÃO RODADAS | --bench BANCO PROCESSOS RODADAS\n";
        return 2;
    }
    return runStation(args.at(1), args.at(2).toInt(), args.at(3).toInt());
}
