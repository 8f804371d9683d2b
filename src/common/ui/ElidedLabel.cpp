/*
 * A QLabel that draws its plain text on one line, cut with an ellipsis to fit its width. While
 * isElided() reports the text cut, the full text becomes the tooltip. A tooltip set from outside
 * is remembered in m_ownToolTip and put back once the text fits again.
 */
#include "ElidedLabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace vesk {

ElidedLabel::ElidedLabel(QWidget *parent) : ElidedLabel(QString(), parent) {}

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void ElidedLabel::setText(const QString &text)
{
    QLabel::setText(text);
    refreshToolTip();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    m_mode = mode;
    update();
    refreshToolTip();
}

QString ElidedLabel::shownText() const
{
    // The usable width is the contents width minus the margin on both sides, never below zero.
    const int room = contentsRect().width() - 2 * margin();
    return fontMetrics().elidedText(text(), m_mode, qMax(0, room));
}

QSize ElidedLabel::minimumSizeHint() const
{
    // As narrow as the layout needs; only the height is the text's.
    return QSize(0, QLabel::minimumSizeHint().height());
}

QSize ElidedLabel::sizeHint() const
{
    return QLabel::sizeHint();
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawFrame(&painter);
    // Uses the same reduced rectangle as shownText, so the painted text matches what isElided
    // compares.
    QRect r = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    QStyleOption option;
    option.initFrom(this);
    style()->drawItemText(&painter, r, int(QStyle::visualAlignment(layoutDirection(), alignment())), palette(),
                          isEnabled(), fontMetrics().elidedText(text(), m_mode, qMax(0, r.width())), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    refreshToolTip();
}

bool ElidedLabel::event(QEvent *event)
{
    // Only tooltips set from outside are remembered; those set by refreshToolTip are skipped
    // through m_settingToolTip.
    if (event->type() == QEvent::ToolTipChange && !m_settingToolTip)
        m_ownToolTip = toolTip();
    // Brought up to date just before QLabel shows the tooltip.
    if (event->type() == QEvent::ToolTip)
        refreshToolTip();
    const bool handled = QLabel::event(event);
    // Rechecked after the base class applies the new font or style, since the text width depends
    // on them.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refreshToolTip();
    return handled;
}

void ElidedLabel::refreshToolTip()
{
    const QString wanted = isElided() ? text() : m_ownToolTip;
    // Returning early avoids a redundant setToolTip and the ToolTipChange event it would send.
    if (toolTip() == wanted)
        return;
    m_settingToolTip = true;
    setToolTip(wanted);
    m_settingToolTip = false;
}

} // namespace vesk
