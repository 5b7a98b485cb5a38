#include "platform/core/Dispatch.h"
#include "platform/core/DispatchExit.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace {

// A call from another thread waiting for the main thread: it ends when the function has run there, or when the
// application's exit drops it.
struct MainCall {
    enum class State { Waiting, Ran, Dropped };
    std::mutex mutex;
    std::condition_variable ended;
    State state = State::Waiting;

    void end(State how)
    {
        {
            std::lock_guard lock(mutex);
            if (state == State::Waiting)
                state = how;
        }
        ended.notify_all();
    }
    bool isWaiting()
    {
        std::lock_guard lock(mutex);
        return state == State::Waiting;
    }
};

struct MainGate {
    std::mutex mutex;
    bool closed = false; // the application has begun to go away: no event loop runs on the main thread again
    std::vector<std::shared_ptr<MainCall>> waiting;
};

MainGate& mainGate()
{
    static auto* gate = new MainGate; // used until the process ends
    return *gate;
}

} // namespace

namespace Dispatch {

bool isMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void runOnMain(std::function<void()> fn)
{
    // After the application object is gone nothing would run it.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

void runOnMainSync(std::function<void()> fn)
{
    if (isMainThread()) {
        fn();
        return;
    }
    auto call = std::make_shared<MainCall>();
    MainGate& gate = mainGate();
    {
        std::lock_guard lock(gate.mutex);
        QCoreApplication* app = QCoreApplication::instance();
        if (gate.closed || !app)
            return; // the application is going away: no event loop will run it
        gate.waiting.push_back(call);
        // Both this and closeMainThread run on the main thread, so a call is never dropped while it runs.
        QMetaObject::invokeMethod(app, [call, fn = std::move(fn)] {
            if (!call->isWaiting())
                return;
            fn();
            call->end(MainCall::State::Ran);
        }, Qt::QueuedConnection);
    }
    {
        std::unique_lock lock(call->mutex);
        call->ended.wait(lock, [&] { return call->state != MainCall::State::Waiting; });
    }
    std::lock_guard lock(gate.mutex);
    gate.waiting.erase(std::remove(gate.waiting.begin(), gate.waiting.end(), call), gate.waiting.end());
}

void closeMainThread()
{
    Q_ASSERT(isMainThread());
    MainGate& gate = mainGate();
    std::vector<std::shared_ptr<MainCall>> waiting;
    {
        std::lock_guard lock(gate.mutex);
        gate.closed = true;
        waiting.swap(gate.waiting);
    }
    for (const auto& call : waiting)
        call->end(MainCall::State::Dropped);
}

std::shared_ptr<DelayedCall> runAfter(int milliseconds, std::function<void()> fn)
{
    auto call = std::make_shared<DelayedCall>();
    auto start = [call, milliseconds, fn = std::move(fn)]() mutable {
        if (call->isCancelled())
            return;
        QTimer::singleShot(milliseconds, QCoreApplication::instance(), [call, fn = std::move(fn)] {
            if (!call->isCancelled())
                fn();
        });
    };
    // The timer must belong to the main thread, so a call from elsewhere hops there first.
    if (isMainThread())
        start();
    else
        runOnMain(std::move(start));
    return call;
}

void runOnGlobal(std::function<void()> fn, Priority priority)
{
    const int order = priority == Priority::UserInitiated ? 2 : priority == Priority::Utility ? 1 : 0;
    QThreadPool::globalInstance()->start(std::move(fn), order);
}

} // namespace Dispatch
