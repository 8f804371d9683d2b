/*
 * Reads an INI file into a list of text lines and answers every lookup by scanning that list, so
 * comments, blank lines and order stay as found. reload decodes the bytes as UTF-8 and falls back
 * to Windows-1252 when they are not valid UTF-8, remembering which and whether a byte-order mark
 * was present. setValue reads the file again, changes or adds one line, and writes the whole list
 * back through QSaveFile in the same encoding, ending each line with CRLF. Lookups take the first
 * matching section and, inside it, the first matching key.
 */
#include "IniFile.h"

#include "CodePage.h"
#include "VeskError.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace vesk {

namespace {

// A trimmed line of at least two characters between brackets; "[ Geral ]" gives the name "Geral",
// and "[]" gives an empty name.
bool isSectionLine(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool isComment(const QString &line)
{
    const QString t = line.trimmed();
    return t.startsWith(u';') || t.startsWith(u'#');
}

// Splits at the first "=": a line starting with "=" or without one is not a key, and neither is
// one whose key is only blanks ("  =x"). The value is left untrimmed here; value() trims it.
bool splitKey(const QString &line, QString *key, QString *value)
{
    if (isComment(line))
        return false;
    const qsizetype eq = line.indexOf(u'=');
    if (eq <= 0)
        return false;
    *key = line.left(eq).trimmed();
    if (value)
        *value = line.mid(eq + 1);
    return !key->isEmpty();
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    reload();
}

void IniFile::reload()
{
    m_lines.clear();
    // Reset before opening, so a missing file reads as empty and a later setValue creates it as
    // UTF-8 without a byte-order mark.
    m_utf8 = true;
    m_bom = false;
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QByteArray bytes = f.readAll();
    m_bom = bytes.startsWith("\xEF\xBB\xBF");
    if (m_bom)
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(bytes);
    // With a byte-order mark the file counts as UTF-8 even if decoding failed; a file of plain
    // ASCII decodes without error and stays UTF-8.
    m_utf8 = m_bom || !utf8.hasError();
    if (!m_utf8)
        text = CodePage::decode(bytes, CodePage::Windows1252);
    // Only CRLF pairs are joined; a lone CR stays inside its line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = text.split(u'\n');
    // A file ending in a line break splits into one more, empty element ("a=1\r\n" gives ["a=1",
    // ""]); dropping it keeps each rewrite from adding a blank line.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

bool IniFile::exists() const
{
    return QFile::exists(m_path);
}

int IniFile::findSection(const QString &section) const
{
    // The first match wins: keys in a later section with the same name are never read or written.
    for (int i = 0; i < m_lines.size(); ++i) {
        QString name;
        if (isSectionLine(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::findKey(int sectionLine, const QString &key) const
{
    // A key belongs to the section only up to the next section line.
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        if (isSectionLine(m_lines[i]))
            break;
        QString k;
        if (splitKey(m_lines[i], &k, nullptr) && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::value(const QString &section, const QString &key, const QString &defaultValue) const
{
    const int s = findSection(section);
    if (s < 0)
        return defaultValue;
    const int k = findKey(s, key);
    if (k < 0)
        return defaultValue;
    QString name, v;
    splitKey(m_lines[k], &name, &v);
    // Windows tools write "Key=Value" with no blanks; trailing line-end
    // blanks are noise, leading blanks after "=" are not part of the value.
    return v.trimmed();
}

bool IniFile::contains(const QString &section, const QString &key) const
{
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    // The file may have been edited since it was read (by hand, or by
    // another installation sharing the folder): rewrite what is there now.
    reload();
    QStringList lines = m_lines;
    const QString newLine = key + u'=' + value;
    int s = findSection(section);
    if (s < 0) {
        // A new section goes at the end of the file, with no blank line before it.
        lines << (u'[' + section + u']') << newLine;
    } else {
        const int k = findKey(s, key);
        if (k >= 0) {
            lines[k] = newLine;
        } else {
            // The new key goes after the section's last line, then steps back over trailing blank
            // lines: ["[A]", "x=1", "", "[B]"] with s = 0 stops at 3, steps back to 2 and gives
            // ["[A]", "x=1", "y=2", "", "[B]"].
            int insertAt = s + 1;
            while (insertAt < lines.size() && !isSectionLine(lines[insertAt]))
                ++insertAt;
            while (insertAt > s + 1 && lines[insertAt - 1].trimmed().isEmpty())
                --insertAt;
            lines.insert(insertAt, newLine);
        }
    }

    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly)) {
        throw VeskError(QStringLiteral("Não foi possível gravar %1: %2").arg(m_path, f.errorString()));
    }
    // Every line, the last one included, ends with CRLF.
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (m_bom)
        f.write("\xEF\xBB\xBF");
    f.write(m_utf8 ? text.toUtf8() : CodePage::encode(text, CodePage::Windows1252));
    // commit() does not see a write its own flush could not finish.
    if (!f.flush() || !f.commit())
        throw VeskError(QStringLiteral("Não foi possível gravar %1: %2").arg(m_path, f.errorString()));
    // Updated only after the commit; when writing throws, m_lines keeps the lines just reloaded.
    m_lines = lines;
}

} // namespace vesk
