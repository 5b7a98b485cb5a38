/*
 * Unpacks a zip archive or an ISO 9660 image into a folder held open, reading the archive by
 * descriptor. A zip is gone through three times: the inspection, a dry run over libarchive's own
 * listing, and the copy; the last two compare each entry with the inspected list, sorted by local
 * header offset. The copy loop applies the limits, stops at the first problem and leaves in the
 * folder what it has already written. Attaching an image uses the same extraction and removes the
 * mount folder when it fails; detaching makes that folder writable again before removing it.
 */
#include "updatehelpers/installer/VTArchiveExtractor.h"

#include "updatehelpers/common/VTPinnedItem.h"
#include "updatehelpers/common/VTTreeRemover.h"
#include "updatehelpers/installer/VTZipInspection.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <vector>

#include <archive.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <memory>
#include <sched.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using ArchivePtr = std::unique_ptr<archive, int (*)(archive*)>;

// Ownership and exact permissions are not asked for, so what is unpacked belongs to the running
// user and the umask applies to its modes.
constexpr int kSecureFlags = ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS
                             | ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_TIME;

std::string archiveError(archive* a, const std::string& fallback) {
    // libarchive gives null when it recorded no text, and a std::string must not be built from
    // null.
    const char* text = archive_error_string(a);
    return text ? text : fallback;
}

bool allowedType(archive_entry* entry) {
    const mode_t type = archive_entry_filetype(entry);
    return type == AE_IFREG || type == AE_IFDIR || type == AE_IFLNK;
}

// Counts the non-empty components, so leading, doubled and trailing slashes add nothing: "/a//b/"
// has depth 2. A "." or ".." counts like any other component.
uint32_t depthOf(const std::string& path) {
    uint32_t depth = 0;
    bool inComponent = false;
    for (char c : path) {
        if (c == '/') {
            inComponent = false;
        } else if (!inComponent) {
            inComponent = true;
            ++depth;
        }
    }
    return depth;
}

// What the limits allow of an entry's name; empty when they allow it.
std::string nameProblem(const std::string& name, const VTArchiveLimits& limits) {
    // The length is in bytes, not characters, and a name of exactly the limit passes. The message
    // quotes only the first 64 bytes, so a huge name cannot flood it.
    if (name.size() > limits.pathLength)
        return "path longer than " + std::to_string(limits.pathLength) + " bytes: " + name.substr(0, 64) + "...";
    if (depthOf(name) > limits.pathDepth)
        return "path deeper than " + std::to_string(limits.pathDepth) + " levels: " + name.substr(0, 64) + "...";
    return {};
}

std::string pathnameOf(archive_entry* entry) {
    // The UTF-8 form is null when the stored name cannot be converted; the raw bytes are the next
    // choice, and an entry without a name gives an empty string.
    const char* name = archive_entry_pathname_utf8(entry);
    if (!name)
        name = archive_entry_pathname(entry);
    return name ? name : "";
}

// A name flagged UTF-8 composed (NFC), as libarchive hands it out; none when it is no valid UTF-8.
std::optional<std::string> composed(const std::string& name) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    std::string back;
    text.toUTF8String(back);
    if (back != name)
        return std::nullopt;  // not UTF-8: replacement characters came in
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // One status serves the lookup and the normalising, so the check below covers both, and the
    // normalizer is not touched when its lookup failed. As an example, "e" followed by U+0301
    // comes out as the single U+00E9.
    const icu::UnicodeString normal = U_SUCCESS(status) ? nfc->normalize(text, status) : icu::UnicodeString();
    if (U_FAILURE(status))
        return std::nullopt;
    std::string out;
    normal.toUTF8String(out);
    return out;
}

// Whether libarchive's entry is the inspected one: entries come in the order of their local headers, with the name
// read from the same bytes, and with a method the inspection accepted (libarchive names it in the format).
std::string differenceFrom(archive* reader, archive_entry* entry, const VTZipEntry& inspected) {
    const std::string read = pathnameOf(entry);
    // A name stored decomposed matches through its composed form, but only when the entry is
    // flagged UTF-8. When composed() gives nothing, the comparison is false and only the exact
    // bytes can match.
    const bool sameName = read == inspected.name || (inspected.utf8 && composed(inspected.name) == read);
    // libarchive renews this text with each header, as in "ZIP 2.0 (deflation)", so it has to be
    // asked for while this entry is the current one. A missing text leaves the method empty, which
    // is not accepted.
    const char* format = archive_format_name(reader);
    const std::string method = format ? format : "";
    const bool accepted = method.ends_with("(uncompressed)") || method.ends_with("(deflation)");
    // Folders and links pass without a size comparison, as does a file whose size libarchive does
    // not know; the copy loop still counts the bytes it writes.
    const bool sameSize = archive_entry_filetype(entry) != AE_IFREG || !archive_entry_size_is_set(entry)
                          || uint64_t(archive_entry_size(entry)) == inspected.uncompressedSize;
    if (sameName && accepted && sameSize)
        return {};
    return "entry " + read + " is not the one inspected";
}

