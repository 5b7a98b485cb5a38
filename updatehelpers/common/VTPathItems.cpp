/*
 * Carries out single file operations on items given by path, turning each path into descriptors
 * first. An existing item is pinned; a destination has its parent folder opened and its last
 * component kept as a name. The pins and folders are locals owning the descriptors that the
 * VTItemRef values borrow, so they must live until the operation returns.
 */
#include "updatehelpers/common/VTPathItems.h"

#include "updatehelpers/common/VTFileMover.h"
#include "updatehelpers/common/VTPinnedItem.h"
#include "updatehelpers/common/VTTreeCopier.h"
#include "updatehelpers/common/VTTreeRemover.h"
#include "updatehelpers/common/VTTreeWalker.h"
#include "updatehelpers/common/VTPathText.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace VTPathItems {


bool itemExists(const std::string& path) { return VTPinnedItem::pin(path).has_value(); }

bool isRealDirectory(const std::string& path) {
    const auto item = VTPinnedItem::pin(path);
    return item && item->isDirectory();
}

std::optional<VTVolumeIdentity> volumeIdentity(const std::string& path) {
    const auto item = VTPinnedItem::pin(path);
    if (!item)
        return std::nullopt;
    // With O_PATH, O_NOFOLLOW opens a link itself instead of failing, so a link answers with the
    // volume it lies on, not its target's.
    const int fd = openat(item->folderFD(), item->name().c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const auto identity = vtVolumeIdentityOf(fd);
    close(fd);
    return identity;
}

// Answers 0 both for an empty folder and for one that cannot be pinned or opened.
uint64_t countItemsBelow(const std::string& folder) {
    const auto item = VTPinnedItem::pin(folder);
    const auto opened = item ? item->openFolder() : std::nullopt;
    return opened ? vtCountItemsBelow(opened->fd()) : 0;
}

// The folder's descriptor closes on return; the file's stays open and is the caller's to close.
int openForReading(const std::string& path, struct stat* st) {
    const auto folder = VTFolder::fromPath(VTPathText::parentPath(path));
    return folder ? folder->openForReading(VTPathText::lastPathComponent(path), st) : -1;
}

bool removeItem(const std::string& path, VTError* error) {
    const auto item = VTPinnedItem::pin(path);
    if (!item) {
        if (error)
            *error = vtOperationError("remove", path, std::string(), errno);
        return false;
    }
    return vtRemoveItem(item->ref(), error);
}

bool moveItem(const std::string& source, const std::string& destination, VTError* error) {
    const auto from = VTPinnedItem::pin(source);
    const auto to = VTFolder::fromPath(VTPathText::parentPath(destination));
    if (!from || !to) {
        if (error)
            *error = vtOperationError("move", source, destination, errno);
        return false;
    }
    // Nothing needs to exist at the destination yet, so the target carries no identity to check.
    const VTItemRef target{to->fd(), VTPathText::lastPathComponent(destination), destination, std::nullopt};
    return vtSystemFileMover().moveItem(from->ref(), target, error);
}

bool replaceItem(const std::string& target, const std::string& replacement, VTError* error) {
    // Both items must already exist, and both refs carry the identity recorded here.
    const auto old = VTPinnedItem::pin(target);
    const auto incoming = VTPinnedItem::pin(replacement);
    if (!old || !incoming) {
        if (error)
            *error = vtOperationError("replace", target, replacement, errno);
        return false;
    }
    return vtSystemFileMover().replaceItem(old->ref(), incoming->ref(), error);
}

bool copyItem(const std::string& source, const std::string& destination, VTError* error,
              const std::function<void()>& perItem) {
    const auto from = VTPinnedItem::pin(source);
    const auto to = VTFolder::fromPath(VTPathText::parentPath(destination));
    int errorNumber = from && to ? 0 : errno;
    if (!errorNumber) {
        const std::string name = VTPathText::lastPathComponent(destination);
        if (vtCopyTree(from->folderFD(), from->name(), to->fd(), name, &errorNumber, perItem))
            return true;
        // EEXIST means the name was already taken, so what is there is not this copy's and must
        // stay. After other failures the partial copy is removed, with that removal's own error
        // kept apart so that the caller still gets the copy's error.
        int ignored = 0;
        if (errorNumber != EEXIST)
            vtRemoveTree(to->fd(), name, &ignored);
    }
    if (error)
        *error = vtOperationError("copy", source, destination, errorNumber);
    return false;
}

} // namespace VTPathItems
