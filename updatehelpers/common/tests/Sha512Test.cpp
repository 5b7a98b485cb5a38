/*
 * Checks SHA-512 against fixed digests, against OpenSSL on pseudo-random data, and through the
 * return codes of the init, update and final calls. Digests are compared as hex text, so a
 * mismatch prints readably. The generators have fixed seeds, so each run hashes the same bytes and
 * cuts them at the same places.
 */
#include "updatehelpers/common/Sha512.h"
#include "updatehelpers/common/tests/Hex.h"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::string digestHex(const std::string& message) {
    uint8_t out[64];
    sha512Digest(message.data(), message.size(), out);
    return toHex(out, 64);
}

// The reference value comes from OpenSSL's one-shot call and goes through the same toHex, so the
// two strings compare directly.
std::string opensslHex(const uint8_t* data, size_t length) {
    uint8_t out[64];
    SHA512(data, length, out);
    return toHex(out, 64);
}

TEST(Sha512, FipsExampleValues) {
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e"},
        {"abc", "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f"},
        {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909"},
        {std::string(1000000, 'a'), "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(digestHex(c.message), c.digest) << "length " << c.message.size();
}

// The padding needs a second block once more than 111 bytes wait in the buffer.
TEST(Sha512, PaddingBoundariesMatchOpenssl) {
    std::mt19937 random(12);
    // 111 bytes, the 0x80 marker and the 16-byte length fill one 128-byte block exactly; 112 spill
    // into a second. 239 and 240 are the same edge one block later.
    for (size_t length : {0, 1, 111, 112, 113, 127, 128, 129, 239, 240, 255, 256, 257, 1000}) {
        std::vector<uint8_t> data(length);
        for (auto& b : data)
            b = uint8_t(random());
        uint8_t out[64];
        sha512Digest(data.data(), data.size(), out);
        EXPECT_EQ(toHex(out, 64), opensslHex(data.data(), data.size())) << "length " << length;
    }
}

// However a message is cut into updates, the digest is the same.
TEST(Sha512, SplitUpdatesMatchOneShot) {
    std::mt19937 random(7);
    std::vector<uint8_t> data(5000);
    for (auto& b : data)
        b = uint8_t(random());
    for (int round = 0; round < 200; ++round) {
        const size_t length = random() % data.size();
        Sha512Context context;
        ASSERT_EQ(sha512Init(&context), 0);
        size_t offset = 0;
        while (offset < length) {
            // A draw of 0 to 299 bytes can leave a block part full, complete it or span more than
            // two. Zero skips the update, and the loop draws again.
            size_t piece = random() % 300;
            if (piece > length - offset)
                piece = length - offset;
            if (piece > 0) {
                ASSERT_EQ(sha512Update(&context, data.data() + offset, piece), 0);
            }
            offset += piece;
        }
        uint8_t out[64];
        ASSERT_EQ(sha512Final(&context, out), 0);
        ASSERT_EQ(toHex(out, 64), opensslHex(data.data(), length)) << "length " << length;
    }
}

TEST(Sha512, ResultCodes) {
    Sha512Context context;
    uint8_t out[64];
    const uint8_t byte = 1;
    EXPECT_EQ(sha512Init(nullptr), 1);
    EXPECT_EQ(sha512Init(&context), 0);
    EXPECT_EQ(sha512Update(nullptr, &byte, 1), 1);
    EXPECT_EQ(sha512Update(&context, nullptr, 1), 1);
    EXPECT_EQ(sha512Final(nullptr, out), 1);
    EXPECT_EQ(sha512Final(&context, nullptr), 1);

    // The count is set by hand to reach the limits directly. Update refuses 129, which is past the
    // 128-byte block; final refuses even 128, because the padding's first byte needs a free place,
    // which 127 still leaves.
    context.bufferedBytes = 129;
    EXPECT_EQ(sha512Update(&context, &byte, 1), 1);
    context.bufferedBytes = 128;
    EXPECT_EQ(sha512Final(&context, out), 1);
    context.bufferedBytes = 127;
    EXPECT_EQ(sha512Final(&context, out), 0);
}

} // namespace
