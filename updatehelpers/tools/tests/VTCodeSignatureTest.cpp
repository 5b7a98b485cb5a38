#include "updatehelpers/common/VTCodeSignature.h"
#include "updatehelpers/testanchor/TestSigning.h"
#include "updatehelpers/testsupport/TempDir.h"
#include "updatehelpers/testsupport/TestBundles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace VTCodeSignatureStatus;

VTRequirement teamRequirement(const std::string& team = TestSigning::kTeam) {
    VTRequirement requirement;
    requirement.team = team;
    return requirement;
}

std::string signedBundle(const TempDir& dir, const VTSigningIdentity& identity = TestSigning::identity()) {
    const std::string bundle = makeTestBundle(dir.path(), "Signed.app");
    symlink("MacOS/FakeApp", (bundle + "/Contents/link").c_str());
    VTError error;
    EXPECT_TRUE(VTSigner::signBundle(bundle, identity, &error)) << error.description;
    return bundle;
}

int validate(const std::string& bundle, const std::optional<VTRequirement>& requirement = teamRequirement()) {
    return VTCodeSignature::validateBundle(bundle, requirement, vtTrustAnchors());
}

TEST(VTCodeSignature, SignedBundleSatisfiesItsTeamRequirement) {
    TempDir dir;
    const std::string bundle = signedBundle(dir);
    EXPECT_EQ(validate(bundle), kOK);
    EXPECT_EQ(validate(bundle, std::nullopt), kOK);
    EXPECT_EQ(validate(bundle, teamRequirement(TestSigning::kOtherTeam)), kRequirementFailed);
    EXPECT_EQ(VTCodeSignature::bundleSignature(bundle)->team(), std::string(TestSigning::kTeam));
    // The executable inside carries its own signature too.
    EXPECT_EQ(VTCodeSignature::validateFile(bundle + "/Contents/MacOS/FakeApp", teamRequirement(), vtTrustAnchors()), kOK);
}

TEST(VTCodeSignature, AnyChangeBreaksTheSeal) {
    struct Change {
        const char* name;
        void (*apply)(const std::string& bundle);
    } changes[] = {
        {"changed file", [](const std::string& b) { writeFile(b + "/Contents/Resources/version", "9"); }},
        {"added file", [](const std::string& b) { writeFile(b + "/Contents/Resources/extra", "x"); }},
        {"added hidden file", [](const std::string& b) { writeFile(b + "/Contents/.hidden", "x"); }},
        {"removed file", [](const std::string& b) { unlink((b + "/Contents/Resources/version").c_str()); }},
        {"added folder", [](const std::string& b) { mkdir((b + "/Contents/Plugins").c_str(), 0755); }},
        {"retargeted link", [](const std::string& b) {
             unlink((b + "/Contents/link").c_str());
             symlink("/etc/passwd", (b + "/Contents/link").c_str());
         }},
        {"file in the signature folder", [](const std::string& b) { writeFile(b + "/Contents/_CodeSignature/x", ""); }},
        // The execute bit is sealed, and nothing may be writable by anyone but the owner.
        {"execute bit added", [](const std::string& b) { chmod((b + "/Contents/Resources/version").c_str(), 0755); }},
        {"execute bit removed", [](const std::string& b) { chmod((b + "/Contents/MacOS/FakeApp").c_str(), 0644); }},
        {"group-writable file", [](const std::string& b) { chmod((b + "/Contents/Info.plist").c_str(), 0664); }},
        {"world-writable file", [](const std::string& b) { chmod((b + "/Contents/MacOS/FakeApp").c_str(), 0777); }},
        {"world-writable folder", [](const std::string& b) { chmod((b + "/Contents/Resources").c_str(), 0777); }},
    };
    for (const Change& change : changes) {
        TempDir dir;
        const std::string bundle = signedBundle(dir);
        change.apply(bundle);
        EXPECT_EQ(validate(bundle), kBadResource) << change.name;
    }
}

TEST(VTCodeSignature, UnsignedForgedAndForeignBundles) {
    TempDir dir;
    const std::string unsignedBundle = makeTestBundle(dir.path(), "Unsigned.app");
    EXPECT_EQ(validate(unsignedBundle), kUnsigned);
    EXPECT_EQ(validate(dir / "Missing.app"), kStaticCodeNotFound);

    TempDir foreign;
    EXPECT_EQ(validate(signedBundle(foreign, TestSigning::foreignIdentity())), kRequirementFailed);

    TempDir forged;
    const std::string bundle = signedBundle(forged);
    writeFile(bundle + "/Contents/_CodeSignature/CodeResources", "garbage");
    EXPECT_EQ(validate(bundle), kSignatureFailed);

    // A leaf that claims a chain it was not issued under.
    TempDir swapped;
    VTSigningIdentity impostor = TestSigning::foreignIdentity();
    impostor.chain = TestSigning::identity().chain;
    EXPECT_EQ(validate(signedBundle(swapped, impostor)), kSignatureFailed);
}

TEST(VTCodeSignature, FileTrailerSignatureAndRequirements) {
    TempDir dir;
    writeFile(dir / "image.dmg", std::string(10000, 'i'));
    VTError error;
    ASSERT_TRUE(VTSigner::signFile(dir / "image.dmg", TestSigning::identity(), &error));
    EXPECT_EQ(*VTCodeSignature::fileContentLength(dir / "image.dmg"), 10000u);
    VTRequirement release = teamRequirement();
    release.requireCAIssuer = true;
    release.requireApplicationLeaf = true;
    EXPECT_EQ(VTCodeSignature::validateFile(dir / "image.dmg", release, vtTrustAnchors()), kOK);

    // Signing again replaces the trailer instead of stacking one more.
    ASSERT_TRUE(VTSigner::signFile(dir / "image.dmg", TestSigning::identity(TestSigning::kTeam, false), &error));
    EXPECT_EQ(*VTCodeSignature::fileContentLength(dir / "image.dmg"), 10000u);
    EXPECT_EQ(VTCodeSignature::validateFile(dir / "image.dmg", release, vtTrustAnchors()), kRequirementFailed);
    EXPECT_EQ(VTCodeSignature::validateFile(dir / "image.dmg", teamRequirement(), vtTrustAnchors()), kOK);

    writeFile(dir / "plain.zip", "PK");
    EXPECT_EQ(VTCodeSignature::validateFile(dir / "plain.zip", release, vtTrustAnchors()), kUnsigned);

    std::string bytes = readFile(dir / "image.dmg");
    bytes[10] = 'X';
    writeFile(dir / "image.dmg", bytes);
    EXPECT_EQ(VTCodeSignature::validateFile(dir / "image.dmg", teamRequirement(), vtTrustAnchors()), kSignatureFailed);
}

TEST(VTCodeSignature, NoAnchorTrustsNothing) {
    TempDir dir;
    const std::string bundle = signedBundle(dir);
    EXPECT_EQ(VTCodeSignature::validateBundle(bundle, teamRequirement(), {}), kRequirementFailed);
}

} // namespace
