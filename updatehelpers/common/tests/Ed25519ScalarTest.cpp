/*
 * Checks the scalar arithmetic modulo the group order against the same sums done with OpenSSL's
 * BIGNUM. Both tests take extreme values and random bytes from a fixed seed, so a failure can be
 * repeated, and compare the 32-byte results as hex text. toBn and fromBn convert between the two
 * byte orders.
 */
#include "updatehelpers/common/Ed25519Scalar.h"
#include "updatehelpers/common/tests/Hex.h"

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include <algorithm>
#include <random>
#include <vector>

using namespace ed25519;

namespace {

using Bytes = std::vector<uint8_t>;

// BN works big-endian; our scalars are little-endian.
BIGNUM* toBn(const Bytes& littleEndian) {
    Bytes big(littleEndian.rbegin(), littleEndian.rend());
    // The null argument makes BN_bin2bn allocate the number, which the caller must free.
    return BN_bin2bn(big.data(), int(big.size()), nullptr);
}

Bytes fromBn(const BIGNUM* value) {
    Bytes out(32, 0);
    // Pads with zeros to the full 32 bytes, so small results can be compared with scalars of fixed
    // length.
    BN_bn2lebinpad(value, out.data(), 32);
    return out;
}

BIGNUM* groupOrder() {
    BIGNUM* order = nullptr;
    // Allocates the number because order is null; the caller frees it. The digits run from the
    // most significant down.
    BN_hex2bn(&order, "1000000000000000000000000000000014def9dea2f79cd65812631a5cf5d3ed");
    return order;
}

TEST(Ed25519Scalar, ReduceMatchesBignum) {
    BN_CTX* bn = BN_CTX_new();
    BIGNUM* order = groupOrder();
    std::mt19937_64 random(99);
    std::vector<Bytes> inputs = {Bytes(64, 0), Bytes(64, 0xff)};
    // The group order itself, here with its lowest byte first and widened to the 64 bytes that
    // scReduce reads. It must reduce to zero.
    inputs.push_back(fromHex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010")), inputs.back().resize(64, 0);
    for (int i = 0; i < 500; ++i) {
        Bytes in(64);
        for (auto& b : in)
            b = uint8_t(random());
        inputs.push_back(in);
    }
    for (const Bytes& in : inputs) {
        uint8_t out[32];
        scReduce(out, in.data());
        BIGNUM* value = toBn(in);
        BIGNUM* expected = BN_new();
        BN_mod(expected, value, order, bn);
        ASSERT_EQ(toHex(out, 32), toHex(fromBn(expected))) << toHex(in);
        BN_free(value);
        BN_free(expected);
    }
    BN_free(order);
    BN_CTX_free(bn);
}

TEST(Ed25519Scalar, MulAddMatchesBignum) {
    BN_CTX* bn = BN_CTX_new();
    BIGNUM* order = groupOrder();
    std::mt19937_64 random(5);
    for (int i = 0; i < 300; ++i) {
        Bytes a(32), b(32), c(32);
        for (Bytes* x : {&a, &b, &c})
            for (auto& byte : *x)
                byte = uint8_t(random());
        // The first round takes the largest inputs: with x = 2^256 - 1, x * x + x is 2^512 -
        // 2^256, which just fits in 64 bytes.
        if (i == 0)
            std::fill(a.begin(), a.end(), 0xff), std::fill(b.begin(), b.end(), 0xff), std::fill(c.begin(), c.end(), 0xff);
        uint8_t out[32];
        scMulAdd(out, a.data(), b.data(), c.data());
        BIGNUM *x = toBn(a), *y = toBn(b), *z = toBn(c), *expected = BN_new();
        // Builds a * b + c in full and reduces once at the end, the value that scMulAdd must
        // match.
        BN_mul(expected, x, y, bn);
        BN_add(expected, expected, z);
        BN_mod(expected, expected, order, bn);
        ASSERT_EQ(toHex(out, 32), toHex(fromBn(expected)));
        BN_free(x), BN_free(y), BN_free(z), BN_free(expected);
    }
    BN_free(order);
    BN_CTX_free(bn);
}

} // namespace
