#pragma once

#include <string>
#include <vector>

// Archives written entry by entry, for well-formed and hostile fixtures alike.
struct ArchiveEntry {
    enum Type { File, Folder, Link, HardLink } type = File;
    std::string path;
    std::string content;  // file contents, or the link target
    unsigned mode = 0644;
};

void writeZip(const std::string& archivePath, const std::vector<ArchiveEntry>& entries);
// Every item of a folder on disk, named relative to the folder's parent (so "<Name>.app/...").
std::vector<ArchiveEntry> entriesOf(const std::string& folder);
