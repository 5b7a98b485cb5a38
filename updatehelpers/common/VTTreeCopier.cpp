/*
 * Copies a file, a link or a whole folder by recursion, resolving each name against an open folder
 * descriptor. copyAt examines the source item, creates the destination with narrow permissions,
 * fills it, and sets the final mode and times last. Regular files and folders are opened through
 * openExamined, which ties the descriptor to the item that was examined. A reported failure
 * travels up as false with its number in *errorNumber and ends the copy at once.
 */
#include "updatehelpers/common/VTTreeCopier.h"

#include "updatehelpers/common/VTFileData.h"
#include "updatehelpers/common/VTFolder.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace {

// Closes the descriptor on every way out of a block, which copyAt needs because of its many early
// returns.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0)
            close(fd);
    }
};

// Best effort: an attribute that can't be read or set is passed over without an error. The names
// lie back to back, each with its terminating zero, so for user.a and user.bc the length is 15 and
// the offsets are 0 and 7.
void copyExtendedAttributes(int sourceFd, int destinationFd) {
    char names[4096];
    const ssize_t length = flistxattr(sourceFd, names, sizeof names);
    for (ssize_t offset = 0; length > 0 && offset < length; offset += ssize_t(strlen(names + offset)) + 1) {
        char value[4096];
        const ssize_t size = fgetxattr(sourceFd, names + offset, value, sizeof value);
        if (size >= 0)
            fsetxattr(destinationFd, names + offset, value, size_t(size), 0);
    }
}

void copyMetadata(int fd, const struct stat& st) {
    // The owner comes before the mode, because changing the owner can clear the set-user-ID and
    // set-group-ID bits, which fchmod then puts back.
    if (geteuid() == 0)
        (void)!fchown(fd, st.st_uid, st.st_gid);
    fchmod(fd, st.st_mode & 07777);
    const timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(fd, times);
}

// The source item opened as the very file examined (a regular file or a folder), never blocking on it.
int openExamined(int folderFD, const char* name, int flags, const struct stat& examined, int* errorNumber) {
    // O_NOFOLLOW refuses a link that has taken the name since the examination, and O_NONBLOCK
    // keeps the open from hanging on a pipe that has.
    const int fd = openat(folderFD, name, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || VTFileIdentity::of(st) != VTFileIdentity::of(examined)) {
        *errorNumber = fd < 0 ? errno : ESTALE;
        if (fd >= 0)
            close(fd);
        return -1;
    }
    // Now known to be the examined file or folder, so reads may block in the ordinary way again.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool copyAt(int sourceDirFd, const char* sourceName, int destinationDirFd, const char* destinationName,
            int* errorNumber, const std::function<void()>& perItem) {
    struct stat st;
    if (fstatat(sourceDirFd, sourceName, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        *errorNumber = errno;
        return false;
    }
    if (S_ISLNK(st.st_mode)) {
        // A link's size is the length of its target, and readlinkat writes no terminating zero,
        // hence the extra byte: an 11-byte target gets a 12-byte buffer. Some file systems report
        // size 0, for which 255 is assumed.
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
        // Linux doesn't use a link's own permission bits, so owner and times are all that is set
        // on it.
        const timespec times[2] = {st.st_atim, st.st_mtim};
        utimensat(destinationDirFd, destinationName, times, AT_SYMLINK_NOFOLLOW);
        return true;
    }
    if (S_ISREG(st.st_mode)) {
        const int source = openExamined(sourceDirFd, sourceName, O_RDONLY, st, errorNumber);
        if (source < 0)
            return false;
        FdCloser sourceCloser{source};
        // O_EXCL fails with EEXIST when the name is taken, and mode 0600 keeps others out until
        // copyMetadata sets the real mode.
        const int destination =
            openat(destinationDirFd, destinationName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (destination < 0) {
            *errorNumber = errno;
            return false;
        }
        FdCloser destinationCloser{destination};
        if (!vtCopyFileData(source, destination, UINT64_MAX, errorNumber))
            return false;
        copyExtendedAttributes(source, destination);
        // After the data, since writing would change the modification time again.
        copyMetadata(destination, st);
        return true;
    }
    if (S_ISDIR(st.st_mode)) {
        const int source = openExamined(sourceDirFd, sourceName, O_RDONLY | O_DIRECTORY, st, errorNumber);
        if (source < 0)
            return false;
        FdCloser sourceCloser{source};
        // 0700 lets the folder be filled even when the source is read-only; its own mode follows
        // at the end.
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
        // Held locked while it fills, so that a clean-up of what killed runs left never takes it for one of those.
        if (flock(destination, LOCK_EX | LOCK_NB) != 0) {
            *errorNumber = errno;
            return false;
        }
        int listError = 0;
        // Each level of depth keeps two descriptors open, source and destination, until its
        // children are done. Names read before a listing error are still copied, and the copy then
        // fails with that error.
        for (const std::string& child : vtFolderNames(source, &listError)) {
            if (perItem)
                perItem();
            if (!copyAt(source, child.c_str(), destination, child.c_str(), errorNumber, perItem))
                return false;
        }
        if (listError) {
            *errorNumber = listError;
            return false;
        }
        copyExtendedAttributes(source, destination);
        // Must follow the children: creating them changes the folder's modification time, and a
        // read-only mode could prevent it.
        copyMetadata(destination, st);
        return true;
    }
    // Devices, pipes and sockets have no place in an application bundle.
    *errorNumber = ENOTSUP;
    return false;
}

} // namespace

bool vtCopyTree(int sourceFolderFD, const std::string& sourceName, int destinationFolderFD,
                const std::string& destinationName, int* errorNumber, const std::function<void()>& perItem) {
    return copyAt(sourceFolderFD, sourceName.c_str(), destinationFolderFD, destinationName.c_str(), errorNumber, perItem);
}
