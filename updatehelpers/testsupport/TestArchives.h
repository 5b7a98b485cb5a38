#pragma once

#include <cstdint>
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

// The parts of a zip archive of stored entries written by hand, for archives no library would write: local entries
// (at base, the offset they will have in the file) first, then the central directory, then the end record whose
// comment length is given (it need not match what follows).
struct HandZip {
    std::string entries;    // local headers with their data
    std::string directory;  // the central directory
    std::string end;        // the end record (22 bytes)
};
HandZip handZip(const std::vector<ArchiveEntry>& items, uint64_t base, uint64_t directoryAt, uint16_t commentLength);
