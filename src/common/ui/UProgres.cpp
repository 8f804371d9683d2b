#include "UProgres.h"

#include "WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

namespace vesk {

TfrmProgres::TfrmProgres(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmProgres"));
    setFixedSize(474, 80);
    auto *layout = new QVBoxLayout(this);
    lblProgres = new QLabel(this);
    lblProgres->setObjectName(QStringLiteral("lblProgres"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setTextVisible(false);
    layout->addWidget(lblProgres);
    layout->addWidget(ProgressBar);
}

// Progress is painted, never pumped: a long run may hold a write
// transaction, and processing events there would let timers (the delayed
// send, the information panel) and clicks run in the middle of it.
void TfrmProgres::SetText(const QString &text)
{
    lblProgres->setText(text);
    repaint();
}

void TfrmProgres::SetMax(int value)
{
    ProgressBar->setMaximum(value);
}

void TfrmProgres::SetMin(int value)
{
    ProgressBar->setMinimum(value);
}

void TfrmProgres::SetPosition(int value)
{
    if (value > ProgressBar->maximum())
        return;
    ProgressBar->setValue(value);
    repaint();
}

void TfrmProgres::Show()
{
    centreOnMainWindow();
    show();
    raise();
    repaint();
}

void TfrmProgres::Close()
{
    m_closing = true;
    close();
}

void TfrmProgres::centreOnMainWindow()
{
    QWidget *anchor = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    QRect area = anchor ? anchor->frameGeometry() : QRect();
    const QRect screenArea = WindowPlacement::screenArea(anchor ? anchor : this);
    if (area.isEmpty())
        area = screenArea;
    move(WindowPlacement::centredOn(size(), area, screenArea).topLeft());
}

void TfrmProgres::closeEvent(QCloseEvent *event)
{
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

void TfrmProgres::keyPressEvent(QKeyEvent *event)
{
    // No key closes the window: Escape would reject a dialog.
    event->accept();
}

} // namespace vesk
