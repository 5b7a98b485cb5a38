/*
 * Derives every test key from a 32-byte seed filled with a fixed tag. chainFrom has the root sign
 * an issuing certificate and the issuing key sign a team's leaf, then returns the leaf's secret
 * key with both certificates, leaf first. The trust anchor list holds the same root that identity
 * signs with, while foreignIdentity starts from another one.
 */
#include "updatehelpers/testanchor/TestSigning.h"

#include "updatehelpers/common/Base64.h"

namespace TestSigning {

namespace {

std::vector<uint8_t> seedKey(uint8_t tag, uint8_t index = 0) {
    std::vector<uint8_t> seed(32, tag);
    seed[0] = index;
    return VTSigner::secretKeyFromSeed(seed);
}

uint8_t teamIndex(const std::string& team) {
    uint8_t h = 0;
    for (char c : team)
        h = uint8_t(h * 31 + uint8_t(c));
    return h;
}

VTSigningIdentity chainFrom(const std::vector<uint8_t>& root, uint8_t issuerTag, uint8_t leafTag,
                            const std::string& team, bool application) {
    const std::vector<uint8_t> issuer = seedKey(issuerTag);
    // The top bit of the seed byte separates a team's application leaf from its other leaf: for
    // team "A" the bytes are 0x41 and 0xC1.
    const std::vector<uint8_t> leaf = seedKey(leafTag, teamIndex(team) ^ (application ? 0 : 0x80));
    const VTCertificate ca =
        VTSigner::issueCertificate(root, "Test Issuing Authority", "", VTSigner::publicKeyOf(issuer), {"ca"});
    std::vector<std::string> flags;
    if (application)
        flags.push_back("application");
    const VTCertificate leafCertificate =
        VTSigner::issueCertificate(issuer, "Test Developer " + team, team, VTSigner::publicKeyOf(leaf), flags);
    return VTSigningIdentity{leaf, {leafCertificate, ca}};
}

} // namespace

std::vector<uint8_t> rootPublicKey() { return VTSigner::publicKeyOf(seedKey(0x11)); }

VTSigningIdentity identity(const std::string& team, bool application) {
    return chainFrom(seedKey(0x11), 0x22, 0x33, team, application);
}

VTSigningIdentity foreignIdentity(const std::string& team) { return chainFrom(seedKey(0x44), 0x55, 0x66, team, true); }

// Just the low eight bits of index count, so 256 yields the key of 0.
std::vector<uint8_t> archiveSecretKey(int index) { return seedKey(0x77, uint8_t(index)); }

std::string archivePublicKey(int index) { return base64Encode(VTSigner::publicKeyOf(archiveSecretKey(index))); }

} // namespace TestSigning

const std::vector<std::vector<uint8_t>>& vtTrustAnchors() {
    static const std::vector<std::vector<uint8_t>> anchors = {TestSigning::rootPublicKey()};
    return anchors;
}
