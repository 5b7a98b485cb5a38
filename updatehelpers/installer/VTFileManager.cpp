#include "updatehelpers/installer/VTFileManager.h"

#include "updatehelpers/common/VTFileOperations.h"
#include "updatehelpers/common/VTLog.h"
#include "updatehelpers/installer/VTInstallerErrors.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

bool isFileURL(const VTFileManager::Path& path) { return path && !path->empty() && path->front() == '/'; }

bool hasQuarantine(const std::string& path) { return lgetxattr(path.c_str(), kVTQuarantineAttribute, nullptr, 0) >= 0; }

void removeQuarantine(const std::string& path) {
    if (lremovexattr(path.c_str(), kVTQuarantineAttribute) != 0)
        vtLog("Warning: Failed to remove quarantine from %s", path.c_str());
}

// Walks everything below folder (links are not followed); skipHidden leaves out hidden items and what is in them.
void enumerate(const std::string& folder, bool skipHidden, const std::function<void(const std::string&)>& visit) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
        const int error = errno;
        vtLog("Warning: Error enumerating %s: %s", folder.c_str(), vtErrnoText(error).c_str());
        return;
    }
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == ".." || (skipHidden && name[0] == '.'))
            continue;
        names.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : names) {
        const std::string path = VTFileOperations::joinPath(folder, name);
        visit(path);
        struct stat st;
        if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            enumerate(path, skipHidden, visit);
    }
}

bool chownNoFollow(int fd, uid_t owner, gid_t group) { return fchownat(fd, "", owner, group, AT_EMPTY_PATH) == 0; }

} // namespace

bool VTFileManager::releaseItemFromQuarantineAtRootURL(const Path& root, VTError* error) {
    if (!isFileURL(root)) {
        if (error)
            *error = VTInstallerErrors::invalidURL("Invalid URL for quarantine removal");
        return false;
    }
    if (!hasQuarantine(*root))
        return true;
    removeQuarantine(*root);
    struct stat st;
    if (lstat(root->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        enumerate(*root, true, [](const std::string& path) {
            if (hasQuarantine(path))
                removeQuarantine(path);
        });
    }
    return true;
}

bool VTFileManager::changeOwnerAndGroupOfItemAtRootURL(const Path& root, const Path& reference, VTError* error) {
    if (!root || !reference) {
        if (error)
            *error = VTInstallerErrors::invalidURLs("Invalid URLs for ownership change");
        return false;
    }
    struct stat st;
    if (lstat(reference->c_str(), &st) != 0) {
        const int errorNumber = errno;
        vtLog("Warning: Could not get attributes from %s: %s", reference->c_str(), vtErrnoText(errorNumber).c_str());
        return true;
    }
    return changeOwnerOfItemAtURL(root, st.st_uid, st.st_gid, error);
}

bool VTFileManager::changeOwnerOfItemAtURL(const Path& item, uid_t owner, gid_t group, VTError*) {
    if (!item)
        return true;
    const int fd = open(item->c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        vtLog("Warning: Could not open %s for ownership change", item->c_str());
        return true;
    }
    const gid_t unchanged = gid_t(-1);
    if (!chownNoFollow(fd, owner, group)) {
        if (group != unchanged && chownNoFollow(fd, owner, unchanged))
            vtLog("Warning: Changed owner but not group for %s", item->c_str());
        else
            vtLog("Warning: Could not change ownership of %s", item->c_str());
    }
    close(fd);
    struct stat st;
    if (lstat(item->c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        enumerate(*item, false, [&](const std::string& path) {
            const int child = open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
            if (child < 0)
                return;
            if (!chownNoFollow(child, owner, group) && group != unchanged)
                chownNoFollow(child, owner, unchanged);
            close(child);
        });
    }
    return true;
}

bool VTFileManager::updateModificationAndAccessTimeOfItemAtURL(const Path& item, VTError* error) {
    if (!isFileURL(item)) {
        if (error)
            *error = VTInstallerErrors::invalidURL("Invalid URL for timestamp update");
        return false;
    }
    const int fd = open(item->c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        vtLog("Warning: Could not open %s for timestamp update", item->c_str());
        return true;
    }
    if (utimensat(fd, "", nullptr, AT_EMPTY_PATH) != 0 && utimensat(AT_FDCWD, item->c_str(), nullptr, AT_SYMLINK_NOFOLLOW) != 0)
        vtLog("Warning: Could not update timestamps for %s", item->c_str());
    close(fd);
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
    if (VTFileOperations::exchangeItems(*first, *second))
        return true;
    const int errorNumber = errno;
    if (error)
        *error = (errorNumber == ENOSYS || errorNumber == EINVAL) ? VTInstallerErrors::atomicSwapUnavailable()
                                                                   : VTInstallerErrors::atomicSwapFailed(errorNumber);
    return false;
}

bool VTFileManager::itemAtURLIsOnSameVolumeItemAsURL(const Path& first, const Path& second) {
    if (!first || !second)
        return false;
    const auto a = VTFileOperations::volumeIdentity(*first);
    const auto b = VTFileOperations::volumeIdentity(*second);
    return a && b && *a == *b;
}

bool VTFileManager::moveItemAtURL(const Path& source, const Path& destination, VTError* error) {
    return source && destination && VTFileOperations::moveItem(*source, *destination, error);
}

bool VTFileManager::removeItemAtURL(const Path& item, VTError* error) {
    return item && VTFileOperations::removeItem(*item, error);
}
