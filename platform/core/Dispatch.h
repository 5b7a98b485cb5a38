#pragma once

#include <atomic>
#include <functional>
#include <memory>

// The application's queues: the main thread's event loop, and a shared thread pool for background work.
namespace Dispatch {

bool isMainThread();

// Queued on the main event loop; always asynchronous, also when called on the main thread.
void runOnMain(std::function<void()> fn);

// Runs fn on the main thread and waits for it; runs inline when already on main. The main event loop must be
// running (or about to run) for a call from another thread to return; once the application object is being
// destroyed, such a call returns without running fn (DispatchExit.h).
void runOnMainSync(std::function<void()> fn);

// A call scheduled with runAfter. cancel() from the main thread guarantees the call does not run afterwards; from
// another thread it may still run when it is already starting.
class DelayedCall {
public:
    void cancel() { cancelled_ = true; }
    bool isCancelled() const { return cancelled_; }

private:
    std::atomic<bool> cancelled_{false};
};

// Runs fn on the main thread after the delay unless it is cancelled first. Callable from any thread.
std::shared_ptr<DelayedCall> runAfter(int milliseconds, std::function<void()> fn);

// Quality-of-service classes; they only order the pool's waiting tasks.
enum class Priority { UserInitiated, Utility, Background };

void runOnGlobal(std::function<void()> fn, Priority priority = Priority::UserInitiated);

} // namespace Dispatch
