#include "platform/core/SerialQueue.h"

#include "platform/core/DispatchExit.h"

#include <QCoreApplication>
#include <QObject>
#include <QSemaphore>
#include <QThread>

#include <atomic>
#include <mutex>
#include <vector>

// One queue's thread. Shared by the queue and the registry below, so that the application's exit can close a queue
// that is being destroyed on another thread.
class SerialQueueWorker {
public:
    explicit SerialQueueWorker(const QString& name) : thread(new QThread), context(new QObject)
    {
        thread->setObjectName(name); // also names the OS thread, for debuggers
        context->moveToThread(thread);
    }
    ~SerialQueueWorker()
    {
        delete context;
        delete thread; // stopped by close(), or never started
    }

    // Hands the task to the thread; false once the worker is closed (the task is not run then). `handedOver`
    // counts it before the thread can run it.
    bool post(std::function<void()> task, std::atomic<quint64>* handedOver = nullptr)
    {
        std::lock_guard lock(mutex);
        if (!open)
            return false;
        if (handedOver)
            ++*handedOver;
        QMetaObject::invokeMethod(context, std::move(task), Qt::QueuedConnection);
        return true;
    }
    // Waits until every task handed over so far has run; at once when the worker is closed.
    void settle()
    {
        QSemaphore done;
        if (post([&done] { done.release(); }))
            done.acquire();
    }
    // Lets the tasks handed over so far run, then stops the thread and waits for it. Quitting through the queue
    // keeps the order: nothing is handed over after the quit.
    void close()
    {
        {
            std::lock_guard lock(mutex);
            if (open) {
                open = false;
                QThread* stopping = thread;
                QMetaObject::invokeMethod(context, [stopping] { stopping->quit(); }, Qt::QueuedConnection);
            }
        }
        if (started)
            thread->wait();
    }

    QThread* const thread;
    QObject* const context; // lives on the thread; tasks are queued to it
    std::mutex mutex;       // orders handing over against closing
    bool open = false;
    bool started = false;
    std::mutex inlineMutex; // sync() tasks run on their callers one at a time once the worker is closed
};

namespace {

// Every running worker of the process, and how far the application's exit has come.
struct Registry {
    enum class Phase { Open, Draining, Closed };
    std::mutex mutex;
    Phase phase = Phase::Open;
    const QCoreApplication* exitHookedFor = nullptr;
    std::vector<std::shared_ptr<SerialQueueWorker>> workers;
    quint64 started = 0; // workers started so far
    std::atomic<quint64> handedOver{0}; // tasks handed to workers, to tell when the draining has settled
};

Registry& registry()
{
    static auto* instance = new Registry; // used until the process ends
    return *instance;
}

// Runs while the application object is destroyed, before it is gone. Tasks queued so far run, also those they queue
// on other queues (or on queues they make meanwhile); then every worker stops, and none starts again.
void closeQueuesAtExit()
{
    Dispatch::closeMainThread(); // a task waiting for the main thread would wait for ever
    Registry& r = registry();
    {
        std::lock_guard lock(r.mutex);
        r.phase = Registry::Phase::Draining;
    }
    for (;;) {
        const quint64 before = r.handedOver.load();
        std::vector<std::shared_ptr<SerialQueueWorker>> workers;
        quint64 startedBefore = 0;
        {
            std::lock_guard lock(r.mutex);
            workers = r.workers;
            startedBefore = r.started;
        }
        for (const auto& worker : workers)
            worker->settle();
        // Settled when no task was handed over and no worker started meanwhile.
        std::lock_guard lock(r.mutex);
        if (r.handedOver.load() == before && r.started == startedBefore) {
            r.phase = Registry::Phase::Closed;
            break;
        }
    }
    std::vector<std::shared_ptr<SerialQueueWorker>> workers;
    {
        std::lock_guard lock(r.mutex);
        workers.swap(r.workers);
    }
    for (const auto& worker : workers)
        worker->close();
}

} // namespace

SerialQueue::SerialQueue(const QString& name) : name_(name), worker_(std::make_shared<SerialQueueWorker>(name))
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const QCoreApplication* app = QCoreApplication::instance();
    // A thread started now reaches its event loop while the application is there: the exit waits for it.
    if (!app || r.phase == Registry::Phase::Closed)
        return;
    if (r.exitHookedFor != app) {
        r.exitHookedFor = app;
        qAddPostRoutine(closeQueuesAtExit);
    }
    worker_->open = true;
    worker_->started = true;
    worker_->thread->start();
    r.workers.push_back(worker_);
    ++r.started;
}

SerialQueue::~SerialQueue()
{
    Q_ASSERT(!isCurrent());
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        std::erase(r.workers, worker_);
    }
    worker_->close();
}

void SerialQueue::async(std::function<void()> task)
{
    // Dropped once the queue has closed: nothing would run it.
    worker_->post(std::move(task), &registry().handedOver);
}

void SerialQueue::sync(std::function<void()> task)
{
    if (isCurrent()) {
        task();
        return;
    }
    QSemaphore done;
    if (worker_->post(
            [&] {
                task();
                done.release();
            },
            &registry().handedOver)) {
        done.acquire();
        return;
    }
    // Closed: the caller runs it, after the tasks handed over before.
    if (worker_->started)
        worker_->thread->wait();
    std::lock_guard lock(worker_->inlineMutex);
    task();
}

bool SerialQueue::isCurrent() const
{
    return QThread::currentThread() == worker_->thread;
}

bool SerialQueue::isRunning() const
{
    std::lock_guard lock(worker_->mutex);
    return worker_->open;
}
