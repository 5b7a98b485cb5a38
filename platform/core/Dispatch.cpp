#include "platform/core/Dispatch.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

namespace Dispatch {

bool isMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void runOnMain(std::function<void()> fn)
{
    Q_ASSERT(QCoreApplication::instance());
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::QueuedConnection);
}

void runOnMainSync(std::function<void()> fn)
{
    if (isMainThread()) {
        fn();
        return;
    }
    Q_ASSERT(QCoreApplication::instance());
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(fn), Qt::BlockingQueuedConnection);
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
