#pragma once

#include "ActivityLog.h"

class QPushButton;
class QString;
class QTabWidget;
class QTextEdit;

namespace vesk::leiautex {

/// Adds the report tab of a library screen: the read-only report pane
/// (`redLogErr`) and its "Gravar relatório" button (`btnGraLog`), disabled
/// until there is a report to save.
void addReportTab(QTabWidget *pages, const QString &caption, QTextEdit *&report, QPushButton *&save);

/// The activity log of a library screen: the messages pane (`redDescri`)
/// and the report pane (`redLogErr`). Each line scrolls its pane and
/// repaints it at once, without entering the event loop: lines are written
/// while a file's transaction holds the write lock.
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
