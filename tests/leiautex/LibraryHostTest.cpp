// The library as the program uses it: loaded by path through QLibrary, one
// of its two functions called with the program's application and
// connection, unloaded again. The screens are driven offscreen.
#include "LayoutFixture.h"

#include "common/Clock.h"
#include "support/TimerDriver.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

using namespace vesk::test;

namespace {

using ShowFrmLeiautexFn = bool (*)(QApplication *, QSqlDatabase *, const QVariantList *, const QVariantList *, QString *);

// The name has no prefix and no suffix: QLibrary adds the platform's "lib" and ".so" when it looks
// the file up.
QString libraryPath()
{
    return QDir(binDir()).absoluteFilePath(QStringLiteral("leiautex"));
}

// Calls ShowFrmLeiautex as the program does; `drive` runs on the screen
// once it is shown (it is not called when nothing is shown).
bool callLibrary(QSqlDatabase &db, const QVariantList &params, const QVariantList &extra,
                 const std::function<void(QWidget *)> &drive, bool *shown = nullptr)
{
    // The library is loaded for each call and unloaded at its end, as the program does around each
    // use.
    QLibrary library(libraryPath());
    EXPECT_TRUE(library.load()) << library.errorString().toStdString();
    // The cast must match the exported signature: application, connection, parameter list, extra
    // list and output text.
    auto fn = reinterpret_cast<ShowFrmLeiautexFn>(library.resolve("ShowFrmLeiautex"));
    EXPECT_NE(fn, nullptr);
    if (!fn)
        return false;
    bool seen = false;
    // The call blocks in the library's own modal loop, so the screen is driven from a 20 ms timer
    // that runs inside that loop; `seen` makes `drive` run only for the first modal widget, not
    // again for any message box it opens later.
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || seen)
            return;
        seen = true;
        poll.stop();
        drive(w);
    });
    poll.start();
    QString output;
    // The clock is lent before the call, so a vesk::Clock::Fixed that a test has set also governs
    // the library's notion of today.
    vesk::Clock::lendTo(qApp);
    const bool result = fn(qApp, &db, &params, &extra, &output);
    // The timer is stopped once the library returns, so `drive` cannot fire on a window opened by
    // a later call.
    poll.stop();
    EXPECT_TRUE(library.unload());
    // Whether a screen appeared is reported only through the optional pointer.
    if (shown)
        *shown = seen;
    return result;
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Per-user settings are redirected into the temporary folder, so the library starts each
        // test with none and the machine's own settings are left alone.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, tmp.filePath(QStringLiteral("settings")));
        importDir = tmp.filePath(QStringLiteral("import"));
        exportDir = tmp.filePath(QStringLiteral("export"));
        QDir().mkpath(importDir);
        QDir().mkpath(exportDir);
        // Both folders are stored with a trailing '/'.
        db.exec(QStringLiteral("UPDATE TPD_SISTEM SET SIS_DIRIMP = ?, SIS_DIREXP = ?"),
                {importDir + u'/', exportDir + u'/'});
        // Store "000042" for client 42 and product 1 with code "123" are the rows that the test
        // files, returns and layouts below refer to.
        fx.addStore(QStringLiteral("000042"), 42);
        fx.addProduct(1, QStringLiteral("123"), QStringLiteral("DIPIRONA"));
    }

    // Each return gets the pre-invoice number "PN" followed by its id, client 42, unit 1 and one
    // item of product 1 with a quantity of 4.
    void addReturn(int id, const QString &pedpal, const QString &date)
    {
        db.exec(QStringLiteral("INSERT INTO TPD_RETPED (RPD_IDENTI, RPD_PEDPAL, RPD_PRENOT, RPD_CLI_IDENTI, RPD_DATPED, "
                               "RPD_UNI_IDENTI) VALUES (?, ?, ?, 42, ?, 1)"),
                {id, pedpal, QStringLiteral("PN%1").arg(id), date});
        db.exec(QStringLiteral("INSERT INTO TPD_RETITE (RIT_RPD_IDENTI, RIT_PRO_IDENTI, RIT_PRO_CODEXT, RIT_QTDFAT, "
                               "RIT_SEQITE) VALUES (?, 1, '123', 4, 1)"), {id});
    }

    void addReturnLayout()
    {
        TestLayout s;
        s.kind = QStringLiteral("2");
        s.direction = QStringLiteral("1");
        s.source = QStringLiteral("V_PRENOT");
        s.splitByDocument = 1;
        // Record 0 makes the file name: "RET" plus RPD_PRENOT in columns 4–8, so return 2 goes to
        // "RETPN2". Record 1 is "H" plus the pre-invoice number in columns 2–6, giving "HPN2  ".
        // Record 2 is "I", the product code in columns 2–8 ("123    ") and the quantity in columns
        // 9–11 ("004"). Together these are the exact bytes that
        // ChosenReturnsAreExportedByThemselves expects.
        fx.addLayout(s, {{0, 0, 1, 3, {}, QStringLiteral("RET")},
                         {0, 0, 4, 8, QStringLiteral("RPD_PRENOT"), {}, QStringLiteral("30"), QStringLiteral("#")},
                         {1, 1, 1, 1, {}, QStringLiteral("H")},
                         {1, 1, 2, 6, QStringLiteral("RPD_PRENOT"), {}, QStringLiteral("30"), QStringLiteral("#")},
                         {2, 2, 1, 1, {}, QStringLiteral("I")},
                         {2, 2, 2, 8, QStringLiteral("RIT_PRO_CODEXT"), {}, QStringLiteral("30"), QStringLiteral("#")},
                         {2, 2, 9, 11, QStringLiteral("RIT_QTDFAT"), {}, QStringLiteral("10"), QStringLiteral("%*.*d")}});
    }

    QTemporaryDir tmp;
    TestDatabase db;
    LayoutFixture fx{db};
    QString importDir;
    QString exportDir;
};

} // namespace

