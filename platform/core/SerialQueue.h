#pragma once

#include <QString>

#include <functional>
#include <memory>

class SerialQueueWorker;

// A private serial queue: one worker thread runs the tasks one at a time in the order they were queued. The worker
// runs a Qt event loop, so objects made on it may use queued signals and timers.
//
// The queues close with the application, in order: while its object is being destroyed (still there), every queue
// runs the tasks queued so far, also those that its tasks queue on other queues, then its worker stops; calls that
// wait for the main thread are dropped meanwhile (DispatchExit.h). No worker starts after that, nor for a queue made
// when there is no application: async() then drops the task and sync() runs it on the caller.
class SerialQueue {
public:
    explicit SerialQueue(const QString& name);
    // Runs every task queued so far, then stops the worker.
    ~SerialQueue();

    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void async(std::function<void()> task);
    // Waits until the task has run; runs it inline when called on the queue itself (no self-deadlock).
    void sync(std::function<void()> task);
    bool isCurrent() const;
    QString name() const { return name_; }
    // Whether a worker takes tasks: false once the application has closed, or when it was made without one.
    bool isRunning() const;

private:
    QString name_;
    std::shared_ptr<SerialQueueWorker> worker_;
};
