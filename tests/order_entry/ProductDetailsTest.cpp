// The product details window: pictures fetched on demand, the bar code
// drawing and the taxes of the row it was opened from.
#include "DemoDesk.h"
#include "order_entry/Barcode.h"
#include "order_entry/UPesqProdut.h"
#include "support/HttpServer.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace vesk;

namespace {

// Encodes a 40×30 picture filled with one colour as JPEG bytes in memory, so a downloaded file can
// later be recognised by its colour.
QByteArray jpeg(Qt::GlobalColor colour)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPG");
    return bytes;
}

} // namespace

TEST(Barcode, InterleavedTwoOfFiveDrawsEveryDigit)
{
    // Widths are in units, with 1 for narrow and 3 for wide. The start pattern is four narrow
    // elements, and the stop pattern is a wide bar, a narrow space and a narrow bar.
    const std::vector<int> start{1, 1, 1, 1};
    const std::vector<int> stop{3, 1, 1};
    // "1" = wide narrow narrow narrow wide as bars, "2" = narrow wide narrow
    // narrow wide as the spaces between them.
    std::vector<int> twelve = start;
    // A pair alternates a bar of the first digit with a space of the second. "1" gives bars
    // 3,1,1,1,3 and "2" gives spaces 1,3,1,1,3, which interleave to 3,1 1,3 1,1 1,1 3,3.
    for (int w : {3, 1, 1, 3, 1, 1, 1, 1, 3, 3})
        twelve.push_back(w);
    twelve.insert(twelve.end(), stop.begin(), stop.end());
    // "0" (narrow narrow wide wide narrow) as bars with "7" (narrow narrow
    // narrow wide wide) as spaces.
    std::vector<int> seven = start;
    // "0" gives bars 1,1,3,3,1 and "7" gives spaces 1,1,1,3,3, which interleave to 1,1 1,1 3,1 3,3
    // 1,3.
    for (int w : {1, 1, 1, 1, 3, 1, 3, 3, 1, 3})
        seven.push_back(w);
    seven.insert(seven.end(), stop.begin(), stop.end());

    struct Case {
        const char *why;
        QString code;
        std::vector<int> widths;
    } cases[] = {
        {"one pair", "12", twelve},
        {"an odd count is drawn with a leading zero", "7", seven},
        {"letters cannot be encoded", "12A4", {}},
    };
    // Each case compares the whole width list, and an empty list means the code was rejected.
    for (const Case &c : cases)
        EXPECT_EQ(Barcode::interleaved2of5(c.code), c.widths) << c.why;
    // An EAN-13 keeps its check digit: 7 pairs of 10 elements, as "0" + code.
    EXPECT_EQ(Barcode::interleaved2of5("7891234567895").size(), 4u + 70u + 3u);
    EXPECT_EQ(Barcode::interleaved2of5("7891234567895"), Barcode::interleaved2of5("07891234567895"));
    // Changing only the last digit changes the pattern, so the final digit is encoded as it was
    // passed.
    EXPECT_NE(Barcode::interleaved2of5("7891234567895"), Barcode::interleaved2of5("7891234567890"));

    const QImage image = Barcode::draw("12");
    // The drawing has a fixed size, whatever the length of the code.
    EXPECT_EQ(image.size(), QSize(2000, 79));
    // Start: bar at 0, space at 1, bar at 2, space at 3; then the wide bar
    // of the "1" over 4..6.
    const auto black = [&](int x) { return image.pixelColor(x, 40) == QColor(Qt::black); };
    // Near the left edge a narrow element is one pixel wide and a wide one is three. The start
    // pattern fills x 0..3, the wide bar of "1" fills 4..6, and x 7 is the narrow space of "2".
    EXPECT_TRUE(black(0) && !black(1) && black(2) && !black(3) && black(4) && black(6) && !black(7));
    // The bars run the full height down to the last row, y 78.
    EXPECT_TRUE(black(0) == (image.pixelColor(0, 78) == QColor(Qt::black)));
}

