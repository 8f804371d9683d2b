/*
 * Builds the "Info" tool window and drives its walk through several messages. setMessages stores
 * the list and shows the first one, and the "<" and ">" buttons and the timer all go through
 * showMessage, which wraps the index around the list. On the first show after setMessages with
 * more than one message, showEvent starts the single-shot timer once, so the window moves to the
 * second message by itself. A double-click on the text closes the window.
 */
#include "UInfoDet.h"

#include "common/ui/WindowPlacement.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vesk {

TfrmInfoDet::TfrmInfoDet(QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmInfoDet"));
    setWindowTitle(QStringLiteral("Info"));
    resize(420, 300);
    auto *layout = new QVBoxLayout(this);
    auto *head = new QHBoxLayout;
    imgIcone = new QLabel(this);
    imgIcone->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    lblTitulo = new QLabel(this);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    QFont bold = lblTitulo->font();
    bold.setBold(true);
    lblTitulo->setFont(bold);
    lblTitulo->setWordWrap(true);
    head->addWidget(imgIcone);
    head->addWidget(lblTitulo, 1);
    layout->addLayout(head);
    memTexto = new QTextEdit(this);
    memTexto->setObjectName(QStringLiteral("memTexto"));
    memTexto->setReadOnly(true);
    // The filter is on the viewport, not on the QTextEdit, because the text area's mouse events
    // arrive at the viewport.
    memTexto->viewport()->installEventFilter(this);
    layout->addWidget(memTexto, 1);
    auto *nav = new QHBoxLayout;
    btnAnterior = new QToolButton(this);
    btnAnterior->setText(QStringLiteral("<"));
    btnProximo = new QToolButton(this);
    btnProximo->setText(QStringLiteral(">"));
    nav->addStretch();
    nav->addWidget(btnAnterior);
    nav->addWidget(btnProximo);
    layout->addLayout(nav);
    btnAnterior->hide();
    btnProximo->hide();
    connect(btnAnterior, &QToolButton::clicked, this, [this] { showMessage(m_current - 1); });
    connect(btnProximo, &QToolButton::clicked, this, [this] { showMessage(m_current + 1); });
    tmrProximo = new QTimer(this);
    tmrProximo->setObjectName(QStringLiteral("tmrProximo"));
    // Single-shot, so each showing advances at most one message instead of cycling through the
    // list.
    tmrProximo->setSingleShot(true);
    tmrProximo->setInterval(200);
    connect(tmrProximo, &QTimer::timeout, this, [this] { showMessage(m_current + 1); });
}

void TfrmInfoDet::showText(const QString &title, const QString &text)
{
    lblTitulo->setText(title);
    memTexto->setPlainText(text);
    // A text of 685 characters or more always has a scroll bar; a shorter one never does, even
    // when it overflows the box.
    memTexto->setVerticalScrollBarPolicy(text.size() >= ScrollFromLength ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TfrmInfoDet::setMessages(const std::vector<AdminMessage> &messages)
{
    m_messages = messages;
    m_advanced = false;
    const bool several = m_messages.size() > 1;
    btnAnterior->setVisible(several);
    btnProximo->setVisible(several);
    showMessage(0);
}

void TfrmInfoDet::showMessage(int index)
{
    // An empty list leaves both the text and m_current as they were.
    if (m_messages.empty())
        return;
    const int count = int(m_messages.size());
    // The double modulo wraps both ways: with 3 messages, "<" on the first gives index -1, and
    // ((-1 % 3) + 3) % 3 = 2, the last; ">" on the last gives 3, which wraps to 0.
    m_current = ((index % count) + count) % count;
    showText(m_messages[std::size_t(m_current)].title, m_messages[std::size_t(m_current)].text);
}

void TfrmInfoDet::showEvent(QShowEvent *event)
{
    // Only a show requested by the program places the window; a spontaneous show from the window
    // system, such as a restore, keeps it where it was.
    if (!event->spontaneous())
        WindowPlacement::place(this);
    QDialog::showEvent(event);
    if (m_messages.size() > 1 && !m_advanced) {
        m_advanced = true;
        tmrProximo->start();
    }
}

bool TfrmInfoDet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == memTexto->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        close();
        // Returning true consumes the double-click, so the text edit never receives it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace vesk