// Reads the dynamic symbol table and keeps each row whose section index is neither UND (an import)
// nor the "Ndx" header and whose binding is not LOCAL; only the two entry points may remain.
TEST(LibraryExports, OnlyTheTwoEntryPointsAreVisible)
{
    QProcess readelf;
    const QFileInfo lib(libraryPath());
    // The file name is rebuilt here by hand as "lib" + base name + ".so", because readelf does not
    // add them as QLibrary does.
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("--dyn-syms"), QStringLiteral("-W"),
                                             lib.dir().filePath(QStringLiteral("lib") + lib.fileName() + QStringLiteral(".so"))});
    ASSERT_TRUE(readelf.waitForFinished());
    QStringList defined;
    for (const QString &line : QString::fromLocal8Bit(readelf.readAllStandardOutput()).split(u'\n')) {
        const QStringList cols = line.simplified().split(u' ');
        if (cols.size() >= 8 && cols[0].endsWith(u':') && cols[6] != QLatin1String("UND") && cols[6] != QLatin1String("Ndx")
            && cols[4] != QLatin1String("LOCAL"))
            defined << cols[7];
    }
    defined.sort();
    // The list is sorted, so the order of the symbols in the table does not matter.
    EXPECT_EQ(defined, (QStringList{QStringLiteral("ShowFrmCadLayOut"), QStringLiteral("ShowFrmLeiautex")}));
}

// With the automatic flag set and nothing to export, each of three load/unload rounds must return
// false without showing a screen, and the host's connection must still be open afterwards.
TEST_F(HostTest, AutomaticExportWithNothingPendingShowsNothingThreeTimesOver)
{
    for (int i = 0; i < 3; ++i) {
        bool shown = true;
        // The 5 ends up in ITP_USUALT in BuyingByFileThroughTheImportScreen; "2" and "1" match the
        // layout kind and direction; the final 1 is what the automatic runs pass.
        EXPECT_FALSE(callLibrary(db.db(), {5, QStringLiteral("2"), QStringLiteral("1"), 1}, {}, [](QWidget *w) { w->close(); }, &shown));
        EXPECT_FALSE(shown);
    }
    EXPECT_TRUE(db.db().isOpen());
}

