/*
 * Keeps one process-wide handler behind a mutex and calls it at each pause point reached.
 */
#include "updatehelpers/common/VTPausePoints.h"

#include <mutex>

namespace {

std::mutex& handlerMutex() {
    static std::mutex mutex;
    return mutex;
}

VTPausePointHandler& handler() {
    static VTPausePointHandler current;
    return current;
}

} // namespace

void vtSetPausePointHandler(VTPausePointHandler newHandler) {
    std::lock_guard<std::mutex> lock(handlerMutex());
    handler() = std::move(newHandler);
}

void vtPausePoint(const char* point) {
    VTPausePointHandler current;
    {
        // The handler is copied and called after the lock is released, so it may block, replace
        // itself or reach another pause point without deadlock.
        std::lock_guard<std::mutex> lock(handlerMutex());
        current = handler();
    }
    if (current)
        current(point);
}
