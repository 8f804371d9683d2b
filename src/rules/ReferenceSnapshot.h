#pragma once

#include "rules/ReferenceData.h"

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <future>
#include <memory>

namespace vesk {

class Interaction;

/// The order engine's current snapshot of the reference tables, and where
/// it comes from. Nothing is read until it is first asked for, unless a
/// read on a worker thread was started (`loadInBackground`, after the
/// logon): the main window then appears at once, and whoever asks for the
/// snapshot before the worker is done waits for it behind the progress
/// window, which only repaints, so the wait is safe inside a transaction.
/// A new load replaces the snapshot as a whole; those who still hold the
/// old one keep it until they let go.
class ReferenceSnapshot {
public:
    /// The tables are those of `db`; `companyConfig` is read at each load.
    ReferenceSnapshot(Interaction &ui, QSqlDatabase db, const QString &companyConfig);
    ~ReferenceSnapshot();
    ReferenceSnapshot(const ReferenceSnapshot &) = delete;
    ReferenceSnapshot &operator=(const ReferenceSnapshot &) = delete;

    /// Reads the tables now, on the engine's connection (a read under way
    /// is waited for and replaced).
    void load();
    /// Updates the product-filter marks on the engine's connection, then
    /// reads the tables on a worker thread with a read-only connection of
    /// its own. A database another connection cannot open (one in memory)
    /// is read now instead.
    void loadInBackground();
    /// A snapshot is there to be used without waiting.
    bool ready() const;
    /// A worker is reading the tables.
    bool loading() const { return m_pending.valid(); }

    /// The snapshot, read now when none was, waiting for a worker under
    /// way. Throws VeskError when reading failed.
    const std::shared_ptr<const ReferenceData> &get() const;
    const ReferenceData *operator->() const { return get().get(); }
    const ReferenceData &operator*() const { return *get(); }
    /// Whether a snapshot is there or being read.
    explicit operator bool() const { return m_current || m_pending.valid(); }
    operator std::shared_ptr<const ReferenceData>() const { return get(); }
    operator std::weak_ptr<const ReferenceData>() const { return get(); }
    friend bool operator==(const std::shared_ptr<const ReferenceData> &a, const ReferenceSnapshot &b)
    {
        return a == b.get();
    }

    /// Called on the worker thread before it reads; tests hold the worker
    /// there to see the program while the snapshot is still loading.
    static std::function<void()> beforeBackgroundRead;

private:
    void loadNow() const;
    void finishPending() const;

    Interaction &m_ui;
    QSqlDatabase m_db;
    const QString &m_companyConfig;
    mutable std::shared_ptr<const ReferenceData> m_current;
    mutable std::future<std::shared_ptr<const ReferenceData>> m_pending;
};

} // namespace vesk
