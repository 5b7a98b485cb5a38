#pragma once

#include "updatehelpers/common/VTArchiveLimits.h"

#include <optional>
#include <string>

// Reads a zip archive's central directory and every entry's local header before anything is unpacked, so that
// the unpacking never starts a decompressor we do not accept. Only what our signing tool writes passes: a central
// directory, entries stored or deflated, no encryption, a local header that agrees with its central entry, and
// declared sizes within the limits. Answers none when the archive passes, else why it does not.
std::optional<std::string> vtInspectZip(int fd, const VTArchiveLimits& limits);
