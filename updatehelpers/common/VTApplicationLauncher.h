#pragma once

#include <optional>
#include <string>
#include <sys/types.h>

// Starts an application bundle's executable directly (never through a shell), detached in its own session, with
// no arguments and "/" as its working folder. When a user id other than our own is given (we must be root), the
// application runs as that user with that user's groups and a login-like environment.
struct VTLaunchResult {
    bool spawned = false;      // the opening process could be started at all
    int openExitStatus = 0;    // 0 when the application's executable was started
    int errorNumber = 0;
    std::string description;   // why it failed, empty on success
    bool succeeded() const { return spawned && openExitStatus == 0; }
};

VTLaunchResult launchApplication(const std::string& bundlePath, std::optional<uid_t> asUser = std::nullopt);
