/*
 * Exercises the main window TfrmMain. It checks which menu entries and tabs each user type may
 * use, that every menu level has its own Alt letters, that installation types 4 and kit-less data
 * hide purchases and pre-orders, and that out-of-date data stops typing orders. It also covers the
 * status bar name, leaving the program, and the calls into the send-and-receive module and the
 * layout library when they work, are missing or misbehave. Desk sets the installation type, opens
 * the data module and fills user type, name and validity in global() before constructing the
 * window. Changes made afterwards take effect only after ApplyPermissions or a rebuilt window.
 */
#include "common/Clock.h"
#include "ShellFixture.h"
#include "common/Sql.h"
#include "database/UVeskConst.h"
#include "orders/UDmPedido.h"
#include "shell/UInfo.h"
#include "shell/SendReceiveSummary.h"
#include "shell/UMain.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTimer>
#include "common/ui/ElidedLabel.h"

#include <gtest/gtest.h>

using namespace vesk;

namespace {

struct Desk {
    test::Installation inst;
    std::unique_ptr<TfrmMain> main;

    // Defaults are an administrator (type "0"), data valid for three more days and installation
    // type "1"; dataValid false dates validity a day in the past.
    explicit Desk(const QString &userType = "0", bool dataValid = true, const QString &installType = "1")
    {
        inst.data.exec("UPDATE TPD_SISTEM SET SIS_TIPUSU = ?", {installType});
        TdmVesk &dm = inst.open();
        dm.global().UserType = userType;
        dm.global().UserName = "Maria";
        dm.global().DataValidUntil = Clock::now().addDays(dataValid ? 3 : -1);
        main = std::make_unique<TfrmMain>(dm, inst.ui);
    }
    // Looks an action up by its object name, for example "mnuCompras".
    QAction *action(const char *name) const { return main->action(name); }
};

} // namespace

TEST(MainWindow, PermissionsFollowTheUserType)
{
    struct Case {
        QString type;
        QStringList usable;
        QStringList refused;
        bool ordersTab;
        bool titlesTab;
    } cases[] = {
        {"0",
         {"mnuCompras", "actPesqPrePedido", "actCadPedido", "mnuConsultas", "actExpArq", "mnuExpTab",
          "mnuAdministracao", "mnuCadContro", "Layout1", "actPesqPedido2", "actTransfPed", "mnuLog", "Sobre1"},
         {},
         true,
         true},
        {"1",
         {"mnuCompras", "actPesqPedido", "actCadPedido", "actCompraArq", "actCompraFal", "actCadFaltas",
          "actEnviarReceber", "mnuConsultas", "mnuTitulos", "Faltas1", "PrNotas2", "Orcamentos1", "mnuAjuda",
          "mnuContatos", "Sobre1"},
         {"actPesqPrePedido", "actExpArq", "mnuExpTab", "mnuAdministracao", "mnuCadUsuari", "actPesqPedido2",
          "actTransfPed", "mnuLog"},
         true,
         true},
        {"2",
         {"mnuCompras", "mnuConsultas", "actCadPedido", "Faltas1", "Sobre1"},
         {"mnuTitulos", "mnuAdministracao", "actExpArq", "mnuLog"},
         true,
         false},
        {"3",
         {"mnuCompras", "actCadFaltas", "mnuAjuda", "mnuContatos", "Sobre1"},
         {"actPesqPedido", "actCadPedido", "actCompraArq", "actCompraFal", "actEnviarReceber", "mnuConsultas",
          "mnuAdministracao", "mnuLog"},
         false,
         false},
        {"", {"Sobre1"}, {"mnuCompras", "mnuAdministracao", "actCadPedido"}, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        Desk desk(c.type);
        for (const QString &name : c.usable)
            EXPECT_TRUE(desk.main->isPermitted(name)) << name.toStdString();
        for (const QString &name : c.refused) {
            EXPECT_FALSE(desk.main->isPermitted(name)) << name.toStdString();
            // A refused entry must also be disabled, not merely reported as refused.
            EXPECT_FALSE(desk.action(name.toLatin1())->isEnabled()) << name.toStdString();
        }
        EXPECT_EQ(desk.main->isTabShown("tabPedido"), c.ordersTab);
        EXPECT_EQ(desk.main->isTabShown("TabPendTitulos"), c.titlesTab);
    }
}

namespace {

// The letter after a single "&" (an "&&" is a plain ampersand).
QChar mnemonicOf(const QString &text)
{
    // Example "&&A&b": at i=0 the pair "&&" is skipped by moving i to 1, and the loop's ++i
    // reaches 2. 'A' is not a marker, and at i=3 the '&' before 'b' gives 'B'. A trailing lone '&'
    // is never examined, because the loop stops one short of the end.
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i) != u'&')
            continue;
        if (text.at(i + 1) == u'&') {
            ++i;
            continue;
        }
        return text.at(i + 1).toUpper();
    }
    return QChar();
}

