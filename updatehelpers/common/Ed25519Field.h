#pragma once

// Arithmetic modulo p = 2^255 - 19 on five 51-bit limbs with 128-bit products. Variable-time helpers are named so;
// everything else runs without secret-dependent branches (signing uses it too).

#include <cstdint>
#include <cstring>

namespace ed25519 {

using u128 = unsigned __int128;

struct Fe {
    uint64_t v[5];
};

inline constexpr uint64_t kLimbMask = (uint64_t(1) << 51) - 1;

inline void feZero(Fe& h) { h = Fe{{0, 0, 0, 0, 0}}; }
inline void feOne(Fe& h) { h = Fe{{1, 0, 0, 0, 0}}; }

// Brings every limb below 2^51 plus a little, folding the top carry back as 19.
inline void feCarry(Fe& h) {
    h.v[1] += h.v[0] >> 51;
    h.v[0] &= kLimbMask;
    h.v[2] += h.v[1] >> 51;
    h.v[1] &= kLimbMask;
    h.v[3] += h.v[2] >> 51;
    h.v[2] &= kLimbMask;
    h.v[4] += h.v[3] >> 51;
    h.v[3] &= kLimbMask;
    h.v[0] += 19 * (h.v[4] >> 51);
    h.v[4] &= kLimbMask;
}

inline void feAdd(Fe& h, const Fe& f, const Fe& g) {
    for (int i = 0; i < 5; ++i)
        h.v[i] = f.v[i] + g.v[i];
    feCarry(h);
}

// f - g computed as f + 2p - g, so no limb goes negative while g is carried.
inline void feSub(Fe& h, const Fe& f, const Fe& g) {
    h.v[0] = f.v[0] + 0xFFFFFFFFFFFDAULL - g.v[0];
    for (int i = 1; i < 5; ++i)
        h.v[i] = f.v[i] + 0xFFFFFFFFFFFFEULL - g.v[i];
    feCarry(h);
}

inline void feNeg(Fe& h, const Fe& f) {
    Fe zero;
    feZero(zero);
    feSub(h, zero, f);
}

inline void feReduceProducts(Fe& h, u128 r0, u128 r1, u128 r2, u128 r3, u128 r4) {
    r1 += uint64_t(r0 >> 51);
    r2 += uint64_t(r1 >> 51);
    r3 += uint64_t(r2 >> 51);
    r4 += uint64_t(r3 >> 51);
    const u128 top = u128(uint64_t(r0) & kLimbMask) + u128(uint64_t(r4 >> 51)) * 19;
    h.v[0] = uint64_t(top) & kLimbMask;
    h.v[1] = (uint64_t(r1) & kLimbMask) + uint64_t(top >> 51);
    h.v[2] = uint64_t(r2) & kLimbMask;
    h.v[3] = uint64_t(r3) & kLimbMask;
    h.v[4] = uint64_t(r4) & kLimbMask;
}

inline void feMul(Fe& h, const Fe& f, const Fe& g) {
    const uint64_t f0 = f.v[0], f1 = f.v[1], f2 = f.v[2], f3 = f.v[3], f4 = f.v[4];
    const uint64_t g0 = g.v[0], g1 = g.v[1], g2 = g.v[2], g3 = g.v[3], g4 = g.v[4];
    const uint64_t g1x = 19 * g1, g2x = 19 * g2, g3x = 19 * g3, g4x = 19 * g4;
    const u128 r0 = u128(f0) * g0 + u128(f1) * g4x + u128(f2) * g3x + u128(f3) * g2x + u128(f4) * g1x;
    const u128 r1 = u128(f0) * g1 + u128(f1) * g0 + u128(f2) * g4x + u128(f3) * g3x + u128(f4) * g2x;
    const u128 r2 = u128(f0) * g2 + u128(f1) * g1 + u128(f2) * g0 + u128(f3) * g4x + u128(f4) * g3x;
    const u128 r3 = u128(f0) * g3 + u128(f1) * g2 + u128(f2) * g1 + u128(f3) * g0 + u128(f4) * g4x;
    const u128 r4 = u128(f0) * g4 + u128(f1) * g3 + u128(f2) * g2 + u128(f3) * g1 + u128(f4) * g0;
    feReduceProducts(h, r0, r1, r2, r3, r4);
}

inline void feSq(Fe& h, const Fe& f) {
    const uint64_t f0 = f.v[0], f1 = f.v[1], f2 = f.v[2], f3 = f.v[3], f4 = f.v[4];
    const uint64_t f0d = 2 * f0, f1d = 2 * f1;
    const uint64_t f3x = 19 * f3, f4x = 19 * f4;
    const u128 r0 = u128(f0) * f0 + u128(2 * f1) * f4x + u128(2 * f2) * f3x;
    const u128 r1 = u128(f0d) * f1 + u128(2 * f2) * f4x + u128(f3) * f3x;
    const u128 r2 = u128(f0d) * f2 + u128(f1) * f1 + u128(2 * f3) * f4x;
    const u128 r3 = u128(f0d) * f3 + u128(f1d) * f2 + u128(f4) * f4x;
    const u128 r4 = u128(f0d) * f4 + u128(f1d) * f3 + u128(f2) * f2;
    feReduceProducts(h, r0, r1, r2, r3, r4);
}

// h = f^(2^n)
inline void feSqTimes(Fe& h, const Fe& f, int n) {
    feSq(h, f);
    for (int i = 1; i < n; ++i)
        feSq(h, h);
}

void feFromBytes(Fe& h, const uint8_t s[32]);  // bit 255 ignored; values >= p are kept as they are
void feToBytes(uint8_t s[32], const Fe& h);    // canonical encoding
void feInvert(Fe& out, const Fe& z);           // z^(p-2)
void fePow22523(Fe& out, const Fe& z);         // z^((p-5)/8)
bool feIsNegative(const Fe& f);                // low bit of the canonical form
bool feIsNonZero(const Fe& f);

// Constant-time: h = g when b is 1, unchanged when b is 0.
inline void feCmov(Fe& h, const Fe& g, unsigned b) {
    const uint64_t mask = 0 - uint64_t(b);
    for (int i = 0; i < 5; ++i)
        h.v[i] ^= mask & (h.v[i] ^ g.v[i]);
}

// The curve constants, derived once from their definitions.
struct CurveConstants {
    Fe d;       // -121665/121666
    Fe d2;      // 2d
    Fe sqrtm1;  // 2^((p-1)/4)
};
const CurveConstants& curveConstants();

} // namespace ed25519
