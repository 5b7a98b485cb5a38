/*
 * Runs the real vt-sign program as a child process and checks its output files, printed text and
 * exit statuses. The main test follows a release from key generation to signed packages, each step
 * using files written by earlier ones, so its order matters. Results are checked with the
 * library's own validators and not with the tool, which shows that both sides agree on the
 * formats. A second test covers wrong arguments and failing commands.
 */
#include "updatehelpers/common/Base64.h"
#include "updatehelpers/common/VTCodeSignature.h"
#include "updatehelpers/installer/VTSignatureVerifier.h"
#include "updatehelpers/testanchor/TestSigning.h"
#include "updatehelpers/testsupport/ChildProcess.h"
#include "updatehelpers/testsupport/TempDir.h"
#include "updatehelpers/testsupport/TestBundles.h"

#include <gtest/gtest.h>

namespace {

const std::string kTool = VT_SIGN_TOOL_PATH;

// The tool ends each printed key and signature with a newline, which has to go before the text is
// compared, decoded or passed on as an argument.
std::string trimmed(std::string text) {
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// A release made with the tool alone: keys, a root, an issuing certificate, a developer leaf, a signed bundle, a
// zip archive and its EdDSA signature.
TEST(VtSignTool, MakesKeysCertificatesAndSignatures) {
    TempDir dir;
    // Leaves the secret in the named file and returns the public key as printed, so the test uses
    // file names for signing and the returned strings for checking.
    const auto keygen = [&](const std::string& name) {
        const ProgramResult result = runProgram(kTool, {"keygen", dir / name});
        EXPECT_EQ(result.exitCode, 0) << result.standardError;
        return trimmed(result.standardOutput);
    };
    const std::string rootKey = keygen("root.key");
    const std::string issuerKey = keygen("issuer.key");
    const std::string leafKey = keygen("leaf.key");
    const std::string archiveKey = keygen("archive.key");
    EXPECT_EQ(base64Decode(rootKey)->size(), 32u);
    EXPECT_EQ(trimmed(runProgram(kTool, {"public-key", dir / "leaf.key"}).standardOutput), leafKey);

    // The root key signs the issuer's certificate, and "-" says there is no chain above it. The
    // root appears in no chain; the validators below receive its public key as the anchor.
    EXPECT_EQ(runProgram(kTool, {"issue", dir / "root.key", "-", issuerKey, "Issuer", "", "ca", dir / "issuer.chain"}).exitCode, 0);
    // Signed with the issuer's key and placed before the issuer's chain, so leaf.chain leads from
    // the developer up to a certificate signed by the root.
    EXPECT_EQ(runProgram(kTool, {"issue", dir / "issuer.key", dir / "issuer.chain", leafKey, "Developer", "TEAM9",
                                 "application", dir / "leaf.chain"}).exitCode, 0);

    const std::string bundle = makeTestBundle(dir.path(), "Release.app");
    EXPECT_EQ(runProgram(kTool, {"sign-bundle", bundle, dir / "leaf.key", dir / "leaf.chain"}).exitCode, 0);
    VTRequirement requirement;
    requirement.team = "TEAM9";
    EXPECT_EQ(VTCodeSignature::validateBundle(bundle, requirement, {*base64Decode(rootKey)}), VTCodeSignatureStatus::kOK);

    EXPECT_EQ(runProgram(kTool, {"pack-zip", bundle, dir / "Release.zip"}).exitCode, 0);
    const ProgramResult signature = runProgram(kTool, {"sign-archive", dir / "Release.zip", dir / "archive.key"});
    EXPECT_EQ(signature.exitCode, 0);
    // The archive signature is checked with the archive's public key alone; the certificates and
    // the root play no part in it.
    EXPECT_TRUE(VTSignatureVerifier::verifyFileAtPath(dir / "Release.zip", trimmed(signature.standardOutput), archiveKey));

    EXPECT_EQ(runProgram(kTool, {"pack-image", bundle, dir / "Release.dmg"}).exitCode, 0);
    // The image is signed after packing because the signature is appended to the finished file.
    // The bundle inside already has its own.
    EXPECT_EQ(runProgram(kTool, {"sign-file", dir / "Release.dmg", dir / "leaf.key", dir / "leaf.chain"}).exitCode, 0);
    EXPECT_EQ(VTCodeSignature::validateFile(dir / "Release.dmg", requirement, {*base64Decode(rootKey)}),
              VTCodeSignatureStatus::kOK);
}

TEST(VtSignTool, BadInvocationsPrintUsageOrFail) {
    TempDir dir;
    // Status 1 stands for arguments that match no command, status 2 for a command that was
    // understood but could not be carried out.
    EXPECT_EQ(runProgram(kTool, {}).exitCode, 1);
    EXPECT_EQ(runProgram(kTool, {"sign-bundle", "x"}).exitCode, 1);
    EXPECT_NE(runProgram(kTool, {"keygen"}).standardError.find("Usage:"), std::string::npos);
    EXPECT_EQ(runProgram(kTool, {"public-key", dir / "missing.key"}).exitCode, 2);
    writeFile(dir / "k", "x");
    EXPECT_EQ(runProgram(kTool, {"keygen", dir / "k"}).exitCode, 2);  // never overwrites a key
}

} // namespace
