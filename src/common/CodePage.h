#pragma once

#include <QByteArray>
#include <QString>

namespace vesk {

/// Single-byte code pages that pharmacy systems write. Qt alone offers only
/// Latin-1; Windows-1252 differs from it in 0x80..0x9F (€, quotes, dashes).
class CodePage {
public:
    enum Kind { Windows1252, Latin1, Utf8 };

    /// "windows-1252"/"cp1252", "iso-8859-1"/"latin1", "utf-8"; unknown
    /// names give Windows-1252.
    static Kind fromName(const QString &name);

    static QString decode(const QByteArray &bytes, Kind kind = Windows1252);
    /// Characters the code page lacks become "?".
    static QByteArray encode(const QString &text, Kind kind = Windows1252);
};

} // namespace vesk
