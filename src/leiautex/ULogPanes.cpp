/*
 * Builds the report tab of a library screen and writes its activity log into two text panes.
 * `write` sends a line to the messages pane, the report pane or both, depending on the target.
 * `append` formats the line by style, adds it at the end and scrolls to the bottom. The panes that
 * were touched are then repainted directly. `clear` empties both panes, while `reportEmpty` and
 * `reportLines` read only the report pane.
 */
#include "ULogPanes.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace vesk::leiautex {

// The caller's pointers are filled through the references. The pane and the button are children of
// the new page, which the tab widget takes over. The button starts disabled.
void addReportTab(QTabWidget *pages, const QString &caption, QTextEdit *&report, QPushButton *&save)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    report = new QTextEdit(page);
    report->setObjectName(QStringLiteral("redLogErr"));
    report->setReadOnly(true);
    layout->addWidget(report);
    save = new QPushButton(QStringLiteral("Gravar relatório"), page);
    save->setObjectName(QStringLiteral("btnGraLog"));
    save->setEnabled(false);
    layout->addWidget(save, 0, Qt::AlignRight);
    pages->addTab(page, caption);
}

TLogPanes::TLogPanes(QTextEdit *messages, QTextEdit *report) : m_messages(messages), m_report(report) {}

void TLogPanes::append(QTextEdit *pane, const QString &text, Style style)
{
    QTextCharFormat fmt;
    // Detail lines are black, normal weight, 10-point monospace. Every other style is bold
    // 11-point sans-serif: red for Error, dark blue otherwise.
    if (style == Detail) {
        fmt.setFontFamilies({QStringLiteral("Courier New"), QStringLiteral("monospace")});
        fmt.setFontPointSize(10);
        fmt.setForeground(Qt::black);
        fmt.setFontWeight(QFont::Normal);
    } else {
        fmt.setFontFamilies({QStringLiteral("Tahoma"), QStringLiteral("sans-serif")});
        fmt.setFontPointSize(11);
        fmt.setForeground(style == Error ? QColor(Qt::red) : QColor(0, 0, 128));
        fmt.setFontWeight(QFont::Bold);
    }
    QTextCursor c(pane->document());
    c.movePosition(QTextCursor::End);
    // A new block is started only when the pane already holds text, so the first line does not sit
    // below an empty paragraph.
    if (!pane->document()->isEmpty())
        c.insertBlock();
    c.insertText(text, fmt);
    pane->verticalScrollBar()->setValue(pane->verticalScrollBar()->maximum());
}

void TLogPanes::write(const QString &text, Style style, Target target)
{
    // Report goes only to the report pane and Messages only to the messages pane; any other target
    // writes to both.
    if (target != Report)
        append(m_messages, text, style);
    if (target != Messages)
        append(m_report, text, style);
    // The panes are painted, the event loop is not entered: a line is
    // written while the file's transaction holds the write lock, and no
    // timer (the main window's delayed send, the information panel) or
    // click may run inside it.
    if (target != Report)
        m_messages->viewport()->repaint();
    if (target != Messages)
        m_report->viewport()->repaint();
}

void TLogPanes::clear()
{
    m_messages->clear();
    m_report->clear();
}

bool TLogPanes::reportEmpty() const
{
    return m_report->document()->isEmpty();
}

QStringList TLogPanes::reportLines() const
{
    // Each block becomes one entry, so an empty report gives a list with one empty string.
    return m_report->toPlainText().split(u'\n');
}

} // namespace vesk::leiautex
