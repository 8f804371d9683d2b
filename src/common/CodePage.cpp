#include "CodePage.h"

namespace vesk {

namespace {

// Windows-1252 0x80..0x9F; 0 marks the five unassigned bytes, read as the
// same C1 control code like Windows does.
constexpr char16_t kHigh[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

} // namespace

CodePage::Kind CodePage::fromName(const QString &name)
{
    const QString n = name.trimmed().toLower().remove(u'-').remove(u'_');
    if (n == QLatin1String("utf8"))
        return Utf8;
    if (n == QLatin1String("latin1") || n == QLatin1String("iso88591"))
        return Latin1;
    return Windows1252;
}

QString CodePage::decode(const QByteArray &bytes, Kind kind)
{
    if (kind == Utf8)
        return QString::fromUtf8(bytes);
    QString out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (kind == Windows1252 && b >= 0x80 && b <= 0x9F && kHigh[b - 0x80] != 0)
            out += QChar(kHigh[b - 0x80]);
        else
            out += QChar(static_cast<char16_t>(b));
    }
    return out;
}

QByteArray CodePage::encode(const QString &text, Kind kind)
{
    if (kind == Utf8)
        return text.toUtf8();
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool unassigned1252 = u >= 0x80 && u <= 0x9F && kHigh[u - 0x80] == 0;
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF) || (kind == Latin1 && u <= 0xFF) || unassigned1252) {
            out += static_cast<char>(u);
            continue;
        }
        char mapped = '?';
        if (kind == Windows1252) {
            for (int i = 0; i < 32; ++i) {
                if (kHigh[i] == u) {
                    mapped = static_cast<char>(0x80 + i);
                    break;
                }
            }
        }
        out += mapped;
    }
    return out;
}

} // namespace vesk
