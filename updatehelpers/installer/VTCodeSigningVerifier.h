#pragma once

#include "updatehelpers/common/VTError.h"

#include <optional>
#include <string>

// The code-signature side of update verification, over our own code signature: the new bundle must satisfy the
// installed application's designated requirement (anchored in our trust anchor, same team), and a signed archive
// must come from the installed application's team with released-application certificates.
class VTCodeSigningVerifier {
public:
    using Path = std::optional<std::string>;

    static bool codeSignatureIsValidAtBundleURL(const Path& newBundle, const Path& installedBundle, VTError* error);
    static bool codeSignatureIsValidAtDownloadURL(const Path& archive, const Path& installedBundle, VTError* error);
    static std::optional<std::string> teamIdentifierFromMainExecutable();
    static std::optional<std::string> teamIdentifierAtURL(const Path& path);
    static bool bundleHasUpdateSecurityPolicy(const Path& bundle);
    static void logSigningInfoForCode(const std::string& path, const std::string& label);
};

// The error the code-signing checks hand on as the underlying error: the status and its meaning.
VTError vtCodeSigningStatusError(int status);
inline constexpr const char* kNSOSStatusErrorDomain = "NSOSStatusErrorDomain";
inline constexpr const char* kVTUpdateSecurityPolicyKey = "NSUpdateSecurityPolicy";
inline constexpr const char* kVTPublicEDKeyKey = "VTPublicEDKey";
