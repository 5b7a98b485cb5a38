#pragma once

#include <QByteArray>
#include <QImage>

namespace OrientedJpeg {

// `image` as a JPEG of quality 90.
QByteArray encoded(const QImage& image);
// The JPEG with an APP1 "Exif" segment right after its start marker: a TIFF header in the byte order asked for and
// one IFD holding the Orientation tag (0x0112, SHORT, one value).
QByteArray withOrientation(const QByteArray& jpeg, int orientation, bool bigEndian = false);

} // namespace OrientedJpeg
