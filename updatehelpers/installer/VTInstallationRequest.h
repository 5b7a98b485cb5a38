#pragma once

#include "updatehelpers/common/VTPlist.h"

#include <optional>
#include <string>

// What to install: the downloaded archive, the installed bundle it replaces, and the archive's EdDSA signature and
// the installed application's public key (base64), each optional.
struct VTInstallationRequest {
    std::string archivePath;
    std::string targetBundlePath;
    std::optional<std::string> signature;
    std::optional<std::string> publicKey;

    // Coded form: the four strings under "archivePath", "targetBundlePath", "signature" and "publicKey"; a value of
    // any other type makes the whole form unreadable.
    VTPlistPtr toPlist() const;
    static std::optional<VTInstallationRequest> fromPlist(plist_t node);
};
