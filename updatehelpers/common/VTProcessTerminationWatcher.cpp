/*
 * Decides whether a process has exited, and waits for that, by polling a pidfd, which becomes
 * readable when its process ends. A wait first asks hasTerminated, then opens a descriptor of its
 * own into pidFD_, sleeps in ppoll and closes it again before it returns. A descriptor held since
 * construction takes precedence over the process number in both steps. A wait that sees the exit
 * sets terminated_, and later questions are then answered without a system call.
 */
#include "updatehelpers/common/VTProcessTerminationWatcher.h"

#include "updatehelpers/common/VTPidfd.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace {

bool pidfdReportsExit(int fd) {
    // The zero timeout makes this a question and not a wait.
    pollfd entry{fd, POLLIN, 0};
    return poll(&entry, 1, 0) > 0 && (entry.revents & (POLLIN | POLLHUP));
}

timespec monotonicNow() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

timespec addTimes(timespec a, const timespec& b) {
    a.tv_sec += b.tv_sec;
    a.tv_nsec += b.tv_nsec;
    // With both nanosecond parts below one second a single carry is enough: 1.7 s plus 0.6 s gives
    // 1 s and 1300000000 ns, which becomes 2 s and 300000000 ns.
    if (a.tv_nsec >= 1000000000L) {
        a.tv_nsec -= 1000000000L;
        ++a.tv_sec;
    }
    return a;
}

// Time left until the deadline, never negative.
timespec remainingUntil(const timespec& deadline) {
    const timespec now = monotonicNow();
    timespec left{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
    // Borrows a second: from 3.9 s to a deadline at 5.1 s the differences are 2 s and -800000000
    // ns, which become 1 s and 200000000 ns.
    if (left.tv_nsec < 0) {
        left.tv_nsec += 1000000000L;
        --left.tv_sec;
    }
    // ppoll refuses a negative time, while zero still gives the descriptor one last look.
    if (left.tv_sec < 0)
        return timespec{0, 0};
    return left;
}

} // namespace

VTProcessTerminationWatcher::VTProcessTerminationWatcher(pid_t processID) : processID_(processID) {}

VTProcessTerminationWatcher::VTProcessTerminationWatcher(pid_t processID, int heldPidFD)
    : processID_(processID), heldPidFD_(heldPidFD >= 0 ? fcntl(heldPidFD, F_DUPFD_CLOEXEC, 0) : -1) {}

VTProcessTerminationWatcher::~VTProcessTerminationWatcher() {
    closePidFD();
    if (heldPidFD_ >= 0)
        close(heldPidFD_);
}

int VTProcessTerminationWatcher::openPidFD() {
    // The duplicate can be closed after the wait while heldPidFD_ stays open for the next one.
    if (heldPidFD_ >= 0)
        return fcntl(heldPidFD_, F_DUPFD_CLOEXEC, 0);
    return vtPidfdOpen(processID_);
}

void VTProcessTerminationWatcher::closePidFD() {
    if (pidFD_ >= 0)
        close(pidFD_);
    pidFD_ = -1;
}

bool VTProcessTerminationWatcher::hasTerminated() {
    if (terminated_)
        return true;
    if (heldPidFD_ >= 0)
        return pidfdReportsExit(heldPidFD_);
    // To kill, zero and negative numbers mean process groups, so they can't name one process here.
    if (processID_ <= 0)
        return false;
    if (kill(processID_, 0) == 0 || errno != ESRCH) {
        // Alive, or only not ours to signal; an exited but unreaped process still answers, so ask its pidfd.
        const int fd = vtPidfdOpen(processID_);
        // The process may have gone since kill answered, which ESRCH tells; after any other
        // failure it counts as running.
        if (fd < 0)
            return errno == ESRCH;
        const bool exited = pidfdReportsExit(fd);
        close(fd);
        return exited;
    }
    return true;
}

bool VTProcessTerminationWatcher::waitForTermination(double seconds) {
    // Written as a negation so that NaN becomes zero too. Below, 2.25 splits into 2 s and
    // 250000000 ns.
    if (!(seconds > 0))
        seconds = 0;
    timespec timeout;
    timeout.tv_sec = time_t(seconds);
    timeout.tv_nsec = long((seconds - double(timeout.tv_sec)) * 1e9);
    return waitForTermination(&timeout);
}

bool VTProcessTerminationWatcher::waitForTerminationIndefinitely() { return waitForTermination(nullptr); }

bool VTProcessTerminationWatcher::waitForTermination(const timespec* timeout) {
    if (hasTerminated()) {
        terminated_ = true;
        return true;
    }
    pidFD_ = openPidFD();
    if (pidFD_ < 0) {
        const int error = errno;
        pidFD_ = -1;
        if (error == ESRCH) {
            terminated_ = true;
            return true;
        }
        // The messages keep their established wording; the pidfd takes the place of the kernel event queue.
        fprintf(stderr, "VTProcessTerminationWatcher: Failed to create kqueue: %d (%s)\n", error, strerror(error));
        return false;
    }

    // Fixed once, on the monotonic clock, so that setting the system time can't lengthen or
    // shorten the wait.
    const timespec deadline = timeout ? addTimes(monotonicNow(), *timeout) : timespec{};
    for (;;) {
        pollfd entry{pidFD_, POLLIN, 0};
        timespec left;
        if (timeout)
            left = remainingUntil(deadline);
        const int result = ppoll(&entry, 1, timeout ? &left : nullptr, nullptr);
        if (result < 0 && errno == EINTR)
            continue;  // the deadline stays where it was
        if (result < 0) {
            const int error = errno;
            closePidFD();
            fprintf(stderr, "VTProcessTerminationWatcher: kevent wait failed: %d (%s)\n", error, strerror(error));
            return false;
        }
        closePidFD();
        if (result > 0) {
            terminated_ = true;
            return true;
        }
        fprintf(stderr, "VTProcessTerminationWatcher: Timeout waiting for process termination\n");
        return false;
    }
}
