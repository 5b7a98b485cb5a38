/*
 * Drives the installation pipeline from a downloaded archive to a prepared bundle, through
 * runPipeline and the fixture's folders. The tests vary the archive, its EdDSA signature, the code
 * signature and the privileged flag, then read the outcome: error code, progress, log lines and
 * prepared path. The pipeline stops short of replacing the application, so the installed bundle
 * has to stay as it was. A refused archive must also leave the temporary folder empty, while a
 * successful run leaves one folder holding the prepared bundle.
 */
#include "updatehelpers/common/Base64.h"
#include "updatehelpers/common/VTPathItems.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/installer/VTInstallerErrors.h"
#include "updatehelpers/installer/tests/InstallerFixture.h"
#include "updatehelpers/testsupport/TestArchives.h"
#include "updatehelpers/testsupport/TestBundles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sys/stat.h>
#include <sys/xattr.h>

namespace {

using Progress = std::vector<std::pair<int64_t, double>>;

// Each pair is a stage number and the overall fraction. A new stage starts at the value where the
// last one ended, so 0.6 appears under stages 0 and 1, and 0.8 under 1 and 2. The list is compared
// exactly, so adding, dropping or moving a report in the pipeline means changing it here.
const Progress kZipProgress = {{0, 0.0},  {0, 0.05}, {0, 0.6},  {1, 0.6},  {1, 0.7},  {1, 0.8},  {2, 0.8}, {2, 0.82},
                               {2, 0.84}, {2, 0.86}, {2, 0.88}, {2, 0.9},  {2, 0.93}, {2, 0.94}, {3, 1.0}};

TEST(VTInstallationPipeline, ZipWithValidSignaturesIsPreparedAndOnlyItsFolderRemains) {
    InstallerFixture f;
    const std::string archive = f.zipOf(f.newBundle("2", TestSigning::identity()));
    const auto outcome = runPipeline(f, f.request(archive, f.signatureOf(archive), TestSigning::archivePublicKey()), true);
    ASSERT_TRUE(outcome.success) << (outcome.error ? outcome.error->description : "");
    EXPECT_EQ(outcome.progress, kZipProgress);
    EXPECT_TRUE(outcome.logged("VTInstallationPipeline: preemptive EdDSA archive check PASSED"));
    EXPECT_TRUE(outcome.logged("VTInstallationPipeline: BOTH EdDSA signature and code signing verified - maximum security"));
    EXPECT_TRUE(outcome.logged("VTInstallationPipeline: Bundle prepared and ready for replacement"));
    ASSERT_TRUE(outcome.prepared);
    EXPECT_EQ(bundleVersion(*outcome.prepared), "2");
    const auto entries = f.temporaryEntries();
    // A single entry shows that the working folders used on the way are gone. The one left has to
    // stay, because the prepared bundle lies inside it.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].starts_with("Vantry_Extract_"));
    EXPECT_TRUE(outcome.prepared->starts_with(f.temporary + "/" + entries[0] + "/"));
    EXPECT_TRUE(f.installedUnchanged());
}

TEST(VTInstallationPipeline, DiskImageCopiesItemByItem) {
    InstallerFixture f;
    // Left unsigned at first, because the padding has to be in place before the signature seals
    // the bundle's contents.
    const std::string bundle = f.newBundle("2", std::nullopt);
    // 51 items below the bundle: its own 6 (Contents, Info.plist, MacOS, the executable, Resources, version), the
    // 3 of its signature and 42 more, so that each copied item adds exactly 0.01.
    for (int i = 0; i < 42; ++i)
        writeFile(bundle + "/Contents/Resources/pad" + std::to_string(i), "x");
    VTError error;
    ASSERT_TRUE(VTSigner::signBundle(bundle, TestSigning::identity(), &error));
    // Guards the arithmetic below: 6 + 3 + 42 = 51. If the test bundle or the signer gains a file,
    // this fails here instead of in the step sizes.
    ASSERT_EQ(VTPathItems::countItemsBelow(bundle), 51u);
    const std::string image = f.imageOf(bundle);
    const auto outcome = runPipeline(f, f.request(image, f.signatureOf(image), TestSigning::archivePublicKey()), true);
    ASSERT_TRUE(outcome.success) << (outcome.error ? outcome.error->description : "");
    EXPECT_TRUE(outcome.logged("VTInstallationPipeline: Using mount point: " + f.temporary + "/"));
    Progress extract;
    // Only stage 0 depends on the number of items, so the reports of the later stages are left
    // out.
    for (const auto& report : outcome.progress)
        if (report.first == 0)
            extract.push_back(report);
    // Four fixed reports, one for each of the 51 items, and the two closing ones checked below.
    // More are allowed, so the end is read from the back of the list.
    ASSERT_GE(extract.size(), 4u + 51u + 2u);
    EXPECT_EQ(extract[0], (std::pair<int64_t, double>{0, 0.0}));
    EXPECT_EQ(extract[1], (std::pair<int64_t, double>{0, 0.02}));
    EXPECT_EQ(extract[2], (std::pair<int64_t, double>{0, 0.06}));
    EXPECT_EQ(extract[3], (std::pair<int64_t, double>{0, 0.08}));
    // The first copied item is compared with extract[3], which is 0.08. After 51 steps of 0.01 the
    // copy has reached 0.08 + 0.51 = 0.59. The tolerance absorbs the rounding of repeated sums.
    for (size_t i = 4; i < 4 + 51; ++i)
        EXPECT_NEAR(extract[i].second - extract[i - 1].second, 0.01, 1e-9) << i;
    EXPECT_EQ(extract[extract.size() - 2].second, 0.59);
    EXPECT_EQ(extract.back().second, 0.6);
    const auto entries = f.temporaryEntries();
    ASSERT_EQ(entries.size(), 1u);
    // The bundle was copied off the image into this folder; the mount point, which also lay in the
    // temporary folder, is no longer there.
    EXPECT_TRUE(entries[0].starts_with("Vantry_DMGApp_"));
}

// Each row sets which of the two proofs holds, the archive's EdDSA signature or the bundle's code
// signature. Unprivileged, either one is enough, but an update accepted on code signing alone must
// not ship an EdDSA key that fails its own archive. Privileged, these zips are refused without a
// matching EdDSA signature, even when the bundle inside is correctly signed.
TEST(VTInstallationPipeline, AcceptanceRules) {
    struct Case {
        const char* name;
        bool privileged;
        bool signedByTeam;       // the new bundle's code signature
        // Used only when signedByTeam is set. kTeam matches the installed application, kOtherTeam
        // does not.
        const char* team;
        bool validEdDSA;
        // Without a key the request carries none at all, and validEdDSA then has no effect.
        bool withKey;
        // Extra Info.plist entries for the new bundle. Here they give it an EdDSA key: key 1 made
        // the archive signature and validates it, key 2 does not and leads to 203.
        std::map<std::string, std::string> info;
        std::optional<int64_t> error;  // none: accepted
        // A part of a log line that shows which rule decided, since several accepted rows would
        // otherwise look alike.
        const char* line;
    } cases[] = {
        {"no key, code signing only", false, true, TestSigning::kTeam, false, false, {}, std::nullopt,
         "Code signing verified (EdDSA did not validate against the old key) - allowing EdDSA key rotation"},
        {"EdDSA only, certificate rotated", false, true, TestSigning::kOtherTeam, true, true, {}, std::nullopt,
         "EdDSA signature verified (code signing: Code signature of the update doesn"},
        {"key rotation, EdDSA retired", false, true, TestSigning::kTeam, false, true, {}, std::nullopt,
         "new bundle ships no EdDSA key; nothing to re-validate (EdDSA being retired)"},
        {"key rotation, new key validates", false, true, TestSigning::kTeam, false, true,
         {{"VTPublicEDKey", TestSigning::archivePublicKey(1)}}, std::nullopt,
         "new bundle's EdDSA key validates the archive - future updates safe"},
        {"key rotation, new key does not validate", false, true, TestSigning::kTeam, false, true,
         {{"VTPublicEDKey", TestSigning::archivePublicKey(2)}}, 203,
         "new bundle's EdDSA key does not match the archive signature"},
        {"unsigned update, wrong EdDSA", false, false, "", false, true, {}, 200,
         "SECURITY ERROR - Neither EdDSA nor code signing verification passed"},
        {"foreign team, no key", false, true, TestSigning::kOtherTeam, false, false, {}, 200,
         "Team IDs - current app: TESTTEAM01, update: OTHERTEAM2"},
        {"privileged, wrong EdDSA, zip", true, true, TestSigning::kTeam, false, true, {}, 210,
         "SECURITY - privileged path requires a valid archive EdDSA signature"},
        {"privileged, no key", true, true, TestSigning::kTeam, false, false, {}, 211,
         "CONFIGURATION ERROR - privileged path requires an EdDSA public key"},
    };
    // A fresh fixture for each row keeps the temporary folder and the installed bundle of one case
    // out of the next.
    for (const Case& c : cases) {
        InstallerFixture f;
        const std::optional<VTSigningIdentity> identity =
            c.signedByTeam ? std::optional<VTSigningIdentity>(TestSigning::identity(c.team)) : std::nullopt;
        const std::string archive = f.zipOf(f.newBundle("2", identity, c.info));
        // The archive is signed with key 1; the installed application's key is 0 unless the signature is to pass.
        const std::string signature = f.signatureOf(archive, 1);
        const auto outcome = runPipeline(
            f, f.request(archive, signature, c.withKey ? std::optional(TestSigning::archivePublicKey(c.validEdDSA ? 1 : 0)) : std::nullopt),
            c.privileged);
        // The row's error decides both ways: no expected error means the run has to succeed.
        EXPECT_EQ(outcome.success, !c.error) << c.name;
        if (c.error) {
            ASSERT_TRUE(outcome.error) << c.name;
            EXPECT_EQ(outcome.error->code, *c.error) << c.name << ": " << outcome.error->description;
            EXPECT_EQ(f.temporaryEntries(), std::vector<std::string>{}) << c.name;
        }
        EXPECT_TRUE(outcome.logged(c.line)) << c.name;
        EXPECT_TRUE(f.installedUnchanged()) << c.name;
    }
}

TEST(VTInstallationPipeline, PrivilegedZipFailureNamesTheMissingArchiveSignature) {
    InstallerFixture f;
    const std::string archive = f.zipOf(f.newBundle("2", TestSigning::identity()));
    // The archive is signed with key 1 but checked against the default key, so the EdDSA proof
    // fails and the gate turns to the archive's own code signature.
    const auto outcome = runPipeline(f, f.request(archive, f.signatureOf(archive, 1), TestSigning::archivePublicKey()), true);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, 210);
    // The outer 210 says only that the download was not verified. The underlying 107 tells why the
    // second proof failed too: a plain zip carries no code signature.
    ASSERT_TRUE(outcome.error->underlying);
    EXPECT_EQ(outcome.error->underlying->code, 107);
    EXPECT_TRUE(outcome.error->underlying->description.starts_with("The downloaded archive is not Apple code signed"));
}

