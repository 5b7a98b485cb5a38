// A photo's file as the image manager decodes it: JPEG through our decoder (with the EXIF orientation it reads),
// anything else through QImageReader. Whatever the bytes, a decode gives an image of the size asked for or a
// reason, within the bounds set before it starts; the orientation reader gives one of the eight orientations.
#include "fuzz/FuzzSupport.h"
#include "platform/photos/internal/JpegDecoder.h"
#include "platform/photos/internal/OriginalDecoding.h"

#include <QFile>

#include <cstddef>
#include <cstdint>

namespace {

using FuzzSupport::require;
using PhotosInternal::JpegDecoder;

QByteArray bytesOf(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

QString written(const QByteArray& bytes)
{
    const QString path = QString::fromStdString((FuzzSupport::scratchFolder() / "photo").string());
    QFile file(path);
    require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size(),
            "the input can be written to a file");
    return path;
}

bool isOrientation(QImageIOHandler::Transformations transformation)
{
    using T = QImageIOHandler::Transformation;
    for (const T known : {T::TransformationNone, T::TransformationMirror, T::TransformationFlip, T::TransformationRotate180,
                          T::TransformationRotate90, T::TransformationMirrorAndRotate90, T::TransformationFlipAndRotate90,
                          T::TransformationRotate270})
        if (transformation == known)
            return true;
    return false;
}

} // namespace

void fuzzPhotoDecoding(const std::uint8_t* data, std::size_t size)
{
    const QString path = written(bytesOf(data, size));

    // A thumbnail: the long side at most the tier's.
    QString error;
    const QImage thumbnail = PhotosInternal::decodedOriginal(path, 256, {}, &error);
    if (thumbnail.isNull())
        require(!error.isEmpty(), "a photo that cannot be read comes with a reason");
    else
        require(thumbnail.width() <= 256 && thumbnail.height() <= 256 && !thumbnail.size().isEmpty(),
                "a thumbnail keeps to its tier");

    // The full-size path at a planned size.
    error.clear();
    const QImage shown = PhotosInternal::decodedOriginal(path, 0, QSize(120, 90), &error);
    require(!shown.isNull() || !error.isEmpty(), "a photo that cannot be read comes with a reason");

    // Our decoder alone: what it opens it decodes to exactly the size asked for, upright, or says why not.
    JpegDecoder decoder;
    if (!decoder.open(path))
        return;
    require(isOrientation(decoder.transformation()), "the orientation is one of the eight");
    const QSize displayed = decoder.displayedSize();
    require(displayed.isValid(), "an opened file has a size");
    const QSize wanted(std::min(displayed.width(), 48), std::min(displayed.height(), 40));
    const QImage image = decoder.read(wanted);
    if (image.isNull()) {
        require(!decoder.errorString().isEmpty(), "a failed decode says why");
        return;
    }
    require(image.size() == wanted && image.format() == QImage::Format_RGB32, "the image has the size asked for");
}

void fuzzExifOrientation(const std::uint8_t* data, std::size_t size)
{
    // The segment as the decoder hands it over: "Exif\0\0", then the TIFF structure.
    const QByteArray segment = QByteArray("Exif\0\0", 6) + bytesOf(data, size);
    require(isOrientation(JpegDecoder::orientationOfExif(segment)), "the orientation is one of the eight");
    require(isOrientation(JpegDecoder::orientationOfExif(bytesOf(data, size))), "the orientation is one of the eight");
}
