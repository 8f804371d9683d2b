/*
 * Turns a database value into the fixed-width text of one layout field. renderField first applies
 * the field's operator and factor, then picks a mask renderer by data type. It then fits numbers
 * to the width by dropping leading zeros, cuts other text and blanks control characters in it. A
 * failure comes back as empty text with Failure::Operation or Failure::Format, and the caller
 * reports it. The remaining functions cut a field's columns out of a line, repeat fixed data, give
 * a value's natural text and parse integers strictly.
 */
#include "RecordFormat.h"

#include "MaskFormatter.h"
#include "common/DbDateTime.h"

#include <QRegularExpression>

#include <cmath>

namespace vesk::leiautex::RecordFormat {

namespace {

// Only these meta types count as numbers; toReal returns nothing for any other type that is not
// text, such as a date.
bool isNumber(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isText(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QString || v.metaType().id() == QMetaType::QByteArray;
}

// Numbers written by people or databases: "." or "," as the separator.
std::optional<double> toReal(const QVariant &v)
{
    if (isNumber(v))
        return v.toDouble();
    if (!isText(v))
        return std::nullopt;
    // For example, "1,5" becomes "1.5", which gives 1.5. "1.234,5" becomes "1.234.5" and is not a
    // number.
    QString t = v.toString().trimmed();
    t.replace(u',', u'.');
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || t.isEmpty())
        return std::nullopt;
    return d;
}

// Numbers keep 15 significant digits, so 0.1 stays "0.1". A null factor gives empty text, and
// renderField then applies no operator.
QString factorText(const QVariant &f)
{
    if (f.isNull())
        return QString();
    if (isNumber(f))
        return QString::number(f.toDouble(), 'g', 15);
    return f.toString().trimmed();
}

// value <op> factor; a null value stays null.
std::optional<QVariant> applyOperator(const QVariant &value, const QString &op, const QVariant &factor)
{
    if (value.isNull())
        return value;
    const QString ftext = factorText(factor);
    const QString o = op.trimmed();
    // "+" on any text value concatenates, even numeric text: "10" + factor 1 gives "101", while
    // the number 10 + 1 gives 11.
    if (o == QLatin1String("+") && isText(value))
        return QVariant(value.toString() + ftext);
    const auto a = toReal(value);
    const auto b = toReal(QVariant(ftext));
    // A value or factor that is not a number, a divisor of zero and any operator other than + - *
    // / all end as Failure::Operation. For example, value 10, "*" and factor "1,5" give 15.
    if (!a || !b)
        return std::nullopt;
    if (o == QLatin1String("+")) return QVariant(*a + *b);
    if (o == QLatin1String("-")) return QVariant(*a - *b);
    if (o == QLatin1String("*")) return QVariant(*a * *b);
    if (o == QLatin1String("/")) {
        if (*b == 0)
            return std::nullopt;
        return QVariant(*a / *b);
    }
    return std::nullopt;
}

// The arguments of a mask: the field's width for every "*" in it, then the
// value. A width written into the mask ("%5d") takes no argument, so the
// value, not the width, is what gets formatted.
QVariantList maskArguments(const LayoutField &f, const QVariant &value)
{
    QVariantList args;
    // For example, "%*d" with width 5 gets the arguments (5, value); "%*.*f" gets 5 twice before
    // the value.
    for (qsizetype i = f.mask.count(u'*'); i > 0; --i)
        args << QVariant(qint64(f.width()));
    args << value;
    return args;
}

std::optional<QString> renderInteger(const QVariant &v, const LayoutField &f)
{
    // A null integer renders as 0. The text goes through strictInteger, so the double 12.0, whose
    // natural text is "12", passes, while 12.5 becomes a Format failure.
    const QVariant value = v.isNull() ? QVariant(qint64(0)) : v;
    const auto n = strictInteger(naturalText(value, u'.'));
    if (!n)
        return std::nullopt;
    return MaskFormatter::printf(f.mask, maskArguments(f, QVariant(*n)));
}

std::optional<QString> renderDate(const QVariant &v, const LayoutField &f)
{
    // A null or blank value fills the field with blanks instead of failing.
    if (v.isNull() || (isText(v) && v.toString().trimmed().isEmpty()))
        return QString(f.width(), u' ');
    QDateTime dt = DbDateTime::fromValue(v);
    if (!dt.isValid()) {
        const QString t = v.toString().trimmed();
        // Values the database helper cannot read are tried against these day-first formats in
        // turn; the first valid one is kept.
        for (const char *fmt : {"d/M/yyyy", "d/M/yy", "d/M/yyyy H:m:s", "d/M/yyyy H:m"}) {
            dt = QDateTime::fromString(t, QString::fromLatin1(fmt));
            if (dt.isValid())
                break;
        }
    }
    if (!dt.isValid())
        return std::nullopt;
    return MaskFormatter::dateTime(f.mask, dt);
}

std::optional<QString> renderText(const QVariant &v, const LayoutField &f, QChar sep)
{
    // Without "#", the mask is a printf mask fed the value's text. With "#", the text is trimmed
    // and padded with blanks to the width, and longer text is cut later in renderField.
    if (!f.mask.contains(u'#'))
        return MaskFormatter::printf(f.mask, maskArguments(f, QVariant(v.isNull() ? QString() : naturalText(v, sep))));
    if (v.isNull())
        return QString(f.width(), u' ');
    QString t = naturalText(v, sep).trimmed();
    if (t.size() < f.width())
        t += QString(f.width() - t.size(), u' ');
    return t;
}

std::optional<QString> renderDecimal(const QVariant &v, const LayoutField &f, QChar sep)
{
    const QVariant value = v.isNull() ? QVariant(0.0) : v;
    // The decimals are the digits between the mask's "." and "f", but the field's own width is
    // used, not the width written in the mask. For example, "%10.2f" on width 10 gives 2 decimals
    // and 7 integer digits. "%.f" has no digits there and fails; a mask without "f" gives the
    // natural text.
    const int fpos = f.mask.indexOf(u'f');
    if (fpos < 0)
        return naturalText(value, sep);
    const int dot = f.mask.indexOf(u'.');
    if (dot < 0 || dot > fpos)
        return std::nullopt;
    bool ok = false;
    const int decimals = f.mask.mid(dot + 1, fpos - dot - 1).toInt(&ok);
    if (!ok || decimals < 0 || decimals > 15)
        return std::nullopt;
    const auto d = toReal(value);
    if (!d)
        return std::nullopt;
    // With no decimals there is no separator, so every column goes to integer digits; at least one
    // integer digit is always asked for.
    const int intDigits = decimals == 0 ? f.width() : f.width() - decimals - 1;
    return MaskFormatter::fixed(*d, std::max(intDigits, 1), decimals, sep);
}

// A number never loses digits to its width: leading zeros give way first,
// then it is a format error.
std::optional<QString> fitNumber(QString text, int width)
{
    // For example, "000123" at width 4 becomes "0123", and "-00012" becomes "-012". "12345" fails.
    // A zero before a non-digit is kept, so "0.50" cannot shrink to width 3.
    if (text.size() <= width)
        return text;
    const bool sign = text.startsWith(u'-') || text.startsWith(u'+');
    const int start = sign ? 1 : 0;
    while (text.size() > width && text.size() > start + 1 && text[start] == u'0' && text[start + 1].isDigit())
        text.remove(start, 1);
    if (text.size() > width)
        return std::nullopt;
    return text;
}

} // namespace

QString cutField(const QString &text, int firstColumn, int width)
{
    // Columns are counted from 1. A start past the end, or a width of zero or less, gives empty
    // text; a line shorter than the field gives what is left of it.
    if (firstColumn < 1 || width <= 0 || firstColumn > text.size())
        return QString();
    return text.mid(firstColumn - 1, width);
}

QString cutField(const QString &line, const LayoutField &field)
{
    return cutField(line, field.firstColumn, field.width());
}

QString renderFixed(const QString &text, int width)
{
    if (width <= 0 || text.isEmpty())
        return QString();
    // For example, "AB" at width 5 gives "ABABA". "@" is replaced after repeating, so "@" at width
    // 3 gives three blanks. Empty fixed data gives empty text, not blanks.
    QString out = text.size() < width ? text.repeated(width).left(width) : text.left(width);
    out.replace(u'@', u' ');
    return out;
}

QString naturalText(const QVariant &value, QChar separator)
{
    if (value.isNull())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Very small or very large values come out in exponent form under "g". They are rewritten
        // with 15 decimals, and then the trailing zeros and any bare dot are cut: 1e-7 becomes
        // "0.0000001".
        QString t = QString::number(value.toDouble(), 'g', 15);
        if (t.contains(u'e'))
            t = QString::number(value.toDouble(), 'f', 15).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
        t.replace(u'.', separator);
        return t;
    }
    case QMetaType::QDateTime:
        return MaskFormatter::dateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), value.toDateTime());
    case QMetaType::QDate:
        // A date alone is written without a time of day.
        return MaskFormatter::dateTime(QStringLiteral("dd/mm/yyyy"), value.toDate().startOfDay());
    default:
        return value.toString();
    }
}

