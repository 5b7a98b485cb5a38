/*
 * Checks the relaunch tool's exit codes, log lines and effect on real bundles in temporary
 * folders. Most behaviour is tested by running the built program against a process identifier that
 * is already gone, so that its wait ends at once. Tests that need a failing mover or a pause point
 * call vtRelaunchReplaceBundle or vtRelaunchToolMain inside the test process, and the crash test
 * kills a separate helper and then repeats the replacement here. Several tests depend on running
 * as root or on a second file system, and skip or adapt themselves otherwise.
 */
#include "updatehelpers/common/VTFileMover.h"
#include "updatehelpers/common/VTFolder.h"
#include "updatehelpers/common/VTPathItems.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/relaunch/VTRelaunchTool.h"
#include "updatehelpers/testsupport/ChildProcess.h"
#include "updatehelpers/testsupport/TempDir.h"
#include "updatehelpers/common/VTPausePoints.h"
#include "updatehelpers/testsupport/PausePointScope.h"
#include "updatehelpers/testsupport/TestArchives.h"
#include "updatehelpers/testsupport/TestBundles.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kTool = VT_RELAUNCH_TOOL_PATH;
// Spelled out here and not taken from VTRelaunchStrings, so a change of the wording there fails
// the test.
const std::string kUsage = "Usage: VTRelaunchTool <parent-pid> <old-app-path> <new-app-path> <should-relaunch>\n";

// A process identifier that is certainly gone: a child we started and reaped.
pid_t goneProcess() {
    // The tool asks for a process's user only when the identifier is that of its own parent. This
    // one never is, so a tool run by root falls back to the owner of the bundle put in place.
    ParkedProcess child;
    const pid_t pid = child.pid();
    child.release();
    child.reap();
    return pid;
}

// Lists the visible names only: anything starting with a dot is left out, so this cannot show a
// hidden leftover. A folder that cannot be opened gives an empty list.
std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.')
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    // readdir promises no order, and the callers compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
}

// Run as root, the tool starts the application as its bundle's owner: the bundle goes to nobody, who may write its
// start marker beside it.
void ownedByNobodyWhenRoot(const TempDir& dir, const std::string& folder, const std::string& bundle) {
    // Without root the tool starts the application as the current user, and no change of owner is
    // needed.
    if (geteuid() != 0)
        return;
    // Nobody must be able to pass through the temporary folder and create the marker in the
    // bundle's folder. When both are the same folder, the second chmod decides and leaves 0777.
    chmod(dir.path().c_str(), 0755);
    chmod(folder.c_str(), 0777);
    // The new bundle is the one to hand over, since its owner comes along when it takes the
    // installed name. A failed assertion here leaves only this helper; the calling test goes on.
    ASSERT_EQ(runProgram("/bin/chown", {"-R", "65534:65534", bundle}).exitCode, 0);
}

// Expects the paths exactly as passed, so callers need names that the tool's log escaping leaves
// unchanged. The last argument is the flag as the tool understood it, 0 or 1, and not the text it
// was given.
std::string startLine(pid_t pid, const std::string& oldPath, const std::string& newPath, int relaunch) {
    return "VTRelaunchTool: Starting with PID=" + std::to_string(pid) + ", old=" + oldPath + ", new=" + newPath
           + ", relaunch=" + std::to_string(relaunch) + "\n";
}

TEST(VTRelaunchTool, WrongArgumentCountPrintsUsage) {
    // The tool wants argc to be 5, the program's name included. These lists of none, three and
    // five arguments give 1, 4 and 6, so both neighbours of the right count are covered.
    const std::vector<std::vector<std::string>> argumentLists = {{}, {"1", "a", "b"}, {"1", "a", "b", "1", "extra"}};
    for (const auto& arguments : argumentLists) {
        const ProgramResult result = runProgram(kTool, arguments);
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_EQ(result.standardError, kUsage);
    }
}

