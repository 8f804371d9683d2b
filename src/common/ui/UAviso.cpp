/*
 * Builds a read-only warning dialog inside the base screen's content panel: a bold title drawn
 * twice in one grid cell as a grey shadow under black text, a fixed-width text pane holding the
 * lines, and a default "&Continua" button that accepts. Each time the dialog is shown, it runs the
 * base screen's show handling, then comes to the front, takes activation and beeps.
 */
#include "UAviso.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vesk {

TfrmAviso::TfrmAviso(QWidget *owner, const QStringList &lines, const QString &title)
    : TfrmBase(owner)
{
    setObjectName(QStringLiteral("frmAviso"));
    // The window title is fixed; `title` only fills the two labels. TfrmBase::showEvent appends
    // the object name on first show, so the caption becomes "Avisos (frmAviso)".
    setWindowTitle(QStringLiteral("Avisos"));
    resize(560, 360);

    auto *layout = new QVBoxLayout(pnlConteudo);
    auto *titles = new QWidget(pnlConteudo);
    auto *stack = new QGridLayout(titles);
    stack->setContentsMargins(0, 0, 0, 0);
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setPointSize(titleFont.pointSize() + 4);
    lblSombra = new QLabel(title, titles);
    lblSombra->setObjectName(QStringLiteral("lblSombra"));
    lblSombra->setFont(titleFont);
    // Colours and offsets through the palette and margins: a style sheet
    // would give the shadow another font than the title it lies under.
    QPalette shadow = lblSombra->palette();
    shadow.setColor(QPalette::WindowText, Qt::gray);
    lblSombra->setPalette(shadow);
    // Left and top margins of 2 draw the shadow text 2 pixels right and down of the title. The
    // title's right and bottom margins of 2 give both labels the same size in the shared cell.
    lblSombra->setContentsMargins(2, 2, 0, 0);
    lblTitulo = new QLabel(title, titles);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->setFont(titleFont);
    QPalette black = lblTitulo->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    lblTitulo->setPalette(black);
    lblTitulo->setContentsMargins(0, 0, 2, 2);
    stack->addWidget(lblSombra, 0, 0);
    // Both labels sit in cell (0, 0). lblTitulo, created after lblSombra, is painted above it.
    stack->addWidget(lblTitulo, 0, 0);
    layout->addWidget(titles);

    memAviso = new QPlainTextEdit(pnlConteudo);
    memAviso->setObjectName(QStringLiteral("memAviso"));
    memAviso->setReadOnly(true);
    memAviso->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    QPalette pal = memAviso->palette();
    pal.setColor(QPalette::Base, QApplication::palette().color(QPalette::ToolTipBase));
    memAviso->setPalette(pal);
    // Each string becomes one line; an empty list leaves the pane empty.
    memAviso->setPlainText(lines.join(u'\n'));
    layout->addWidget(memAviso);

    btnContinua = new QPushButton(QStringLiteral("&Continua"), pnlConteudo);
    btnContinua->setObjectName(QStringLiteral("btnContinua"));
    btnContinua->setDefault(true);
    layout->addWidget(btnContinua, 0, Qt::AlignRight);
    // Accepting goes through TfrmBase::done, which returns at once from the unsaved-changes check
    // because no data is guarded here.
    connect(btnContinua, &QPushButton::clicked, this, &QDialog::accept);
}

void TfrmAviso::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // The base call runs first so the window is already placed before it is raised.
    raise();
    activateWindow();
    QApplication::beep();
}

} // namespace vesk
