#pragma once

#include <ctime>
#include <sys/types.h>

// Waits until another process has exited. A process counts as exited only when it is really gone: the kernel
// says there is no such process, or its pidfd reports the exit. A process we may not signal is still running.
class VTProcessTerminationWatcher {
public:
    explicit VTProcessTerminationWatcher(pid_t processID);
    // Waits through a pidfd taken earlier (it is duplicated, not taken over), so a reused process identifier can
    // never stand in for the process that was meant.
    VTProcessTerminationWatcher(pid_t processID, int heldPidFD);
    ~VTProcessTerminationWatcher();
    VTProcessTerminationWatcher(const VTProcessTerminationWatcher&) = delete;
    VTProcessTerminationWatcher& operator=(const VTProcessTerminationWatcher&) = delete;

    pid_t processID() const { return processID_; }
    int pidFD() const { return pidFD_; }  // -1 outside a wait

    bool hasTerminated();

    // The whole wait never takes longer than the time limit, however often signals interrupt it.
    bool waitForTermination(double seconds);
    bool waitForTerminationIndefinitely();
    bool waitForTermination(const timespec* timeout);  // nullptr: no limit

private:
    void closePidFD();

    int openPidFD();

    pid_t processID_;
    int heldPidFD_ = -1;
    int pidFD_ = -1;
    bool terminated_ = false;
};
