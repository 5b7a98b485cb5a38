// Inputs found by fuzzing the update helpers' readers, kept as tests.
#include "updatehelpers/common/VTCodeSignature.h"
#include "updatehelpers/installer/VTErrorCoding.h"
#include "updatehelpers/installer/VTServiceMessages.h"
#include "updatehelpers/testanchor/TestSigning.h"
#include "updatehelpers/testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace {

// A key "é_b": the writer stores it in UTF-16, where the underscore becomes U+0000 below.
const std::string kPlaceholderKey = "\xc3\xa9_b";

// The binary form of `node` with the key "é_b" turned into "é<U+0000>b": a dictionary key holding U+0000 made the
// property-list library abort the reading process when the key was asked for as a C string.
std::string withNulInKey(plist_t node)
{
    std::string bytes = VTPlist::toBinary(node);
    const std::string placeholder{'\0', '\xe9', '\0', '_', '\0', 'b'};
    const size_t at = bytes.find(placeholder);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        bytes[at + 3] = '\0';
    return bytes;
}

} // namespace

TEST(UpdateHelperFuzzFindings, ErrorWithAKeyHoldingNulIsRefused)
{
    VTError error;
    error.domain = kVTErrorDomain;
    error.code = 4;
    error.description = "failed";
    error.extra[kPlaceholderKey] = "value";
    const VTPlistPtr coded = vtErrorToPlist(error);
    ASSERT_TRUE(vtErrorFromPlist(coded.get()));   // the same error with an ordinary key reads

    EXPECT_FALSE(vtErrorFromPlist(VTPlist::fromMemory(withNulInKey(coded.get())).get()));

    const auto message = VTServiceMessages::decode(VTServiceMessages::didFinish(false, error));
    ASSERT_TRUE(message);
    const auto broken = VTServiceMessages::decode(withNulInKey(message->body.get()));
    ASSERT_TRUE(broken);   // the call is still recognised; only its error is unreadable
    EXPECT_FALSE(vtErrorFromPlist(VTPlist::item(broken->body.get(), VTServiceMessages::kErrorKey)));
}

TEST(UpdateHelperFuzzFindings, SignedManifestWithAPathHoldingNulIsRefused)
{
    TempDir folder;
    const std::string bundle = folder / "Fuzzed.app";
    makeDirectories(bundle + "/Contents/Resources");
    writeFile(bundle + "/Contents/Resources/" + kPlaceholderKey, "content");
    makeDirectories(bundle + "/" + kVTCodeSignatureFolder);
    const VTSigningIdentity identity = TestSigning::identity();
    const std::vector<std::vector<uint8_t>> anchors{TestSigning::rootPublicKey()};

    // Seals the bundle with the given manifest, signed by the test identity.
    const auto seal = [&](const std::string& manifest) {
        const auto message = VTCodeSignature::bundleSigningMessage(manifest);
        VTSignatureData data;
        data.signature = VTSigner::sign(identity.secretKey, message.data(), message.size());
        data.chain = identity.chain;
        writeFile(bundle + "/" + kVTCodeResourcesPath, manifest);
        writeFile(bundle + "/" + kVTSignaturePath, VTPlist::toBinary(data.toPlist().get()));
    };
    const auto manifest = VTCodeSignature::makeCodeResources(bundle);
    ASSERT_TRUE(manifest);
    seal(*manifest);
    ASSERT_EQ(VTCodeSignature::validateBundle(bundle, std::nullopt, anchors), VTCodeSignatureStatus::kOK);

    seal(withNulInKey(VTPlist::fromMemory(*manifest).get()));
    EXPECT_EQ(VTCodeSignature::validateBundle(bundle, std::nullopt, anchors), VTCodeSignatureStatus::kSignatureFailed);
}
