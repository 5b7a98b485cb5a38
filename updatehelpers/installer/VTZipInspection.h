#pragma once

#include "updatehelpers/common/VTArchiveLimits.h"

#include <optional>
#include <string>
#include <vector>

// Reads a zip archive's central directory and every entry's local header before anything is unpacked, so that
// the unpacking never starts a decompressor we do not accept. Only what our signing tool writes passes: exactly one
// end record, at the end of the file (its comment reaching exactly to the end), a central directory that ends
// exactly where the end record (or its zip64 record) begins and whose counts agree, entries stored or deflated, no
// encryption, a local header that agrees with its central entry, and declared sizes within the limits. These are
// the conditions under which libarchive reads the very same directory. Answers none when the archive passes, else
// why it does not; the entries' names, in the directory's order, go to *names.
std::optional<std::string> vtInspectZip(int fd, const VTArchiveLimits& limits, std::vector<std::string>* names = nullptr);
