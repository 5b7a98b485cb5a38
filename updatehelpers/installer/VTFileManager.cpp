/*
 * Changes the quarantine mark, ownership, times and place of items given by path. The metadata
 * methods that take a path pin the item first, act on its name inside the held folder and, for a
 * folder, may go on through vtWalkTree with callbacks that track the current path for messages.
 * Trouble met while touching metadata is logged and still counts as success, whereas a failed
 * swap, move or removal returns false. Nothing is kept between calls, so the methods need no fixed
 * order.
 */
#include "updatehelpers/installer/VTFileManager.h"

#include "updatehelpers/common/VTFileMover.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/common/VTPathItems.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/common/VTPinnedItem.h"
#include "updatehelpers/common/VTTreeWalker.h"
#include "updatehelpers/installer/VTInstallerErrors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// A missing, empty or relative path fails: "/opt/A.app" passes, "opt/A.app" does not. The order of
// the tests matters, since front() needs a non-empty string.
bool isFileURL(const VTFileManager::Path& path) { return path && !path->empty() && path->front() == '/'; }

// Extended attributes are read and removed on a descriptor of the item examined; links carry none.
int openForAttributes(int folderFD, const std::string& name, const struct stat& st) {
    // Other kinds are turned away before the open, because opening a fifo or a device can have
    // effects of its own.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
        return -1;
    // O_NONBLOCK keeps the open from waiting if the name has become a fifo since st was taken, and
    // O_NOFOLLOW makes it fail on a link.
    const int fd = openat(folderFD, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat now;
    // The name may have passed to another item between the stat and the open, so the descriptor's
    // own identity must match. A descriptor that is returned belongs to the caller, who closes it.
    if (fd >= 0 && (fstat(fd, &now) != 0 || VTFileIdentity::of(now) != VTFileIdentity::of(st))) {
        close(fd);
        return -1;
    }
    return fd;
}

// Removes the mark from the item when it carries it; false when the item carries none.
bool releaseIfMarked(int folderFD, const std::string& name, const struct stat& st, const std::string& path) {
    const int fd = openForAttributes(folderFD, name, st);
    if (fd < 0)
        return false;
    // Without a buffer the call only gives the value's length, so an empty value yields 0 and
    // still counts as marked.
    const bool marked = fgetxattr(fd, kVTQuarantineAttribute, nullptr, 0) >= 0;
    if (marked && fremovexattr(fd, kVTQuarantineAttribute) != 0)
        vtLog("Warning: Failed to remove quarantine from %s", path.c_str());
    close(fd);
    // A mark that could not be removed still gives true, so the walk below a marked root goes
    // ahead.
    return marked;
}

// With AT_SYMLINK_NOFOLLOW a link itself changes owner and its target is left alone.
bool chownAt(int folderFD, const std::string& name, uid_t owner, gid_t group) {
    return fchownat(folderFD, name.c_str(), owner, group, AT_SYMLINK_NOFOLLOW) == 0;
}

// Paths below a walked folder, kept for messages.
struct WalkPaths {
    // The last entry is the folder being walked. From "/a/B.app", entering "Contents" pushes
    // "/a/B.app/Contents", and of("x") then gives "/a/B.app/Contents/x".
    std::vector<std::string> folders;
    explicit WalkPaths(const std::string& root) : folders{root} {}
    std::string of(const std::string& name) const { return VTPathText::joinPath(folders.back(), name); }
};

} // namespace

// The root's mark decides for the whole tree: when the root carries none, nothing below it is
// examined.
bool VTFileManager::releaseItemFromQuarantineAtRootURL(const Path& root, VTError* error) {
    if (!isFileURL(root)) {
        if (error)
            *error = VTInstallerErrors::invalidURL("Invalid URL for quarantine removal");
        return false;
    }
    const auto item = VTPinnedItem::pin(*root);
    const auto st = item ? item->folder().statBeneath(item->name()) : std::nullopt;
    // releaseIfMarked removes the mark as it tests for it, so it must stay last: it runs only once
    // the name is known to hold the pinned item.
    if (!st || VTFileIdentity::of(*st) != item->identity() || !releaseIfMarked(item->folderFD(), item->name(), *st, *root))
        return true;
    const auto folder = S_ISDIR(st->st_mode) ? item->openFolder() : std::nullopt;
    if (!folder)
        return true;
    WalkPaths paths(*root);
    VTTreeWalk walk;
    walk.skipHidden = true;
    walk.enter = [&](int folderFD, const std::string& name, const struct stat& childStat) {
        releaseIfMarked(folderFD, name, childStat, paths.of(name));
        if (S_ISDIR(childStat.st_mode))
            paths.folders.push_back(paths.of(name));
        return true;
    };
    walk.leave = [&](int, const std::string&) {
        paths.folders.pop_back();
        return true;
    };
    int errorNumber = 0;
    if (!vtWalkTree(folder->fd(), walk, &errorNumber))
        vtLog("Warning: Error enumerating %s: %s", paths.folders.back().c_str(), vtErrnoText(errorNumber).c_str());
    return true;
}

bool VTFileManager::changeOwnerAndGroupOfItemAtRootURL(const Path& root, const Path& reference, VTError* error) {
    if (!root || !reference) {
        if (error)
            *error = VTInstallerErrors::invalidURLs("Invalid URLs for ownership change");
        return false;
    }
    const auto item = VTPinnedItem::pin(*reference);
    const auto st = item ? item->folder().statBeneath(item->name()) : std::nullopt;
    if (!st) {
        // Taken before vtLog, which may change errno.
        const int errorNumber = errno;
        vtLog("Warning: Could not get attributes from %s: %s", reference->c_str(), vtErrnoText(errorNumber).c_str());
        return true;
    }
    return changeOwnerOfItemAtURL(root, st->st_uid, st->st_gid, error);
}

