/*
 * Deletes an item named in an open folder: a file or link directly, a folder by emptying it from
 * the bottom up. vtRemoveTree examines the item, gives the owner access where it is lacking, opens
 * the folder with an identity check and lets vtWalkTree drive two callbacks that do the deleting.
 * vtRemoveItem first checks that the name still stands for the recorded item and turns a failure
 * into a readable error.
 */
#include "updatehelpers/common/VTTreeRemover.h"

#include "updatehelpers/common/VTTreeWalker.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens up a folder we may not list or write into (a read-only or mode 000 folder from an archive). Done through a
// handle of the folder itself, never through its name again.
void makeEnterable(int folderFD, const std::string& name, const struct stat& st) {
    if ((st.st_mode & 0700) == 0700)
        return;
    // O_PATH needs no permission on the folder itself, so this works even for mode 000. A failure
    // here isn't reported; it shows when the folder is listed or emptied.
    const int handle = openat(folderFD, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle < 0)
        return;
    struct stat now;
    // Adds the owner's bits and keeps the others, so 0555 becomes 0755.
    if (fstat(handle, &now) == 0 && VTFileIdentity::of(now) == VTFileIdentity::of(st))
        vtChangeModeOfHandle(handle, (st.st_mode & 07777) | 0700);
    close(handle);
}

} // namespace

std::optional<VTFileIdentity> vtIdentityAt(int folderFD, const std::string& name) {
    struct stat st;
    if (fstatat(folderFD, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return VTFileIdentity::of(st);
}

bool vtStillTheItem(const VTItemRef& item, int* errorNumber) {
    // Without a recorded identity there is nothing to compare, and whatever bears the name is
    // accepted.
    if (!item.identity)
        return true;
    const auto now = vtIdentityAt(item.folderFD, item.name);
    if (now && *now == *item.identity)
        return true;
    *errorNumber = now ? ESTALE : errno;
    return false;
}

VTError vtOperationError(const char* verb, const std::string& first, const std::string& second, int errorNumber) {
    std::string text = std::string("Could not ") + verb + " \"" + first + "\"";
    if (!second.empty())
        text += " to \"" + second + "\"";
    // ESTALE stands for a failed identity check here, so it gets wording of its own in place of
    // the system's text.
    text += ": " + (errorNumber == ESTALE ? std::string("it is no longer the item it was taken for") : vtErrnoText(errorNumber));
    return vtPosixError(errorNumber, text);
}

bool vtRemoveTree(int dirFd, const std::string& name, int* errorNumber) {
    struct stat st;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        *errorNumber = errno;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (unlinkat(dirFd, name.c_str(), 0) == 0)
            return true;
        *errorNumber = errno;
        return false;
    }
    makeEnterable(dirFd, name, st);
    const int fd = openat(dirFd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat opened;
    if (fd < 0 || fstat(fd, &opened) != 0 || VTFileIdentity::of(opened) != VTFileIdentity::of(st)) {
        *errorNumber = fd < 0 ? errno : ESTALE;
        if (fd >= 0)
            close(fd);
        return false;
    }
    int firstError = 0;
    VTTreeWalk walk;
    // Folders are opened up here because the walk lists them right after enter. Both callbacks
    // answer true even after a failure, so that the remaining items are still removed, and
    // firstError keeps the earliest number.
    walk.enter = [&](int folder, const std::string& child, const struct stat& childStat) {
        if (S_ISDIR(childStat.st_mode))
            makeEnterable(folder, child, childStat);
        else if (unlinkat(folder, child.c_str(), 0) != 0 && !firstError)
            firstError = errno;
        return true;
    };
    // The folder's contents have been visited by now, so it can go unless something in it could
    // not be removed.
    walk.leave = [&](int folder, const std::string& child) {
        if (unlinkat(folder, child.c_str(), AT_REMOVEDIR) != 0 && !firstError)
            firstError = errno;
        return true;
    };
    int walkError = 0;
    const bool walked = vtWalkTree(fd, walk, &walkError);
    close(fd);
    // A walk that stopped early reports its own error, ahead of one noted by the callbacks.
    if (!walked || firstError) {
        *errorNumber = walked ? firstError : walkError;
        return false;
    }
    // The walk never hands over its starting folder. With d inside c inside the named folder, d
    // goes in enter, c in leave and the named folder here.
    if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) {
        *errorNumber = errno;
        return false;
    }
    return true;
}

bool vtRemoveItem(const VTItemRef& item, VTError* error) {
    int errorNumber = 0;
    if (vtStillTheItem(item, &errorNumber) && vtRemoveTree(item.folderFD, item.name, &errorNumber))
        return true;
    if (error)
        *error = vtOperationError("remove", item.path, std::string(), errorNumber);
    return false;
}
