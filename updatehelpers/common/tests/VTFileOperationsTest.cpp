/*
 * Runs the file helpers on real folders made for each test and judges them by what is on disk
 * afterwards, not just by the returned value. A tree is built in a TempDir, a helper is called,
 * and then the source, the destination or an outside folder is inspected. A refused replace or
 * move must leave the source in place, and a failed copy must not leave half a destination. Links
 * count as items in themselves, so copying or removing a tree must not touch what they point to.
 */
#include "updatehelpers/common/VTCodeSignature.h"
#include "updatehelpers/common/VTFileOperations.h"
#include "updatehelpers/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <regex>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace VTFileOperations;

namespace {

TEST(VTFileOperations, BackupNameKeepsTheExtensionBesideTheItem) {
    const std::string backup = backupPathFor("/Apps/Example.app");
    // Only the shape is matched, as the digits are not fixed: "/Apps/Example (backup
    // 1A2B3C4D).app" would pass. The tag sits before the extension, so the backup still ends in
    // .app and stays in the same folder.
    EXPECT_TRUE(std::regex_match(backup, std::regex(R"(/Apps/Example \(backup [0-9A-F]{8}\)\.app)"))) << backup;
    EXPECT_TRUE(std::regex_match(backupPathFor("/a/b/NoExtension"),
                                 std::regex(R"(/a/b/NoExtension \(backup [0-9A-F]{8}\))")));
    // The shape of a version 4 UUID: the third group starts with 4 and the fourth with 8, 9, A or
    // B.
    EXPECT_TRUE(std::regex_match(newUUIDString(),
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
}

TEST(VTFileOperations, ReplaceExchangesAndRemovesTheOldItem) {
    TempDir dir;
    makeDirectories(dir / "Old.app/Contents");
    writeFile(dir / "Old.app/Contents/v", "old");
    makeDirectories(dir / "New.app/Contents");
    writeFile(dir / "New.app/Contents/v", "new");
    VTError error;
    ASSERT_TRUE(replaceItem(dir / "Old.app", dir / "New.app", &error)) << error.description;
    EXPECT_EQ(readFile(dir / "Old.app/Contents/v"), "new");
    // Neither the new bundle nor the old one exchanged into its place may remain at this path.
    EXPECT_FALSE(pathExists(dir / "New.app"));
}

TEST(VTFileOperations, ReplaceFailureLeavesBothItems) {
    TempDir dir;
    makeDirectories(dir / "New.app");
    VTError error;
    EXPECT_FALSE(replaceItem(dir / "Missing.app", dir / "New.app", &error));
    EXPECT_EQ(error.domain, kNSPOSIXErrorDomain);
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_TRUE(pathExists(dir / "New.app"));
}

TEST(VTFileOperations, CopyKeepsLinksModesAndAttributesWithoutFollowingLinks) {
    TempDir dir;
    TempDir outside;
    writeFile(outside / "secret", "outside");
    makeDirectories(dir / "A.app/Contents/MacOS");
    writeFile(dir / "A.app/Contents/MacOS/tool", "#!", 0755);
    symlink("MacOS/tool", (dir / "A.app/Contents/link").c_str());
    // An absolute link out of the tree: a copy that followed it would carry the outside text into
    // B.app.
    symlink((outside / "secret").c_str(), (dir / "A.app/Contents/escape").c_str());
    setxattr((dir / "A.app/Contents/MacOS/tool").c_str(), "user.test", "v", 1, 0);
    VTError error;
    ASSERT_TRUE(copyItem(dir / "A.app", dir / "B.app", &error)) << error.description;
    struct stat st;
    ASSERT_EQ(stat((dir / "B.app/Contents/MacOS/tool").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    char target[256] = {};
    // readlink adds no terminating zero; the zeroed buffer and the byte held back keep target a
    // valid string.
    ASSERT_GT(readlink((dir / "B.app/Contents/link").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "MacOS/tool");
    // lstat looks at the link itself, where stat would follow it and report a regular file.
    ASSERT_EQ(lstat((dir / "B.app/Contents/escape").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    char value[8] = {};
    EXPECT_EQ(getxattr((dir / "B.app/Contents/MacOS/tool").c_str(), "user.test", value, sizeof value), 1);
    EXPECT_EQ(readFile(outside / "secret"), "outside");
}

TEST(VTFileOperations, FailedCopyLeavesNothingBehind) {
    TempDir dir;
    makeDirectories(dir / "A.app/Contents");
    writeFile(dir / "A.app/Contents/first", "1");
    // A FIFO is the item the copy has to fail on. The plain file may already have been copied by
    // then, so a partial B.app would have to be cleared away.
    ASSERT_EQ(mkfifo((dir / "A.app/Contents/pipe").c_str(), 0600), 0);
    VTError error;
    EXPECT_FALSE(copyItem(dir / "A.app", dir / "B.app", &error));
    EXPECT_FALSE(pathExists(dir / "B.app"));
    EXPECT_FALSE(error.description.empty());
}

TEST(VTFileOperations, MoveRefusesToOverwrite) {
    TempDir dir;
    makeDirectories(dir / "A");
    makeDirectories(dir / "B");
    VTError error;
    // B is an empty folder, which a plain rename would silently replace, so EEXIST shows that the
    // existing destination was noticed.
    EXPECT_FALSE(moveItem(dir / "A", dir / "B", &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_TRUE(pathExists(dir / "A"));
}

TEST(VTFileOperations, MoveAcrossFileSystemsCopiesThenRemoves) {
    TempDir here;
    TempDir shm("/dev/shm");
    // A rename cannot cross file systems, so the copying path is reached only when the two
    // identities differ.
    if (volumeIdentity(here.path()) == volumeIdentity(shm.path()))
        GTEST_SKIP() << "no second file system";
    makeDirectories(here / "A.app/Contents");
    writeFile(here / "A.app/Contents/v", "a");
    VTError error;
    ASSERT_TRUE(moveItem(here / "A.app", shm / "A.app", &error)) << error.description;
    EXPECT_EQ(readFile(shm / "A.app/Contents/v"), "a");
    EXPECT_FALSE(pathExists(here / "A.app"));
}

TEST(VTFileOperations, RemoveDoesNotFollowLinks) {
    TempDir dir;
    TempDir outside;
    writeFile(outside / "keep", "k");
    makeDirectories(dir / "A/B");
    symlink(outside.path().c_str(), (dir / "A/B/link").c_str());
    ASSERT_TRUE(removeItem(dir / "A", nullptr));
    EXPECT_FALSE(pathExists(dir / "A"));
    EXPECT_EQ(readFile(outside / "keep"), "k");
}

// A tree far deeper than any descriptor limit or stack allows for one frame per level, with folders that may not be
// listed or written: counting, sealing and removing it all finish, and removing leaves nothing behind.
TEST(VTFileOperations, DeepAndLockedTreesAreWalkedWithoutRecursion) {
    // At two characters a level the full path would be about 6000 bytes, beyond Linux's usual
    // 4096-byte path limit. The tree is therefore built relative to the descriptor of the current
    // folder, with the parent closed as soon as its child is open.
    constexpr int kDepth = 3000;
    TempDir dir;
    const std::string root = dir / "Deep.app";
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int files = 0;
    for (int level = 0; level < kDepth; ++level) {
        ASSERT_EQ(mkdirat(fd, "d", 0755), 0) << level;
        if (level % 500 == 0) {
            const int file = openat(fd, "f", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            ASSERT_GE(file, 0);
            close(file);
            ++files;
        }
        const int child = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(child, 0);
        if (level == 100)
            fchmod(fd, 0500);  // may not be written: its child cannot be removed until it is opened up
        close(fd);
        fd = child;
    }
    fchmod(fd, 0);  // the deepest folder may not even be listed
    close(fd);

    // Files are made at levels 0, 500, 1000, 1500, 2000 and 2500, so 3000 folders and 6 files give
    // 3006; the root itself is not counted.
    EXPECT_EQ(VTFileOperations::countItemsBelow(root), uint64_t(kDepth + files));
    const auto sealed = VTCodeSignature::makeCodeResources(root);  // a manifest, or none where a folder is locked
    // Root is not held back by the permission bits, so it must get a manifest; for other users
    // either result is accepted.
    if (geteuid() == 0) {
        EXPECT_TRUE(sealed);
    }
    VTError error;
    EXPECT_TRUE(VTFileOperations::removeItem(root, &error)) << error.description;
    EXPECT_FALSE(pathExists(root));
}

TEST(VTFileOperations, VolumeIdentity) {
    TempDir dir;
    makeDirectories(dir / "x");
    EXPECT_TRUE(volumeIdentity(dir.path()).has_value());
    EXPECT_EQ(volumeIdentity(dir.path()), volumeIdentity(dir / "x"));
    EXPECT_FALSE(volumeIdentity(dir / "missing").has_value());
    EXPECT_TRUE(isRealDirectory(dir / "x"));
    // The link leads to a real folder, so following it would wrongly give true.
    symlink((dir / "x").c_str(), (dir / "y").c_str());
    EXPECT_FALSE(isRealDirectory(dir / "y"));
}

} // namespace