// Names with blanks, quotes and shell syntax reach the file system and the launch unchanged.
TEST(VTRelaunchTool, ReplacesAndRelaunchesOnceTheParentIsGone) {
    TempDir dir;
    // If any step passed this name through a shell, it would be split at the blanks or run the
    // touch command, which the checks for "pwned" below look for.
    const std::string folder = dir / "Apps $(touch pwned) `id` 'q' \"d\" ; & |";
    makeDirectories(folder);
    makeDirectories(dir / "staged");
    const std::string oldApp = makeTestBundle(folder, "My App.app", bundleOptions("1"));
    const std::string newApp = makeTestBundle(dir / "staged", "My App.app", bundleOptions("2"));
    // Must come before the run: the tool reads the owner from the bundle it has put in place.
    ownedByNobodyWhenRoot(dir, folder, newApp);
    const pid_t parent = goneProcess();

    const ProgramResult result = runProgram(kTool, {std::to_string(parent), oldApp, newApp, "1"});
    EXPECT_EQ(result.exitCode, 0);
    // The whole log is compared, so an additional line, such as one about the move fallback, fails
    // the test as well.
    EXPECT_EQ(result.standardError, startLine(parent, oldApp, newApp, 1)
                                        + "VTRelaunchTool: Parent process terminated, proceeding with replacement\n"
                                          "VTRelaunchTool: File replacement successful (atomic)\n"
                                          "VTRelaunchTool: Relaunching app at " + oldApp + "\n"
                                        + "VTRelaunchTool: Relaunch successful, exiting\n");
    EXPECT_EQ(bundleVersion(oldApp), "2");
    EXPECT_FALSE(pathExists(newApp));
    EXPECT_TRUE(waitForLaunchMarker(oldApp));
    EXPECT_FALSE(pathExists(dir / "pwned"));
    EXPECT_FALSE(pathExists(folder + "/pwned"));
    // Besides the bundle only the start marker may be visible, so neither a backup nor the old
    // bundle remains under a visible name.
    EXPECT_EQ(folderEntries(folder), (std::vector<std::string>{"My App.app", "My App.app.launched"}));
}

TEST(VTRelaunchTool, WaitsWhileTheParentRuns) {
    TempDir dir;
    const std::string oldApp = makeTestBundle(dir.path(), "Old.app", bundleOptions("1"));
    makeDirectories(dir / "new");
    const std::string newApp = makeTestBundle(dir / "new", "Old.app", bundleOptions("2"));
    // The test process starts both programs, so this is not the tool's real parent. The wait
    // depends on the identifier alone.
    ParkedProcess parent;
    BackgroundProgram tool(kTool, {std::to_string(parent.pid()), oldApp, newApp, "0"});

    // This line is written before the wait begins, so seeing it does not yet prove that the tool
    // is waiting; the next check does.
    EXPECT_TRUE(tool.waitForStandardError("Starting with"));
    // The tool is in its wait for the parent: it goes no further until the parent has gone.
    ASSERT_TRUE(whenWatchingProcess(tool.pid(), parent.pid()));
    EXPECT_TRUE(tool.isRunning());
    EXPECT_EQ(bundleVersion(oldApp), "1");

    parent.release();
    // The time limit keeps a tool that misses the end of the process from blocking the test run.
    const ProgramResult result = tool.wait(std::chrono::seconds(10));
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.standardError.find("Parent process terminated"), std::string::npos);
    EXPECT_NE(result.standardError.find("VTRelaunchTool: Complete, exiting\n"), std::string::npos);
    EXPECT_EQ(bundleVersion(oldApp), "2");
}

// Only the exact text "1" asks for a relaunch.
TEST(VTRelaunchTool, RelaunchOnlyForExactlyOne) {
    // The tool compares the whole text with "1". A numeric reading would accept " 1", and a
    // comparison of the first character would accept "10"; both must count as no.
    for (const std::string flag : {"0", "true", "yes", "10", "", " 1"}) {
        // Each flag needs fresh bundles, because the run before has already used up its new one.
        TempDir dir;
        const std::string oldApp = makeTestBundle(dir.path(), "A.app", bundleOptions("1"));
        makeDirectories(dir / "n");
        const std::string newApp = makeTestBundle(dir / "n", "A.app", bundleOptions("2"));
        const pid_t parent = goneProcess();
        const ProgramResult result = runProgram(kTool, {std::to_string(parent), oldApp, newApp, flag});
        EXPECT_EQ(result.exitCode, 0) << flag;
        EXPECT_EQ(result.standardError, startLine(parent, oldApp, newApp, 0)
                                            + "VTRelaunchTool: Parent process terminated, proceeding with replacement\n"
                                              "VTRelaunchTool: File replacement successful (atomic)\n"
                                              "VTRelaunchTool: Complete, exiting\n")
            << flag;
        EXPECT_EQ(bundleVersion(oldApp), "2");
        // The exact log above says no start was attempted; no marker is there either.
        EXPECT_FALSE(pathExists(launchMarkerPath(oldApp))) << flag;
    }
}

