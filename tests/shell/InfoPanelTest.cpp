#include "common/Clock.h"
#include "support/HttpServer.h"
#include "support/TimerDriver.h"
#include "ShellFixture.h"
#include "common/DbDateTime.h"
#include "common/Sql.h"
#include "app/HttpDownload.h"
#include "app/InfoNotices.h"
#include "app/MarketingPictures.h"
#include "shell/UInfo.h"
#include "screens/UInfoDet.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

QByteArray jpeg(Qt::GlobalColor colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void touch(const QString &path, const QDateTime &when)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    f.close();
    f.open(QIODevice::ReadOnly);
    f.setFileTime(when, QFileDevice::FileModificationTime);
}

} // namespace

TEST(InfoNotices, PermitsWithinThirtyDaysAreReported)
{
    test::TestDatabase data;
    data.exec("INSERT INTO TPD_CLIENT (CLI_IDENTI, CLI_CODEXT, CLI_RAZSOC) VALUES (1, '1234', 'LOJA')");
    const QDate today(2026, 3, 1);
    data.exec("INSERT INTO TPD_CLIALV (CAV_CLI_IDENTI, CAV_NUMALV, CAV_DATVEN) VALUES (1, 'A-31', ?)",
              {DbDateTime::toText(QDateTime(today.addDays(31), QTime(0, 0)))});
    EXPECT_EQ(InfoNotices::permits(data.db(), today), "");
    data.exec("INSERT INTO TPD_CLIALV (CAV_CLI_IDENTI, CAV_NUMALV, CAV_DATVEN) VALUES (1, 'A-30', ?)",
              {DbDateTime::toText(QDateTime(today.addDays(30), QTime(23, 0)))});
    EXPECT_EQ(InfoNotices::permits(data.db(), today),
              "O alvará A-30 da loja 1234 está vencido ou prestes a vencer nos próximos dias");
    data.exec("INSERT INTO TPD_CLIALV (CAV_CLI_IDENTI, CAV_NUMALV, CAV_DATVEN) VALUES (1, 'V', '2025-01-01 00:00:00')");
    EXPECT_EQ(InfoNotices::permits(data.db(), today), "Existem alvarás vencidos ou prestes a vencer nos próximos dias");
}

TEST(InfoNotices, FilesToBuyAreRecentUnboughtOrderFiles)
{
    Clock::Fixed clock(QDateTime(QDate(2026, 6, 15), QTime(12, 0)));
    test::TestDatabase data;
    QTemporaryDir folder;
    const QDateTime now = clock.at();
    touch(folder.filePath("PEDIDO1.TXT"), now);
    touch(folder.filePath("sem_extensao"), now);
    touch(folder.filePath("velho.txt"), now.addDays(-6));
    touch(folder.filePath("cinco.txt"), now.addDays(-5));
    touch(folder.filePath("programa.exe"), now);
    touch(folder.filePath("foto.JPEG"), now);
    touch(folder.filePath("copia.tx_"), now);
    touch(folder.filePath("comprado.txt"), now);
    data.exec("INSERT INTO TPD_ARQIMP (ARI_NOMARQ) VALUES ('C:\\Pedidos\\COMPRADO.TXT')");
    EXPECT_EQ(InfoNotices::filesToBuyCount(data.db(), folder.path()), 3); // PEDIDO1, sem_extensao, cinco
    EXPECT_EQ(InfoNotices::filesToBuy(data.db(), folder.path()),
              "Existe(m) 3 arquivo(s) no diretório de importação pronto(s) para ser(em) comprado(s). "
              "Utilize a compra por arquivo !");
    EXPECT_EQ(InfoNotices::filesToBuy(data.db(), folder.filePath("nao-existe")), "");
}

TEST(InfoNotices, CurrentMessagesOutOfDateDataAndOpenOrders)
{
    test::TestDatabase data;
    const QString past = "2020-01-01 00:00:00";
    const QString future = "2999-01-01 00:00:00";
    const QVariant null;
    struct Row {
        const char *kind, *title;
        QVariant start, end, status;
    } rows[] = {
        {"1", "segunda", "2021-01-01 00:00:00", future, null},
        {"1", "primeira", past, null, "A"},
        {"1", "apagada", past, future, "D"},
        {"1", "futura", future, null, null},
        {"1", "vencida", past, "2020-06-01 00:00:00", null},
        {"2", "outra", null, null, null},
    };
    for (const Row &r : rows)
        data.exec("INSERT INTO TPD_ADMMES (MES_TIPMES, MES_TITULO, MES_DESCRI, MES_DATINI, MES_DATFIM, MES_SITREG) "
                  "VALUES (?, ?, 'texto', ?, ?, ?)", {r.kind, r.title, r.start, r.end, r.status});
    QStringList titles;
    for (const AdminMessage &m : InfoNotices::currentMessages(data.db(), "1"))
        titles << m.title;
    EXPECT_EQ(titles, QStringList({"primeira", "segunda"}));

    TGlobal g;
    EXPECT_EQ(InfoNotices::outOfDate(g), "Vesk desatualizado!\nClique \"Enviar e Receber\"");
    g.DataValidUntil = QDateTime(Clock::today(), QTime(0, 0));
    EXPECT_EQ(InfoNotices::outOfDate(g), "");
    EXPECT_NE(InfoNotices::outOfDate(g, Clock::today().addDays(1)), "");

    EXPECT_EQ(InfoNotices::openOrders(data.db()), "");
    data.exec("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS) VALUES ('00000000001', '3')");
    EXPECT_EQ(InfoNotices::openOrders(data.db()), "");
    data.exec("INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS) VALUES ('00000000002', '2')");
    EXPECT_EQ(InfoNotices::openOrders(data.db()), "Existem pedidos a serem transmitidos !");
}

