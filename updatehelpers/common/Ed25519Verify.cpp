#include "updatehelpers/common/Ed25519.h"

#include "updatehelpers/common/Ed25519Group.h"
#include "updatehelpers/common/Ed25519Scalar.h"
#include "updatehelpers/common/Sha512.h"

#include <cstring>

using namespace ed25519;

namespace {

// A key of order dividing 8 makes [h]A vanish (up to torsion), so one signature would verify every message.
bool hasSmallOrder(const GeP3& point) {
    GeP1P1 doubled;
    GeP3 p = point;
    for (int i = 0; i < 3; ++i) {
        geP3Dbl(doubled, p);
        geP1P1ToP3(p, doubled);
    }
    uint8_t encoded[32];
    geP3ToBytes(encoded, p);
    static const uint8_t identity[32] = {1};
    return std::memcmp(encoded, identity, 32) == 0;
}

} // namespace

int ed25519Verify(const uint8_t signature[64], const uint8_t* message, uint64_t messageLength,
                  const uint8_t publicKey[32]) {
    if (!signature || !publicKey || (!message && messageLength > 0))
        return 0;
    if (signature[63] & 0xE0)
        return 0;

    GeP3 negatedA;
    if (!geFromBytesNegateVartime(negatedA, publicKey) || hasSmallOrder(negatedA))
        return 0;
    // Only the canonical encoding of A is a key: y below p, and (x being non-zero here) the sign bit of x.
    uint8_t reencoded[32];
    geP3ToBytes(reencoded, negatedA);
    reencoded[31] ^= 0x80;
    if (std::memcmp(reencoded, publicKey, 32) != 0)
        return 0;

    uint8_t digest[64];
    Sha512Context context;
    sha512Init(&context);
    sha512Update(&context, signature, 32);
    sha512Update(&context, publicKey, 32);
    if (messageLength > 0)
        sha512Update(&context, message, messageLength);
    sha512Final(&context, digest);
    uint8_t h[32];
    scReduce(h, digest);

    GeP2 rCheck;
    geDoubleScalarMultVartime(rCheck, h, negatedA, signature + 32);
    uint8_t encoded[32];
    geP2ToBytes(encoded, rCheck);
    return std::memcmp(encoded, signature, 32) == 0 ? 1 : 0;
}
