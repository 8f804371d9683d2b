// Rendering fields into records and cutting them out of lines.
#include "leiautex/FieldPlan.h"
#include "leiautex/MaskFormatter.h"
#include "leiautex/RecordFormat.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace vesk::leiautex;

namespace {

// Builds a field spanning columns 1 to width, so width is what the render must fill or cut to.
LayoutField field(int width, const QString &type, const QString &mask, const QString &op = QString(),
                  const QVariant &factor = QVariant())
{
    LayoutField f;
    f.firstColumn = 1;
    f.lastColumn = width;
    f.dataType = type;
    f.mask = mask;
    f.op = op;
    f.factor = factor;
    f.column = QStringLiteral("X");
    return f;
}

struct Case {
    const char *name;
    QVariant value;
    LayoutField field;
    QChar separator;
    QString expected;
    // The failure kind expected. None means the text must match exactly.
    RecordFormat::Failure failure;
};

} // namespace

TEST(RecordFormat, RendersTheMaskedCases)
{
    using F = RecordFormat::Failure;
    const QString txt = DataType::Text, dec = DataType::Decimal, num = DataType::Integer, dt = DataType::DateTime;
    // Widths come from the field span. Text is padded or cut to fit, but a number too wide fails:
    // 1234567.5 with two places needs ten characters against eight, so it yields Format and no
    // text. Decimals are zero-filled, so 2.345 with %.2f in six columns is 002,35. A literal-width
    // mask keeps its own width: %8s right-aligns AB in eight columns, so the first five are all
    // blanks.
    const Case cases[] = {
        {"text # pads after trimming", QStringLiteral("AB "), field(5, txt, QStringLiteral("#")), u'.', QStringLiteral("AB   "), F::None},
        {"text # null is blanks", QVariant(), field(5, txt, QStringLiteral("#")), u'.', QStringLiteral("     "), F::None},
        {"text # is cut", QStringLiteral("ABCDEFG"), field(5, txt, QStringLiteral("#")), u'.', QStringLiteral("ABCDE"), F::None},
        {"text %-*s left aligns", QStringLiteral("AB"), field(5, txt, QStringLiteral("%-*s")), u'.', QStringLiteral("AB   "), F::None},
        {"text %-*s is cut", QStringLiteral("ABCDEFG"), field(5, txt, QStringLiteral("%-*s")), u'.', QStringLiteral("ABCDE"), F::None},
        // A line break inside a value would split its record in two.
        {"line break in a text", QStringLiteral("A\r\nB"), field(5, txt, QStringLiteral("#")), u'.', QStringLiteral("A  B "), F::None},
        {"line break, no mask", QStringLiteral("A\nB"), field(5, txt, QString()), u'.', QStringLiteral("A B"), F::None},
        // A number in a text field is written with the layout's separator too.
        {"number in text # field", 12.5, field(6, txt, QStringLiteral("#")), u',', QStringLiteral("12,5  "), F::None},
        {"number in text %*s field", 12.5, field(6, txt, QStringLiteral("%*s")), u',', QStringLiteral("  12,5"), F::None},
        {"decimal comma", 12.5, field(8, dec, QStringLiteral("%8.2f")), u',', QStringLiteral("00012,50"), F::None},
        {"decimal point", 12.5, field(8, dec, QStringLiteral("%8.2f")), u'.', QStringLiteral("00012.50"), F::None},
        {"decimal no places", 12.4, field(8, dec, QStringLiteral("%8.0f")), u'.', QStringLiteral("00000012"), F::None},
        {"decimal rounds", 2.345, field(6, dec, QStringLiteral("%.2f")), u',', QStringLiteral("002,35"), F::None},
        {"decimal null is zero", QVariant(), field(6, dec, QStringLiteral("%.2f")), u',', QStringLiteral("000,00"), F::None},
        // The sign takes a leading zero's place; no digit is lost.
        {"negative keeps digits", -12.5, field(8, dec, QStringLiteral("%.2f")), u',', QStringLiteral("-0012,50"), F::None},
        {"number too wide is an error", 1234567.5, field(8, dec, QStringLiteral("%.2f")), u',', QString(), F::Format},
        {"integer too wide is an error", qint64(1234567), field(4, num, QStringLiteral("%*d")), u'.', QString(), F::Format},
        {"integer %*.*d", qint64(42), field(6, num, QStringLiteral("%*.*d")), u'.', QStringLiteral("000042"), F::None},
        {"integer %*d", qint64(42), field(6, num, QStringLiteral("%*d")), u'.', QStringLiteral("    42"), F::None},
        // Widths written into the mask take no width argument: the value is
        // what gets formatted.
        {"integer %5d", qint64(42), field(5, num, QStringLiteral("%5d")), u'.', QStringLiteral("   42"), F::None},
        {"integer %5.5d", qint64(42), field(5, num, QStringLiteral("%5.5d")), u'.', QStringLiteral("00042"), F::None},
        {"text %8s right aligns, cut to 5", QStringLiteral("AB"), field(5, txt, QStringLiteral("%8s")), u'.', QStringLiteral("     "), F::None},
        {"text with literals", QStringLiteral("AB"), field(8, txt, QStringLiteral("[%-*.3s]")), u'.', QStringLiteral("[AB     "), F::None},
        {"integer from text", QStringLiteral(" 0042"), field(6, num, QStringLiteral("%*.*d")), u'.', QStringLiteral("000042"), F::None},
        {"integer from whole real", 42.0, field(6, num, QStringLiteral("%*.*d")), u'.', QStringLiteral("000042"), F::None},
        {"negative integer loses a zero", qint64(-42), field(6, num, QStringLiteral("%*.*d")), u'.', QStringLiteral("-00042"), F::None},
        {"integer %-*d", qint64(7), field(4, num, QStringLiteral("%-*d")), u'.', QStringLiteral("7   "), F::None},
        {"integer %0*d", qint64(-7), field(4, num, QStringLiteral("%0*d")), u'.', QStringLiteral("-007"), F::None},
        {"decimal of an integer", qint64(3), field(6, dec, QStringLiteral("%.1f")), u',', QStringLiteral("0003,0"), F::None},
        {"decimal rounds to zero, no sign", -0.001, field(5, dec, QStringLiteral("%.2f")), u'.', QStringLiteral("00.00"), F::None},
        {"date only", QStringLiteral("2026-03-04"), field(10, dt, QStringLiteral("dd/mm/yyyy hh:nn")), u'.', QStringLiteral("04/03/2026"), F::None},
        {"date with literal letters", QStringLiteral("2026-03-04 05:06:07"), field(12, dt, QStringLiteral("D:dd H:hh")), u'.', QStringLiteral("D:04 H:05"), F::None},
        {"stored date with a bad time", QStringLiteral("2026-03-04 99:06:07"), field(8, dt, QStringLiteral("ddmmyyyy")), u'.', QStringLiteral("04032026"), F::None},
        {"mask width above the bound", qint64(1), field(6, num, QStringLiteral("%999999999d")), u'.', QString(), F::Format},
        {"text %s", QStringLiteral("AB"), field(5, txt, QStringLiteral("%s")), u'.', QStringLiteral("AB"), F::None},
        {"integer null is zero", QVariant(), field(3, num, QStringLiteral("%*.*d")), u'.', QStringLiteral("000"), F::None},
        {"integer factor", 1.25, field(6, num, QStringLiteral("%*.*d"), QStringLiteral("*"), 100.0), u'.', QStringLiteral("000125"), F::None},
        {"operation on text fails", QStringLiteral("ABC"), field(6, num, QStringLiteral("%*.*d"), QStringLiteral("*"), 100.0), u'.', QString(), F::Operation},
        {"integer of a fraction fails", 12.5, field(6, num, QStringLiteral("%*d")), u'.', QString(), F::Format},
        {"plus joins texts", QStringLiteral("AB"), field(6, num, QString(), QStringLiteral("+"), 7.0), u'.', QStringLiteral("AB7"), F::None},
        {"date pattern", QStringLiteral("2026-03-04 05:06:07"), field(14, dt, QStringLiteral("yyyymmddhhnnss")), u'.', QStringLiteral("20260304050607"), F::None},
        {"date read as d/m/y", QStringLiteral("04/03/2026"), field(10, dt, QStringLiteral("dd/mm/yyyy")), u'.', QStringLiteral("04/03/2026"), F::None},
        {"date not a date", QStringLiteral("xx"), field(10, dt, QStringLiteral("dd/mm/yyyy")), u'.', QString(), F::Format},
        {"null date is blanks", QVariant(), field(8, dt, QStringLiteral("ddmmyyyy")), u'.', QStringLiteral("        "), F::None},
        {"no mask keeps natural length", 3.5, field(8, dec, QString()), u',', QStringLiteral("3,5"), F::None},
        // Masks come from the database: anything beyond the known
        // conversions is refused, never passed on.
        {"unknown conversion", qint64(1), field(6, num, QStringLiteral("%n%d")), u'.', QString(), F::Format},
        {"missing argument", qint64(1), field(6, num, QStringLiteral("%d%d%d")), u'.', QString(), F::Format},
        {"text for %d", QStringLiteral("A"), field(6, txt, QStringLiteral("%*d")), u'.', QString(), F::Format},
    };
    for (const Case &c : cases) {
        // Failing cases expect an empty text along with the failure kind.
        const auto r = RecordFormat::renderField(c.value, c.field, c.separator);
        EXPECT_EQ(r.text, c.expected) << c.name;
        // Failure is an enum class, so both sides are compared as int.
        EXPECT_EQ(int(r.failure), int(c.failure)) << c.name;
        // The writers' compiled path appends the same text after what the
        // record holds so far.
        QString out = QStringLiteral("<");
        // On failure, append must leave out untouched, because failing cases expect out to stay as
        // the bare prefix.
        const auto failure = FieldPlan::append(FieldPlan::compile(c.field, 0), c.value, c.separator, out);
        EXPECT_EQ(out, QStringLiteral("<") + c.expected) << c.name << " (compiled)";
        EXPECT_EQ(int(failure), int(c.failure)) << c.name << " (compiled)";
    }
}

