#pragma once

#include "updatehelpers/common/VTError.h"
#include "updatehelpers/common/VTFolder.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Items named by a path given from outside (the command line, a test): each call pins the item's folder first
// (VTPinnedItem: no link anywhere on the path) and works from that descriptor.
namespace VTPathItems {

bool itemExists(const std::string& path);       // without following any link
bool isRealDirectory(const std::string& path);  // a directory, not a link to one
std::optional<VTVolumeIdentity> volumeIdentity(const std::string& path);
uint64_t countItemsBelow(const std::string& folder);
// A regular file for reading (VTFolder::openForReading); -1 with errno set.
int openForReading(const std::string& path, struct stat* st = nullptr);
bool removeItem(const std::string& path, VTError* error);
bool moveItem(const std::string& source, const std::string& destination, VTError* error);
bool replaceItem(const std::string& target, const std::string& replacement, VTError* error);
// Copies to a name where nothing is; a failed copy leaves nothing behind.
bool copyItem(const std::string& source, const std::string& destination, VTError* error,
              const std::function<void()>& perItem = nullptr);

} // namespace VTPathItems
