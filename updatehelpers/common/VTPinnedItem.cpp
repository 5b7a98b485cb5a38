/*
 * Pins an item by holding its folder open and recording the device and inode found under its name,
 * then compares against that record later. pin splits the path, opens the folder and leaves the
 * rest to pinIn; stillSame and openFolder look the name up again and compare identities.
 * vtItemsOverlap compares two pins by climbing from their folders towards the root.
 */
#include "updatehelpers/common/VTPinnedItem.h"

#include "updatehelpers/common/VTPathText.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whether the item is the folder held by fd or any folder above it.
bool isAtOrAbove(int fd, const VTFileIdentity& item) {
    // Climbs on its own duplicate, since each step closes the descriptor it leaves and the
    // caller's must stay open.
    int current = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    bool found = false;
    while (current >= 0) {
        struct stat st;
        if (fstat(current, &st) != 0)
            break;
        if (VTFileIdentity::of(st) == item) {
            found = true;
            break;
        }
        const int parent = openat(current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat parentStat;
        // The parent of the root is the root itself, so an unchanged identity ends the climb.
        const bool atRoot = parent < 0 || fstat(parent, &parentStat) != 0
                            || VTFileIdentity::of(parentStat) == VTFileIdentity::of(st);
        close(current);
        current = parent;
        if (atRoot)
            break;
    }
    if (current >= 0)
        close(current);
    return found;
}

// Only a single real component passes; a slash or ".." would let the name lead out of the held
// folder.
bool validName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

} // namespace

std::optional<VTPinnedItem> VTPinnedItem::pin(const std::string& path) {
    const std::string name = VTPathText::lastPathComponent(path);
    if (!validName(name)) {
        errno = EINVAL;
        return std::nullopt;
    }
    auto folder = VTFolder::fromPath(VTPathText::parentPath(path));
    if (!folder)
        return std::nullopt;
    auto item = pinIn(*folder, name);
    // pinIn builds the path from the folder's; messages should show it as the caller gave it.
    if (item)
        item->path_ = path;
    return item;
}

std::optional<VTPinnedItem> VTPinnedItem::pinIn(const VTFolder& folder, const std::string& name) {
    if (!validName(name)) {
        errno = EINVAL;
        return std::nullopt;
    }
    auto held = folder.duplicate();
    if (!held)
        return std::nullopt;
    struct stat st;
    if (fstatat(held->fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    VTPinnedItem item(std::move(*held));
    item.name_ = name;
    item.path_ = folder.pathOf(name);
    item.identity_ = VTFileIdentity::of(st);
    item.directory_ = S_ISDIR(st.st_mode);
    return item;
}

// A missing item gives an empty optional, which never equals an identity, so the answer is false.
bool VTPinnedItem::stillSame() const { return vtIdentityAt(folder_.fd(), name_) == identity_; }

std::optional<VTFolder> VTPinnedItem::openFolder() const {
    auto opened = folder_.folder(name_);
    const auto st = opened ? opened->statSelf() : std::nullopt;
    // The check is made on the opened descriptor, so a swap of the name after it cannot change
    // which folder is returned.
    if (!st || VTFileIdentity::of(*st) != identity_) {
        if (opened)
            errno = ESTALE;
        return std::nullopt;
    }
    return opened;
}

// The ref borrows the folder descriptor and must not outlive this object.
VTItemRef VTPinnedItem::ref() const { return {folder_.fd(), name_, path_, identity_}; }

VTItemRef VTPinnedItem::sibling(const std::string& name, const std::string& path) const {
    return {folder_.fd(), name, path, std::nullopt};
}

bool vtItemsOverlap(const VTPinnedItem& first, const VTPinnedItem& second) {
    // Each climb starts at an item's folder, looking for the other item. With /a/b/c and /a, it
    // passes b and finds a.
    return first.identity() == second.identity() || isAtOrAbove(first.folderFD(), second.identity())
           || isAtOrAbove(second.folderFD(), first.identity());
}
