#pragma once

#include <QLabel>

namespace vesk {

/// A one-line label whose text never widens its window: a text longer than
/// the room the layout gives is cut with "…" and shown whole in the tool
/// tip. Use it for texts that come from data (names, messages, totals'
/// captions that vary); fixed captions can stay plain labels.
///
/// `text()` is always the whole text. With Qt::ElideLeft the end of the
/// text stays in sight, which suits a text that grows at its end.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    /// Sets the text and whether the tool tip carries it (QLabel's own
    /// setText() leaves that to the moment the tool tip is asked for).
    void setText(const QString &text);
    void setElideMode(Qt::TextElideMode mode);
    Qt::TextElideMode elideMode() const { return m_mode; }
    /// The text as painted now.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void refreshToolTip();

    Qt::TextElideMode m_mode = Qt::ElideRight;
    QString m_ownToolTip;
    bool m_settingToolTip = false;
};

} // namespace vesk