// Returns true on each path, so the error parameter has no name and is never filled.
bool VTFileManager::changeOwnerOfItemAtURL(const Path& item, uid_t owner, gid_t group, VTError*) {
    if (!item)
        return true;
    const auto pinned = VTPinnedItem::pin(*item);
    int errorNumber = 0;
    if (!pinned || !vtStillTheItem(pinned->ref(), &errorNumber)) {
        vtLog("Warning: Could not open %s for ownership change", item->c_str());
        return true;
    }
    // To chown, an id of -1 means "leave this one as it is".
    const gid_t unchanged = gid_t(-1);
    // For owner 501 and group 80 the second try is 501 with -1, which can succeed when only the
    // group was refused. A group that is already -1 gets no second try, since it would be the same
    // call.
    if (!chownAt(pinned->folderFD(), pinned->name(), owner, group)) {
        if (group != unchanged && chownAt(pinned->folderFD(), pinned->name(), owner, unchanged))
            vtLog("Warning: Changed owner but not group for %s", item->c_str());
        else
            vtLog("Warning: Could not change ownership of %s", item->c_str());
    }
    const auto folder = pinned->isDirectory() ? pinned->openFolder() : std::nullopt;
    if (!folder)
        return true;
    // Every item below, each by its name in the folder held open, never through a link.
    WalkPaths paths(*item);
    VTTreeWalk walk;
    walk.enter = [&](int folderFD, const std::string& name, const struct stat& st) {
        // Items below get the same two tries, without a message when both fail.
        if (!chownAt(folderFD, name, owner, group) && group != unchanged)
            chownAt(folderFD, name, owner, unchanged);
        if (S_ISDIR(st.st_mode))
            paths.folders.push_back(paths.of(name));
        return true;
    };
    walk.leave = [&](int, const std::string&) {
        paths.folders.pop_back();
        return true;
    };
    if (!vtWalkTree(folder->fd(), walk, &errorNumber))
        vtLog("Warning: Error enumerating %s: %s", paths.folders.back().c_str(), vtErrnoText(errorNumber).c_str());
    return true;
}

// The path serves only the messages; the descriptor alone decides which item changes. It too
// returns true when both tries fail.
bool VTFileManager::changeOwnerOfOpenItem(int fd, uid_t owner, gid_t group, const std::string& path) {
    const gid_t unchanged = gid_t(-1);
    if (fchown(fd, owner, group) == 0)
        return true;
    if (group != unchanged && fchown(fd, owner, unchanged) == 0) {
        vtLog("Warning: Changed owner but not group for %s", path.c_str());
        return true;
    }
    vtLog("Warning: Could not change ownership of %s", path.c_str());
    return true;
}

bool VTFileManager::updateModificationAndAccessTimeOfItemAtURL(const Path& item, VTError* error) {
    if (!isFileURL(item)) {
        if (error)
            *error = VTInstallerErrors::invalidURL("Invalid URL for timestamp update");
        return false;
    }
    const auto pinned = VTPinnedItem::pin(*item);
    int errorNumber = 0;
    if (!pinned || !vtStillTheItem(pinned->ref(), &errorNumber)) {
        vtLog("Warning: Could not open %s for timestamp update", item->c_str());
        return true;
    }
    // Null times set both the access and the modification time to the present moment, and a link
    // is touched itself instead of its target.
    if (utimensat(pinned->folderFD(), pinned->name().c_str(), nullptr, AT_SYMLINK_NOFOLLOW) != 0)
        vtLog("Warning: Could not update timestamps for %s", item->c_str());
    return true;
}

bool VTFileManager::swapItemAtURL(const Path& first, const Path& second, VTError* error) {
    if (!first || !second) {
        if (error)
            *error = VTInstallerErrors::invalidURLs("Invalid URLs for swap");
        return false;
    }
    if (first->empty() || second->empty()) {
        if (error)
            *error = VTInstallerErrors::invalidURLs("Could not get file system representation");
        return false;
    }
    const auto a = VTPinnedItem::pin(*first);
    // The second item is pinned only after the first succeeded, so a failure of the first is not
    // followed by another call that could replace its errno.
    const auto b = a ? VTPinnedItem::pin(*second) : std::nullopt;
    if (a && b && VTFileMover::exchangeItems(a->ref(), b->ref()))
        return true;
    const int errorNumber = errno;
    // These two codes are reported as an exchange that is not available here; another one, such as
    // EACCES, is passed on inside the error.
    if (error)
        *error = (errorNumber == ENOSYS || errorNumber == EINVAL) ? VTInstallerErrors::atomicSwapUnavailable()
                                                                   : VTInstallerErrors::atomicSwapFailed(errorNumber);
    return false;
}

bool VTFileManager::itemAtURLIsOnSameVolumeItemAsURL(const Path& first, const Path& second) {
    if (!first || !second)
        return false;
    const auto a = VTPathItems::volumeIdentity(*first);
    const auto b = VTPathItems::volumeIdentity(*second);
    // A volume that cannot be determined counts as a different one.
    return a && b && *a == *b;
}

bool VTFileManager::moveItemAtURL(const Path& source, const Path& destination, VTError* error) {
    return source && destination && VTPathItems::moveItem(*source, *destination, error);
}

bool VTFileManager::removeItemAtURL(const Path& item, VTError* error) {
    return item && VTPathItems::removeItem(*item, error);
}
