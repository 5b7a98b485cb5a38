/*
 * Exercises signing and validation end to end: test bundles and files are signed with VTSigner,
 * altered or left alone, then judged by VTCodeSignature against a requirement and the trust
 * anchors. The helpers build a signed bundle and validate it with the usual team requirement, so a
 * test states only what differs. Expected results are exact status codes, which keeps apart a
 * missing signature, a broken one, changed contents and a valid signature from the wrong signer.
 * The last test also measures memory, running each check in a child process.
 */
#include "updatehelpers/common/VTCodeSignature.h"
#include "updatehelpers/testanchor/TestSigning.h"
#include "updatehelpers/testsupport/ChildProcess.h"
#include "platform/plist/testsupport/HostilePlists.h"
#include "updatehelpers/testsupport/TempDir.h"
#include "updatehelpers/testsupport/TestBundles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace VTCodeSignatureStatus;

// Sets the team and leaves the other conditions at their defaults; tests that want a stricter
// requirement start from this one and switch on more.
VTRequirement teamRequirement(const std::string& team = TestSigning::kTeam) {
    VTRequirement requirement;
    requirement.team = team;
    return requirement;
}

// Signs a fresh test bundle and returns its path. The caller's TempDir must outlive the use of
// that path. EXPECT is used because ASSERT cannot return from a function that has a result.
std::string signedBundle(const TempDir& dir, const VTSigningIdentity& identity = TestSigning::identity()) {
    const std::string bundle = makeTestBundle(dir.path(), "Signed.app");
    // The link has to exist before signing so that the seal covers it; the "retargeted link" case
    // below depends on that.
    symlink("MacOS/FakeApp", (bundle + "/Contents/link").c_str());
    VTError error;
    EXPECT_TRUE(VTSigner::signBundle(bundle, identity, &error)) << error.description;
    return bundle;
}

// An empty requirement asks for validation without any condition on the signer.
int validate(const std::string& bundle, const std::optional<VTRequirement>& requirement = teamRequirement()) {
    return VTCodeSignature::validateBundle(bundle, requirement, vtTrustAnchors());
}

TEST(VTCodeSignature, SignedBundleSatisfiesItsTeamRequirement) {
    TempDir dir;
    const std::string bundle = signedBundle(dir);
    EXPECT_EQ(validate(bundle), kOK);
    EXPECT_EQ(validate(bundle, std::nullopt), kOK);
    // The seal is intact and only the team differs, so the status is a failed requirement and not
    // a failed signature.
    EXPECT_EQ(validate(bundle, teamRequirement(TestSigning::kOtherTeam)), kRequirementFailed);
    EXPECT_EQ(VTCodeSignature::bundleSignature(bundle)->team(), std::string(TestSigning::kTeam));
    // The executable inside carries its own signature too.
    EXPECT_EQ(VTCodeSignature::validateFile(bundle + "/Contents/MacOS/FakeApp", teamRequirement(), vtTrustAnchors()), kOK);
}

// Each entry makes one change to a validly signed bundle, and each must give kBadResource. The
// cases cover contents, additions, removals, link targets and permission bits, so a new kind of
// sealed property belongs in this table.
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
             // symlink() does not replace an existing path, so the old link has to go first;
             // otherwise the bundle would stay unchanged.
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
        // A new folder and a new signature for every case keep one change from hiding the effect
        // of the next.
        TempDir dir;
        const std::string bundle = signedBundle(dir);
        change.apply(bundle);
        EXPECT_EQ(validate(bundle), kBadResource) << change.name;
    }
}

TEST(VTCodeSignature, UnsignedForgedAndForeignBundles) {
    TempDir dir;
    const std::string unsignedBundle = makeTestBundle(dir.path(), "Unsigned.app");
    // A bundle without a signature and a path with no bundle have separate statuses, so callers
    // can tell the two apart.
    EXPECT_EQ(validate(unsignedBundle), kUnsigned);
    EXPECT_EQ(validate(dir / "Missing.app"), kStaticCodeNotFound);

    TempDir foreign;
    // This bundle is properly signed, but by an identity that does not meet the requirement, so
    // the requirement fails and not the signature.
    EXPECT_EQ(validate(signedBundle(foreign, TestSigning::foreignIdentity())), kRequirementFailed);

    TempDir forged;
    const std::string bundle = signedBundle(forged);
    // Damage to the manifest itself counts as a signature failure, whereas damage to the files it
    // lists gives kBadResource as in the table above.
    writeFile(bundle + "/Contents/_CodeSignature/CodeResources", "garbage");
    EXPECT_EQ(validate(bundle), kSignatureFailed);

    // A leaf that claims a chain it was not issued under.
    TempDir swapped;
    // Only the chain is replaced. The signing key is still the foreign one, so what it signs does
    // not match the chain presented with it.
    VTSigningIdentity impostor = TestSigning::foreignIdentity();
    impostor.chain = TestSigning::identity().chain;
    EXPECT_EQ(validate(signedBundle(swapped, impostor)), kSignatureFailed);
}

