#pragma once

#include "updatehelpers/common/VTError.h"
#include "updatehelpers/installer/VTInstallationPipeline.h"
#include "updatehelpers/installer/VTPeerIdentity.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class VTMainQueue;

struct VTInstallerServiceConfiguration {
    std::string hostBundleIdentifier;
    std::string archivePath;
    std::string targetBundlePath;
    std::optional<std::string> publicKey;
    std::optional<std::string> signature;
};

// Runs the service until it exits: 0 after a successful swap, 2 after a failed swap or a host that did not quit
// (error 601), 3 when the listener could not run or its loop ended.
int vtRunInstallerService(const VTInstallerServiceConfiguration& configuration);

// One accepted host connection: its socket and the peer as the kernel saw it.
class VTConnection {
public:
    VTConnection(int fd, VTPeer peer);
    ~VTConnection();
    int fd() const { return fd_; }
    const VTPeer& peer() const { return peer_; }
    bool send(const std::string& packet, std::string* problem);
    void shutDown();

private:
    int fd_;
    VTPeer peer_;
    std::mutex sendMutex_;
};

class VTInstallerService : public std::enable_shared_from_this<VTInstallerService> {
public:
    explicit VTInstallerService(VTMainQueue& mainQueue);
    ~VTInstallerService();

    std::optional<std::string> expectedTeamIdentifier;
    bool requireTeamIdentifierPinning = false;
    std::string archivePath;
    std::string targetBundlePath;
    std::optional<std::string> publicKey;
    std::optional<std::string> signature;
    VTInstallationPipeline pipeline;
    double hostExitTimeout = 30.0;  // how long the host has to quit after the update is prepared

    // The one-time secret the host must present first; none: no host is accepted.
    std::optional<std::string> hostToken;
    double tokenTimeout = 2.0;  // seconds a new connection has to present it, before any other check

    // Listener delegate: accepts the first connection that passes every check (team signature, host token) and
    // no other for the life of the service. Runs on the connection's own thread, never on the main loop.
    bool shouldAcceptNewConnection(const std::shared_ptr<VTConnection>& connection);
    bool connectionPresentsHostToken(const VTConnection* connection);
    bool hostClaimed() const;
    void logRefusedFurtherHost(const VTConnection* connection);
    // The connection's own thread: the checks, then the host's requests.
    void admitConnection(const std::shared_ptr<VTConnection>& connection);
    bool connectionHasValidTeamIdentifier(const VTConnection* connection);
    void connectionInvalidated(const VTConnection* connection);
    // Makes a connection the current one (the listener does so after the peer check).
    void setConnection(std::shared_ptr<VTConnection> connection);

    // The request protocol; runs on the connection's own thread.
    void startInstallationFromHostProcess(int32_t reportedProcessID, const std::shared_ptr<VTConnection>& via);
    void waitForHostExitThenSwap(pid_t hostProcessID);
    void performSwapAndRelaunch();
    static uint32_t consoleUserID();
    void relaunchAppAtPath(const std::string& path);

    // Messages to the host through the current connection; errors are only logged.
    void sendToHost(const std::string& packet);

    std::optional<int> exitCode() const;

private:
    void finish(bool success, const std::optional<VTError>& error);
    // After a failed swap or a host that did not quit: removes what was prepared, reports, and ends the service.
    void endAfterFailure(const VTError& error);

    VTMainQueue& mainQueue_;
    mutable std::mutex mutex_;
    std::shared_ptr<VTConnection> connection_;
    std::optional<std::string> preparedBundlePath_;
    bool prepared_ = false;
    bool installStarted_ = false;
    bool hostClaimed_ = false;
    int hostPidFD_ = -1;
    std::optional<uid_t> hostUserID_;  // the host's user, as the kernel saw it connect
    std::optional<int> exitCode_;
};
