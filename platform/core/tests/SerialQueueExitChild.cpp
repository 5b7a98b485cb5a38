// A process whose application goes away while its queues have work, for SerialQueueTest: it prints what ran.
//   after-exit: a queue made once the application object is gone
//   at-exit:    a task that runs while the application object is being destroyed, hops to the main thread and
//               queues work on a queue it makes then (as the library makes its notification queue on first use)
#include "platform/core/Dispatch.h"
#include "platform/core/SerialQueue.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace {

QSemaphore exiting;

void releaseExiting() { exiting.release(); }

int afterExit(int argc, char** argv)
{
    {
        QCoreApplication app(argc, argv);
    }
    SerialQueue late(QStringLiteral("late"));
    bool asyncRan = false;
    late.async([&] { asyncRan = true; });
    QThread* syncRanOn = nullptr;
    late.sync([&] { syncRanOn = QThread::currentThread(); });
    std::printf("running=%d async-ran=%d sync-on-caller=%d\n", late.isRunning(), asyncRan,
                syncRanOn == QThread::currentThread());
    return 0;
}

int atExit(int argc, char** argv)
{
    std::atomic<bool> hopRan{false}, hopReturned{false}, laterRan{false}, laterSawApplication{false};
    {
        QCoreApplication app(argc, argv);
        auto* first = new SerialQueue(QStringLiteral("first")); // kept for the process, as the library's queues are
        // Added after the queues' exit step, so it runs before it (post routines run in reverse order).
        qAddPostRoutine(releaseExiting);
        first->async([&] {
            exiting.acquire(); // the application object is being destroyed now
            Dispatch::runOnMainSync([&] { hopRan = true; });
            hopReturned = true;
            auto* later = new SerialQueue(QStringLiteral("later"));
            later->async([&] {
                laterSawApplication = QCoreApplication::instance() != nullptr;
                laterRan = true;
            });
        });
    }
    std::printf("hop-returned=%d hop-ran=%d later-ran=%d later-saw-application=%d\n", bool(hopReturned),
                bool(hopRan), bool(laterRan), bool(laterSawApplication));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "after-exit") == 0)
        return afterExit(argc, argv);
    if (argc == 2 && std::strcmp(argv[1], "at-exit") == 0)
        return atExit(argc, argv);
    std::fprintf(stderr, "usage: serial_queue_exit_child after-exit|at-exit\n");
    return 2;
}
