// The demo database as a new user meets it: the logon, the settings screen's
// save, the contacts, the sample layouts and the open orders, each through
// the program's own code on a file made by vesk-batch.
#include "admin/SettingsAdmin.h"
#include "admin/UContato.h"
#include "common/Clock.h"
#include "common/Sql.h"
#include "database/UGlobal.h"
#include "orders/UDmPedido.h"
#include "app/LogonService.h"
#include "shell/ULogon.h"
#include "support/ScriptedInteraction.h"

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QUuid>

#include <gtest/gtest.h>

#include <cmath>

using namespace vesk;

namespace {

// The day the demo data is made for, passed to vesk-batch as --today; the order test later opens
// orders at another hour of this same day.
const QDate kToday(2026, 3, 10);

// All tests share one demo database, built once for the suite by vesk-batch; each test opens its
// own SQLite connection to it.
class DemoInstallation : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder is created here and deleted in TearDownTestSuite, so the database inside it
        // lasts for the whole suite.
        s_dir = new QTemporaryDir;
        QProcess p;
        const QString binDir = qEnvironmentVariable("VESK_BIN_DIR", QCoreApplication::applicationDirPath());
        p.start(QDir(binDir).filePath(QStringLiteral("vesk-batch")),
                {QStringLiteral("demo-data"), path(), QStringLiteral("--profile"), QStringLiteral("small"),
                 QStringLiteral("--today"), kToday.toString(Qt::ISODate)});
        // s_ready is true only if the run finishes within two minutes, exits normally and returns
        // 0. A failure does not stop the suite here; each test then fails in SetUp.
        s_ready = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    static void TearDownTestSuite()
    {
        delete s_dir;
        s_dir = nullptr;
    }
    static QString path() { return QDir(s_dir->path()).filePath(QStringLiteral("VeskData.db")); }

    void SetUp() override
    {
        ASSERT_TRUE(s_ready) << "vesk-batch demo-data failed";
        // A new UUID name gives each test its own connection, so no test shares or clashes with
        // another's connection.
        m_name = QUuid::createUuid().toString();
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path());
        ASSERT_TRUE(m_db.open());
    }
    void TearDown() override
    {
        m_db.close();
        // The handle is cleared before removeDatabase so that no QSqlDatabase still refers to the
        // connection when it is removed.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    static inline QTemporaryDir *s_dir = nullptr;
    static inline bool s_ready = false;
    QString m_name;
    QSqlDatabase m_db;
};

TEST_F(DemoInstallation, AdministratorTypesThePasswordOtherUsersAreRemembered)
{
    LogonService service(m_db);
    // Each case is one logon on a new dialog. A null typed means the password must be remembered,
    // so Enter alone must log on.
    struct Case {
        const char *code;
        const char *typed; // typed after Enter when the dialog is still open
        bool accepted;
        QStringList warnings;
    } cases[] = {
        // ADMIN + Enter + Enter: no password, no logon.
        {"ADMIN", "", false, {QStringLiteral("Atenção - É obrigatória a digitação do usuário e senha.")}},
        {"ADMIN", "ADMIN12", false, {QStringLiteral("Senha inválida. Tente novamente")}},
        {"ADMIN", "ADMIN123", true, {}},
        // The buyer's password is remembered: Enter logs on.
        {"COMPRAS", nullptr, true, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.code) + " " + (c.typed ? c.typed : "(remembered)"));
        test::ScriptedInteraction ui;
        TfrmLogon dlg(service, ui);
        dlg.codeEntered();
        QTest::keyClicks(dlg.edtCod, QString::fromLatin1(c.code));
        dlg.passwordEntered();
        // If the dialog is still open after Enter, the password box must be empty; the case's text
        // is then typed and OK clicked.
        if (dlg.result() != QDialog::Accepted) {
            ASSERT_NE(c.typed, nullptr) << "the password was not remembered";
            EXPECT_TRUE(dlg.edtSenha->text().isEmpty());
            QTest::keyClicks(dlg.edtSenha, QString::fromLatin1(c.typed));
            dlg.okClicked();
        }
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
        // Warnings are compared as an exact list, so an extra or a missing message fails the case.
        EXPECT_EQ(ui.warnings, c.warnings);
    }
}

TEST_F(DemoInstallation, SettingsSaveAsShippedAndContactsAreThere)
{
    SystemSettings s = SettingsAdmin::Load(m_db);
    ASSERT_TRUE(s.exists);
    const auto problem = SettingsAdmin::Check(s);
    // On failure the problem's message is printed next to the assertion.
    EXPECT_FALSE(problem.has_value()) << (problem ? problem->message.toStdString() : std::string());

    test::ScriptedInteraction ui;
    // Contacts are read from the demo folder, the one that also holds the database.
    TfrmContato contacts(s_dir->path(), ui);
    EXPECT_TRUE(contacts.Load());
    EXPECT_TRUE(ui.warnings.isEmpty()) << ui.warnings.join(' ').toStdString();
    EXPECT_FALSE(contacts.reContatos->toPlainText().trimmed().isEmpty());
}

