#include "updatehelpers/installer/VTZipInspection.h"

#include <cstdint>
#include <set>
#include <variant>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEnd64LocatorSignature = 0x07064b50;
constexpr uint32_t kEnd64Signature = 0x06064b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr uint64_t kMaximumCentralDirectory = 64u << 20;
constexpr uint16_t kEncryptionFlags = 0x0001 | 0x0040;  // encrypted, strongly encrypted
constexpr uint16_t kUTF8Flag = 0x0800;

uint16_t u16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return uint32_t(u16(p)) | uint32_t(u16(p + 2)) << 16; }
uint64_t u64(const uint8_t* p) { return uint64_t(u32(p)) | uint64_t(u32(p + 4)) << 32; }

bool readAt(int fd, uint64_t offset, size_t length, std::vector<uint8_t>* out) {
    out->resize(length);
    size_t done = 0;
    while (done < length) {
        const ssize_t got = pread(fd, out->data() + done, length - done, off_t(offset + done));
        if (got <= 0)
            return false;
        done += size_t(got);
    }
    return true;
}

struct Directory {
    uint64_t entries = 0;
    uint64_t size = 0;
    uint64_t offset = 0;
    uint64_t endsAt = 0;     // where the end record (or the zip64 end record) begins
    uint64_t endRecord = 0;  // where the end record begins
};

bool hasSignature(const std::vector<uint8_t>& bytes, size_t at, uint32_t signature) {
    return at + 4 <= bytes.size() && u32(&bytes[at]) == signature;
}

// libarchive looks for the end record in the file's last 16 KiB only, from 22 bytes before the end backwards, and
// takes the first one it meets (never one at the very start of that window); it honours a zip64 locator found just
// before that record whatever the record's own fields say. The inspection finds the same record and locator.
constexpr uint64_t kReaderWindow = 16 * 1024;

std::variant<Directory, std::string> findDirectory(int fd, uint64_t fileSize) {
    const uint64_t tailLength = std::min<uint64_t>(fileSize, kReaderWindow);
    std::vector<uint8_t> tail;
    if (tailLength < 22 || !readAt(fd, fileSize - tailLength, size_t(tailLength), &tail))
        return std::string("not a zip archive with a central directory");
    size_t at = tail.size() - 22 + 1;
    while (--at > 0 && !hasSignature(tail, at, kEndSignature)) {
    }
    if (at == 0)
        return std::string("not a zip archive with a central directory");
    // It must be the record whose comment reaches exactly to the end of the file; none may follow it (checked
    // below), so that readers searching from the end find this one first.
    if (at + 22 + u16(&tail[at + 20]) != tail.size()) {
        for (size_t other = at; other-- > 0;)
            if (hasSignature(tail, other, kEndSignature) && other + 22 + u16(&tail[other + 20]) == tail.size())
                return std::string("more than one end record");
        return std::string("the end record's comment does not reach the end of the file");
    }
    const uint8_t* end = &tail[at];
    const uint64_t endOffset = fileSize - tailLength + at;
    if (u16(end + 4) != 0 || u16(end + 6) != 0 || u16(end + 8) != u16(end + 10))
        return std::string("a zip archive spread over several disks, or whose end record's counts disagree");
    Directory directory{u16(end + 10), u32(end + 12), u32(end + 16), endOffset, endOffset};
    const bool zip64Fields = directory.entries == 0xffff || directory.size == 0xffffffff || directory.offset == 0xffffffff;
    std::vector<uint8_t> before;
    const bool locator = endOffset >= 20 && readAt(fd, endOffset - 20, 4, &before) && u32(&before[0]) == kEnd64LocatorSignature;
    if (locator && at < 20)
        return std::string("a zip64 locator that not every reader sees");
    if (locator) {
        // libarchive reads the directory the locator names; so does the inspection, and the zip64 record must be
        // exactly where and what our writer puts: 56 bytes right before the locator.
        std::vector<uint8_t> bytes, end64;
        if (!readAt(fd, endOffset - 20, 20, &bytes) || u32(&bytes[4]) != 0 || u32(&bytes[16]) != 1
            || u64(&bytes[8]) > endOffset - 20 || endOffset - 20 - u64(&bytes[8]) != 56
            || !readAt(fd, u64(&bytes[8]), 56, &end64) || u32(&end64[0]) != kEnd64Signature || u64(&end64[4]) != 44)
            return std::string("damaged zip64 end record");
        if (u32(&end64[16]) != 0 || u32(&end64[20]) != 0 || u64(&end64[24]) != u64(&end64[32]))
            return std::string("a zip archive spread over several disks, or whose end record's counts disagree");
        directory = Directory{u64(&end64[32]), u64(&end64[40]), u64(&end64[48]), u64(&bytes[8]), endOffset};
    } else if (zip64Fields) {
        return std::string("damaged zip64 end record");
    }
    if (directory.offset > directory.endsAt || directory.size != directory.endsAt - directory.offset)
        return std::string("the central directory does not end where the end record begins");
    return directory;
}

// Whether an end record's signature appears anywhere in the bytes: one that a reader might take for the end.
bool holdsEndSignature(const std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at + 4 <= bytes.size(); ++at)
        if (u32(&bytes[at]) == kEndSignature)
            return true;
    return false;
}

// Sizes and offset of a central entry, with the zip64 extra field standing in for the fields that overflowed.
struct Sizes {
    uint64_t uncompressed, compressed, localOffset;
};

