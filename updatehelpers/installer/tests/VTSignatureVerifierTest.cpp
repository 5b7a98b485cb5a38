/*
 * Exercises verifyFileAtPath on real files: each test writes into a fresh temporary folder, signs
 * bytes with a key pair made on the spot, and checks the returned verdict. The first two tests
 * also capture the log and compare it whole, so a missing, extra or reworded line fails them just
 * as a wrong verdict does. The capture starts before the call, since it has to be in place when
 * the verifier logs.
 */
#include "updatehelpers/common/Base64.h"
#include "updatehelpers/common/Ed25519.h"
#include "updatehelpers/installer/VTSignatureVerifier.h"
#include "updatehelpers/testsupport/LogCapture.h"
#include "updatehelpers/testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

struct Signed {
    std::string signature;
    std::string publicKey;
};

// The key pair follows from seedByte alone, with the other 31 seed bytes zero, so equal arguments
// give the same result on every run. Another seedByte gives an unrelated key pair over the same
// contents.
Signed sign(const std::string& contents, uint8_t seedByte = 7) {
    uint8_t seed[32] = {seedByte};
    uint8_t publicKey[32], secretKey[64], signature[64];
    ed25519KeyPairFromSeed(publicKey, secretKey, seed);
    ed25519Sign(signature, reinterpret_cast<const uint8_t*>(contents.data()), contents.size(), secretKey);
    return {base64Encode(signature, 64), base64Encode(publicKey, 32)};
}

TEST(VTSignatureVerifier, ValidSignatureOverTheWholeFile) {
    TempDir dir;
    const std::string contents(300000, 'z');
    writeFile(dir / "Update.zip", contents);
    const Signed s = sign(contents);
    LogCapture log;
    EXPECT_TRUE(VTSignatureVerifier::verifyFileAtPath(dir / "Update.zip", s.signature, s.publicKey));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"SignatureVerifier: Signature verification SUCCESS for Update.zip"});
}

TEST(VTSignatureVerifier, EveryFailureIsLoggedAndRefused) {
    TempDir dir;
    writeFile(dir / "Update.zip", "payload");
    writeFile(dir / "Empty.zip", "");
    const Signed s = sign("payload");
    // Well formed in itself, so pairing its signature or its key with the other half of s gets
    // past decoding and the length checks and fails only in the verification proper.
    const Signed other = sign("payload", 8);
    // The characters around the break are still the full valid signature. A decoder that skipped
    // whitespace would accept it, so this case and the blank one pin strict decoding.
    std::string withBreak = s.signature;
    withBreak.insert(20, "\n");
    std::string withBlank = s.signature;
    withBlank.insert(20, " ");
    const std::string shortSignature = base64Encode(std::vector<uint8_t>(63, 1));
    // 33 bytes encode to 44 characters, as 32 do with padding, so only the decoded length tells
    // this key from a good one.
    const std::string longKey = base64Encode(std::vector<uint8_t>(33, 1));

    struct Case {
        std::optional<std::string> path, signature, key;
        std::string line;
    } cases[] = {
        {std::nullopt, s.signature, s.publicKey, "SignatureVerifier: Missing required parameters"},
        {dir / "Update.zip", std::nullopt, s.publicKey, "SignatureVerifier: Missing required parameters"},
        {dir / "Update.zip", s.signature, std::nullopt, "SignatureVerifier: Missing required parameters"},
        {dir / "Update.zip", withBreak, s.publicKey, "SignatureVerifier: Failed to decode base64 signature or public key"},
        {dir / "Update.zip", withBlank, s.publicKey, "SignatureVerifier: Failed to decode base64 signature or public key"},
        {dir / "Update.zip", shortSignature, s.publicKey, "SignatureVerifier: Invalid signature length: 63 (expected 64)"},
        {dir / "Update.zip", s.signature, longKey, "SignatureVerifier: Invalid public key length: 33 (expected 32)"},
        {dir / "Missing.zip", s.signature, s.publicKey, "SignatureVerifier: Failed to open file: " + dir / "Missing.zip"},
        {dir / "Empty.zip", s.signature, s.publicKey, "SignatureVerifier: File is empty: " + dir / "Empty.zip"},
        {dir / "Update.zip", other.signature, s.publicKey, "SignatureVerifier: Signature verification FAILED for Update.zip"},
        {dir / "Update.zip", s.signature, other.publicKey, "SignatureVerifier: Signature verification FAILED for Update.zip"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_FALSE(VTSignatureVerifier::verifyFileAtPath(c.path, c.signature, c.key)) << c.line;
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
    }
}

TEST(VTSignatureVerifier, TamperedFileFails) {
    TempDir dir;
    std::string contents(5000, 'a');
    const Signed s = sign(contents);
    // Changed after signing and before writing: the length stays 5000 and a single byte differs
    // from what was signed.
    contents[4321] = 'b';
    writeFile(dir / "Update.zip", contents);
    LogCapture log;
    EXPECT_FALSE(VTSignatureVerifier::verifyFileAtPath(dir / "Update.zip", s.signature, s.publicKey));
}

} // namespace
