#include "InquiryFixture.h"
#include "common/Sql.h"
#include "common/ui/DateEdit.h"
#include "common/ui/TesLib.h"
#include "screens/InquiryGrid.h"
#include "screens/InquirySeams.h"
#include "inquiries/UPesqPedido.h"
#include "inquiries/UPesqPrePedido.h"
#include "inquiries/UPesqRetPed.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

QStringList numbers(const TfrmPesqPedido &s)
{
    QStringList out;
    for (int r = 0; r < s.model()->rowCount(); ++r)
        out << s.model()->value(r, "PED_PEDPAL").toString();
    return out;
}

void setFilter(TfrmPesqPedido &s, const QDate &start, const QDate &end, int state)
{
    // A start after the end moves the end along: the start goes first.
    s.dtpDataIni->setDate(start);
    s.dtpDataFim->setDate(end);
    s.radPedStatus->button(state)->click();
}

/// Orders around the turn of 1 to 2 March, of each state, one kit order,
/// and the return of an order deleted here.
struct History : test::Pharmacy {
    History()
    {
        order("00000000001", 1, "2026-03-01 23:59:00", "0");
        order("00000000002", 1, "2026-03-02 00:00:00", "3");
        order("00000000003", 2, "2026-03-01 10:00:00", "2");
        order("00000000004", 1, "2026-03-01 11:00:00", "4");
        order("00000000005", 1, "2026-03-01 12:00:00", "0", "S", 1);
        ret(1, "00000000004", 1, "2026-03-01 09:00:00", "2026-03-01 19:00:00", "5230001", "418001", "2026-03-02 06:00:00", 40, "FATURADO");
        ret(2, "00000000004", 1, "2026-03-01 09:00:00", "2026-03-02 19:00:00", "5230002", QVariant(), QVariant(), 2.5, "FATURADO PARCIAL");
        // The order of this return was deleted here; a return of another day does not match order 3.
        ret(3, "00000000009", 1, "2026-03-01 08:00:00", "2026-03-01 19:00:00", "5230003", QVariant(), QVariant(), 7, "FATURADO");
        ret(4, "00000000003", 2, "2026-02-27 08:00:00", "2026-02-27 19:00:00", "5230004", QVariant(), QVariant(), 9, "FATURADO");
        ret(5, "00000000008", 1, "2026-03-01 08:00:00", "2026-03-01 19:00:00", "5230005", QVariant(), QVariant(), 6, "FATURADO", "KIT");
    }
};

} // namespace

