/*
 * Installs one update on behalf of one connected host process and swaps it in after that host has
 * quit. The main loop accepts sockets and runs queued tasks, while a connection is checked, and if
 * accepted served, on a detached thread. A start request runs the pipeline; once the bundle is
 * prepared, another thread waits for the host to exit and posts the swap and relaunch back to the
 * main queue. State shared between these threads is guarded by mutex_, and setting exitCode_ is
 * what ends the main loop and with it the process.
 */
#include "updatehelpers/installer/VTInstallerService.h"

#include "updatehelpers/common/VTApplicationLauncher.h"
#include "updatehelpers/common/VTFolder.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/common/VTPausePoints.h"
#include "updatehelpers/common/VTProcessTerminationWatcher.h"
#include "updatehelpers/installer/VTCodeSigningVerifier.h"
#include "updatehelpers/installer/VTInstallerErrors.h"
#include "updatehelpers/installer/VTInstallerStrings.h"
#include "updatehelpers/installer/VTMainQueue.h"
#include "updatehelpers/installer/VTServiceMessages.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <map>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <systemd/sd-login.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr int kRelaunchAttempts = 5;
// Counts connections whose thread is still running, so the accepted host also occupies one of its
// user's four places for as long as it stays connected.
constexpr int kMaximumPendingPerUser = 4;

// The one-time secret whoever started the service handed it on an inherited descriptor; the descriptor is closed
// and its name forgotten, so nothing the service starts inherits either.
std::optional<std::string> readStartToken() {
    const char* name = getenv(VTServiceMessages::kTokenDescriptorVariable);
    if (!name)
        return std::nullopt;
    char* end = nullptr;
    const long fd = strtol(name, &end, 10);
    unsetenv(VTServiceMessages::kTokenDescriptorVariable);
    // Text such as "7x" fails on the leftover character, descriptors 0 to 2 are refused because
    // they are the standard streams, and a number too large for strtol comes back above INT32_MAX.
    if (end == name || *end || fd < 3 || fd > INT32_MAX)
        return std::nullopt;
    std::string token;
    char buffer[VTServiceMessages::kMaximumTokenSize + 1];
    ssize_t got;
    // Reads until end of file, so the writer must close its end or this blocks. The loop also
    // stops once the token is longer than the maximum, which the length check below then rejects;
    // an interrupted read is simply repeated.
    while (token.size() <= VTServiceMessages::kMaximumTokenSize
           && ((got = read(int(fd), buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR)))
        if (got > 0)
            token.append(buffer, size_t(got));
    close(int(fd));
    if (token.size() < VTServiceMessages::kMinimumTokenSize || token.size() > VTServiceMessages::kMaximumTokenSize)
        return std::nullopt;
    return token;
}

// One packet of at most maxSize bytes; a larger one is dropped unread by the kernel (MSG_TRUNC) and reported.
std::optional<std::string> receivePacket(int fd, size_t maxSize, bool* oversized) {
    // The spare byte exposes a packet just over the limit: with a maxSize of 100, a packet of 101
    // bytes fits without MSG_TRUNC and is caught by its length, while one of 102 sets the flag.
    std::string buffer(maxSize + 1, '\0');
    iovec part{buffer.data(), buffer.size()};
    msghdr header{};
    header.msg_iov = &part;
    header.msg_iovlen = 1;
    ssize_t got;
    do {
        got = recvmsg(fd, &header, MSG_CMSG_CLOEXEC);
    } while (got < 0 && errno == EINTR);
    // Zero means the peer has closed, or sent an empty packet; both end the exchange, and
    // oversized stays untouched so the caller can tell this from a packet that was too large.
    if (got <= 0)
        return std::nullopt;
    if ((header.msg_flags & MSG_TRUNC) || size_t(got) > maxSize) {
        *oversized = true;
        return std::nullopt;
    }
    buffer.resize(size_t(got));
    return buffer;
}

// The connection's own thread: it takes the host's requests one after another, like a private serial queue.
void serveConnection(std::weak_ptr<VTInstallerService> weakService, std::shared_ptr<VTConnection> connection) {
    for (;;) {
        bool oversized = false;
        const auto packet = receivePacket(connection->fd(), VTServiceMessages::kMaximumRequestSize, &oversized);
        const auto message = packet ? VTServiceMessages::decode(*packet, VTServiceMessages::requestLimits()) : std::nullopt;
        // Only a weak reference is held while waiting for a packet, so an idle connection does not
        // keep the service alive; the strong one lasts for a single request.
        auto service = weakService.lock();
        if (!service)
            return;
        // The start request is the only message a host may send. Any other selector, undecodable
        // bytes or a closed socket ends the connection, and only the closed socket does so without
        // a log line.
        if (!message || message->selector != VTServiceMessages::kStartInstallation) {
            if (packet || oversized)
                vtLog("VTInstaller: dropping connection after an unreadable message");
            service->connectionInvalidated(connection.get());
            connection->shutDown();
            return;
        }
        // A missing process number becomes 0, which startInstallationFromHostProcess takes as not
        // reported.
        const auto pid = VTPlist::integer(message->body.get(), VTServiceMessages::kProcessIdentifierKey);
        service->startInstallationFromHostProcess(int32_t(pid.value_or(0)), connection);
    }
}

} // namespace

