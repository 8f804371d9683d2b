/*
 * Drives an ElidedLabel from a Marquee. setMessages loads the messages and starts a 100 ms timer,
 * and each tick shows the Marquee's next text. A hover enter stretches the next tick to 3 s.
 */
#include "OrderMarquee.h"

#include <QEvent>
#include <QTimer>

namespace vesk {

OrderMarquee::OrderMarquee(QWidget *parent) : ElidedLabel(parent)
{
    setObjectName(QStringLiteral("pnlLetreiro"));
    setElideMode(Qt::ElideLeft);
    setStyleSheet(QStringLiteral("background-color: navy; color: white; font-weight: bold; padding: 2px;"));
    setFixedHeight(22);
    setAttribute(Qt::WA_Hover);
    hide();
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerLet"));
    m_timer->setInterval(100);
    connect(m_timer, &QTimer::timeout, this, &OrderMarquee::tick);
}

void OrderMarquee::setMessages(const QStringList &messages)
{
    m_marquee.setMessages(messages);
    if (!m_marquee.empty()) {
        show();
        m_timer->start();
    }
}

void OrderMarquee::tick()
{
    if (m_marquee.empty())
        return;
    // Resets the interval to 100 ms, so a 3 s hover pause lasts a single firing.
    m_timer->setInterval(100);
    setText(m_marquee.tick());
}

bool OrderMarquee::event(QEvent *event)
{
    // Only while the timer runs, so a hover never starts a stopped marquee.
    if (event->type() == QEvent::HoverEnter && m_timer->isActive())
        m_timer->start(3000);
    return ElidedLabel::event(event);
}

} // namespace vesk
