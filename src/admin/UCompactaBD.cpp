/*
 * Builds the borderless white wait window and updates its two labels as maintenance reports
 * progress. setTitle changes the heading and shows the window the first time it is called. setStep
 * changes the step line, in green when done is true. Each update is painted at once with repaint.
 */
#include "UCompactaBD.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace vesk {

TfrmCompactaBD::TfrmCompactaBD(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmCompactaBD"));
    setWindowTitle(QStringLiteral("Aguarde...."));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setFixedSize(420, 190);
    auto *layout = new QVBoxLayout(this);
    auto *picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_DriveHDIcon).pixmap(48, 48));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture);
    label1 = new QLabel(QStringLiteral("Aguarde preparando o sistema..."), this);
    label1->setObjectName(QStringLiteral("label1"));
    label1->setAlignment(Qt::AlignCenter);
    QFont bold = label1->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    label1->setFont(bold);
    layout->addWidget(label1);
    lblLimpeza = new QLabel(this);
    lblLimpeza->setObjectName(QStringLiteral("lblLimpeza"));
    lblLimpeza->setAlignment(Qt::AlignCenter);
    lblLimpeza->setWordWrap(true);
    layout->addWidget(lblLimpeza);
    // Centred on the primary screen using the fixed size set above, before the window is shown.
    if (const QScreen *screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmCompactaBD::setTitle(const QString &text)
{
    label1->setText(text);
    if (!isVisible()) {
        show();
        // Let the window appear once; nothing is being written yet, and no
        // input is taken.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    paintNow();
}

void TfrmCompactaBD::setStep(const QString &text, bool done)
{
    // An empty style sheet returns a step not yet done to the default colour.
    lblLimpeza->setStyleSheet(done ? QStringLiteral("color: green;") : QString());
    lblLimpeza->setText(text);
    paintNow();
}

// repaint draws immediately; without it, nothing would show while the caller keeps the event loop
// from running.
void TfrmCompactaBD::paintNow()
{
    // Painted at once, without running the event loop.
    if (isVisible())
        repaint();
}

} // namespace vesk