// For example, "  -12" gives -12. "12 ", "+", "" and digits outside ASCII give nothing, and so
// does a value beyond the qint64 range, because toLongLong then fails. The sign is kept for the
// conversion.
std::optional<qint64> strictInteger(const QString &text)
{
    int i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    int start = i;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        ++i;
    if (i >= text.size())
        return std::nullopt;
    for (int j = i; j < text.size(); ++j)
        if (!text[j].isDigit() || text[j].unicode() > 127)
            return std::nullopt;
    bool ok = false;
    const qint64 n = QStringView(text).mid(start).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

Rendered renderField(const QVariant &input, const LayoutField &f, QChar sep)
{
    QVariant value = input;
    // The operator applies only to non-text fields with a non-empty factor; a factor on a text
    // field is ignored.
    if (f.dataType != DataType::Text && !factorText(f.factor).isEmpty()) {
        const auto r = applyOperator(value, f.op, f.factor);
        if (!r)
            return {QString(), Failure::Operation};
        value = *r;
    }

    const bool numeric = f.dataType == DataType::Integer || f.dataType == DataType::Decimal;
    std::optional<QString> text;
    // A blank mask gives the natural text for every data type; width rules still apply after it.
    if (f.mask.trimmed().isEmpty())
        text = naturalText(value, sep);
    else if (f.dataType == DataType::Integer)
        text = renderInteger(value, f);
    else if (f.dataType == DataType::DateTime)
        text = renderDate(value, f);
    else if (f.dataType == DataType::Text)
        text = renderText(value, f, sep);
    else if (f.dataType == DataType::Decimal)
        text = renderDecimal(value, f, sep);
    else
        text = naturalText(value, sep);
    if (!text)
        return {QString(), Failure::Format};

    // Integer and decimal text is never cut. Text wider than the field is a Format failure, and
    // shorter text is not padded here.
    if (numeric) {
        const auto fitted = fitNumber(*text, f.width());
        if (!fitted)
            return {QString(), Failure::Format};
        return {*fitted};
    }
    if (text->size() > f.width())
        text->truncate(f.width());
    // A record is one line: a line break or tab inside a value (a note
    // typed over several lines) would break the columns after it.
    for (QChar &c : *text)
        if (c.unicode() < 0x20)
            c = u' ';
    return {*text};
}

} // namespace vesk::leiautex::RecordFormat