// A disk image signed for the installed application's team passes the privileged gate without EdDSA.
TEST(VTInstallationPipeline, SignedDiskImageOpensThePrivilegedGate) {
    InstallerFixture f;
    // The last argument signs the image itself, not just the bundle in it. That outer signature
    // can be checked before anything is unpacked.
    const std::string image = f.imageOf(f.newBundle("2", TestSigning::identity()), "Example.dmg", TestSigning::identity());
    const auto outcome = runPipeline(f, f.request(image, f.signatureOf(image, 1), TestSigning::archivePublicKey()), true);
    EXPECT_TRUE(outcome.success) << (outcome.error ? outcome.error->description : "");
    EXPECT_TRUE(outcome.logged("the archive is Developer ID signed with the installed app's team (EdDSA-key rotation path)"));
}

// Three codes separate the ways to fail: 3 for a file name extension that is not accepted, 4 for
// an archive that cannot be unpacked or whose entries would leave the folder, 5 for one that
// unpacks but has no bundle at its top level. A link named like a bundle counts as no bundle.
TEST(VTInstallationPipeline, BadArchivesAreRefusedAndLeaveNothing) {
    InstallerFixture f;
    const std::string bundle = f.newBundle("2", TestSigning::identity());
    const std::string outside = f.dir / "outside";
    makeDirectories(outside);
    // Entries of a sound bundle, used where only the packaging is wrong: under the extension .ZIP,
    // or moved down one folder.
    std::vector<ArchiveEntry> good = entriesOf(bundle);
    struct Case {
        const char* name;
        std::vector<ArchiveEntry> entries;
        const char* fileName;
        int64_t code;
    } cases[] = {
        {"dot-dot", {{ArchiveEntry::File, "../escaped", "x"}}, "a.zip", 4},
        {"absolute", {{ArchiveEntry::File, outside + "/absolute", "x"}}, "a.zip", 4},
        {"write through a link",
         {{ArchiveEntry::Link, "Example.app", outside}, {ArchiveEntry::File, "Example.app/Contents/planted", "x"}}, "a.zip", 4},
        {"link named like a bundle", {{ArchiveEntry::Link, "Example.app", outside}}, "a.zip", 5},
        {"no bundle", {{ArchiveEntry::File, "README", "x"}}, "a.zip", 5},
        {"bundle in a subfolder", {}, "a.zip", 5},
        {"upper-case extension", good, "a.ZIP", 3},
        {"not a zip", {}, "a.zip", 4},
    };
    // Not const, because the subfolder case gets its entries inside the loop.
    for (Case& c : cases) {
        // Several cases use the same file name, so each one gets a download folder of its own.
        const std::string archive = f.dir / ("Downloads-" + std::string(c.name));
        makeDirectories(archive);
        const std::string path = archive + "/" + c.fileName;
        if (std::string(c.name) == "bundle in a subfolder") {
            for (ArchiveEntry e : good) {
                // Turns a path such as Example.app/Contents/Info.plist into
                // Release/Example.app/Contents/Info.plist, so the bundle is complete but not at
                // the top level.
                e.path = "Release/" + e.path;
                c.entries.push_back(e);
            }
        }
        if (std::string(c.name) == "not a zip")
            writeFile(path, "this is not an archive");
        else
            writeZip(path, c.entries);
        // Without a signature, a key or the privileged flag there is no check ahead of extraction,
        // so each archive reaches the unpacking code under test.
        const auto outcome = runPipeline(f, f.request(path, std::nullopt, std::nullopt), false);
        ASSERT_FALSE(outcome.success) << c.name;
        ASSERT_TRUE(outcome.error) << c.name;
        EXPECT_EQ(outcome.error->code, c.code) << c.name << ": " << outcome.error->description;
        // The fixture is shared by all the cases, so anything left behind would also fail the ones
        // that follow.
        EXPECT_EQ(f.temporaryEntries(), std::vector<std::string>{}) << c.name;
        EXPECT_FALSE(pathExists(f.dir / "escaped")) << c.name;
        EXPECT_FALSE(pathExists(outside + "/absolute")) << c.name;
        // Had the link Example.app been followed, Example.app/Contents/planted would have been
        // written to outside/Contents/planted.
        EXPECT_FALSE(pathExists(outside + "/Contents")) << c.name;
        EXPECT_TRUE(f.installedUnchanged()) << c.name;
    }
}

