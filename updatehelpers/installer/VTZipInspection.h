#pragma once

#include "updatehelpers/common/VTArchiveLimits.h"

#include <optional>
#include <string>
#include <vector>

// One entry as the inspection accepted it.
struct VTZipEntry {
    std::string name;             // the bytes stored, in the central directory and the local header alike
    bool utf8 = false;            // flagged as UTF-8 (libarchive hands such a name out composed, NFC)
    uint64_t localOffset = 0;     // where its local header begins
    uint64_t uncompressedSize = 0;
};

// Reads a zip archive's central directory and every entry's local header before anything is unpacked, so that
// the unpacking never starts a decompressor we do not accept. It finds the directory by libarchive's own rules
// (the last end record within the file's final 16 KiB, and a zip64 locator just before it whenever one is there,
// whatever the end record's fields say), and only what our signing tool writes passes: exactly one end record, at
// the end of the file (its comment reaching exactly to the end), a central directory that ends exactly where the
// end record (or its zip64 record) begins and whose counts agree, entries stored or deflated, no encryption, a
// local header that agrees with its central entry (method, flags, name) and carries no second name, distinct local
// headers, and declared sizes within the limits. Anything where another reading could differ is refused. Answers
// none when the archive passes, else why it does not; the entries, in the directory's order, go to *entries.
std::optional<std::string> vtInspectZip(int fd, const VTArchiveLimits& limits, std::vector<VTZipEntry>* entries = nullptr);
