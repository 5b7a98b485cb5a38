/*
 * Moves, swaps, copies, counts and removes files and whole folder trees through
 * descriptor-relative system calls. The public operations taking an item reference first compare
 * device and inode with the expected identity, then act by rename or hand over to the recursive
 * copyAt and removeAt. The string overloads wrap a path as a reference without identity and take
 * the same route. Internal helpers report failure as an errno value through an int pointer, and
 * the public functions turn that into a VTError only when the caller passed one. A copy sets a
 * folder's metadata last, after its children are in place.
 */
#include "updatehelpers/common/VTFileOperations.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace VTFileOperations {

namespace {

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// The second path is left out when empty, as removeItem does. With "move", "/a", "/b" the text
// starts: Could not move "/a" to "/b", then a colon and the reason. ESTALE gets its own wording
// because stillTheItem uses it for an identity mismatch.
VTError operationError(const char* verb, const std::string& first, const std::string& second, int errorNumber) {
    std::string text = std::string("Could not ") + verb + " " + quoted(first);
    if (!second.empty())
        text += " to " + quoted(second);
    text += ": " + (errorNumber == ESTALE ? std::string("it is no longer the item it was taken for") : vtErrnoText(errorNumber));
    return vtPosixError(errorNumber, text);
}

// Owns the descriptor and closes it on every way out of the scope; a negative one is ignored. An
// instance must not be copied, since both copies would close the same number.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            close(fd);
    }
};

// Collects all names before returning, so callers can delete or create entries without disturbing
// a running readdir. *errorNumber is written only on failure, so callers start it at 0 and test it
// afterwards; names read before an error are still returned.
std::vector<std::string> directoryEntries(int dirFd, int* errorNumber) {
    std::vector<std::string> names;
    // closedir closes the descriptor given to fdopendir, so a duplicate is handed over and the
    // caller's own stays open.
    const int copy = dup(dirFd);
    if (copy < 0) {
        *errorNumber = errno;
        return names;
    }
    DIR* dir = fdopendir(copy);
    if (!dir) {
        *errorNumber = errno;
        close(copy);
        return names;
    }
    // A duplicate shares its read position with the original, so an earlier listing would
    // otherwise make this one start at the end.
    rewinddir(dir);
    // readdir returns null both at the end and on an error. Only errno tells them apart, so it is
    // cleared before each call.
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

// Removes depth first, each level working from its parent's open descriptor. It does not stop at
// the first failure: siblings are still tried, and *errorNumber ends up with the last error met.
bool removeAt(int dirFd, const char* name, int* errorNumber) {
    struct stat st;
    if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        *errorNumber = errno;
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        if (unlinkat(dirFd, name, 0) == 0)
            return true;
        *errorNumber = errno;
        return false;
    }
    // O_NOFOLLOW with O_DIRECTORY makes the open fail if the name was exchanged for a link after
    // the fstatat above, so the removal cannot wander into the link's target.
    const int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *errorNumber = errno;
        return false;
    }
    FdCloser closer{fd};
    // A folder we may not write into (a read-only folder from an archive) is ours to open up before emptying it.
    if ((st.st_mode & 0700) != 0700)
        fchmod(fd, (st.st_mode & 07777) | 0700);
    bool ok = true;
    int listError = 0;
    // The call stands before "&& ok" on purpose: the other way round, one failed child would
    // short-circuit the removal of all later ones.
    for (const std::string& child : directoryEntries(fd, &listError))
        ok = removeAt(fd, child.c_str(), errorNumber) && ok;
    if (listError) {
        *errorNumber = listError;
        ok = false;
    }
    // Skipped after a failed child: the folder is not empty then, and ENOTEMPTY would hide the
    // error that explains why.
    if (ok && unlinkat(dirFd, name, AT_REMOVEDIR) != 0) {
        *errorNumber = errno;
        ok = false;
    }
    return ok;
}

