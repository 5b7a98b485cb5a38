#include "updatehelpers/common/VTCodeSignature.h"
#include "updatehelpers/common/VTFileMover.h"
#include "updatehelpers/common/VTFolder.h"
#include "updatehelpers/common/VTPathItems.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <regex>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace VTPathItems;
using VTPathText::backupPathFor;
using VTPathText::newUUIDString;

namespace {

TEST(VTFileAccess, BackupNameKeepsTheExtensionBesideTheItem) {
    const std::string backup = backupPathFor("/Apps/Example.app");
    EXPECT_TRUE(std::regex_match(backup, std::regex(R"(/Apps/Example \(backup [0-9A-F]{8}\)\.app)"))) << backup;
    EXPECT_TRUE(std::regex_match(backupPathFor("/a/b/NoExtension"),
                                 std::regex(R"(/a/b/NoExtension \(backup [0-9A-F]{8}\))")));
    EXPECT_TRUE(std::regex_match(newUUIDString(),
                                 std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")));
}

TEST(VTFileAccess, ReplaceExchangesAndRemovesTheOldItem) {
    TempDir dir;
    makeDirectories(dir / "Old.app/Contents");
    writeFile(dir / "Old.app/Contents/v", "old");
    makeDirectories(dir / "New.app/Contents");
    writeFile(dir / "New.app/Contents/v", "new");
    VTError error;
    ASSERT_TRUE(replaceItem(dir / "Old.app", dir / "New.app", &error)) << error.description;
    EXPECT_EQ(readFile(dir / "Old.app/Contents/v"), "new");
    EXPECT_FALSE(pathExists(dir / "New.app"));
}

TEST(VTFileAccess, ReplaceFailureLeavesBothItems) {
    TempDir dir;
    makeDirectories(dir / "New.app");
    VTError error;
    EXPECT_FALSE(replaceItem(dir / "Missing.app", dir / "New.app", &error));
    EXPECT_EQ(error.domain, kNSPOSIXErrorDomain);
    EXPECT_EQ(error.code, ENOENT);
    EXPECT_TRUE(pathExists(dir / "New.app"));
}

TEST(VTFileAccess, CopyKeepsLinksModesAndAttributesWithoutFollowingLinks) {
    TempDir dir;
    TempDir outside;
    writeFile(outside / "secret", "outside");
    makeDirectories(dir / "A.app/Contents/MacOS");
    writeFile(dir / "A.app/Contents/MacOS/tool", "#!", 0755);
    symlink("MacOS/tool", (dir / "A.app/Contents/link").c_str());
    symlink((outside / "secret").c_str(), (dir / "A.app/Contents/escape").c_str());
    setxattr((dir / "A.app/Contents/MacOS/tool").c_str(), "user.test", "v", 1, 0);
    VTError error;
    ASSERT_TRUE(copyItem(dir / "A.app", dir / "B.app", &error)) << error.description;
    struct stat st;
    ASSERT_EQ(stat((dir / "B.app/Contents/MacOS/tool").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    char target[256] = {};
    ASSERT_GT(readlink((dir / "B.app/Contents/link").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "MacOS/tool");
    ASSERT_EQ(lstat((dir / "B.app/Contents/escape").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    char value[8] = {};
    EXPECT_EQ(getxattr((dir / "B.app/Contents/MacOS/tool").c_str(), "user.test", value, sizeof value), 1);
    EXPECT_EQ(readFile(outside / "secret"), "outside");
}

TEST(VTFileAccess, FailedCopyLeavesNothingBehind) {
    TempDir dir;
    makeDirectories(dir / "A.app/Contents");
    writeFile(dir / "A.app/Contents/first", "1");
    ASSERT_EQ(mkfifo((dir / "A.app/Contents/pipe").c_str(), 0600), 0);
    VTError error;
    EXPECT_FALSE(copyItem(dir / "A.app", dir / "B.app", &error));
    EXPECT_FALSE(pathExists(dir / "B.app"));
    EXPECT_FALSE(error.description.empty());
}

TEST(VTFileAccess, MoveRefusesToOverwrite) {
    TempDir dir;
    makeDirectories(dir / "A");
    makeDirectories(dir / "B");
    VTError error;
    EXPECT_FALSE(moveItem(dir / "A", dir / "B", &error));
    EXPECT_EQ(error.code, EEXIST);
    EXPECT_TRUE(pathExists(dir / "A"));
}

// Across volumes a move copies to a temporary name beside the destination first; an item already at the
// destination's name is refused and left as it was, and nothing of the copy stays behind.
TEST(VTFileAccess, MoveAcrossFileSystemsNeverReplacesOrDeletesWhatIsThere) {
    TempDir here;
    TempDir shm("/dev/shm");
    if (volumeIdentity(here.path()) == volumeIdentity(shm.path()))
        GTEST_SKIP() << "no second file system";
    makeDirectories(shm / "A.app/Contents");
    writeFile(shm / "A.app/Contents/v", "new");
    makeDirectories(here / "A.app/Contents");
    writeFile(here / "A.app/Contents/v", "existing");
    const std::string before = treeSnapshot(here / "A.app");
    VTError error;
    EXPECT_FALSE(moveItem(shm / "A.app", here / "A.app", &error));
    EXPECT_EQ(error.code, EEXIST) << error.description;
    EXPECT_EQ(treeSnapshot(here / "A.app"), before);
    EXPECT_EQ(readFile(shm / "A.app/Contents/v"), "new");
    EXPECT_EQ(sortedEntries(here.path()), std::vector<std::string>{"A.app"});
}

TEST(VTFileAccess, MoveAcrossFileSystemsCopiesThenRemoves) {
    TempDir here;
    TempDir shm("/dev/shm");
    if (volumeIdentity(here.path()) == volumeIdentity(shm.path()))
        GTEST_SKIP() << "no second file system";
    makeDirectories(here / "A.app/Contents");
    writeFile(here / "A.app/Contents/v", "a");
    VTError error;
    ASSERT_TRUE(moveItem(here / "A.app", shm / "A.app", &error)) << error.description;
    EXPECT_EQ(readFile(shm / "A.app/Contents/v"), "a");
    EXPECT_FALSE(pathExists(here / "A.app"));
}

TEST(VTFileAccess, RemoveDoesNotFollowLinks) {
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
TEST(VTFileAccess, DeepAndLockedTreesAreWalkedWithoutRecursion) {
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

    EXPECT_EQ(VTPathItems::countItemsBelow(root), uint64_t(kDepth + files));
    const auto sealed = VTCodeSignature::makeCodeResources(root);  // a manifest, or none where a folder is locked
    if (geteuid() == 0) {
        EXPECT_TRUE(sealed);
    }
    VTError error;
    EXPECT_TRUE(VTPathItems::removeItem(root, &error)) << error.description;
    EXPECT_FALSE(pathExists(root));
}

// Items beneath a held folder are reached without any link, "..", or absolute path, and a file is read only when
// it is a regular file (a fifo never blocks the reader); the same with openat2 and with the walk kept for kernels
// without it.
TEST(VTFileAccess, FolderReachesOnlyWhatIsReallyBeneathIt) {
    TempDir dir;
    TempDir outside;
    writeFile(outside / "secret", "outside");
    makeDirectories(dir / "a/b");
    writeFile(dir / "a/b/file", "inside");
    symlink(outside.path().c_str(), (dir / "a/link").c_str());
    symlink("b", (dir / "a/inside").c_str());  // a link that stays beneath is still a link
    symlink((outside / "secret").c_str(), (dir / "a/b/filelink").c_str());
    mkfifo((dir / "a/fifo").c_str(), 0600);
    for (bool openat2 : {true, false}) {
        VTFolder::useOpenat2ForTests(openat2);
        const auto folder = VTFolder::fromPath(dir / "a");
        ASSERT_TRUE(folder) << openat2;
        const int fd = folder->openForReading("b/file");
        ASSERT_GE(fd, 0) << openat2;
        char text[16] = {};
        EXPECT_EQ(read(fd, text, sizeof text), 6);
        EXPECT_STREQ(text, "inside");
        close(fd);
        struct Case {
            const char* relative;
            int errorNumber;
        } refused[] = {{"link/secret", 0}, {"inside/file", 0}, {"b/filelink", ELOOP}, {"../a/b/file", EXDEV}, {"fifo", EINVAL},
                       {"b", EINVAL}, {"missing", ENOENT}};
        for (const Case& c : refused) {
            errno = 0;
            EXPECT_LT(folder->openForReading(c.relative), 0) << c.relative << openat2;
            if (c.errorNumber) {  // a link on the way: ELOOP, or ENOTDIR from the walk
                EXPECT_EQ(errno, c.errorNumber) << c.relative << openat2;
            }
        }
        EXPECT_LT(folder->openBeneath((outside / "secret").c_str(), O_RDONLY), 0) << openat2;
        EXPECT_FALSE(folder->folder("link")) << openat2;
        EXPECT_FALSE(VTFolder::fromPath(dir / "a/link")) << openat2;  // no link anywhere on the path that enters
        EXPECT_TRUE(folder->folder("b")) << openat2;
    }
    VTFolder::useOpenat2ForTests(true);
}

// A link only root could have made (root's, in folders only root can change all the way down from "/") is followed
// on a path from outside: "/var/run" is one on every Debian system, and the installed application or the archive
// may lie below it. At or below the first folder another user can write, no link is followed: not another user's,
// and not even root's own.
TEST(VTFileAccess, PathFromOutsideFollowsOnlyLinksOnlyRootCouldHaveMade) {
    struct stat varRun, lock;
    if (lstat("/var/run", &varRun) != 0 || !S_ISLNK(varRun.st_mode) || varRun.st_uid != 0
        || stat("/run/lock", &lock) != 0 || !(lock.st_mode & S_IWOTH) || access("/run/lock", W_OK) != 0)
        GTEST_SKIP() << "no root's /var/run link above a folder anyone can write";
    TempDir shared("/run/lock");
    const std::string name = VTPathText::lastPathComponent(shared.path());
    makeDirectories(shared / "real/inner");
    ASSERT_EQ(symlink("real", (shared / "link").c_str()), 0);
    std::optional<TempDir> rootOnly;
    if (geteuid() == 0) {
        // Root's own link in a folder only root can change, beside one in a folder anyone can write.
        rootOnly.emplace("/run");
        chmod(rootOnly->path().c_str(), 0755);
        makeDirectories(*rootOnly / "real/inner");
        ASSERT_EQ(symlink("real", (*rootOnly / "link").c_str()), 0);
        ASSERT_EQ(symlink((shared / "real").c_str(), (*rootOnly / "away").c_str()), 0);
    }
    for (bool openat2 : {true, false}) {
        VTFolder::useOpenat2ForTests(openat2);
        const auto below = VTFolder::fromPath("/var/run/lock/" + name + "/real/inner");
        ASSERT_TRUE(below) << openat2;
        EXPECT_TRUE(below->statBeneath(".")) << openat2;
        EXPECT_EQ(VTFolder::fromPath("/var/run/lock/" + name + "/real/../real/inner")->statSelf()->st_ino,
                  below->statSelf()->st_ino) << openat2;
        errno = 0;
        EXPECT_FALSE(VTFolder::fromPath("/var/run/lock/" + name + "/link/inner")) << openat2;
        EXPECT_EQ(errno, ELOOP) << openat2;
        EXPECT_FALSE(VTFolder::fromPath(shared / "link")) << openat2;
        if (rootOnly) {
            EXPECT_TRUE(VTFolder::fromPath(*rootOnly / "link/inner")) << openat2;
            // Through root's link into a folder anyone can write; below it, root's own link is no longer followed.
            EXPECT_TRUE(VTFolder::fromPath(*rootOnly / "away/inner")) << openat2;
            EXPECT_FALSE(VTFolder::fromPath(*rootOnly / "away/../link/inner")) << openat2;
            chmod(rootOnly->path().c_str(), 0777);
            EXPECT_FALSE(VTFolder::fromPath(*rootOnly / "link/inner")) << openat2;
            chmod(rootOnly->path().c_str(), 0755);
            ASSERT_EQ(lchown((*rootOnly / "link").c_str(), 65534, 65534), 0);
            EXPECT_FALSE(VTFolder::fromPath(*rootOnly / "link/inner")) << openat2;
            ASSERT_EQ(lchown((*rootOnly / "link").c_str(), 0, 0), 0);
        }
    }
    VTFolder::useOpenat2ForTests(true);
}

// What a killed copy left beside the application is removed by the next run, through the folder held: only our
// own unfinished copies, never one a copy in progress holds, never another user's, nothing else of the folder's.
TEST(VTFileAccess, UnfinishedCopiesOfKilledRunsAreRemoved) {
    TempDir dir;
    const std::string leftover = std::string(kVTIncomingPrefix) + newUUIDString();
    const std::string inProgress = std::string(kVTIncomingPrefix) + newUUIDString();
    const std::string others = std::string(kVTIncomingPrefix) + newUUIDString();
    makeDirectories(dir / (leftover + "/Contents/MacOS"));
    writeFile(dir / (leftover + "/Contents/MacOS/tool"), "#!", 0755);
    chmod((dir / (leftover + "/Contents/MacOS")).c_str(), 0500);
    chmod((dir / (leftover + "/Contents")).c_str(), 0);  // as a copy killed half-way leaves its folders
    makeDirectories(dir / inProgress);
    const int held = open((dir / inProgress).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    makeDirectories(dir / "Example.app");
    makeDirectories(dir / (std::string(kVTIncomingPrefix) + "not-a-uuid"));
    const std::string file = std::string(kVTIncomingPrefix) + newUUIDString();
    writeFile(dir / file, "a file");
    std::vector<std::string> kept = {inProgress, "Example.app", std::string(kVTIncomingPrefix) + "not-a-uuid", file};
    if (geteuid() == 0) {
        makeDirectories(dir / others);
        ASSERT_EQ(chown((dir / others).c_str(), 65534, 65534), 0);
        kept.push_back(others);
    }
    const auto folder = VTFolder::fromPath(dir.path());
    ASSERT_TRUE(folder);
    EXPECT_EQ(vtRemoveLeftoverIncoming(folder->fd()), 1);
    EXPECT_FALSE(pathExists(dir / leftover));
    for (const std::string& name : kept)
        EXPECT_TRUE(pathExists(dir / name)) << name;
    close(held);
    EXPECT_EQ(vtRemoveLeftoverIncoming(folder->fd()), 1);  // no longer in progress: the run that held it is gone
    EXPECT_FALSE(pathExists(dir / inProgress));
}

TEST(VTFileAccess, VolumeIdentity) {
    TempDir dir;
    makeDirectories(dir / "x");
    EXPECT_TRUE(volumeIdentity(dir.path()).has_value());
    EXPECT_EQ(volumeIdentity(dir.path()), volumeIdentity(dir / "x"));
    EXPECT_FALSE(volumeIdentity(dir / "missing").has_value());
    EXPECT_TRUE(isRealDirectory(dir / "x"));
    symlink((dir / "x").c_str(), (dir / "y").c_str());
    EXPECT_FALSE(isRealDirectory(dir / "y"));
}

} // namespace