// Takes ownership of both the socket and the peer's pidfd; the destructor closes them when the
// last shared pointer goes.
VTConnection::VTConnection(int fd, VTPeer peer) : fd_(fd), peer_(peer) {}

VTConnection::~VTConnection() {
    close(fd_);
    if (peer_.pidfd >= 0)
        close(peer_.pidfd);
}

// The lock keeps senders on different threads from overlapping. MSG_NOSIGNAL turns a vanished host
// into an ordinary error; without it SIGPIPE could end the process in the middle of an
// installation.
bool VTConnection::send(const std::string& packet, std::string* problem) {
    std::lock_guard<std::mutex> lock(sendMutex_);
    if (::send(fd_, packet.data(), packet.size(), MSG_NOSIGNAL) == ssize_t(packet.size()))
        return true;
    *problem = vtErrnoText(errno);
    return false;
}

// Shuts the socket down without closing it: a thread blocked in recvmsg wakes, yet the descriptor
// number cannot be reused while another thread still holds this connection.
void VTConnection::shutDown() { shutdown(fd_, SHUT_RDWR); }

// The pipeline and the service share one queue, which is kept by reference and so must outlive the
// service.
VTInstallerService::VTInstallerService(VTMainQueue& mainQueue) : pipeline(&mainQueue), mainQueue_(mainQueue) {}

VTInstallerService::~VTInstallerService() {
    if (hostPidFD_ >= 0)
        close(hostPidFD_);
}

bool VTInstallerService::hostClaimed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return hostClaimed_;
}

void VTInstallerService::logRefusedFurtherHost(const VTConnection* connection) {
    vtLog("VTInstaller: refusing connection from PID %d; the host is already connected", int(connection->peer().pid));
}

bool VTInstallerService::shouldAcceptNewConnection(const std::shared_ptr<VTConnection>& connection) {
    // An early exit only. Several connections can pass it together while their checks run
    // unlocked, so the flag is tested again under the lock before one of them claims the service.
    if (hostClaimed()) {
        logRefusedFurtherHost(connection.get());
        return false;
    }
    // The secret first, within a short time: a connection without it costs no peer check and holds nothing long.
    if (!connectionPresentsHostToken(connection.get()) || !connectionHasValidTeamIdentifier(connection.get()))
        return false;
    {
        // Exactly one host for the life of the service: the first that passed every check.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!hostClaimed_) {
            hostClaimed_ = true;
            connection_ = connection;
            return true;
        }
    }
    logRefusedFurtherHost(connection.get());
    return false;
}

bool VTInstallerService::connectionPresentsHostToken(const VTConnection* connection) {
    // Without a token every connection is refused; a failed readStartToken therefore leaves the
    // service running but unreachable.
    if (!hostToken) {
        vtLog("VTInstaller: SECURITY - rejecting connection; the service was started without a host token");
        return false;
    }
    // A frame of fixed size, compared as bytes: nothing the peer sends is parsed before it has shown the secret.
    const auto expected = VTServiceMessages::tokenFrame(*hostToken);
    // Waits for the first packet for at most tokenTimeout seconds, converted to milliseconds, so
    // 2.5 would become 2500. A timeout leaves packet empty and is handled like a wrong token.
    pollfd entry{connection->fd(), POLLIN, 0};
    bool oversized = false;
    const auto packet = poll(&entry, 1, int(tokenTimeout * 1000)) > 0
                            ? receivePacket(connection->fd(), VTServiceMessages::kTokenFrameSize, &oversized)
                            : std::nullopt;
    // Compared in full whatever the bytes, so the time taken tells nothing about them.
    const bool same = expected && packet && packet->size() == expected->size();
    unsigned char difference = 0;
    for (size_t i = 0; same && i < expected->size(); ++i)
        difference |= uint8_t((*packet)[i]) ^ uint8_t((*expected)[i]);
    if (!same || difference != 0) {
        vtLog("VTInstaller: SECURITY - rejecting connection from PID %d; it did not present the host token",
              int(connection->peer().pid));
        return false;
    }
    return true;
}

