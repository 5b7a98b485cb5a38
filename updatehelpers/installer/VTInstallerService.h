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

// Runs the service until it exits: 0 after a successful swap, 3 when the listener could not run or its loop ended.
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
    double tokenTimeout = 5.0;  // seconds a new connection has to present it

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
    // Whom a root service starts the application as: the console user, else the bundle's owner unless that is
    // root; none: not at all.
    static std::optional<uid_t> relaunchUser(uint32_t consoleUser, const std::string& path);
    std::optional<uint32_t> consoleUserOverride;  // tests stand in for logind's answer

    // Messages to the host through the current connection; errors are only logged.
    void sendToHost(const std::string& packet);

    std::optional<int> exitCode() const;

private:
    void finish(bool success, const std::optional<VTError>& error);

    VTMainQueue& mainQueue_;
    mutable std::mutex mutex_;
    std::shared_ptr<VTConnection> connection_;
    std::optional<std::string> preparedBundlePath_;
    bool prepared_ = false;
    bool installStarted_ = false;
    bool hostClaimed_ = false;
    int hostPidFD_ = -1;
    std::optional<int> exitCode_;
};
