#pragma once

#include "platform/photos/PHChange.h"

#include <QThread>

#include <condition_variable>
#include <mutex>
#include <vector>

// An observer that keeps every change it hears of, with the thread it heard it on.
class ChangeRecorder : public PHPhotoLibraryChangeObserver {
public:
    void photoLibraryDidChange(const PHChange& change) override
    {
        std::lock_guard lock(mutex);
        changes.push_back(change);
        threads.push_back(QThread::currentThread());
        if (onChange)
            onChange(change);
        condition.notify_all();
    }

    // Waits until `count` changes arrived (or a few seconds passed).
    bool waitFor(size_t count)
    {
        std::unique_lock lock(mutex);
        return condition.wait_for(lock, std::chrono::seconds(10), [&] { return changes.size() >= count; });
    }

    PHChange last()
    {
        std::lock_guard lock(mutex);
        return changes.back();
    }

    size_t count()
    {
        std::lock_guard lock(mutex);
        return changes.size();
    }

    std::mutex mutex;
    std::condition_variable condition;
    std::vector<PHChange> changes;
    std::vector<QThread*> threads;
    std::function<void(const PHChange&)> onChange;
};