// For an accepted host this returns only when its connection ends, since serveConnection runs on
// the calling thread. It must not be called on the main loop's thread.
void VTInstallerService::admitConnection(const std::shared_ptr<VTConnection>& connection) {
    if (shouldAcceptNewConnection(connection))
        serveConnection(weak_from_this(), connection);
    else
        connection->shutDown();
}

bool VTInstallerService::connectionHasValidTeamIdentifier(const VTConnection* connection) {
    // A missing or empty team identifier refuses the peer instead of skipping the check.
    if (!expectedTeamIdentifier || expectedTeamIdentifier->empty()) {
        vtLog("VTInstaller: SECURITY - rejecting connection; no Team ID to pin (release build)");
        return false;
    }
    // A PID of zero or less names no process whose signature could be examined, so it is refused
    // before the team check.
    if (!connection || connection->peer().pid <= 0) {
        vtLog("VTInstaller: Could not copy peer code: %d", kVTPeerStatusNoSuchCode);
        return false;
    }
    return vtPeerSatisfiesTeam(connection->peer(), *expectedTeamIdentifier);
}

void VTInstallerService::setConnection(std::shared_ptr<VTConnection> connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    connection_ = std::move(connection);
}

// The pointer comparison keeps the end of one connection from clearing a different one.
// hostClaimed_ stays set, so a host that disconnects does not free the place for another, and a
// running installation carries on without a listener.
void VTInstallerService::connectionInvalidated(const VTConnection* connection) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (connection_.get() == connection)
        connection_.reset();
}

// The pointer is copied under the lock and the packet sent outside it, so a slow host cannot block
// other users of mutex_ and the connection survives the send. With no host connected the message
// is dropped silently. Callers must not hold mutex_, which is not recursive.
void VTInstallerService::sendToHost(const std::string& packet) {
    std::shared_ptr<VTConnection> connection;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        connection = connection_;
    }
    std::string problem;
    if (connection && !connection->send(packet, &problem))
        vtLog("VTInstaller: remote proxy error: %s", problem.c_str());
}

// Only reports the result; ending the service is left to the callers that set exitCode_.
void VTInstallerService::finish(bool success, const std::optional<VTError>& error) {
    sendToHost(VTServiceMessages::didFinish(success, error));
}

// Starts the pipeline at most once per service. The process to wait for is taken from the socket's
// peer data and not from the message: if the host reports 500 while the peer is 700, the
// difference is logged and 700 is used. Waiting on a wrong number could let the swap run while the
// host is still open.
void VTInstallerService::startInstallationFromHostProcess(int32_t reportedProcessID,
                                                          const std::shared_ptr<VTConnection>& via) {
    pid_t audited = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (installStarted_) {
            vtLog("VTInstaller: install already started; ignoring duplicate trigger");
            return;
        }
        if (connection_ && via)
            audited = via->peer().pid;
    }
    // Refused before installStarted_ is set, so this request does not use up the single
    // installation.
    if (audited <= 0) {
        vtLog("VTInstaller: SECURITY - could not derive host PID from connection; refusing");
        finish(false, VTInstallerErrors::hostUnidentified());
        return;
    }
    if (reportedProcessID > 0 && reportedProcessID != audited)
        vtLog("VTInstaller: note - caller-reported PID %d differs from audited PID %d; using audited",
              reportedProcessID, int(audited));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        installStarted_ = true;
        // A duplicate is kept because the connection closes its own pidfd when it is destroyed,
        // which can happen before the wait for the host's exit begins.
        hostPidFD_ = fcntl(via->peer().pidfd, F_DUPFD_CLOEXEC, 0);
        hostUserID_ = via->peer().uid;
    }
    vtLog("VTInstaller: startInstallation (uid=%d euid=%d) hostPID=%d target=%s", int(getuid()), int(geteuid()),
          int(audited), targetBundlePath.c_str());

    VTInstallationRequest request;
    request.archivePath = archivePath;
    request.targetBundlePath = targetBundlePath;
    request.publicKey = publicKey;
    request.signature = signature;
    // The pipeline is a member of the service, so callbacks holding a strong pointer could keep
    // their own owner alive; they lock the weak one each time and do nothing once the service is
    // gone.
    const std::weak_ptr<VTInstallerService> weakSelf = weak_from_this();
    pipeline.installWithRequest(
        request,
        [weakSelf](int64_t phase, double value) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            // An extract phase value of 0.59 sends progress alone, while 0.6 first sends the
            // extracted message and then progress. Each later extract value from 0.6 up sends the
            // extracted message again.
            if (phase == VTInstallationPhaseExtract && value >= 0.6)
                self->sendToHost(VTServiceMessages::didExtractUpdate());
            self->sendToHost(VTServiceMessages::didReportProgress(value));
        },
        [weakSelf, audited](bool success, std::optional<std::string> prepared, std::optional<VTError> error) {
            auto self = weakSelf.lock();
            if (!self)
                return;
            if (!success) {
                self->finish(false, error);
                return;
            }
            {
                // Both fields are stored before the wait starts, because performSwapAndRelaunch
                // refuses to run without them.
                std::lock_guard<std::mutex> lock(self->mutex_);
                self->preparedBundlePath_ = prepared;
                self->prepared_ = true;
            }
            self->sendToHost(VTServiceMessages::didPrepareUpdate());
            self->waitForHostExitThenSwap(audited);
        });
}

