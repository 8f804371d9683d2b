#pragma once

#include "common/Interaction.h"

#include <QList>
#include <functional>
#include <QStringList>

namespace vesk::test {

/// Records what the engine told the user and answers questions from a
/// script (then with the default answer).
///
/// It also guards the rule that nothing reaches the person while a write
/// transaction is open: a question or pick asked inside one, or anything
/// shown while any SQLite connection of the thread is inside a transaction
/// (however it was opened), fails the running test.
class ScriptedInteraction : public Interaction {
public:
    QStringList warnings;
    QStringList errors;
    QStringList errorTitles;
    /// Titles of the lists shown in the notice window (their lines are also
    /// recorded as one warning).
    QStringList noticeTitles;
    QStringList questions;
    QList<bool> answers;   // consumed in order
    QList<int> picks;      // consumed in order
    /// Runs while a warning or error is "on screen": what another station
    /// does while the box is open.
    std::function<void(const QString &)> whileShown;
    /// Connections of this thread that stand for another station (a test's
    /// second "process"): their transactions are not this station's.
    QStringList otherStations;

protected:
    void showWarning(const QString &text, const QString &title) override;
    void showError(const QString &text, const QString &title) override;
    void showNotices(const QString &title, const QStringList &lines) override;
    bool askQuestion(const QString &text, bool defaultAnswer) override;
    void showProgress(const QString &step, int done, int total) override;
    int askPick(const QString &title, const QStringList &options, int defaultIndex) override;
    void refusedInsideTransaction(const QString &text) override;

private:
    void guard(const char *what, const QString &text) const;
};

/// Whether any open SQLite connection of this thread is inside a
/// transaction, as SQLite itself sees it.
bool anyConnectionInTransaction(const QStringList &except = {});

} // namespace vesk::test
