#include "MaskFormatter.h"

#include <cmath>

namespace vesk::leiautex::MaskFormatter {

namespace {

struct Conversion {
    bool left = false;
    bool zero = false;
    bool plus = false;
    bool space = false;
    int width = 0;
    int precision = -1;
};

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
    QString digits = QString::number(negative ? -(v + 1) + 1ULL : static_cast<quint64>(v));
    if (s.precision >= 0 && digits.size() < s.precision)
        digits = QString(s.precision - digits.size(), u'0') + digits;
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
    const bool negative = std::signbit(v) && std::round(std::fabs(v) * std::pow(10.0, prec)) != 0;
    const QString body = QString::number(std::fabs(v), 'f', prec);
    return pad(signOf(negative, s) + body, s, true);
}

std::optional<QString> text(const QVariant &arg, const Conversion &s)
{
    if (arg.metaType().id() != QMetaType::QString)
        return std::nullopt;
    QString v = arg.toString();
    if (s.precision >= 0)
        v = v.left(s.precision);
    return pad(v, s, false);
}

// Reads a width or precision: digits, or "*" taken from the arguments.
bool readNumber(const QString &p, int &i, const QVariantList &args, int &next, int &out)
{
    if (i < p.size() && p[i] == u'*') {
        ++i;
        if (next >= args.size() || args[next].metaType().id() != QMetaType::LongLong)
            return false;
        out = static_cast<int>(args[next++].toLongLong());
        return true;
    }
    int n = 0;
    bool any = false;
    while (i < p.size() && p[i].isDigit()) {
        n = n * 10 + p[i].digitValue();
        ++i;
        any = true;
        if (n > 10000)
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
        if (i < p.size() && p[i] == u'%') {
            out += u'%';
            continue;
        }
        Conversion s;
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
        if (s.width < 0) {
            s.left = true;
            s.width = -s.width;
        }
        if (i < p.size() && p[i] == u'.') {
            ++i;
            s.precision = 0;
            if (!readNumber(p, i, args, next, s.precision))
                return std::nullopt;
            if (s.precision < 0)
                s.precision = -1;
        }
        if (i >= p.size() || next >= args.size())
            return std::nullopt;
        const QVariant &arg = args[next++];
        std::optional<QString> piece;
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
    const double rounded = std::round(std::fabs(value) * scale) / scale;
    const bool negative = value < 0 && rounded != 0;
    QString body = QString::number(rounded, 'f', decimals);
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

} // namespace vesk::leiautex::MaskFormatter
