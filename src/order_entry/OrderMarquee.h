#pragma once

#include "OrderEntryPresenter.h"
#include "common/ui/ElidedLabel.h"

class QTimer;

namespace vesk {

/// The marquee over the order screen: the current messages, one more
/// character every 100 ms. It scrolls inside the window's width (its newest
/// characters stay in sight; the text never sizes the window) and pauses
/// for 3 seconds while the mouse comes over it. Hidden without messages.
class OrderMarquee : public ElidedLabel {
    Q_OBJECT
public:
    explicit OrderMarquee(QWidget *parent = nullptr);

    /// The messages to scroll; with any, the marquee shows and starts.
    void setMessages(const QStringList &messages);
    /// One step of the scroll.
    void tick();
    /// The timer of the scroll ("TimerLet").
    QTimer *timer() const { return m_timer; }

protected:
    bool event(QEvent *event) override;

private:
    Marquee m_marquee;
    QTimer *m_timer = nullptr;
};

} // namespace vesk
