// The engine's snapshot read on a worker thread: who asks before it is
// ready waits for it, a reload replaces it, a failed read is an error.
#include "common/Sql.h"
#include "common/VeskError.h"
#include "rules/ReferenceSnapshot.h"
#include "support/ScriptedInteraction.h"
#include "support/TestDatabase.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace vesk;
using namespace std::chrono_literals;

namespace {

/// Holds the worker before it reads until released.
struct HeldWorker {
    HeldWorker()
    {
        auto released = m_release.get_future().share();
        ReferenceSnapshot::beforeBackgroundRead = [this, released] {
            if (!m_startedOnce.exchange(true))
                m_started.set_value();
            released.wait();
        };
    }
    ~HeldWorker()
    {
        release();
        ReferenceSnapshot::beforeBackgroundRead = nullptr;
    }
    void waitUntilStarted() { m_started.get_future().wait(); }
    void release()
    {
        if (!m_released.exchange(true))
            m_release.set_value();
    }
    /// Releases the worker from another thread after `delay`.
    std::thread releaseAfter(std::chrono::milliseconds delay)
    {
        return std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            release();
        });
    }

private:
    std::promise<void> m_started;
    std::atomic<bool> m_startedOnce{false};
    std::promise<void> m_release;
    std::atomic<bool> m_released{false};
};

} // namespace

TEST(ReferenceSnapshot, ReadsOnAWorkerAndWhoeverAsksFirstWaitsEvenInsideATransaction)
{
    test::TestDatabase t;
    test::ScriptedInteraction ui;
    const QString config = "0";
    t.exec("INSERT INTO TPD_PRODUT (PRO_IDENTI, PRO_CODEXT, PRO_EMBVEN) VALUES (1, 'A', 'CX'), (2, 'B', 'CX')");
    t.exec("INSERT INTO TPD_METDES (MDE_IDENTI, MDE_FILTRA) VALUES ('M1', 'S')");

    ReferenceSnapshot snapshot(ui, t.db(), config);
    EXPECT_FALSE(snapshot);
    HeldWorker worker;
    snapshot.loadInBackground();
    worker.waitUntilStarted();
    // The marks were written on the engine's connection before the worker
    // started; the engine's connection is free meanwhile.
    EXPECT_EQ(t.scalar("SELECT MDE_FILTRA FROM TPD_METDES").toString(), "N");
    EXPECT_TRUE(snapshot.loading());
    EXPECT_FALSE(snapshot.ready());
    EXPECT_TRUE(bool(snapshot));

    std::thread releaser = worker.releaseAfter(150ms);
    {
        Sql::Transaction tx(t.db());
        EXPECT_EQ(snapshot->products.size(), 2u);
        EXPECT_EQ(snapshot->productByCode(u"B")->PRO_IDENTI, 2);
        tx.commit();
    }
    releaser.join();
    EXPECT_TRUE(snapshot.ready());
    EXPECT_FALSE(snapshot.loading());
    EXPECT_TRUE(ui.errors.isEmpty());

    // A reload replaces the snapshot; who holds the old one keeps it.
    const std::shared_ptr<const ReferenceData> old = snapshot;
    t.exec("INSERT INTO TPD_PRODUT (PRO_IDENTI, PRO_CODEXT) VALUES (3, 'C')");
    snapshot.loadInBackground();
    worker.release();
    EXPECT_EQ(snapshot->products.size(), 3u);
    EXPECT_EQ(old->products.size(), 2u);
    EXPECT_FALSE(old == snapshot);
    snapshot.load();
    EXPECT_EQ(snapshot->products.size(), 3u);
}

TEST(ReferenceSnapshot, NothingIsReadUntilAskedAndAFailedReadIsAnError)
{
    test::TestDatabase t;
    test::ScriptedInteraction ui;
    const QString config = "0";
    t.exec("INSERT INTO TPD_PRODUT (PRO_IDENTI, PRO_CODEXT) VALUES (1, 'A')");
    ReferenceSnapshot lazy(ui, t.db(), config);
    EXPECT_FALSE(lazy.ready());
    EXPECT_EQ(lazy->products.size(), 1u); // read now, on the engine's connection
    EXPECT_TRUE(lazy.ready());

    // The catalogue cannot be read when the worker reads.
    ReferenceSnapshot snapshot(ui, t.db(), config);
    t.exec("ALTER TABLE TPD_PRODUT RENAME TO TPD_PRODUT_FORA");
    snapshot.loadInBackground();
    EXPECT_TRUE(snapshot.loading());
    EXPECT_THROW(snapshot.get(), VeskError);
    t.exec("ALTER TABLE TPD_PRODUT_FORA RENAME TO TPD_PRODUT");
}
