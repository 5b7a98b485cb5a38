#pragma once

#include "updatehelpers/common/VTError.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

// File operations both helpers share. None of them follows a symbolic link inside the items it walks.
namespace VTFileOperations {

// Which file an item is, whatever its name.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// An item named relative to a folder held open (AT_FDCWD: the working folder), with the path shown in messages
// and, when known, the file it must still be: an operation refuses an item that is no longer that file.
struct ItemRef {
    int folderFD;
    std::string name;
    std::string path;
    std::optional<FileIdentity> identity;
};
ItemRef itemAtPath(const std::string& path);
std::optional<FileIdentity> identityOf(int folderFD, const std::string& name);  // without following a link

// A new random UUID in upper case with hyphens.
std::string newUUIDString();

std::string lastPathComponent(const std::string& path);
std::string parentPath(const std::string& path);
std::string joinPath(const std::string& folder, const std::string& name);

// "<name> (backup XXXXXXXX).<extension>" beside the item: Example.app -> Example (backup 1A2B3C4D).app.
std::string backupPathFor(const std::string& item);

// Exchanges two items in one step (both must exist on the same file system). Sets errno on failure.
bool exchangeItems(const std::string& first, const std::string& second);

// Puts the item at replacement in place of the item at target in one step and removes the old item; on failure
// both are as they were. With identities, the target must be its file before the exchange, and what the exchange
// put where the replacement was must be that file too before it is removed (else the exchange is undone).
bool replaceItem(const ItemRef& target, const ItemRef& replacement, VTError* error);
bool replaceItem(const std::string& target, const std::string& replacement, VTError* error);

// Moves an item to a name where nothing is; across file systems it copies and then removes the source. A failed
// copy leaves no partial destination behind.
bool moveItem(const ItemRef& source, const ItemRef& destination, VTError* error);
bool moveItem(const std::string& source, const std::string& destination, VTError* error);

// perItem, when given, is called once for every item below the source before it is copied.
bool copyItem(const std::string& source, const std::string& destination, VTError* error,
              const std::function<void()>& perItem = nullptr);

// Copies an open file's bytes from its start into another open file; fails with EFBIG once more than limit bytes
// came. Sets *errorNumber on failure.
bool copyFileData(int sourceFd, int destinationFd, uint64_t limit, int* errorNumber);

// Every file, folder and link below a folder, at any depth, hidden ones included (links are not followed).
uint64_t countItemsBelow(const std::string& folder);
bool removeItem(const ItemRef& item, VTError* error);
bool removeItem(const std::string& path, VTError* error);

bool itemExists(const std::string& path);       // without following a final link
bool isRealDirectory(const std::string& path);  // a directory, not a link to one

// Identity of the mount an item lies on (mount id and device); none when it cannot be read.
struct VolumeIdentity {
    uint64_t mountID = 0;
    uint64_t device = 0;
    bool operator==(const VolumeIdentity&) const = default;
};
std::optional<VolumeIdentity> volumeIdentity(const std::string& path);

} // namespace VTFileOperations