TEST(VTRelaunchTool, ApplicationThatCannotBeOpenedExitsFourAfterReplacing) {
    TempDir dir;
    const std::string oldApp = makeTestBundle(dir.path(), "A.app", bundleOptions("1"));
    makeDirectories(dir / "n");
    const std::string newApp = makeTestBundle(dir / "n", "A.app", bundleOptions("2", false));
    // Without this, a tool run by root would refuse a bundle of root's before trying to start it.
    // That also exits with 4, so the text checked below is what tells the two cases apart.
    ownedByNobodyWhenRoot(dir, dir.path(), newApp);
    const ProgramResult result = runProgram(kTool, {std::to_string(goneProcess()), oldApp, newApp, "1"});
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_NE(result.standardError.find("VTRelaunchTool: Relaunch failed: The application \"A.app\" could not be"),
              std::string::npos)
        << result.standardError;
    // A failed start does not undo the replacement: the new version stays installed.
    EXPECT_EQ(bundleVersion(oldApp), "2");
}

// Run by root, the tool never starts the application as root: a bundle of root's is replaced but not started.
TEST(VTRelaunchTool, RootNeverStartsTheApplicationAsRoot) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: who the application is started as";
    TempDir dir;
    const std::string oldApp = makeTestBundle(dir.path(), "A.app", bundleOptions("1"));
    makeDirectories(dir / "n");
    const std::string newApp = makeTestBundle(dir / "n", "A.app", bundleOptions("2"));
    // The identifier is not the tool's parent, so the user comes from the placed bundle. The test
    // made that as root, giving user 0, which the tool refuses.
    const ProgramResult result = runProgram(kTool, {std::to_string(goneProcess()), oldApp, newApp, "1"});
    EXPECT_EQ(result.exitCode, 4);
    EXPECT_NE(result.standardError.find("VTRelaunchTool: Relaunch failed: the application belongs to root and is never "
                                        "started as root\n"),
              std::string::npos)
        << result.standardError;
    EXPECT_EQ(bundleVersion(oldApp), "2");
    EXPECT_FALSE(pathExists(launchMarkerPath(oldApp)));  // nothing was started at all
}

// One bundle under two names (itself, through "." or through a link) or one inside the other: refused before
// anything moves, and the installed application stays byte for byte as it was.
TEST(VTRelaunchTool, SameOrNestedBundlesAreRefusedBeforeAnythingMoves) {
    TempDir dir;
    const std::string oldApp = makeTestBundle(dir.path(), "A.app", bundleOptions("1"));
    // The second bundle lies inside the first, so moving either one would move or replace part of
    // the other.
    const std::string nested = makeTestBundle(oldApp + "/Contents", "A.app", bundleOptions("2"));
    ASSERT_EQ(symlink(oldApp.c_str(), (dir / "Link.app").c_str()), 0);
    // Taken after the nested bundle was made, so the snapshot covers that one too.
    const std::string before = treeSnapshot(oldApp);
    // The expected text shows which check refuses. A link as the last name is still pinned and
    // then fails the check for two separate folders; a link in the middle of the path, as in the
    // last case, already fails the pinning.
    struct Case {
        std::string oldPath, newPath, line;
    } cases[] = {
        {oldApp, oldApp, "are not two separate application bundles"},
        {oldApp, dir.path() + "/./A.app", "are not two separate application bundles"},
        {oldApp, dir / "Link.app", "are not two separate application bundles"},
        {oldApp, nested, "are not two separate application bundles"},
        {nested, oldApp, "are not two separate application bundles"},
        {dir / "Link.app/Contents/A.app", oldApp, "without following symbolic links"},
    };
    for (const Case& c : cases) {
        const ProgramResult result = runProgram(kTool, {std::to_string(goneProcess()), c.oldPath, c.newPath, "1"});
        EXPECT_EQ(result.exitCode, 3) << c.newPath;
        EXPECT_NE(result.standardError.find("VTRelaunchTool: FATAL - "), std::string::npos) << result.standardError;
        EXPECT_NE(result.standardError.find(c.line), std::string::npos) << result.standardError;
        // The flag is "1" in each run, so a missing relaunch line shows that the tool stopped
        // before that step and not that no start was wanted.
        EXPECT_EQ(result.standardError.find("Relaunching"), std::string::npos);
        EXPECT_EQ(treeSnapshot(oldApp), before) << c.newPath;
        EXPECT_EQ(folderEntries(dir.path()), (std::vector<std::string>{"A.app", "Link.app"}));
    }
}

