#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace vesk {

/// Code pages of the text files pharmacy systems exchange: every code page
/// the platform's converters know ("windows-1252", "IBM850",
/// "ISO-8859-15", "UTF-8" ...). A single-byte page is turned into a table
/// once, when it is named, so reading and writing a line costs a look-up
/// per character.
class CodePage {
public:
    struct Table;

    /// A code page known by the converters. Cheap to copy.
    class Kind {
    public:
        /// Windows-1252.
        Kind();
        /// The converters' own name of the page ("windows-1252", "IBM850").
        QByteArray name() const { return m_name; }
        bool operator==(const Kind &other) const { return m_name == other.m_name; }

    private:
        friend class CodePage;
        Kind(QByteArray name, std::shared_ptr<const Table> table) : m_name(std::move(name)), m_table(std::move(table)) {}
        QByteArray m_name;
        std::shared_ptr<const Table> m_table; // null for a multi-byte page
    };

    static const Kind Windows1252;
    static const Kind Latin1;
    static const Kind Utf8;

    /// The page of that name ("cp1252", "latin1", "CP850", "utf-8" ...);
    /// nothing for a name the converters do not know.
    static std::optional<Kind> find(const QString &name);
    /// As find(), with Windows-1252 for a blank or unknown name: callers
    /// that take a name from a person check it with find() and say so.
    static Kind fromName(const QString &name);

    static QString decode(const QByteArray &bytes, const Kind &kind = Windows1252);
    /// Characters the code page lacks become "?".
    static QByteArray encode(const QString &text, const Kind &kind = Windows1252);
};

} // namespace vesk