// Best effort: nothing here fails the copy. An attribute whose value does not fit the 4096-byte
// buffer is passed over, and a name list that does not fit gives a negative length, so the loop
// does not run.
void copyExtendedAttributes(int sourceFd, int destinationFd) {
    char names[4096];
    const ssize_t length = flistxattr(sourceFd, names, sizeof names);
    // Names come back to back, each ended by a zero byte. For "user.a" and "user.bc" the length is
    // 15: offset 0, then 0 + 6 + 1 = 7, then 7 + 7 + 1 = 15, which ends the loop.
    for (ssize_t offset = 0; length > 0 && offset < length; offset += ssize_t(strlen(names + offset)) + 1) {
        char value[4096];
        const ssize_t size = fgetxattr(sourceFd, names + offset, value, sizeof value);
        if (size >= 0)
            fsetxattr(destinationFd, names + offset, value, size_t(size), 0);
    }
}

// The order matters: changing the owner can clear the set-user-ID and set-group-ID bits, so the
// mode follows it. Only root may give files away, so otherwise the copy keeps the owner it was
// created with.
void copyMetadata(int fd, const struct stat& st) {
    if (geteuid() == 0)
        (void)!fchown(fd, st.st_uid, st.st_gid);
    fchmod(fd, st.st_mode & 07777);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(fd, times);
}

bool copyFileContents(int sourceFd, int destinationFd, int* errorNumber) {
    return copyFileData(sourceFd, destinationFd, UINT64_MAX, errorNumber);
}

