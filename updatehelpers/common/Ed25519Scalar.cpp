/*
 * Reduces 512-bit numbers modulo the group order L and computes a * b + c on top of that. The
 * number is split into 24 signed limbs of 21 bits, the limbs from 2^252 upwards are folded into
 * lower ones, and carries between the folds keep the limbs small enough for 64-bit products. Loop
 * bounds and shifts don't depend on the values.
 */
#include "updatehelpers/common/Ed25519Scalar.h"

#include <cstring>

namespace ed25519 {

namespace {

using u128 = unsigned __int128;

// 2^252 = -(666643 + 470296*2^21 + 654183*2^42 - 997805*2^63 + 136657*2^84 - 683901*2^105) mod L, so a limb at
// 21*i (i >= 12) folds into the six limbs starting at 21*(i - 12).
void fold(int64_t s[24], int i) {
    s[i - 12] += s[i] * 666643;
    s[i - 11] += s[i] * 470296;
    s[i - 10] += s[i] * 654183;
    s[i - 9] -= s[i] * 997805;
    s[i - 8] += s[i] * 136657;
    s[i - 7] -= s[i] * 683901;
    s[i] = 0;
}

// Rounded carry: leaves the limb in [-2^20, 2^20).
void carryRounded(int64_t s[24], int i) {
    // Adding 2^20 first rounds to the nearest multiple of 2^21. A limb of 2^20 thus carries 1 and
    // leaves -2^20.
    const int64_t carry = (s[i] + (int64_t(1) << 20)) >> 21;
    s[i + 1] += carry;
    s[i] -= carry * (int64_t(1) << 21);
}

void carryFloor(int64_t s[24], int i) {
    const int64_t carry = s[i] >> 21;
    s[i + 1] += carry;
    s[i] -= carry * (int64_t(1) << 21);
}

uint64_t bitsAt(const uint8_t s[64], int bit, int count) {
    uint64_t v = 0;
    const int firstByte = bit / 8;
    // The end check matters for the top limb, which starts in byte 60 and has only four bytes left
    // to read.
    for (int b = 0; b < 8 && firstByte + b < 64; ++b)
        v |= uint64_t(s[firstByte + b]) << (8 * b);
    return (v >> (bit % 8)) & ((uint64_t(1) << count) - 1);
}

} // namespace

void scReduce(uint8_t out[32], const uint8_t in[64]) {
    int64_t s[24];
    for (int i = 0; i < 23; ++i)
        s[i] = int64_t(bitsAt(in, 21 * i, 21));
    // The last limb takes the remaining 29 bits rather than 21.
    s[23] = int64_t(bitsAt(in, 21 * 23, 512 - 21 * 23));

    // Clears limbs 18 to 23 into limbs 6 to 16. Those must be carried down before limbs 12 to 17
    // are multiplied in turn.
    for (int i = 23; i >= 18; --i)
        fold(s, i);
    for (int i = 6; i <= 16; i += 2)
        carryRounded(s, i);
    for (int i = 7; i <= 15; i += 2)
        carryRounded(s, i);

    for (int i = 17; i >= 12; --i)
        fold(s, i);
    for (int i = 0; i <= 10; i += 2)
        carryRounded(s, i);
    for (int i = 1; i <= 11; i += 2)
        carryRounded(s, i);

    // The carry out of limb 11 refills limb 12, so it is folded again, and once more after the
    // next chain. Floor carries leave limbs 0 to 10 non-negative, as the OR-based packing below
    // requires.
    fold(s, 12);
    for (int i = 0; i <= 11; ++i)
        carryFloor(s, i);
    fold(s, 12);
    for (int i = 0; i <= 10; ++i)
        carryFloor(s, i);

    uint64_t words[4] = {0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        const uint64_t limb = uint64_t(s[i]);
        const int bit = 21 * i;
        words[bit / 64] |= limb << (bit % 64);
        // Handles a limb that straddles two words: limb 3 starts at bit 63, so one bit goes into
        // word 0 and the rest into word 1. The condition also prevents a shift by 64, which is
        // undefined.
        if (bit % 64 > 64 - 22 && bit / 64 + 1 < 4)
            words[bit / 64 + 1] |= limb >> (64 - bit % 64);
    }
    std::memcpy(out, words, 32);
}

void scMulAdd(uint8_t out[32], const uint8_t a[32], const uint8_t b[32], const uint8_t c[32]) {
    uint64_t x[4], y[4], z[4];
    std::memcpy(x, a, 32);
    std::memcpy(y, b, 32);
    std::memcpy(z, c, 32);
    // c is preloaded, so the multiplication adds it on the way. The largest result still fits 512
    // bits, and each t fits 128.
    uint64_t product[8] = {z[0], z[1], z[2], z[3], 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < 4; ++j) {
            const u128 t = u128(x[i]) * y[j] + product[i + j] + carry;
            product[i + j] = uint64_t(t);
            carry = uint64_t(t >> 64);
        }
        product[i + 4] = carry;  // still zero before this row
    }
    uint8_t wide[64];
    std::memcpy(wide, product, 64);
    scReduce(out, wide);
}

} // namespace ed25519
