#pragma once

#include <cstdint>

// Ed25519 (pure, no context). Verification works only on public data and is variable time; it accepts S below 2^253
// without reducing it, never decodes R (compares it with the canonical encoding of R') and checks the cofactorless
// equation [S]B = R + [h]A. A public key must be the canonical encoding of a point whose order does not divide 8;
// any other key verifies nothing.
int ed25519Verify(const uint8_t signature[64], const uint8_t* message, uint64_t messageLength,
                  const uint8_t publicKey[32]);

// Key pair from a 32-byte seed; the secret key is the seed followed by the public key.
void ed25519KeyPairFromSeed(uint8_t publicKey[32], uint8_t secretKey[64], const uint8_t seed[32]);

// Deterministic signature; the secret scalar is handled in constant time.
void ed25519Sign(uint8_t signature[64], const uint8_t* message, uint64_t messageLength, const uint8_t secretKey[64]);

// 32 random bytes from the kernel; false when none could be had.
bool ed25519CreateSeed(uint8_t seed[32]);
