// The shared date field: typed digits, the calendar, and what it says about
// a text that is not a date.
#include "common/Clock.h"
#include "common/ui/DateEdit.h"
#include "common/ui/UBase.h"
#include "support/ScriptedInteraction.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace vesk;

namespace {

// A screen with a date field and an edit after it, as the inquiries have.
struct DateScreen {
    TfrmBase form;
    DateEdit *date = nullptr;
    QLineEdit *next = nullptr;
    test::ScriptedInteraction ui;

    // Each screen starts with 05/01/2026 in the field, with focus on its text and all of it
    // selected, and warnings go to the scripted interaction.
    DateScreen()
    {
        form.setInteraction(&ui);
        auto *layout = new QVBoxLayout(form.pnlConteudo);
        date = new DateEdit(form.pnlConteudo);
        next = new QLineEdit(form.pnlConteudo);
        layout->addWidget(date);
        layout->addWidget(next);
        form.show();
        QApplication::setActiveWindow(&form);
        date->setDate(QDate(2026, 1, 5));
        date->lineEdit()->setFocus();
        date->lineEdit()->selectAll();
    }
    /// Types `text` over the field and presses Enter.
    void type(const QString &text)
    {
        date->lineEdit()->setFocus();
        date->lineEdit()->selectAll();
        // Delete clears the selection so the typed text replaces the whole field; typing "" leaves
        // it empty before Enter.
        QTest::keyClick(date->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(date->lineEdit(), text);
        QTest::keyClick(date->lineEdit(), Qt::Key_Return);
    }
};

} // namespace

// Each case uses a fresh screen. Enter must read the text, show it padded ("1/2/2026" becomes
// "01/02/2026"), emit dateChanged exactly once and warn nothing. Letters are refused as they are
// typed, so "13ab122026" reads as 13122026.
TEST(DateEdit, DigitsAreTakenAsTypedAndEnterReadsThem)
{
    struct Case {
        const char *typed;
        QDate expected;
        const char *shown;
    } cases[] = {
        {"13122026", QDate(2026, 12, 13), "13/12/2026"},
        {"13/12/2026", QDate(2026, 12, 13), "13/12/2026"},
        {"1/2/2026", QDate(2026, 2, 1), "01/02/2026"},
        {"13ab122026", QDate(2026, 12, 13), "13/12/2026"}, // letters never reach the field
    };
    for (const Case &c : cases) {
        DateScreen s;
        QSignalSpy changed(s.date, &DateEdit::dateChanged);
        s.type(QString::fromLatin1(c.typed));
        EXPECT_EQ(s.date->date(), c.expected) << c.typed;
        EXPECT_EQ(s.date->lineEdit()->text(), c.shown) << c.typed;
        EXPECT_EQ(changed.count(), 1) << c.typed;
        EXPECT_TRUE(s.ui.warnings.isEmpty()) << c.typed;
    }
}

// "32122026" gives one warning quoting the text. The date stays 05/01/2026, the text stays for
// correction, focus stays in the field and dateChanged is not emitted. Typing "31122026" then
// reads with no new warning.
TEST(DateEdit, ATextThatIsNotADateIsSaidAndKeptForCorrection)
{
    DateScreen s;
    QSignalSpy changed(s.date, &DateEdit::dateChanged);
    s.type("32122026");
    ASSERT_EQ(s.ui.warnings.size(), 1);
    EXPECT_TRUE(s.ui.warnings.first().startsWith("Data inválida: \"32122026\"")) << s.ui.warnings.first().toStdString();
    EXPECT_EQ(s.date->date(), QDate(2026, 1, 5));
    EXPECT_EQ(s.date->lineEdit()->text(), "32122026");
    EXPECT_EQ(QApplication::focusWidget(), s.date->lineEdit());
    EXPECT_EQ(changed.count(), 0);
    // Corrected, it reads.
    s.type("31122026");
    EXPECT_EQ(s.date->date(), QDate(2026, 12, 31));
    EXPECT_EQ(s.ui.warnings.size(), 1);

    // Empty: refused where a date is needed, no date where none is.
    s.type("");
    EXPECT_EQ(s.ui.warnings.size(), 2);
    EXPECT_EQ(s.date->date(), QDate(2026, 12, 31));
    s.date->setEmptyAllowed(true);
    s.type("01012026");
    s.type("");
    EXPECT_EQ(s.ui.warnings.size(), 2);
    EXPECT_FALSE(s.date->date().isValid());
}

TEST(DateEdit, TheCalendarOfAnEmptyFieldOpensAtTodayAndAChosenDayIsTheDate)
{
    // Fixes the current time at 13/12/2026 10:00 for this test, so the empty field's calendar
    // opens on that day.
    Clock::Fixed clock(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
    DateScreen s;
    s.date->setEmptyAllowed(true);
    s.date->clear();
    // Alt+Down opens the calendar.
    QTest::keyClick(s.date->lineEdit(), Qt::Key_Down, Qt::AltModifier);
    QCalendarWidget *calendar = s.date->calendar();
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->selectedDate(), QDate(2026, 12, 13));
    EXPECT_EQ(calendar->monthShown(), 12);
    EXPECT_EQ(calendar->yearShown(), 2026);
    QSignalSpy finished(s.date, &DateEdit::editingFinished);
    // Choosing a day sets the date and text, emits editingFinished once, and closes the calendar,
    // so calendar() then returns null.
    emit calendar->activated(QDate(2026, 12, 20));
    EXPECT_EQ(s.date->date(), QDate(2026, 12, 20));
    EXPECT_EQ(s.date->lineEdit()->text(), "20/12/2026");
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(s.date->calendar(), nullptr);

    // A field with a date opens at it.
    s.date->setDate(QDate(2025, 3, 7));
    s.date->showCalendar();
    ASSERT_NE(s.date->calendar(), nullptr);
    EXPECT_EQ(s.date->calendar()->selectedDate(), QDate(2025, 3, 7));
}
