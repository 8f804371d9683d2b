/*
 * Tests the automatic closing dialog TfrmPesqPedido2 on an order fixture. Each test creates
 * orders, adjusts their rows with SQL, opens the dialog over a date range, and checks the orders
 * listed, each row's mark-and-state text, the status stored after CloseOrders, and the warnings
 * raised. ClosingSetup pins the clock, points the dialog's remembered options at a temporary file,
 * and sets user type "0", which the last test shows is the only one allowed to close. Its
 * destructor clears that path again, so later tests start without it.
 */
#include "common/Clock.h"
#include "common/Sql.h"
#include "inquiries/AutomaticClosing.h"
#include "screens/InquiryGrid.h"
#include "inquiries/UPesqPedido2.h"
#include "orders/OrderFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

// The expected state text of a row: the mark, " NÃO ", then the status padded to 40 characters.
// For example, waiting("1") is "1 NÃO Aguardando fechamento" followed by 19 spaces, since the
// status is 21 characters long.
QString waiting(const QString &mark)
{
    return mark + " NÃO " + QStringLiteral("Aguardando fechamento").leftJustified(40);
}

// Order numbers in the dialog's row order, so a comparison checks both which orders are listed and
// their sequence.
QStringList listed(const TfrmPesqPedido2 &screen)
{
    QStringList numbers;
    for (int r = 0; r < screen.orders()->rowCount(); ++r)
        numbers << screen.orders()->value(r, "PED_PEDPAL").toString();
    return numbers;
}

// Reads PED_STATUS straight from the table, so the check does not depend on what the dialog shows.
QString state(test::OrderFixture &f, const QString &number)
{
    return Sql::scalar(f.data.db(), "SELECT PED_STATUS FROM TPD_PEDIDO WHERE PED_PEDPAL = ?", {number}).toString();
}

struct ClosingSetup {
    Clock::Fixed clock{QDateTime(QDate(2026, 3, 5), QTime(9, 0))};
    QTemporaryDir dir;
    test::OrderFixture f;

    ClosingSetup()
    {
        // settingsFile() returns an assignable shared path. Setting it here keeps the dialog's
        // remembered options inside the temporary folder, and the destructor clears it.
        TfrmPesqPedido2::settingsFile() = dir.filePath("opcoes.ini");
        f.global.UserType = "0";
    }
    ~ClosingSetup() { TfrmPesqPedido2::settingsFile().clear(); }
};

} // namespace

