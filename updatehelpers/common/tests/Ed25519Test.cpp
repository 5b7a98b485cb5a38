/*
 * Tests Ed25519 key derivation, signing and verification against fixed vectors, libsodium and
 * OpenSSL, and pins down how the verifier treats borderline keys and signatures. The earlier tests
 * go through the public functions; several later ones use the group and scalar functions to build
 * keys and signatures that ordinary signing would not produce. Signatures are 64 bytes, R in the
 * first half and S, lowest byte first, in the second. The three verify helpers take the same
 * arguments, so their verdicts can be set side by side.
 */
#include "updatehelpers/common/Ed25519.h"
#include "updatehelpers/common/Ed25519Group.h"
#include "updatehelpers/common/Ed25519Scalar.h"
#include "updatehelpers/common/Sha512.h"
#include "updatehelpers/common/tests/Hex.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sodium.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

using namespace ed25519;

namespace {

// Apart from the name, the fields are hex text that the tests decode with fromHex. The public key
// has 64 digits and the signature 128.
struct Vector {
    const char* name;
    const char* seed;
    const char* publicKey;
    const char* message;
    const char* signature;
};

// RFC 8032, section 7.1.
const Vector kRfcVectors[] = {
    {"TEST 1", "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
     "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b"},
    {"TEST 2", "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
     "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00"},
    {"TEST 3", "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
     "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a"},
    {"TEST 1024", "f5e5767cf153319517630f226876b86c8160cc583bc013744c6bf255f5cc0ee5",
     "278117fc144c72340f67d0f2316e8386ceffbf2b2428c9c51fef7c597f1d426e",
         "08b8b2b733424243760fe426a4b54908632110a66c2f6591eabd3345e3e4eb98fa6e264bf09efe12ee50f8f54e9f77b1"
         "e355f6c50544e23fb1433ddf73be84d879de7c0046dc4996d9e773f4bc9efe5738829adb26c81b37c93a1b270b20329d"
         "658675fc6ea534e0810a4432826bf58c941efb65d57a338bbd2e26640f89ffbc1a858efcb8550ee3a5e1998bd177e93a"
         "7363c344fe6b199ee5d02e82d522c4feba15452f80288a821a579116ec6dad2b3b310da903401aa62100ab5d1a36553e"
         "06203b33890cc9b832f79ef80560ccb9a39ce767967ed628c6ad573cb116dbefefd75499da96bd68a8a97b928a8bbc10"
         "3b6621fcde2beca1231d206be6cd9ec7aff6f6c94fcd7204ed3455c68c83f4a41da4af2b74ef5c53f1d8ac70bdcb7ed1"
         "85ce81bd84359d44254d95629e9855a94a7c1958d1f8ada5d0532ed8a5aa3fb2d17ba70eb6248e594e1a2297acbbb39d"
         "502f1a8c6eb6f1ce22b3de1a1f40cc24554119a831a9aad6079cad88425de6bde1a9187ebb6092cf67bf2b13fd65f270"
         "88d78b7e883c8759d2c4f5c65adb7553878ad575f9fad878e80a0c9ba63bcbcc2732e69485bbc9c90bfbd62481d9089b"
         "eccf80cfe2df16a2cf65bd92dd597b0707e0917af48bbb75fed413d238f5555a7a569d80c3414a8d0859dc65a46128ba"
         "b27af87a71314f318c782b23ebfe808b82b0ce26401d2e22f04d83d1255dc51addd3b75a2b1ae0784504df543af8969b"
         "e3ea7082ff7fc9888c144da2af58429ec96031dbcad3dad9af0dcbaaaf268cb8fcffead94f3c7ca495e056a9b47acdb7"
         "51fb73e666c6c655ade8297297d07ad1ba5e43f1bca32301651339e22904cc8c42f58c30c04aafdb038dda0847dd988d"
         "cda6f3bfd15c4b4c4525004aa06eeff8ca61783aacec57fb3d1f92b0fe2fd1a85f6724517b65e614ad6808d6f6ee34df"
         "f7310fdc82aebfd904b01e1dc54b2927094b2db68d6f903b68401adebf5a7e08d78ff4ef5d63653a65040cf9bfd4aca7"
         "984a74d37145986780fc0b16ac451649de6188a7dbdf191f64b5fc5e2ab47b57f7f7276cd419c17a3ca8e1b939ae49e4"
         "88acba6b965610b5480109c8b17b80e1b7b750dfc7598d5d5011fd2dcc5600a32ef5b52a1ecc820e308aa342721aac09"
         "43bf6686b64b2579376504ccc493d97e6aed3fb0f9cd71a43dd497f01f17c0e2cb3797aa2a2f256656168e6c496afc5f"
         "b93246f6b1116398a346f1a641f3b041e989f7914f90cc2c7fff357876e506b50d334ba77c225bc307ba537152f3f161"
         "0e4eafe595f6d9d90d11faa933a15ef1369546868a7f3a45a96768d40fd9d03412c091c6315cf4fde7cb68606937380d"
         "b2eaaa707b4c4185c32eddcdd306705e4dc1ffc872eeee475a64dfac86aba41c0618983f8741c5ef68d3a101e8a3b8ca"
         "c60c905c15fc910840b94c00a0b9d0",
     "0aab4c900501b3e24d7cdf4663326a3a87df5e4843b2cbdb67cbf6e460fec350aa5371b1508f9f4528ecea23c436d94b5e8fcd4f681e30a6ac00a9704a188a03"},
    {"TEST SHA(abc)", "833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42",
     "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
     "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b58909351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704"},
};

using Bytes = std::vector<uint8_t>;

// Passes the verifier's number on unchanged, so the tests can insist on exactly 1 or 0.
int verify(const Bytes& signature, const Bytes& message, const Bytes& key) {
    return ed25519Verify(signature.data(), message.data(), message.size(), key.data());
}

// OpenSSL may refuse the key itself, which counts as not verified.
bool opensslVerifies(const Bytes& signature, const Bytes& message, const Bytes& key) {
    EVP_PKEY* pkey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
    if (!pkey)
        return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // Ed25519 does its own hashing, so no digest is named and the message goes in whole through
    // the one-shot call. Success is exactly 1; zero and negative results both count as a refusal.
    bool ok = EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, pkey) == 1
              && EVP_DigestVerify(context, signature.data(), signature.size(), message.data(), message.size()) == 1;
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(pkey);
    return ok;
}

