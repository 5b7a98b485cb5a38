#include "updatehelpers/common/VTPinnedItem.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

int openFolderWithoutLinks(const std::string& path) {
    open_how how{};
    how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return int(syscall(SYS_openat2, AT_FDCWD, path.c_str(), &how, sizeof how));
}

// Whether the item is the folder held by fd or any folder above it.
bool isAtOrAbove(int fd, const VTFileOperations::FileIdentity& item) {
    int current = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    bool found = false;
    while (current >= 0) {
        struct stat st;
        if (fstat(current, &st) != 0)
            break;
        if (st.st_dev == item.device && st.st_ino == item.inode) {
            found = true;
            break;
        }
        const int parent = openat(current, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        struct stat parentStat;
        const bool atRoot = parent < 0 || fstat(parent, &parentStat) != 0
                            || (parentStat.st_dev == st.st_dev && parentStat.st_ino == st.st_ino);
        close(current);
        current = parent;
        if (atRoot)
            break;
    }
    if (current >= 0)
        close(current);
    return found;
}

} // namespace

std::optional<VTPinnedItem> VTPinnedItem::pin(const std::string& path) {
    const std::string name = VTFileOperations::lastPathComponent(path);
    if (name.empty() || name == "." || name == ".." || name == "/") {
        errno = EINVAL;
        return std::nullopt;
    }
    VTPinnedItem item;
    item.folderFD_ = openFolderWithoutLinks(VTFileOperations::parentPath(path));
    if (item.folderFD_ < 0)
        return std::nullopt;
    struct stat st;
    if (fstatat(item.folderFD_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    item.name_ = name;
    item.path_ = path;
    item.identity_ = {st.st_dev, st.st_ino};
    item.directory_ = S_ISDIR(st.st_mode);
    return item;
}

VTPinnedItem::VTPinnedItem(VTPinnedItem&& other) noexcept { *this = std::move(other); }

VTPinnedItem& VTPinnedItem::operator=(VTPinnedItem&& other) noexcept {
    if (this != &other) {
        if (folderFD_ >= 0)
            close(folderFD_);
        folderFD_ = other.folderFD_;
        other.folderFD_ = -1;
        name_ = std::move(other.name_);
        path_ = std::move(other.path_);
        identity_ = other.identity_;
        directory_ = other.directory_;
    }
    return *this;
}

VTPinnedItem::~VTPinnedItem() {
    if (folderFD_ >= 0)
        close(folderFD_);
}

bool VTPinnedItem::stillSame() const { return VTFileOperations::identityOf(folderFD_, name_) == identity_; }

VTFileOperations::ItemRef VTPinnedItem::ref() const { return {folderFD_, name_, path_, identity_}; }

VTFileOperations::ItemRef VTPinnedItem::sibling(const std::string& name, const std::string& path) const {
    return {folderFD_, name, path, std::nullopt};
}

bool vtItemsOverlap(const VTPinnedItem& first, const VTPinnedItem& second) {
    return first.identity() == second.identity() || isAtOrAbove(first.folderFD(), second.identity())
           || isAtOrAbove(second.folderFD(), first.identity());
}