TEST(VTCodeSignature, FileTrailerSignatureAndRequirements) {
    TempDir dir;
    writeFile(dir / "image.dmg", std::string(10000, 'i'));
    VTError error;
    ASSERT_TRUE(VTSigner::signFile(dir / "image.dmg", TestSigning::identity(), &error));
    // The signature is appended to the file, and the content length leaves it out: 10000 bytes
    // went in and 10000 are reported, although the file is now longer.
    EXPECT_EQ(*VTCodeSignature::fileContentLength(dir / "image.dmg"), 10000u);
    VTRequirement release = teamRequirement();
    release.requireCAIssuer = true;
    release.requireApplicationLeaf = true;
    EXPECT_EQ(VTCodeSignature::validateFile(dir / "image.dmg", release, vtTrustAnchors()), kOK);

    // Signing again replaces the trailer instead of stacking one more.
    ASSERT_TRUE(VTSigner::signFile(dir / "image.dmg", TestSigning::identity(TestSigning::kTeam, false), &error));
    EXPECT_EQ(*VTCodeSignature::fileContentLength(dir / "image.dmg"), 10000u);
    // The second signature still carries the right team but misses the stricter release
    // conditions. Checking both requirements shows that the new trailer is the one being read.
    EXPECT_EQ(VTCodeSignature::validateFile(dir / "image.dmg", release, vtTrustAnchors()), kRequirementFailed);
    EXPECT_EQ(VTCodeSignature::validateFile(dir / "image.dmg", teamRequirement(), vtTrustAnchors()), kOK);

    writeFile(dir / "plain.zip", "PK");
    // A file with no trailer is reported as unsigned even under the strict requirement; the
    // conditions on the signer are not what decides it.
    EXPECT_EQ(VTCodeSignature::validateFile(dir / "plain.zip", release, vtTrustAnchors()), kUnsigned);

    std::string bytes = readFile(dir / "image.dmg");
    // Offset 10 lies inside the 10000 content bytes and the size stays the same, so the trailer is
    // still found and the mismatch shows up as a failed signature.
    bytes[10] = 'X';
    writeFile(dir / "image.dmg", bytes);
    EXPECT_EQ(VTCodeSignature::validateFile(dir / "image.dmg", teamRequirement(), vtTrustAnchors()), kSignatureFailed);
}

// The same kind of bundle passes when the usual anchors are supplied. With an empty list no chain
// can end at a trusted key, so the team requirement fails.
TEST(VTCodeSignature, NoAnchorTrustsNothing) {
    TempDir dir;
    const std::string bundle = signedBundle(dir);
    EXPECT_EQ(VTCodeSignature::validateBundle(bundle, teamRequirement(), {}), kRequirementFailed);
}

// A signature file, a manifest or a file's signature trailer holding a list the property-list library would build
// into 2^22 nodes: each is refused before it is built, at no cost in memory (it used to take half a gigabyte and
// two seconds each, for root, before anything vouched for the file).
TEST(VTCodeSignature, ExpandingSignatureDataCostsNoMemory) {
    TempDir dir, other;
    const std::string bomb = doublingPlist(22);
    const std::string bundle = signedBundle(dir);
    // Two bundles are needed because the signature file and the manifest are tested separately:
    // with both replaced in one bundle, a refused signature file could hide how the manifest is
    // handled.
    const std::string sealedBundle = signedBundle(other);
    writeFile(bundle + "/" + kVTSignaturePath, bomb);
    writeFile(sealedBundle + "/" + kVTCodeResourcesPath, bomb);
    const uint64_t length = bomb.size();
    // Builds a trailer by hand behind 1000 bytes of content: the payload, its length as 8 bytes in
    // the machine's own byte order, then the magic text. The length must equal the payload's size,
    // or the reader could give up before it reaches the property list.
    writeFile(dir / "image.dmg", std::string(1000, 'i') + bomb + std::string(reinterpret_cast<const char*>(&length), 8)
                                     + VTCodeSignature::kTrailerMagic);
    struct Check {
        const char* name;
        std::function<bool()> refused;
    } checks[] = {
        {"signature file", [&] { return !VTCodeSignature::bundleSignature(bundle); }},
        {"bundle with that signature file", [&] { return validate(bundle) == kSignatureFailed; }},
        {"manifest", [&] { return validate(sealedBundle) == kSignatureFailed; }},
        {"trailer", [&] { return !VTCodeSignature::fileSignature(dir / "image.dmg"); }},
        {"file with that trailer",
         [&] { return VTCodeSignature::validateFile(dir / "image.dmg", teamRequirement(), vtTrustAnchors()) != kOK; }},
    };
    for (const Check& check : checks) {
        // The work runs in a child process so that its memory growth is measured apart from the
        // test's own, which already holds the property list.
        const ChildWork work = runInChild(check.refused);
        ASSERT_TRUE(work.completed) << check.name;
        EXPECT_TRUE(work.answer) << check.name;
        // The limit is 8 MiB, or 8388608 bytes. Building 2^22 = 4194304 nodes would pass it at
        // just over two bytes a node, so staying below shows that they were not built.
        EXPECT_LT(work.residentGrowthBytes, uint64_t(8) << 20) << check.name;
    }
}

} // namespace
