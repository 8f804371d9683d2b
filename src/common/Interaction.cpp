#include "Interaction.h"

#include "Sql.h"

#include <QList>
#include <cstdio>
#include <stdexcept>

namespace vesk {

namespace {

struct HeldMessage {
    Interaction *target;
    bool isError;
    QString text;
    QString title;
};

QList<HeldMessage> &held()
{
    static thread_local QList<HeldMessage> messages;
    return messages;
}

void printLine(const char *kind, const QString &title, const QString &text)
{
    const QString line = title.isEmpty() ? text : title + QStringLiteral(": ") + text;
    std::fprintf(stderr, "%s: %s\n", kind, line.toLocal8Bit().constData());
}

} // namespace

Interaction::~Interaction()
{
    QList<HeldMessage> &messages = held();
    messages.removeIf([this](const HeldMessage &m) { return m.target == this; });
}

bool Interaction::holding()
{
    return Sql::writeTransactionsOpen() > 0;
}

void Interaction::releaseHeld()
{
    // A message shown here may itself lead to another transaction (and to
    // more held messages): each is taken off the list before it is shown.
    while (!holding() && !held().isEmpty()) {
        const HeldMessage m = held().takeFirst();
        if (m.isError)
            m.target->showError(m.text, m.title);
        else
            m.target->showWarning(m.text, m.title);
    }
}

void Interaction::warning(const QString &text, const QString &title)
{
    if (holding() && waitsForAPerson()) {
        held().append({this, false, text, title});
        return;
    }
    showWarning(text, title);
}

void Interaction::error(const QString &text, const QString &title)
{
    if (holding() && waitsForAPerson()) {
        held().append({this, true, text, title});
        return;
    }
    showError(text, title);
}

bool Interaction::question(const QString &text, bool defaultAnswer)
{
    if (holding()) {
        refusedInsideTransaction(text);
        throw std::logic_error("question asked inside a write transaction: " + text.toStdString());
    }
    return askQuestion(text, defaultAnswer);
}

void Interaction::progress(const QString &step, int done, int total)
{
    showProgress(step, done, total);
}

int Interaction::pick(const QString &title, const QStringList &options, int defaultIndex)
{
    if (holding()) {
        refusedInsideTransaction(title);
        throw std::logic_error("pick list shown inside a write transaction: " + title.toStdString());
    }
    return askPick(title, options, defaultIndex);
}

void HeadlessInteraction::showWarning(const QString &text, const QString &title)
{
    if (!quiet)
        printLine("aviso", title, text);
}

void HeadlessInteraction::showError(const QString &text, const QString &title)
{
    if (!quiet)
        printLine("erro", title, text);
}

bool HeadlessInteraction::askQuestion(const QString &, bool defaultAnswer)
{
    return defaultAnswer;
}

void HeadlessInteraction::showProgress(const QString &, int, int) {}

int HeadlessInteraction::askPick(const QString &, const QStringList &, int defaultIndex)
{
    return defaultIndex;
}

} // namespace vesk
