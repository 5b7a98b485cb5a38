#pragma once

#include "updatehelpers/tools/VTSigner.h"

#include <string>
#include <vector>

// Fixed keys for tests: a root (the test trust anchor), an issuing certificate below it, leaves per team, and a
// chain to a foreign root that no build trusts.
namespace TestSigning {

inline constexpr const char* kTeam = "TESTTEAM01";
inline constexpr const char* kOtherTeam = "OTHERTEAM2";

std::vector<uint8_t> rootPublicKey();
VTSigningIdentity identity(const std::string& team = kTeam, bool application = true);
VTSigningIdentity foreignIdentity(const std::string& team = kTeam);

// Archive (EdDSA) keys, distinct per index.
std::vector<uint8_t> archiveSecretKey(int index = 0);
std::string archivePublicKey(int index = 0);  // base64

} // namespace TestSigning
