/*
 * Interprets printf-like and date masks stored in the database without handing them to the C
 * library. printf() walks a pattern once: it parses flags, width and precision into a Conversion,
 * has integer(), real() or text() type-check and format each argument, and sends all three through
 * pad(). Any mismatch yields nothing. compile() parses a single-conversion pattern ahead of time
 * into a Pattern, and appendInteger() and appendText() turn it back into a Conversion through
 * resolve(), substituting the star value, then append straight to the caller's string. dateTime()
 * and fixed() are independent helpers.
 */
#include "MaskFormatter.h"

#include <algorithm>
#include <cmath>

namespace vesk::leiautex::MaskFormatter {

namespace {

// Flags and sizes of one conversion; precision -1 means none was given.
struct Conversion {
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    int width = 0;
    int precision = -1;
};

// Never truncates. Left justification beats the zero flag, and zeros are used only for numbers
// without a precision, inserted after the sign: "-42" at width 6 becomes "-00042".
QString pad(const QString &body, const Conversion &s, bool numeric)
{
    if (body.size() >= s.width)
        return body;
    const int fill = s.width - body.size();
    if (s.left)
        return body + QString(fill, u' ');
    if (numeric && s.zero && s.precision < 0) {
        // Zeros go between the sign and the digits.
        const bool sign = !body.isEmpty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ');
        return sign ? body.left(1) + QString(fill, u'0') + body.mid(1) : QString(fill, u'0') + body;
    }
    return QString(fill, u' ') + body;
}

QString signOf(bool negative, const Conversion &s)
{
    if (negative)
        return QStringLiteral("-");
    if (s.plus)
        return QStringLiteral("+");
    if (s.space)
        return QStringLiteral(" ");
    return QString();
}

std::optional<QString> integer(const QVariant &arg, const Conversion &s)
{
    if (arg.metaType().id() != QMetaType::LongLong)
        return std::nullopt;
    const qint64 v = arg.toLongLong();
    const bool negative = v < 0;
    // The magnitude is taken as -(v+1)+1 in unsigned arithmetic so the most negative qint64 does
    // not overflow: -(v+1) is the largest qint64, and adding 1ULL gives 2^63.
    QString digits = QString::number(negative ? -(v + 1) + 1ULL : static_cast<quint64>(v));
    // Precision is a minimum digit count: 7 with "%.3d" gives "007".
    if (s.precision >= 0 && digits.size() < s.precision)
        digits = QString(s.precision - digits.size(), u'0') + digits;
    // As in C, "%.0d" prints no digits for zero.
    if (s.precision == 0 && v == 0)
        digits.clear();
    return pad(signOf(negative, s) + digits, s, true);
}

std::optional<QString> real(const QVariant &arg, const Conversion &s)
{
    if (arg.metaType().id() != QMetaType::Double)
        return std::nullopt;
    const double v = arg.toDouble();
    const int prec = s.precision < 0 ? 6 : s.precision;
    // The minus sign is kept only when the value is nonzero at the chosen precision, so -0.001
    // with "%.2f" prints "0.00" rather than "-0.00"; -0.0 gets no sign either.
    const bool negative = std::signbit(v) && std::round(std::fabs(v) * std::pow(10.0, prec)) != 0;
    const QString body = QString::number(std::fabs(v), 'f', prec);
    return pad(signOf(negative, s) + body, s, true);
}

std::optional<QString> text(const QVariant &arg, const Conversion &s)
{
    if (arg.metaType().id() != QMetaType::QString)
        return std::nullopt;
    QString v = arg.toString();
    // Precision truncates text: "%.3s" of "ABCDE" gives "ABC".
    if (s.precision >= 0)
        v = v.left(s.precision);
    return pad(v, s, false);
}

// Reads a width or precision: digits, or "*" taken from the arguments.
bool readNumber(const QString &p, int &i, const QVariantList &args, int &next, int &out)
{
    // A "*" consumes the next argument, which must be a qint64 within ±MaxWidth. A negative value
    // later means left justification.
    if (i < p.size() && p[i] == u'*') {
        ++i;
        if (next >= args.size() || args[next].metaType().id() != QMetaType::LongLong)
            return false;
        // A width given as an argument keeps to the same bound as a typed one.
        const qint64 v = args[next++].toLongLong();
        if (v > MaxWidth || v < -MaxWidth)
            return false;
        out = static_cast<int>(v);
        return true;
    }
    // Digits stop the parse once they pass MaxWidth, so no int overflow occurs. With no digits,
    // out keeps its default.
    int n = 0;
    bool any = false;
    while (i < p.size() && p[i].isDigit()) {
        n = n * 10 + p[i].digitValue();
        ++i;
        any = true;
        if (n > MaxWidth)
            return false;
    }
    if (any)
        out = n;
    return true;
}

} // namespace

std::optional<QString> printf(const QString &p, const QVariantList &args)
{
    QString out;
    int next = 0;
    for (int i = 0; i < p.size(); ++i) {
        if (p[i] != u'%') {
            out += p[i];
            continue;
        }
        ++i;
        // "%%" emits one literal percent and consumes no argument.
        if (i < p.size() && p[i] == u'%') {
            out += u'%';
            continue;
        }
        Conversion s;
        // Flags may come in any order and may repeat.
        for (; i < p.size(); ++i) {
            const QChar c = p[i];
            if (c == u'-') s.left = true;
            else if (c == u'0') s.zero = true;
            else if (c == u'+') s.plus = true;
            else if (c == u' ') s.space = true;
            else break;
        }
        if (!readNumber(p, i, args, next, s.width))
            return std::nullopt;
        // As in C, a negative "*" width turns into the "-" flag.
        if (s.width < 0) {
            s.left = true;
            s.width = -s.width;
        }
        if (i < p.size() && p[i] == u'.') {
            ++i;
            // A bare "." means precision 0, so "%.d" of 0 prints nothing.
            s.precision = 0;
            if (!readNumber(p, i, args, next, s.precision))
                return std::nullopt;
            // A negative "*" precision counts as none given.
            if (s.precision < 0)
                s.precision = -1;
        }
        // A pattern that ends right after "%" or its sizes, or that has no argument left for the
        // conversion, yields nothing.
        if (i >= p.size() || next >= args.size())
            return std::nullopt;
        const QVariant &arg = args[next++];
        std::optional<QString> piece;
        // Each formatter checks the argument's exact type, so "%d" with a double fails instead of
        // converting.
        switch (p[i].toLatin1()) {
        case 'd': piece = integer(arg, s); break;
        case 'f': piece = real(arg, s); break;
        case 's': piece = text(arg, s); break;
        default: return std::nullopt;
        }
        if (!piece)
            return std::nullopt;
        out += *piece;
    }
    return out;
}

QString dateTime(const QString &pattern, const QDateTime &value)
{
    const QDate d = value.date();
    const QTime t = value.time();
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    QString out;
    // Tokens are matched on a lowered copy, but literal characters are copied from the original,
    // so their case is kept. "yyyy" is tried before "yy", so "yyy" gives two year digits and then
    // a literal "y".
    const QString p = pattern.toLower();
    for (int i = 0; i < p.size();) {
        const QStringView rest = QStringView(p).mid(i);
        if (rest.startsWith(u"yyyy")) { out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')); i += 4; }
        else if (rest.startsWith(u"yy")) { out += two(d.year() % 100); i += 2; }
        else if (rest.startsWith(u"mm")) { out += two(d.month()); i += 2; }
        else if (rest.startsWith(u"dd")) { out += two(d.day()); i += 2; }
        else if (rest.startsWith(u"hh")) { out += two(t.hour()); i += 2; }
        else if (rest.startsWith(u"nn")) { out += two(t.minute()); i += 2; }
        else if (rest.startsWith(u"ss")) { out += two(t.second()); i += 2; }
        else { out += pattern[i]; ++i; }
    }
    return out;
}

QString fixed(double value, int intDigits, int decimals, QChar separator)
{
    const double scale = std::pow(10.0, decimals);
    // Rounds the magnitude at the scale, and the sign is decided after rounding: -0.004 with 2
    // decimals gives "0.00".
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    const bool negative = value < 0 && rounded != 0;
    QString body = QString::number(rounded, 'f', decimals);
    // QString::number always uses '.', so the text is split there and rejoined with the requested
    // separator. For example, (-3.456, 3, 2, ',') rounds to 3.46 and gives "-003,46".
    const int dot = body.indexOf(u'.');
    QString whole = dot < 0 ? body : body.left(dot);
    const QString frac = dot < 0 ? QString() : body.mid(dot + 1);
    if (whole.size() < intDigits)
        whole = QString(intDigits - whole.size(), u'0') + whole;
    QString out = negative ? QStringLiteral("-") : QString();
    out += whole;
    if (decimals > 0)
        out += separator + frac;
    return out;
}

std::optional<Pattern> compile(const QString &p)
{
    Pattern out;
    // Each "%%" is skipped two characters at a time. A lone "%" at the very end leaves i at the
    // last index, and the parse then fails at the end-of-pattern check.
    int i = p.indexOf(u'%');
    // "%%" is literal text; the conversion is the first other "%".
    while (i >= 0 && i + 1 < p.size() && p[i + 1] == u'%')
        i = p.indexOf(u'%', i + 2);
    if (i < 0)
        return std::nullopt;
    out.prefix = p.left(i);
    // Only the first single "%" can start the prefix, so the prefix holds no other conversion.
    out.prefix.replace(QStringLiteral("%%"), QStringLiteral("%"));
    ++i;
    for (; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == u'-') out.left = true;
        else if (c == u'0') out.zero = true;
        else if (c == u'+') out.plus = true;
        else if (c == u' ') out.space = true;
        else break;
    }
    int stars = 0;
    // A "*" only sets the flag and is counted; its value comes from the caller's star. Digits are
    // bounded by MaxWidth as in printf().
    const auto number = [&](int &value, bool &star) {
        if (i < p.size() && p[i] == u'*') {
            star = true;
            ++stars;
            ++i;
            return true;
        }
        int n = 0;
        bool any = false;
        while (i < p.size() && p[i].isDigit()) {
            n = n * 10 + p[i].digitValue();
            ++i;
            any = true;
            if (n > MaxWidth)
                return false;
        }
        if (any)
            value = n;
        return true;
    };
    if (!number(out.width, out.widthStar))
        return std::nullopt;
    if (i < p.size() && p[i] == u'.') {
        ++i;
        // A bare "." means precision 0.
        out.precision = 0;
        if (!number(out.precision, out.precisionStar))
            return std::nullopt;
    }
    if (i >= p.size())
        return std::nullopt;
    const char conv = p[i].toLatin1();
    if (conv != 'd' && conv != 'f' && conv != 's')
        return std::nullopt;
    out.conversion = conv;
    out.suffix = p.mid(i + 1);
    // Another conversion, or a "*" outside this one, would take arguments
    // in another order: printf() decides those.
    if (p.count(u'*') != stars || out.suffix.count(u'%') != 2 * out.suffix.count(QStringLiteral("%%")))
        return std::nullopt;
    out.suffix.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return out;
}

namespace {

// Both starred width and starred precision take the same star value. A negative star means left
// justification for width and "none" for precision.
Conversion resolve(const Pattern &p, int star)
{
    Conversion s;
    s.left = p.left;
    s.zero = p.zero;
    s.plus = p.plus;
    s.space = p.space;
    s.width = p.widthStar ? star : p.width;
    if (s.width < 0) {
        s.left = true;
        s.width = -s.width;
    }
    s.precision = p.precisionStar ? (star < 0 ? -1 : star) : p.precision;
    return s;
}

// Grows the string in place; a count of zero or less appends nothing.
void appendFill(QString &out, qsizetype count, QChar c)
{
    if (count > 0)
        out.resize(out.size() + count, c);
}

} // namespace

void appendInteger(QString &out, const Pattern &p, int star, qint64 v)
{
    const Conversion s = resolve(p, star);
    out += p.prefix;
    const bool negative = v < 0;
    quint64 m = negative ? quint64(-(v + 1)) + 1ULL : quint64(v);
    // 24 slots exceed the 20 decimal digits of 2^64. Digits are stored least significant first and
    // read back in reverse below.
    char16_t digits[24];
    int n = 0;
    do {
        digits[n++] = char16_t(u'0' + m % 10);
        m /= 10;
    } while (m != 0);
    if (s.precision == 0 && v == 0)
        n = 0;
    const QChar sign = negative ? u'-' : s.plus ? u'+' : s.space ? u' ' : QChar();
    // For example, 42 with "%+8.4d" gives the sign "+", 2 precision zeros and a body of 7, leaving
    // 1 space of fill: " +0042".
    const int zeros = std::max(s.precision - n, 0);
    const qsizetype body = (sign.isNull() ? 0 : 1) + zeros + n;
    const qsizetype fill = std::max<qsizetype>(s.width - body, 0);
    // The zero flag is ignored when left-justifying or when a precision is given, as in pad().
    const bool zeroFill = !s.left && s.zero && s.precision < 0;
    if (!s.left && !zeroFill)
        appendFill(out, fill, u' ');
    if (!sign.isNull())
        out += sign;
    if (zeroFill)
        appendFill(out, fill, u'0');
    appendFill(out, zeros, u'0');
    while (n > 0)
        out += QChar(digits[--n]);
    if (s.left)
        appendFill(out, fill, u' ');
    out += p.suffix;
}

void appendText(QString &out, const Pattern &p, int star, QStringView v)
{
    const Conversion s = resolve(p, star);
    out += p.prefix;
    // Precision truncates through a view, without copying the text.
    const QStringView body = s.precision >= 0 ? v.left(s.precision) : v;
    const qsizetype fill = std::max<qsizetype>(s.width - body.size(), 0);
    if (!s.left)
        appendFill(out, fill, u' ');
    out += body;
    if (s.left)
        appendFill(out, fill, u' ');
    out += p.suffix;
}

} // namespace vesk::leiautex::MaskFormatter