TEST(MarketingPictures, DownloadsFromARealServerKeepsWhatIsCurrentAndPrunesTheRest)
{
    test::HttpServer server;
    ASSERT_TRUE(server.started()) << server.failure().toStdString();
    server.put("mkt/novo.jpg", jpeg(Qt::red));
    server.put("mkt/atual.jpg", jpeg(Qt::green));
    server.put("mkt/refazer.jpg", jpeg(Qt::blue));

    test::TestDatabase data;
    QTemporaryDir program;
    const QString dir = program.filePath("IMGMKT/");
    QDir().mkpath(dir);
    auto put = [&](const QString &name, const QByteArray &content) {
        QFile f(dir + name);
        f.open(QIODevice::WriteOnly);
        f.write(content);
    };
    put("atual.jpg", "local");
    put("refazer.jpg", "local");
    put("sobra.jpg", "local");
    const QString base = server.address() + "/mkt/";
    for (const auto &[name, status] : {std::pair{"novo.jpg", "1"}, std::pair{"atual.jpg", "1"},
                                       std::pair{"refazer.jpg", "0"}, std::pair{"falta.jpg", "0"},
                                       std::pair{"..", "0"}})
        data.exec("INSERT INTO TPD_IMGMKT (IMG_URLIMG, IMG_STATUS) VALUES (?, ?)", {base + name, status});

    MarketingPictures pictures(data.db(), dir, program.path());
    HttpDownload http(5000);
    EXPECT_EQ(pictures.download(http), 2);
    EXPECT_EQ(readAll(dir + "novo.jpg"), jpeg(Qt::red));
    EXPECT_EQ(readAll(dir + "atual.jpg"), "local");        // present and current: kept
    EXPECT_EQ(readAll(dir + "refazer.jpg"), jpeg(Qt::blue)); // status "0": fetched again
    EXPECT_FALSE(QFileInfo::exists(dir + "falta.jpg"));     // 404: nothing written
    EXPECT_EQ(data.scalar("SELECT IMG_STATUS FROM TPD_IMGMKT WHERE IMG_URLIMG = ?", {base + "refazer.jpg"}).toString(), "1");
    EXPECT_EQ(data.scalar("SELECT IMG_STATUS FROM TPD_IMGMKT WHERE IMG_URLIMG = ?", {base + "falta.jpg"}).toString(), "0");
    EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).filter(".tmp").size(), 0);

    pictures.prune();
    EXPECT_FALSE(QFileInfo::exists(dir + "sobra.jpg"));
    EXPECT_EQ(pictures.slideList(), QStringList({dir + "atual.jpg", dir + "novo.jpg", dir + "refazer.jpg"}));

    EXPECT_EQ(MarketingPictures::localName("host/a/../../etc.jpg"), "etc.jpg");
    EXPECT_EQ(MarketingPictures::localName("host/a\\..\\x.jpg"), "x.jpg");
    EXPECT_EQ(MarketingPictures::localName("host/img/"), "");
    EXPECT_EQ(MarketingPictures::localName("host/.."), "");
}

TEST(MarketingPictures, SlideIntervalComesFromTheParameter)
{
    test::TestDatabase data;
    data.exec("DELETE FROM TPD_DETPAR WHERE CPA_CPA_IDENTI = 'TMR_IMGMKT'");
    EXPECT_EQ(MarketingPictures::slideInterval(data.db()), 5000);
    data.exec("INSERT INTO TPD_DETPAR (CPA_CPA_IDENTI, DPA_IDENTI, DPA_PARCH1) VALUES ('TMR_IMGMKT', '1', 'abc')");
    EXPECT_EQ(MarketingPictures::slideInterval(data.db()), 5000);
    data.exec("UPDATE TPD_DETPAR SET DPA_PARCH1 = '2500' WHERE CPA_CPA_IDENTI = 'TMR_IMGMKT'");
    EXPECT_EQ(MarketingPictures::slideInterval(data.db()), 2500);
}

TEST(InfoPanel, WithoutPicturesOrBackgroundThePictureStaysEmptyAndTheShowDoesNotRun)
{
    test::Installation inst;
    TdmVesk &dm = inst.open();
    TfrmInfo panel(dm);
    panel.Activate();
    EXPECT_EQ(panel.slides(), QStringList{inst.path("fundo.jpg")});
    EXPECT_FALSE(panel.slideShowRunning());
    EXPECT_FALSE(panel.btnProximo->isEnabled());
    EXPECT_FALSE(panel.btnAnterior->isEnabled());
    EXPECT_TRUE(panel.imgFundo->pixmap().isNull());
    EXPECT_TRUE(inst.ui.errors.isEmpty());
}

