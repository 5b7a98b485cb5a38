/*
 * Drives performSwapFromPreparedBundle, which puts a prepared bundle in the place of the installed
 * one, on real bundles on disk. Swap builds the starting state, and FailingMover takes the place
 * of the pipeline's file mover to push it off atomic replacement and then refuse chosen moves. The
 * tests go down that ladder: replacement works, the moves work, the second move fails and is
 * undone, the undo fails too, the first move fails. The last two tests are about which items the
 * swap agrees to act on. Failures are judged by what is left on disk as well as by the error.
 */
#include "updatehelpers/common/VTFileMover.h"
#include "updatehelpers/common/VTPathItems.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/installer/VTInstallationPipeline.h"
#include "updatehelpers/installer/VTMainQueue.h"
#include "updatehelpers/installer/tests/InstallerFixture.h"
#include "updatehelpers/testsupport/LogCapture.h"
#include "updatehelpers/testsupport/TestBundles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Fails the given calls: "replace", and moves by their order (1 old aside, 2 new in, 3 restore).
class FailingMover : public VTFileMover {
public:
    FailingMover(bool failReplace, std::vector<int> failingMoves) : failReplace_(failReplace), failing_(std::move(failingMoves)) {}
    bool replaceItem(const ItemRef& target, const ItemRef& replacement, VTError* error) override {
        // Refuses before touching either item, so the move fallback starts with both bundles still
        // in place.
        if (failReplace_) {
            *error = vtPosixError(EXDEV, "Cross-device link");
            return false;
        }
        return VTFileMover::replaceItem(target, replacement, error);
    }
    bool moveItem(const ItemRef& source, const ItemRef& destination, VTError* error) override {
        // Counted and recorded before the refusal, so numbering starts at 1 and destinations[n -
        // 1] belongs to move n even when that move was refused.
        ++calls_;
        destinations.push_back(destination.path);
        if (std::count(failing_.begin(), failing_.end(), calls_)) {
            *error = vtPosixError(EACCES, "move " + std::to_string(calls_) + " refused");
            return false;
        }
        return VTFileMover::moveItem(source, destination, error);
    }
    std::vector<std::string> destinations;

private:
    bool failReplace_;
    std::vector<int> failing_;
    int calls_ = 0;
};

// A pipeline brought straight to the point of swapping, without an archive: version 2 is built in
// a working folder the pipeline itself created. queue is declared before pipeline because pipeline
// is constructed with its address.
struct Swap {
    InstallerFixture f;
    VTMainQueue queue;
    VTInstallationPipeline pipeline{&queue};
    std::string prepared;
    Swap() {
        // Set before the working folder is created, so that the folder falls under the fixture's
        // temporary folder, where temporaryEntries() can show whether it was removed.
        pipeline.temporaryBaseOverride = f.temporary;
        const auto folder = pipeline.createSecureWorkingDirectoryWithPrefix("Vantry_Extract", nullptr);
        prepared = makeTestBundle(*folder, "Example.app", bundleOptions("2"));
    }
};

TEST(VTSwap, AtomicReplacementRemovesTheWorkingFolders) {
    Swap s;
    // An unfinished copy a killed run left beside the application, its folders closed to everyone: the swap
    // removes it first.
    const std::string leftover = s.f.applications + "/" + kVTIncomingPrefix + VTPathText::newUUIDString();
    makeDirectories(leftover + "/Contents/MacOS");
    // Done last, as nothing could be created below Contents afterwards. With mode 0 an ordinary
    // user can't list or enter it, so removal has to open the permissions first.
    chmod((leftover + "/Contents").c_str(), 0);
    LogCapture log;
    VTError error;
    ASSERT_TRUE(s.pipeline.performSwapFromPreparedBundle(s.prepared, s.f.installed, &error));
    EXPECT_TRUE(log.contains("VTInstallationPipeline: File replacement successful (atomic)"));
    EXPECT_TRUE(log.contains("VTInstallationPipeline: removed 1 unfinished copies an earlier run left beside Example.app"));
    EXPECT_FALSE(pathExists(leftover));
    EXPECT_EQ(bundleVersion(s.f.installed), "2");
    EXPECT_TRUE(s.f.temporaryEntries().empty());
}

