#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

// The process at the other end of a Unix-domain connection, as the kernel saw it when it connected: credentials,
// a pidfd taken at once and the process's start time, so that a reused process identifier is noticed.
struct VTPeer {
    pid_t pid = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    int pidfd = -1;
    unsigned long long startTime = 0;
};

inline constexpr int kVTPeerStatusNoSuchCode = -67065;
inline constexpr unsigned long long kVTMaximumPeerExecutableBytes = 512ull << 20;

std::optional<VTPeer> vtCapturePeer(int socketFd);

// The peer check: the process runs an executable whose own signature satisfies the team requirement (anchored in
// our trust anchor, leaf team = team), is not being traced and was not started with a library injected into it,
// and is still the same process after the check. Logs the refusal lines and returns whether the peer is accepted.
bool vtPeerSatisfiesTeam(const VTPeer& peer, const std::string& team);
