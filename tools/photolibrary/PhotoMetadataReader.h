#pragma once

#include "platform/photos/PHAssetRecord.h"

#include <QString>

// Reads what the library keeps about a file from the file itself: image or video, pixel size, capture date and
// time zone, GPS position, camera, lens and exposure data (EXIF through exiv2; the size from the image header when
// the metadata has none). Videos are recognised by their extension.
namespace PhotoMetadataReader {

enum class FileKind { Image, Video, Unsupported };
FileKind kindOf(const QString& path);

// Fills `record` for the file at `path` (title and library fields are left alone). False with a message for a
// file that cannot be read or is not an image or video.
bool read(const QString& path, PHAssetRecord& record, QString* error);

} // namespace PhotoMetadataReader
