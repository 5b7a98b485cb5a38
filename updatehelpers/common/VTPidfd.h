#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// The system headers of our platform declare pidfd_open without C linkage, so the call goes through syscall().
inline int vtPidfdOpen(pid_t pid) { return int(syscall(SYS_pidfd_open, pid, 0u)); }

// Sends a signal through a pidfd (0 only checks that the process is still the same one).
inline int vtPidfdSendSignal(int pidfd, int signal) {
    return int(syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0u));
}
