/*
 * Sends each line to the messages list, the report list or both, also collecting error-style lines
 * and optionally echoing messages lines.
 */
#include "ActivityLog.h"

#include <cstdio>

namespace vesk::leiautex {

void MemoryLog::write(const QString &text, Style style, Target target)
{
    if (target != Report)
        messages << text;
    if (target != Messages)
        report << text;
    if (style == Error)
        errors << text;
    if (echo && target != Report)
        std::printf("%s\n", text.toUtf8().constData());
}

} // namespace vesk::leiautex
