#pragma once

#include "updatehelpers/common/VTArchiveLimits.h"
#include "updatehelpers/common/VTFolder.h"

#include <string>

// Unpacks an archive into a folder with libarchive's secure extraction: no absolute paths, no "..", no writes
// through symbolic links; only files, folders and links (hard links inside the archive included); no set-id bits,
// no owners. Any warning counts as a failure. The limits (entries, path depth and length, unpacked bytes) are checked
// entry by entry while unpacking; a zip archive must also pass vtInspectZip before its first entry is read, and the
// entries libarchive lists must be exactly the ones the inspection saw before the first one is written. The archive
// is read through the given descriptor only (from its start, whatever its offset); the folder is held open.
enum class VTArchiveKind { Zip, DiskImage };

struct VTExtractionResult {
    bool succeeded = false;
    std::string message;  // libarchive's or ours, when it failed
};

VTExtractionResult vtExtractArchive(int archiveFd, const VTFolder& folder, VTArchiveKind kind,
                                    const VTArchiveLimits& limits);

// The disk-image stand-in: an image is an ISO 9660 image with Rock Ridge (possibly followed by a signature
// trailer). Attaching unpacks it read-only into a new private folder, the mount point (named in a folder held open);
// detaching removes that folder. The status is 0 on success.
struct VTAttachResult {
    int status = 0;
    std::string output;
};
VTAttachResult vtAttachDiskImage(int imageFd, const VTFolder& base, const std::string& mountName,
                                 const VTArchiveLimits& limits);
void vtDetachDiskImage(const std::string& mountPoint);
