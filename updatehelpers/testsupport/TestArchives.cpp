/*
 * Builds zip data for tests in two ways. writeZip lets libarchive lay out a list of entries, which
 * entriesOf can produce from a folder on disk. handZip writes the headers itself and returns three
 * separate parts, leaving the caller to join them and to put anything before, between or after
 * them.
 */
#include "updatehelpers/testsupport/TestArchives.h"

#include "updatehelpers/common/VTPathItems.h"
#include "updatehelpers/common/VTPathText.h"
#include "updatehelpers/testsupport/TempDir.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <dirent.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

void writeZip(const std::string& archivePath, const std::vector<ArchiveEntry>& entries) {
    archive* writer = archive_write_new();
    archive_write_set_format_zip(writer);
    if (archive_write_open_filename(writer, archivePath.c_str()) != ARCHIVE_OK)
        throw std::runtime_error("cannot write " + archivePath);
    for (const ArchiveEntry& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.path.c_str());
        switch (item.type) {
        case ArchiveEntry::File:
            archive_entry_set_filetype(entry, AE_IFREG);
            // The size goes into the entry before its header is written; the data follows
            // separately.
            archive_entry_set_size(entry, la_int64_t(item.content.size()));
            break;
        case ArchiveEntry::Folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            break;
        case ArchiveEntry::Link:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.content.c_str());
            break;
        case ArchiveEntry::HardLink:
            // A hard link is a regular-file entry that names its target, and it carries no data of
            // its own.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, item.content.c_str());
            break;
        }
        // Folders get 0755 whatever the item's mode says, so that they can be entered after
        // extraction.
        archive_entry_set_perm(entry, item.type == ArchiveEntry::Folder ? 0755 : item.mode);
        archive_write_header(writer, entry);
        // For both link types the content is the target, already stored in the entry, so only
        // files send data.
        if (item.type == ArchiveEntry::File && !item.content.empty())
            archive_write_data(writer, item.content.data(), item.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

namespace {

// Lists a folder before its children, so whoever unpacks in order has the parent first. The disk
// path and the archive name grow side by side through the recursion.
void collect(const std::string& path, const std::string& name, std::vector<ArchiveEntry>* out) {
    struct stat st;
    lstat(path.c_str(), &st);
    if (S_ISLNK(st.st_mode)) {
        char target[4096] = {};
        // readlink adds no terminator; the zeroed buffer with one byte held back supplies it.
        readlink(path.c_str(), target, sizeof target - 1);
        out->push_back({ArchiveEntry::Link, name, target, 0777});
        return;
    }
    if (S_ISREG(st.st_mode)) {
        out->push_back({ArchiveEntry::File, name, readFile(path), unsigned(st.st_mode & 0777)});
        return;
    }
    out->push_back({ArchiveEntry::Folder, name, "", 0755});
    for (const std::string& child : sortedEntries(path))
        collect(path + "/" + child, name + "/" + child, out);
}

} // namespace

std::vector<ArchiveEntry> entriesOf(const std::string& folder) {
    std::vector<ArchiveEntry> entries;
    collect(folder, VTPathText::lastPathComponent(folder), &entries);
    return entries;
}

namespace {

// Computes the zip checksum bit by bit. The mask 0 - (crc & 1) is all ones when the low bit is set
// and zero otherwise, which applies the polynomial without a branch. Empty data gives 0.
uint32_t crc32Of(const std::string& data) {
    uint32_t crc = 0xffffffffu;
    for (unsigned char c : data) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Zip numbers are stored low byte first: 0x0800 becomes 00 08, and put32 writes the low half
// before the high half.
void put16(std::string* out, uint32_t v) {
    out->push_back(char(v & 0xff));
    out->push_back(char((v >> 8) & 0xff));
}

void put32(std::string* out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

} // namespace

HandZip handZip(const std::vector<ArchiveEntry>& items, uint64_t base, uint64_t directoryAt, uint16_t commentLength) {
    HandZip zip;
    for (const ArchiveEntry& item : items) {
        const bool folder = item.type == ArchiveEntry::Folder;
        // A trailing slash is how zip names mark a folder; its content is ignored.
        const std::string name = folder ? item.path + "/" : item.path;
        const std::string data = folder ? std::string() : item.content;
        const uint32_t mode = item.type == ArchiveEntry::Link ? 0120777u : folder ? 040755u : (0100000u | item.mode);
        const uint32_t crc = crc32Of(data);
        // Must be taken before this entry is appended. A local header is 30 bytes plus name and
        // data, so with base 100 and a first file "a" holding "hi", the second entry starts at
        // 133.
        const uint64_t offset = base + zip.entries.size();
        std::string& local = zip.entries;
        put32(&local, 0x04034b50);
        put16(&local, 20);
        put16(&local, 0x0800);  // UTF-8 names
        put16(&local, 0);       // stored
        put32(&local, 0);
        put32(&local, crc);
        put32(&local, uint32_t(data.size()));
        put32(&local, uint32_t(data.size()));
        put16(&local, uint32_t(name.size()));
        put16(&local, 0);
        local += name + data;
        std::string& central = zip.directory;
        put32(&central, 0x02014b50);
        put16(&central, 0x031e);  // made on Unix
        put16(&central, 20);
        put16(&central, 0x0800);
        put16(&central, 0);
        put32(&central, 0);
        put32(&central, crc);
        put32(&central, uint32_t(data.size()));
        put32(&central, uint32_t(data.size()));
        put16(&central, uint32_t(name.size()));
        put16(&central, 0);
        put16(&central, 0);
        put16(&central, 0);
        put16(&central, 0);
        // The upper half holds the Unix mode, file type included, which is how a reader tells a
        // link from a file. Mode 0100644 becomes 0x81a40000.
        put32(&central, mode << 16);
        put32(&central, uint32_t(offset));
        central += name;
    }
    put32(&zip.end, 0x06054b50);
    put16(&zip.end, 0);
    put16(&zip.end, 0);
    put16(&zip.end, uint32_t(items.size()));
    put16(&zip.end, uint32_t(items.size()));
    put32(&zip.end, uint32_t(zip.directory.size()));
    // Written as given, not computed. When the directory directly follows the entries, the
    // matching value is base plus the size of the entries part.
    put32(&zip.end, uint32_t(directoryAt));
    put16(&zip.end, commentLength);
    return zip;
}
