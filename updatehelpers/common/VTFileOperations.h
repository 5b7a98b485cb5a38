#pragma once

#include "updatehelpers/common/VTError.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// File operations both helpers share. None of them follows a symbolic link inside the items it walks.
namespace VTFileOperations {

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
// both are as they were.
bool replaceItem(const std::string& target, const std::string& replacement, VTError* error);

// Moves an item to a path where nothing is; across file systems it copies and then removes the source. A failed
// copy leaves no partial destination behind.
bool moveItem(const std::string& source, const std::string& destination, VTError* error);

// perItem, when given, is called once for every item below the source before it is copied.
bool copyItem(const std::string& source, const std::string& destination, VTError* error,
              const std::function<void()>& perItem = nullptr);

// Every file, folder and link below a folder, at any depth, hidden ones included (links are not followed).
uint64_t countItemsBelow(const std::string& folder);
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