TEST(ProductDetails, TaxesAreForTheRowQuantityAndPercentagesAsTheyAre)
{
    // The row holds per-unit amounts and percentages, and the table multiplies the amounts by the
    // quantity.
    OrderItem row;
    row.ITP_VLRVEN = 1234.5;
    row.ITP_VLRLIQ = 1000;
    row.ITP_BASICM = 1000;
    row.ITP_ALQICM = 18;
    row.ITP_VLRICM = 180;
    row.ITP_PERREP = 9.35;
    row.ITP_VLRREP = 93.5;
    row.ITP_ICMSTA = 17;
    row.ITP_ICMSTV = 12.25;

    struct Case {
        double quantity;
        QString sale, net, icmsBase, icmsValue, passOn, stValue;
    } cases[] = {
        // A row without quantity shows one unit.
        {0, "1.234,50", "1.000,00", "1.000,00", "180,00", "93,50", "12,25"},
        {3, "3.703,50", "3.000,00", "3.000,00", "540,00", "280,50", "36,75"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.quantity);
        row.ITP_QTDPED = c.quantity;
        // The lines come out in a fixed order: sale, net, ICMS, …, pass-on (4), …, ICMS ST (6).
        const auto lines = TfrmPesqProdut::taxLines(row);
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[0].caption, "Valor Venda");
        EXPECT_EQ(lines[0].value, c.sale);
        EXPECT_TRUE(lines[0].base.isEmpty() && lines[0].percent.isEmpty());
        EXPECT_EQ(lines[1].value, c.net);
        EXPECT_EQ(lines[2].base, c.icmsBase);
        EXPECT_EQ(lines[2].percent, "18,00");
        EXPECT_EQ(lines[2].value, c.icmsValue);
        EXPECT_EQ(lines[4].caption, "Repasse");
        EXPECT_EQ(lines[4].percent, "9,35");
        EXPECT_EQ(lines[4].value, c.passOn);
        EXPECT_EQ(lines[6].caption, "ICMS ST.");
        EXPECT_EQ(lines[6].value, c.stValue);
        // The ST line hides its percentage even though the row carries a rate of 17.
        EXPECT_FALSE(lines[6].percentShown);
    }
}

