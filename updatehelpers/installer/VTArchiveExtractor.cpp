#include "updatehelpers/installer/VTArchiveExtractor.h"

#include "updatehelpers/common/VTFileOperations.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

constexpr int kSecureFlags = ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS
                             | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_TIME;

std::string archiveError(archive* a, const std::string& fallback) {
    const char* text = archive_error_string(a);
    return text ? text : fallback;
}

bool allowedType(archive_entry* entry) {
    const mode_t type = archive_entry_filetype(entry);
    return type == AE_IFREG || type == AE_IFDIR || type == AE_IFLNK;
}

VTExtractionResult copyEntries(archive* reader, archive* writer) {
    for (;;) {
        archive_entry* entry = nullptr;
        const int header = archive_read_next_header(reader, &entry);
        if (header == ARCHIVE_EOF)
            return {true, {}};
        if (header != ARCHIVE_OK)
            return {false, archiveError(reader, "unreadable entry")};
        const std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
        if (name == "." || name == "./")
            continue;
        if (!allowedType(entry) && !archive_entry_hardlink(entry))
            return {false, "refused special file " + name};
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        if (archive_write_header(writer, entry) != ARCHIVE_OK)
            return {false, archiveError(writer, "refused entry " + name)};
        if (archive_entry_size(entry) > 0) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            for (;;) {
                const int read = archive_read_data_block(reader, &block, &size, &offset);
                if (read == ARCHIVE_EOF)
                    break;
                if (read != ARCHIVE_OK)
                    return {false, archiveError(reader, "unreadable data of " + name)};
                if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK)
                    return {false, archiveError(writer, "cannot write " + name)};
            }
        }
        if (archive_write_finish_entry(writer) != ARCHIVE_OK)
            return {false, archiveError(writer, "cannot finish " + name)};
    }
}

VTExtractionResult extractHere(const std::string& archivePath, VTArchiveKind kind) {
    ArchivePtr reader(archive_read_new(), archive_read_free);
    if (kind == VTArchiveKind::Zip)
        archive_read_support_format_zip(reader.get());
    else
        archive_read_support_format_iso9660(reader.get());
    archive_read_support_filter_none(reader.get());
    if (archive_read_open_filename(reader.get(), archivePath.c_str(), 1 << 16) != ARCHIVE_OK)
        return {false, archiveError(reader.get(), "cannot open archive")};
    ArchivePtr writer(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(writer.get(), kSecureFlags);
    VTExtractionResult result = copyEntries(reader.get(), writer.get());
    if (archive_write_close(writer.get()) != ARCHIVE_OK && result.succeeded)
        result = {false, archiveError(writer.get(), "cannot finish extraction")};
    return result;
}

} // namespace

VTExtractionResult vtExtractArchive(const std::string& archivePath, const std::string& folder, VTArchiveKind kind) {
    // libarchive's secure flags work on paths relative to the working folder; a thread of our own with its own
    // file-system context changes into the target folder without moving the rest of the process.
    VTExtractionResult result{false, "extraction did not run"};
    std::thread worker([&] {
        if (unshare(CLONE_FS) != 0) {
            result = {false, "cannot separate the working folder"};
            return;
        }
        const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || fchdir(fd) != 0) {
            if (fd >= 0)
                close(fd);
            result = {false, "cannot enter " + folder};
            return;
        }
        close(fd);
        result = extractHere(archivePath, kind);
    });
    worker.join();
    return result;
}

VTAttachResult vtAttachDiskImage(const std::string& imagePath, const std::string& mountPoint) {
    if (mkdir(mountPoint.c_str(), 0700) != 0)
        return {1, "cannot create mount point " + mountPoint + ": " + vtErrnoText(errno)};
    const VTExtractionResult extraction = vtExtractArchive(imagePath, mountPoint, VTArchiveKind::DiskImage);
    if (!extraction.succeeded) {
        VTFileOperations::removeItem(mountPoint, nullptr);
        return {1, "attach failed: " + extraction.message};
    }
    chmod(mountPoint.c_str(), 0500);
    return {0, {}};
}

void vtDetachDiskImage(const std::string& mountPoint) {
    chmod(mountPoint.c_str(), 0700);
    VTFileOperations::removeItem(mountPoint, nullptr);
}