// `listed` is null for a disk image, which has no inspected list; the checks against the list are
// then skipped and the limits alone apply.
VTExtractionResult copyEntries(archive* reader, archive* writer, const VTArchiveLimits& limits,
                               const std::vector<VTZipEntry>* listed) {
    // Serves both as the index into `listed` and as the count held against the limit, so it must
    // grow by exactly one in each pass, also for the skipped root entry.
    uint64_t entries = 0;
    uint64_t unpacked = 0;
    const std::string tooLarge = "more than " + std::to_string(limits.unpackedBytes) + " bytes when unpacked";
    for (;;) {
        archive_entry* entry = nullptr;
        const int header = archive_read_next_header(reader, &entry);
        if (header == ARCHIVE_EOF)
            return {true, {}};
        if (header != ARCHIVE_OK)
            return {false, archiveError(reader, "unreadable entry")};
        if (listed) {
            if (entries >= listed->size())
                return {false, "entry " + pathnameOf(entry) + " is not the one listed before unpacking"};
            if (const std::string problem = differenceFrom(reader, entry, (*listed)[entries]); !problem.empty())
                return {false, problem};
            // Written under the name stored, the one the inspection saw and the bundle's seal lists, not under
            // libarchive's composed form of it.
            archive_entry_copy_pathname(entry, (*listed)[entries].name.c_str());
        }
        // Read after the renaming above, so that the limits and the messages see the very name the
        // writer will use.
        const std::string name = archive_entry_pathname(entry) ? archive_entry_pathname(entry) : "";
        // The archive's root stands for the folder we already hold; skipping it leaves that
        // folder's mode and times alone.
        if (name == "." || name == "./") {
            ++entries;
            continue;
        }
        if (++entries > limits.entries)
            return {false, "more than " + std::to_string(limits.entries) + " entries"};
        std::string problem = nameProblem(name, limits);
        // The target of a hard link is a path too, and keeps to the same limits.
        if (problem.empty() && archive_entry_hardlink(entry))
            problem = nameProblem(archive_entry_hardlink(entry), limits);
        if (!problem.empty())
            return {false, problem};
        if (!allowedType(entry) && !archive_entry_hardlink(entry))
            return {false, "refused special file " + name};
        // Refuses on the declared size before anything of the entry is written. `unpacked` never
        // exceeds the limit, because each block is checked below, so the subtraction cannot wrap:
        // with a limit of 100 and 70 unpacked, a declared 40 is over the 30 left.
        if (archive_entry_size_is_set(entry) && uint64_t(std::max<la_int64_t>(archive_entry_size(entry), 0))
                                                    > limits.unpackedBytes - unpacked)
            return {false, tooLarge};
        // Drops the set-user, set-group and sticky bits: 04755 becomes 0755.
        archive_entry_set_perm(entry, archive_entry_perm(entry) & 0777);
        if (archive_write_header(writer, entry) != ARCHIVE_OK)
            return {false, archiveError(writer, "refused entry " + name)};
        if (archive_entry_size(entry) > 0) {
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            uint64_t entryEnd = 0;
            for (;;) {
                const int read = archive_read_data_block(reader, &block, &size, &offset);
                if (read == ARCHIVE_EOF)
                    break;
                if (read != ARCHIVE_OK)
                    return {false, archiveError(reader, "unreadable data of " + name)};
                // A block far beyond the last one counts with the hole before it.
                entryEnd = std::max<uint64_t>(entryEnd, uint64_t(std::max<la_int64_t>(offset, 0)) + size);
                // Checked before the block is written: with 30 bytes left, a block of 10 at offset
                // 25 ends at 35 and is refused, though it holds only 10 bytes itself.
                if (entryEnd > limits.unpackedBytes - unpacked)
                    return {false, tooLarge};
                if (archive_write_data_block(writer, block, size, offset) != ARCHIVE_OK)
                    return {false, archiveError(writer, "cannot write " + name)};
            }
            unpacked += entryEnd;
        }
        if (archive_write_finish_entry(writer) != ARCHIVE_OK)
            return {false, archiveError(writer, "cannot finish " + name)};
    }
}

