#pragma once

#include <cstddef>
#include <cstdint>

// SHA-512 (FIPS 180-4). The result codes are those the verifier relies on: 0 on success, 1 when an argument is
// missing or the context is inconsistent.
struct Sha512Context {
    uint64_t bitCount = 0;
    uint64_t state[8] = {};
    size_t bufferedBytes = 0;
    uint8_t buffer[128] = {};
};

int sha512Init(Sha512Context* context);
int sha512Update(Sha512Context* context, const void* data, uint64_t length);
int sha512Final(Sha512Context* context, uint8_t* output);

// One-shot digest into 64 bytes.
void sha512Digest(const void* data, uint64_t length, uint8_t* output);
