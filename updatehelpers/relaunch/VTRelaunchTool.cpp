#include "updatehelpers/relaunch/VTRelaunchTool.h"

#include "updatehelpers/common/VTApplicationLauncher.h"
#include "updatehelpers/common/VTFileMover.h"
#include "updatehelpers/common/VTFileOperations.h"
#include "updatehelpers/common/VTPinnedItem.h"
#include "updatehelpers/common/VTProcessTerminationWatcher.h"
#include "updatehelpers/relaunch/VTRelaunchStrings.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

} // namespace

int vtRelaunchReplaceBundle(const std::string& oldPath, const std::string& newPath, VTFileMover& mover) {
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
                        ("Could not move \"" + *paths[i] + "\": " + vtErrnoText(errorNumber)).c_str());
            else
                fprintf(stderr, kCannotReach, paths[i]->c_str(), vtErrnoText(errorNumber).c_str());
            return VTRelaunchExitReplaceFailed;
        }
    }
    const VTPinnedItem& installed = *pinned[0];
    const VTPinnedItem& incoming = *pinned[1];
    if (!installed.isDirectory() || !incoming.isDirectory() || vtItemsOverlap(installed, incoming)) {
        fprintf(stderr, kNotSeparate, oldPath.c_str(), newPath.c_str());
        return VTRelaunchExitReplaceFailed;
    }

    VTError replaceError;
    if (mover.replaceItem(installed.ref(), incoming.ref(), &replaceError)) {
        fprintf(stderr, "%s", kReplacedAtomic);
        return VTRelaunchExitSuccess;
    }
    fprintf(stderr, kAtomicFailed, replaceError.description.c_str());

    // The backup stays beside the installed application, on its volume, and is named when it cannot be put back.
    const std::string backupPath = VTFileOperations::backupPathFor(oldPath);
    VTFileOperations::ItemRef backup = installed.sibling(VTFileOperations::lastPathComponent(backupPath), backupPath);
    const VTFileOperations::ItemRef oldName = installed.sibling(installed.name(), oldPath);
    VTError error;
    if (!mover.moveItem(installed.ref(), backup, &error)) {
        fprintf(stderr, kMoveOldFailed, error.description.c_str());
        return VTRelaunchExitReplaceFailed;
    }
    backup.identity = installed.identity();
    if (mover.moveItem(incoming.ref(), oldName, &error)) {
        mover.removeItem(backup, nullptr);
        fprintf(stderr, "%s", kReplacedMove);
        return VTRelaunchExitSuccess;
    }
    fprintf(stderr, kMoveNewFailed, error.description.c_str());
    VTError restoreError;
    if (!mover.moveItem(backup, oldName, &restoreError))
        fprintf(stderr, kRestoreFailed, restoreError.description.c_str(), backupPath.c_str());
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
    fprintf(stderr, kStarting, parent.value, oldPath.c_str(), newPath.c_str(), shouldRelaunch ? 1 : 0);

    // Without a usable process identifier there is no telling whether the application still runs.
    VTProcessTerminationWatcher watcher(parent.value);
    if (!parent.valid || !watcher.waitForTerminationIndefinitely()) {
        fprintf(stderr, "%s", kWaitFailed);
        return VTRelaunchExitWaitFailed;
    }
    fprintf(stderr, "%s", kParentTerminated);

    const int replaced = vtRelaunchReplaceBundle(oldPath, newPath, vtSystemFileMover());
    if (replaced != VTRelaunchExitSuccess)
        return replaced;

    if (shouldRelaunch) {
        usleep(300000);
        fprintf(stderr, kRelaunching, oldPath.c_str());
        const VTLaunchResult launch = launchApplication(oldPath);
        if (!launch.succeeded()) {
            fprintf(stderr, kRelaunchFailed, launch.description.empty() ? kUnknownError : launch.description.c_str());
            return VTRelaunchExitRelaunchFailed;
        }
        fprintf(stderr, "%s", kRelaunched);
        return VTRelaunchExitSuccess;
    }
    fprintf(stderr, "%s", kComplete);
    return VTRelaunchExitSuccess;
}
