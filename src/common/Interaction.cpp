/*
 * Sends the engine's messages to a subclass's show and ask methods, holding warnings, errors and
 * notices given while a write transaction is open on the thread. Held messages sit in a
 * thread-local list, each with the Interaction that received it. releaseHeld replays them in order
 * once the thread has no write transaction open, and a destroyed Interaction drops its own entries
 * so that none is replayed on it. Questions and pick lists cannot wait, so they throw inside a
 * transaction; progress always goes straight through.
 */
#include "Interaction.h"

#include "Sql.h"

#include <QList>
#include <cstdio>
#include <stdexcept>

namespace vesk {

namespace {

enum class HeldKind { Warning, Error, Notices };

struct HeldMessage {
    Interaction *target;
    HeldKind kind;
    QString text;
    QString title;
    QStringList lines;
};

QList<HeldMessage> &held()
{
    // Per thread, like the transaction count that holding() reads, so only the thread that gave a
    // message releases it.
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
        switch (m.kind) {
        case HeldKind::Error:
            m.target->showError(m.text, m.title);
            break;
        case HeldKind::Warning:
            m.target->showWarning(m.text, m.title);
            break;
        case HeldKind::Notices:
            m.target->showNotices(m.title, m.lines);
            break;
        }
    }
}

void Interaction::warning(const QString &text, const QString &title)
{
    // A subclass that does not wait for a person, such as HeadlessInteraction, shows the message
    // at once even inside a transaction.
    if (holding() && waitsForAPerson()) {
        held().append({this, HeldKind::Warning, text, title, {}});
        return;
    }
    showWarning(text, title);
}

void Interaction::error(const QString &text, const QString &title)
{
    if (holding() && waitsForAPerson()) {
        held().append({this, HeldKind::Error, text, title, {}});
        return;
    }
    showError(text, title);
}

void Interaction::notices(const QString &title, const QStringList &lines)
{
    if (holding() && waitsForAPerson()) {
        held().append({this, HeldKind::Notices, QString(), title, lines});
        return;
    }
    showNotices(title, lines);
}

void Interaction::showNotices(const QString &title, const QStringList &lines)
{
    // showWarning is called directly, so the joined lines are not held a second time.
    showWarning(lines.join(u'\n'), title);
}

bool Interaction::question(const QString &text, bool defaultAnswer)
{
    if (holding()) {
        // The hook runs before the throw, so a caller that catches the logic_error cannot hide the
        // refusal from it.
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
    // quiet silences warnings and errors alike; questions and picks still return their defaults.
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
