/*
 * Checks VTFileManager on real files, with a fresh TempDir in each test that touches the disk. The
 * quarantine tests build one bundle through bundleWithHiddenFile, which stamps every item with
 * mark, then run the release call and ask marked what survived. The ownership tests depend on the
 * rights of the process: one needs root, the other gives up root in a forked child. Failures are
 * judged by the VTError a call fills in, warnings by the captured log.
 */
#include "updatehelpers/installer/VTFileManager.h"
#include "updatehelpers/testsupport/LogCapture.h"
#include "updatehelpers/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// The value is the single byte "1". The call's result is dropped, so a file system that refuses
// the attribute shows up later, when an item expected to be marked is not.
void mark(const std::string& path) { setxattr(path.c_str(), kVTQuarantineAttribute, "1", 1, 0); }
// A null buffer of size 0 asks only for the length, so an empty value still counts as marked and a
// missing attribute gives -1. The l form looks at a link itself, not at its target.
bool marked(const std::string& path) { return lgetxattr(path.c_str(), kVTQuarantineAttribute, nullptr, 0) >= 0; }

std::string bundleWithHiddenFile(const TempDir& dir) {
    const std::string bundle = dir / "A.app";
    makeDirectories(bundle + "/Contents/.hidden");
    writeFile(bundle + "/Contents/file", "x");
    writeFile(bundle + "/Contents/.hidden/inner", "x");
    writeFile(bundle + "/Contents/.dotfile", "x");
    // The empty string stands for the bundle itself, so root, folders, plain file and hidden items
    // all start out marked and each test can tell what the call removed.
    for (const char* item : {"", "/Contents", "/Contents/file", "/Contents/.hidden", "/Contents/.hidden/inner", "/Contents/.dotfile"})
        mark(bundle + item);
    return bundle;
}

// Hidden means a name that starts with a dot, and it covers everything below such a folder: inner
// has a plain name but keeps its mark because it lies in .hidden.
TEST(VTFileManager, QuarantineIsRemovedBelowAMarkedRootExceptFromHiddenItems) {
    TempDir dir;
    const std::string bundle = bundleWithHiddenFile(dir);
    VTFileManager files;
    ASSERT_TRUE(files.releaseItemFromQuarantineAtRootURL(bundle, nullptr));
    EXPECT_FALSE(marked(bundle));
    EXPECT_FALSE(marked(bundle + "/Contents"));
    EXPECT_FALSE(marked(bundle + "/Contents/file"));
    EXPECT_TRUE(marked(bundle + "/Contents/.dotfile"));
    EXPECT_TRUE(marked(bundle + "/Contents/.hidden"));
    EXPECT_TRUE(marked(bundle + "/Contents/.hidden/inner"));
}

TEST(VTFileManager, UnmarkedRootKeepsItsInnerMarks) {
    TempDir dir;
    const std::string bundle = bundleWithHiddenFile(dir);
    // The root's own mark decides whether the call walks the tree. Without it the call still
    // succeeds, but Contents/file stays marked.
    removexattr(bundle.c_str(), kVTQuarantineAttribute);
    VTFileManager files;
    ASSERT_TRUE(files.releaseItemFromQuarantineAtRootURL(bundle, nullptr));
    EXPECT_TRUE(marked(bundle + "/Contents/file"));
}

TEST(VTFileManager, InvalidArguments) {
    VTFileManager files;
    // One error object serves all the calls, so every failing call has to overwrite what the one
    // before it left there.
    VTError error;
    EXPECT_FALSE(files.releaseItemFromQuarantineAtRootURL(std::string("relative/A.app"), &error));
    EXPECT_EQ(error.code, 262);
    EXPECT_EQ(error.description, "Invalid URL for quarantine removal");
    EXPECT_FALSE(files.updateModificationAndAccessTimeOfItemAtURL(std::nullopt, &error));
    EXPECT_EQ(error.description, "Invalid URL for timestamp update");
    EXPECT_FALSE(files.changeOwnerAndGroupOfItemAtRootURL(std::nullopt, std::string("/a"), &error));
    EXPECT_EQ(error.code, 258);
    EXPECT_FALSE(files.swapItemAtURL(std::string("/a"), std::nullopt, &error));
    EXPECT_EQ(error.description, "Invalid URLs for swap");
}