// The wait happens on a detached thread so the main queue stays free, and both outcomes are posted
// back so that the swap and the cleanup run there.
void VTInstallerService::waitForHostExitThenSwap(pid_t hostProcessID) {
    if (hostProcessID <= 0) {
        vtLog("VTInstaller: SECURITY - refusing swap without a valid host PID");
        finish(false, VTInstallerErrors::hostUnidentified());
        return;
    }
    int heldPidFD;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second duplicate gives the waiting thread a descriptor independent of the service's
        // lifetime. A pidfd keeps referring to the same process even if its number is reused; -1
        // means that none is held.
        heldPidFD = hostPidFD_ >= 0 ? fcntl(hostPidFD_, F_DUPFD_CLOEXEC, 0) : -1;
    }
    const std::weak_ptr<VTInstallerService> weakSelf = weak_from_this();
    // Copied now so the thread can wait without touching the service, which it locks only
    // afterwards.
    const double timeout = hostExitTimeout;
    std::thread([weakSelf, hostProcessID, heldPidFD, timeout] {
        VTProcessTerminationWatcher watcher(hostProcessID, heldPidFD);
        if (heldPidFD >= 0)
            close(heldPidFD);
        const bool exited = watcher.waitForTermination(timeout);
        auto self = weakSelf.lock();
        if (!self)
            return;
        if (exited) {
            vtLog("VTInstaller: host PID %d terminated; performing swap", int(hostProcessID));
            self->mainQueue_.post([weakSelf] {
                if (auto service = weakSelf.lock())
                    service->performSwapAndRelaunch();
            });
        } else {
            vtLog("VTInstaller: host PID %d did not terminate within timeout; aborting swap", int(hostProcessID));
            self->mainQueue_.post([weakSelf] {
                if (auto service = weakSelf.lock())
                    service->endAfterFailure(VTInstallerErrors::hostDidNotQuit());
            });
        }
    }).detach();
}

// Runs on the main queue after the host has gone. The order matters: the new bundle must be in
// place before it is launched. Relaunch failures are only logged, so the host is still told that
// the update succeeded.
void VTInstallerService::performSwapAndRelaunch() {
    std::optional<std::string> prepared;
    bool isPrepared;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        prepared = preparedBundlePath_;
        isPrepared = prepared_;
    }
    // The flag alone is not enough, since the pipeline can report success without a path; then
    // there is nothing to swap in.
    if (!isPrepared || !prepared || targetBundlePath.empty()) {
        finish(false, VTInstallerErrors::swapBeforePrepare());
        return;
    }
    VTError error;
    if (!pipeline.performSwapFromPreparedBundle(*prepared, targetBundlePath, &error)) {
        endAfterFailure(error);
        return;
    }
    vtPausePoint(VTPausePoints::kSwappedBeforeRelaunch);
    relaunchAppAtPath(targetBundlePath);
    finish(true, std::nullopt);
    const std::weak_ptr<VTInstallerService> weakSelf = weak_from_this();
    // The result is sent first and the exit code set half a second later, because the main loop
    // leaves as soon as it sees the code and the process then ends.
    mainQueue_.postAfter(std::chrono::milliseconds(500), [weakSelf] {
        if (auto self = weakSelf.lock()) {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->exitCode_ = 0;
        }
    });
}

