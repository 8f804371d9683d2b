/*
 * Compiles each layout field once into a Field and then renders row values by appending straight
 * onto one buffer. compile pre-renders fixed data and turns the mask into a text pattern, a
 * hash-text flag, a decimal place count or a date token string; masks it cannot classify leave the
 * field general. append writes fixed text as is and tries fastAppend on non-general fields.
 * Anything fastAppend declines goes to RecordFormat::renderField.
 */
#include "FieldPlan.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace vesk::leiautex {

namespace {

using Failure = RecordFormat::Failure;

// Date pattern letters, compiled to private-use characters so that the
// literal characters of a pattern pass through unchanged.
constexpr char16_t kYear4 = 0xE000, kYear2 = 0xE001, kMonth = 0xE002, kDay = 0xE003, kHour = 0xE004,
                   kMinute = 0xE005, kSecond = 0xE006;

// Letters are matched case-insensitively on the lowered copy, but other characters are copied from
// the original, so "DD/MM/yyyy" gives day, "/", month, "/", four-digit year; "yyyy" is tested
// before "yy", "mm" is month and minutes are "nn".
QString compileDate(const QString &pattern)
{
    const QString p = pattern.toLower();
    QString out;
    for (int i = 0; i < p.size();) {
        const QStringView rest = QStringView(p).mid(i);
        if (rest.startsWith(u"yyyy")) { out += QChar(kYear4); i += 4; }
        else if (rest.startsWith(u"yy")) { out += QChar(kYear2); i += 2; }
        else if (rest.startsWith(u"mm")) { out += QChar(kMonth); i += 2; }
        else if (rest.startsWith(u"dd")) { out += QChar(kDay); i += 2; }
        else if (rest.startsWith(u"hh")) { out += QChar(kHour); i += 2; }
        else if (rest.startsWith(u"nn")) { out += QChar(kMinute); i += 2; }
        else if (rest.startsWith(u"ss")) { out += QChar(kSecond); i += 2; }
        else { out += pattern[i]; ++i; }
    }
    return out;
}

// Zero-pads to minDigits but never cuts: 7 with 2 gives "07", 123 with 2 gives "123"; buf holds
// the 20 digits of any quint64.
void appendDigits(QString &out, quint64 v, int minDigits)
{
    char16_t buf[24];
    int n = 0;
    do {
        buf[n++] = char16_t(u'0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int z = n; z < minDigits; ++z)
        out += u'0';
    while (n > 0)
        out += QChar(buf[--n]);
}

// Returns -1 at the first non-digit; the caller must keep at + count within t.
int digitsAt(QStringView t, int at, int count)
{
    int v = 0;
    for (int i = at; i < at + count; ++i) {
        const char16_t c = t[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored form "YYYY-MM-DD HH:MM:SS" (or the date alone) read without
// building a QDateTime; anything else goes the general way.
bool parseStored(QStringView t, QDate &date, QTime &time)
{
    t = t.trimmed();
    // Only the bare 10-character date or a text of at least 19 with the blank and colons in place
    // gets past here; the dash test then covers both.
    if (t.size() != 10 && !(t.size() >= 19 && t[10] == u' ' && t[13] == u':' && t[16] == u':'))
        return false;
    if (t[4] != u'-' || t[7] != u'-')
        return false;
    const int y = digitsAt(t, 0, 4), m = digitsAt(t, 5, 2), d = digitsAt(t, 8, 2);
    if (y < 0 || m < 0 || d < 0 || !QDate::isValid(y, m, d))
        return false;
    date = QDate(y, m, d);
    if (t.size() == 10) {
        time = QTime(0, 0);
        return true;
    }
    const int h = digitsAt(t, 11, 2), n = digitsAt(t, 14, 2), s = digitsAt(t, 17, 2);
    // Hour 24 or minute 60 fail QTime::isValid, so such text goes to the general renderer.
    if (h < 0 || n < 0 || s < 0 || !QTime::isValid(h, n, s))
        return false;
    time = QTime(h, n, s);
    return true;
}

void appendDate(QString &out, const QString &tokens, const QDate &d, const QTime &t)
{
    // A negative year prints as "0000", and the two-digit year is the last two digits of its
    // absolute value.
    for (const QChar c : tokens) {
        switch (c.unicode()) {
        case kYear4: appendDigits(out, quint64(std::max(d.year(), 0)), 4); break;
        case kYear2: appendDigits(out, quint64(std::abs(d.year()) % 100), 2); break;
        case kMonth: appendDigits(out, quint64(d.month()), 2); break;
        case kDay: appendDigits(out, quint64(d.day()), 2); break;
        case kHour: appendDigits(out, quint64(t.hour()), 2); break;
        case kMinute: appendDigits(out, quint64(t.minute()), 2); break;
        case kSecond: appendDigits(out, quint64(t.second()), 2); break;
        default: out += c;
        }
    }
}

// A record is one line: control characters inside a value become blanks.
void finishText(QString &out, qsizetype start, int width)
{
    // Touches only what was appended since start: cuts it to width, then blanks every character
    // below 0x20.
    if (out.size() - start > width)
        out.truncate(start + width);
    for (qsizetype i = start; i < out.size(); ++i)
        if (out[i].unicode() < 0x20)
            out[i] = u' ';
}

// A number loses leading zeros to its width, never digits.
bool fitNumber(QString &out, qsizetype start, int width)
{
    // Drops zeros right after an optional sign, each only while another digit follows, until the
    // text fits: "-0042" in width 3 becomes "-42". A zero before the decimal separator stays; when
    // dropping zeros is not enough the text is left untouched and false returned.
    if (out.size() - start <= width)
        return true;
    const qsizetype first = start + ((out[start] == u'-' || out[start] == u'+') ? 1 : 0);
    qsizetype zeros = 0;
    while (out.size() - start - zeros > width && first + zeros + 1 < out.size() && out[first + zeros] == u'0'
           && out[first + zeros + 1].isDigit())
        ++zeros;
    if (out.size() - start - zeros > width)
        return false;
    out.remove(first, zeros);
    return true;
}

bool isInteger(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt;
}

bool isReal(const QVariant &v)
{
    const int id = v.metaType().id();
    return id == QMetaType::Double || id == QMetaType::Float;
}

bool isString(const QVariant &v)
{
    return v.metaType().id() == QMetaType::QString;
}

// The common masks on the common value types; nothing when the general
// renderer must decide.
std::optional<Failure> fastAppend(const FieldPlan::Field &f, const QVariant &v, QChar sep, QString &out)
{
    // Returns None after appending, Format when the value cannot fit (with nothing left appended),
    // and nullopt, having appended nothing, when the value's type or size needs renderField.
    const LayoutField &lf = *f.layout;
    const qsizetype start = out.size();
    const int w = f.width;
    if (lf.dataType == DataType::Text) {
        if (!v.isNull() && !isString(v))
            return std::nullopt;
        // The trimmed value cut and blank-padded to the width; null gives width blanks.
        if (f.hashText) {
            if (v.isNull()) {
                out.resize(start + w, u' ');
                return Failure::None;
            }
            const QStringView t = QStringView(*static_cast<const QString *>(v.constData())).trimmed();
            out += t.left(w);
            out.resize(start + w, u' ');
            finishText(out, start, w);
            return Failure::None;
        }
        if (!f.pattern)
            return std::nullopt;
        const QStringView t = v.isNull() ? QStringView() : QStringView(*static_cast<const QString *>(v.constData()));
        MaskFormatter::appendText(out, *f.pattern, w, t);
        finishText(out, start, w);
        return Failure::None;
    }
    // Null counts as 0; a double is taken only when whole and below 1e15, so 2.5 or NaN go the
    // general way; text that is not a strict integer fails the field.
    if (lf.dataType == DataType::Integer && f.pattern) {
        qint64 n = 0;
        if (v.isNull())
            n = 0;
        else if (isInteger(v))
            n = v.toLongLong();
        else if (isReal(v)) {
            const double d = v.toDouble();
            if (!(std::fabs(d) < 1e15) || d != std::trunc(d))
                return std::nullopt;
            n = qint64(d);
        } else if (isString(v)) {
            const auto parsed = RecordFormat::strictInteger(*static_cast<const QString *>(v.constData()));
            if (!parsed)
                return Failure::Format;
            n = *parsed;
        } else {
            return std::nullopt;
        }
        MaskFormatter::appendInteger(out, *f.pattern, w, n);
        if (!fitNumber(out, start, w)) {
            out.truncate(start);
            return Failure::Format;
        }
        return Failure::None;
    }
    if (lf.dataType == DataType::Decimal && f.decimals >= 0) {
        double d = 0;
        if (v.isNull())
            d = 0;
        else if (isReal(v) || isInteger(v))
            d = v.toDouble();
        else
            return std::nullopt;
        // Example: -3.456 at 2 places in width 8 gives scale 100, units 346, then "-", "00003",
        // the separator and "46"; fitNumber drops one zero to reach "-0003,46" with a comma.
        quint64 scale = 1;
        for (int i = 0; i < f.decimals; ++i)
            scale *= 10;
        const double r = std::round(std::fabs(d) * double(scale));
        // NaN, infinity and amounts of 1e15 units or more go to the general renderer.
        if (!(r < 1e15))
            return std::nullopt;
        const auto units = quint64(r);
        // The minus is written only when something nonzero remains, so -0.001 at two places prints
        // without a sign.
        if (d < 0 && units != 0)
            out += u'-';
        const int intDigits = std::max(f.decimals == 0 ? w : w - f.decimals - 1, 1);
        appendDigits(out, units / scale, intDigits);
        if (f.decimals > 0) {
            out += sep;
            appendDigits(out, units % scale, f.decimals);
        }
        if (!fitNumber(out, start, w)) {
            out.truncate(start);
            return Failure::Format;
        }
        return Failure::None;
    }
    if (lf.dataType == DataType::DateTime && !f.datePattern.isEmpty()) {
        QDate date;
        QTime time;
        if (v.isNull() || (isString(v) && static_cast<const QString *>(v.constData())->trimmed().isEmpty())) {
            out.resize(start + w, u' ');
            return Failure::None;
        }
        // Only QDateTime values and text in the stored form are formatted here.
        if (v.metaType().id() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            date = dt.date();
            time = dt.time();
        } else if (!isString(v) || !parseStored(*static_cast<const QString *>(v.constData()), date, time)) {
            return std::nullopt;
        }
        appendDate(out, f.datePattern, date, time);
        finishText(out, start, w);
        return Failure::None;
    }
    return std::nullopt;
}

} // namespace

// A field becomes fast only when it reads a column, has no factor on a non-text type, has a
// non-blank mask and a positive width, and fastAppend understands the mask.
FieldPlan::Field FieldPlan::compile(const LayoutField &lf, int column)
{
    Field f;
    f.layout = &lf;
    f.width = lf.width();
    if (lf.hasFixed()) {
        f.kind = Field::Fixed;
        f.fixed = RecordFormat::renderFixed(lf.fixed, lf.width());
        return f;
    }
    // Neither fixed data nor a column: the field stays Nothing and appends no text.
    if (!lf.hasColumn())
        return f;
    f.kind = Field::Column;
    f.column = column;
    const bool operation = lf.dataType != DataType::Text && !lf.factor.isNull()
        && !(isString(lf.factor) && lf.factor.toString().trimmed().isEmpty());
    if (operation || lf.mask.trimmed().isEmpty() || f.width < 1)
        return f;
    if (lf.dataType == DataType::Text) {
        f.hashText = lf.mask.contains(u'#');
        if (!f.hashText) {
            f.pattern = MaskFormatter::compile(lf.mask);
            // Only a mask compiling to an "s" conversion is kept; other text masks stay general.
            if (f.pattern && f.pattern->conversion != 's')
                f.pattern.reset();
        }
        f.general = !f.hashText && !f.pattern;
    } else if (lf.dataType == DataType::Integer) {
        f.pattern = MaskFormatter::compile(lf.mask);
        if (f.pattern && f.pattern->conversion != 'd')
            f.pattern.reset();
        f.general = !f.pattern;
    } else if (lf.dataType == DataType::Decimal) {
        // The place count sits between the dot and the "f": "%10.2f" gives 2; without both in that
        // order, or with a non-number between, the field stays general.
        const int fpos = lf.mask.indexOf(u'f');
        const int dot = lf.mask.indexOf(u'.');
        bool ok = false;
        const int decimals = fpos > dot && dot >= 0 ? lf.mask.mid(dot + 1, fpos - dot - 1).toInt(&ok) : -1;
        // Up to six places the digits are exact for any amount below 1e15.
        if (ok && decimals >= 0 && decimals <= 6)
            f.decimals = decimals;
        f.general = f.decimals < 0;
    } else if (lf.dataType == DataType::DateTime) {
        f.datePattern = compileDate(lf.mask);
        // Any non-blank date mask is tokenised, so date fields always try the fast path first.
        f.general = false;
    }
    return f;
}

FieldPlan::FieldPlan(const LoadedLayout &layout, const std::function<int(const QString &)> &columnOf)
{
    // One field list per record in layout.records order; columnOf is asked only for column fields
    // without fixed data, the rest get -1.
    for (const QList<int> &rec : layout.records) {
        QList<Field> fields;
        fields.reserve(rec.size());
        for (int i : rec) {
            const LayoutField &lf = layout.fields[i];
            fields << compile(lf, lf.hasColumn() && !lf.hasFixed() ? columnOf(lf.column) : -1);
        }
        m_records << fields;
    }
}

RecordFormat::Failure FieldPlan::append(const Field &f, const QVariant &value, QChar separator, QString &out)
{
    if (f.kind == Field::Nothing)
        return Failure::None;
    if (f.kind == Field::Fixed) {
        out += f.fixed;
        return Failure::None;
    }
    // When fastAppend declines, renderField renders the value from the layout field alone.
    if (!f.general)
        if (const auto done = fastAppend(f, value, separator, out))
            return *done;
    const RecordFormat::Rendered r = RecordFormat::renderField(value, *f.layout, separator);
    out += r.text;
    return r.failure;
}

} // namespace vesk::leiautex
