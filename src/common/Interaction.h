#pragma once

#include <QString>
#include <QStringList>

namespace vesk {

/// The one way engine code speaks to the person at the desk.
///
/// Screens implement it with message boxes, tests script the answers, and a
/// run without screens (vesk-batch, automatic runs) takes every default.
/// Engine code never opens a window itself.
class Interaction {
public:
    virtual ~Interaction() = default;

    /// Title "Atenção".
    virtual void warning(const QString &text, const QString &title = QString()) = 0;
    /// Title "Erro".
    virtual void error(const QString &text, const QString &title = QString()) = 0;
    /// Title "Confirmação", Yes/No. Returns the answer; without a person the
    /// default answer is taken.
    virtual bool question(const QString &text, bool defaultAnswer) = 0;
    /// Long operations report where they are; `total` 0 means unknown.
    /// `done` reaching a positive `total` ends the progress display.
    virtual void progress(const QString &step, int done, int total) = 0;
    /// A choice from a list; returns the chosen index, or -1 when cancelled.
    /// Without a person the default index is taken.
    virtual int pick(const QString &title, const QStringList &options, int defaultIndex) = 0;
};

/// Takes every default and writes warnings and errors to standard error.
/// Used where no screen exists.
class HeadlessInteraction : public Interaction {
public:
    void warning(const QString &text, const QString &title = QString()) override;
    void error(const QString &text, const QString &title = QString()) override;
    bool question(const QString &text, bool defaultAnswer) override;
    void progress(const QString &step, int done, int total) override;
    int pick(const QString &title, const QStringList &options, int defaultIndex) override;

    bool quiet = false;
};

} // namespace vesk
