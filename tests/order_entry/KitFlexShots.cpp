// Pictures of the kit choice and the flex screen on the demo data:
//   kit_flex_screenshots <folder>
// Run it under a real X server (xvfb-run) for the program's fonts.
#include "DemoDesk.h"

#include "common/Sql.h"
#include "order_entry/UCadFlex.h"
#include "order_entry/UPesqKit.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QSqlQuery>
#include <QTest>

#include <cstdio>

using namespace vesk;

namespace {

// Set once in main from the first argument, before any picture is taken; shoot writes every
// picture into this folder.
QString g_folder;

// The 300 ms wait lets the event loop paint and lay the widget out before grab copies it. The PNG
// is named by name inside g_folder. On success the path goes to stdout; a failed save goes to
// stderr but does not change the exit code.
void shoot(QWidget &w, const QString &name)
{
    w.show();
    w.raise();
    QTest::qWait(300);
    const QString path = QDir(g_folder).filePath(name);
    if (!w.grab().save(path))
        std::fprintf(stderr, "could not save %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Brazilian Portuguese is made the default locale before any screen exists, so values
    // formatted through QLocale come out as in Brazil.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (argc < 2) {
        std::fprintf(stderr, "usage: kit_flex_screenshots <folder>\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates missing parent folders. Its result is not checked, so a folder that
    // cannot be made only shows up later as failed saves.
    QDir().mkpath(g_folder);

    {
        // Each picture gets its own DemoDesk inside its own scope, so nothing done for the kit
        // screen carries over to the flex screen.
        test::DemoDesk desk;
        // The store is the smallest client id linked to kit 2 in TPD_KITCLI. With no such row the
        // query gives NULL, and toInt turns that into 0.
        const int store = desk.scalar("SELECT MIN(KCL_CLI_IDENTI) FROM TPD_KITCLI WHERE KCL_KCB_IDENTI = 2").toInt();
        TfrmPesqKit screen(*desk.engine, desk.dm->global(), desk.db(), store);
        screen.locateKit(1);
        shoot(screen, "frmPesqKit.png");
    }
    {
        test::DemoDesk desk;
        desk.dm->global().InstallType = "2";
        TdmPedido &e = *desk.engine;
        e.CreateOrder(desk.scalar("SELECT MIN(KCL_CLI_IDENTI) FROM TPD_KITCLI WHERE KCL_KCB_IDENTI = 2").toInt());
        // Products are tried in id order, so every run on the same demo data lands on the same
        // item.
        QSqlQuery q = Sql::exec(desk.db(), "SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_GRPITE = 'GEN' AND PRO_SITREG <> 'D' "
                                           "AND (PRO_SIGPOR IS NULL OR PRO_SIGPOR = '' OR PRO_SIGPOR = 'MED') ORDER BY PRO_IDENTI");
        OrderItem *found = nullptr;
        // Each product goes through insert, code, quantity 6 and post. A failed step cancels the
        // pending item. The first posted item whose flex is available and whose ITP_SITPRO is not
        // "S" ends the loop.
        while (!found && q.next()) {
            if (e.InsertItem() && e.SetItemCode(q.value(0).toString()) && e.SetItemQuantity(6) && e.PostItem()) {
                OrderItem &item = e.qryItePed.back();
                if (TfrmCadFlex::Available(item) && item.ITP_SITPRO != QLatin1String("S"))
                    found = &item;
            } else {
                e.CancelItem();
            }
        }
        if (!found) {
            std::fprintf(stderr, "no item with flex in the demo data\n");
            return 1;
        }
        // The dialog is given this copy of the item, not the element held inside qryItePed.
        OrderItem item = *found;
        TfrmCadFlex screen(e, item, e.totals.TotalFlex, 0, nullptr);
        screen.show();
        // The field is cleared before "-4" is typed, so the picture shows exactly that negative
        // percentage.
        screen.edtPercentual->clear();
        QTest::keyClicks(screen.edtPercentual, "-4");
        shoot(screen, "frmCadFlex.png");
    }
    return 0;
}