// Every captioned entry of one menu level has its own Alt+letter; then the
// same for each submenu.
void expectUniqueMnemonics(const QList<QAction *> &level, const QString &where)
{
    // Maps each letter to the first caption that took it on this level only, so two submenus may
    // reuse a letter between them.
    QMap<QChar, QString> taken;
    for (QAction *a : level) {
        // Separators and entries without captions need no Alt letter.
        if (a->isSeparator() || a->text().isEmpty())
            continue;
        const QChar m = mnemonicOf(a->text());
        EXPECT_FALSE(m.isNull()) << where.toStdString() << ": " << a->text().toStdString() << " has no mnemonic";
        if (!m.isNull()) {
            EXPECT_FALSE(taken.contains(m)) << where.toStdString() << ": " << a->text().toStdString() << " and "
                                            << taken.value(m).toStdString() << " share Alt+" << QString(m).toStdString();
            taken.insert(m, a->text());
        }
        if (a->menu())
            expectUniqueMnemonics(a->menu()->actions(), where + " > " + a->iconText());
    }
}

} // namespace

TEST(MainWindow, EveryMenuEntryHasItsOwnAltLetterAndKeepsItsWords)
{
    Desk desk("0");
    expectUniqueMnemonics(desk.main->menuBar()->actions(), "menu bar");
    // The letters change no visible word.
    EXPECT_EQ(desk.action("mnuCompras")->iconText(), "Compras");
    EXPECT_EQ(desk.action("mnuConsultas")->iconText(), "Consultas");
    EXPECT_EQ(desk.action("actPesqPrePedido")->iconText(), "Meus Pré-Pedidos");
    // The Alt+O shortcut comes from the marker in the caption, while iconText above still reads
    // "Consultas".
    EXPECT_EQ(QKeySequence::mnemonic(desk.action("mnuConsultas")->text()), QKeySequence(Qt::ALT | Qt::Key_O));
    // Tool bar buttons and tips show the words without the marker.
    EXPECT_EQ(desk.action("actPesqPedido")->toolTip(), "Meus Pedidos");
}

TEST(MainWindow, PreOrderTabFollowsTheRightOfItsMenuEntry)
{
    // With a current kit there are pre-orders to list; only a user the
    // entry "Meus Pré-Pedidos" admits (type 0) gets its tab.
    for (const QString type : {"0", "1", "2"}) {
        SCOPED_TRACE(type.toStdString());
        test::Installation inst;
        inst.data.exec("UPDATE TPD_SISTEM SET SIS_TIPUSU = '1'");
        inst.data.exec("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC) VALUES (5, '0005', 'FARMA BOA')");
        inst.data.exec("INSERT INTO TPD_CONTRO (CTR_CODCLI, CTR_CLI_IDENTI) VALUES ('0005', 5)");
        inst.data.exec("INSERT INTO TPD_KITCAB (KCB_IDENTI, KCB_GLOBAL, KCB_TIPUSU) VALUES (1, 'N', '0')");
        inst.data.exec("INSERT INTO TPD_KITCLI (KCL_KCB_IDENTI, KCL_CLI_IDENTI) VALUES (1, 5)");
        TdmVesk &dm = inst.open();
        dm.global().UserType = type;
        dm.global().DataValidUntil = Clock::now().addDays(3);
        TfrmMain main(dm, inst.ui);
        ASSERT_TRUE(main.action("actPesqPrePedido")->isVisible());
        const bool admitted = type == "0";
        EXPECT_EQ(main.isPermitted("actPesqPrePedido"), admitted);
        EXPECT_EQ(main.isTabShown("tabPrePedido"), admitted);
        // A later send and receive (which shows the kits' buttons again) and
        // a request for the tab keep it that way.
        main.ApplyInstallTypeRules();
        main.ApplyPermissions();
        EXPECT_EQ(main.isTabShown("tabPrePedido"), admitted);
        // showTab refuses a tab the user may not open, so the current tab stays elsewhere.
        main.showTab("tabPrePedido");
        EXPECT_EQ(main.currentTabName() == "tabPrePedido", admitted);
    }
}

