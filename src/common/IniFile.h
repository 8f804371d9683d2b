#pragma once

#include <QString>
#include <QStringList>

namespace vesk {

/// A small INI file reader and writer.
///
/// Section and key names match without regard to case; values are kept
/// exactly as written (no quoting rules, no escapes). Writing a key rewrites
/// only that line and replaces the file atomically, so the rest of a file a
/// technician edited by hand is left as it was. Files saved by Windows tools
/// (Windows-1252, or UTF-8 with a byte-order mark) are read and rewritten in
/// their own encoding.
class IniFile {
public:
    explicit IniFile(QString path);

    /// Reads the file again; a missing file reads as empty.
    void reload();
    bool exists() const;
    const QString &path() const { return m_path; }

    QString value(const QString &section, const QString &key,
                  const QString &defaultValue = QString()) const;
    bool contains(const QString &section, const QString &key) const;

    /// Sets one key in the file as it is now (read again first) and writes it
    /// at once; throws VeskError when the file cannot be written.
    void setValue(const QString &section, const QString &key, const QString &value);

private:
    int findSection(const QString &section) const;
    int findKey(int sectionLine, const QString &key) const;

    QString m_path;
    QStringList m_lines;
    // How the file was written, so that a rewrite keeps the other lines'
    // bytes: UTF-8 (with or without a byte-order mark) or Windows-1252.
    bool m_utf8 = true;
    bool m_bom = false;
};

} // namespace vesk