TEST(OrderInquiry, PeriodStoreAndStateFilters)
{
    History h;
    TdmVesk &dm = h.open();
    // Start-up reopens closed orders of past days; this one stays closed.
    Sql::exec(dm.connection(), "UPDATE TPD_PEDIDO SET PED_STATUS = '2' WHERE PED_PEDPAL = '00000000003'");
    TfrmPesqPedido screen(dm, *h.engine);
    screen.setInteraction(&h.inst.ui);
    screen.today = [] { return QDate(2026, 3, 1); };
    screen.show();

    struct Case {
        const char *why;
        QDate start, end;
        int state;
        int store;
        QStringList expected;
    } cases[] = {
        // 23:59 of the end day is in, 00:00 of the next day is not; the
        // kit order is listed, the return of a kit order is not.
        {"one day", {2026, 3, 1}, {2026, 3, 1}, 0, 0, {"00000000009", "00000000005", "00000000004", "00000000003", "00000000001"}},
        {"open", {2026, 3, 1}, {2026, 3, 2}, 1, 0, {"00000000005", "00000000001"}},
        // State 3 is both closed and sent.
        {"closed", {2026, 3, 1}, {2026, 3, 2}, 2, 0, {"00000000003", "00000000002"}},
        {"sent", {2026, 3, 1}, {2026, 3, 2}, 3, 0, {"00000000009", "00000000004", "00000000002"}},
        {"store", {2026, 3, 1}, {2026, 3, 2}, 0, 2, {"00000000003"}},
        // Order 3's return carries another day: it stands alone, as processed.
        {"before", {2026, 2, 1}, {2026, 2, 28}, 0, 0, {"00000000003"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        screen.cbxClient->setCurrentIndex(screen.cbxClient->findData(c.store));
        setFilter(screen, c.start, c.end, c.state);
        EXPECT_EQ(numbers(screen), c.expected);
    }

    // The returned order shows the state's name, the sum of its two partial
    // returns and the last situation; the orphan return is a processed order.
    setFilter(screen, {2026, 3, 1}, {2026, 3, 1}, 0);
    GridModel &m = *screen.model();
    const int returned = m.find("PED_PEDPAL", "00000000004");
    EXPECT_EQ(m.value(returned, "PED_STATUS_DESRED").toString(), "Processado");
    EXPECT_DOUBLE_EQ(m.value(returned, "PED_RPD_TOTLIQ").toDouble(), 42.5);
    EXPECT_EQ(m.value(returned, "RPD_PRENOT").toString(), "5230001");
    const int orphan = m.find("PED_PEDPAL", "00000000009");
    EXPECT_EQ(m.value(orphan, "PED_STATUS").toString(), "4");
    EXPECT_EQ(m.value(orphan, "PED_STATUS_DESRED").toString(), "PED.PROCESSADO");
    // A kit order shows no state name here.
    EXPECT_TRUE(m.value(m.find("PED_PEDPAL", "00000000005"), "PED_STATUS_DESRED").isNull());
    // Order 3's return is of another day: not its return.
    EXPECT_TRUE(m.value(m.find("PED_PEDPAL", "00000000003"), "PED_RPD_TOTLIQ").isNull());
}

TEST(OrderInquiry, DatesTypedAsDigitsFilterAtOnceAndAnUnreadableOneIsSaid)
{
    History h;
    TdmVesk &dm = h.open();
    TfrmPesqPedido screen(dm, *h.engine);
    screen.setInteraction(&h.inst.ui);
    screen.today = [] { return QDate(2026, 3, 5); };
    screen.show();
    QApplication::setActiveWindow(&screen);
    const auto type = [](DateEdit *field, const char *text) {
        QLineEdit *edit = field->lineEdit();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    };
    // No arrow key first: the digits are the date.
    type(screen.dtpDataIni, "02032026");
    type(screen.dtpDataFim, "2/3/2026");
    EXPECT_EQ(screen.dtpDataIni->date(), QDate(2026, 3, 2));
    EXPECT_EQ(numbers(screen), QStringList{"00000000002"});
    EXPECT_TRUE(h.inst.ui.warnings.isEmpty());

    type(screen.dtpDataFim, "31022026");
    ASSERT_EQ(h.inst.ui.warnings.size(), 1);
    EXPECT_TRUE(h.inst.ui.warnings.first().startsWith("Data inválida")) << h.inst.ui.warnings.first().toStdString();
    EXPECT_EQ(screen.dtpDataFim->date(), QDate(2026, 3, 2));
    EXPECT_EQ(numbers(screen), QStringList{"00000000002"});
}

TEST(OrderInquiry, ButtonsFollowTheRowAndTheDataValidity)
{
    InquirySeams::openOrder = [](QWidget *, const QString &, const QString &) {};
    History h;
    TdmVesk &dm = h.open(QDate(2026, 3, 1));
    TfrmPesqPedido screen(dm, *h.engine);
    screen.setInteraction(&h.inst.ui);
    screen.today = [] { return QDate(2026, 3, 1); };
    screen.show();
    setFilter(screen, {2026, 3, 1}, {2026, 3, 2}, 0);

    auto at = [&](const char *number) { screen.grdPedido->selectRow(screen.model()->find("PED_PEDPAL", number)); };
    at("00000000002"); // sent
    EXPECT_EQ(screen.btnEditaPedido->text(), "Consul&tar");
    EXPECT_TRUE(screen.btnEditaPedido->isEnabled());
    EXPECT_FALSE(screen.btnExcluiPedido->isEnabled());
    at("00000000001"); // open, data still valid today
    EXPECT_EQ(screen.btnEditaPedido->text(), "Al&terar");
    EXPECT_TRUE(screen.btnEditaPedido->isEnabled());
    EXPECT_EQ(screen.lblClient->text(), "L1 - Loja Um");

    // After the data's validity an open order can no longer be changed, but can be deleted.
    screen.today = [] { return QDate(2026, 3, 2); };
    at("00000000003");
    at("00000000001");
    EXPECT_FALSE(screen.btnEditaPedido->isEnabled());
    EXPECT_TRUE(screen.btnExcluiPedido->isEnabled());

    // A processed order, or a return whose order is gone, opens its returns.
    screen.today = [] { return QDate(2026, 3, 1); };
    QStringList opened;
    InquirySeams::openOrder = [&](QWidget *, const QString &number, const QString &) { opened << number; };
    QString shown;
    for (const char *number : {"00000000004", "00000000009"}) {
        at(number);
        EXPECT_EQ(screen.btnEditaPedido->text(), "Consul&tar");
        QTimer::singleShot(0, [&] {
            if (auto *returns = qobject_cast<TfrmPesqRetPed *>(QApplication::activeModalWidget())) {
                shown += returns->windowTitle() + "|" + returns->lblClient->text() + ";";
                returns->reject();
            }
        });
        screen.EditOrder();
    }
    EXPECT_EQ(shown, "Retorno(s) (frmPesqRetPed)|L1 - Loja Um;Retorno(s) (frmPesqRetPed)|L1 - Loja Um;");
    EXPECT_TRUE(opened.isEmpty());
    // Any other state opens the order entry screen.
    at("00000000001");
    screen.EditOrder();
    EXPECT_EQ(opened, QStringList({"00000000001"}));

    // Without an order entry screen, changing an order is not offered.
    InquirySeams::openOrder = nullptr;
    screen.today = [] { return QDate(2026, 3, 1); };
    at("00000000003");
    at("00000000001");
    EXPECT_FALSE(screen.btnEditaPedido->isEnabled());
    // Without the reports, printing, PDF and mail stay disabled.
    EXPECT_FALSE(screen.btnImprimir->isEnabled());
}

TEST(OrderInquiry, DeleteAsksFirstAndRemovesTheOrder)
{
    History h;
    TdmVesk &dm = h.open();
    TfrmPesqPedido screen(dm, *h.engine);
    screen.setInteraction(&h.inst.ui);
    screen.today = [] { return QDate(2026, 3, 1); };
    screen.show();
    setFilter(screen, {2026, 3, 1}, {2026, 3, 1}, 0);
    screen.grdPedido->selectRow(screen.model()->find("PED_PEDPAL", "00000000001"));

    h.inst.ui.answers = {false};
    screen.DeleteOrder();
    EXPECT_EQ(h.inst.ui.questions.value(0), "Deseja apagar o pedido 00000000001 ?");
    EXPECT_EQ(Sql::scalar(dm.connection(), "SELECT COUNT(*) FROM TPD_PEDIDO WHERE PED_PEDPAL = '00000000001'").toInt(), 1);

    h.inst.ui.answers = {true};
    screen.DeleteOrder();
    EXPECT_EQ(Sql::scalar(dm.connection(), "SELECT COUNT(*) FROM TPD_PEDIDO WHERE PED_PEDPAL = '00000000001'").toInt(), 0);
    EXPECT_EQ(screen.model()->find("PED_PEDPAL", "00000000001"), -1);
    EXPECT_TRUE(h.inst.ui.errors.isEmpty()) << h.inst.ui.errors.join("\n").toStdString();
}

namespace {

struct RecordingPrinter : OrderReportPrinter {
    QStringList calls;
    void preview(QWidget *, OrderInquiry::Report report, const QString &number) override
    {
        calls << QStringLiteral("preview %1 %2").arg(int(report)).arg(number);
    }
    void savePdf(OrderInquiry::Report report, const QString &number, const QString &path) override
    {
        calls << QStringLiteral("pdf %1 %2 %3").arg(int(report)).arg(number, QFileInfo(path).fileName());
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write("%PDF-1.4\n");
    }
};

} // namespace

TEST(OrderInquiry, ReportsAreForTheOneOrderAndTheMailedFileStaysInItsFolder)
{
    struct Case {
        QString number, expected;
    } numbersCases[] = {
        {"00000000042", "00000000042"},
        {"42", "00000000042"},
        {"98765432101", "98765432101"}, // eleven digits do not fit 32 bits
        {"123456789012", ""},           // too long for the report's filter
        {"4A", ""},
        {"", ""},
        {"-1", ""},
    };
    for (const Case &c : numbersCases)
        EXPECT_EQ(OrderInquiry::reportNumber(c.number), c.expected) << c.number.toStdString();
    EXPECT_EQ(OrderInquiry::reportFor("1"), OrderInquiry::Report::Invoices);
    EXPECT_EQ(OrderInquiry::reportFor("3"), OrderInquiry::Report::Orders);

    History h;
    h.inst.data.exec("UPDATE TPD_CLIENT SET CLI_CODEXT = '../../L1' WHERE CLI_IDENTI = 1");
    TdmVesk &dm = h.open();
    auto printer = std::make_shared<RecordingPrinter>();
    InquirySeams::reports = printer;
    QStringList mailArgs;
    setMailLauncher([&](const QString &, const QStringList &args) {
        mailArgs = args;
        return 0;
    });
    TfrmPesqPedido screen(dm, *h.engine);
    screen.setInteraction(&h.inst.ui);
    screen.today = [] { return QDate(2026, 3, 1); };
    screen.show();
    setFilter(screen, {2026, 3, 1}, {2026, 3, 1}, 0);
    screen.grdPedido->selectRow(screen.model()->find("PED_PEDPAL", "00000000001"));
    ASSERT_TRUE(screen.btnImprimir->isEnabled());

    screen.PrintOrder();
    screen.MailOrder();
    EXPECT_EQ(printer->calls, QStringList({"preview 0 00000000001", "pdf 0 00000000001 Cliente ____L1.pdf"}));
    const QString mailed = QDir(dm.global().DataDir).filePath("Pdf/Cliente ____L1.pdf");
    EXPECT_TRUE(QFile::exists(mailed)) << mailed.toStdString();
    EXPECT_TRUE(mailArgs.join(' ').contains("Pedido Vesk 00000000001 - Cliente ../../L1 - Loja Um")) << mailArgs.join(' ').toStdString();
    EXPECT_TRUE(h.inst.ui.warnings.isEmpty()) << h.inst.ui.warnings.join('|').toStdString();

    // No mail program: the PDF is written all the same and the person is
    // told so, and where it is.
    setMailLauncher([](const QString &, const QStringList &) { return -1; });
    screen.MailOrder();
    EXPECT_EQ(h.inst.ui.warnings, QStringList{"Nenhum programa de e-mail está configurado neste computador.\nO PDF foi gravado em:\n"
                                              + QDir::toNativeSeparators(mailed)});
    InquirySeams::reports.reset();
    setMailLauncher({});
}

TEST(PreOrderInquiry, ListsOnlyKitOrdersWithTheirKit)
{
    History h;
    h.order("00000000006", 1, "2026-03-01 13:00:00", "0", "S", 99); // its kit is gone
    TdmVesk &dm = h.open();
    TfrmPesqPrePedido screen(dm, *h.engine);
    screen.setInteraction(&h.inst.ui);
    screen.today = [] { return QDate(2026, 3, 1); };
    screen.show();
    setFilter(screen, {2026, 3, 1}, {2026, 3, 1}, 0);

    EXPECT_EQ(numbers(screen), QStringList({"00000000008", "00000000006", "00000000005"}));
    screen.grdPedido->selectRow(screen.model()->find("PED_PEDPAL", "00000000005"));
    EXPECT_EQ(screen.lblKitPrePedido->text(), "Kit do pedido: KIT GRIPE");
    EXPECT_EQ(screen.model()->value(screen.currentRow(), "PED_STATUS_DESRED").toString(), "Em digitação");
    screen.grdPedido->selectRow(screen.model()->find("PED_PEDPAL", "00000000006"));
    EXPECT_EQ(screen.lblKitPrePedido->text(), "Kit do pedido:");
}
