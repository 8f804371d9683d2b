// Qt's own texts and the formats of numbers and dates in Brazilian
// Portuguese, as the program installs them at start.
#include "common/Portuguese.h"

#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace vesk;

TEST(Portuguese, QtsButtonsSpeakPortugueseAndNumbersAndDatesHaveBrazilianForms)
{
    // installPortuguese must succeed before the texts change. The '&' is removed because buttons
    // may carry a mnemonic marker.
    ASSERT_TRUE(installPortuguese(*qApp));
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove(u'&'), "Sim");
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove(u'&'), "Não");
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text().remove(u'&'), "Cancelar");
    EXPECT_EQ(buttons.button(QDialogButtonBox::Save)->text().remove(u'&'), "Salvar");

    // A default QLocale: after installPortuguese it gives a decimal comma, a dot between
    // thousands, day/month/year dates and lower-case month names.
    const QLocale here;
    EXPECT_EQ(here.toString(9.47, 'f', 2), "9,47");
    EXPECT_EQ(here.toString(24105.09, 'f', 2), "24.105,09");
    EXPECT_EQ(here.toString(QDate(2026, 12, 13), QLocale::ShortFormat), "13/12/2026");
    EXPECT_EQ(here.monthName(12), "dezembro");
}