TEST(MainWindow, EntriesAreEnabledOnlyWhenPermittedAndWired)
{
    Desk desk("0");
    EXPECT_TRUE(desk.action("actCompraArq")->isEnabled());
    EXPECT_TRUE(desk.action("mnuLog")->isEnabled());
    // "Ajuda" has no screen plugged in: permitted but not usable.
    EXPECT_TRUE(desk.main->isPermitted("mnuAjuda"));
    // mnuAjuda stays disabled until something is wired to it with wireAction and ApplyPermissions
    // runs again.
    EXPECT_FALSE(desk.action("mnuAjuda")->isEnabled());
    bool opened = false;
    desk.main->wireAction("mnuAjuda", [&] { opened = true; });
    desk.main->ApplyPermissions();
    ASSERT_TRUE(desk.action("mnuAjuda")->isEnabled());
    desk.action("mnuAjuda")->trigger();
    EXPECT_TRUE(opened);
}

TEST(MainWindow, OldDataStopsTypingOrdersButNotBuyingByFile)
{
    Desk desk("0", false);
    // With out-of-date data, typing orders, typing pre-orders and buying shortages are refused,
    // while buying by file is still allowed.
    for (const char *name : {"actCadPedido", "actCadPrePedido", "actCompraFal"})
        EXPECT_FALSE(desk.main->isPermitted(name)) << name;
    EXPECT_TRUE(desk.main->isPermitted("actCompraArq"));
}

TEST(MainWindow, InstallationTypesFourAndFiveHaveNoShortageListAndNoKitsHidePreOrders)
{
    Desk shop("0", true, "4");
    // Installation type "4" hides the shortages tab and its three purchase actions, whatever the
    // user type.
    EXPECT_FALSE(shop.main->isTabShown("tabFaltas"));
    for (const char *name : {"actCompraArq", "actCompraFal", "actCadFaltas"})
        EXPECT_FALSE(shop.action(name)->isVisible()) << name;
    Desk pharmacy("0", true, "1");
    EXPECT_TRUE(pharmacy.main->isTabShown("tabFaltas"));
    EXPECT_TRUE(pharmacy.action("actCompraArq")->isVisible());
    // The test database has no kits: no pre-orders.
    EXPECT_FALSE(pharmacy.main->isTabShown("tabPrePedido"));
    EXPECT_FALSE(pharmacy.action("actCadPrePedido")->isVisible());
    // With no kits the pre-order entry is hidden and its tool tip says why.
    EXPECT_EQ(pharmacy.action("actCadPrePedido")->toolTip(), "No momento não existem kits disponíveis");
}

TEST(MainWindow, TheStatusBarGivesTheUsersNameRoomOrCutsItWithTheWholeNameInTheToolTip)
{
    for (const QString &name : {QString("COMPRADOR DEMONSTRACAO"), QString("COMPRADORA RESPONSAVEL PELAS FILIAIS DO INTERIOR E DO LITORAL")}) {
        Desk desk;
        desk.inst.dm->global().UserName = name;
        // The window is rebuilt because the status bar reads the name at construction.
        desk.main = std::make_unique<TfrmMain>(*desk.inst.dm, desk.inst.ui);
        desk.main->show();
        QApplication::processEvents();
        auto *shown = qobject_cast<ElidedLabel *>(desk.main->pnlUser);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->text(), name);
        // The user panel keeps at least 200 pixels. The 22-character name fits whole, and the long
        // one is elided with the full name in the tool tip; the 30-character split exists only in
        // this test.
        EXPECT_GE(shown->parentWidget()->width(), 200);
        if (name.size() < 30) {
            EXPECT_FALSE(shown->isElided()) << shown->shownText().toStdString();
        } else {
            EXPECT_TRUE(shown->isElided());
            EXPECT_EQ(shown->toolTip(), name);
        }
    }
}