void VTInstallerService::endAfterFailure(const VTError& error) {
    // Nothing more can come of this installation: what it prepared goes, the host hears why, and the service ends.
    pipeline.cleanupWorkingDirectoriesKeepingItem(std::nullopt);
    finish(false, error);
    const std::weak_ptr<VTInstallerService> weakSelf = weak_from_this();
    mainQueue_.postAfter(std::chrono::milliseconds(500), [weakSelf] {
        if (auto self = weakSelf.lock()) {
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->exitCode_ = VTInstallerExitFailed;
        }
    });
}

// Returns 0 both when the seat has no active session and when root is the active user, so a caller
// cannot tell the two apart.
uint32_t VTInstallerService::consoleUserID() {
    uid_t uid = 0;
    if (sd_seat_get_active("seat0", nullptr, &uid) < 0)
        return 0;
    return uint32_t(uid);
}

void VTInstallerService::relaunchAppAtPath(const std::string& path) {
    const std::string name = VTPathText::lastPathComponent(path);
    // What starts is what the swap put at the application's name, reached through the folder pinned at preparation,
    // and its executable must still be the one verified and prepared.
    const auto bundle = pipeline.openSwappedBundle();
    if (!bundle) {
        vtLog("VTInstaller: not relaunching %s: its name no longer holds the bundle that was swapped in", name.c_str());
        return;
    }
    const std::optional<std::string> digest = pipeline.preparedExecutableDigest();
    std::optional<uid_t> hostUser;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        hostUser = hostUserID_;
    }
    // Run as root, the application is started as the host's user, and never as root.
    const uid_t user = hostUser.value_or(geteuid());
    if (geteuid() == 0 && (!hostUser || *hostUser == 0)) {
        vtLog("VTInstaller: not relaunching %s: the host runs as root; the application is never started as root",
              name.c_str());
        return;
    }
    // A user is passed only when there are root rights to give up: with effective user 0 and host
    // user 1000 the launch gets 1000, otherwise it gets none and stays with the current user.
    const std::optional<uid_t> asUser = geteuid() == 0 ? std::optional<uid_t>(user) : std::nullopt;
    for (int attempt = 1; attempt <= kRelaunchAttempts; ++attempt) {
        const VTLaunchResult result = launchApplication(*bundle, path, asUser, digest);
        // Failing to spawn and spawning with a nonzero exit status are logged differently, but
        // both lead to another attempt.
        if (!result.spawned) {
            vtLog("VTInstaller: Warning - could not spawn relaunch (attempt %d/%d): %s", attempt, kRelaunchAttempts,
                  result.description.c_str());
        } else if (result.openExitStatus == 0) {
            vtLog("VTInstaller: Relaunched %s (console uid=%u, attempt %d)", name.c_str(), unsigned(user), attempt);
            return;
        } else {
            if (!result.description.empty())
                vtLog("VTInstaller: %s", result.description.c_str());
            vtLog("VTInstaller: relaunch attempt %d/%d failed (open exit %d); retrying", attempt, kRelaunchAttempts,
                  result.openExitStatus);
        }
        if (attempt < kRelaunchAttempts)
            usleep(300000);
    }
    vtLog("VTInstaller: ERROR - could not relaunch app at %s after %d attempts", path.c_str(), kRelaunchAttempts);
}

std::optional<int> VTInstallerService::exitCode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return exitCode_;
}