TEST(RecordFormat, FixedDataFillsItsWidth)
{
    // 0 fills the width with zeros and @ fills it with blanks, and longer data is cut. A pattern
    // shorter than the width repeats, with each @ as a blank, so A@B over five columns gives A BA
    // and a trailing blank.
    EXPECT_EQ(RecordFormat::renderFixed(QStringLiteral("0"), 4), QStringLiteral("0000"));
    EXPECT_EQ(RecordFormat::renderFixed(QStringLiteral("@"), 4), QStringLiteral("    "));
    EXPECT_EQ(RecordFormat::renderFixed(QStringLiteral("ABCDEF"), 4), QStringLiteral("ABCD"));
    EXPECT_EQ(RecordFormat::renderFixed(QStringLiteral("A@B"), 5), QStringLiteral("A BA "));
}

TEST(RecordFormat, CutsFieldsFromShortLines)
{
    // Start is 1-based, so column 3 of ABCDEFG with length 3 is CDE. A line that ends early yields
    // what remains, and one that ends before the start yields an empty string.
    EXPECT_EQ(RecordFormat::cutField(QStringLiteral("ABCDEFG"), 3, 3), QStringLiteral("CDE"));
    EXPECT_EQ(RecordFormat::cutField(QStringLiteral("ABCD"), 3, 5), QStringLiteral("CD"));
    EXPECT_EQ(RecordFormat::cutField(QStringLiteral("AB"), 3, 5), QString());
}

