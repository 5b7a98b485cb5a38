/*
 * Delayed calls queue here with their due time and run inside advance(), once the clock reaches
 * it.
 */
#pragma once

#include "app/MainWindowController.h"
#include "platform/core/Dispatch.h"

#include <vector>

// A clock the test moves by hand for the delayed calls of the main window controller.
class FakeScheduler {
public:
    MainWindowController::Scheduler scheduler()
    {
        // The returned function keeps this object's address, so the object must outlive it.
        return [this](int milliseconds, std::function<void()> fn) {
            auto call = std::make_shared<Dispatch::DelayedCall>();
            m_entries.push_back({m_now + milliseconds, call, std::move(fn)});
            return call;
        };
    }

    void advance(qint64 milliseconds)
    {
        m_now += milliseconds;
        std::vector<Entry> due;
        std::vector<Entry> later;
        for (Entry& entry : m_entries)
            (entry.due <= m_now ? due : later).push_back(std::move(entry));
        // Stored before any call runs, so a call may schedule another; even one of 0 ms waits for
        // the next advance().
        m_entries = std::move(later);
        // Calls run in the order they were scheduled, not by due time: advance(500) runs a 300 ms
        // call queued before a 100 ms one first.
        for (Entry& entry : due) {
            // Checked just before running, so an earlier call can still cancel a later one.
            if (!entry.call->isCancelled())
                entry.fn();
        }
    }

private:
    struct Entry {
        qint64 due;
        std::shared_ptr<Dispatch::DelayedCall> call;
        std::function<void()> fn;
    };
    qint64 m_now = 0;
    std::vector<Entry> m_entries;
};
