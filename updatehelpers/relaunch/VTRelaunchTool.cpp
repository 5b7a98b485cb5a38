#include "updatehelpers/relaunch/VTRelaunchTool.h"

#include "updatehelpers/common/VTApplicationLauncher.h"
#include "updatehelpers/common/VTFileMover.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/common/VTPausePoints.h"
#include "updatehelpers/common/VTPinnedItem.h"
#include "updatehelpers/common/VTProcessTerminationWatcher.h"
#include "updatehelpers/relaunch/VTRelaunchStrings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace VTRelaunchStrings;

namespace {

struct ParentID {
    int value = 0;   // as printed: the leading decimal number, like atoi
    bool valid = false;
};

ParentID parseParentID(const char* text) {
    ParentID id;
    errno = 0;
    char* end = nullptr;
    const long value = strtol(text, &end, 10);
    const bool inRange = errno == 0 && value >= INT_MIN && value <= INT_MAX;
    id.value = inRange ? int(value) : 0;
    id.valid = inRange && end != text && *end == '\0' && value > 0;
    return id;
}

// The real user id of a running process (its "Uid:" line), read beneath /proc; none once it is gone.
std::optional<uid_t> userOfProcess(int pid) {
    const auto proc = VTFolder::fromPath("/proc");
    const int fd = proc ? proc->openForReading(std::to_string(pid) + "/status") : -1;
    if (fd < 0)
        return std::nullopt;
    std::string text(8192, '\0');
    const ssize_t got = read(fd, text.data(), text.size());
    close(fd);
    const size_t at = got > 0 ? text.find("\nUid:") : std::string::npos;
    if (at == std::string::npos || at >= size_t(got))
        return std::nullopt;
    std::istringstream fields(text.substr(at + 5));
    unsigned long uid = 0;
    if (!(fields >> uid))
        return std::nullopt;
    return uid_t(uid);
}

// What now bears the installed application's name, when it is the item that was put there.
std::optional<VTFolder> placedBundle(const VTPinnedItem& installed, const std::optional<VTFileIdentity>& placed) {
    const auto now = placed ? VTPinnedItem::pinIn(installed.folder(), installed.name()) : std::nullopt;
    if (!now || now->identity() != *placed) {
        errno = ESTALE;
        return std::nullopt;
    }
    return now->openFolder();
}

} // namespace

int vtRelaunchReplaceBundle(const std::string& oldPath, const std::string& newPath, VTFileMover& mover,
                            std::optional<VTFolder>* placed) {
    // Both bundles are pinned by identity first: every step names them relative to their folders and re-checks
    // that the installed one is still the item found here.
    std::optional<VTPinnedItem> pinned[2];
    const std::string* paths[2] = {&oldPath, &newPath};
    for (int i = 0; i < 2; ++i) {
        pinned[i] = VTPinnedItem::pin(*paths[i]);
        if (!pinned[i]) {
            const int errorNumber = errno;
            if (errorNumber == ENOENT)  // nothing to move
                fprintf(stderr, i == 0 ? kMoveOldFailed : kMoveNewFailed,
                        vtEscapedForLog("Could not move \"" + *paths[i] + "\": " + vtErrnoText(errorNumber)).c_str());
            else
                fprintf(stderr, kCannotReach, vtEscapedForLog(*paths[i]).c_str(), vtErrnoText(errorNumber).c_str());
            return VTRelaunchExitReplaceFailed;
        }
    }
    const VTPinnedItem& installed = *pinned[0];
    const VTPinnedItem& incoming = *pinned[1];
    if (!installed.isDirectory() || !incoming.isDirectory() || vtItemsOverlap(installed, incoming)) {
        fprintf(stderr, kNotSeparate, vtEscapedForLog(oldPath).c_str(), vtEscapedForLog(newPath).c_str());
        return VTRelaunchExitReplaceFailed;
    }

    // A copy that a killed run left beside the application goes first, through the folder held.
    vtRemoveLeftoverIncoming(installed.folderFD());
    VTError replaceError;
    if (mover.replaceItem(installed.ref(), incoming.ref(), &replaceError)) {
        fprintf(stderr, "%s", kReplacedAtomic);
        if (placed)
            *placed = placedBundle(installed, mover.placedIdentity);
        return VTRelaunchExitSuccess;
    }
    fprintf(stderr, kAtomicFailed, vtEscapedForLog(replaceError.description).c_str());

    // The backup stays beside the installed application, on its volume, and is named when it cannot be put back.
    const std::string backupPath = VTPathText::backupPathFor(oldPath);
    VTItemRef backup = installed.sibling(VTPathText::lastPathComponent(backupPath), backupPath);
    const VTItemRef oldName = installed.sibling(installed.name(), oldPath);
    VTError error;
    if (!mover.moveItem(installed.ref(), backup, &error)) {
        fprintf(stderr, kMoveOldFailed, vtEscapedForLog(error.description).c_str());
        return VTRelaunchExitReplaceFailed;
    }
    backup.identity = installed.identity();
    if (mover.moveItem(incoming.ref(), oldName, &error)) {
        if (placed)
            *placed = placedBundle(installed, mover.placedIdentity);
        mover.removeItem(backup, nullptr);
        fprintf(stderr, "%s", kReplacedMove);
        return VTRelaunchExitSuccess;
    }
    fprintf(stderr, kMoveNewFailed, vtEscapedForLog(error.description).c_str());
    VTError restoreError;
    if (!mover.moveItem(backup, oldName, &restoreError))
        fprintf(stderr, kRestoreFailed, vtEscapedForLog(restoreError.description).c_str(), vtEscapedForLog(backupPath).c_str());
    return VTRelaunchExitReplaceFailed;
}