TEST_F(HostTest, DirectionOneAsNumberOrTextOpensTheExportScreen)
{
    addReturnLayout();
    // The direction is passed once as a number and once as text, and both must open the export
    // screen.
    for (const QVariant &direction : {QVariant(1), QVariant(QStringLiteral("1"))}) {
        QString title;
        callLibrary(db.db(), {5, QStringLiteral("2"), direction, 0}, {}, [&title](QWidget *w) {
            title = w->windowTitle();
            w->close();
        });
        EXPECT_TRUE(title.startsWith(QStringLiteral("Exportação - "))) << title.toStdString();
        EXPECT_TRUE(title.endsWith(QStringLiteral("(frmExpArq)"))) << title.toStdString();
    }
}

TEST_F(HostTest, BuyingByFileThroughTheImportScreen)
{
    // Client code in columns 1–6, product code in columns 7–19, quantity in columns 20–24: the
    // first line reads as client 000042, product ...123 and quantity 00007.
    fx.addLayout({}, {{1, 2, 1, 6, QStringLiteral("CTR_CODCLI")},
                      {1, 2, 7, 19, QStringLiteral("RIT_PRO_CODEXT")},
                      {1, 2, 20, 24, QStringLiteral("RIT_QTDPED")}});
    writeFile(importDir, QStringLiteral("PED.TXT"), "000042000000000012300007\r\n");
    // Product 999 does not exist, so this file is left in the list after the run.
    writeFile(importDir, QStringLiteral("NADA.TXT"), "000042000000000099900001\r\n");
    int listed = -1, left = -1;
    bool optionShown = true;
    callLibrary(db.db(), {5, QStringLiteral("1"), QStringLiteral("0"), 0}, {}, [&](QWidget *w) {
        auto *list = w->findChild<QTreeWidget *>(QStringLiteral("lstPedido"));
        listed = list->topLevelItemCount();
        // Only four parameters are passed here, and the option is hidden; in
        // ComprarFollowsTheTickedFiles, six are passed and it is visible.
        optionShown = w->findChild<QWidget *>(QStringLiteral("ckbFechaAut"))->isVisible();
        w->findChild<QPushButton *>(QStringLiteral("btnInicia"))->click();
        left = list->topLevelItemCount();
        w->close();
    });
    EXPECT_EQ(listed, 2);
    EXPECT_EQ(left, 1);
    EXPECT_FALSE(optionShown);
    // Only PED.TXT yields an item (quantity 7, user 5), yet TPD_ARQIMP gets a row for both files.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_QTDPED = 7 AND ITP_USUALT = 5")).toInt(), 1);
    EXPECT_TRUE(QFile::exists(QDir(importDir).filePath(QStringLiteral("BKP/PED.TXT"))));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_ARQIMP")).toInt(), 2);
    EXPECT_TRUE(db.db().isOpen());
    // First use on this computer: the folders came from the database and
    // the backup folder beside the import folder was made.
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brannox"), QStringLiteral("Quiravelton"));
    // These keys and the organisation and application names must match what the library reads and
    // writes.
    EXPECT_EQ(s.value(QStringLiteral("ArqDirImpSistem")).toString(), importDir);
    EXPECT_EQ(s.value(QStringLiteral("ArqDirBkp")).toString(), QDir(importDir).filePath(QStringLiteral("BKP")));
}