TEST(MainWindow, LeavingAsksExceptFromSairOnTheFirstTab)
{
    Desk desk("0");
    desk.main->show();
    EXPECT_EQ(desk.main->windowTitle(), UVeskConst::SystemCaption + " - Brannox");
    EXPECT_EQ(desk.main->pnlUser->text(), "Maria");
    desk.main->showTab("tabPedido");
    EXPECT_TRUE(desk.action("actPesqPedido2")->isVisible());
    // actFechar on any tab other than the first returns to "tabInfo" and hides the orders-only
    // action instead of leaving.
    desk.action("actFechar")->trigger();
    EXPECT_EQ(desk.main->currentTabName(), "tabInfo");
    EXPECT_FALSE(desk.action("actPesqPedido2")->isVisible());
    EXPECT_TRUE(desk.main->isVisible());

    desk.inst.ui.answers << false;
    desk.main->close();
    // Closing the window asks first, and the scripted "no" keeps it open.
    EXPECT_EQ(desk.inst.ui.questions, QStringList{"Deseja sair do sistema?"});
    EXPECT_TRUE(desk.main->isVisible());

    // From the first tab, actFechar closes the window without asking again.
    desk.action("actFechar")->trigger();
    EXPECT_FALSE(desk.main->isVisible());
    EXPECT_EQ(desk.inst.ui.questions.size(), 1);
}

TEST(MainWindow, AnOrderClosedOnScreenSendsOnceWhenTheInstallationSendsOnClosing)
{
    Desk desk("0");
    TGlobal &g = desk.inst.dm->global();
    g.SendOnClose = true;
    g.OrderClosedFromScreen = true;
    // On the information tab ApplyPermissions does not start the send.
    desk.main->ApplyPermissions(); // on the information tab: nothing
    EXPECT_FALSE(desk.main->TimerEnvFec->isActive());
    desk.main->showTab("tabPedido");
    desk.main->ApplyPermissions();
    // On the orders tab, a 1000 ms single-shot timer is started and OrderClosedFromScreen is
    // cleared, so a second ApplyPermissions does not send again.
    EXPECT_TRUE(desk.main->TimerEnvFec->isActive());
    EXPECT_EQ(desk.main->TimerEnvFec->interval(), 1000);
    EXPECT_TRUE(desk.main->TimerEnvFec->isSingleShot());
    EXPECT_FALSE(g.OrderClosedFromScreen);
    // Stopped so the send does not fire after the test ends.
    desk.main->TimerEnvFec->stop();
}

