#include "platform/photos/internal/OriginalDecoding.h"

#include "platform/photos/internal/JpegDecoder.h"

#include <QImageReader>

namespace PhotosInternal {

namespace {

QSize boundedBy(QSize size, int longSide)
{
    if (size.width() <= longSide && size.height() <= longSide)
        return size;
    return size.scaled(longSide, longSide, Qt::KeepAspectRatio);
}

// The size to decode the original at, as displayed: a tier's bound, or the planned size of a full-size request.
QSize decodingSize(QSize displayed, int tier, QSize scaled)
{
    if (tier > 0)
        return boundedBy(displayed, tier);
    if (scaled.isValid()) {
        if ((scaled.width() > scaled.height()) != (displayed.width() > displayed.height()) && scaled.width() != scaled.height())
            scaled.transpose(); // planned from a stored size that did not know the orientation
        if (scaled.width() < displayed.width() && scaled.height() < displayed.height())
            return displayed.scaled(scaled, Qt::KeepAspectRatio);
    }
    return displayed;
}

} // namespace

QSize displayedSize(QImageReader& reader)
{
    const QSize stored = reader.size();
    return reader.transformation() & QImageIOHandler::TransformationRotate90 ? stored.transposed() : stored;
}

QImage decodedOriginal(const QString& path, int tier, QSize scaled, QString* error)
{
    {
        JpegDecoder decoder;
        if (decoder.open(path)) {
            QImage image = decoder.read(decodingSize(decoder.displayedSize(), tier, scaled));
            if (image.isNull())
                *error = decoder.errorString();
            return image;
        }
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize size = displayedSize(reader);
    if (!size.isValid()) {
        *error = reader.errorString();
        return {};
    }
    if (qint64(size.width()) * size.height() > kLargestReaderPixels) {
        *error = QStringLiteral("The image is too large");
        return {};
    }
    // Decoding straight to the small size lets the decoder skip most of the work. Scaling happens before the turn,
    // so the decoder is given the size in the original's own orientation.
    const QSize wanted = decodingSize(size, tier, scaled);
    if (wanted != size)
        reader.setScaledSize(reader.size() == size ? wanted : wanted.transposed());
    QImage image = reader.read();
    if (image.isNull())
        *error = reader.errorString();
    return image;
}

} // namespace PhotosInternal
