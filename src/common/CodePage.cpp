/*
 * Turns a code page name into a Kind that holds the converters' name and, for a single-byte page,
 * a shared table. The table is built once by decoding each of the 256 bytes on its own. decode and
 * encode then go from byte to character and back with one look-up per character. UTF-8 and
 * multi-byte pages have no table and go to Qt's converters on every call.
 */
#include "CodePage.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

namespace vesk {

/// A single-byte page as the converters define it: the character of each
/// byte, and the byte of each character.
struct CodePage::Table {
    char16_t toUnicode[256];
    QHash<char16_t, char> fromUnicode;
    bool asciiCompatible = true;
};

namespace {

// Asks the converters for the character of every byte. Null when a byte
// does not stand for exactly one UTF-16 unit on its own: a multi-byte page.
std::shared_ptr<const CodePage::Table> buildTable(const QByteArray &name)
{
    auto table = std::make_shared<CodePage::Table>();
    for (int b = 0; b < 256; ++b) {
        // A fresh decoder for each byte keeps any state left by one byte from changing the next.
        QStringDecoder decoder(name.constData());
        const char byte = static_cast<char>(b);
        const QString ch = decoder(QByteArrayView(&byte, 1));
        if (decoder.hasError() || ch.size() != 1)
            return nullptr;
        const char16_t u = ch.at(0).unicode();
        table->toUnicode[b] = u;
        // When two bytes decode to the same character, encode writes the later byte.
        table->fromUnicode.insert(u, byte);
        // Set false when any byte below 0x80 decodes to something other than itself, which turns
        // off encode's ASCII shortcut.
        if (b < 0x80 && u != char16_t(b))
            table->asciiCompatible = false;
    }
    return table;
}

CodePage::Kind make(const char *name)
{
    return *CodePage::find(QString::fromLatin1(name));
}

const CodePage::Kind &defaultPage()
{
    // A function-local static is built on first use, so Windows1252 and Kind's default constructor
    // get it whatever order this file's statics are initialised in.
    static const CodePage::Kind page = make("windows-1252");
    return page;
}

} // namespace

CodePage::Kind::Kind() : Kind(defaultPage()) {}

const CodePage::Kind CodePage::Windows1252 = defaultPage();
const CodePage::Kind CodePage::Latin1 = make("ISO-8859-1");
const CodePage::Kind CodePage::Utf8 = make("UTF-8");

std::optional<CodePage::Kind> CodePage::find(const QString &name)
{
    const QByteArray wanted = name.trimmed().toLatin1();
    if (wanted.isEmpty())
        return std::nullopt;
    QStringDecoder probe(wanted.constData());
    if (!probe.isValid())
        return std::nullopt;
    // Kind keeps the converters' name, not the one asked for, and operator== compares that name.
    const QByteArray canonical(probe.name());
    return Kind(canonical, canonical == "UTF-8" ? nullptr : buildTable(canonical));
}

CodePage::Kind CodePage::fromName(const QString &name)
{
    return find(name).value_or(Windows1252);
}

QString CodePage::decode(const QByteArray &bytes, const Kind &kind)
{
    if (!kind.m_table) {
        if (kind.m_name == "UTF-8")
            return QString::fromUtf8(bytes);
        QStringDecoder decoder(kind.m_name.constData());
        return decoder(bytes);
    }
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(out.data());
    for (char ch : bytes)
        *d++ = kind.m_table->toUnicode[static_cast<unsigned char>(ch)];
    return out;
}

QByteArray CodePage::encode(const QString &text, const Kind &kind)
{
    if (!kind.m_table) {
        if (kind.m_name == "UTF-8")
            return text.toUtf8();
        QStringEncoder encoder(kind.m_name.constData());
        return encoder(text);
    }
    const Table &t = *kind.m_table;
    QByteArray out(text.size(), Qt::Uninitialized);
    char *d = out.data();
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 && t.asciiCompatible) {
            *d++ = static_cast<char>(u);
            continue;
        }
        const auto it = t.fromUnicode.constFind(u);
        *d++ = it == t.fromUnicode.cend() ? '?' : it.value();
    }
    return out;
}

} // namespace vesk