TEST(AutomaticClosingScreen, ListsTheOpenOrdersOfThePeriodMarksThemAndClosesTheMarkedOnes)
{
    ClosingSetup s;
    test::OrderFixture &f = s.f;
    const QString first = f.orderWith({{100, 1}});
    const QString lastMinute = f.orderWith({{200, 2}});
    const QString tooLate = f.orderWith({{100, 1}});
    const QString kit = f.orderWith({{100, 1}});
    const QString closed = f.orderWith({{100, 1}});
    f.engine().SaveOrDiscardOrder();
    // Every order is first moved to 1 March. Two orders are then placed on the end day, one at
    // 23:58:00 and one at 23:59:30, either side of the 23:59:00 cut-off.
    f.data.exec("UPDATE TPD_PEDIDO SET PED_DATALT = '2026-03-01 10:00:00'");
    f.data.exec("UPDATE TPD_PEDIDO SET PED_DATALT = '2026-03-02 23:58:00' WHERE PED_PEDPAL = ?", {lastMinute});
    f.data.exec("UPDATE TPD_PEDIDO SET PED_DATALT = '2026-03-02 23:59:30' WHERE PED_PEDPAL = ?", {tooLate});
    f.data.exec("UPDATE TPD_PEDIDO SET PED_KCB_IDENTI = 1 WHERE PED_PEDPAL = ?", {kit});
    f.data.exec("UPDATE TPD_PEDIDO SET PED_STATUS = '2' WHERE PED_PEDPAL = ?", {closed});

    TfrmPesqPedido2 screen(f.data.db(), f.global, f.engine(), 1, QDate(2026, 3, 1), QDate(2026, 3, 2));
    screen.setInteraction(&f.ui);
    // The end date counts up to 23:59:00; kit orders and closed ones stay
    // out, and the notice says kit orders exist.
    EXPECT_EQ(listed(screen), QStringList({first, lastMinute}));
    EXPECT_FALSE(screen.lblAviso->isHidden());
    EXPECT_EQ(screen.stateOf(first), waiting("1"));
    // Column 7 holds the mark as a check state, and column 6 holds the status text without the
    // padding that stateOf shows.
    EXPECT_EQ(screen.orders()->data(screen.orders()->index(0, 7), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(screen.orders()->data(screen.orders()->index(0, 6)).toString(), "Aguardando fechamento");

    // With "Marcar todos" ticked a toggle changes nothing; clearing it
    // unmarks every order; then one order is marked by hand.
    screen.grdPedido->selectRow(1);
    screen.ToggleMark();
    EXPECT_EQ(screen.stateOf(lastMinute), waiting("1"));
    screen.ckbMarcaTodos->setChecked(false);
    EXPECT_EQ(screen.stateOf(first), waiting("0"));
    EXPECT_EQ(screen.stateOf(lastMinute), waiting("0"));
    screen.grdPedido->selectRow(1);
    screen.ToggleMark();
    EXPECT_EQ(screen.stateOf(lastMinute), waiting("1"));

    // Only lastMinute is marked at this point. It closes with status "2", while first keeps "0"
    // and its unmarked state.
    screen.CloseOrders();
    EXPECT_EQ(state(f, lastMinute), "2");
    EXPECT_EQ(state(f, first), "0");
    EXPECT_TRUE(AutomaticClosing::statusOf(screen.stateOf(lastMinute)).startsWith("Fech"));
    EXPECT_EQ(screen.stateOf(first), waiting("0"));
    // The closed order stays in view with its outcome; the run left the
    // dialog open (no sending asked) and idle.
    EXPECT_TRUE(listed(screen).contains(lastMinute));
    // With no automatic sending asked, the dialog is not accepted and stays open after the run.
    EXPECT_NE(screen.result(), int(QDialog::Accepted));
    EXPECT_FALSE(screen.running());
    EXPECT_TRUE(screen.lblStatus->text().isEmpty());
}

TEST(AutomaticClosingScreen, FailuresAreReportedPerOrderAndSendingEndsTheDialog)
{
    ClosingSetup s;
    test::OrderFixture &f = s.f;
    const QString good = f.orderWith({{100, 1}});
    f.engine().SaveOrDiscardOrder();
    // An order without items cannot close.
    f.data.exec("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_CLI_IDENTI, PED_UNI_IDENTI, PED_CPG_IDENTI, PED_TIPPED, "
                "PED_VALIDO, PED_DATALT) VALUES ('00000000777', '0', 1, 10, 5, 'NR', 'S', '2026-03-04 08:00:00')");
    {
        // The option is written in its own block, so the QSettings object is destroyed, and its
        // values written to the file, before the dialog reads them.
        QSettings options(TfrmPesqPedido2::settingsFile(), QSettings::IniFormat);
        options.setValue("EnviaAutomatico", true);
    }

    TfrmPesqPedido2 screen(f.data.db(), f.global, f.engine(), 0, QDate(2026, 3, 1), QDate(2026, 3, 5));
    screen.setInteraction(&f.ui);
    screen.show();
    // The remembered options, read without the fast closing's warning;
    // ticking it by hand warns.
    EXPECT_TRUE(screen.ckbEnviaAuto->isChecked());
    EXPECT_FALSE(screen.ckbRapido->isChecked());
    EXPECT_TRUE(f.ui.warnings.isEmpty());
    // Loading the options raised no warning, but ticking the fast closing by hand raises exactly
    // one. The box is unticked again, so the option is saved as false.
    screen.ckbRapido->setChecked(true);
    ASSERT_EQ(f.ui.warnings.size(), 1);
    EXPECT_TRUE(f.ui.warnings.first().startsWith("Essa opção não calcula PREÇOS e DESCONTOS no VESK"));
    screen.ckbRapido->setChecked(false);
    ASSERT_EQ(listed(screen), QStringList({good, "00000000777"}));

    screen.CloseOrders();
    EXPECT_EQ(state(f, good), "2");
    EXPECT_EQ(AutomaticClosing::statusOf(screen.stateOf(good)), "Fechado com sucesso");
    EXPECT_TRUE(AutomaticClosing::statusOf(screen.stateOf("00000000777")).startsWith("Erro: Pedido 00000000777 não foi fechado"))
        << screen.stateOf("00000000777").toStdString();
    // A failed order keeps its mark, so it stays selected for another attempt.
    EXPECT_TRUE(AutomaticClosing::markOf(screen.stateOf("00000000777")));
    // Sending was asked: the dialog ended by itself, and kept its options.
    EXPECT_EQ(screen.result(), int(QDialog::Accepted));
    QSettings options(TfrmPesqPedido2::settingsFile(), QSettings::IniFormat);
    EXPECT_TRUE(options.value("EnviaAutomatico").toBool());
    EXPECT_FALSE(options.value("FechaRapido").toBool());
}

TEST(AutomaticClosingScreen, OnlyAnAdministratorClosesOrders)
{
    ClosingSetup s;
    test::OrderFixture &f = s.f;
    const QString number = f.orderWith({{100, 1}});
    f.engine().SaveOrDiscardOrder();
    // The user type is changed after the fixture is set up and before the dialog is built.
    f.global.UserType = "1";
    TfrmPesqPedido2 screen(f.data.db(), f.global, f.engine(), 0, QDate(2026, 3, 1), QDate(2026, 3, 5));
    screen.setInteraction(&f.ui);
    screen.CloseOrders();
    // The order stays open ("0"), and the refusal is shown as that order's row status.
    EXPECT_EQ(state(f, number), "0");
    EXPECT_EQ(AutomaticClosing::statusOf(screen.stateOf(number)),
              "Erro: Somente o administrador pode fechar pedidos automaticamente.");
}
