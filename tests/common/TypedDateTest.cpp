#include "common/TypedDate.h"

#include <gtest/gtest.h>

using namespace vesk;

TEST(TypedDate, ReadsDigitsAsTypedWithOrWithoutSeparators)
{
    using S = TypedDate::State;
    struct Case {
        const char *typed;
        S state;
        QDate date;
    };
    const Case cases[] = {
        {"13/12/2026", S::Date, QDate(2026, 12, 13)},
        {"13122026", S::Date, QDate(2026, 12, 13)},     // no slashes at all
        {" 13/12/2026 ", S::Date, QDate(2026, 12, 13)}, // blanks around
        {"1/2/2026", S::Date, QDate(2026, 2, 1)},        // one-digit day and month between slashes
        {"01/02/26", S::Date, QDate(2026, 2, 1)},        // two-digit year: this century
        {"010226", S::Date, QDate(2026, 2, 1)},
        {"13.12.2026", S::Date, QDate(2026, 12, 13)},
        {"13-12-2026", S::Date, QDate(2026, 12, 13)},
        {"29/02/2028", S::Date, QDate(2028, 2, 29)},     // leap year
        {"", S::Empty, QDate()},
        {"   ", S::Empty, QDate()},
        {"29/02/2026", S::Unreadable, QDate()},          // not a leap year
        {"32122026", S::Unreadable, QDate()},
        {"13132026", S::Unreadable, QDate()},            // month 13
        {"00122026", S::Unreadable, QDate()},
        {"1312202", S::Unreadable, QDate()},             // seven digits
        {"131220261", S::Unreadable, QDate()},
        {"1322026", S::Unreadable, QDate()},             // day or month ambiguous without slashes
        {"13/12", S::Unreadable, QDate()},               // no year
        {"13/12/026", S::Unreadable, QDate()},
        {"01/01/0001", S::Unreadable, QDate()},          // before any date the system keeps
        {"13/12/2026x", S::Unreadable, QDate()},
        {"hoje", S::Unreadable, QDate()},
    };
    for (const Case &c : cases) {
        const TypedDate read = TypedDate::read(QString::fromUtf8(c.typed));
        EXPECT_EQ(read.state, c.state) << "typed \"" << c.typed << '"';
        EXPECT_EQ(read.date, c.date) << "typed \"" << c.typed << '"';
    }
    EXPECT_EQ(TypedDate::format(QDate(2026, 2, 1)), "01/02/2026");
    EXPECT_EQ(TypedDate::format(QDate()), "");
}