TEST(VTRelaunchTool, MissingInstalledApplicationFailsBeforeAnythingMoves) {
    TempDir dir;
    makeDirectories(dir / "n");
    const std::string newApp = makeTestBundle(dir / "n", "A.app", bundleOptions("2"));
    // Pinning the old path fails with ENOENT, which the tool reports with the line for a failed
    // move although no move was tried. The new bundle must still be at its place afterwards.
    const ProgramResult result = runProgram(kTool, {std::to_string(goneProcess()), dir / "A.app", newApp, "0"});
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_NE(result.standardError.find("VTRelaunchTool: FATAL - Failed to move old app: "), std::string::npos);
    EXPECT_EQ(bundleVersion(newApp), "2");
}

// Across volumes the new bundle is copied beside the installed one and exchanged into place in one step: no backup,
// nothing left beside it.
TEST(VTRelaunchTool, ReplacementAcrossVolumesCopiesBesideAndExchanges) {
    TempDir dir;
    TempDir shm("/dev/shm");
    // The copying route is taken only between different volumes; on one volume the test would pass
    // without reaching it.
    if (VTPathItems::volumeIdentity(dir.path()) == VTPathItems::volumeIdentity(shm.path()))
        GTEST_SKIP() << "no second file system";
    const std::string oldApp = makeTestBundle(dir.path(), "A.app", bundleOptions("1"));
    const std::string newApp = makeTestBundle(shm.path(), "A.app", bundleOptions("2"));
    const ProgramResult result = runProgram(kTool, {std::to_string(goneProcess()), oldApp, newApp, "0"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_NE(result.standardError.find("VTRelaunchTool: File replacement successful (atomic)\n"), std::string::npos)
        << result.standardError;
    EXPECT_EQ(bundleVersion(oldApp), "2");
    EXPECT_FALSE(pathExists(newApp));
    // Unlike folderEntries, sortedEntries also lists names starting with a dot, so an unfinished
    // copy with a hidden name would show up here.
    EXPECT_EQ(sortedEntries(dir.path()), std::vector<std::string>{"A.app"});
}

// Every item of a bundle with its bytes or link target and mode, by relative path: equal for a complete copy.
std::string contentOf(const std::string& bundle) {
    std::string all;
    // The length before the bytes keeps items apart whatever they contain: a file holding "ab"
    // ends in "2:ab". A difference in type, path, mode or bytes makes two bundles unequal.
    for (const ArchiveEntry& entry : entriesOf(bundle))
        all += std::to_string(int(entry.type)) + " " + entry.path + " " + std::to_string(entry.mode) + " "
               + std::to_string(entry.content.size()) + ":" + entry.content + "\n";
    return all;
}

// Killed at any moment of a replacement across volumes, the installed application's name holds a complete old or a
// complete new bundle, never a part of one.
TEST(VTRelaunchTool, KilledDuringAReplacementAcrossVolumesLeavesACompleteBundle) {
    TempDir dir;
    TempDir shm("/dev/shm");
    if (VTPathItems::volumeIdentity(dir.path()) == VTPathItems::volumeIdentity(shm.path()))
        GTEST_SKIP() << "no second file system";
    // The count says at which visit of the pause point the helper kills itself:
    // {kIncomingItemCopied, 4} lets three visits pass and dies at the fourth, in the middle of the
    // copy.
    const struct {
        const char* point;
        int count;
    } moments[] = {
        {VTPausePoints::kIncomingItemCopied, 1}, {VTPausePoints::kIncomingItemCopied, 4},
        {VTPausePoints::kIncomingCopied, 1},     {VTPausePoints::kIncomingExchanged, 1},
        {VTPausePoints::kEnteringFolder, 1},     {VTPausePoints::kEnteringFolder, 2},
    };
    int run = 0;
    for (const auto& moment : moments) {
        const std::string label = std::string(moment.point) + " #" + std::to_string(moment.count);
        // Numbers the folders 1 to 6, one for each moment, so nothing left by one kill can
        // influence the next case.
        const std::string folder = dir / std::to_string(++run);
        makeDirectories(folder);
        makeDirectories(shm / std::to_string(run));
        const std::string oldApp = makeTestBundle(folder, "A.app", bundleOptions("1"));
        const std::string newApp = makeTestBundle(shm / std::to_string(run), "A.app", bundleOptions("2"));
        // Both contents are read before the run, since afterwards the bundles may have changed
        // places or be gone.
        const std::string oldContent = contentOf(oldApp), newContent = contentOf(newApp);
        const ProgramResult result = runProgram(VT_SWAP_CRASH_PATH, {moment.point, std::to_string(moment.count), oldApp, newApp});
        // The helper returns an ordinary code when it reaches the end. Demanding -1 therefore
        // catches a pause point that is visited fewer times than the count, which would otherwise
        // pass without testing a kill.
        EXPECT_EQ(result.exitCode, -1) << label << ": not killed\n" << result.standardError;
        const std::string now = contentOf(oldApp);
        EXPECT_TRUE(now == oldContent || now == newContent) << label << ":\n" << now;

        // The next run removes the unfinished copy the killed one left beside the application (its folders may be
        // ones their owner cannot enter), then replaces the bundle with a complete new one.
        makeDirectories(shm / (std::to_string(run) + "again"));
        // A second new bundle is needed because the killed run may already have used up the first.
        // It is made with the same options, so its content can be compared with newContent.
        const std::string again = makeTestBundle(shm / (std::to_string(run) + "again"), "A.app", bundleOptions("2"));
        testing::internal::CaptureStderr();
        // Runs in the test process, where this test has set no pause point handler, so nothing
        // stops this replacement.
        const int code = vtRelaunchReplaceBundle(oldApp, again, vtSystemFileMover(), nullptr);
        const std::string output = testing::internal::GetCapturedStderr();
        EXPECT_EQ(code, VTRelaunchExitSuccess) << label << output;
        EXPECT_EQ(contentOf(oldApp), newContent) << label;
        int listError = 0;
        const auto held = VTFolder::fromPath(folder);
        ASSERT_TRUE(held);
        // Exactly one name may remain. The listing goes through VTFolder and not through
        // folderEntries, which would hide names starting with a dot.
        EXPECT_EQ(held->names(&listError), std::vector<std::string>{"A.app"}) << label;
    }
}

// Run by root, the tool starts what it put at the application's name, through the folder it pinned before the
// replacement: another user's copy of the application put at the name afterwards is not started as that user.
TEST(VTRelaunchTool, RelaunchStartsWhatWasPutInPlaceNotWhatIsThereLater) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: who the application is started as";
    TempDir dir;
    const std::string folder = dir / "Apps";
    makeDirectories(folder);
    makeDirectories(dir / "n");
    makeDirectories(dir / "other");
    const std::string oldApp = makeTestBundle(folder, "A.app", bundleOptions("1"));
    const std::string newApp = makeTestBundle(dir / "n", "A.app", bundleOptions("2"));
    ownedByNobodyWhenRoot(dir, folder, newApp);
    // User 1 differs from the new bundle's owner, 65534, so the two bundles can be told apart by
    // the user an application is started as.
    const std::string copy = makeTestBundle(dir / "other", "A.app", bundleOptions("other"));
    ASSERT_EQ(runProgram("/bin/chown", {"-R", "1:1", copy}).exitCode, 0);
    // Fires after the replacement and before the start. The bundle just placed moves to Moved.app
    // and the other user's copy takes its name, so a start by path would pick the copy, while the
    // folder the tool holds still leads to the moved bundle.
    PausePointScope pause([&](const std::string& point) {
        if (point != VTPausePoints::kSwappedBeforeRelaunch)
            return;
        ASSERT_EQ(rename(oldApp.c_str(), (folder + "/Moved.app").c_str()), 0);
        ASSERT_EQ(rename(copy.c_str(), oldApp.c_str()), 0);
    });
    const std::string pid = std::to_string(goneProcess());
    const char* argv[] = {"VTRelaunchTool", pid.c_str(), oldApp.c_str(), newApp.c_str(), "1"};
    testing::internal::CaptureStderr();
    // Called in this process because the handler set above exists only here; a separately started
    // tool would not run it.
    const int code = vtRelaunchToolMain(5, argv);
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 0) << output;
    // The marker appears beside the bundle under its current name, hence Moved.app.launched, and
    // must name user 65534. The start happens in another process, so the test waits for the folder
    // to change.
    EXPECT_TRUE(whenFolderChanges(folder, [&] { return readFile(folder + "/Moved.app.launched").find(" 65534\n") != std::string::npos; }))
        << output;
    // A marker at the old name would mean that the copy was started.
    EXPECT_FALSE(pathExists(launchMarkerPath(oldApp))) << readFile(launchMarkerPath(oldApp));
}

