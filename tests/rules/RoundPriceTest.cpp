#include "rules/RoundPrice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vesk;

namespace {

struct RoundCase {
    double value;
    int d1;
    int d2;
    double expected;
};

} // namespace

TEST(RoundPrice, CutsThenRoundsHalfToEven)
{
    const RoundCase cases[] = {
        {2.125, 4, 2, 2.12},
        {2.375, 4, 2, 2.38},
        {2.12501, 4, 2, 2.12},   // cut to 2.125 first
        {-2.125, 4, 2, -2.12},
        {-2.375, 4, 2, -2.38},
        // Decimal ties that binary doubles store just below or above.
        {1.035, 4, 2, 1.04},
        {0.545, 4, 2, 0.54},
        {1.015, 4, 2, 1.02},
        {1.025, 4, 2, 1.02},
        {0.1 + 0.2, 4, 2, 0.30},
        {1.0349, 4, 2, 1.03},
        {1.03499, 4, 2, 1.03},   // the cut drops the last 9 before rounding
        {10.00009, 4, 4, 10.0},
        {33.3333333333, 9, 2, 33.33},
        {12.4999999999999982, 9, 2, 12.5},
        {7.0, 3, 2, 7.0},
        {0.0, 4, 2, 0.0},
        {1234567.895, 4, 2, 1234567.90},
    };
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(RoundPrice(c.value, c.d1, c.d2), c.expected)
            << c.value << " (" << c.d1 << "," << c.d2 << ")";
}

TEST(RoundPrice, NinetyNineLeavesAnyValueAlone)
{
    for (double v : {2.12501, -7.777777, 1e300, 0.1 + 0.2})
        EXPECT_EQ(RoundPrice(v, 99, 99), v);
    EXPECT_TRUE(std::isnan(RoundPrice(std::numeric_limits<double>::quiet_NaN(), 4, 2)));
    EXPECT_TRUE(std::isinf(RoundPrice(std::numeric_limits<double>::infinity(), 4, 2)));
    // Beyond 64-bit integers: still finite and rounded.
    EXPECT_DOUBLE_EQ(RoundPrice(1e17, 4, 2), 1e17);
}

// Money is compared and stored in cents by the rule prices are rounded
// with: half away from zero would make 0.125 13 cents here and 12 there.
TEST(Cents, TiesGoToTheEvenCentAsPricesDo)
{
    struct CentsCase {
        double value;
        qint64 cents;
    };
    const CentsCase cases[] = {
        {0.125, 12},            // a tie, exact in binary: even cent
        {0.135, 14},            // a tie stored just below 0.135: still the tie
        {2.675, 268},           // stored as 2.67499999...: the decimal tie
        {1.005, 100},           // stored as 1.00499999...: even cent
        {-0.125, -12},
        {-0.005, 0},            // a balance of half a cent short is no cent short
        {0.12501, 12},          // cut to four decimals before rounding
        {0.1 + 0.2, 30},
        {99.99999999999, 10000},
        {1234567.895, 123456790},
        {0.0, 0},
    };
    for (const CentsCase &c : cases) {
        EXPECT_EQ(Cents(c.value), c.cents) << c.value;
        EXPECT_EQ(RoundToCent(c.value), RoundPrice(c.value, 4, 2)) << c.value;
        EXPECT_EQ(Cents(c.value), qint64(std::llround(RoundToCent(c.value) * 100))) << c.value;
    }
    EXPECT_EQ(Cents(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(Cents(std::numeric_limits<double>::infinity()), 0);
}

TEST(ListItem, TakesTheNthElementOrNothing)
{
    EXPECT_EQ(ListItem("A;C;S", 1), "A");
    EXPECT_EQ(ListItem("A;C;S", 3), "S");
    EXPECT_EQ(ListItem("A;C;S", 4), "");
    EXPECT_EQ(ListItem("A;C;S", 0), "");
    EXPECT_EQ(ListItem("A;C;S", -1), "");
    EXPECT_EQ(ListItem("5;10;", 3), "");
    EXPECT_EQ(ListItem("5;;7", 2), "");
    EXPECT_EQ(ListItem("", 1), "");
    EXPECT_EQ(ListItem("12,50", 1), "12,50");
}

TEST(ListNumber, ReadsCommaDecimalsAndRefusesNonNumbers)
{
    bool ok = false;
    EXPECT_DOUBLE_EQ(ListNumber(u"12,50", &ok), 12.5);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(ListNumber(u"1.234,56", &ok), 1234.56);
    EXPECT_DOUBLE_EQ(ListNumber(u"", &ok), 0.0);
    EXPECT_TRUE(ok);
    EXPECT_DOUBLE_EQ(ListNumber(u" -3,5 ", &ok), -3.5);
    EXPECT_TRUE(ok);
    for (const QString bad : {"inf", "nan", "1e400", "abc", "1,2,3", "+", "1 2", ".", "..."}) {
        EXPECT_DOUBLE_EQ(ListNumber(bad, &ok), 0.0) << bad.toStdString();
        EXPECT_FALSE(ok) << bad.toStdString();
    }
}
