#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

// How the helpers reach files: see updatehelpers/FILE-ACCESS.md. A path given from outside enters once, through
// open(), with no symbolic link anywhere on it; everything at or below that folder is reached from its descriptor.

// Which file an item is, whatever its name.
struct VTFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const VTFileIdentity&) const = default;
    static VTFileIdentity of(const struct stat& st) { return {st.st_dev, st.st_ino}; }
};

// Identity of the mount an item lies on (mount id and device).
struct VTVolumeIdentity {
    uint64_t mountID = 0;
    uint64_t device = 0;
    bool operator==(const VTVolumeIdentity&) const = default;
};

// A folder held open (O_PATH). Moving or replacing the folder's name afterwards changes nothing about which folder
// this is.
class VTFolder {
public:
    // The one entry from a path: every component must be a real folder, no link anywhere. Sets errno on failure.
    static std::optional<VTFolder> fromPath(const std::string& path);
    // Takes over a descriptor of a folder (closed with the object).
    static VTFolder adopt(int fd, std::string path);

    VTFolder(VTFolder&& other) noexcept;
    VTFolder& operator=(VTFolder&& other) noexcept;
    ~VTFolder();
    VTFolder(const VTFolder&) = delete;
    VTFolder& operator=(const VTFolder&) = delete;

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }  // for messages only
    std::string pathOf(const std::string& relative) const;
    std::optional<VTFolder> duplicate() const;

    // A folder beneath this one ("a/b"), reached without any link, "..", or magic link.
    std::optional<VTFolder> folder(const std::string& relative) const;
    // Opens an item beneath this one the same way; O_NOFOLLOW and O_NONBLOCK are always added (a fifo never blocks
    // the opener), and O_CLOEXEC. Answers -1 with errno set.
    int openBeneath(const std::string& relative, int flags, mode_t mode = 0) const;
    // A regular file beneath this one, for reading: opened as above, checked regular by fstat, then made blocking.
    // A fifo, device, socket or link gives -1 with errno EINVAL (or ELOOP for a link).
    int openForReading(const std::string& relative, struct stat* st = nullptr) const;

    // The item itself without following a link (fstatat beneath, AT_SYMLINK_NOFOLLOW).
    std::optional<struct stat> statBeneath(const std::string& relative) const;
    std::optional<struct stat> statSelf() const;
    std::optional<VTVolumeIdentity> volumeIdentity() const;
    // Names in the folder, "." and ".." left out, in the file system's order.
    std::vector<std::string> names(int* errorNumber = nullptr) const;

    // Tests run every use of this class both ways: with openat2 and with the walk kept for kernels without it.
    static void useOpenat2ForTests(bool use);

private:
    VTFolder(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    int fd_ = -1;
    std::string path_;
};

// Sets the mode of the item an O_PATH descriptor holds (which fchmod cannot do), whatever its name is by now.
bool vtChangeModeOfHandle(int handle, mode_t mode);
// The volume an open item lies on; none when it cannot be read.
std::optional<VTVolumeIdentity> vtVolumeIdentityOf(int fd);
// The entries of an open folder (any descriptor, O_PATH too), "." and ".." left out.
std::vector<std::string> vtFolderNames(int folderFD, int* errorNumber);
