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

// The person first types a server address holding the password, then
// points at a file that is no database (each refused with its reason, and
// asked again), then creates an empty installation; the next start asks
// nothing.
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
            d.rbServidor->setChecked(true);
            EXPECT_FALSE(d.btnContinuar->isEnabled()); // no address typed yet
            d.edtServidor->setText("postgresql://farmacia:segredo@servidor/vesk");
            EXPECT_TRUE(d.btnContinuar->isEnabled());
            EXPECT_EQ(d.choice(), FirstStart::Choice::Server);
        } else if (shown == 2) {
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
    EXPECT_EQ(shown, 3);
    ASSERT_EQ(ui.errors.size(), 2);
    EXPECT_TRUE(ui.errors[0].contains("A senha do banco de dados não vai no endereço")) << ui.errors[0].toStdString();
    EXPECT_FALSE(ui.errors[0].contains("segredo"));
    EXPECT_TRUE(ui.errors[1].contains("não é um banco de dados do Vesk")) << ui.errors[1].toStdString();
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
