// Shows the inquiry screens on a demo database and saves a picture of each,
// for docs/screens. Run under a display (xvfb-run):
//   vesk-inquiry-shots DEMO.db OUTPUT-FOLDER
#include "common/Clock.h"
#include "common/Interaction.h"
#include "shell/InquiryWiring.h"
#include "inquiries/UPesqExpTab.h"
#include "screens/InquiryGrid.h"
#include "inquiries/UPesqPedido2.h"
#include "inquiries/UPesqPedido3.h"
#include "inquiries/UPesqPendTitulos.h"
#include "inquiries/UPesqPendTitulos2.h"
#include "inquiries/UPesqRetPed.h"
#include "orders/UDmPedido.h"
#include "app/UDmVesk.h"
#include "shell/UMain.h"
#include "order_entry/ULOVClient.h"
#include "shortages/UCadFaltas.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QThread>

using namespace vesk;

namespace {

// Twenty rounds of event processing with a 20 ms sleep, about 400 ms in all, let queued layouts,
// paints and timers run before a picture is taken.
void settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

// The widget is grabbed after settling, and the saved path is printed to stderr, so a run lists
// every picture it wrote.
void save(QWidget &w, const QString &file)
{
    settle();
    w.grab().save(file);
    fprintf(stderr, "%s\n", qPrintable(file));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // The Brazilian locale is made the default before any screen is built, so the screens format
    // dates and numbers that way.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    // The arguments are checked after QApplication has removed any Qt options it recognises. A
    // missing argument returns 2, and a database that does not open returns 1.
    if (argc < 3) {
        fprintf(stderr, "uso: vesk-inquiry-shots BANCO PASTA\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(out);
    QTemporaryDir dir;
    // The screens work on a copy in a temporary folder, so the updates and closings below never
    // change the given demo file.
    QFile::copy(QString::fromLocal8Bit(argv[1]), dir.filePath("VeskData.db"));
    HeadlessInteraction ui;
    TdmVesk dm(dir.path(), ui);
    if (!dm.isOpen())
        return 1;
    dm.global().UserType = "0";
    dm.global().UserId = 4;
    dm.global().UserName = "COMPRADOR DEMONSTRACAO";
    TdmPedido engine(dm.connection(), dm.global(), ui);

    TfrmMain main(dm, ui);
    wireInquiryScreens(main, dm, engine, ui);
    TfrmLOVClient::registerStoreChoice(dm);
    // The shortage list of the first store, which has one; a quantity typed.
    main.setTabScreenFactory("tabFaltas", [&](QWidget *parent) -> QWidget * {
        TfrmCadFaltas *screen = TfrmCadFaltas::create(dm, 1, ui, parent);
        screen->ChkSomenteItensPedidos->setChecked(true);
        screen->AddQuantity(2, 6);
        return screen;
    });
    main.setGeometry(0, 0, 1366, 768);
    main.show();
    const QList<QPair<QString, QString>> tabs{{"tabPedido", "pesquisa-pedidos.png"},
                                              {"tabPrePedido", "pesquisa-pre-pedidos.png"},
                                              {"tabFaltas", "digitacao-faltas.png"},
                                              {"TabPendTitulos", "titulos-pendentes.png"}};
    // Each tab is shown in turn and saved under its file name.
    for (const auto &[tab, file] : tabs) {
        main.showTab(tab);
        save(main, QDir(out).filePath(file));
    }
    // "&Mudar de loja" on the shortage list: the store pick list.
    if (auto *shortages = main.findChild<TfrmCadFaltas *>()) {
        // The timer is queued before ChangeStore because the store list is a modal dialog whose
        // event loop blocks that call. The zero-delay timer fires inside that loop, types a
        // search, saves a picture, and rejects the dialog so ChangeStore returns.
        QTimer::singleShot(0, [&] {
            if (auto *stores = qobject_cast<TfrmLOVClient *>(QApplication::activeModalWidget())) {
                stores->edtProcur->setText("DROG");
                save(*stores, QDir(out).filePath("digitacao-faltas-lojas.png"));
                stores->reject();
            }
        });
        shortages->ChangeStore();
    }
    if (auto *titles = main.findChild<TfrmPesqPendTitulos *>()) {
        // Switches the pending-titles screen to its second page before taking another picture.
        titles->pgeTit->setCurrentIndex(1);
        save(main, QDir(out).filePath("titulos-pendentes-titulos.png"));
    }

    const QString number = "00000000003";
    // The returns screen needs the order's store and start day. The day is the first ten
    // characters of PED_DATINI read as an ISO date.
    QSqlQuery q = dm.connection().exec("SELECT PED_DATINI, PED_CLI_IDENTI FROM TPD_PEDIDO WHERE PED_PEDPAL = '00000000003'");
    if (q.next()) {
        TfrmPesqRetPed returns(dm.connection(), number, q.value(1).toInt(), QDate::fromString(q.value(0).toString().left(10), Qt::ISODate));
        returns.setWindowState(Qt::WindowNoState);
        returns.setGeometry(0, 0, 1360, 860);
        returns.show();
        save(returns, QDir(out).filePath("retornos.png"));
    }

    // Open orders that passed the order checks can receive items.
    dm.connection().exec("UPDATE TPD_PEDIDO SET PED_VALIDO = 'S' WHERE PED_STATUS = '0'");
    TfrmPesqPedido3 transfer(dm.connection(), dm.global(), engine, 0, Clock::today().addDays(-30), Clock::today(),
                             "00000000005");
    transfer.show();
    save(transfer, QDir(out).filePath("transferencia-itens.png"));

    // "Exporta produtos" from the main window's "Produto" entry.
    TfrmPesqExpTab exportScreen(dm, engine, ui);
    exportScreen.show();
    save(exportScreen, QDir(out).filePath("exporta-produtos.png"));
    exportScreen.close();
    // The automatic closing after a run: the orders of the last month, all
    // but the last one marked and closed.
    {
        TfrmPesqPedido2::settingsFile() = dir.filePath("opcoes.ini");
        TfrmPesqPedido2 closing(dm.connection(), dm.global(), engine, 0, vesk::Clock::today().addDays(-30), vesk::Clock::today());
        closing.setInteraction(&ui);
        closing.show();
        settle();
        closing.ckbMarcaTodos->setChecked(false);
        for (int r = 0; r + 1 < closing.orders()->rowCount(); ++r) {
            closing.grdPedido->selectRow(r);
            closing.ToggleMark();
        }
        closing.CloseOrders();
        save(closing, QDir(out).filePath("fechamento-automatico.png"));
    }

    dm.global().InstallType = "5";
    TfrmPesqPendTitulos2 titles(dm);
    titles.setGeometry(0, 0, 1360, 760);
    titles.show();
    save(titles, QDir(out).filePath("titulos-gerentes.png"));
    // The same screen is saved on its store-list tab and its title tab, and then after an advanced
    // search for manager "G100".
    titles.pgcTitulos->setCurrentIndex(TfrmPesqPendTitulos2::TabCli);
    save(titles, QDir(out).filePath("titulos-clientes.png"));
    titles.pgcTitulos->setCurrentIndex(TfrmPesqPendTitulos2::TabTit);
    save(titles, QDir(out).filePath("titulos-da-loja.png"));
    titles.SearchTitles(PendingTitles::Scope::Manager, "G100");
    save(titles, QDir(out).filePath("titulos-pesquisa-avancada.png"));
    return 0;
}
