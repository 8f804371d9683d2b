#include "Interaction.h"

#include <cstdio>

namespace vesk {

namespace {
void printLine(const char *kind, const QString &title, const QString &text)
{
    const QString line = title.isEmpty() ? text : title + QStringLiteral(": ") + text;
    std::fprintf(stderr, "%s: %s\n", kind, line.toLocal8Bit().constData());
}
} // namespace

void HeadlessInteraction::warning(const QString &text, const QString &title)
{
    if (!quiet)
        printLine("aviso", title, text);
}

void HeadlessInteraction::error(const QString &text, const QString &title)
{
    if (!quiet)
        printLine("erro", title, text);
}

bool HeadlessInteraction::question(const QString &, bool defaultAnswer)
{
    return defaultAnswer;
}

void HeadlessInteraction::progress(const QString &, int, int) {}

int HeadlessInteraction::pick(const QString &, const QStringList &, int defaultIndex)
{
    return defaultIndex;
}

} // namespace vesk
