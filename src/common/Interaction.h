#pragma once

#include <QString>
#include <QStringList>

namespace vesk {

/// The one way engine code speaks to the person at the desk.
///
/// Screens implement it with message boxes, tests script the answers, and a
/// run without screens (vesk-batch, automatic runs) takes every default.
/// Engine code never opens a window itself.
///
/// Nothing is shown while a write transaction is open on this thread: a box
/// would keep the database locked for every other station as long as it
/// stays open, and its event loop would run timers and clicks inside the
/// transaction. Warnings and errors given then are held and shown, in
/// order, as soon as the outermost transaction commits or rolls back.
/// Questions and pick lists need their answer at once, so they must be
/// asked before the transaction begins: asking one inside is a programming
/// error and throws `std::logic_error`.
class Interaction {
public:
    Interaction() = default;
    Interaction(const Interaction &) = delete;
    Interaction &operator=(const Interaction &) = delete;
    virtual ~Interaction();

    /// Title "Atenção".
    void warning(const QString &text, const QString &title = QString());
    /// Title "Erro".
    void error(const QString &text, const QString &title = QString());
    /// Title "Confirmação", Yes/No. Returns the answer; without a person the
    /// default answer is taken.
    bool question(const QString &text, bool defaultAnswer);
    /// A list of lines the person reads in full and dismisses (the notice
    /// window "Avisos" with `title` above the lines). Held like a warning
    /// while a transaction is open.
    void notices(const QString &title, const QStringList &lines);
    /// Long operations report where they are; `total` 0 means unknown.
    /// `done` reaching a positive `total` ends the progress display.
    /// Progress only repaints, so it is given inside transactions too.
    void progress(const QString &step, int done, int total);
    /// A choice from a list; returns the chosen index, or -1 when cancelled.
    /// Without a person the default index is taken.
    int pick(const QString &title, const QStringList &options, int defaultIndex);

    /// Whether messages are held now (a write transaction is open on this
    /// thread).
    static bool holding();
    /// Shows what was held, in the order it was given. Called when the
    /// outermost transaction of the thread ends.
    static void releaseHeld();

protected:
    virtual void showWarning(const QString &text, const QString &title) = 0;
    virtual void showError(const QString &text, const QString &title) = 0;
    /// Unless overridden, the lines are one warning under the title.
    virtual void showNotices(const QString &title, const QStringList &lines);
    virtual bool askQuestion(const QString &text, bool defaultAnswer) = 0;
    virtual void showProgress(const QString &step, int done, int total) = 0;
    virtual int askPick(const QString &title, const QStringList &options, int defaultIndex) = 0;
    /// Called before a question or pick asked inside a transaction is
    /// refused; tests use it to fail loudly even where the caller catches.
    virtual void refusedInsideTransaction(const QString &) {}
    /// Whether what is shown waits for a person. Messages that only go to a
    /// stream or a record need not wait for the transaction's end.
    virtual bool waitsForAPerson() const { return true; }
};

/// Takes every default and writes warnings and errors to standard error.
/// Used where no screen exists.
class HeadlessInteraction : public Interaction {
public:
    bool quiet = false;

protected:
    bool waitsForAPerson() const override { return false; }
    void showWarning(const QString &text, const QString &title) override;
    void showError(const QString &text, const QString &title) override;
    bool askQuestion(const QString &text, bool defaultAnswer) override;
    void showProgress(const QString &step, int done, int total) override;
    int askPick(const QString &title, const QStringList &options, int defaultIndex) override;
};

} // namespace vesk
