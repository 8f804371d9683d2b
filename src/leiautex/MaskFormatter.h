#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>

#include <optional>

namespace vesk::leiautex {

/// The small pattern languages of the masks stored in the layout
/// vocabulary. Masks come from the database, so they are interpreted here
/// and never handed to the C library's printf.
namespace MaskFormatter {

/// printf-style patterns: literal text and conversions %d, %s and %f with
/// the flags "-", "0", "+" and " ", widths and precisions given as digits
/// or "*" (taken from the arguments in order), and "%%". Integers must be
/// qint64, texts QString, reals double. Returns nothing when the pattern
/// asks for an argument that is missing or of another type, or uses a
/// conversion outside that set.
std::optional<QString> printf(const QString &pattern, const QVariantList &args);

/// Date-time patterns: "yyyy", "yy", "mm" (month), "dd", "hh", "nn"
/// (minutes), "ss" in either case; any other character is literal.
QString dateTime(const QString &pattern, const QDateTime &value);

/// A real rounded to `decimals` and written with at least `intDigits`
/// digits before the separator, zeros on the left, the sign in front:
/// (12.5, 5, 2, ',') -> "00012,50".
QString fixed(double value, int intDigits, int decimals, QChar separator);

/// The widest field a mask may ask for: layouts are checked against the
/// same bound, so no value renders into more columns than a record has.
constexpr int MaxWidth = 4096;

/// A printf-style pattern with one conversion, parsed once and applied to
/// many values: the writers' per-row path. Widths and precisions given as
/// "*" take `star` (the field's width).
struct Pattern {
    QString prefix;
    QString suffix;
    char conversion = 0;   // 'd', 'f' or 's'
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    int width = 0;
    bool widthStar = false;
    int precision = -1;    // -1: none
    bool precisionStar = false;
};

/// Nothing when the pattern is not exactly one known conversion taking
/// every "*" of the pattern (those go through printf()).
std::optional<Pattern> compile(const QString &pattern);
/// Appends what printf(pattern, {star..., value}) would give.
void appendInteger(QString &out, const Pattern &p, int star, qint64 value);
void appendText(QString &out, const Pattern &p, int star, QStringView value);

} // namespace MaskFormatter
} // namespace vesk::leiautex
