#include "ScriptedInteraction.h"

namespace vesk::test {

void ScriptedInteraction::warning(const QString &text, const QString &)
{
    warnings << text;
}

void ScriptedInteraction::error(const QString &text, const QString &title)
{
    errors << text;
    errorTitles << title;
}

bool ScriptedInteraction::question(const QString &text, bool defaultAnswer)
{
    questions << text;
    return answers.isEmpty() ? defaultAnswer : answers.takeFirst();
}

void ScriptedInteraction::progress(const QString &, int, int) {}

int ScriptedInteraction::pick(const QString &, const QStringList &, int defaultIndex)
{
    return picks.isEmpty() ? defaultIndex : picks.takeFirst();
}

} // namespace vesk::test
