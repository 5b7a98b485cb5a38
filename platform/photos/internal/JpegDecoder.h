#pragma once

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <QSize>
#include <QString>

#include <memory>

namespace PhotosInternal {

// Decodes one JPEG file straight to the pixels the caller wants: the file is read in one go, the decoder's own DCT
// scaling does most of the shrinking (only the rest is scaled afterwards), pixels are written directly in the
// layout of QImage::Format_RGB32, and the EXIF orientation is applied as QImageReader's automatic transform does.
// Files it does not handle (not JPEG, CMYK, damaged headers) fail to open, so the caller can fall back to
// QImageReader; a file it opened and then cannot decode (damaged data, a size no camera makes) is not worth a second
// attempt. What a decode may take is bounded before it starts: a header claiming more samples than any camera
// makes, or far more than its data can hold, opens (whatever its colours) but gives no image; libjpeg's working
// memory and the scans of a progressive file are limited too.
class JpegDecoder {
public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Reads the file and its header.
    bool open(const QString& path);
    // As stored, and as shown once the orientation is applied.
    QSize storedSize() const;
    QSize displayedSize() const;
    QImageIOHandler::Transformations transformation() const;

    // The image as shown at `displayed` size (its orientation applied); the full size when `displayed` is invalid
    // or larger. Null when the data cannot be decoded (errorString() says why). Once per opened file.
    QImage read(QSize displayed);
    QString errorString() const;

    // The smallest n/8 (n from 1 to 8) by which the decoder can shrink `stored` so that both sides stay at least
    // those of `wanted`.
    static int scaleEighths(QSize stored, QSize wanted);
    // The transformation an EXIF APP1 segment's IFD0 orientation asks for; none when absent or malformed.
    static QImageIOHandler::Transformations orientationOfExif(const QByteArray& app1);
    // Applies a transformation the way QImageReader's automatic transform does.
    static QImage transformed(QImage image, QImageIOHandler::Transformations transformation);

private:
    struct Decompress;
    std::unique_ptr<Decompress> m_d;
};

} // namespace PhotosInternal