bool applyZip64(const uint8_t* extra, size_t length, Sizes* sizes) {
    for (size_t at = 0; at + 4 <= length;) {
        const uint16_t id = u16(extra + at), size = u16(extra + at + 2);
        if (at + 4 + size > length)
            return false;
        if (id == 0x0001) {
            size_t field = at + 4;
            for (uint64_t* value : {&sizes->uncompressed, &sizes->compressed, &sizes->localOffset}) {
                if (*value != 0xffffffff)
                    continue;
                if (field + 8 > at + 4 + size)
                    return false;
                *value = u64(extra + field);
                field += 8;
            }
        }
        at += 4 + size;
    }
    return true;
}

std::string methodText(uint16_t method) { return "compression method " + std::to_string(method); }

// Whether an extra field carries a Unicode path (0x7075), which libarchive would take for the name instead.
bool namesAnotherPath(const uint8_t* extra, size_t length) {
    for (size_t at = 0; at + 4 <= length; at += 4 + u16(extra + at + 2))
        if (u16(extra + at) == 0x7075)
            return true;
    return false;
}

} // namespace

std::optional<std::string> vtInspectZip(int fd, const VTArchiveLimits& limits, std::vector<VTZipEntry>* entries) {
    struct stat st;
    if (fstat(fd, &st) != 0)
        return std::string("cannot read the archive");
    const uint64_t fileSize = uint64_t(st.st_size);
    const auto found = findDirectory(fd, fileSize);
    if (const auto* problem = std::get_if<std::string>(&found))
        return *problem;
    const Directory* directory = &std::get<Directory>(found);
    if (directory->entries > limits.entries)
        return "more than " + std::to_string(limits.entries) + " entries";
    if (directory->size > kMaximumCentralDirectory || directory->offset > fileSize
        || directory->size > fileSize - directory->offset)
        return std::string("damaged central directory");
    std::vector<uint8_t> central;
    if (!readAt(fd, directory->offset, size_t(directory->size), &central))
        return std::string("unreadable central directory");
    // Nothing from the directory to the end of the file may look like a second end record.
    std::vector<uint8_t> zip64Records, rest;
    if (holdsEndSignature(central)
        || !readAt(fd, directory->endsAt, size_t(directory->endRecord - directory->endsAt), &zip64Records)
        || holdsEndSignature(zip64Records)
        || !readAt(fd, directory->endRecord + 4, size_t(fileSize - directory->endRecord - 4), &rest)
        || holdsEndSignature(rest))
        return std::string("more than one end record");
    if (entries)
        entries->clear();

    std::set<uint64_t> localHeaders;
    uint64_t declared = 0;
    size_t at = 0;
    for (uint64_t index = 0; index < directory->entries; ++index) {
        if (at + 46 > central.size() || u32(&central[at]) != kCentralSignature)
            return std::string("damaged central directory");
        const uint8_t* entry = &central[at];
        const uint16_t flags = u16(entry + 8), method = u16(entry + 10);
        const size_t nameLength = u16(entry + 28), extraLength = u16(entry + 30), commentLength = u16(entry + 32);
        if (at + 46 + nameLength + extraLength + commentLength > central.size())
            return std::string("damaged central directory");
        const std::string name(reinterpret_cast<const char*>(entry + 46), nameLength);
        Sizes sizes{u32(entry + 24), u32(entry + 20), u32(entry + 42)};
        if (!applyZip64(entry + 46 + nameLength, extraLength, &sizes))
            return "damaged entry " + name;
        if (method != kStored && method != kDeflated)
            return "entry " + name + " uses " + methodText(method) + "; only stored and deflated entries are accepted";
        if (flags & kEncryptionFlags)
            return "entry " + name + " is encrypted";
        // libarchive reads each entry's name, method and flags again from its local header: they must be these.
        std::vector<uint8_t> local;
        if (sizes.localOffset > fileSize || fileSize - sizes.localOffset < 30
            || !readAt(fd, sizes.localOffset, 30, &local) || u32(&local[0]) != kLocalSignature)
            return "damaged entry " + name;
        if (u16(&local[8]) != method)
            return "entry " + name + " names " + methodText(u16(&local[8])) + " in its local header";
        const uint16_t localFlags = u16(&local[6]);
        const size_t localNameLength = u16(&local[26]), localExtraLength = u16(&local[28]);
        std::vector<uint8_t> localName, localExtra;
        if ((localFlags & kEncryptionFlags) || (localFlags & kUTF8Flag) != (flags & kUTF8Flag)
            || !readAt(fd, sizes.localOffset + 30, localNameLength, &localName)
            || std::string(localName.begin(), localName.end()) != name
            || !readAt(fd, sizes.localOffset + 30 + localNameLength, localExtraLength, &localExtra))
            return "entry " + name + " has a local header that does not agree with its directory entry";
        if (namesAnotherPath(entry + 46 + nameLength, extraLength) || namesAnotherPath(localExtra.data(), localExtra.size()))
            return "entry " + name + " carries a second name";
        if (!localHeaders.insert(sizes.localOffset).second)
            return "entry " + name + " shares its local header with another entry";
        if (entries)
            entries->push_back({name, (flags & kUTF8Flag) != 0, sizes.localOffset, sizes.uncompressed});
        declared += sizes.uncompressed;
        if (sizes.uncompressed > limits.unpackedBytes || declared > limits.unpackedBytes)
            return "more than " + std::to_string(limits.unpackedBytes) + " bytes when unpacked";
        at += 46 + nameLength + extraLength + commentLength;
    }
    if (at != central.size())
        return std::string("the central directory holds more than its count of entries");
    return std::nullopt;
}