// The archive read through its descriptor with positioned reads, so that nothing else's use of the descriptor's
// offset matters.
struct Source {
    // Borrowed from the caller; nothing here closes it.
    int fd;
    int64_t size;
    int64_t offset = 0;
    // The 64 KiB block is handed to libarchive by pointer and overwritten by the next read, so the
    // Source must stay in place while its reader lives.
    std::vector<char> buffer = std::vector<char>(1 << 16);
};

la_ssize_t readSource(archive*, void* data, const void** block) {
    auto* source = static_cast<Source*>(data);
    ssize_t got;
    do {
        // A read interrupted by a signal is tried again; a result of 0 is the end of the file,
        // which libarchive takes as the end of the archive.
        got = pread(source->fd, source->buffer.data(), source->buffer.size(), source->offset);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return ARCHIVE_FATAL;
    source->offset += got;
    *block = source->buffer.data();
    return got;
}

la_int64_t seekSource(archive*, void* data, la_int64_t offset, int whence) {
    auto* source = static_cast<Source*>(data);
    // An offset from the end is counted from the size taken at the start: -22 in a file of 1000
    // bytes lands at 978. A position before the start is refused; one past the end is kept, and
    // the next read finds nothing there.
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? source->offset : source->size;
    if (base + offset < 0)
        return ARCHIVE_FATAL;
    source->offset = base + offset;
    return source->offset;
}

la_int64_t skipSource(archive*, void* data, la_int64_t request) {
    auto* source = static_cast<Source*>(data);
    // Held between 0 and what is left: at offset 900 of 1000, a request for 300 skips 100. The
    // true number is returned, so that libarchive knows where it stands.
    const int64_t skipped = std::max<int64_t>(0, std::min<int64_t>(request, source->size - source->offset));
    source->offset += skipped;
    return skipped;
}

ArchivePtr openReader(Source* source, VTArchiveKind kind) {
    ArchivePtr reader(archive_read_new(), archive_read_free);
    // Only the central directory's entries are read, the ones the inspection has seen.
    if (kind == VTArchiveKind::Zip)
        archive_read_support_format_zip_seekable(reader.get());
    else
        archive_read_support_format_iso9660(reader.get());
    // With one format and no decompression filter enabled, an archive wrapped in gzip, for
    // instance, does not open.
    archive_read_support_filter_none(reader.get());
    // libarchive keeps this pointer, so callers declare the Source before the reader and it is
    // destroyed after it.
    archive_read_set_callback_data(reader.get(), source);
    archive_read_set_read_callback(reader.get(), readSource);
    archive_read_set_seek_callback(reader.get(), seekSource);
    archive_read_set_skip_callback(reader.get(), skipSource);
    if (archive_read_open1(reader.get()) != ARCHIVE_OK)
        return ArchivePtr(nullptr, archive_read_free);
    return reader;
}

// Reads libarchive's list of entries before anything is written: it must be the inspected one, entry by entry.
std::string checkListing(int archiveFd, int64_t size, const std::vector<VTZipEntry>& inspected) {
    Source source{archiveFd, size};
    const ArchivePtr reader = openReader(&source, VTArchiveKind::Zip);
    if (!reader)
        return "cannot open archive";
    // Both counts must agree: with three inspected entries, an end at index 2 is refused, and so
    // is a fourth entry at index 3.
    for (size_t index = 0;; ++index) {
        archive_entry* entry = nullptr;
        const int header = archive_read_next_header(reader.get(), &entry);
        if (header == ARCHIVE_EOF)
            return index == inspected.size() ? std::string() : std::string("the entries to unpack are not the ones inspected");
        if (header != ARCHIVE_OK)
            return archiveError(reader.get(), "unreadable entry");
        if (index >= inspected.size() || !differenceFrom(reader.get(), entry, inspected[index]).empty())
            return "the entries to unpack are not the ones inspected";
    }
}

// Must run with the working folder set to the destination, since the disk writer resolves the
// entries' relative names there.
VTExtractionResult extractHere(int archiveFd, VTArchiveKind kind, const VTArchiveLimits& limits) {
    struct stat st;
    // Only a regular file has the fixed size that the seek and skip callbacks calculate with.
    if (fstat(archiveFd, &st) != 0 || !S_ISREG(st.st_mode))
        return {false, "cannot read archive"};
    std::optional<std::vector<VTZipEntry>> listed;
    if (kind == VTArchiveKind::Zip) {
        std::vector<VTZipEntry> inspected;
        if (const auto problem = vtInspectZip(archiveFd, limits, &inspected))
            return {false, *problem};
        // libarchive hands the entries out in the order of their local headers.
        std::sort(inspected.begin(), inspected.end(),
                  [](const VTZipEntry& a, const VTZipEntry& b) { return a.localOffset < b.localOffset; });
        // libarchive must see exactly the entries the inspection saw, before it writes the first one.
        if (const std::string problem = checkListing(archiveFd, int64_t(st.st_size), inspected); !problem.empty())
            return {false, problem};
        listed = std::move(inspected);
    }
    // A new Source starts again at offset 0; the one of the dry run has moved on.
    Source source{archiveFd, int64_t(st.st_size)};
    const ArchivePtr reader = openReader(&source, kind);
    if (!reader)
        return {false, "cannot open archive"};
    ArchivePtr writer(archive_write_disk_new(), archive_write_free);
    archive_write_disk_set_options(writer.get(), kSecureFlags);
    VTExtractionResult result = copyEntries(reader.get(), writer.get(), limits, listed ? &*listed : nullptr);
    // Closing does work put off until the end, such as the times of folders, and so can still
    // fail. An earlier failure keeps its own message.
    if (archive_write_close(writer.get()) != ARCHIVE_OK && result.succeeded)
        result = {false, archiveError(writer.get(), "cannot finish extraction")};
    return result;
}

} // namespace

