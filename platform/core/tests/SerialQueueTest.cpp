#include "platform/core/SerialQueue.h"
#include "platform/testing/EventPump.h"

#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSemaphore>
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
    QSemaphore started;
    QSemaphore finish;
    queue.async([&] {
        started.release();
        finish.acquire();
        order.push_back(1);
    });
    started.acquire(); // the earlier task is running; another thread lets it finish while this one waits in sync()
    std::thread finisher([&] { finish.release(); });
    queue.sync([&] { order.push_back(2); });
    finisher.join();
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

// The application's exit closes the queues in order; a child process goes through it (SerialQueueExitChild.cpp).
TEST(SerialQueue, TheApplicationsExitRunsQueuedTasksAndStartsNoWorkerAfterIt)
{
    struct Case {
        const char* scenario;
        const char* printed;
    };
    const Case cases[] = {
        // Made when the application object is gone: no worker (its event loop could not run), the queued task is
        // dropped and a waited-for task runs on the caller.
        {"after-exit", "running=0 async-ran=0 sync-on-caller=1\n"},
        // A task running while the application object is destroyed: its hop to the main thread returns without
        // running (no event loop runs there again), and what it queues on a queue it makes then still runs while
        // the application object is there.
        {"at-exit", "hop-returned=1 hop-ran=0 later-ran=1 later-saw-application=1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        QProcess child;
        child.start(QStringLiteral(SERIAL_QUEUE_EXIT_CHILD), {QString::fromLatin1(c.scenario)});
        ASSERT_TRUE(child.waitForFinished(120000)) << "the child's exit hung";
        const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << errors.toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(child.readAllStandardOutput()).toStdString(), c.printed);
        EXPECT_FALSE(errors.contains(QLatin1String("QEventLoop"))) << errors.toStdString();
    }
}