TEST(VTRelaunchTool, UnusableParentIdentifierFailsTheWait) {
    TempDir dir;
    const std::string oldApp = makeTestBundle(dir.path(), "A.app", bundleOptions("1"));
    makeDirectories(dir / "n");
    const std::string newApp = makeTestBundle(dir / "n", "A.app", bundleOptions("2"));
    // "0" and "-3" are numbers but not above zero, "abc" and "" hold no digits, and "12x" is read
    // as 12 with "x" left over. Each makes the identifier invalid, so the tool gives up without
    // waiting.
    for (const std::string pid : {"0", "-3", "abc", "12x", ""}) {
        const ProgramResult result = runProgram(kTool, {pid, oldApp, newApp, "0"});
        EXPECT_EQ(result.exitCode, 2) << pid;
        EXPECT_NE(result.standardError.find("VTRelaunchTool: ERROR - Failed to wait for parent process termination\n"),
                  std::string::npos);
        // Exit code 2 must also mean that nothing was replaced; the same two bundles serve all the
        // runs.
        EXPECT_EQ(bundleVersion(oldApp), "1");
    }
}

// Moves fail in the given order of calls (1 = moving the old one aside, 2 = moving the new one in, 3 = restoring).
class FailingMover : public VTFileMover {
public:
    explicit FailingMover(std::vector<int> failing) : failing_(std::move(failing)) {}
    // The single exchange always fails, which sends vtRelaunchReplaceBundle to its two moves with
    // a backup. The error must be filled in, as the caller logs its description.
    bool replaceItem(const ItemRef&, const ItemRef&, VTError* error) override {
        *error = vtPosixError(EXDEV, "Cross-device link");
        return false;
    }
    // Calls are counted from 1, and the destination is noted before the refusal, so destinations
    // lists attempted moves and not just successful ones. A call that is not refused really moves
    // the item through the base class.
    bool moveItem(const ItemRef& source, const ItemRef& destination, VTError* error) override {
        ++calls_;
        destinations.push_back(destination.path);
        if (std::find(failing_.begin(), failing_.end(), calls_) != failing_.end()) {
            *error = vtPosixError(EACCES, "refused");
            return false;
        }
        return VTFileMover::moveItem(source, destination, error);
    }
    std::vector<std::string> destinations;

private:
    // Call numbers to refuse, counted from 1.
    std::vector<int> failing_;
    int calls_ = 0;
};