TEST(InfoPanel, SlidesStepAndNoticesOpenTheirDetail)
{
    test::Installation inst;
    TdmVesk &dm = inst.open();
    const QString dir = dm.global().MarketingDir;
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"}) {
        QFile f(dir + name);
        f.open(QIODevice::WriteOnly);
        f.write(jpeg(Qt::yellow));
        Sql::exec(dm.connection(), "INSERT INTO TPD_IMGMKT (IMG_URLIMG, IMG_STATUS) VALUES (?, '1')",
                  {QString("srv/mkt/") + name});
    }
    Sql::exec(dm.connection(), "INSERT INTO TPD_PEDIDO (PED_PEDPAL, PED_STATUS) VALUES ('00000000001', '0')");
    Sql::exec(dm.connection(), "INSERT INTO TPD_ADMMES (MES_TIPMES, MES_TITULO, MES_DESCRI) VALUES ('1', 'T1', 'um'), ('1', 'T2', 'dois')");
    dm.global().DataValidUntil = QDateTime();

    TfrmInfo panel(dm);
    panel.Activate();
    ASSERT_EQ(panel.slides().size(), 3);
    EXPECT_TRUE(panel.slideShowRunning());
    EXPECT_EQ(panel.tmrSlide->interval(), 5000);
    EXPECT_FALSE(panel.btnAnterior->isEnabled());
    EXPECT_TRUE(panel.btnProximo->isEnabled());
    EXPECT_FALSE(panel.imgFundo->pixmap().isNull());
    panel.btnProximo->click();
    panel.btnProximo->click();
    EXPECT_EQ(panel.currentSlide(), 2);
    EXPECT_FALSE(panel.btnProximo->isEnabled());
    EXPECT_TRUE(panel.btnAnterior->isEnabled());

    EXPECT_EQ(panel.Superior_Titulo->text(), "T1");
    panel.rotateTips();
    EXPECT_EQ(panel.Superior_Corpo->text(), "dois");
    panel.rotateTips();
    EXPECT_EQ(panel.Superior_Corpo->text(), "um");

    const QStringList notices = panel.notices();
    EXPECT_EQ(notices.at(0), "Vesk desatualizado!\nClique \"Enviar e Receber\"");
    EXPECT_EQ(notices.at(1), "");
    EXPECT_EQ(notices.at(3), "Existem pedidos a serem transmitidos !");
    panel.openNoticeDetail();
    ASSERT_NE(panel.frmInfoDet, nullptr);
    EXPECT_EQ(panel.frmInfoDet->windowTitle(), "Info");
    EXPECT_EQ(panel.frmInfoDet->memTexto->toPlainText(),
              "Vesk desatualizado!\nClique \"Enviar e Receber\"\n\nExistem pedidos a serem transmitidos !\n");
}

TEST(InfoPanel, DetailWindowScrollsLongTextsAndWalksSeveralMessages)
{
    TfrmInfoDet det;
    det.showText("t", QString(684, u'x'));
    EXPECT_EQ(det.memTexto->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    det.showText("t", QString(685, u'x'));
    EXPECT_EQ(det.memTexto->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    det.setMessages({{"A", "1"}});
    EXPECT_FALSE(det.btnProximo->isVisibleTo(&det));
    det.setMessages({{"A", "1"}, {"B", "2"}});
    EXPECT_TRUE(det.btnProximo->isVisibleTo(&det));
    det.show();
    EXPECT_EQ(det.lblTitulo->text(), "A");
    ASSERT_TRUE(test::elapse(det.tmrProximo));
    EXPECT_EQ(det.lblTitulo->text(), "B"); // moved on once by itself
    det.hide();
    det.show();
    EXPECT_FALSE(det.tmrProximo->isActive());
}

TEST(MarketingPictures, AnAddressStoredWithBlanksIsMarkedDownloaded)
{
    struct FakeDownload : HttpDownload {
        QStringList urls;
        bool get(const QString &url, const QString &target) override
        {
            urls << url;
            QFile f(target);
            return f.open(QIODevice::WriteOnly) && f.write("jpg") == 3;
        }
    } http;
    test::TestDatabase data;
    QTemporaryDir program;
    data.exec("INSERT INTO TPD_IMGMKT (IMG_URLIMG, IMG_STATUS) VALUES ('srv/mkt/a.jpg ', '0')");
    MarketingPictures pictures(data.db(), program.filePath("IMGMKT/"), program.path());
    EXPECT_EQ(pictures.download(http), 1);
    EXPECT_EQ(http.urls, QStringList{"http://srv/mkt/a.jpg"});
    EXPECT_EQ(data.scalar("SELECT IMG_STATUS FROM TPD_IMGMKT").toString(), "1");
}
