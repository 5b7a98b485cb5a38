#include "updatehelpers/common/VTFolder.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <climits>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

std::atomic<bool> useOpenat2{true};

std::vector<std::string> components(const std::string& relative) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t slash = relative.find('/', start);
        const std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty() && part != ".")
            parts.push_back(part);
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

int openat2Call(int dirFD, const std::string& path, int flags, mode_t mode, uint64_t resolve) {
    open_how how{};
    how.flags = uint64_t(flags);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) ? mode : 0;
    how.resolve = resolve;
    return int(syscall(SYS_openat2, dirFD, path.empty() ? "." : path.c_str(), &how, sizeof how));
}

// The walk for kernels without openat2: one component at a time, none of them a link.
int walkOpen(int dirFD, const std::vector<std::string>& parts, bool beneath, int flags, mode_t mode) {
    int current = dirFD;
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        if (beneath && parts[i] == "..") {
            if (current != dirFD)
                close(current);
            errno = EXDEV;
            return -1;
        }
        const int next = openat(current, parts[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        if (current != dirFD)
            close(current);
        if (next < 0) {
            errno = error;
            return -1;
        }
        current = next;
    }
    const std::string last = parts.empty() ? std::string(".") : parts.back();
    int fd = -1;
    if (beneath && last == "..")
        errno = EXDEV;
    else
        fd = openat(current, last.c_str(), flags, mode);
    const int error = errno;
    if (current != dirFD)
        close(current);
    errno = error;
    return fd;
}

bool openat2Missing(int fd) { return fd < 0 && (errno == ENOSYS || errno == E2BIG); }

// A folder that only root can change: root's, and writable by neither its group nor others.
bool onlyRootWrites(const struct stat& st) { return st.st_uid == 0 && !(st.st_mode & (S_IWGRP | S_IWOTH)); }

constexpr int kMaximumLinks = 40;

// Opens a folder named by a path from outside, one component at a time. A symbolic link is followed only when it
// is root's and every folder walked so far, the link's own included, is one only root can change: a link only root
// could have made, above any folder another user can write (a "/var/run" kind of link). From the first folder
// another user can write, at or below it, no link is followed (ELOOP); nor in /proc, where links are magic, nor on
// a relative path, whose folders above the working folder are not walked.
int walkFromOutside(const std::string& path) {
    const bool absolute = path.front() == '/';
    int current = openat(AT_FDCWD, absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (current < 0)
        return -1;
    bool trusted = absolute && fstat(current, &st) == 0 && onlyRootWrites(st);
    const auto parts = components(path);
    std::vector<std::string> pending(parts.rbegin(), parts.rend());  // the next component last
    int links = 0;
    auto fail = [&](int error, int other) {
        close(current);
        if (other >= 0)
            close(other);
        errno = error;
        return -1;
    };
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        const int next = openat(current, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 || fstat(next, &st) != 0)
            return fail(errno, next);
        if (S_ISLNK(st.st_mode)) {
            struct statfs volume;
            if (!trusted || st.st_uid != 0 || ++links > kMaximumLinks || fstatfs(next, &volume) != 0
                || volume.f_type == PROC_SUPER_MAGIC)
                return fail(ELOOP, next);
            char target[PATH_MAX];
            const ssize_t length = readlinkat(next, "", target, sizeof target);
            close(next);
            if (length <= 0 || size_t(length) >= sizeof target)
                return fail(ELOOP, -1);
            const std::string text(target, size_t(length));
            const auto more = components(text);
            pending.insert(pending.end(), more.rbegin(), more.rend());
            if (text.front() == '/') {
                const int root = openat(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                if (root < 0)
                    return fail(errno, -1);
                close(current);
                current = root;
                trusted = fstat(current, &st) == 0 && onlyRootWrites(st);
            }
            continue;
        }
        if (!S_ISDIR(st.st_mode))
            return fail(ENOTDIR, next);
        close(current);
        current = next;
        trusted = trusted && onlyRootWrites(st);
    }
    return current;
}

} // namespace

void VTFolder::useOpenat2ForTests(bool use) { useOpenat2 = use; }

std::optional<VTFolder> VTFolder::fromPath(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return std::nullopt;
    }
    int fd = -1;
    bool walked = !useOpenat2;
    if (!walked) {
        fd = openat2Call(AT_FDCWD, path, O_PATH | O_DIRECTORY | O_CLOEXEC, 0, RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS);
        // A link on the path: the walk decides whether it is one that only root could have made.
        walked = openat2Missing(fd) || (fd < 0 && errno == ELOOP);
    }
    if (walked)
        fd = walkFromOutside(path);
    if (fd < 0)
        return std::nullopt;
    return VTFolder(fd, path);
}

VTFolder VTFolder::adopt(int fd, std::string path) { return VTFolder(fd, std::move(path)); }

VTFolder::VTFolder(VTFolder&& other) noexcept { *this = std::move(other); }