TEST(ProductDetails, ACurrentLocalPictureIsShownWithoutDownload)
{
    test::DemoDesk desk;
    // Takes the lowest product that has a picture with status '1', meaning a local copy that needs
    // no download.
    const int product = desk.scalar("SELECT PIM_PRO_IDENTI FROM TPD_PROIMG WHERE PIM_STATUS = '1' ORDER BY 1").toInt();
    ASSERT_GT(product, 0);
    const QString code = desk.scalar("SELECT BAR_CODBAR FROM TPD_CODBAR WHERE BAR_PRO_IDENTI = ? ORDER BY 1", {product}).toString();
    // The address points nowhere: only the local copy can be shown.
    const QString address = desk.scalar("SELECT PIM_URLIMG FROM TPD_PROIMG WHERE PIM_PRO_IDENTI = ?", {product}).toString();
    // Keeps only the file name, the last '/' segment, behind an unreachable address. Any download
    // attempt would therefore record an error, so the empty error list after Proximo shows the
    // local copy was used.
    desk.exec("UPDATE TPD_PROIMG SET PIM_URLIMG = ? WHERE PIM_PRO_IDENTI = ?",
              {"127.0.0.1:1/" + address.section('/', -1), product});

    OrderItem row;
    row.ITP_PRO_IDENTI = product;
    row.ITP_VLRVEN = 10;
    TfrmPesqProdut dlg(desk.db(), desk.dm->global().ImageDir, product, row);
    dlg.setInteraction(&desk.ui);
    EXPECT_EQ(dlg.windowTitle(), "Imagem do Produto");
    // Position 0 means no picture is shown yet, and the details tab is the one open.
    EXPECT_EQ(dlg.pictureCount(), 1);
    EXPECT_EQ(dlg.picturePosition(), 0);
    EXPECT_EQ(dlg.pgcProduto->currentWidget(), dlg.tabDetalhes);
    EXPECT_TRUE(dlg.lblProduto->text().startsWith(
        desk.scalar("SELECT PRO_CODEXT FROM TPD_PRODUT WHERE PRO_IDENTI = ?", {product}).toString() + " - "));
    EXPECT_EQ(dlg.lblCodBar->text(), code);
    EXPECT_FALSE(dlg.imgCodBar->pixmap().isNull());
    // Row 0, column 2 holds the sale value. Quantity 0 counts as one unit, so it shows 10,00.
    EXPECT_EQ(dlg.taxCells[0][2]->text(), "10,00");

    dlg.Proximo();
    EXPECT_TRUE(desk.ui.errors.isEmpty()) << desk.ui.errors.join('\n').toStdString();
    EXPECT_EQ(dlg.picturePosition(), 1);
    EXPECT_FALSE(dlg.imgProduto->pixmap().isNull());
    // With a single picture, neither navigation button stays enabled.
    EXPECT_FALSE(dlg.btnProximo->isEnabled());
    EXPECT_FALSE(dlg.btnAnterior->isEnabled());
    EXPECT_TRUE(dlg.mmoInfProduto->toPlainText().contains("Informações do Produto: "));

    // Enter closes the window when the key comes up.
    dlg.show();
    // Pressing the key alone keeps the window open, and only the release accepts and hides it.
    QTest::keyPress(dlg.mmoInfProduto, Qt::Key_Return);
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyRelease(dlg.mmoInfProduto, Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST(ProductDetails, MissingOrStalePicturesAreDownloadedAndAFailedOneLeavesNothingBehind)
{
    // Only two of the three addresses are served, so "ausente.jpg" fails to download.
    test::HttpServer server;
    ASSERT_TRUE(server.started()) << server.failure().toStdString();
    server.put("img/nova.jpg", jpeg(Qt::red));
    server.put("img/refazer.jpg", jpeg(Qt::blue));

    test::DemoDesk desk;
    const int product = desk.scalar("SELECT MIN(PRO_IDENTI) FROM TPD_PRODUT WHERE PRO_IDENTI NOT IN "
                                    "(SELECT PIM_PRO_IDENTI FROM TPD_PROIMG)").toInt();
    // Removing the bar code and the detailed description makes the dialog show its empty states.
    desk.exec("DELETE FROM TPD_CODBAR WHERE BAR_PRO_IDENTI = ?", {product});
    desk.exec("UPDATE TPD_PRODUT SET PRO_DESDET = NULL WHERE PRO_IDENTI = ?", {product});
    const QString imageDir = desk.dm->global().ImageDir;
    // A copy marked for a new download is fetched again.
    QFile stale(QDir(imageDir).filePath("refazer.jpg"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("old");
    stale.close();
    for (const char *name : {"img/ausente.jpg", "img/nova.jpg", "img/refazer.jpg"})
        desk.exec("INSERT INTO TPD_PROIMG (PIM_PRO_IDENTI, PIM_URLIMG, PIM_STATUS, PIM_OBSERV) VALUES (?, ?, '0', '')",
                  {product, server.address() + '/' + name});

    // An empty row is enough here, because only the pictures and texts are checked.
    TfrmPesqProdut dlg(desk.db(), imageDir, product, OrderItem{});
    dlg.setInteraction(&desk.ui);
    EXPECT_TRUE(dlg.lblCodBar->text().isEmpty());
    EXPECT_TRUE(dlg.imgCodBar->pixmap().isNull());
    EXPECT_TRUE(dlg.mmoInfProduto->toPlainText().startsWith("Produto sem descrição detalhada"));
    ASSERT_EQ(dlg.pictureCount(), 3);

    // In address order: the missing one fails, the window stays usable.
    dlg.Proximo();
    // The failed first picture yields exactly one message, yet the position still moves to 1 and
    // "next" stays enabled.
    EXPECT_EQ(desk.ui.errors, QStringList{"Não foi possível carregar a imagem, ela está indisponível no momento"});
    EXPECT_EQ(dlg.picturePosition(), 1);
    EXPECT_TRUE(dlg.btnProximo->isEnabled());
    dlg.Proximo();
    dlg.Proximo();
    // The two served pictures then load without any new message.
    EXPECT_EQ(desk.ui.errors.size(), 1);
    EXPECT_EQ(dlg.picturePosition(), 3);
    EXPECT_TRUE(dlg.btnAnterior->isEnabled());
    EXPECT_FALSE(dlg.btnProximo->isEnabled());
    // A strong blue pixel shows that the stale bytes were overwritten with the served blue
    // picture.
    EXPECT_GT(QImage(QDir(imageDir).filePath("refazer.jpg")).pixelColor(5, 5).blue(), 200);
    EXPECT_TRUE(QFileInfo::exists(QDir(imageDir).filePath("nova.jpg")));
    // The failed download leaves no file, and no partial file with another extension remains.
    EXPECT_FALSE(QFileInfo::exists(QDir(imageDir).filePath("ausente.jpg")));
    for (const QString &f : QDir(imageDir).entryList(QDir::Files))
        EXPECT_TRUE(f.endsWith(".jpg")) << "left behind: " << f.toStdString();
    // Only the two downloaded pictures are marked as current.
    EXPECT_EQ(desk.scalar("SELECT COUNT(*) FROM TPD_PROIMG WHERE PIM_PRO_IDENTI = ? AND PIM_STATUS = '1'", {product}).toInt(), 2);

    // Stepping back one picture enables "next" again.
    dlg.Anterior();
    EXPECT_EQ(dlg.picturePosition(), 2);
    EXPECT_TRUE(dlg.btnProximo->isEnabled());
}