TEST(RecordFormat, IntegersAsPharmacyFilesWriteThem)
{
    // Leading blanks and zeros are accepted. Trailing blanks, a fraction or an empty string give
    // no value.
    EXPECT_EQ(RecordFormat::strictInteger(QStringLiteral("00010")).value_or(-1), 10);
    EXPECT_EQ(RecordFormat::strictInteger(QStringLiteral("  7")).value_or(-1), 7);
    EXPECT_FALSE(RecordFormat::strictInteger(QStringLiteral("12  ")));
    EXPECT_FALSE(RecordFormat::strictInteger(QStringLiteral("1.5")));
    EXPECT_FALSE(RecordFormat::strictInteger(QString()));
}

TEST(MaskFormatter, PrintfSubset)
{
    // %11.11d zero-fills 41 to eleven digits, and %% yields one percent sign. %*.*d takes width
    // and precision from the first two arguments, and with -42 the sign adds a seventh character,
    // whereas the record path for six columns gave -00042.
    EXPECT_EQ(MaskFormatter::printf(QStringLiteral("%11.11d"), {qint64(41)}).value_or(QStringLiteral("?")), QStringLiteral("00000000041"));
    EXPECT_EQ(MaskFormatter::printf(QStringLiteral("%10.2f"), {2.5}).value_or(QStringLiteral("?")), QStringLiteral("      2.50"));
    EXPECT_EQ(MaskFormatter::printf(QStringLiteral("[%s]%%"), {QStringLiteral("x")}).value_or(QStringLiteral("?")), QStringLiteral("[x]%"));
    EXPECT_EQ(MaskFormatter::printf(QStringLiteral("%*.*d"), {qint64(6), qint64(6), qint64(-42)}).value_or(QStringLiteral("?")), QStringLiteral("-000042"));
    // Widths past the bound, typed or given, render nothing.
    EXPECT_FALSE(MaskFormatter::printf(QStringLiteral("%4097d"), {qint64(1)}));
    EXPECT_FALSE(MaskFormatter::printf(QStringLiteral("%*d"), {qint64(5000000000), qint64(1)}));
    EXPECT_FALSE(MaskFormatter::printf(QStringLiteral("%*d"), {qint64(-4097), qint64(1)}));
    EXPECT_EQ(MaskFormatter::printf(QStringLiteral("%*d"), {qint64(4096), qint64(1)}).value_or(QString()).size(), 4096);
}