TEST_F(DemoInstallation, EverySampleLayoutFieldShowsAsWideAsItIs)
{
    QSqlQuery q = Sql::exec(m_db, QStringLiteral(
        "SELECT LPA_LPA_IDENTI, LDE_SEQUEN, LDE_COLINI, LDE_COLFIM, LDE_DADFIX, LDE_VISUAL FROM TPD_LAYDET"));
    int fields = 0;
    while (q.next()) {
        ++fields;
        SCOPED_TRACE(QStringLiteral("layout %1 field %2").arg(q.value(0).toString(), q.value(1).toString()).toStdString());
        const QString visual = q.value(5).toString();
        EXPECT_FALSE(visual.trimmed().isEmpty());
        // The visual text is as wide as the field's columns, both ends counted. For example,
        // columns 10 to 14 need a visual five characters long: 14 - 10 + 1.
        EXPECT_EQ(visual.size(), q.value(3).toInt() - q.value(2).toInt() + 1);
        if (!q.value(4).isNull()) {
            // A field with a fixed value must show exactly that value once padding is trimmed.
            EXPECT_EQ(visual.trimmed(), q.value(4).toString());
        }
    }
    // Requiring more than 20 fields keeps an empty or thin table from passing the loop without
    // checks.
    EXPECT_GT(fields, 20);
}

TEST_F(DemoInstallation, OpeningAnOpenOrderChangesNoValue)
{
    // Another hour of the same day, as a buyer opening it later would.
    const Clock::Fixed at(QDateTime(kToday, QTime(15, 20)));
    test::ScriptedInteraction ui;
    TGlobal global;
    global.load(m_db, ui);
    global.UserId = 4;
    struct Stored {
        QString number;
        bool kit;
        double net, gross, discount;
        int items;
        double itemsNet;
    };
    std::vector<Stored> orders;
    // Only open orders are read (status '0'). COALESCE turns a NULL kit into 0, and the subquery
    // sums each item's net value times quantity as stored before any order is opened.
    QSqlQuery q = Sql::exec(m_db, QStringLiteral(
        "SELECT PED_PEDPAL, COALESCE(PED_KCB_IDENTI, 0), PED_TOTLIQ, PED_TOTBRT, PED_TOTDES, PED_QTDITE, "
        "       (SELECT SUM(ITP_VLRLIQ * ITP_QTDPED) FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = PED_PEDPAL) "
        "FROM TPD_PEDIDO WHERE PED_STATUS = '0' ORDER BY PED_PEDPAL"));
    while (q.next())
        orders.push_back({q.value(0).toString(), q.value(1).toInt() >= 1, q.value(2).toDouble(), q.value(3).toDouble(),
                          q.value(4).toDouble(), q.value(5).toInt(), q.value(6).toDouble()});
    // The query is finished before the engine reads the same tables.
    q.finish();
    ASSERT_GE(orders.size(), 2u);

    TdmPedido engine(m_db, global, ui);
    for (const Stored &o : orders) {
        SCOPED_TRACE(o.number.toStdString());
        // Kit orders are opened in PREPEDIDO mode and all others in PEDIDO mode.
        engine.OrderMode = o.kit ? QStringLiteral("PREPEDIDO") : QStringLiteral("PEDIDO");
        engine.OpenOrder(o.number, false);
        engine.RecalculateOrder();
        engine.RefreshTotals(true);
        // After recalculating and refreshing, the header totals must match the stored values
        // within half a cent.
        EXPECT_NEAR(engine.qryPedido.PED_TOTLIQ, o.net, 0.005);
        EXPECT_NEAR(engine.qryPedido.PED_TOTBRT, o.gross, 0.005);
        EXPECT_NEAR(engine.qryPedido.PED_TOTDES, o.discount, 0.005);
        EXPECT_EQ(engine.qryPedido.PED_QTDITE, o.items);
        // The items are read again from the database, so any item value the engine changed while
        // recalculating would show here.
        const double itemsNet = Sql::scalar(m_db, QStringLiteral(
            "SELECT SUM(ITP_VLRLIQ * ITP_QTDPED) FROM TPD_ITEPED WHERE ITP_PED_PEDPAL = ?"), {o.number}).toDouble();
        EXPECT_NEAR(itemsNet, o.itemsNet, 0.005);
    }
    EXPECT_TRUE(ui.errors.isEmpty()) << ui.errors.join(' ').toStdString();
}

} // namespace
