#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace vesk {

/// The program's progress window: borderless, 474 × 80, always on top,
/// centred on the main window, a text and a bar. Each change lets pending
/// window messages run so the screens stay painted during long work. The
/// user cannot close it (Alt+F4 is swallowed); the code that showed it
/// closes it with Close().
class TfrmProgres : public QDialog {
    Q_OBJECT
public:
    explicit TfrmProgres(QWidget *parent = nullptr);

    void SetText(const QString &text);
    void SetMax(int value);
    void SetMin(int value);
    /// A value above the maximum is ignored.
    void SetPosition(int value);
    void Show();
    void Close();

    QLabel *lblProgres = nullptr;
    QProgressBar *ProgressBar = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void centreOnMainWindow();
    bool m_closing = false;
};

} // namespace vesk
