#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vesk::leiautex {

/// The running account every layout-file run writes: a messages pane and a
/// report pane, three line styles. Screens show it in two rich-text panes;
/// runs without a screen print it or keep it.
class ActivityLog {
public:
    enum Style { Notice, Error, Detail };
    enum Target { Messages, Report, Both };

    virtual ~ActivityLog() = default;
    virtual void write(const QString &text, Style style, Target target) = 0;

    void notice(const QString &text, Target target = Messages) { line(text, Notice, target); }
    void error(const QString &text, Target target = Messages) { line(text, Error, target); }
    void detail(const QString &text, Target target = Messages) { line(text, Detail, target); }
    void blank(Target target = Messages) { line(QString(), Detail, target); }

    /// Run before each line of the helpers above: a run that holds back
    /// work whose account belongs before the next line settles it there.
    std::function<void()> beforeLine;

private:
    void line(const QString &text, Style style, Target target)
    {
        if (beforeLine)
            beforeLine();
        write(text, style, target);
    }
};

/// Keeps every line in memory: the report of a run without a screen, and
/// what tests read back.
class MemoryLog : public ActivityLog {
public:
    void write(const QString &text, Style style, Target target) override;

    QStringList messages;
    QStringList report;
    QStringList errors;   // lines written in the error style, any pane
    bool echo = false;    // also print each messages line on standard output
};

} // namespace vesk::leiautex