int vtRunInstallerService(const VTInstallerServiceConfiguration& configuration) {
    // Declared before the service, which keeps a reference to it.
    VTMainQueue mainQueue;
    auto service = std::make_shared<VTInstallerService>(mainQueue);
    service->pipeline.requireArchiveSignatureBeforeExtraction = true;
    service->archivePath = configuration.archivePath;
    service->targetBundlePath = configuration.targetBundlePath;
    service->publicKey = configuration.publicKey;
    service->signature = configuration.signature;
    service->expectedTeamIdentifier = VTCodeSigningVerifier::teamIdentifierFromMainExecutable();
    service->requireTeamIdentifierPinning = true;

    const std::string serviceName = configuration.hostBundleIdentifier + VTInstallerStrings::kServiceSuffix;
    std::string problem;
    const auto path = VTServiceMessages::socketPath(serviceName, &problem);
    // SOCK_SEQPACKET preserves packet boundaries, so one receive yields one whole message;
    // receivePacket and the fixed-size token frame depend on that.
    const int listener = path ? socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0) : -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const auto socketFolder = path ? VTFolder::fromPath(VTPathText::parentPath(*path)) : std::nullopt;
    const std::string socketName = path ? VTPathText::lastPathComponent(*path) : std::string();
    // Only a socket is removed; any other kind of file under this name stays and makes bind fail.
    // The steps below run as bind, mode, listen, so no client can connect before the permissions
    // are set: open to all users when run as root, to the owner alone otherwise.
    if (socketFolder) {
        const auto st = socketFolder->statBeneath(socketName);
        if (st && S_ISSOCK(st->st_mode))
            unlinkat(socketFolder->fd(), socketName.c_str(), 0);  // a socket left in our private folder by an earlier run
        std::copy(path->begin(), path->end(), address.sun_path);
    }
    // A socket is bound by its path; the folder is root's own (/run/vantry) or the user's private runtime folder.
    if (listener < 0 || !socketFolder || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || fchmodat(socketFolder->fd(), socketName.c_str(), geteuid() == 0 ? 0666 : 0600, 0) != 0
        || ::listen(listener, 8) != 0) {
        vtLog("VTInstaller: could not listen for %s: %s", serviceName.c_str(),
              path ? vtErrnoText(errno).c_str() : problem.c_str());
        if (listener >= 0)
            close(listener);
        return VTInstallerExitListenerEnded;
    }
    vtLog("VTInstaller: XPC listener running for %s (uid=%d euid=%d, pinning=%d)", serviceName.c_str(), int(getuid()),
          int(geteuid()), service->requireTeamIdentifierPinning ? 1 : 0);

    // Read before the first accept; clients that connect while this read waits stay in the listen
    // backlog.
    service->hostToken = readStartToken();
    // Connections being admitted, per user: one user's connections never take another's room.
    struct Pending {
        std::mutex mutex;
        std::map<uid_t, int> byUser;
    };
    auto pending = std::make_shared<Pending>();
    // Sleeps until a client connects, a task is posted or the next delayed task is due. That last
    // timeout is what lets a delayed exit code take effect on an otherwise idle service.
    while (!service->exitCode()) {
        pollfd entries[2] = {{listener, POLLIN, 0}, {mainQueue.wakeFD(), POLLIN, 0}};
        const int wait = mainQueue.millisecondsUntilNextTask();
        // After an interrupted poll both revents are still 0 from their initialisation, so nothing
        // is accepted and the round only runs queued tasks.
        if (poll(entries, 2, wait) < 0 && errno != EINTR)
            break;
        if (entries[0].revents & POLLIN) {
            const int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                const auto peer = vtCapturePeer(fd);
                auto connection = std::make_shared<VTConnection>(fd, peer.value_or(VTPeer{}));
                const uid_t user = connection->peer().uid;
                bool room = false;
                {
                    std::lock_guard<std::mutex> lock(pending->mutex);
                    // A user seen for the first time starts at 0, so counts 0 to 3 admit and a
                    // fifth simultaneous connection is refused. An increment made here has to be
                    // undone on every path: below when a host is already claimed, otherwise at the
                    // end of the thread.
                    room = pending->byUser[user] < kMaximumPendingPerUser;
                    if (room)
                        ++pending->byUser[user];
                }
                if (service->hostClaimed()) {
                    service->logRefusedFurtherHost(connection.get());
                    if (room) {
                        std::lock_guard<std::mutex> lock(pending->mutex);
                        --pending->byUser[user];
                    }
                } else if (!room) {
                    vtLog("VTInstaller: refusing connection from PID %d; too many connections are being checked",
                          int(connection->peer().pid));
                } else {
                    // The secret and the peer check run beside the main loop, never on it.
                    std::thread([service, connection, pending, user] {
                        service->admitConnection(connection);
                        std::lock_guard<std::mutex> lock(pending->mutex);
                        --pending->byUser[user];
                    }).detach();
                }
            }
        }
        // Runs in every round, whether or not a client was accepted, and before exitCode is tested
        // again.
        mainQueue.runPending();
    }
    close(listener);
    unlinkat(socketFolder->fd(), socketName.c_str(), 0);
    const std::optional<int> code = service->exitCode();
    // Needed because _exit does not flush stdio buffers. Detached threads may still use the queue
    // on this stack frame, which a normal return would destroy under them.
    fflush(stderr);
    // Connection threads may still wait on their sockets; the process ends without unwinding them.
    _exit(code.value_or(VTInstallerExitListenerEnded));
}