TEST(VTInstallationPipeline, SignatureProblemsFailTheEdDSACheck) {
    InstallerFixture f;
    // The bundle needs no code signature, since every case is stopped at the archive check, before
    // the bundle is looked at.
    const std::string archive = f.zipOf(f.newBundle("2", std::nullopt));
    const std::string signature = f.signatureOf(archive);
    std::string broken = signature;
    // A line break after ten characters. The decoder has to refuse it rather than skip it, so a
    // wrapped signature does not pass as a good one.
    broken.insert(10, "\n");
    // Decodes the good signature and encodes only its first 63 bytes, so the base64 is valid and
    // only the length check can catch it.
    const std::string truncated = base64Encode(std::vector<uint8_t>(*base64Decode(signature)).data(), 63);
    const std::string shortKey = base64Encode(std::vector<uint8_t>(31, 7));
    std::string tampered = readFile(archive);
    // Flips one bit in the middle and keeps the size, so only the signature over the contents can
    // tell the two archives apart.
    tampered[tampered.size() / 2] ^= 1;
    writeFile(f.dir / "Downloads/Tampered.zip", tampered);

    struct Case {
        const char* name;
        std::string archive, signature, key;
        const char* line;
    } cases[] = {
        {"line break", archive, broken, TestSigning::archivePublicKey(), "Failed to decode base64 signature or public key"},
        {"truncated signature", archive, truncated, TestSigning::archivePublicKey(), "Invalid signature length: 63 (expected 64)"},
        {"short key", archive, signature, shortKey, "Invalid public key length: 31 (expected 32)"},
        {"tampered archive", f.dir / "Downloads/Tampered.zip", signature, TestSigning::archivePublicKey(),
         "Signature verification FAILED for Tampered.zip"},
    };
    for (const Case& c : cases) {
        // The privileged flag makes all these problems end in the same code, 210. Only the log
        // line tells a decoding failure from a wrong length or a failed verification.
        const auto outcome = runPipeline(f, f.request(c.archive, c.signature, c.key), true);
        ASSERT_TRUE(outcome.error) << c.name;
        EXPECT_EQ(outcome.error->code, 210) << c.name;
        EXPECT_TRUE(outcome.logged(c.line)) << c.name;
        EXPECT_EQ(f.temporaryEntries(), std::vector<std::string>{}) << c.name;
        EXPECT_TRUE(f.installedUnchanged()) << c.name;
    }
}