bool sodiumVerifies(const Bytes& signature, const Bytes& message, const Bytes& key) {
    // libsodium answers 0 for a valid signature, the reverse of ed25519Verify.
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

class Ed25519Rfc : public testing::TestWithParam<Vector> {};

TEST_P(Ed25519Rfc, KeySignatureAndVerification) {
    const Vector& v = GetParam();
    const Bytes seed = fromHex(v.seed), key = fromHex(v.publicKey), message = fromHex(v.message),
                signature = fromHex(v.signature);
    uint8_t publicKey[32], secretKey[64], produced[64];
    // Must come before signing, which reads the secret key filled in here.
    ed25519KeyPairFromSeed(publicKey, secretKey, seed.data());
    EXPECT_EQ(toHex(publicKey, 32), v.publicKey);
    ed25519Sign(produced, message.data(), message.size(), secretKey);
    // Ed25519 signing uses no randomness, so the result can be compared with the published
    // signature byte for byte.
    EXPECT_EQ(toHex(produced, 64), v.signature);
    EXPECT_EQ(verify(signature, message, key), 1);
    EXPECT_TRUE(sodiumVerifies(signature, message, key));
}

// Any single flipped bit of the message, the signature (R or S) or the key breaks the signature.
TEST_P(Ed25519Rfc, EveryOneBitChangeFails) {
    const Vector& v = GetParam();
    const Bytes key = fromHex(v.publicKey), message = fromHex(v.message), signature = fromHex(v.signature);
    // Runs over all 512 bits of R and S. bit / 8 picks the byte and bit % 8 the place in it: bit
    // 13 flips 0x20 in byte 1. Every round starts from a fresh copy, so exactly one bit differs.
    for (size_t bit = 0; bit < signature.size() * 8; ++bit) {
        Bytes changed = signature;
        changed[bit / 8] ^= uint8_t(1 << (bit % 8));
        ASSERT_EQ(verify(changed, message, key), 0) << "signature bit " << bit;
    }
    for (size_t bit = 0; bit < key.size() * 8; ++bit) {
        Bytes changed = key;
        changed[bit / 8] ^= uint8_t(1 << (bit % 8));
        ASSERT_EQ(verify(signature, message, changed), 0) << "key bit " << bit;
    }
    // Flips at most the first 256 bits, 32 bytes, which bounds the number of verifications for
    // long messages. The block after the loop covers the last byte.
    const size_t messageBits = std::min<size_t>(message.size() * 8, 256);
    for (size_t bit = 0; bit < messageBits; ++bit) {
        Bytes changed = message;
        changed[bit / 8] ^= uint8_t(1 << (bit % 8));
        ASSERT_EQ(verify(signature, changed, key), 0) << "message bit " << bit;
    }
    // back and pop_back are undefined on an empty vector. Here the last byte is first changed and
    // then dropped, so the message's length is tested too.
    if (!message.empty()) {
        Bytes changed = message;
        changed.back() ^= 0x80;
        EXPECT_EQ(verify(signature, changed, key), 0);
        changed = message;
        changed.pop_back();
        EXPECT_EQ(verify(signature, changed, key), 0);
    }
    // An appended zero byte must count as well, and this works for an empty message.
    Bytes longer = message;
    longer.push_back(0);
    EXPECT_EQ(verify(signature, longer, key), 0);
}

// Tests are named by index because the vectors' own names contain spaces and brackets, which
// GoogleTest doesn't allow in a test name.
INSTANTIATE_TEST_SUITE_P(Vectors, Ed25519Rfc, testing::ValuesIn(kRfcVectors),
                         [](const testing::TestParamInfo<Vector>& info) { return "Vector" + std::to_string(info.index); });

// Random keys and messages: the same keys and signatures as libsodium, and both peers accept ours.
TEST(Ed25519, RandomKeysAgreeWithLibsodiumAndOpenssl) {
    // libsodium returns 0 on first initialisation, 1 when it was done before and -1 on failure, so
    // anything from 0 up will do.
    ASSERT_GE(sodium_init(), 0);
    // The fixed seed gives the same keys and messages in every run.
    std::mt19937_64 random(2024);
    for (int round = 0; round < 150; ++round) {
        // Message lengths run from 0 to 699 bytes, so the hashing crosses several 128-byte SHA-512
        // blocks.
        Bytes seed(32), message(random() % 700);
        for (auto& b : seed)
            b = uint8_t(random());
        for (auto& b : message)
            b = uint8_t(random());
        uint8_t ourPublic[32], ourSecret[64], theirPublic[32], theirSecret[64];
        ed25519KeyPairFromSeed(ourPublic, ourSecret, seed.data());
        // The same seed goes to both libraries, so the public keys, and later the signatures, must
        // be equal and not merely valid.
        crypto_sign_seed_keypair(theirPublic, theirSecret, seed.data());
        ASSERT_EQ(toHex(ourPublic, 32), toHex(theirPublic, 32));

        Bytes signature(64), theirSignature(64);
        ed25519Sign(signature.data(), message.data(), message.size(), ourSecret);
        crypto_sign_detached(theirSignature.data(), nullptr, message.data(), message.size(), theirSecret);
        ASSERT_EQ(toHex(signature), toHex(theirSignature));

        const Bytes key(ourPublic, ourPublic + 32);
        ASSERT_EQ(verify(signature, message, key), 1);
        ASSERT_TRUE(opensslVerifies(signature, message, key));

        Bytes broken = signature;
        // One random bit of R or S is flipped. In S this may also push the number out of range,
        // and either way the answer must be 0.
        broken[random() % 64] ^= uint8_t(1 << (random() % 8));
        ASSERT_EQ(verify(broken, message, key), 0);
        ASSERT_FALSE(sodiumVerifies(broken, message, key));
    }
}

// Adds the group order L to S and leaves R alone. [L]B is the identity, so the new S satisfies the
// same equation as the old one.
Bytes addOrder(const Bytes& signature) {
    static const Bytes order = fromHex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    Bytes out = signature;
    unsigned carry = 0;
    for (int i = 0; i < 32; ++i) {
        // Adds byte by byte from the lowest: 0xf0 + 0xed is 0x1dd, which stores 0xdd and carries
        // 1. No carry is left at the end even after a second call, because S + 2L stays below
        // 2^254 for an S below L.
        const unsigned sum = out[32 + i] + order[i] + carry;
        out[32 + i] = uint8_t(sum);
        carry = sum >> 8;
    }
    return out;
}

// S is only required to be below 2^253; S + L verifies like S, where a strict verifier refuses it.
TEST(Ed25519, UnreducedScalarBelowTwoTo253IsAccepted) {
    for (const Vector& v : kRfcVectors) {
        const Bytes key = fromHex(v.publicKey), message = fromHex(v.message), signature = fromHex(v.signature);
        const Bytes plusOrder = addOrder(signature);
        // Byte 63 holds bits 248 to 255 of S, so 0x20 in it is bit 253, and a smaller byte means S
        // is below 2^253.
        ASSERT_LT(plusOrder[63], 0x20) << v.name;
        EXPECT_EQ(verify(plusOrder, message, key), 1) << v.name;
        EXPECT_FALSE(sodiumVerifies(plusOrder, message, key)) << v.name;
        EXPECT_FALSE(opensslVerifies(plusOrder, message, key)) << v.name;

        // 2L is already above 2^253, so this S is out of range. The equation would still hold for
        // it; the bound alone makes the verifier refuse.
        const Bytes plusTwoOrders = addOrder(plusOrder);
        EXPECT_GE(plusTwoOrders[63], 0x20);
        EXPECT_EQ(verify(plusTwoOrders, message, key), 0) << v.name;
    }
}

TEST(Ed25519, TopThreeBitsOfSignatureRejectWithoutHashing) {
    const Vector& v = kRfcVectors[0];
    // Each value sets one or more of bits 253 to 255 of S, and 0xE0 all three, so S is at least
    // 2^253 whatever the lower bits are.
    for (uint8_t top : {0x20, 0x40, 0x80, 0xE0}) {
        Bytes signature = fromHex(v.signature);
        signature[63] |= top;
        EXPECT_EQ(ed25519Verify(signature.data(), nullptr, 0, fromHex(v.publicKey).data()), 0);
    }
}

// Gives a point's unique canonical form. Equal points can differ in their internal coordinates, so
// the tests compare encodings.
Bytes encode(const GeP3& p) {
    Bytes out(32);
    geP3ToBytes(out.data(), p);
    return out;
}

// The eight points of order dividing 8, in their canonical encodings, and the non-canonical encodings of points:
// y + p, and x = 0 with the sign bit set.
const char* const kSmallOrderKeys[] = {
    "0100000000000000000000000000000000000000000000000000000000000000",  // identity
    "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",  // order 2
    "0000000000000000000000000000000000000000000000000000000000000000",  // order 4
    "0000000000000000000000000000000000000000000000000000000000000080",  // order 4
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc05",  // order 8
    "26e8958fc2b227b045c3f489f2ef98f0d5dfac05d3c63339b13802886d53fc85",  // order 8
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac037a",  // order 8
    "c7176a703d4dd84fba3c0b760d10670f2a2053fa2c39ccc64ec7fd7792ac03fa",  // order 8
};
// The field prime p is 2^255 - 19 and its lowest byte is 0xed. Hence 0xee begins p + 1, another
// spelling of y = 1, and 0xec begins p - 1, the y of the point of order 2. Where x is 0 its
// negative is the same point, so the sign bit adds nothing.
const char* const kNonCanonicalKeys[] = {
    "eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",  // identity, y + p
    "0100000000000000000000000000000000000000000000000000000000000080",  // identity, sign bit set
    "ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff",  // order 2, sign bit set
};

// Under a key of small order, [S]B = R + [h]A holds for many messages at once: R = [r]B with S = r, and above all
// R = identity with S = 0, which would verify any archive. Such keys are refused, whatever the signature.
TEST(Ed25519, SmallOrderAndNonCanonicalKeysAreRefused) {
    // Lowest byte first, and far below the group order, so it can serve as S unchanged.
    uint8_t r[32] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
    GeP3 point;
    geScalarMultBase(point, r);
    // R = [r]B followed by S = r: the equation holds whenever [h]A is the identity, which a key of
    // small order gives for some messages and the identity key for all.
    Bytes basedSignature = encode(point);
    basedSignature.insert(basedSignature.end(), r, r + 32);
    // The first key in the list is the encoded identity, used here as R.
    Bytes identitySignature = fromHex(kSmallOrderKeys[0]);
    identitySignature.resize(64, 0);  // R = identity, S = 0
    const Bytes message = {'u', 'p', 'd', 'a', 't', 'e'};

    std::vector<Bytes> keys;
    for (const char* hex : kSmallOrderKeys)
        keys.push_back(fromHex(hex));
    for (const char* hex : kNonCanonicalKeys)
        keys.push_back(fromHex(hex));
    for (const Bytes& key : keys) {
        GeP3 decoded;
        // Shows that decoding succeeds, so the refusals below can't come from a key that is no
        // point at all.
        ASSERT_TRUE(geFromBytesNegateVartime(decoded, key.data())) << toHex(key);  // every one is a curve point
        for (const Bytes& signature : {basedSignature, identitySignature})
            EXPECT_EQ(verify(signature, message, key), 0) << toHex(key);
    }
}

// An ordinary key given with y + p in place of y names the same point; only its canonical encoding verifies.
TEST(Ed25519, NonCanonicalEncodingOfAnOrdinaryKeyIsRefused) {
    const Bytes p = fromHex("edffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
    // 0 and 1 are left out because they belong to points of small order, which the test above
    // covers. 18 is the last y for which y + p still fits into 255 bits.
    for (uint8_t y = 2; y < 19; ++y) {
        Bytes canonical(32, 0);
        canonical[0] = y;
        GeP3 decoded;
        // Not every y belongs to a curve point; those without one are skipped.
        if (!geFromBytesNegateVartime(decoded, canonical.data()))
            continue;
        Bytes plusP = p;
        // Changing the lowest byte is enough, as the sum never carries: 0xed + 18 is 0xff.
        plusP[0] = uint8_t(plusP[0] + y);  // y + p stays below 2^255 for y < 19
        GeP3 other;
        ASSERT_TRUE(geFromBytesNegateVartime(other, plusP.data()));
        // Both spellings decode to the same point, so they differ in nothing but the bytes of the
        // key.
        EXPECT_EQ(encode(decoded), encode(other));
        uint8_t r[32] = {y, 1};
        GeP3 rPoint;
        geScalarMultBase(rPoint, r);
        Bytes signature = encode(rPoint);
        signature.resize(64, 0);
        const Bytes message = {y};
        EXPECT_EQ(verify(signature, message, plusP), 0) << int(y);
    }
}

// R is compared byte for byte with the canonical encoding of R', so a non-canonical R never verifies.
TEST(Ed25519, NonCanonicalRNeverVerifies) {
    const Vector& v = kRfcVectors[0];
    const Bytes key = fromHex(v.publicKey), message = fromHex(v.message);
    Bytes nonCanonical = fromHex("eeffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f");
    nonCanonical.resize(64, 0);
    EXPECT_EQ(verify(nonCanonical, message, key), 0);
}

TEST(Ed25519, KeyWithoutSquareRootRejectsEverything) {
    const Vector& v = kRfcVectors[1];
    int found = 0;
    // Looks through small values of y for up to three that have no matching x and so can't be
    // decoded as a key.
    for (uint8_t y = 2; y < 40 && found < 3; ++y) {
        Bytes key(32, 0);
        key[0] = y;
        GeP3 unused;
        if (geFromBytesNegateVartime(unused, key.data()))
            continue;
        ++found;
        EXPECT_EQ(verify(fromHex(v.signature), fromHex(v.message), key), 0);
    }
    // Without this the test would pass having checked nothing if every candidate decoded.
    EXPECT_GT(found, 0);
}

// A point of order 8, found as [L]P for points P of the full group.
GeP3 pointOfOrderEight() {
    const Bytes order = fromHex("edd3f55c1a631258d69cf7a2def9de1400000000000000000000000000000010");
    const uint8_t zero[32] = {};
    // The candidate is the lowest byte of y and 0x5a the next, so the first y tried is 0x5a02.
    for (int candidate = 2; candidate < 200; ++candidate) {
        Bytes encoding(32, 0);
        encoding[0] = uint8_t(candidate);
        encoding[1] = 0x5a;
        GeP3 p;
        if (!geFromBytesNegateVartime(p, encoding.data()))
            continue;
        GeP2 torsion;
        // The zero scalar removes the base point's share and leaves [L]P. Multiplying by L cancels
        // the part of P that has order L, so what remains has an order dividing 8.
        geDoubleScalarMultVartime(torsion, order.data(), p, zero);
        Bytes t(32);
        geP2ToBytes(t.data(), torsion);
        GeP3 q;
        // Encoding and decoding turns the result into the GeP3 form needed below. Decoding negates
        // the point, which doesn't change its order.
        if (!geFromBytesNegateVartime(q, t.data()))
            continue;
        GeP1P1 d;
        GeP3 four = q;
        // Two doublings give [4]Q. geP3Dbl writes its result in another form, which has to be
        // converted back before the next doubling.
        for (int i = 0; i < 2; ++i) {
            geP3Dbl(d, four);
            geP1P1ToP3(four, d);
        }
        Bytes identity(32, 0);
        identity[0] = 1;
        if (encode(four) != identity)  // [4]Q is not the identity, so Q has order 8
            return q;
    }
    // Records the failure without leaving the function, so a value must still be returned.
    ADD_FAILURE() << "no point of order 8 found";
    return GeP3{};
}

// Cofactorless: under the key K = A + T, A = [a]B and T of order 8, the signature (R = [r]B, S = r + h a) satisfies
// [8][S]B = [8]R + [8][h]K always, but [S]B = R + [h]K only when [h]T vanishes, that is when h is a multiple of 8.
TEST(Ed25519, CofactorlessEquation) {
    const uint8_t a[32] = {0x35, 0x11, 0x42, 0x77, 0x09};
    GeP3 pointA;
    geScalarMultBase(pointA, a);
    GeP3 negatedT = pointOfOrderEight();  // its negation is of order 8 too
    GeCached cachedT;
    // geAdd takes its second operand in cached form, and its sum must be converted to GeP3 before
    // it can be encoded.
    geP3ToCached(cachedT, negatedT);
    GeP1P1 sum;
    geAdd(sum, pointA, cachedT);
    GeP3 mixed;
    geP1P1ToP3(mixed, sum);
    const Bytes key = encode(mixed);
    int accepted = 0, refused = 0;
    for (int i = 0; i < 64; ++i) {
        // r is i + 1 + 77 * 256, 19713 in the first round, so each round has its own R.
        uint8_t r[32] = {uint8_t(i + 1), 77};
        GeP3 point;
        geScalarMultBase(point, r);
        Bytes signature = encode(point);
        const Bytes message = {uint8_t(i)};

        Sha512Context context;
        uint8_t digest[64], h[32], s[32];
        // Repeats the verifier's own hash: R, then the key, then the message. It must be the mixed
        // key that is hashed, since that is the one passed to verify; signature still holds
        // nothing but R here.
        sha512Init(&context);
        sha512Update(&context, signature.data(), 32);
        sha512Update(&context, key.data(), 32);
        sha512Update(&context, message.data(), message.size());
        sha512Final(&context, digest);
        // Brings the 64-byte digest below L, the form in which h multiplies points.
        scReduce(h, digest);
        // s = h * a + r modulo L. It answers for A alone, so [h]T is left over in the equation for
        // the mixed key.
        scMulAdd(s, h, a, r);
        signature.insert(signature.end(), s, s + 32);
        // h is stored lowest byte first, so its first byte decides divisibility by 8: 0x18 is 24
        // and must be accepted, 0x1b is 27, leaves 3 and must be refused.
        const int expected = (h[0] % 8 == 0) ? 1 : 0;
        ASSERT_EQ(verify(signature, message, key), expected) << i;
        (expected ? accepted : refused)++;
    }
    // About one h in eight is a multiple of 8, so most of the 64 rounds should be refusals. They
    // are what tells this equation from the one multiplied by 8, which would accept every round.
    EXPECT_GT(refused, 0);
}

} // namespace
