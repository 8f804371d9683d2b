#include "Barcode.h"

#include <QPainter>

namespace vesk::Barcode {

namespace {

// The standard patterns: five elements per digit, two of them wide.
const char *const kPatterns[10] = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                   "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};

int widthOf(char element)
{
    return element == 'w' ? Wide : Narrow;
}

} // namespace

std::vector<int> interleaved2of5(const QString &text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return {};
    // The symbology pairs digits: an odd count gets a leading zero, so no
    // digit (an EAN-13's check digit, say) is lost.
    QString code = text;
    if (code.size() % 2 != 0)
        code.prepend(u'0');
    std::vector<int> widths{Narrow, Narrow, Narrow, Narrow};
    for (int i = 0; i + 1 < code.size(); i += 2) {
        const char *bars = kPatterns[code.at(i).unicode() - u'0'];
        const char *spaces = kPatterns[code.at(i + 1).unicode() - u'0'];
        for (int e = 0; e < 5; ++e) {
            widths.push_back(widthOf(bars[e]));
            widths.push_back(widthOf(spaces[e]));
        }
    }
    widths.insert(widths.end(), {Wide, Narrow, Narrow});
    return widths;
}

QImage draw(const QString &code)
{
    QImage image(Width, Height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const std::vector<int> widths = interleaved2of5(code);
    QPainter painter(&image);
    int x = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (i % 2 == 0)
            painter.fillRect(x, 0, widths[i], Height, Qt::black);
        x += widths[i];
    }
    return image;
}

} // namespace vesk::Barcode
