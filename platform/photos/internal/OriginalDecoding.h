#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

namespace PhotosInternal {

// Decodes a photo's file, turned upright: JPEG files through JpegDecoder, which shrinks while decoding; anything it
// does not handle through QImageReader. `tier` > 0 bounds the long side of the result; 0 asks for the photo at the
// planned `scaled` size (as displayed), or whole when `scaled` is invalid. What either decoder may take is bounded
// before it starts. Null with `error` saying why when the file cannot be read.
QImage decodedOriginal(const QString& path, int tier, QSize scaled, QString* error);

// The size of the image a reader reads as it is shown, its orientation applied.
QSize displayedSize(QImageReader& reader);

// Beyond this many pixels QImageReader is not asked to decode a file (512 MiB in the widest format it reads photos
// into, 8 bytes a pixel): its decoders have no limit of their own and make the whole image first.
inline constexpr qint64 kLargestReaderPixels = qint64(1) << 26;

} // namespace PhotosInternal