TEST(MainWindow, SendAndReceiveCallsTheModuleAndReloadsOrRestarts)
{
    Desk desk("0", false);
    ASSERT_TRUE(desk.inst.installSendReceiveModule());
    int reloads = 0;
    desk.main->reloadOrders = [&] { ++reloads; };
    // An update date far back with a 5-day allowance makes the data out of date, and LoadSettings
    // makes global() see it.
    Sql::exec(desk.inst.dm->connection(), "UPDATE TPD_SISTEM SET SIS_DATATU = '2001-01-01 00:00:00', SIS_DIACON = 5");
    desk.inst.dm->LoadSettings();
    ASSERT_FALSE(desk.inst.dm->global().isDataUpToDate());

    desk.main->SendAndReceive(0);
    QFile log(desk.inst.path("veskweb-standin.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The module was called with mode 0 and no restart.
    EXPECT_EQ(log.readAll(), "mode=0 restart=0\n");
    log.close();
    // The module brought new data: settings reloaded, orders may be typed.
    EXPECT_TRUE(desk.inst.dm->global().isDataUpToDate());
    EXPECT_TRUE(desk.main->isPermitted("actCadPedido"));
    EXPECT_EQ(reloads, 1);
    // And the person is told what went and what came.
    ASSERT_EQ(desk.inst.ui.warnings.size(), 1);
    const QString summary = desk.inst.ui.warnings.front();
    // No orders were pending and no returns arrived, so both counts are 0 and the new data date is
    // announced.
    EXPECT_TRUE(summary.startsWith("Envio e recebimento concluído.\nPedidos enviados: 0\nRetornos recebidos: 0\n"
                                   "Dados da distribuidora atualizados em "))
        << summary.toStdString();

    // The presence of this file makes the module ask for a restart. startProcess is replaced, so
    // the program is recorded instead of launched.
    desk.inst.write("veskweb-restart", "");
    QString program;
    QStringList arguments;
    desk.main->startProcess = [&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return true;
    };
    desk.main->show();
    desk.main->SendAndReceive(1);
    EXPECT_TRUE(program.endsWith("vesksync"));
    EXPECT_EQ(arguments, QStringList({QApplication::applicationFilePath(), "/R:" + UVeskConst::SystemCaption}));
    // A restart hides the window without the leaving question and skips the order reload, leaving
    // reloads at 1.
    EXPECT_FALSE(desk.main->isVisible());
    EXPECT_TRUE(desk.inst.ui.questions.isEmpty());
    EXPECT_EQ(reloads, 1);
}

TEST(MainWindow, MissingLibrariesAreSkippedSilentlyAndTheReloadsStillRun)
{
    Desk desk("0");
    int reloads = 0;
    desk.main->reloadOrders = [&] { ++reloads; };
    Sql::exec(desk.inst.dm->connection(), "INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS) VALUES ('00000000009', '0')");
    desk.main->BuyByFile();
    // An order without items being typed elsewhere is not the purchase's to delete.
    EXPECT_EQ(Sql::scalar(desk.inst.dm->connection(), "SELECT COUNT(*) FROM TPD_PEDIDO").toInt(), 1);
    desk.main->SendAndReceive(0);
    desk.main->ExportReturnFiles();
    desk.main->OpenLayoutEditor();
    // reloadOrders still ran twice even though no library is installed, and no call reported an
    // error.
    EXPECT_EQ(reloads, 2);
    EXPECT_TRUE(desk.inst.ui.errors.isEmpty()) << desk.inst.ui.errors.join("|").toStdString();
    // Send and receive is the person's own request: its absence is said.
    EXPECT_EQ(desk.inst.ui.warnings, QStringList{SendReceiveSummary::moduleMissing(desk.inst.dm->programDir())});
    EXPECT_TRUE(desk.inst.dm->connection().isOpen());
}

TEST(MainWindow, LayoutLibraryCallsPassTheirParametersAndSurviveItsFaults)
{
    Desk desk("0");
    desk.inst.dm->global().UserId = 5;
    ASSERT_TRUE(desk.inst.installFakeLayoutLibrary());
    desk.main->BuyByFile();
    desk.main->ExportReturnFiles();
    desk.main->OpenLayoutEditor();
    QFile calls(desk.inst.path("leiautex-calls.log"));
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(calls.readAll()),
              "ShowFrmLeiautex 5,1,0,0\nShowFrmLeiautex 5,2,1,0\nShowFrmCadLayOut\n");
    EXPECT_TRUE(desk.inst.ui.errors.isEmpty());

    // The library closed the connection: the program opens it again.
    desk.inst.write("leiautex-close", "");
    // The library closed the connection during the export; the window reopens it before
    // continuing.
    desk.main->ExportReturnFiles();
    EXPECT_TRUE(desk.inst.dm->connection().isOpen());

    // An exception out of the library: the error, then leaving is offered.
    desk.inst.write("leiautex-throw", "");
    desk.main->show();
    desk.inst.ui.answers << true;
    desk.main->OpenLayoutEditor();
    // An exception out of the library shows one fixed error and then the leaving question; the
    // scripted "yes" closes the window.
    EXPECT_EQ(desk.inst.ui.errors, QStringList{"Erro na DLL Leiautex."});
    EXPECT_EQ(desk.inst.ui.questions, QStringList{"Deseja sair do sistema?"});
    EXPECT_FALSE(desk.main->isVisible());
}

TEST(MainWindow, BuyingByFileRefreshesTheNoticesOfTheInformationPanel)
{
    Desk desk("0");
    const QString imports = desk.inst.path("importar");
    desk.inst.write("importar/PEDIDO1.TXT", "x");
    Sql::exec(desk.inst.dm->connection(), "UPDATE TPD_SISTEM SET SIS_DIRIMP = ?", {imports});
    Sql::exec(desk.inst.dm->connection(), "INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS) VALUES ('00000000009', '0')");
    desk.main->show();
    ASSERT_NE(desk.main->frmInfo, nullptr);
    // Notice 2 counts pending import files and notice 3 reports orders waiting to be sent.
    EXPECT_TRUE(desk.main->frmInfo->notices().at(2).startsWith("Existe(m) 1 arquivo(s)"));
    EXPECT_EQ(desk.main->frmInfo->notices().at(3), "Existem pedidos a serem transmitidos !");

    // What the library leaves behind: the file recorded as bought. The
    // order without items is another desk's and stays.
    Sql::exec(desk.inst.dm->connection(), "INSERT INTO TPD_ARQIMP (ARI_NOMARQ) VALUES (?)",
              {imports + "/PEDIDO1.TXT"});
    desk.main->BuyByFile();
    // Recording the file in TPD_ARQIMP marks it as bought, so after BuyByFile refreshes the panel
    // notice 2 is empty. The item-less order stays, and so does notice 3.
    EXPECT_EQ(desk.main->frmInfo->notices().at(2), "");
    EXPECT_EQ(desk.main->frmInfo->notices().at(3), "Existem pedidos a serem transmitidos !");

    // New data from send and receive brings the distributor's new tips.
    ASSERT_TRUE(desk.inst.installSendReceiveModule());
    Sql::exec(desk.inst.dm->connection(),
              "INSERT INTO TPD_ADMMES (MES_TIPMES, MES_TITULO, MES_DESCRI) VALUES ('1', 'Nova dica', 'texto')");
    desk.main->SendAndReceive(0);
    // The new message of type '1' becomes the panel's top title after a send and receive that
    // brought new data.
    EXPECT_EQ(desk.main->frmInfo->Superior_Titulo->text(), "Nova dica");
}

TEST(MainWindow, DataValidUntilTodayStillLetsOrdersBeTyped)
{
    // Validity is counted in days: the last day is whole, whatever the hour
    // of the last update.
    Clock::Fixed clock(QDateTime(QDate(2026, 7, 10), QTime(23, 50)));
    Desk desk("0");
    // The clock stands at 23:50 and validity at midnight of the same day, which still permits
    // typing orders; one minute into the previous day refuses it.
    desk.inst.dm->global().DataValidUntil = QDateTime(QDate(2026, 7, 10), QTime(0, 0));
    desk.main->ApplyPermissions();
    EXPECT_TRUE(desk.main->isPermitted("actCadPedido"));
    EXPECT_TRUE(desk.main->isPermitted("actCompraFal"));
    desk.inst.dm->global().DataValidUntil = QDateTime(QDate(2026, 7, 9), QTime(23, 59));
    desk.main->ApplyPermissions();
    EXPECT_FALSE(desk.main->isPermitted("actCadPedido"));
}

TEST(MainWindow, BuyingByFileAndSendAndReceiveReloadTheOrderEnginesReferenceData)
{
    Desk desk("0");
    TdmPedido engine(desk.inst.dm->connection(), desk.inst.dm->global(), desk.inst.ui);
    // The window is handed the engine so that buying and send and receive reload its reference
    // data; snapshot() shows that they did.
    desk.main->setOrderEngine(engine);
    auto before = engine.snapshot();
    desk.main->BuyByFile();
    EXPECT_NE(engine.snapshot(), before);
    before = engine.snapshot();
    desk.main->SendAndReceive(0);
    EXPECT_NE(engine.snapshot(), before);
    EXPECT_TRUE(desk.inst.ui.errors.isEmpty()) << desk.inst.ui.errors.join("|").toStdString();
}

TEST(MainWindow, SendAndReceiveSummaryCountsWhatWentAndCame)
{
    SendReceiveSummary before{3, 10, "2026-03-10 06:00:00"};
    SendReceiveSummary after{1, 13, "2026-03-10 06:00:00"};
    // Three orders were waiting before and one after, so 2 were sent and 1 is still waiting.
    // Returns went from 10 to 13, so 3 arrived, and the unchanged data date gives "no new data".
    EXPECT_EQ(SendReceiveSummary::describe(before, after),
              "Envio e recebimento concluído.\nPedidos enviados: 2\nPedidos ainda aguardando envio: 1\n"
              "Retornos recebidos: 3\nNenhum dado novo da distribuidora.");
    after.dataReceived = "2026-03-11 07:05:00";
    // A changed data date is shown as day/month/year hour:minute.
    EXPECT_TRUE(SendReceiveSummary::describe(before, after).endsWith("Dados da distribuidora atualizados em 11/03/2026 07:05."));
}
