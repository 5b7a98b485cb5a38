#pragma once

#include "updatehelpers/common/VTError.h"

#include <optional>
#include <string>
#include <sys/types.h>

// Low-level touches of a freshly unpacked bundle. Items are absolute paths ("file URLs"), each pinned first (its
// folder opened with no link on its path); everything below it is reached from that descriptor, never through a
// link. Apart from invalid arguments, problems are warnings in the log and the operation still succeeds, since none
// of them may stop an update.
class VTFileManager {
public:
    using Path = std::optional<std::string>;

    bool releaseItemFromQuarantineAtRootURL(const Path& root, VTError* error);
    bool changeOwnerAndGroupOfItemAtRootURL(const Path& root, const Path& reference, VTError* error);
    bool changeOwnerOfItemAtURL(const Path& item, uid_t owner, gid_t group, VTError* error);
    bool updateModificationAndAccessTimeOfItemAtURL(const Path& item, VTError* error);
    bool swapItemAtURL(const Path& first, const Path& second, VTError* error);
    bool itemAtURLIsOnSameVolumeItemAsURL(const Path& first, const Path& second);
    bool moveItemAtURL(const Path& source, const Path& destination, VTError* error);
    bool removeItemAtURL(const Path& item, VTError* error);
    // The owner and group of an item already open (a file this process created), with the same fallback and
    // warnings as changeOwnerOfItemAtURL; never a walk, never a name.
    bool changeOwnerOfOpenItem(int fd, uid_t owner, gid_t group, const std::string& path);
};

// The download quarantine mark and the tags a desktop shows, as extended attributes.
inline constexpr const char* kVTQuarantineAttribute = "user.vantry.quarantine";
inline constexpr const char* kVTTagsAttribute = "user.xdg.tags";
