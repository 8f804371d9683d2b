#pragma once

#include "ActivityLog.h"

class QTextEdit;

namespace vesk::leiautex {

/// The activity log of a library screen: the messages pane (`redDescri`)
/// and the report pane (`redLogErr`). Each line scrolls its pane and lets
/// pending events through, so the screen repaints and its stop button can
/// be pressed during long runs.
class TLogPanes : public ActivityLog {
public:
    TLogPanes(QTextEdit *messages, QTextEdit *report);

    void write(const QString &text, Style style, Target target) override;
    void clear();
    bool reportEmpty() const;
    QStringList reportLines() const;

private:
    static void append(QTextEdit *pane, const QString &text, Style style);

    QTextEdit *m_messages;
    QTextEdit *m_report;
};

} // namespace vesk::leiautex
