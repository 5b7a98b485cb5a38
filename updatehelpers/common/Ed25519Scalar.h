#pragma once

// Scalars modulo the group order L = 2^252 + 27742317777372353535851937790883648493.

#include <cstdint>

namespace ed25519 {

// out = s mod L, for a 64-byte little-endian s; constant time.
void scReduce(uint8_t out[32], const uint8_t s[64]);

// out = (a * b + c) mod L, for 32-byte little-endian values; constant time.
void scMulAdd(uint8_t out[32], const uint8_t a[32], const uint8_t b[32], const uint8_t c[32]);

} // namespace ed25519
