/*
 * Keeps one log writer behind a mutex. When a shown error is a DbError with a detail, that detail
 * goes to the writer before the error's message is returned.
 */
#include "FailureLog.h"

#include "VeskError.h"

#include <mutex>

namespace vesk::FailureLog {

namespace {

std::mutex &guard()
{
    static std::mutex m;
    return m;
}

Writer &writer()
{
    static Writer w;
    return w;
}

} // namespace

void setWriter(Writer w)
{
    std::lock_guard lock(guard());
    writer() = std::move(w);
}

QString shown(const VeskError &e)
{
    if (const auto *db = dynamic_cast<const DbError *>(&e); db && !db->detail().isEmpty()) {
        Writer w;
        {
            std::lock_guard lock(guard());
            // The writer is called after the lock is released, so a writer that calls setWriter
            // does not deadlock.
            w = writer();
        }
        if (w) {
            try {
                w(db->detail());
            } catch (...) {
                // The message below still names the cause.
            }
        }
    }
    return e.message();
}

} // namespace vesk::FailureLog
