#pragma once

#include <cstdint>

// Bounds on what an update may make the installer read and write; checked while staging and unpacking. The
// defaults are build settings (see the update helpers' CMakeLists.txt).
struct VTArchiveLimits {
    uint64_t archiveBytes;    // the downloaded archive itself
    uint64_t unpackedBytes;   // everything unpacked, all entries together
    uint64_t entries;         // files, folders and links
    uint32_t pathDepth;       // components of an entry's path
    uint32_t pathLength;      // bytes of an entry's path

    static VTArchiveLimits defaults();
};
