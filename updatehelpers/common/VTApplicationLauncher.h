#pragma once

#include "updatehelpers/common/VTFolder.h"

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

// With an expected digest (SHA-512 of the executable's bytes as they were verified), the executable is opened
// before anything else, never through a link, and started only when its bytes still have that digest. When the
// file could be changed by someone other than root and the user it runs as, a sealed private copy of the checked
// bytes is started instead, so nothing can change between the check and the start.
// The executable is always opened beneath the bundle's folder held open, without following a link, and started from
// that descriptor; bundlePath is only shown (and is argument 0). The path form pins the bundle first.
VTLaunchResult launchApplication(const VTFolder& bundle, const std::string& bundlePath,
                                 std::optional<uid_t> asUser = std::nullopt,
                                 const std::optional<std::string>& expectedDigest = std::nullopt);
VTLaunchResult launchApplication(const std::string& bundlePath, std::optional<uid_t> asUser = std::nullopt,
                                 const std::optional<std::string>& expectedDigest = std::nullopt);

// SHA-512 of a bundle's executable (the one its Info.plist names), read without following links; none when there
// is no such regular file.
std::optional<std::string> vtExecutableDigest(const VTFolder& bundle);
