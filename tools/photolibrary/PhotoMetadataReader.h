#pragma once

#include "platform/photos/PHAssetRecord.h"

#include <QString>
#include <QStringList>

// Reads what the library keeps about a file from the file itself: image or video, pixel size and orientation,
// capture date and time zone, GPS position, camera, lens and exposure data (EXIF, XMP and IPTC through exiv2).
// Videos are recognised by their extension.
//
// - Pixel size comes from the image's own header, never from metadata that an editor may have left stale; it is
//   the size as displayed (turned for orientations 5 to 8).
// - The capture date is the first of: EXIF original date (with its sub-seconds and offset), XMP/IPTC date created,
//   XMP create date, EXIF digitized date, EXIF modify date, the file's modification time. The photo's time zone is
//   that date's offset, else the one the GPS time stamp implies against the local clock time, else none (the clock
//   time is then read in this computer's zone).
// - GPS coordinates are read as rationals or as text, with their reference letters; an altitude only when present.
namespace PhotoMetadataReader {

enum class FileKind { Image, Video, Unsupported };
FileKind kindOf(const QString& path);

// Fills `record` for the file at `path` (title and library fields are left alone). False with the reason in words
// for a file that cannot be read or is not an image or video. `warnings` receives a line in words when the file
// was read but part of its metadata was damaged and skipped.
bool read(const QString& path, PHAssetRecord& record, QString* error, QStringList* warnings = nullptr);

} // namespace PhotoMetadataReader
