#include "updatehelpers/testsupport/TestArchives.h"

#include "updatehelpers/common/VTFileOperations.h"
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
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, item.content.c_str());
            break;
        }
        archive_entry_set_perm(entry, item.type == ArchiveEntry::Folder ? 0755 : item.mode);
        archive_write_header(writer, entry);
        if (item.type == ArchiveEntry::File && !item.content.empty())
            archive_write_data(writer, item.content.data(), item.content.size());
        archive_entry_free(entry);
    }
    archive_write_close(writer);
    archive_write_free(writer);
}

namespace {

void collect(const std::string& path, const std::string& name, std::vector<ArchiveEntry>* out) {
    struct stat st;
    lstat(path.c_str(), &st);
    if (S_ISLNK(st.st_mode)) {
        char target[4096] = {};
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
    collect(folder, VTFileOperations::lastPathComponent(folder), &entries);
    return entries;
}