TEST(VTSwap, MoveFallbackLeavesNoBackup) {
    Swap s;
    // No move is listed as failing: only the atomic replacement is refused, and both moves really
    // happen.
    FailingMover mover(true, {});
    s.pipeline.fileMover = &mover;
    LogCapture log;
    VTError error;
    ASSERT_TRUE(s.pipeline.performSwapFromPreparedBundle(s.prepared, s.f.installed, &error));
    EXPECT_TRUE(log.contains("VTInstallationPipeline: Atomic replacement failed (Cross-device link), using move fallback"));
    EXPECT_TRUE(log.contains("VTInstallationPipeline: File replacement successful (move)"));
    EXPECT_EQ(bundleVersion(s.f.installed), "2");
    // The first destination is where the old application was set aside. Its name must be gone from
    // the applications folder once the new one is in.
    EXPECT_FALSE(pathExists(s.f.applications + "/" + VTPathText::lastPathComponent(mover.destinations[0])));
    EXPECT_TRUE(s.f.temporaryEntries().empty());
}

TEST(VTSwap, FailedSecondMoveRestoresTheOriginal) {
    Swap s;
    // Move 1 sets the old application aside, move 2 is refused, and move 3 is let through to put
    // the old one back.
    FailingMover mover(true, {2});
    s.pipeline.fileMover = &mover;
    LogCapture log;
    VTError error;
    ASSERT_FALSE(s.pipeline.performSwapFromPreparedBundle(s.prepared, s.f.installed, &error));
    // With the restore done, the caller gets the error of the move that failed.
    EXPECT_EQ(error.description, "move 2 refused");
    EXPECT_TRUE(log.contains("VTInstallationPipeline: FATAL - Failed to move new app: "));
    EXPECT_TRUE(s.f.installedUnchanged());
    EXPECT_EQ(bundleVersion(s.prepared), "2");  // the working folders stay after a failed swap
}

TEST(VTSwap, RestoreThatFailsReportsTheBackupBesideTheOriginal) {
    Swap s;
    // Refusing the restore as well leaves the old application only under its backup name, with
    // nothing at the installed path.
    FailingMover mover(true, {2, 3});
    s.pipeline.fileMover = &mover;
    LogCapture log;
    VTError error;
    ASSERT_FALSE(s.pipeline.performSwapFromPreparedBundle(s.prepared, s.f.installed, &error));
    // A separate code marks this state, in which the user has no application in place. The refused
    // move 2 becomes the underlying error, and the backup's path is given both in extra and in the
    // description.
    EXPECT_EQ(error.code, 302);
    const std::string backup = error.extra.at("backupPath");
    EXPECT_EQ(backup, mover.destinations[0]);
    EXPECT_EQ(VTPathText::parentPath(backup), s.f.applications);
    EXPECT_TRUE(VTPathText::lastPathComponent(backup).starts_with("Example (backup "));
    EXPECT_TRUE(backup.ends_with(").app"));
    // Version 1 is the application the fixture installed, so the backup is the original and not
    // the update.
    EXPECT_EQ(bundleVersion(backup), "1");
    ASSERT_TRUE(error.underlying);
    EXPECT_EQ(error.underlying->description, "move 2 refused");
    EXPECT_NE(error.description.find(backup), std::string::npos);
    EXPECT_TRUE(log.contains("VTInstallationPipeline: CRITICAL - failed to restore original app after failed swap: "));
}

TEST(VTSwap, OldApplicationThatCannotMoveFailsFirst) {
    Swap s;
    // The very first move is refused, so nothing has changed yet and there is nothing to restore.
    FailingMover mover(true, {1});
    s.pipeline.fileMover = &mover;
    LogCapture log;
    VTError error;
    ASSERT_FALSE(s.pipeline.performSwapFromPreparedBundle(s.prepared, s.f.installed, &error));
    EXPECT_EQ(error.description, "move 1 refused");
    EXPECT_TRUE(log.contains("VTInstallationPipeline: FATAL - Failed to move old app: "));
    EXPECT_TRUE(s.f.installedUnchanged());
}

