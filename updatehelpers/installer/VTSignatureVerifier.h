#pragma once

#include <optional>
#include <string>

// Checks the Ed25519 signature of a whole file, hashed straight from a read-only private mapping of it.
class VTSignatureVerifier {
public:
    // signature and publicKey are strict base64 (64 and 32 bytes once decoded). Every failure is logged.
    static bool verifyFileAtPath(const std::optional<std::string>& path, const std::optional<std::string>& signature,
                                 const std::optional<std::string>& publicKey);
};
