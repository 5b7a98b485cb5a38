#pragma once

#include "updatehelpers/common/VTFolder.h"
#include "updatehelpers/common/VTItemRef.h"

#include <optional>
#include <string>

// An item pinned by identity: the folder that holds it is opened once, with no symbolic link anywhere on its path,
// and the item's device and inode are recorded. Later operations name the item relative to that folder, so a
// folder renamed or replaced by a link meanwhile changes nothing, and an item replaced meanwhile is noticed.
class VTPinnedItem {
public:
    // Sets errno and answers none when the path ends in "." or "..", its folder cannot be opened that way, or the
    // item is missing.
    static std::optional<VTPinnedItem> pin(const std::string& path);
    // An item in a folder already held (the folder is duplicated).
    static std::optional<VTPinnedItem> pinIn(const VTFolder& folder, const std::string& name);

    int folderFD() const { return folder_.fd(); }
    const VTFolder& folder() const { return folder_; }
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    const VTFileIdentity& identity() const { return identity_; }
    bool isDirectory() const { return directory_; }
    bool stillSame() const;
    // The item itself as a folder, checked to be the pinned one (none otherwise, or when it is no folder).
    std::optional<VTFolder> openFolder() const;

    // The item itself, checked against its identity by every operation; and another name in its folder.
    VTItemRef ref() const;
    VTItemRef sibling(const std::string& name, const std::string& path) const;

private:
    VTPinnedItem(VTFolder folder) : folder_(std::move(folder)) {}
    VTFolder folder_;
    std::string name_;
    std::string path_;
    VTFileIdentity identity_;
    bool directory_ = false;
};

// True when the two items are the same file or one of them lies inside the other (found by walking up from each
// through its folders' parents, by identity, never by path text).
bool vtItemsOverlap(const VTPinnedItem& first, const VTPinnedItem& second);
