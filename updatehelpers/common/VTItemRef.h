#pragma once

#include "updatehelpers/common/VTFolder.h"

#include <optional>
#include <string>

// An item named relative to a folder held open, with the path shown in messages and, when known, the file it must
// still be: an operation refuses an item that is no longer that file (ESTALE).
struct VTItemRef {
    int folderFD;
    std::string name;  // one component
    std::string path;
    std::optional<VTFileIdentity> identity;
};

// The item's identity now, without following a link.
std::optional<VTFileIdentity> vtIdentityAt(int folderFD, const std::string& name);
// Whether the item is still the file it was taken for; sets *errorNumber (ESTALE, or why it cannot be read).
bool vtStillTheItem(const VTItemRef& item, int* errorNumber);