TEST(VTInstallationPipeline, StagingFailureLeavesNothing) {
    InstallerFixture f;
    const auto outcome = runPipeline(f, f.request(f.dir / "Downloads/missing.zip", std::nullopt, std::nullopt), false);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->domain, "NSPOSIXErrorDomain");
    // The missing file is noticed before the first report, so a caller gets the error without
    // having seen any progress.
    EXPECT_TRUE(outcome.progress.empty());
    EXPECT_EQ(f.temporaryEntries(), std::vector<std::string>{});
}

} // namespace

namespace {

TEST(VTInstallationPipeline, PreparationCarriesTagsAndReportsTheSwapKind) {
    InstallerFixture f;
    // This Info.plist key in the new bundle rules out the atomic swap, even though both bundles
    // may be on one volume. Preparation still succeeds and announces move operations instead.
    const std::string archive = f.zipOf(f.newBundle("2", TestSigning::identity(), {{"NSUpdateSecurityPolicy", "x"}}));
    const std::string signature = f.signatureOf(archive);
    auto outcome = runPipeline(f, f.request(archive, signature, TestSigning::archivePublicKey()), false);
    ASSERT_TRUE(outcome.success);
    // The first run has no tags on the installed application, so nothing about tags may be logged.
    // The second run uses the same archive and differs only in the attribute.
    EXPECT_FALSE(outcome.logged("Finder tags"));
    EXPECT_TRUE(outcome.logged("VTInstallationPipeline: Cannot perform atomic swap - NSUpdateSecurityPolicy present"));
    EXPECT_TRUE(outcome.logged("VTInstallationPipeline: Will use move operations (atomic swap not available)"));

    // 9 is the length of "Work,Blue" without the closing zero byte. The read at the end expects
    // the same 9 bytes on the prepared bundle.
    setxattr(f.installed.c_str(), "user.xdg.tags", "Work,Blue", 9, 0);
    outcome = runPipeline(f, f.request(archive, signature, TestSigning::archivePublicKey()), false);
    ASSERT_TRUE(outcome.success);
    EXPECT_TRUE(outcome.logged("VTInstallationPipeline: Finder tags preserved: Work,Blue"));
    char tags[32] = {};
    EXPECT_EQ(getxattr(outcome.prepared->c_str(), "user.xdg.tags", tags, sizeof tags), 9);
}

TEST(VTInstallationPipeline, PreparedBundleOnAnotherVolume) {
    InstallerFixture f;
    TempDir shm("/dev/shm");
    if (VTPathItems::volumeIdentity(shm.path()) == VTPathItems::volumeIdentity(f.temporary))
        GTEST_SKIP() << "no second file system";
    const std::string archive = f.zipOf(f.newBundle("2", TestSigning::identity()));
    // Changed after the fixture has made the archive and before the run, so only the prepared
    // bundle moves to the other file system while the installed one stays.
    f.temporary = shm.path();
    const auto outcome = runPipeline(f, f.request(archive, f.signatureOf(archive), TestSigning::archivePublicKey()), false);
    ASSERT_TRUE(outcome.success);
    EXPECT_TRUE(outcome.logged("VTInstallationPipeline: Cannot perform atomic swap - different volumes"));
    EXPECT_TRUE(outcome.logged("VTInstallationPipeline: Will use move operations (atomic swap not available)"));
}

// A re-packed bundle with world-writable files, unpacked with umask 0: its code signature no longer holds, and
// whatever comes through on its archive signature gets modes set by preparation, never the archive's or the umask's.
TEST(VTInstallationPipeline, PreparationSetsModesWhateverTheArchiveAndUmask) {
    InstallerFixture f;
    std::vector<ArchiveEntry> entries = entriesOf(f.newBundle("2", TestSigning::identity()));
    // Every file becomes writable for everyone: 0777 for the executable, 0666 for the rest.
    // Expected afterwards are 0755 and 0644, so the execute bit survives and the extra write bits
    // do not.
    for (ArchiveEntry& entry : entries)
        if (entry.type == ArchiveEntry::File)
            entry.mode = entry.path.ends_with("/FakeApp") ? 0777 : 0666;
    const std::string archive = f.dir / "Downloads/Repacked.zip";
    makeDirectories(f.dir / "Downloads");
    writeZip(archive, entries);
    // The umask belongs to the whole process, so it is put back right after the run, before an
    // assertion can leave the test early.
    const mode_t saved = umask(0);
    const auto outcome = runPipeline(f, f.request(archive, f.signatureOf(archive), TestSigning::archivePublicKey()), true);
    umask(saved);
    ASSERT_TRUE(outcome.success) << (outcome.error ? outcome.error->description : "");
    EXPECT_TRUE(outcome.logged("EdDSA signature verified (code signing: "));  // the seal does not hold
    struct stat st;
    for (const auto& [item, mode] : std::vector<std::pair<std::string, mode_t>>{
             {"", 0755}, {"/Contents", 0755}, {"/Contents/MacOS", 0755}, {"/Contents/MacOS/FakeApp", 0755},
             {"/Contents/Info.plist", 0644}, {"/Contents/Resources/version", 0644}}) {
        ASSERT_EQ(lstat((*outcome.prepared + item).c_str(), &st), 0) << item;
        // The mask drops the file type and keeps the permission bits together with setuid, setgid
        // and sticky, so a stray special bit fails too.
        EXPECT_EQ(st.st_mode & 07777, mode) << item;
    }
    VTPathItems::removeItem(VTPathText::parentPath(*outcome.prepared), nullptr);
}

} // namespace
