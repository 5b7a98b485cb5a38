/*
 * Checks on which thread, in which order and when the Dispatch calls run their tasks. The test
 * body occupies the main thread, so work queued for it gets its turn only while the body waits in
 * pumpUntil(). Flags shared with other threads are atomic.
 */
#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include "platform/testing/EventPump.h"

#include <thread>

TEST(Dispatch, RunOnMainIsAsynchronousAndOnMain)
{
    ASSERT_TRUE(Dispatch::isMainThread());
    bool ran = false;
    Dispatch::runOnMain([&] { ran = Dispatch::isMainThread(); });
    EXPECT_FALSE(ran);   // queued, also from the main thread
    EXPECT_TRUE(pumpUntil([&] { return ran; }));
}

TEST(Dispatch, RunOnMainKeepsOrder)
{
    std::vector<int> order;
    for (int i = 0; i < 5; ++i)
        Dispatch::runOnMain([&order, i] { order.push_back(i); });
    EXPECT_TRUE(pumpUntil([&] { return order.size() == 5; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(Dispatch, RunOnMainSyncFromWorkerWaitsWithoutDeadlock)
{
    std::atomic<bool> onMain{false};
    std::atomic<bool> returned{false};
    std::thread worker([&] {
        EXPECT_FALSE(Dispatch::isMainThread());
        Dispatch::runOnMainSync([&] { onMain = Dispatch::isMainThread(); });
        EXPECT_TRUE(onMain);   // done by the time the call returns
        returned = true;
    });
    // Pumping has to come before join(): the worker is blocked until the main thread runs its
    // task, so joining first would deadlock.
    EXPECT_TRUE(pumpUntil([&] { return returned.load(); }));
    worker.join();
}

TEST(Dispatch, RunOnMainSyncOnMainRunsInline)
{
    bool ran = false;
    Dispatch::runOnMainSync([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(Dispatch, RunAfterRunsOnMainAfterTheDelay)
{
    QElapsedTimer timer;
    timer.start();
    // Negative means not run yet, since a measured time is zero or more.
    qint64 elapsed = -1;
    auto call = Dispatch::runAfter(30, [&] { elapsed = timer.elapsed(); });
    EXPECT_TRUE(pumpUntil([&] { return elapsed >= 0; }));
    // Five milliseconds below the requested 30, to tolerate timer rounding.
    EXPECT_GE(elapsed, 25);
    EXPECT_FALSE(call->isCancelled());
}

TEST(Dispatch, CancelledDelayedCallNeverRuns)
{
    bool cancelledRan = false;
    bool laterRan = false;
    auto call = Dispatch::runAfter(10, [&] { cancelledRan = true; });
    call->cancel();
    EXPECT_TRUE(call->isCancelled());
    // Due well after the cancelled call's 10 ms, so once this one has run the other has had its
    // chance.
    Dispatch::runAfter(40, [&] { laterRan = true; });
    EXPECT_TRUE(pumpUntil([&] { return laterRan; }));
    EXPECT_FALSE(cancelledRan);
}

TEST(Dispatch, RunAfterFromWorkerRunsOnMain)
{
    std::atomic<bool> onMain{false};
    std::atomic<bool> ran{false};
    std::thread worker([&] { Dispatch::runAfter(5, [&] { onMain = Dispatch::isMainThread(); ran = true; }); });
    // The calling thread is gone before the pumping starts, so the delayed call cannot depend on
    // it.
    worker.join();
    EXPECT_TRUE(pumpUntil([&] { return ran.load(); }));
    EXPECT_TRUE(onMain);
}

TEST(Dispatch, RunOnGlobalRunsOffMain)
{
    std::atomic<int> done{0};
    std::atomic<int> offMain{0};
    // Each task adds to offMain before done, so once done reaches 3 the other count is complete.
    for (auto priority : {Dispatch::Priority::UserInitiated, Dispatch::Priority::Utility, Dispatch::Priority::Background})
        Dispatch::runOnGlobal([&] { offMain += !Dispatch::isMainThread(); ++done; }, priority);
    EXPECT_TRUE(pumpUntil([&] { return done == 3; }));
    EXPECT_EQ(offMain, 3);
}
