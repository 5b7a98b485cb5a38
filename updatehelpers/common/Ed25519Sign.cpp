/*
 * Creates seeds, derives key pairs and signs messages. A seed is hashed into 64 bytes: the first
 * half becomes the secret scalar, the second feeds the nonce. Signing then commits to R =
 * [nonce]B, hashes R, public key and message, and combines the results modulo L.
 */
#include "updatehelpers/common/Ed25519.h"

#include "updatehelpers/common/Ed25519Group.h"
#include "updatehelpers/common/Ed25519Scalar.h"
#include "updatehelpers/common/Sha512.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

using namespace ed25519;

namespace {

void expandSeed(uint8_t az[64], const uint8_t seed[32]) {
    sha512Digest(seed, 32, az);
    // Makes the scalar a multiple of 8 with bit 254 set and bit 255 clear. Byte 31 is then 64 to
    // 127, within what geScalarMultBase accepts.
    az[0] &= 248;
    az[31] &= 63;
    az[31] |= 64;
}

void wipe(void* data, size_t length) {
    // Unlike a plain memset before return, this call is not optimized away.
    explicit_bzero(data, length);
}

} // namespace

void ed25519KeyPairFromSeed(uint8_t publicKey[32], uint8_t secretKey[64], const uint8_t seed[32]) {
    uint8_t az[64];
    expandSeed(az, seed);
    GeP3 a;
    geScalarMultBase(a, az);
    geP3ToBytes(publicKey, a);
    // memmove allows the seed to lie already in secretKey.
    std::memmove(secretKey, seed, 32);
    std::memcpy(secretKey + 32, publicKey, 32);
    wipe(az, sizeof az);
}

void ed25519Sign(uint8_t signature[64], const uint8_t* message, uint64_t messageLength, const uint8_t secretKey[64]) {
    static const uint8_t empty = 0;
    if (!message)
        message = &empty;
    uint8_t az[64];
    expandSeed(az, secretKey);

    uint8_t nonceDigest[64];
    Sha512Context context;
    sha512Init(&context);
    // The nonce depends on the secret half and the message. Using one nonce for two different
    // messages would reveal the secret scalar.
    sha512Update(&context, az + 32, 32);
    if (messageLength > 0)
        sha512Update(&context, message, messageLength);
    sha512Final(&context, nonceDigest);
    uint8_t nonce[32];
    scReduce(nonce, nonceDigest);

    GeP3 r;
    geScalarMultBase(r, nonce);
    uint8_t encodedR[32];
    geP3ToBytes(encodedR, r);

    uint8_t hramDigest[64];
    sha512Init(&context);
    sha512Update(&context, encodedR, 32);
    // The stored public key is used without being recomputed, so it must belong to the seed in the
    // first half.
    sha512Update(&context, secretKey + 32, 32);
    if (messageLength > 0)
        sha512Update(&context, message, messageLength);
    sha512Final(&context, hramDigest);
    uint8_t hram[32];
    scReduce(hram, hramDigest);

    std::memcpy(signature, encodedR, 32);
    // S = hram * scalar + nonce mod L.
    scMulAdd(signature + 32, hram, az, nonce);

    wipe(az, sizeof az);
    wipe(nonceDigest, sizeof nonceDigest);
    wipe(nonce, sizeof nonce);
}

bool ed25519CreateSeed(uint8_t seed[32]) {
    size_t filled = 0;
    while (filled < 32) {
        // The kernel may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // continues from what is filled. After a failure seed may be partly written.
        const ssize_t n = getrandom(seed + filled, 32 - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        filled += size_t(n);
    }
    return true;
}
