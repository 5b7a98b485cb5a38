#include "updatehelpers/common/VTProcessTerminationWatcher.h"
#include "updatehelpers/testsupport/ChildProcess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <pthread.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(VTProcessTerminationWatcher, AlreadyReapedProcessCountsAsExitedAtOnce) {
    ParkedProcess child;
    const pid_t pid = child.pid();
    child.release();
    child.reap();
    VTProcessTerminationWatcher watcher(pid);
    EXPECT_TRUE(watcher.hasTerminated());
    EXPECT_TRUE(watcher.waitForTermination(5.0));
    EXPECT_EQ(watcher.pidFD(), -1);
}

// Waited for without a limit: the wait ends on the exit, however long a loaded machine takes to get there.
TEST(VTProcessTerminationWatcher, ExitedButUnreapedProcessCountsAsExited) {
    ParkedProcess child;
    child.release();
    VTProcessTerminationWatcher watcher(child.pid());
    EXPECT_TRUE(watcher.waitForTerminationIndefinitely());
    EXPECT_TRUE(watcher.hasTerminated());
}

TEST(VTProcessTerminationWatcher, RunningProcessTimesOut) {
    ParkedProcess child;
    VTProcessTerminationWatcher watcher(child.pid());
    EXPECT_FALSE(watcher.hasTerminated());
    testing::internal::CaptureStderr();
    const auto start = Clock::now();
    EXPECT_FALSE(watcher.waitForTermination(0.2));
    const double elapsed = secondsSince(start);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_GE(elapsed, 0.19);  // never before the limit; a loaded machine may end it later
    EXPECT_EQ(output, "VTProcessTerminationWatcher: Timeout waiting for process termination\n");
    EXPECT_EQ(watcher.pidFD(), -1);
    EXPECT_FALSE(watcher.hasTerminated());
}

TEST(VTProcessTerminationWatcher, ProcessQuittingDuringTheWaitEndsIt) {
    ParkedProcess child;
    VTProcessTerminationWatcher watcher(child.pid());
    std::thread releaser([&] {
        // Released once the watcher's wait has begun (it holds the child's pidfd then).
        EXPECT_TRUE(whenWatchingProcess(getpid(), child.pid()));
        child.release();
    });
    EXPECT_TRUE(watcher.waitForTerminationIndefinitely());
    releaser.join();
    // Once seen, later waits answer at once.
    child.reap();
    EXPECT_TRUE(watcher.waitForTermination(0.0));
}

void ignoreSignal(int) {}

// Signals arriving all the time must not stretch the time limit: the wait ends while they still arrive. A wait that
// began its time again at each signal would end only once the signals stop, after many times the limit.
TEST(VTProcessTerminationWatcher, SignalsDoNotExtendTheDeadline) {
    struct sigaction action {};
    action.sa_handler = ignoreSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: every signal interrupts the wait
    struct sigaction previous {};
    sigaction(SIGUSR1, &action, &previous);

    ParkedProcess child;
    VTProcessTerminationWatcher watcher(child.pid());
    const pthread_t waiter = pthread_self();
    constexpr int kSignals = 2000;  // 20 ms apart: a hundred times the limit
    std::atomic<bool> done{false};
    std::atomic<int> sent{0};
    std::thread signaller([&] {
        for (; !done && sent < kSignals; ++sent) {
            pthread_kill(waiter, SIGUSR1);
            usleep(20000);
        }
    });
    testing::internal::CaptureStderr();
    const auto start = Clock::now();
    const bool result = watcher.waitForTermination(0.3);
    const double elapsed = secondsSince(start);
    done = true;
    const bool signalsStillCame = sent < kSignals;
    signaller.join();
    testing::internal::GetCapturedStderr();
    sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_FALSE(result);
    EXPECT_GE(elapsed, 0.29);
    EXPECT_TRUE(signalsStillCame) << "the wait ended only once the signals stopped";
}

// A live process owned by someone we may not signal is still running, not gone.
TEST(VTProcessTerminationWatcher, ProcessWeMayNotSignalIsStillRunning) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to take on another user";
    ParkedProcess rootOwned;
    const pid_t target = rootOwned.pid();
    const pid_t checker = fork();
    ASSERT_GE(checker, 0);
    if (checker == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(10);
        if (kill(target, 0) == 0 || errno != EPERM)
            _exit(11);
        VTProcessTerminationWatcher watcher(target);
        if (watcher.hasTerminated())
            _exit(12);
        if (watcher.waitForTermination(0.1))
            _exit(13);
        _exit(0);
    }
    int status = 0;
    waitpid(checker, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(VTProcessTerminationWatcher, InvalidProcessIdentifierFailsTheWait) {
    VTProcessTerminationWatcher watcher(0);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(watcher.waitForTermination(0.1));
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_NE(output.find("VTProcessTerminationWatcher: Failed to create kqueue: 22 (Invalid argument)"), std::string::npos) << output;
}

} // namespace
