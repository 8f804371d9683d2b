// vesk-screenshots-admin: shows the report, settings, users, cleaning,
// "Sobre", "Contatos" and information panel screens on an installation (a program folder with
// its database), and the layout-file library's "Compra por Arquivo" and
// "Exportação" as the main window opens them, and saves each as a PNG, for
// the documentation.
//   vesk-screenshots-admin PROGRAM_DIR OUT_DIR
#include "admin/UCadContro.h"
#include "admin/UCadUsuari.h"
#include "admin/UCompactaBD.h"
#include "admin/UContato.h"
#include "admin/ULimpaBase.h"
#include "admin/USobre.h"
#include "shell/UInfo.h"
#include "common/ui/MessageBoxInteraction.h"
#include "reports/UBaseRel.h"
#include "reports/UImpFaltas.h"
#include "reports/UImpPedido.h"
#include "reports/UImpPreNot.h"
#include "app/ExternalModules.h"
#include "app/UDmVesk.h"
#include "shell/UPrimeiraInicializacao.h"
#include "Pictures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

using namespace vesk;

namespace {

QString g_out;

using pictures::settle;

void save(QWidget *w, const QString &name)
{
    pictures::save(w, QDir(g_out).filePath(name + QStringLiteral(".png")));
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    if (argc < 3) {
        std::fprintf(stderr, "uso: vesk-screenshots-admin PASTA_DO_PROGRAMA PASTA_DE_SAIDA\n");
        return 2;
    }
    const QString programDir = QString::fromLocal8Bit(argv[1]);
    g_out = QString::fromLocal8Bit(argv[2]);
    QDir().mkpath(g_out);
    MessageBoxInteraction ui;
    TdmVesk dm(programDir, ui);
    if (!dm.isOpen())
        return 1;
    dm.global().UserId = 2;

    {
        TfrmImpPedido dialog(dm.connection(), dm.qryClient);
        dialog.showReport = [](TfrmBaseRel &) {};
        dialog.show();
        settle();
        dialog.cbxClient->setCurrentIndex(1);
        save(&dialog, QStringLiteral("frmImpPedido"));
    }
    {
        TfrmImpPreNot dialog(dm.connection(), dm.qryClient);
        save(&dialog, QStringLiteral("frmImpPreNot"));
    }
    {
        TfrmImpFaltas dialog(dm.connection(), dm.qryClient);
        save(&dialog, QStringLiteral("frmImpFaltas"));
    }
    {
        ReportRequest request;
        request.pageBreak = true;
        TfrmRelFaltas report(dm.connection(), request);
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog preview(&printer);
        preview.setWindowTitle(report.caption());
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&](QPrinter *p) { report.Print(*p); });
        preview.resize(1000, 860);
        save(&preview, QStringLiteral("frmRelFaltas-preview"));
    }
    {
        ReportRequest request;
        TfrmRelPedido report(dm.connection(), request);
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog preview(&printer);
        preview.setWindowTitle(report.caption());
        QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                         [&](QPrinter *p) { report.Print(*p); });
        preview.resize(1000, 860);
        save(&preview, QStringLiteral("frmRelPedido-preview"));
        report.ExportToPdf(QDir(g_out).filePath(QStringLiteral("frmRelPedido.pdf")));
    }
    {
        TfrmCadContro settings(dm, {});
        save(&settings, QStringLiteral("frmCadContro"));
        settings.pgeControle->setCurrentIndex(1);
        save(&settings, QStringLiteral("frmCadContro-lojas"));
    }
    {
        TfrmCadUsuari users(dm.connection(), 2);
        save(&users, QStringLiteral("frmCadUsuari"));
    }
    {
        TfrmLimpaBase cleaning(dm.connection(), false);
        cleaning.tmrFechar->setInterval(60000);
        cleaning.show();
        settle();
        cleaning.btnApagar->click();
        cleaning.tmrFechar->stop();
        save(&cleaning, QStringLiteral("frmLimpaBase"));
    }
    {
        TfrmCompactaBD wait;
        wait.setTitle(QStringLiteral("Aguarde preparando o sistema..."));
        wait.setStep(QStringLiteral("Aguarde, limpando base: Retornos"), false);
        save(&wait, QStringLiteral("frmCompactaBD"));
    }
    {
        TfrmSobre about(programDir, dm.config());
        save(&about, QStringLiteral("frmSobre"));
    }
    {
        // The information panel as the main window shows it, with the
        // database the installation uses at its foot.
        TfrmInfo info(dm);
        info.resize(1000, 560);
        save(&info, QStringLiteral("frmInfo"));
    }
    {
        // The first start of an installed program, in a person's data folder.
        TfrmPrimeiraInicializacao first(QStringLiteral("/home/farmacia/.local/share/Vesk"));
        save(&first, QStringLiteral("frmPrimeiraInicializacao"));
    }
    {
        TfrmContato contacts(programDir, ui);
        if (contacts.Load())
            save(&contacts, QStringLiteral("frmContato"));
    }
    // The library's screens are modal: a timer takes the picture once the
    // screen is up, then closes it.
    const auto libraryScreen = [&](const QVariantList &params, const QString &name,
                                   const std::function<void(QWidget *)> &prepare) {
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget *w = QApplication::activeModalWidget();
            if (!w)
                return;
            // A message before the screen (no layout of the kind, a folder
            // missing) is said and closed, so the run never waits on it.
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(name), qPrintable(box->text()));
                box->close();
                return;
            }
            poll.stop();
            settle();
            if (prepare)
                prepare(w);
            save(w, name);
            w->close();
        });
        poll.start();
        ExternalModules::ShowFrmLeiautex(programDir, &app, &dm.connection(), params);
    };
    libraryScreen({2, QStringLiteral("1"), QStringLiteral("0"), 0}, QStringLiteral("compra-por-arquivo"), {});
    // The returns of the last weeks, with none marked: "&Exportar" greyed.
    libraryScreen({2, QStringLiteral("2"), QStringLiteral("1"), 0}, QStringLiteral("exportacao-retornos"), [](QWidget *w) {
        // The library keeps its own copy of the date field's class: the
        // date is typed into the field's text, which is read when the
        // field is left, as a person does with Tab.
        auto *start = w->findChild<QWidget *>(QStringLiteral("dtpDataIni"));
        auto *text = start ? start->findChild<QLineEdit *>() : nullptr;
        auto *grid = w->findChild<QTableWidget *>(QStringLiteral("grdExpArq"));
        if (text && grid) {
            text->setFocus(Qt::TabFocusReason);
            settle();
            const QDate shown = QDate::fromString(text->text(), QStringLiteral("dd/MM/yyyy"));
            text->setText(shown.addDays(-45).toString(QStringLiteral("dd/MM/yyyy")));
            grid->setFocus(Qt::TabFocusReason);
            settle();
        }
        if (auto *all = w->findChild<QCheckBox *>(QStringLiteral("ckbTodos")); all && !all->isChecked())
            all->click();
        if (auto *all = w->findChild<QCheckBox *>(QStringLiteral("ckbTodos")))
            all->click();
        settle();
    });
    return 0;
}
