/*
 * Computes SHA-512 digests, either in one call or piece by piece through a context. Init loads the
 * starting state, Update feeds whole 128-byte blocks to compress and keeps any remainder in the
 * context's buffer, and Final pads that remainder, adds the message length and writes the 64-byte
 * result. The context carries everything between calls, so Init must come first, and again before
 * a context is reused after Final. sha512Digest runs the three steps on a context of its own.
 */
#include "updatehelpers/common/Sha512.h"

#include <cstring>

namespace {

constexpr uint64_t kRoundConstants[80] = {
    0x428a2f98d728ae22ULL, 0x7137449123ef65cdULL, 0xb5c0fbcfec4d3b2fULL, 0xe9b5dba58189dbbcULL,
    0x3956c25bf348b538ULL, 0x59f111f1b605d019ULL, 0x923f82a4af194f9bULL, 0xab1c5ed5da6d8118ULL,
    0xd807aa98a3030242ULL, 0x12835b0145706fbeULL, 0x243185be4ee4b28cULL, 0x550c7dc3d5ffb4e2ULL,
    0x72be5d74f27b896fULL, 0x80deb1fe3b1696b1ULL, 0x9bdc06a725c71235ULL, 0xc19bf174cf692694ULL,
    0xe49b69c19ef14ad2ULL, 0xefbe4786384f25e3ULL, 0x0fc19dc68b8cd5b5ULL, 0x240ca1cc77ac9c65ULL,
    0x2de92c6f592b0275ULL, 0x4a7484aa6ea6e483ULL, 0x5cb0a9dcbd41fbd4ULL, 0x76f988da831153b5ULL,
    0x983e5152ee66dfabULL, 0xa831c66d2db43210ULL, 0xb00327c898fb213fULL, 0xbf597fc7beef0ee4ULL,
    0xc6e00bf33da88fc2ULL, 0xd5a79147930aa725ULL, 0x06ca6351e003826fULL, 0x142929670a0e6e70ULL,
    0x27b70a8546d22ffcULL, 0x2e1b21385c26c926ULL, 0x4d2c6dfc5ac42aedULL, 0x53380d139d95b3dfULL,
    0x650a73548baf63deULL, 0x766a0abb3c77b2a8ULL, 0x81c2c92e47edaee6ULL, 0x92722c851482353bULL,
    0xa2bfe8a14cf10364ULL, 0xa81a664bbc423001ULL, 0xc24b8b70d0f89791ULL, 0xc76c51a30654be30ULL,
    0xd192e819d6ef5218ULL, 0xd69906245565a910ULL, 0xf40e35855771202aULL, 0x106aa07032bbd1b8ULL,
    0x19a4c116b8d2d0c8ULL, 0x1e376c085141ab53ULL, 0x2748774cdf8eeb99ULL, 0x34b0bcb5e19b48a8ULL,
    0x391c0cb3c5c95a63ULL, 0x4ed8aa4ae3418acbULL, 0x5b9cca4f7763e373ULL, 0x682e6ff3d6b2b8a3ULL,
    0x748f82ee5defb2fcULL, 0x78a5636f43172f60ULL, 0x84c87814a1f0ab72ULL, 0x8cc702081a6439ecULL,
    0x90befffa23631e28ULL, 0xa4506cebde82bde9ULL, 0xbef9a3f7b2c67915ULL, 0xc67178f2e372532bULL,
    0xca273eceea26619cULL, 0xd186b8c721c0c207ULL, 0xeada7dd6cde0eb1eULL, 0xf57d4f7fee6ed178ULL,
    0x06f067aa72176fbaULL, 0x0a637dc5a2c898a6ULL, 0x113f9804bef90daeULL, 0x1b710b35131c471bULL,
    0x28db77f523047d84ULL, 0x32caab7b40c72493ULL, 0x3c9ebe0a15c9bebcULL, 0x431d67c49c100d4cULL,
    0x4cc5d4becb3e42b6ULL, 0x597f299cfc657e2aULL, 0x5fcb6fab3ad6faecULL, 0x6c44198c4a475817ULL,
};

constexpr uint64_t kInitialState[8] = {
    0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL, 0xa54ff53a5f1d36f1ULL,
    0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL, 0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL,
};

// n must lie between 1 and 63: at 0 or 64 one of the two shifts would be by the full width, which
// C++ leaves undefined.
inline uint64_t rotr(uint64_t x, int n) { return (x >> n) | (x << (64 - n)); }

// memcpy lets p have any alignment, which matters because blocks may start anywhere in the
// caller's data. The swap turns the big-endian bytes into a number on a little-endian host.
inline uint64_t loadBigEndian64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

inline void storeBigEndian64(uint8_t* p, uint64_t v) {
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

#define VT_SHA512_S0(x) (rotr(x, 28) ^ rotr(x, 34) ^ rotr(x, 39))
#define VT_SHA512_S1(x) (rotr(x, 14) ^ rotr(x, 18) ^ rotr(x, 41))
#define VT_SHA512_s0(x) (rotr(x, 1) ^ rotr(x, 8) ^ ((x) >> 7))
#define VT_SHA512_s1(x) (rotr(x, 19) ^ rotr(x, 61) ^ ((x) >> 6))
// Takes the bit of y where x has a 1 and the bit of z where it has a 0: with x = 1 the z terms
// cancel and leave y.
#define VT_SHA512_CH(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))
#define VT_SHA512_MAJ(x, y, z) (((x) & (y)) | ((z) & ((x) | (y))))
// One round; the eight working variables rotate by renaming instead of moving.
#define VT_SHA512_ROUND(a, b, c, d, e, f, g, h, i, w)                                                                   \
    {                                                                                                                   \
        const uint64_t t1 = h + VT_SHA512_S1(e) + VT_SHA512_CH(e, f, g) + kRoundConstants[i] + (w);                      \
        const uint64_t t2 = VT_SHA512_S0(a) + VT_SHA512_MAJ(a, b, c);                                                   \
        d += t1;                                                                                                        \
        h = t1 + t2;                                                                                                    \
    }
// Each line shifts the names by one place, so after eight rounds every variable is back under its
// own name and the macro can be repeated. W(i) may change the schedule, so a round must expand it
// exactly once.
#define VT_SHA512_EIGHT(i, W)                                                                                           \
    VT_SHA512_ROUND(a, b, c, d, e, f, g, h, i, W(i))                                                                    \
    VT_SHA512_ROUND(h, a, b, c, d, e, f, g, i + 1, W(i + 1))                                                            \
    VT_SHA512_ROUND(g, h, a, b, c, d, e, f, i + 2, W(i + 2))                                                            \
    VT_SHA512_ROUND(f, g, h, a, b, c, d, e, i + 3, W(i + 3))                                                            \
    VT_SHA512_ROUND(e, f, g, h, a, b, c, d, i + 4, W(i + 4))                                                            \
    VT_SHA512_ROUND(d, e, f, g, h, a, b, c, i + 5, W(i + 5))                                                            \
    VT_SHA512_ROUND(c, d, e, f, g, h, a, b, i + 6, W(i + 6))                                                            \
    VT_SHA512_ROUND(b, c, d, e, f, g, h, a, i + 7, W(i + 7))

// Whole 128-byte blocks, read straight from wherever they lie (the caller's mapping or the context's buffer).
void compress(uint64_t state[8], const uint8_t* blocks, size_t count) {
    uint64_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint64_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (; count > 0; --count, blocks += 128) {
        uint64_t w[16];
#define VT_SHA512_LOAD(j) (w[j] = loadBigEndian64(blocks + 8 * (j)))
// Slot j & 15 still holds word j - 16, so += supplies that term of the sum. For j = 16, slot 0
// gains s1 of w[14], w[9] and s0 of w[1]. Words must be made in rising order.
#define VT_SHA512_NEXT(j)                                                                                               \
    (w[(j) & 15] += VT_SHA512_s1(w[((j) - 2) & 15]) + w[((j) - 7) & 15] + VT_SHA512_s0(w[((j) - 15) & 15]))
        VT_SHA512_EIGHT(0, VT_SHA512_LOAD)
        VT_SHA512_EIGHT(8, VT_SHA512_LOAD)
        for (int i = 16; i < 80; i += 16) {
            VT_SHA512_EIGHT(i, VT_SHA512_NEXT)
            VT_SHA512_EIGHT(i + 8, VT_SHA512_NEXT)
        }
#undef VT_SHA512_LOAD
#undef VT_SHA512_NEXT
        // Adds the block's result to the running state and reloads the working variables with the
        // sum, ready for the next block.
        a = state[0] += a;
        b = state[1] += b;
        c = state[2] += c;
        d = state[3] += d;
        e = state[4] += e;
        f = state[5] += f;
        g = state[6] += g;
        h = state[7] += h;
    }
}

} // namespace

int sha512Init(Sha512Context* context) {
    if (!context)
        return 1;
    std::memcpy(context->state, kInitialState, sizeof kInitialState);
    context->bitCount = 0;
    context->bufferedBytes = 0;
    return 0;
}

int sha512Update(Sha512Context* context, const void* data, uint64_t length) {
    if (!context || !data || context->bufferedBytes > 128)
        return 1;
    const auto* bytes = static_cast<const uint8_t*>(data);
    while (length > 0) {
        // Whole blocks bypass the buffer, but only when it is empty, or bytes would be hashed out
        // of order. From a fresh context, 300 bytes give 2 blocks here (256 bytes, 2048 bits) and
        // leave 44 in the buffer.
        if (context->bufferedBytes == 0 && length >= 128) {
            const uint64_t blocks = length / 128;
            compress(context->state, bytes, size_t(blocks));
            context->bitCount += 1024 * blocks;
            bytes += 128 * blocks;
            length -= 128 * blocks;
            continue;
        }
        uint64_t take = 128 - context->bufferedBytes;
        if (take > length)
            take = length;
        std::memcpy(context->buffer + context->bufferedBytes, bytes, take);
        context->bufferedBytes += take;
        bytes += take;
        length -= take;
        if (context->bufferedBytes == 128) {
            compress(context->state, context->buffer, 1);
            context->bitCount += 1024;
            context->bufferedBytes = 0;
        }
    }
    return 0;
}

int sha512Final(Sha512Context* context, uint8_t* output) {
    if (!context || !output || context->bufferedBytes >= 128)
        return 1;
    // Up to here bitCount covers compressed blocks only, so the buffered rest is added before
    // padding grows bufferedBytes. For a message of 300 bytes that is 2048 + 352 = 2400 bits.
    context->bitCount += 8 * context->bufferedBytes;
    context->buffer[context->bufferedBytes++] = 0x80;
    // The last 16 bytes of the final block belong to the length. With 111 bytes buffered the
    // marker makes 112 and the length still fits; with 112 it makes 113, so this block is
    // zero-filled and compressed and the length goes into another.
    if (context->bufferedBytes > 112) {
        std::memset(context->buffer + context->bufferedBytes, 0, 128 - context->bufferedBytes);
        compress(context->state, context->buffer, 1);
        context->bufferedBytes = 0;
    }
    // Clears up to byte 119, which includes the upper half of the 128-bit length field; bitCount
    // fills the lower half.
    std::memset(context->buffer + context->bufferedBytes, 0, 120 - context->bufferedBytes);
    storeBigEndian64(context->buffer + 120, context->bitCount);
    compress(context->state, context->buffer, 1);
    context->bufferedBytes = 0;
    for (int i = 0; i < 8; ++i)
        storeBigEndian64(output + 8 * i, context->state[i]);
    return 0;
}

void sha512Digest(const void* data, uint64_t length, uint8_t* output) {
    Sha512Context context;
    sha512Init(&context);
    // Update rejects a null pointer, so empty input gets a real address that is never read.
    static const uint8_t empty = 0;
    sha512Update(&context, length ? data : &empty, length);
    sha512Final(&context, output);
}
