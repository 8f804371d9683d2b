#pragma once

#include "app/InfoNotices.h"

#include <QDialog>

#include <vector>

class QLabel;
class QTextEdit;
class QTimer;
class QToolButton;

namespace vesk {

/// "Info": a tip or the notices in full, in a small window beside the
/// information panel. For the order engine's messages (kind "4") it walks
/// them with "<" and ">" and moves on once by itself shortly after showing.
class TfrmInfoDet : public QDialog {
    Q_OBJECT
public:
    explicit TfrmInfoDet(QWidget *parent = nullptr);

    void showText(const QString &title, const QString &text);
    /// Several messages to walk; navigation shows only with more than one.
    void setMessages(const std::vector<AdminMessage> &messages);
    int currentMessage() const { return m_current; }

    /// Texts this long or longer get a vertical scroll bar.
    static constexpr int ScrollFromLength = 685;

    QLabel *lblTitulo = nullptr;
    QLabel *imgIcone = nullptr;
    QTextEdit *memTexto = nullptr;
    QToolButton *btnAnterior = nullptr;
    QToolButton *btnProximo = nullptr;
    /// The one move to the next message, 200 ms after showing.
    QTimer *tmrProximo = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void showMessage(int index);

    std::vector<AdminMessage> m_messages;
    int m_current = -1;
    bool m_advanced = false;
};

} // namespace vesk
