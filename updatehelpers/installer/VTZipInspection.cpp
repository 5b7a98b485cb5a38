#include "updatehelpers/installer/VTZipInspection.h"

#include <cstdint>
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

bool hasEndSignature(const std::vector<uint8_t>& bytes, size_t at) { return u32(&bytes[at]) == kEndSignature; }

std::variant<Directory, std::string> findDirectory(int fd, uint64_t fileSize) {
    const uint64_t tailLength = std::min<uint64_t>(fileSize, 22 + 0xffff);
    std::vector<uint8_t> tail;
    if (tailLength < 22 || !readAt(fd, fileSize - tailLength, size_t(tailLength), &tail))
        return std::string("not a zip archive with a central directory");
    // The end record is the one whose comment reaches exactly to the end of the file; no other may follow it
    // (checked below), so that readers searching from the end find this one first.
    size_t at = tail.size() - 22 + 1;
    while (at-- > 0 && !(hasEndSignature(tail, at) && at + 22 + u16(&tail[at + 20]) == tail.size())) {
    }
    if (at == size_t(-1))
        return std::string("not a zip archive with a central directory");
    const uint8_t* end = &tail[at];
    const uint64_t endOffset = fileSize - tailLength + at;
    if (u16(end + 4) != 0 || u16(end + 6) != 0 || u16(end + 8) != u16(end + 10))
        return std::string("a zip archive spread over several disks, or whose end record's counts disagree");
    Directory directory{u16(end + 10), u32(end + 12), u32(end + 16), endOffset, endOffset};
    if (directory.entries == 0xffff || directory.size == 0xffffffff || directory.offset == 0xffffffff) {
        std::vector<uint8_t> locator, end64;
        if (endOffset < 20 || !readAt(fd, endOffset - 20, 20, &locator) || u32(&locator[0]) != kEnd64LocatorSignature
            || u32(&locator[4]) != 0 || u32(&locator[16]) != 1 || u64(&locator[8]) + 56 != endOffset - 20
            || !readAt(fd, u64(&locator[8]), 56, &end64) || u32(&end64[0]) != kEnd64Signature)
            return std::string("damaged zip64 end record");
        if (u32(&end64[16]) != 0 || u32(&end64[20]) != 0 || u64(&end64[24]) != u64(&end64[32]))
            return std::string("a zip archive spread over several disks, or whose end record's counts disagree");
        directory = Directory{u64(&end64[32]), u64(&end64[40]), u64(&end64[48]), u64(&locator[8]), endOffset};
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

} // namespace

std::optional<std::string> vtInspectZip(int fd, const VTArchiveLimits& limits, std::vector<std::string>* names) {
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
    if (names)
        names->clear();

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
        if (flags & 1)
            return "entry " + name + " is encrypted";
        std::vector<uint8_t> local;
        if (sizes.localOffset > fileSize || !readAt(fd, sizes.localOffset, 30, &local)
            || u32(&local[0]) != kLocalSignature)
            return "damaged entry " + name;
        if (u16(&local[8]) != method)
            return "entry " + name + " names " + methodText(u16(&local[8])) + " in its local header";
        if (names)
            names->push_back(name);
        declared += sizes.uncompressed;
        if (sizes.uncompressed > limits.unpackedBytes || declared > limits.unpackedBytes)
            return "more than " + std::to_string(limits.unpackedBytes) + " bytes when unpacked";
        at += 46 + nameLength + extraLength + commentLength;
    }
    if (at != central.size())
        return std::string("the central directory holds more than its count of entries");
    return std::nullopt;
}
