#pragma once

#include <QString>

#include <functional>

class QObject;
class QThread;

// A private serial queue: one worker thread runs the tasks one at a time in the order they were queued. The worker
// runs a Qt event loop, so objects made on it may use queued signals and timers.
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

private:
    QString name_;
    QThread* thread_;
    QObject* context_;   // lives on the worker; tasks are queued to it
};
