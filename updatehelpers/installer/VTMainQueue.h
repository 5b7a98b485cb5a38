#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

// The installer's main queue: work posted from any thread, run in order by the main thread's loop, and work that
// runs after a delay. Posting wakes the loop through an eventfd.
class VTMainQueue {
public:
    VTMainQueue();
    ~VTMainQueue();
    VTMainQueue(const VTMainQueue&) = delete;
    VTMainQueue& operator=(const VTMainQueue&) = delete;

    void post(std::function<void()> task);
    void postAfter(std::chrono::milliseconds delay, std::function<void()> task);

    int wakeFD() const { return wakeFD_; }
    // Milliseconds until the next delayed task is due (0 when one is due or work waits; -1 when nothing waits).
    int millisecondsUntilNextTask() const;
    // Runs the queued tasks and the delayed ones that are due, in order; tasks they post run too.
    void runPending();
    // Waits for work up to the time limit (-1: no limit) and runs it.
    void runOnce(int timeoutMs);

private:
    using Clock = std::chrono::steady_clock;
    struct Delayed {
        Clock::time_point due;
        std::function<void()> task;
    };
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    std::vector<Delayed> delayed_;
    int wakeFD_ = -1;
};