TEST(VTRelaunchTool, RestoreThatFailsNamesTheBackupBesideTheOriginal) {
    TempDir dir;
    const std::string oldApp = makeTestBundle(dir.path(), "A.app", bundleOptions("1"));
    makeDirectories(dir / "n");
    const std::string newApp = makeTestBundle(dir / "n", "A.app", bundleOptions("2"));
    // Call 1 really moves A.app to the backup name, call 2 refuses the new bundle and call 3
    // refuses to put the old one back, leaving the installed name empty.
    FailingMover mover({2, 3});
    testing::internal::CaptureStderr();
    EXPECT_EQ(vtRelaunchReplaceBundle(oldApp, newApp, mover), 3);
    const std::string output = testing::internal::GetCapturedStderr();
    // The three destinations are the backup, then the installed name twice: once for the new
    // bundle and once for the restore.
    ASSERT_EQ(mover.destinations.size(), 3u);
    const std::string backup = mover.destinations[0];
    EXPECT_EQ(VTPathText::parentPath(backup), dir.path());
    // The old bundle must be whole at the path the log names, because that is where a user would
    // have to recover it from.
    EXPECT_EQ(bundleVersion(backup), "1");
    EXPECT_NE(output.find("VTRelaunchTool: CRITICAL - could not restore the original app (refused); it was kept at "
                          + backup + "\n"),
              std::string::npos)
        << output;
}

} // namespace
