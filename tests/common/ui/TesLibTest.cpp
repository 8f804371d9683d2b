#include "common/ui/TesLib.h"
#include "common/ui/MessageBoxInteraction.h"
#include "common/ui/UAviso.h"
#include "common/ui/UProgres.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace vesk;

TEST(TesLib, QuotedTextDoublesEmbeddedQuotes)
{
    EXPECT_EQ(QuotedText("ABC"), "'ABC'");
    EXPECT_EQ(QuotedText("D'AVILA"), "'D''AVILA'");
    EXPECT_EQ(QuotedText(""), "''");
}

TEST(TesLib, MessageBoxesCutAbsurdlyLongTexts)
{
    EXPECT_EQ(BoxText("Pedido gravado."), "Pedido gravado.");
    const QString huge(50 * 1024 * 1024, u'x'); // a damaged setting of 50 MB
    const QString shown = BoxText(huge);
    EXPECT_LT(shown.size(), 2100);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("(texto cortado: 52428800 caracteres)")));
    QStringList many;
    for (int i = 0; i < 500; ++i)
        many << QString::number(i);
    EXPECT_EQ(BoxText(many.join(u'\n')).count(u'\n'), 30);
}

TEST(TesLib, WaitNoticeIsSizedByItsMessageAndGoesAway)
{
    EXPECT_EQ(WaitNoticeWidth("ABCDE"), 200);
    EXPECT_EQ(WaitNoticeWidth(QString(30, u'x')), 325);

    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    WaitNotice(&owner, "Aguarde", true);
    QWidget *notice = owner.findChild<QWidget *>("frmAviso");
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->width(), 200);
    EXPECT_EQ(notice->height(), 50);
    EXPECT_TRUE(notice->windowFlags() & Qt::WindowStaysOnTopHint);
    WaitNotice(&owner, QString(), false);
    EXPECT_EQ(owner.findChild<QWidget *>("frmAviso"), nullptr);
    WaitNotice(&owner, QString(), false); // nothing to hide: no error
    WaitNotice(nullptr, "x", true);       // no owner: only a beep
}

TEST(TesLib, ProgressIgnoresPositionsAboveTheMaximumAndCannotBeClosedByTheUser)
{
    TfrmProgres p;
    p.SetMin(0);
    p.SetMax(10000);
    p.SetPosition(3000);
    p.SetPosition(10001);
    EXPECT_EQ(p.ProgressBar->value(), 3000);
    EXPECT_EQ(p.size(), QSize(474, 80));
    p.Show();
    p.close(); // what Alt+F4 does
    EXPECT_TRUE(p.isVisible());
    p.Close();
    EXPECT_FALSE(p.isVisible());
}

TEST(TesLib, RunProgramSplitsWithoutAShellAndRefusesEmptyLines)
{
    EXPECT_FALSE(RunProgram("   "));
    QTemporaryDir dir;
    const QString marker = dir.filePath("feito; rm -rf x");
    // The whole quoted argument reaches the program: no shell sees the ';'.
    ASSERT_TRUE(RunProgram("/usr/bin/touch \"" + marker + "\""));
    for (int i = 0; i < 50 && !QFile::exists(marker); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_FALSE(RunProgram("/nao/existe/programa"));
}

TEST(TesLib, ListFilesAppendsMatchingNamesAndSortsWhenAsked)
{
    QTemporaryDir dir;
    for (const char *name : {"b.jpg", "a.jpg", "c.txt"}) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
    }
    QDir(dir.path()).mkdir("d.jpg");
    QStringList list{"z.jpg"};
    ListFiles(dir.path(), "*.jpg", list, true);
    EXPECT_EQ(list, QStringList({"a.jpg", "b.jpg", "z.jpg"}));
}

TEST(TesLib, SendMailHandsSubjectAndAttachmentToTheComposer)
{
    QString program;
    QStringList arguments;
    setMailLauncher([&](const QString &p, const QStringList &a) {
        program = p;
        arguments = a;
        return 0;
    });
    EXPECT_EQ(SendMail(QString(), QString(), "Pedido 123", nullptr, true, "/tmp/pedido.pdf", QString()), 0);
    EXPECT_EQ(program, "xdg-email");
    EXPECT_EQ(arguments, QStringList({"--subject", "Pedido 123", "--attach", "/tmp/pedido.pdf"}));
    setMailLauncher(nullptr);
}

TEST(TesLib, WarningsWindowListsTheLinesAndContinues)
{
    TfrmAviso aviso(nullptr, {"Produto 123 sem preço", "Loja 9 inativa"}, "Itens recusados");
    aviso.show();
    EXPECT_EQ(aviso.windowTitle(), "Avisos (frmAviso)");
    EXPECT_EQ(aviso.lblTitulo->text(), "Itens recusados");
    EXPECT_EQ(aviso.lblSombra->text(), "Itens recusados");
    EXPECT_TRUE(aviso.memAviso->isReadOnly());
    EXPECT_EQ(aviso.memAviso->toPlainText(), "Produto 123 sem preço\nLoja 9 inativa");
    EXPECT_EQ(aviso.btnContinua->text(), "&Continua");
    aviso.btnContinua->click();
    EXPECT_EQ(aviso.result(), QDialog::Accepted);
}

TEST(TesLib, EngineNoticesShowTheWholeListInTheNoticeWindow)
{
    // Far more than a message box shows (30 lines, 2,000 characters): the
    // notice window scrolls and keeps every line.
    QStringList lines{"Os produtos abaixo não puderam ser importados"};
    for (int i = 1; i <= 120; ++i)
        lines << QStringLiteral("Produto: %1 - PRODUTO DE TESTE NUMERO %1").arg(i, 6, 10, QChar(u'0'))
              << QStringLiteral("  Motivo: Produto bloqueado");
    QString shownTitle;
    QString shownText;
    QTimer::singleShot(0, [&] {
        auto *aviso = qobject_cast<TfrmAviso *>(QApplication::activeModalWidget());
        ASSERT_NE(aviso, nullptr);
        shownTitle = aviso->lblTitulo->text();
        shownText = aviso->memAviso->toPlainText();
        aviso->btnContinua->click();
    });
    MessageBoxInteraction ui;
    ui.notices("Faltas não importadas", lines);
    EXPECT_EQ(shownTitle, "Faltas não importadas");
    EXPECT_EQ(shownText, lines.join(u'\n'));
    EXPECT_TRUE(shownText.endsWith("Produto: 000120 - PRODUTO DE TESTE NUMERO 000120\n  Motivo: Produto bloqueado"));
}

TEST(TesLib, EngineProgressShowsTheProgressWindowUntilTheEnd)
{
    MessageBoxInteraction ui;
    auto progressWindow = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TfrmProgres *>(w); p && p->isVisible())
                return p;
        return static_cast<TfrmProgres *>(nullptr);
    };
    ui.progress("Enviando", 3000, 10000);
    TfrmProgres *p = progressWindow();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->lblProgres->text(), "Enviando");
    EXPECT_EQ(p->ProgressBar->value(), 3000);
    ui.progress("Enviando", 10000, 10000);
    EXPECT_EQ(progressWindow(), nullptr);
}