// When the reference item is missing there is no owner to copy. The call then returns true and
// leaves a warning in the log as the only trace.
TEST(VTFileManager, MissingReferenceOnlyWarns) {
    TempDir dir;
    writeFile(dir / "a", "x");
    LogCapture log;
    VTFileManager files;
    EXPECT_TRUE(files.changeOwnerAndGroupOfItemAtRootURL(dir / "a", dir / "missing", nullptr));
    EXPECT_TRUE(log.contains("Warning: Could not get attributes from " + dir / "missing"));
}

TEST(VTFileManager, OwnershipReachesEveryItemAndLinksThemselves) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to give files away";
    TempDir dir;
    TempDir outside;
    writeFile(outside / "target", "t");
    const std::string bundle = bundleWithHiddenFile(dir);
    // The link points outside the bundle, so following it would change a file that is not part of
    // the tree.
    symlink((outside / "target").c_str(), (bundle + "/Contents/link").c_str());
    VTFileManager files;
    ASSERT_TRUE(files.changeOwnerOfItemAtURL(bundle, 65534, 65534, nullptr));
    struct stat st;
    for (const char* item : {"", "/Contents/file", "/Contents/.hidden/inner", "/Contents/link"}) {
        ASSERT_EQ(lstat((bundle + item).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u) << item;
        EXPECT_EQ(st.st_gid, 65534u) << item;
    }
    // stat on the target shows that the change stopped at the link: the link now belongs to 65534,
    // its target still to root.
    ASSERT_EQ(stat((outside / "target").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
}

// A group the process may not give: the owner still changes and the warning says so.
TEST(VTFileManager, GroupThatCannotBeGivenLeavesTheOwnerChange) {
    TempDir dir;
    // The child may give up root below, and then still has to create its file in this folder,
    // which the parent owns.
    chmod(dir.path().c_str(), 0777);
    // Dropping root cannot be undone within a process, so it happens in a child and the later
    // tests keep their rights. The child leaves through _exit, which runs no destructors, so its
    // copy of dir does not delete the parent's folder.
    const pid_t child = fork();
    if (child == 0) {
        // The group has to go first: after setuid the process no longer has the right to change
        // its group. Exit code 10 tells a failed drop from 11, the missing warning.
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(10);
        const std::string file = dir / ("f" + std::to_string(getpid()));
        writeFile(file, "x");
        LogCapture log;
        VTFileManager files;
        // The user asked for is the one the process already runs as, so only the change of group
        // can be refused.
        files.changeOwnerOfItemAtURL(file, geteuid(), 0, nullptr);
        _exit(log.contains("Warning: Changed owner but not group for " + file) ? 0 : 11);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(VTFileManager, TimestampsSwapAndVolumes) {
    TempDir dir;
    writeFile(dir / "a", "a");
    writeFile(dir / "b", "b");
    // Both times are set to 1000 seconds after the epoch, far below the 1000000000 tested
    // afterwards, so only a real update can pass.
    const timespec old[2] = {{1000, 0}, {1000, 0}};
    utimensat(AT_FDCWD, (dir / "a").c_str(), old, 0);
    VTFileManager files;
    ASSERT_TRUE(files.updateModificationAndAccessTimeOfItemAtURL(dir / "a", nullptr));
    struct stat st;
    stat((dir / "a").c_str(), &st);
    EXPECT_GT(st.st_mtim.tv_sec, 1000000000);

    VTError error;
    ASSERT_TRUE(files.swapItemAtURL(dir / "a", dir / "b", &error));
    EXPECT_EQ(readFile(dir / "a"), "b");
    // An exchange needs both names to exist. With one missing the call fails with the system's own
    // error text behind a fixed prefix.
    EXPECT_FALSE(files.swapItemAtURL(dir / "a", dir / "missing", &error));
    EXPECT_EQ(error.domain, "NSPOSIXErrorDomain");
    EXPECT_EQ(error.description, "Atomic swap failed: No such file or directory");

    EXPECT_TRUE(files.itemAtURLIsOnSameVolumeItemAsURL(dir / "a", dir / "b"));
    EXPECT_FALSE(files.itemAtURLIsOnSameVolumeItemAsURL(dir / "a", dir / "missing"));
    TempDir shm("/dev/shm");
    writeFile(shm / "c", "c");
    struct stat a, c;
    stat((dir / "a").c_str(), &a);
    stat((shm / "c").c_str(), &c);
    // /dev/shm is normally a file system of its own, but where it shares a device with the
    // temporary folder there are no two volumes to compare.
    if (a.st_dev != c.st_dev) {
        EXPECT_FALSE(files.itemAtURLIsOnSameVolumeItemAsURL(dir / "a", shm / "c"));
    }
}

} // namespace
