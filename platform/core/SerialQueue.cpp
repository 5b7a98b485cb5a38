#include "platform/core/SerialQueue.h"

#include <QObject>
#include <QThread>

SerialQueue::SerialQueue(const QString& name)
    : name_(name)
    , thread_(new QThread)
    , context_(new QObject)
{
    thread_->setObjectName(name);   // also names the OS thread, for debuggers
    context_->moveToThread(thread_);
    thread_->start();
}

SerialQueue::~SerialQueue()
{
    Q_ASSERT(!isCurrent());
    // Quitting through the queue lets every task queued before it run first.
    QThread* thread = thread_;
    QMetaObject::invokeMethod(context_, [thread] { thread->quit(); }, Qt::QueuedConnection);
    thread_->wait();
    delete context_;
    delete thread_;
}

void SerialQueue::async(std::function<void()> task)
{
    QMetaObject::invokeMethod(context_, std::move(task), Qt::QueuedConnection);
}

void SerialQueue::sync(std::function<void()> task)
{
    if (isCurrent()) {
        task();
        return;
    }
    QMetaObject::invokeMethod(context_, std::move(task), Qt::BlockingQueuedConnection);
}

bool SerialQueue::isCurrent() const
{
    return QThread::currentThread() == thread_;
}