VTFolder& VTFolder::operator=(VTFolder&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
        path_ = std::move(other.path_);
    }
    return *this;
}

VTFolder::~VTFolder() {
    if (fd_ >= 0)
        close(fd_);
}

std::string VTFolder::pathOf(const std::string& relative) const {
    if (relative.empty() || relative == ".")
        return path_;
    if (path_.empty() || path_.back() == '/')
        return path_ + relative;
    return path_ + "/" + relative;
}

std::optional<VTFolder> VTFolder::duplicate() const {
    const int copy = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        return std::nullopt;
    return VTFolder(copy, path_);
}

int VTFolder::openBeneath(const std::string& relative, int flags, mode_t mode) const {
    flags |= O_NOFOLLOW | O_CLOEXEC;
    if (!(flags & O_PATH))
        flags |= O_NONBLOCK;
    if (!relative.empty() && relative.front() == '/') {
        errno = EXDEV;
        return -1;
    }
    if (useOpenat2) {
        const int fd = openat2Call(fd_, relative, flags, mode, RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS);
        if (!openat2Missing(fd))
            return fd;
    }
    return walkOpen(fd_, components(relative), true, flags, mode);
}

std::optional<VTFolder> VTFolder::folder(const std::string& relative) const {
    const int fd = openBeneath(relative, O_PATH | O_DIRECTORY);
    if (fd < 0)
        return std::nullopt;
    return VTFolder(fd, pathOf(relative));
}

int VTFolder::openForReading(const std::string& relative, struct stat* st) const {
    // The item is examined through a handle first, so that a fifo or device is never even opened for reading.
    const int handle = openBeneath(relative, O_PATH);
    struct stat examined;
    if (handle < 0)
        return -1;
    if (fstat(handle, &examined) != 0 || !S_ISREG(examined.st_mode)) {
        close(handle);
        errno = S_ISLNK(examined.st_mode) ? ELOOP : EINVAL;
        return -1;
    }
    // Reopening through the handle's own entry in /proc opens the very file examined, whatever its name is by now.
    const std::string self = "/proc/self/fd/" + std::to_string(handle);
    int fd = ::open(self.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT)
        fd = openBeneath(relative, O_RDONLY);  // no /proc: opened again, not blocking, and compared below
    close(handle);
    struct stat own;
    struct stat* info = st ? st : &own;
    if (fd >= 0 && (fstat(fd, info) != 0 || !S_ISREG(info->st_mode) || VTFileIdentity::of(*info) != VTFileIdentity::of(examined))) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    if (fd >= 0)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

std::optional<struct stat> VTFolder::statBeneath(const std::string& relative) const {
    const auto parts = components(relative);
    struct stat st;
    if (parts.size() <= 1) {
        if (fstatat(fd_, parts.empty() ? "" : parts[0].c_str(), &st, AT_SYMLINK_NOFOLLOW | (parts.empty() ? AT_EMPTY_PATH : 0)) != 0)
            return std::nullopt;
        return st;
    }
    const size_t slash = relative.rfind('/');
    const auto parent = folder(relative.substr(0, slash));
    if (!parent)
        return std::nullopt;
    return parent->statBeneath(relative.substr(slash + 1));
}

std::optional<struct stat> VTFolder::statSelf() const { return statBeneath(std::string()); }

std::optional<VTVolumeIdentity> VTFolder::volumeIdentity() const { return vtVolumeIdentityOf(fd_); }

std::vector<std::string> VTFolder::names(int* errorNumber) const {
    int ignored = 0;
    return vtFolderNames(fd_, errorNumber ? errorNumber : &ignored);
}

bool vtChangeModeOfHandle(int handle, mode_t mode) {
    // The descriptor's own entry in /proc names exactly the item it holds.
    const std::string self = "/proc/self/fd/" + std::to_string(handle);
    return chmod(self.c_str(), mode) == 0;
}

std::optional<VTVolumeIdentity> vtVolumeIdentityOf(int fd) {
    struct statx sx;
    if (statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sx) != 0 || !(sx.stx_mask & STATX_MNT_ID))
        return std::nullopt;
    return VTVolumeIdentity{sx.stx_mnt_id, uint64_t(makedev(sx.stx_dev_major, sx.stx_dev_minor))};
}

std::vector<std::string> vtFolderNames(int folderFD, int* errorNumber) {
    std::vector<std::string> names;
    const int listable = openat(folderFD, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listable >= 0 ? fdopendir(listable) : nullptr;
    if (!dir) {
        *errorNumber = errno;
        if (listable >= 0)
            close(listable);
        return names;
    }
    errno = 0;
    while (dirent* entry = readdir(dir)) {
        if (strcmp(entry->d_name, ".") != 0 && strcmp(entry->d_name, "..") != 0)
            names.emplace_back(entry->d_name);
        errno = 0;
    }
    if (errno)
        *errorNumber = errno;
    closedir(dir);
    return names;
}