// On a computer marked personalised ("S"), the saved system folder differs from the database's, so
// the library asks first; answering Yes must copy the database folder into both import settings
// and show it on the screen.
TEST_F(HostTest, ChangedInstallationFolderIsOfferedToAPersonalisedComputer)
{
    fx.addLayout({}, {{1, 2, 1, 6, QStringLiteral("CTR_CODCLI")}});
    const QString mine = tmp.filePath(QStringLiteral("mine"));
    QDir().mkpath(mine);
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brannox"), QStringLiteral("Quiravelton"));
        s.setValue(QStringLiteral("ArqPersonaliza"), QStringLiteral("S"));
        s.setValue(QStringLiteral("ArqDirImpSistem"), tmp.filePath(QStringLiteral("old")));
        s.setValue(QStringLiteral("ArqDirImp"), mine);
        s.setValue(QStringLiteral("ArqDirBkp"), QDir(mine).filePath(QStringLiteral("BKP")));
    }
    QString question, shownFolder;
    callLibrary(db.db(), {5, QStringLiteral("1"), QStringLiteral("0"), 0}, {}, [&](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        ASSERT_NE(box, nullptr);
        question = box->text();
        // The single shot is queued before Yes is clicked, because the click enters the import
        // screen's own modal loop and the poll timer has already stopped.
        QTimer::singleShot(100, [&] {
            QWidget *screen = QApplication::activeModalWidget();
            shownFolder = screen->findChild<QLineEdit *>(QStringLiteral("edtDirImp"))->text();
            screen->close();
        });
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_TRUE(question.startsWith(QStringLiteral("Atenção o diretório padrão de importação de pedidos foi alterado !")))
        << question.toStdString();
    EXPECT_EQ(shownFolder, importDir);
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Brannox"), QStringLiteral("Quiravelton"));
    EXPECT_EQ(s.value(QStringLiteral("ArqDirImp")).toString(), importDir);
    EXPECT_EQ(s.value(QStringLiteral("ArqDirImpSistem")).toString(), importDir);
}

TEST_F(HostTest, ChosenReturnsAreExportedByThemselves)
{
    addReturnLayout();
    addReturn(1, QStringLiteral("00000000001"), QStringLiteral("2026-01-02 10:00:00"));
    addReturn(2, QStringLiteral("00000000002"), QStringLiteral("2026-01-03 10:00:00"));
    QString messages;
    // The extra list names return 2 only, so only its file may be written.
    callLibrary(db.db(), {5, QStringLiteral("2"), QStringLiteral("1"), 0}, {QStringLiteral("2")}, [&](QWidget *w) {
        // The export starts by itself, on the screen's timer.
        EXPECT_TRUE(elapse(w->findChild<QTimer *>(QStringLiteral("TimerExp"))));
        // All four texts go into one string, so a failure prints every message that the screen
        // showed.
        messages = w->findChild<QWidget *>(QStringLiteral("redDescri"))->property("plainText").toString();
        messages += w->findChild<QWidget *>(QStringLiteral("redLogErr"))->property("plainText").toString();
        messages += w->findChild<QLineEdit *>(QStringLiteral("edtDirExp"))->text();
        messages += w->findChild<QLineEdit *>(QStringLiteral("edtTotPed"))->text();
        w->close();
    });
    EXPECT_TRUE(messages.contains(QStringLiteral("Concluido com sucesso."))) << "[" << messages.toStdString() << "]";
    // With splitByDocument set, each return gets its own file, named from record 0.
    EXPECT_EQ(readFile(QDir(exportDir).filePath(QStringLiteral("RETPN2"))), QByteArray("HPN2  \r\nI123    004\r\n"));
    EXPECT_FALSE(QFile::exists(QDir(exportDir).filePath(QStringLiteral("RETPN1"))));
}

TEST_F(HostTest, AutomaticExportRunsAndClosesByItself)
{
    addReturnLayout();
    // The library runs on the clock the program lends it, whatever the
    // system's date: the automatic run takes the returns of orders from the
    // host's yesterday on.
    const vesk::Clock::Fixed clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    const QString now = QStringLiteral("2026-03-10 08:00:00");
    addReturn(1, QStringLiteral("00000000001"), now);
    db.exec(QStringLiteral("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_DATALT) VALUES ('00000000001', '7', ?)"), {now});
    // The order status '7' inserted above equals DPA_PARCH1 here, and this row's code '50' is what
    // RPD_EXPAUT must hold after the run.
    db.exec(QStringLiteral("INSERT INTO TPD_DETPAR (CPA_CPA_IDENTI, DPA_IDENTI, DPA_PARCH1, DPA_PARCH2) "
                           "VALUES ('PED_EXPAUT', '50', '7', '2')"));
    // Turns automatic export on for kind 2, direction 1, writing to exportDir.
    fx.addKindSettings(QStringLiteral("2"), QStringLiteral("1"), exportDir, 1);
    bool shown = false;
    // The screen runs and then closes on its own timer.
    const bool result = callLibrary(db.db(), {5, QStringLiteral("2"), QStringLiteral("1"), 1}, {}, [](QWidget *w) {
        auto *timer = w->findChild<QTimer *>(QStringLiteral("TimerExpAut"));
        // The first tick runs the export; the second is when the screen closes itself, which lets
        // ShowFrmLeiautex return true.
        EXPECT_TRUE(elapse(timer));
        EXPECT_TRUE(elapse(timer));
    }, &shown);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(result);
    EXPECT_TRUE(QFile::exists(QDir(exportDir).filePath(QStringLiteral("RETPN1"))));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT RPD_EXPAUT FROM TPD_RETPED WHERE RPD_IDENTI = 1")).toString(), QStringLiteral("50"));
}

TEST_F(HostTest, AutomaticExportWithAnInconsistencyStaysOpenOnItsReport)
{
    TestLayout s;
    s.kind = QStringLiteral("2");
    s.direction = QStringLiteral("1");
    s.source = QStringLiteral("V_PRENOT");
    // A quantity of 4.5 is no integer: a format error in the report.
    fx.addLayout(s, {{0, 0, 1, 3, {}, QStringLiteral("RET")},
                     {2, 2, 1, 3, QStringLiteral("RIT_QTDFAT"), {}, QStringLiteral("10"), QStringLiteral("%*d")}});
    // The library runs on the clock the program lends it, whatever the
    // system's date: the automatic run takes the returns of orders from the
    // host's yesterday on.
    const vesk::Clock::Fixed clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    const QString now = QStringLiteral("2026-03-10 08:00:00");
    addReturn(1, QStringLiteral("00000000001"), now);
    // This changes every item row; here there is only the one from addReturn.
    db.exec(QStringLiteral("UPDATE TPD_RETITE SET RIT_QTDFAT = 4.5"));
    db.exec(QStringLiteral("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS, PED_DATALT) VALUES ('00000000001', '7', ?)"), {now});
    db.exec(QStringLiteral("INSERT INTO TPD_DETPAR (CPA_CPA_IDENTI, DPA_IDENTI, DPA_PARCH1, DPA_PARCH2) VALUES ('PED_EXPAUT', '50', '7', '2')"));
    fx.addKindSettings(QStringLiteral("2"), QStringLiteral("1"), exportDir, 1);
    QString report;
    bool stillOpen = false;
    // The second tick is when a clean run would close; with an error in the report the screen must
    // still be visible and the call must return false.
    const bool result = callLibrary(db.db(), {5, QStringLiteral("2"), QStringLiteral("1"), 1}, {}, [&](QWidget *w) {
        auto *timer = w->findChild<QTimer *>(QStringLiteral("TimerExpAut"));
        EXPECT_TRUE(elapse(timer)); // the run
        EXPECT_TRUE(elapse(timer)); // the moment it would close
        stillOpen = w->isVisible();
        report = w->findChild<QWidget *>(QStringLiteral("redLogErr"))->property("plainText").toString();
        w->close();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(result);
    EXPECT_TRUE(report.startsWith(QStringLiteral("Erro ao formatar. \nCampo ........: RIT_QTDFAT"))) << report.toStdString();
}

TEST_F(HostTest, ComprarFollowsTheTickedFiles)
{
    fx.addLayout({}, {{1, 2, 1, 6, QStringLiteral("CTR_CODCLI")}});
    bool emptyEnabled = true;
    // With six parameters both options are shown, and with no files the start button is disabled.
    callLibrary(db.db(), {5, QStringLiteral("1"), QStringLiteral("0"), 0, 1, 1}, {}, [&](QWidget *w) {
        emptyEnabled = w->findChild<QPushButton *>(QStringLiteral("btnInicia"))->isEnabled();
        EXPECT_TRUE(w->findChild<QWidget *>(QStringLiteral("ckbFechaAut"))->isVisibleTo(w));
        EXPECT_TRUE(w->findChild<QWidget *>(QStringLiteral("ckbEnviaAut"))->isVisibleTo(w));
        w->close();
    });
    EXPECT_FALSE(emptyEnabled);

    writeFile(importDir, QStringLiteral("A.TXT"), "x\r\n");
    writeFile(importDir, QStringLiteral("B.TXT"), "x\r\n");
    QList<bool> states;
    callLibrary(db.db(), {5, QStringLiteral("1"), QStringLiteral("0"), 0}, {}, [&](QWidget *w) {
        auto *list = w->findChild<QTreeWidget *>(QStringLiteral("lstPedido"));
        auto *button = w->findChild<QPushButton *>(QStringLiteral("btnInicia"));
        states << button->isEnabled();
        // The button follows the ticks: enabled with both ticked, disabled with none, enabled
        // again once one is ticked.
        list->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        states << button->isEnabled();
        list->topLevelItem(1)->setCheckState(0, Qt::Checked);
        states << button->isEnabled();
        w->close();
    });
    EXPECT_EQ(states, (QList<bool>{true, false, true}));
}

TEST_F(HostTest, ExportScreenFiltersByPeriodAndStore)
{
    addReturnLayout();
    fx.addStore(QStringLiteral("000043"), 43);
    addReturn(1, QStringLiteral("00000000001"), QStringLiteral("2026-02-10 10:00:00"));
    addReturn(2, QStringLiteral("00000000002"), QStringLiteral("2026-02-11 10:00:00"));
    addReturn(3, QStringLiteral("00000000003"), QStringLiteral("2026-02-11 11:00:00"));
    db.exec(QStringLiteral("UPDATE TPD_RETPED SET RPD_CLI_IDENTI = 43 WHERE RPD_IDENTI = 3"));
    QStringList seen;
    callLibrary(db.db(), {5, QStringLiteral("2"), QStringLiteral("1"), 0}, {}, [&](QWidget *w) {
        auto *grid = w->findChild<QTableWidget *>(QStringLiteral("grdExpArq"));
        auto *count = w->findChild<QLineEdit *>(QStringLiteral("edtTotPed"));
        auto *button = w->findChild<QPushButton *>(QStringLiteral("btnInicia"));
        // The library's date fields, typed in as a person does.
        auto *start = w->findChild<QWidget *>(QStringLiteral("dtpDataIni"))->findChild<QLineEdit *>();
        auto *end = w->findChild<QWidget *>(QStringLiteral("dtpDataFim"))->findChild<QLineEdit *>();
        // Records rows/count/enabled, where the bool is printed as 1 or 0; for example "3/3/1" is
        // three rows, three counted and the button on.
        const auto state = [&] { seen << QStringLiteral("%1/%2/%3").arg(grid->rowCount()).arg(count->text()).arg(button->isEnabled()); };
        w->findChild<QWidget *>(QStringLiteral("rdbTipArq2"))->setProperty("checked", true);
        // Setting the property alone runs none of the screen's handlers; the invoked click is what
        // reloads the grid.
        QMetaObject::invokeMethod(w->findChild<QWidget *>(QStringLiteral("rdbTipArq2")), "click");
        state();                                   // today: nothing
        start->setText(QStringLiteral("01022026"));
        // setText emits no editingFinished, so it is emitted here to make the screen apply the
        // typed date.
        emit start->editingFinished();
        state();                                   // 1 February up to today: all three
        auto *stores = w->findChild<QComboBox *>(QStringLiteral("cbxClient"));
        stores->setCurrentIndex(stores->findData(43));
        emit stores->activated(stores->currentIndex());
        state();                                   // store 43: one, marked
        auto *all = w->findChild<QCheckBox *>(QStringLiteral("ckbTodos"));
        all->click();
        all->click();
        state();                                   // unticked: none marked
        // A start date later than the end date is typed, and the end date field must move to match
        // it.
        start->setText(QStringLiteral("1/1/2030"));
        emit start->editingFinished();
        seen << end->text();
        w->close();
    });
    EXPECT_EQ(seen, (QStringList{QStringLiteral("0/0/0"), QStringLiteral("3/3/1"), QStringLiteral("1/1/1"),
                                 QStringLiteral("1/0/0"), QStringLiteral("01/01/2030")}));
}

namespace {

// Saves a picture of the screen when VESK_SCREENSHOT_DIR names a folder
// (how docs/screens is made); does nothing otherwise.
void screenshot(QWidget *w, const QString &name)
{
    // Without the variable no picture is taken and the widget is not grabbed.
    const QString dir = qEnvironmentVariable("VESK_SCREENSHOT_DIR");
    if (!dir.isEmpty())
        w->grab().save(QDir(dir).filePath(name));
}

template <class T>
T *child(QWidget *w, const char *name)
{
    // A missing child is reported with its name, but the null is still returned to the caller.
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

void choose(QComboBox *box, const QString &code)
{
    // Picks the item by its data, not its text; setCurrentIndex does not emit activated, so it is
    // emitted by hand to run the screen's handler.
    box->setCurrentIndex(box->findData(code));
    emit box->activated(box->currentIndex());
}

} // namespace

// Builds a layout through the editor screen: a header with default and kind "1", then five field
// rows (record 1 fixed "1" plus client code, record 2 fixed "2" plus product and quantity), and
// then imports a file shaped by it.
TEST_F(HostTest, LayoutEditorMakesAnImportLayoutThatBuysTheFile)
{
    QLibrary library(libraryPath());
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    using ShowFrmCadLayOutFn = bool (*)(QApplication *, QSqlDatabase *);
    auto fn = reinterpret_cast<ShowFrmCadLayOutFn>(library.resolve("ShowFrmCadLayOut"));
    ASSERT_NE(fn, nullptr);
    QString title, fieldPanelCaption;
    int fieldRows = -1;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        poll.stop();
        title = w->windowTitle();
        // Makes the editor the active window, so the setFocus below takes effect when it runs
        // offscreen.
        QApplication::setActiveWindow(w);
        child<QTabWidget>(w, "pages")->setCurrentIndex(1);
        // The header panel has the toolbar first.
        child<QToolButton>(w, "btnIncluir")->click();
        child<QLineEdit>(w, "edtDescri")->setText(QStringLiteral("Pedidos do balcão"));
        child<QComboBox>(w, "cbxPadrao")->setCurrentIndex(1);
        choose(child<QComboBox>(w, "cbxTipArq"), QStringLiteral("1"));
        child<QToolButton>(w, "btnGravar")->click();

        // The field panel takes the toolbar when it has the focus.
        child<QSpinBox>(w, "edtRegist")->setFocus();
        // Lets the focus change move the toolbar to the field panel before its caption is read.
        QApplication::processEvents();
        fieldPanelCaption = child<QToolButton>(w, "btnIncluir")->text();
        const auto addField = [&](int record, const QString &role, int first, int last, const QString &fixed, const QString &code) {
            child<QToolButton>(w, "btnIncluir")->click();
            child<QSpinBox>(w, "edtRegist")->setValue(record);
            choose(child<QComboBox>(w, "cbxRegAss"), role);
            child<QSpinBox>(w, "edtColIni")->setValue(first);
            child<QSpinBox>(w, "edtColFim")->setValue(last);
            if (!fixed.isEmpty())
                QTest::keyClicks(child<QLineEdit>(w, "edtDadFix"), fixed);
            if (!code.isEmpty())
                choose(child<QComboBox>(w, "cbxCamGra"), code);
            child<QToolButton>(w, "btnGravar")->click();
        };
        addField(1, QStringLiteral("1"), 1, 1, QStringLiteral("1"), {});
        addField(1, QStringLiteral("1"), 2, 7, {}, QStringLiteral("1"));      // CTR_CODCLI
        addField(2, QStringLiteral("2"), 1, 1, QStringLiteral("2"), {});
        addField(2, QStringLiteral("2"), 2, 14, {}, QStringLiteral("43"));    // RIT_PRO_CODEXT
        addField(2, QStringLiteral("2"), 15, 19, {}, QStringLiteral("45"));   // RIT_QTDPED
        fieldRows = child<QTableWidget>(w, "grdLayDet")->rowCount();
        w->resize(1100, 720);
        QApplication::processEvents();
        screenshot(w, QStringLiteral("layout-editor.png"));
        child<QTabWidget>(w, "pages")->setCurrentIndex(0);
        QApplication::processEvents();
        screenshot(w, QStringLiteral("layout-editor-list.png"));
        w->close();
    });
    poll.start();
    QSqlDatabase conn = db.db();
    fn(qApp, &conn);
    poll.stop();
    EXPECT_TRUE(library.unload());
    EXPECT_TRUE(title.startsWith(QStringLiteral("Cadastro de lay-out's"))) << title.toStdString();
    EXPECT_EQ(fieldPanelCaption, QStringLiteral(" Incluir detalhe"));
    EXPECT_EQ(fieldRows, 5);
    // The editor's first layout must get id 1001, default 1, kind 1 and direction 0.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT LPA_IDENTI || '/' || LPA_PADRAO || '/' || LPA_TIPARQ || '/' || LPA_INOUT FROM TPD_LAYPAR")).toString(),
              QStringLiteral("1001/1/1/0"));

    // The file the new layout describes is bought with it.
    writeFile(importDir, QStringLiteral("PED.TXT"), "1000042\r\n2123          00007\r\n");
    callLibrary(db.db(), {5, QStringLiteral("1"), QStringLiteral("0"), 0}, {}, [&](QWidget *w) {
        w->findChild<QPushButton *>(QStringLiteral("btnInicia"))->click();
        w->close();
    });
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM TPD_ITEPED WHERE ITP_QTDPED = 7")).toInt(), 1);
}


// Pictures of the editor on the sample layouts a technician would set up;
// runs only when VESK_SCREENSHOT_DIR is set.
TEST_F(HostTest, LayoutEditorPicturesOnTheSampleLayouts)
{
    if (qEnvironmentVariable("VESK_SCREENSHOT_DIR").isEmpty())
        GTEST_SKIP() << "only for pictures";
    QProcess batch;
    // vesk-batch fills this test's database with the sample layouts; the test waits up to 60 s for
    // it.
    batch.start(QDir(binDir()).filePath(QStringLiteral("vesk-batch")), {QStringLiteral("sample-layouts"), db.path()});
    ASSERT_TRUE(batch.waitForFinished(60000));
    QLibrary library(libraryPath());
    ASSERT_TRUE(library.load());
    using ShowFrmCadLayOutFn = bool (*)(QApplication *, QSqlDatabase *);
    auto fn = reinterpret_cast<ShowFrmCadLayOutFn>(library.resolve("ShowFrmCadLayOut"));
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *w = QApplication::activeModalWidget();
        if (!w)
            return;
        poll.stop();
        w->resize(1100, 720);
        auto *grid = child<QTableWidget>(w, "grdLayPar");
        grid->setCurrentCell(1, 0);  // the pre-invoice return
        // Selects a detail row, so both pictures show a field's details filled in.
        child<QTableWidget>(w, "grdLayDet")->setCurrentCell(4, 0);
        QApplication::processEvents();
        screenshot(w, QStringLiteral("layout-editor-sample-list.png"));
        child<QTabWidget>(w, "pages")->setCurrentIndex(1);
        QApplication::processEvents();
        screenshot(w, QStringLiteral("layout-editor-sample.png"));
        w->close();
    });
    poll.start();
    QSqlDatabase conn = db.db();
    fn(qApp, &conn);
    poll.stop();
    // Unload is not checked here, since this test only takes pictures.
    library.unload();
}
