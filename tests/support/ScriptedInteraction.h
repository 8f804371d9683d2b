#pragma once

#include "common/Interaction.h"

#include <QList>
#include <QStringList>

namespace vesk::test {

/// Records what the engine told the user and answers questions from a
/// script (then with the default answer).
class ScriptedInteraction : public Interaction {
public:
    void warning(const QString &text, const QString &title = QString()) override;
    void error(const QString &text, const QString &title = QString()) override;
    bool question(const QString &text, bool defaultAnswer) override;
    void progress(const QString &step, int done, int total) override;
    int pick(const QString &title, const QStringList &options, int defaultIndex) override;

    QStringList warnings;
    QStringList errors;
    QStringList errorTitles;
    QStringList questions;
    QList<bool> answers;   // consumed in order
    QList<int> picks;      // consumed in order
};

} // namespace vesk::test
