#pragma once

#include "platform/photos/PHPhotoLibrary.h"

#include <QString>

// Texts that describe a library for people and tests: `info` (counts) and `dump` (every photo, keyword and
// collection, one per line, in fetch order).
namespace LibraryReport {

QString info(const PHPhotoLibraryPtr& library);
QString dump(const PHPhotoLibraryPtr& library);

} // namespace LibraryReport