// Recreates one item under a new name and recurses for folders. On failure it leaves what it has
// made so far; clearing that up is the caller's task.
bool copyAt(int sourceDirFd, const char* sourceName, int destinationDirFd, const char* destinationName,
            int* errorNumber, const std::function<void()>* perItem) {
    struct stat st;
    if (fstatat(sourceDirFd, sourceName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        *errorNumber = errno;
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        // For a link st_size is normally the target's length; 255 is used where the file system
        // reports 0. The extra byte is for the terminator, which readlinkat does not write: a
        // 10-character target gets 11 bytes, of which 10 are offered to the call.
        std::vector<char> target(size_t(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t length = readlinkat(sourceDirFd, sourceName, target.data(), target.size() - 1);
        if (length < 0) {
            *errorNumber = errno;
            return false;
        }
        target[size_t(length)] = '\0';
        if (symlinkat(target.data(), destinationDirFd, destinationName) != 0) {
            *errorNumber = errno;
            return false;
        }
        if (geteuid() == 0)
            (void)!fchownat(destinationDirFd, destinationName, st.st_uid, st.st_gid, AT_SYMLINK_NOFOLLOW);
        const timespec times[2] = {st.st_atim, st.st_mtim};
        utimensat(destinationDirFd, destinationName, times, AT_SYMLINK_NOFOLLOW);
        return true;
    }
    if (S_ISREG(st.st_mode)) {
        const int source = openat(sourceDirFd, sourceName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (source < 0) {
            *errorNumber = errno;
            return false;
        }
        FdCloser sourceCloser{source};
        // O_EXCL makes an existing name an error instead of overwriting it. Mode 0600 keeps the
        // content private until copyMetadata sets the final mode.
        const int destination =
            openat(destinationDirFd, destinationName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (destination < 0) {
            *errorNumber = errno;
            return false;
        }
        FdCloser destinationCloser{destination};
        if (!copyFileContents(source, destination, errorNumber))
            return false;
        // Attributes go before the mode, because setting a user attribute needs write permission,
        // which a read-only source mode would take away.
        copyExtendedAttributes(source, destination);
        copyMetadata(destination, st);
        return true;
    }
    if (S_ISDIR(st.st_mode)) {
        const int source = openat(sourceDirFd, sourceName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (source < 0) {
            *errorNumber = errno;
            return false;
        }
        FdCloser sourceCloser{source};
        // The folder starts with full owner access even if the source is read-only, since its
        // children still have to be created in it.
        if (mkdirat(destinationDirFd, destinationName, 0700) != 0) {
            *errorNumber = errno;
            return false;
        }
        const int destination =
            openat(destinationDirFd, destinationName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (destination < 0) {
            *errorNumber = errno;
            return false;
        }
        FdCloser destinationCloser{destination};
        int listError = 0;
        for (const std::string& child : directoryEntries(source, &listError)) {
            // Both tests are needed: moveItem passes a null pointer, while copyItem passes a
            // pointer to a function object that may be empty.
            if (perItem && *perItem)
                (*perItem)();
            if (!copyAt(source, child.c_str(), destination, child.c_str(), errorNumber, perItem))
                return false;
        }
        if (listError) {
            *errorNumber = listError;
            return false;
        }
        // Done only after the last child: creating entries updates the folder's modification time,
        // and a read-only mode would block them.
        copyExtendedAttributes(source, destination);
        copyMetadata(destination, st);
        return true;
    }
    // Devices, pipes and sockets have no place in an application bundle.
    *errorNumber = ENOTSUP;
    return false;
}

} // namespace

// Uses 16 random bytes, or a mix of clock, process id and index when getrandom does not deliver
// all of them.
std::string newUUIDString() {
    uint8_t bytes[16];
    if (getrandom(bytes, sizeof bytes, 0) != sizeof bytes) {
        timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        for (int i = 0; i < 16; ++i)
            bytes[i] = uint8_t((now.tv_nsec >> (i % 8)) ^ (getpid() >> (i % 4)) ^ i * 37);
    }
    // Marks the UUID as version 4 and the next line sets the standard variant: 0xAB in byte 6
    // becomes 0x4B, and 0xFF in byte 8 becomes 0xBF.
    bytes[6] = uint8_t((bytes[6] & 0x0f) | 0x40);
    bytes[8] = uint8_t((bytes[8] & 0x3f) | 0x80);
    char text[37];
    snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", bytes[0],
             bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9], bytes[10],
             bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
    return text;
}

// Trailing slashes are dropped first, so "/a/b/" gives "b". The root alone gives an empty string.
std::string lastPathComponent(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// "/a/b/" gives "/a", "/b" gives "/", and a bare "b" gives ".", so the result can always be joined
// with a name again. The root is its own parent.
std::string parentPath(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/')
        trimmed.pop_back();
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return trimmed.substr(0, slash);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string backupPathFor(const std::string& item) {
    const std::string name = lastPathComponent(item);
    const size_t dot = name.rfind('.');
    // A leading dot marks a hidden file, not an extension, and a trailing dot has nothing after
    // it. So ".profile" is all stem, while "archive.tar.gz" splits into "archive.tar" and ".gz".
    const bool hasExtension = dot != std::string::npos && dot > 0 && dot + 1 < name.size();
    const std::string stem = hasExtension ? name.substr(0, dot) : name;
    std::string backup = stem + " (backup " + newUUIDString().substr(0, 8) + ")";
    if (hasExtension)
        backup += name.substr(dot);
    return joinPath(parentPath(item), backup);
}

bool exchangeItems(const std::string& first, const std::string& second) {
    return renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE) == 0;
}

// Without an identity, stillTheItem accepts whatever is at the path. An absolute path makes the
// system calls ignore AT_FDCWD.
ItemRef itemAtPath(const std::string& path) { return ItemRef{AT_FDCWD, path, path, std::nullopt}; }

// On failure errno is left as fstatat set it, and stillTheItem reads it from there.
std::optional<FileIdentity> identityOf(int folderFD, const std::string& name) {
    struct stat st;
    if (fstatat(folderFD, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return FileIdentity{st.st_dev, st.st_ino};
}

namespace {

// ESTALE when the item is no longer the file it was taken for.
bool stillTheItem(const ItemRef& item, int* errorNumber) {
    if (!item.identity)
        return true;
    const auto now = identityOf(item.folderFD, item.name);
    if (now && *now == *item.identity)
        return true;
    *errorNumber = now ? ESTALE : errno;
    return false;
}

bool exchangeAt(const ItemRef& first, const ItemRef& second) {
    return renameat2(first.folderFD, first.name.c_str(), second.folderFD, second.name.c_str(), RENAME_EXCHANGE) == 0;
}

} // namespace

bool replaceItem(const ItemRef& target, const ItemRef& replacement, VTError* error) {
    int errorNumber = 0;
    // errorNumber stays 0 when the identity check passed and the exchange failed; in that case the
    // reason is in errno.
    if (!stillTheItem(target, &errorNumber) || !exchangeAt(target, replacement)) {
        if (!errorNumber)
            errorNumber = errno;
        if (error)
            *error = operationError("replace", target.path, replacement.path, errorNumber);
        return false;
    }
    // After the exchange the old item bears the replacement's folder and name, so this reference
    // pairs that place with the target's identity.
    ItemRef old = replacement;
    old.identity = target.identity;
    // The target's name could have been given to another file between the first check and the
    // exchange. Looking again at what was really moved aside keeps a stranger's file from being
    // deleted; the second exchange puts it back.
    if (!stillTheItem(old, &errorNumber)) {
        exchangeAt(target, replacement);
        if (error)
            *error = operationError("replace", target.path, replacement.path, errorNumber);
        return false;
    }
    // The old item now sits where the replacement was; what cannot be removed of it stays there.
    removeItem(old, nullptr);
    return true;
}

bool replaceItem(const std::string& target, const std::string& replacement, VTError* error) {
    return replaceItem(itemAtPath(target), itemAtPath(replacement), error);
}

bool moveItem(const ItemRef& source, const ItemRef& destination, VTError* error) {
    int errorNumber = 0;
    if (!stillTheItem(source, &errorNumber)) {
        if (error)
            *error = operationError("move", source.path, destination.path, errorNumber);
        return false;
    }
    const char* from = source.name.c_str();
    const char* to = destination.name.c_str();
    // RENAME_NOREPLACE lets the kernel test for an existing destination and rename in a single
    // step.
    if (renameat2(source.folderFD, from, destination.folderFD, to, RENAME_NOREPLACE) == 0)
        return true;
    struct stat st;
    if (errno == EINVAL && fstatat(destination.folderFD, to, &st, AT_SYMLINK_NOFOLLOW) != 0
        && renameat(source.folderFD, from, destination.folderFD, to) == 0)
        return true;  // a file system without the no-replace flag
    // errno may come from either rename above. Only EXDEV, meaning two different mounts, leads on
    // to copying; anything else ends the move with nothing changed.
    if (errno != EXDEV) {
        if (error)
            *error = operationError("move", source.path, destination.path, errno);
        return false;
    }
    if (!copyAt(source.folderFD, from, destination.folderFD, to, &errorNumber, nullptr)) {
        int ignored = 0;
        removeAt(destination.folderFD, to, &ignored);
        if (error)
            *error = operationError("move", source.path, destination.path, errorNumber);
        return false;
    }
    removeAt(source.folderFD, from, &errorNumber);
    return true;
}

bool moveItem(const std::string& source, const std::string& destination, VTError* error) {
    return moveItem(itemAtPath(source), itemAtPath(destination), error);
}

// Tries copy_file_range first and falls back to reads and writes. With a limit of 10 it asks for
// 11 bytes: a 10-byte file ends normally, an 11-byte file gives EFBIG. UINT64_MAX means no limit
// and is handled apart, because adding 1 to it would wrap to 0 and the copy would end at once. On
// failure the destination may hold part of the data.
bool copyFileData(int sourceFd, int destinationFd, uint64_t limit, int* errorNumber) {
    // Passed by address, this advances with each copied chunk while the source's own position
    // stays put. The destination uses its own position, so the fallback loop carries on exactly
    // where copy_file_range stopped.
    off_t in = 0;
    uint64_t copied = 0;
    for (;;) {
        // One byte beyond the limit is asked for, so that a file over it is noticed.
        const uint64_t room = limit == UINT64_MAX ? uint64_t(1) << 30 : std::min<uint64_t>(limit - copied + 1, 1u << 30);
        const ssize_t got = copy_file_range(sourceFd, &in, destinationFd, nullptr, size_t(room), 0);
        if (got == 0)
            return true;
        if (got > 0) {
            copied += uint64_t(got);
            if (copied > limit) {
                *errorNumber = EFBIG;
                return false;
            }
            continue;
        }
        if (errno == EINTR)
            continue;
        // These four say that the kernel or the file systems cannot do this kind of copy; any
        // other error is a real failure that plain reads would not cure.
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP) {
            *errorNumber = errno;
            return false;
        }
        break;  // plain reads and writes from here on
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = pread(sourceFd, buffer, sizeof buffer, in);
        if (got == 0)
            return true;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            *errorNumber = errno;
            return false;
        }
        in += got;
        copied += uint64_t(got);
        if (copied > limit) {
            *errorNumber = EFBIG;
            return false;
        }
        // write may take fewer bytes than offered, so it repeats from where it stopped until the
        // whole chunk is out.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = write(destinationFd, buffer + done, size_t(got - done));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                *errorNumber = errno;
                return false;
            }
            done += put;
        }
    }
}

// Answers 0 for a folder that cannot be opened, and for a link. A folder holding a file and a
// subfolder with one file counts 3, which is also how often copyItem would call perItem for it.
uint64_t countItemsBelow(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return 0;
    FdCloser closer{fd};
    int ignored = 0;
    uint64_t count = 0;
    for (const std::string& name : directoryEntries(fd, &ignored)) {
        ++count;
        struct stat st;
        if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
            count += countItemsBelow(joinPath(folder, name));
    }
    return count;
}

bool copyItem(const std::string& source, const std::string& destination, VTError* error,
              const std::function<void()>& perItem) {
    int errorNumber = 0;
    // Must come before copying: the clean-up after a failed copy removes whatever is at the
    // destination, which would otherwise include an item that was there beforehand.
    if (itemExists(destination)) {
        errorNumber = EEXIST;
    } else {
        if (copyAt(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), &errorNumber, &perItem))
            return true;
        int ignored = 0;
        removeAt(AT_FDCWD, destination.c_str(), &ignored);
    }
    if (error)
        *error = operationError("copy", source, destination, errorNumber);
    return false;
}

bool removeItem(const ItemRef& item, VTError* error) {
    int errorNumber = 0;
    if (stillTheItem(item, &errorNumber) && removeAt(item.folderFD, item.name.c_str(), &errorNumber))
        return true;
    if (error)
        *error = operationError("remove", item.path, std::string(), errorNumber);
    return false;
}

bool removeItem(const std::string& path, VTError* error) { return removeItem(itemAtPath(path), error); }

// A link whose target is gone still counts as existing. Any lstat failure, a folder that may not
// be searched included, answers false.
bool itemExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool isRealDirectory(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<VolumeIdentity> volumeIdentity(const std::string& path) {
    struct statx sx;
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_MNT_ID, &sx) != 0)
        return std::nullopt;
    // statx can succeed without supplying the mount id, so the returned mask has to be checked
    // before the field is used. The id tells apart two mounts of one device, between which a
    // rename fails although the device number is the same.
    if (!(sx.stx_mask & STATX_MNT_ID))
        return std::nullopt;
    return VolumeIdentity{sx.stx_mnt_id, uint64_t(makedev(sx.stx_dev_major, sx.stx_dev_minor))};
}

} // namespace VTFileOperations
