#include "common/Clock.h"

#include <QObject>
#include <gtest/gtest.h>

using namespace vesk;

TEST(Clock, ALibraryRunsOnTheMomentTheProgramLentForOneCallOnly)
{
    const QDateTime lent(QDate(2026, 3, 10), QTime(9, 0));
    QObject application;
    {
        const Clock::Fixed held(lent);
        Clock::lendTo(&application);
    }
    {
        const Clock::Borrowed call(&application);
        EXPECT_GE(Clock::now(), lent);
        EXPECT_LT(Clock::now(), lent.addSecs(60));
    }
    // Back on the system's time once the call ends, and a later call that
    // lends nothing does not find the old moment.
    EXPECT_GT(qAbs(Clock::now().secsTo(lent)), 60);
    const Clock::Borrowed nothingLent(&application);
    EXPECT_GT(qAbs(Clock::now().secsTo(lent)), 60);
}