// After preparation an attacker who may change the installed application's folder moves things around. The swap
// acts on the item recorded at preparation, in the folder pinned then, or on nothing.
TEST(VTSwap, SwapActsOnlyOnTheItemPinnedAtPreparation) {
    enum Attack { ParentReplacedByLink, TargetReplaced };
    for (Attack attack : {ParentReplacedByLink, TargetReplaced}) {
        InstallerFixture f;
        const std::string archive = f.zipOf(f.newBundle("2", TestSigning::identity()));
        FixturePipeline p(f, false);
        VTInstallationPipeline& pipeline = p.pipeline;
        // This run does the recording that the swap relies on, so the renames below must come
        // after it.
        const auto outcome = runPipeline(pipeline, p.queue, f.request(archive, f.signatureOf(archive), TestSigning::archivePublicKey()));
        ASSERT_TRUE(outcome.success) << (outcome.error ? outcome.error->description : "");

        // Another application, elsewhere, that the attacker wants destroyed or replaced.
        const std::string elsewhere = f.dir / "Elsewhere";
        makeDirectories(elsewhere);
        const std::string victim = makeTestBundle(elsewhere, "Example.app", bundleOptions("victim"));
        const std::string victimBefore = treeSnapshot(victim);
        // Names the whole applications folder in the first case but the application itself in the
        // second, which is why only the first check appends /Example.app.
        const std::string moved = attack == ParentReplacedByLink ? f.dir / "Applications.real" : f.applications + "/Example.moved";
        if (attack == ParentReplacedByLink) {
            ASSERT_EQ(rename(f.applications.c_str(), moved.c_str()), 0);
            // From here the path f.installed leads through the link to the victim in Elsewhere,
            // while the recorded application sits in Applications.real.
            ASSERT_EQ(symlink(elsewhere.c_str(), f.applications.c_str()), 0);
        } else {
            ASSERT_EQ(rename(f.installed.c_str(), moved.c_str()), 0);
            // The folder is the right one this time, but the item under the installed name is the
            // victim. Its snapshot is therefore compared at f.installed below.
            ASSERT_EQ(rename(victim.c_str(), f.installed.c_str()), 0);
        }
        LogCapture log;
        VTError error;
        // The same path text is passed in both cases; what it now leads to is what differs.
        const bool swapped = pipeline.performSwapFromPreparedBundle(*outcome.prepared, f.installed, &error);
        if (attack == ParentReplacedByLink) {
            // The update lands in the real folder, where the recorded application still is.
            EXPECT_TRUE(swapped) << error.description;
            EXPECT_EQ(bundleVersion(moved + "/Example.app"), "2");
            EXPECT_EQ(treeSnapshot(victim), victimBefore);
        } else {
            EXPECT_FALSE(swapped);
            EXPECT_NE(error.description.find("it is no longer the item it was taken for"), std::string::npos)
                << error.description;
            EXPECT_EQ(treeSnapshot(f.installed), victimBefore);  // the substitute is left as it was
            EXPECT_EQ(treeSnapshot(moved), f.installedSnapshot);  // and so is the recorded application
        }
    }
}

// The installed and the new application must be two separate bundles: not one item under two names, not one
// inside the other.
TEST(VTSwap, SameOrNestedBundlesAreRefused) {
    InstallerFixture f;
    const std::string inside = makeTestBundle(f.installed + "/Contents", "Example.app", bundleOptions("2"));
    const std::string insideBefore = treeSnapshot(inside);
    // The same path, the same item spelled with an extra "/./", which comparing the texts would
    // miss, and a bundle nested in the installed one.
    for (const std::string& prepared : {f.installed, f.applications + "/./Example.app", inside}) {
        VTMainQueue queue;
        VTInstallationPipeline pipeline(&queue);
        VTError error;
        EXPECT_FALSE(pipeline.performSwapFromPreparedBundle(prepared, f.installed, &error)) << prepared;
        EXPECT_NE(error.description.find("are not two separate bundles"), std::string::npos) << error.description;
        // With the arguments exchanged, the nested bundle becomes the target and the one around it
        // the replacement, so containment is refused in both directions.
        VTError reverse;
        EXPECT_FALSE(pipeline.performSwapFromPreparedBundle(f.installed, prepared, &reverse)) << prepared;
    }
    EXPECT_EQ(treeSnapshot(inside), insideBefore);
    // The nested bundle was added by this test and would itself count as a change, so it is taken
    // out before the comparison with the fixture's snapshot.
    VTPathItems::removeItem(f.installed + "/Contents/Example.app", nullptr);
    EXPECT_TRUE(f.installedUnchanged());
}

} // namespace