int vtRelaunchToolMain(int argc, const char* const* argv) {
    if (argc != 5) {
        fprintf(stderr, "%s", kUsage);
        return VTRelaunchExitUsage;
    }
    const ParentID parent = parseParentID(argv[1]);
    const std::string oldPath = argv[2];
    const std::string newPath = argv[3];
    const bool shouldRelaunch = strcmp(argv[4], "1") == 0;
    fprintf(stderr, kStarting, parent.value, vtEscapedForLog(oldPath).c_str(), vtEscapedForLog(newPath).c_str(),
            shouldRelaunch ? 1 : 0);

    setlocale(LC_CTYPE, "C.UTF-8");
    // Without a usable process identifier there is no telling whether the application still runs. Whose
    // application it is, is read while it still runs (it is our parent, so its identifier is not yet reused).
    const std::optional<uid_t> parentUser =
        parent.valid && parent.value == int(getppid()) ? userOfProcess(parent.value) : std::nullopt;
    VTProcessTerminationWatcher watcher(parent.value);
    if (!parent.valid || !watcher.waitForTerminationIndefinitely()) {
        fprintf(stderr, "%s", kWaitFailed);
        return VTRelaunchExitWaitFailed;
    }
    fprintf(stderr, "%s", kParentTerminated);

    std::optional<VTFolder> placed;
    const int replaced = vtRelaunchReplaceBundle(oldPath, newPath, vtSystemFileMover(), &placed);
    if (replaced != VTRelaunchExitSuccess)
        return replaced;

    if (shouldRelaunch) {
        usleep(300000);
        fprintf(stderr, kRelaunching, vtEscapedForLog(oldPath).c_str());
        vtPausePoint(VTPausePoints::kSwappedBeforeRelaunch);
        // What starts is what was just put at the application's name, through the folder pinned before the
        // replacement. Run by root, it is started as the user whose application started this tool (or, when that
        // one was gone before it could be asked, as the owner of the bundle put in place), and never as root.
        if (!placed) {
            fprintf(stderr, kRelaunchFailed, kNotSwappedIn);
            return VTRelaunchExitRelaunchFailed;
        }
        std::optional<uid_t> asUser;
        if (geteuid() == 0) {
            const auto st = placed->statSelf();
            asUser = parentUser ? parentUser : st ? std::optional<uid_t>(st->st_uid) : std::nullopt;
            if (!asUser || *asUser == 0) {
                fprintf(stderr, kRelaunchFailed, kNeverAsRoot);
                return VTRelaunchExitRelaunchFailed;
            }
        }
        const VTLaunchResult launch = launchApplication(*placed, oldPath, asUser);
        if (!launch.succeeded()) {
            fprintf(stderr, kRelaunchFailed,
                    launch.description.empty() ? kUnknownError : vtEscapedForLog(launch.description).c_str());
            return VTRelaunchExitRelaunchFailed;
        }
        fprintf(stderr, "%s", kRelaunched);
        return VTRelaunchExitSuccess;
    }
    fprintf(stderr, "%s", kComplete);
    return VTRelaunchExitSuccess;
}
