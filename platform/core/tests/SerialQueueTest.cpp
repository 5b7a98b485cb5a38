#include "platform/core/SerialQueue.h"
#include "platform/testing/EventPump.h"

#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

TEST(SerialQueue, RunsTasksInOrderOneAtATime)
{
    std::vector<int> order;
    std::atomic<int> running{0};
    std::atomic<int> overlap{0};
    {
        SerialQueue queue(QStringLiteral("test.order"));
        for (int i = 0; i < 200; ++i)
            queue.async([&, i] {
                overlap += ++running > 1;
                order.push_back(i);   // only the worker touches it
                --running;
            });
    }   // the destructor runs every queued task first
    ASSERT_EQ(order.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_EQ(overlap, 0);
}

TEST(SerialQueue, IsCurrentOnlyOnItsWorker)
{
    SerialQueue queue(QStringLiteral("test.current"));
    SerialQueue other(QStringLiteral("test.other"));
    EXPECT_FALSE(queue.isCurrent());
    bool onQueue = false;
    bool onOther = true;
    queue.sync([&] { onQueue = queue.isCurrent(); onOther = other.isCurrent(); });
    EXPECT_TRUE(onQueue);
    EXPECT_FALSE(onOther);
    EXPECT_EQ(queue.name(), QStringLiteral("test.current"));
}

TEST(SerialQueue, SyncWaitsAndRunsAfterEarlierTasks)
{
    SerialQueue queue(QStringLiteral("test.sync"));
    std::vector<int> order;
    queue.async([&] { QThread::msleep(20); order.push_back(1); });
    queue.sync([&] { order.push_back(2); });
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(SerialQueue, SyncFromTheQueueRunsInline)
{
    SerialQueue queue(QStringLiteral("test.reentrant"));
    std::vector<int> order;
    queue.sync([&] {
        order.push_back(1);
        queue.sync([&] { order.push_back(2); });
        order.push_back(3);
    });
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(SerialQueue, TaskCanHopToMainSynchronously)
{
    SerialQueue queue(QStringLiteral("test.hop"));
    std::atomic<bool> done{false};
    std::atomic<bool> onMain{false};
    queue.async([&] {
        Dispatch::runOnMainSync([&] { onMain = Dispatch::isMainThread(); });
        done = true;
    });
    EXPECT_TRUE(pumpUntil([&] { return bool(done); }));
    EXPECT_TRUE(onMain);
}
