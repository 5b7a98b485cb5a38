/*
 * Ties a socket's peer to one particular process and then judges that process by its executable
 * and its state under /proc. vtCapturePeer records the credentials, a pidfd and the start time;
 * vtPeerSatisfiesTeam later compares against them before and after its checks, since a bare
 * process identifier can pass to another process in between. A detail that cannot be read while
 * capturing or comparing counts as a refusal.
 */
#include "updatehelpers/installer/VTPeerIdentity.h"

#include "updatehelpers/common/VTCodeSignature.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/common/VTPidfd.h"

#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads in chunks until end of file, because /proc files do not report a usable size, and stops
// once 1 MiB has been gathered. A file that cannot be opened gives an empty string.
std::string readProcFile(pid_t pid, const char* name) {
    const std::string path = "/proc/" + std::to_string(pid) + "/" + name;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0 && text.size() < (1u << 20))
        text.append(buffer, size_t(got));
    close(fd);
    return text;
}

// Field 22 of /proc/<pid>/stat, counted after the parenthesised command name (which may hold blanks).
std::optional<unsigned long long> startTimeOf(pid_t pid) {
    const std::string stat = readProcFile(pid, "stat");
    // Searches from the end because the command name may itself contain a closing parenthesis.
    // Skipping that and the blank after it lands on field 3, so the loop counts from 3 and leaves
    // field 22 in the variable.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    for (int i = 3; i <= 22; ++i) {
        if (!(fields >> field))
            return std::nullopt;
    }
    return std::stoull(field);
}

bool isTraced(pid_t pid) {
    const std::string status = readProcFile(pid, "status");
    const size_t at = status.find("TracerPid:");
    // A status that cannot be read counts as traced, so the peer is refused.
    if (at == std::string::npos)
        return true;
    return std::atoi(status.c_str() + at + 10) != 0;
}

// Walks the NUL-separated entries the process was started with. The equals sign is part of each
// match, so LD_PRELOAD_X=1 does not count, while LD_PRELOAD= with an empty value does.
bool hasInjectedLibraries(pid_t pid) {
    const std::string environ = readProcFile(pid, "environ");
    for (size_t start = 0; start < environ.size();) {
        const size_t end = environ.find('\0', start);
        const std::string entry = environ.substr(start, end == std::string::npos ? std::string::npos : end - start);
        for (const char* name : {"LD_PRELOAD=", "LD_AUDIT=", "LD_LIBRARY_PATH="})
            if (entry.starts_with(name))
                return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// Signal 0 delivers nothing and only asks whether the process behind the pidfd still exists. An
// unreadable start time is an empty optional, which never equals the recorded number.
bool stillTheSame(const VTPeer& peer) {
    return vtPidfdSendSignal(peer.pidfd, 0) == 0 && startTimeOf(peer.pid) == peer.startTime;
}

} // namespace

std::optional<VTPeer> vtCapturePeer(int socketFd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    if (getsockopt(socketFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || credentials.pid <= 0)
        return std::nullopt;
    VTPeer peer;
    peer.pid = credentials.pid;
    peer.uid = credentials.uid;
    peer.gid = credentials.gid;
    peer.pidfd = vtPidfdOpen(peer.pid);
    const auto start = startTimeOf(peer.pid);
    if (peer.pidfd < 0 || !start) {
        if (peer.pidfd >= 0)
            close(peer.pidfd);
        return std::nullopt;
    }
    // From here the caller owns the pidfd: VTPeer has no destructor that would close it.
    peer.startTime = *start;
    return peer;
}

bool vtPeerSatisfiesTeam(const VTPeer& peer, const std::string& team) {
    const std::string exePath = "/proc/" + std::to_string(peer.pid) + "/exe";
    const int exe = open(exePath.c_str(), O_RDONLY | O_CLOEXEC);
    // Comparing after the open shows that the descriptor came from the recorded process and not
    // from a later one with the same number. The signature check then works on this descriptor,
    // not on a path.
    if (exe < 0 || !stillTheSame(peer)) {
        if (exe >= 0)
            close(exe);
        vtLog("VTInstaller: Could not copy peer code: %d", kVTPeerStatusNoSuchCode);
        return false;
    }
    // A peer's executable is hashed whole; one too large for any application of ours is refused unread.
    struct stat st;
    if (fstat(exe, &st) != 0 || !S_ISREG(st.st_mode) || uint64_t(st.st_size) > kVTMaximumPeerExecutableBytes) {
        close(exe);
        vtLog("VTInstaller: peer executable of PID %d is too large to check", int(peer.pid));
        vtLog("VTInstaller: Peer failed Team ID requirement: %d", VTCodeSignatureStatus::kRequirementFailed);
        return false;
    }
    VTRequirement requirement;
    requirement.team = team;
    int status = VTCodeSignature::validateOpenFile(exe, requirement, vtTrustAnchors());
    close(exe);
    if (status == VTCodeSignatureStatus::kOK && (isTraced(peer.pid) || hasInjectedLibraries(peer.pid)))
        status = VTCodeSignatureStatus::kRequirementFailed;
    if (status != VTCodeSignatureStatus::kOK) {
        vtLog("VTInstaller: Peer failed Team ID requirement: %d", status);
        return false;
    }
    if (!stillTheSame(peer)) {
        vtLog("VTInstaller: Could not copy peer code: %d", kVTPeerStatusNoSuchCode);
        return false;
    }
    return true;
}
