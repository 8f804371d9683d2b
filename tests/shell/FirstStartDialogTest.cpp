#include "shell/UPrimeiraInicializacao.h"
#include "support/ScriptedInteraction.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vesk;

// The person first points at a file that is no database (told why, asked
// again), then creates an empty installation; the next start asks nothing.
TEST(FirstStartDialog, AsksAgainAfterAFailedChoiceUntilTheInstallationHasADatabase)
{
    QTemporaryDir tmp;
    const QString home = tmp.path() + "/Vesk";
    const QString notADatabase = tmp.path() + "/planilha.db";
    {
        QFile f(notADatabase);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("texto");
    }
    test::ScriptedInteraction ui;
    int shown = 0;
    const bool done = RunFirstStart(home, ui, [&](TfrmPrimeiraInicializacao &d) {
        ++shown;
        EXPECT_TRUE(d.lblPasta->text().contains(QDir::toNativeSeparators(home)));
        if (shown == 1) {
            d.rbExistente->setChecked(true);
            EXPECT_FALSE(d.btnContinuar->isEnabled()); // no file named yet
            d.edtArquivo->setText(notADatabase);
            EXPECT_TRUE(d.btnContinuar->isEnabled());
            EXPECT_EQ(d.choice(), FirstStart::Choice::Existing);
        } else {
            EXPECT_EQ(d.choice(), FirstStart::Choice::Empty); // the default
        }
        return true;
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].contains("não é um banco de dados do Vesk")) << ui.errors[0].toStdString();
    EXPECT_TRUE(QFile::exists(home + "/VeskData.db"));
    EXPECT_FALSE(QFile::exists(home + "/ConfDb.ini"));

    EXPECT_TRUE(RunFirstStart(home, ui, [&](TfrmPrimeiraInicializacao &) {
        ADD_FAILURE() << "asked again";
        return false;
    }));
}

TEST(FirstStartDialog, LeavingCreatesNothing)
{
    QTemporaryDir tmp;
    const QString home = tmp.path() + "/Vesk";
    test::ScriptedInteraction ui;
    EXPECT_FALSE(RunFirstStart(home, ui, [](TfrmPrimeiraInicializacao &) { return false; }));
    EXPECT_FALSE(QFile::exists(home + "/VeskData.db"));
    EXPECT_TRUE(ui.errors.isEmpty());
}
