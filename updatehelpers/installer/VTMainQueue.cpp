/*
 * Keeps two lists under one mutex, ready tasks and delayed ones, and lets a single loop sleep in
 * poll until either has work. A post stores its task first and then writes to the eventfd, so a
 * woken loop finds the task already there. runOnce works out how long to sleep, and runPending
 * empties what is ready.
 */
#include "updatehelpers/installer/VTMainQueue.h"

#include <algorithm>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

VTMainQueue::VTMainQueue() : wakeFD_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

VTMainQueue::~VTMainQueue() {
    if (wakeFD_ >= 0)
        close(wakeFD_);
}

void VTMainQueue::post(std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    const uint64_t one = 1;
    ssize_t ignored = write(wakeFD_, &one, sizeof one);
    (void)ignored;
}

void VTMainQueue::postAfter(std::chrono::milliseconds delay, std::function<void()> task) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        delayed_.push_back({Clock::now() + delay, std::move(task)});
    }
    const uint64_t one = 1;
    ssize_t ignored = write(wakeFD_, &one, sizeof one);
    (void)ignored;
}

int VTMainQueue::millisecondsUntilNextTask() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!tasks_.empty())
        return 0;
    if (delayed_.empty())
        return -1;
    auto next = delayed_.front().due;
    for (const Delayed& d : delayed_)
        next = std::min(next, d.due);
    // The cast drops the fraction, so one millisecond is added back: with 2.4 ms left the result
    // is 3, and poll does not return just before the task is due.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(next - Clock::now()).count();
    return left <= 0 ? 0 : int(left) + 1;
}

void VTMainQueue::runPending() {
    // Resets the counter before looking at the lists; a post that arrives later makes the
    // descriptor readable again, so its wake-up is not lost.
    uint64_t counter = 0;
    ssize_t ignored = read(wakeFD_, &counter, sizeof counter);
    (void)ignored;
    for (;;) {
        std::function<void()> task;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const auto now = Clock::now();
            const auto due = std::find_if(delayed_.begin(), delayed_.end(), [&](const Delayed& d) { return d.due <= now; });
            if (!tasks_.empty()) {
                task = std::move(tasks_.front());
                tasks_.pop_front();
            } else if (due != delayed_.end()) {
                task = std::move(due->task);
                delayed_.erase(due);
            } else {
                return;
            }
        }
        // Runs with the mutex released, because a task may itself call post or postAfter, which
        // lock it.
        task();
    }
}

void VTMainQueue::runOnce(int timeoutMs) {
    int wait = millisecondsUntilNextTask();
    // The shorter limit wins, with -1 meaning none: a task due in 50 ms and a timeout of 200 wait
    // 50, while no task and 200 wait 200.
    if (wait < 0 || (timeoutMs >= 0 && timeoutMs < wait))
        wait = timeoutMs;
    pollfd entry{wakeFD_, POLLIN, 0};
    poll(&entry, 1, wait);
    runPending();
}
