#include "updatehelpers/common/VTFileMover.h"
#include "updatehelpers/common/VTFileOperations.h"
#include "updatehelpers/installer/VTInstallationPipeline.h"
#include "updatehelpers/installer/VTMainQueue.h"
#include "updatehelpers/installer/tests/InstallerFixture.h"
#include "updatehelpers/testsupport/LogCapture.h"
#include "updatehelpers/testsupport/TestBundles.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Fails the given calls: "replace", and moves by their order (1 old aside, 2 new in, 3 restore).
class FailingMover : public VTFileMover {
public:
    FailingMover(bool failReplace, std::vector<int> failingMoves) : failReplace_(failReplace), failing_(std::move(failingMoves)) {}
    bool replaceItem(const std::string& target, const std::string& replacement, VTError* error) override {
        if (failReplace_) {
            *error = vtPosixError(EXDEV, "Cross-device link");
            return false;
        }
        return VTFileMover::replaceItem(target, replacement, error);
    }
    bool moveItem(const std::string& source, const std::string& destination, VTError* error) override {
        ++calls_;
        destinations.push_back(destination);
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

struct Swap {
    InstallerFixture f;
    VTMainQueue queue;
    VTInstallationPipeline pipeline{&queue};
    std::string prepared;
    Swap() {
        pipeline.temporaryBaseOverride = f.temporary;
        const auto folder = pipeline.createSecureWorkingDirectoryWithPrefix("Vantry_Extract", nullptr);
        prepared = makeTestBundle(*folder, "Example.app", bundleOptions("2"));
    }
};

TEST(VTSwap, AtomicReplacementRemovesTheWorkingFolders) {
    Swap s;
    LogCapture log;
    VTError error;
    ASSERT_TRUE(s.pipeline.performSwapFromPreparedBundle(s.prepared, s.f.installed, &error));
    EXPECT_TRUE(log.contains("VTInstallationPipeline: File replacement successful (atomic)"));
    EXPECT_EQ(bundleVersion(s.f.installed), "2");
    EXPECT_TRUE(s.f.temporaryEntries().empty());
}

TEST(VTSwap, MoveFallbackLeavesNoBackup) {
    Swap s;
    FailingMover mover(true, {});
    s.pipeline.fileMover = &mover;
    LogCapture log;
    VTError error;
    ASSERT_TRUE(s.pipeline.performSwapFromPreparedBundle(s.prepared, s.f.installed, &error));
    EXPECT_TRUE(log.contains("VTInstallationPipeline: Atomic replacement failed (Cross-device link), using move fallback"));
    EXPECT_TRUE(log.contains("VTInstallationPipeline: File replacement successful (move)"));
    EXPECT_EQ(bundleVersion(s.f.installed), "2");
    EXPECT_FALSE(pathExists(s.f.applications + "/" + VTFileOperations::lastPathComponent(mover.destinations[0])));
    EXPECT_TRUE(s.f.temporaryEntries().empty());
}

TEST(VTSwap, FailedSecondMoveRestoresTheOriginal) {
    Swap s;
    FailingMover mover(true, {2});
    s.pipeline.fileMover = &mover;
    LogCapture log;
    VTError error;
    ASSERT_FALSE(s.pipeline.performSwapFromPreparedBundle(s.prepared, s.f.installed, &error));
    EXPECT_EQ(error.description, "move 2 refused");
    EXPECT_TRUE(log.contains("VTInstallationPipeline: FATAL - Failed to move new app: "));
    EXPECT_TRUE(s.f.installedUnchanged());
    EXPECT_EQ(bundleVersion(s.prepared), "2");  // the working folders stay after a failed swap
}

TEST(VTSwap, RestoreThatFailsReportsTheBackupBesideTheOriginal) {
    Swap s;
    FailingMover mover(true, {2, 3});
    s.pipeline.fileMover = &mover;
    LogCapture log;
    VTError error;
    ASSERT_FALSE(s.pipeline.performSwapFromPreparedBundle(s.prepared, s.f.installed, &error));
    EXPECT_EQ(error.code, 302);
    const std::string backup = error.extra.at("backupPath");
    EXPECT_EQ(backup, mover.destinations[0]);
    EXPECT_EQ(VTFileOperations::parentPath(backup), s.f.applications);
    EXPECT_TRUE(VTFileOperations::lastPathComponent(backup).starts_with("Example (backup "));
    EXPECT_TRUE(backup.ends_with(").app"));
    EXPECT_EQ(bundleVersion(backup), "1");
    ASSERT_TRUE(error.underlying);
    EXPECT_EQ(error.underlying->description, "move 2 refused");
    EXPECT_NE(error.description.find(backup), std::string::npos);
    EXPECT_TRUE(log.contains("VTInstallationPipeline: CRITICAL - failed to restore original app after failed swap: "));
}

TEST(VTSwap, OldApplicationThatCannotMoveFailsFirst) {
    Swap s;
    FailingMover mover(true, {1});
    s.pipeline.fileMover = &mover;
    LogCapture log;
    VTError error;
    ASSERT_FALSE(s.pipeline.performSwapFromPreparedBundle(s.prepared, s.f.installed, &error));
    EXPECT_EQ(error.description, "move 1 refused");
    EXPECT_TRUE(log.contains("VTInstallationPipeline: FATAL - Failed to move old app: "));
    EXPECT_TRUE(s.f.installedUnchanged());
}

} // namespace
