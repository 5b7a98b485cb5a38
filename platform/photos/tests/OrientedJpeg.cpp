/*
 * Builds JPEG test data in memory: one function encodes an image, the other splices an Exif
 * segment with an orientation into JPEG bytes it is given. The TIFF block is assembled first,
 * because the segment's length depends on its size.
 */
#include "platform/photos/tests/OrientedJpeg.h"

#include <QBuffer>

namespace OrientedJpeg {

QByteArray encoded(const QImage& image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg", 90);
    return jpeg;
}

QByteArray withOrientation(const QByteArray& jpeg, int orientation, bool bigEndian)
{
    const auto u16 = [bigEndian](int value) {
        const char low = char(value & 0xff), high = char(value >> 8);
        return bigEndian ? QByteArray{} + high + low : QByteArray{} + low + high;
    };
    QByteArray tiff = bigEndian ? QByteArray("MM\0*\0\0\0\x08", 8) : QByteArray("II*\0\x08\0\0\0", 8);
    tiff += u16(1);                                    // one entry
    tiff += u16(0x0112) + u16(3) + (bigEndian ? QByteArray("\0\0\0\x01", 4) : QByteArray("\x01\0\0\0", 4));
    tiff += u16(orientation) + QByteArray(2, '\0');    // the value, padded to four bytes
    tiff += QByteArray(4, '\0');                       // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // The length counts its own two bytes but not the marker: 6 bytes of prefix and 26 of TIFF
    // data give 32 + 2 = 34. It is written high byte first, whatever byte order the TIFF block
    // has.
    const quint16 length = quint16(payload.size() + 2);
    segment += char(length >> 8), segment += char(length & 0xff);
    segment += payload;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

} // namespace OrientedJpeg