VTExtractionResult vtExtractArchive(int archiveFd, const VTFolder& folder, VTArchiveKind kind,
                                    const VTArchiveLimits& limits) {
    // libarchive's secure flags work on paths relative to the working folder; a thread of our own with its own
    // file-system context changes into the held folder without moving the rest of the process.
    VTExtractionResult result{false, "extraction did not run"};
    std::thread worker([&] {
        if (unshare(CLONE_FS) != 0) {
            result = {false, "cannot separate the working folder"};
            return;
        }
        // Entering by descriptor reaches the held folder even if its path has been renamed
        // meanwhile.
        if (fchdir(folder.fd()) != 0) {
            result = {false, "cannot enter " + folder.path()};
            return;
        }
        result = extractHere(archiveFd, kind, limits);
    });
    // The worker holds references to this call's arguments and result, so it must end before we
    // return.
    worker.join();
    return result;
}

VTAttachResult vtAttachDiskImage(int imageFd, const VTFolder& base, const std::string& mountName,
                                 const VTArchiveLimits& limits) {
    const std::string mountPoint = base.pathOf(mountName);
    // Fails when the name already exists, so an image is never unpacked over earlier contents. The
    // folder needs write permission until the unpacking is done.
    if (mkdirat(base.fd(), mountName.c_str(), 0700) != 0)
        return {1, "cannot create mount point " + mountPoint + ": " + vtErrnoText(errno)};
    const auto mount = base.folder(mountName);
    const VTExtractionResult extraction = mount ? vtExtractArchive(imageFd, *mount, VTArchiveKind::DiskImage, limits)
                                                : VTExtractionResult{false, vtErrnoText(errno)};
    if (!extraction.succeeded) {
        int ignored = 0;
        vtRemoveTree(base.fd(), mountName, &ignored);
        return {1, "attach failed: " + extraction.message};
    }
    // Comes last, since nothing could be created in the folder without its write bit. Only the
    // mount folder itself changes; what lies below keeps the modes from the image.
    vtChangeModeOfHandle(mount->fd(), 0500);
    return {0, {}};
}

void vtDetachDiskImage(const std::string& mountPoint) {
    const auto item = VTPinnedItem::pin(mountPoint);
    const auto mount = item ? item->openFolder() : std::nullopt;
    if (!mount)
        return;
    // Entries can be unlinked only from a folder with write permission, which attaching took away.
    vtChangeModeOfHandle(mount->fd(), 0700);
    vtRemoveItem(item->ref(), nullptr);
}
