// The order screen as the buyer meets it, on a database of the bench
// profile in a folder of its own:
//   vesk-batch demo-data /tmp/b30/VeskData.db --profile bench [--products 80000]
//   QT_QPA_PLATFORM=offscreen vesk-bench-order-screen /tmp/b30 [--rounds N]
// Prints:
// - "Digitar pedido" to a usable grid: the order created, the product list
//   built from the catalogue (cold: no cache file, a program just started),
//   read from its cache file (a program just started, the file there), or
//   already in memory (the second order of a run); the screen shown and its
//   grid painted with the prices of the rows in view;
// - after the logon, the order engine and the main window to the window
//   built, and the program's resident memory there and with the order
//   screen open (the first order of the run, no cache file);
// - a typed quantity to updated totals: a digit and Enter on a product row,
//   through the item's pricing and write, to the totals and the grid
//   repainted.
#include "ResidentMemory.h"
#include "common/Interaction.h"
#include "common/VeskError.h"
#include "order_entry/OrderGrids.h"
#include "order_entry/UCadPedido.h"
#include "orders/UDmPedido.h"
#include "app/UDmVesk.h"
#include "shell/UMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace vesk;
using Steady = std::chrono::steady_clock;

namespace {

double msSince(Steady::time_point start)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

/// One store to buy for: the screen takes it without asking.
void oneStore(TdmVesk &dm)
{
    std::vector<StoreListRow> only;
    for (const StoreListRow &s : dm.qryClient) {
        only.push_back(s);
        if (s.CLI_IDENTI > 0)
            break;
    }
    dm.qryClient = only;
}

/// From the menu entry to the grid painted; the screen stays open.
double openScreen(TdmVesk &dm, TdmPedido &engine, Interaction &ui, std::unique_ptr<TfrmCadPedido> &screen)
{
    // The main window reads the store list again when it is built.
    oneStore(dm);
    const auto t = Steady::now();
    engine.DiscardOrderCache();
    engine.OrderMode = QStringLiteral("PEDIDO");
    screen = std::make_unique<TfrmCadPedido>(dm, engine, ui, QString(), QStringLiteral("PEDIDO"), false);
    screen->show();
    QApplication::processEvents();
    screen->grdProdut->viewport()->repaint();
    return msSince(t);
}

using bench::rssMb;

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "uso: vesk-bench-order-screen PASTA_COM_VeskData.db [--rounds N]\n");
        return 1;
    }
    int rounds = 5;
    const int r = int(args.indexOf(QStringLiteral("--rounds")));
    if (r >= 0 && r + 1 < args.size())
        rounds = std::max(1, args.at(r + 1).toInt());

    HeadlessInteraction ui;
    ui.quiet = true;
    TdmVesk dm(args.first(), ui);
    if (!dm.isOpen())
        return 1;
    try {
        TGlobal &g = dm.global();
        g.DataValidUntil = QDateTime::currentDateTime().addDays(1);
        g.UserId = 1;
        dm.reloadLists();
        oneStore(dm);
        const QString cacheFile = g.CacheDir + QStringLiteral("CACHE.DAT");

        // As the program goes on after the logon: the order engine, the
        // main window built; then the first order screen.
        QFile::remove(cacheFile);
        const double rssLogon = rssMb();
        double mainMs = 0, firstScreenMs = 0, rssMain = 0, rssScreen = 0;
        {
            const auto t = Steady::now();
            TdmPedido engine(dm.connection(), g, ui);
            engine.PreloadReferenceData(); // as the program does after the logon
            // The window is built but not shown: shown, its information
            // panel waits for the network.
            TfrmMain window(dm, ui);
            window.setOrderEngine(engine);
            QApplication::processEvents();
            mainMs = msSince(t);
            rssMain = rssMb();
            std::unique_ptr<TfrmCadPedido> screen;
            firstScreenMs = openScreen(dm, engine, ui, screen);
            rssScreen = rssMb();
            screen->reject();
        }

        std::vector<double> cold, cached, inMemory, typed;
        int rows = 0;
        int products = 0;
        for (int i = 0; i < rounds; ++i) {
            std::unique_ptr<TfrmCadPedido> screen;
            {
                // A program just started, no cache file.
                QFile::remove(cacheFile);
                TdmPedido engine(dm.connection(), g, ui);
                products = int(engine.reference().products.size());
                cold.push_back(openScreen(dm, engine, ui, screen));
                rows = screen->grdProdut->model()->rowCount();
                screen->reject();
                screen.reset();
            }
            {
                // A program just started, the cache file there.
                // The snapshot read apart, as in the round above: the
                // first screen of the run above counts it.
                TdmPedido engine(dm.connection(), g, ui);
                engine.reference();
                cached.push_back(openScreen(dm, engine, ui, screen));
                screen->reject();
                screen.reset();

                // The next order of the same run.
                inMemory.push_back(openScreen(dm, engine, ui, screen));

                // Quantities typed on rows in view, one after the other.
                QTableView *grid = screen->grdProdut;
                grid->setFocus();
                QApplication::setActiveWindow(screen.get());
                const QAbstractItemModel *m = grid->model();
                int row = 0;
                for (int n = 0; n < 20 && row < m->rowCount(); ++row) {
                    if (m->index(row, ColSituationImage).data(ImageIndexRole).toInt() != 0)
                        continue;
                    grid->setCurrentIndex(m->index(row, ColQuantity));
                    const QString before = screen->dbTotLiq->text();
                    const auto t = Steady::now();
                    QTest::keyClick(grid, Qt::Key_3);
                    QTest::keyClick(grid, Qt::Key_Return);
                    screen->dbTotLiq->repaint();
                    grid->viewport()->repaint();
                    typed.push_back(msSince(t));
                    if (screen->dbTotLiq->text() == before)
                        std::fprintf(stderr, "row %d: the totals did not change\n", row);
                    ++n;
                }
                screen->reject();
                screen.reset();
            }
        }
        std::printf("order screen, %d products in the catalogue, %d rows listed, median of %d rounds\n", products, rows,
                    rounds);
        std::printf("  logon to the main window built                    %8.1f ms   goal  300 ms\n", mainMs);
        std::printf("  resident memory at the logon %.1f MB, at the main window %.1f MB (goal 80 MB)\n", rssLogon, rssMain);
        std::printf("  first order screen of the run, no cache file       %8.1f ms   goal 1000 ms\n", firstScreenMs);
        std::printf("  resident memory with the order screen open %.1f MB (goal 200 MB)\n", rssScreen);
        std::printf("  \"Digitar pedido\" to a usable grid, no cache file    %8.1f ms   goal 1000 ms\n", median(cold));
        std::printf("  \"Digitar pedido\" to a usable grid, from the file    %8.1f ms   goal 1000 ms\n", median(cached));
        std::printf("  \"Digitar pedido\" to a usable grid, list in memory   %8.1f ms   goal 1000 ms\n", median(inMemory));
        std::printf("  typed quantity to updated totals (%zu keys)       %8.1f ms   goal   50 ms (slowest %.1f ms)\n",
                    typed.size(), median(typed), typed.empty() ? 0.0 : *std::max_element(typed.begin(), typed.end()));
    } catch (const VeskError &e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
