// Pictures beside the database: the marketing banners of the information
// panel ("IMGMKT") and a few product photographs ("IMG"). They are drawn
// pixel by pixel, so that no font or window system is needed, and saved as
// JPEG, the format both screens show.
#include "DemoContext.h"

#include "common/VeskError.h"

#include <QDir>
#include <QImage>
#include <QUrl>

namespace vesk::demo {

namespace {

// Clips the rectangle to the image, so negative or oversized coordinates are trimmed rather than
// written out of bounds. Pixels are written straight into scanlines as QRgb, which needs a 32-bit
// format such as the Format_RGB32 both callers use.
void fillRect(QImage &img, int x0, int y0, int w, int h, QRgb colour)
{
    for (int y = std::max(0, y0); y < std::min(img.height(), y0 + h); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = std::max(0, x0); x < std::min(img.width(), x0 + w); ++x)
            line[x] = colour;
    }
}

void drawCross(QImage &img, int cx, int cy, int arm, int half, QRgb colour)
{
    // Two centred bars: arm is the half length and half the half thickness, so arm 30 and half 10
    // give 61 × 21 bars.
    fillRect(img, cx - half, cy - arm, 2 * half + 1, 2 * arm + 1, colour);
    fillRect(img, cx - arm, cy - half, 2 * arm + 1, 2 * half + 1, colour);
}

QRgb blend(QRgb from, QRgb to, int t)
{
    // t runs from 0 (all from) to 255 (all to) per channel in integers; t 90 toward black keeps
    // about 65 % of each channel.
    return qRgb((qRed(from) * (255 - t) + qRed(to) * t) / 255, (qGreen(from) * (255 - t) + qGreen(to) * t) / 255,
                (qBlue(from) * (255 - t) + qBlue(to) * t) / 255);
}

/// A banner: a colour gradient with a pharmacy cross.
QImage banner(QRgb from, QRgb to, int crossAt)
{
    const int w = 320, h = 120;
    QImage img(w, h, QImage::Format_RGB32);
    for (int x = 0; x < w; ++x)
        fillRect(img, x, 0, 1, h, blend(from, to, x * 255 / (w - 1)));
    drawCross(img, crossAt, h / 2, 30, 10, qRgb(255, 255, 255));
    // A darker 12-pixel strip along the bottom edge.
    fillRect(img, 0, h - 12, w, 12, blend(from, qRgb(0, 0, 0), 90));
    return img;
}

/// A product box on white: the maker's colour, a band, and a cross for
/// medicines.
QImage packshot(QRgb colour, bool medicine)
{
    const int w = 240, h = 180;
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(qRgb(255, 255, 255));
    fillRect(img, 50, 30, 140, 120, colour);
    fillRect(img, 50, 110, 140, 18, blend(colour, qRgb(255, 255, 255), 200));
    fillRect(img, 190, 38, 10, 120, blend(colour, qRgb(0, 0, 0), 120)); // the box's side
    if (medicine)
        drawCross(img, 120, 70, 22, 7, qRgb(255, 255, 255));
    else
        fillRect(img, 90, 55, 60, 30, qRgb(255, 255, 255));
    return img;
}

QString makeFolder(const DemoContext &c, const QString &name)
{
    const QString folder = QDir(c.folder).filePath(name);
    // mkpath creates missing parent folders and also succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw VeskError(QStringLiteral("não foi possível criar a pasta %1").arg(folder));
    return folder;
}

void save(const QImage &img, const QString &path, QStringList &written)
{
    // JPEG at quality 90. The path is added to written only once the file is saved.
    if (!img.save(path, "JPG", 90))
        throw VeskError(QStringLiteral("não foi possível gravar a imagem %1").arg(path));
    written << path;
}

} // namespace

void fillMarketing(DemoContext &c, QStringList &written)
{
    const QString folder = makeFolder(c, QStringLiteral("IMGMKT"));
    struct Picture {
        const char *file;
        QRgb from, to;
        int cross;
    };
    // Cross positions 60, 160 and 260 put the cross at the left, centre or right of the 320-pixel
    // banner.
    const Picture pictures[] = {
        {"promocao-genericos.jpg", qRgb(0, 122, 61), qRgb(120, 200, 80), 60},
        {"linha-verao.jpg", qRgb(255, 140, 0), qRgb(255, 215, 64), 160},
        {"controlados.jpg", qRgb(20, 60, 140), qRgb(90, 160, 220), 260},
    };
    RowWriter w(c.db, QStringLiteral("TPD_IMGMKT"), {QStringLiteral("IMG_URLIMG"), QStringLiteral("IMG_STATUS")});
    for (const Picture &p : pictures) {
        const QString path = QDir(folder).filePath(QString::fromLatin1(p.file));
        save(banner(p.from, p.to, p.cross), path, written);
        // Status "1": the picture is already in the folder, nothing to fetch.
        w.add({QUrl::fromLocalFile(path).toString(), QStringLiteral("1")});
    }
}

void fillProductPictures(DemoContext &c, QStringList &written)
{
    const QString folder = makeFolder(c, QStringLiteral("IMG"));
    RowWriter w(c.db, QStringLiteral("TPD_PROIMG"),
                {QStringLiteral("PIM_PRO_IDENTI"), QStringLiteral("PIM_URLIMG"), QStringLiteral("PIM_STATUS"),
                 QStringLiteral("PIM_OBSERV")});
    // Box colours cycle by supplier id: supplier 7 takes index 2.
    static const QRgb colours[] = {qRgb(200, 30, 45), qRgb(0, 110, 180), qRgb(0, 140, 90), qRgb(240, 150, 0), qRgb(120, 60, 160)};
    const std::vector<const DemoProduct *> chosen = [&] {
        auto medicines = c.draw(c.sellable(true), 4);
        for (const DemoProduct *p : c.draw(c.sellable(false), 2))
            medicines.push_back(p);
        return medicines;
    }();
    for (const DemoProduct *p : chosen) {
        const QString path = QDir(folder).filePath(p->code + QStringLiteral(".jpg"));
        save(packshot(colours[std::size_t(p->supplier) % std::size(colours)], p->medicine), path, written);
        // Non-medicines get the hygiene text, medicines signed MED the self-use warning, and all
        // other medicines the prescription text.
        const QString remark = !p->medicine ? QStringLiteral("Produto de higiene pessoal. Uso externo.")
                               : p->sign == QLatin1String("MED")
                                   ? QStringLiteral("Siga o modo de usar. Persistindo os sintomas, o médico deverá ser consultado.")
                                   : QStringLiteral("Venda sob prescrição médica, com retenção da receita.");
        w.add({p->id, QUrl::fromLocalFile(path).toString(), QStringLiteral("1"), remark});
    }
}

} // namespace vesk::demo
