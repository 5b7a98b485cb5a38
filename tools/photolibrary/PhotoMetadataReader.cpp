#include "tools/photolibrary/PhotoMetadataReader.h"

#include "tools/photolibrary/MetadataLibrary.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QTimeZone>

#include <exiv2/exiv2.hpp>

#include <cmath>

namespace PhotoMetadataReader {

namespace {

const QStringList& videoSuffixes()
{
    static const QStringList suffixes{"mov", "mp4", "m4v", "avi", "mkv", "webm", "mts", "m2ts", "3gp", "mpg", "mpeg", "wmv"};
    return suffixes;
}

const QStringList& imageSuffixes()
{
    static const QStringList suffixes = [] {
        QStringList list{"jpg", "jpeg", "png", "tif", "tiff", "webp", "heic", "heif", "gif", "bmp"};
        for (const QByteArray& format : QImageReader::supportedImageFormats())
            list.append(QString::fromLatin1(format).toLower());
        list.removeDuplicates();
        return list;
    }();
    return suffixes;
}

std::optional<QString> text(const Exiv2::ExifData& exif, const char* key)
{
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end())
        return std::nullopt;
    const QString value = QString::fromStdString(it->toString()).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    return value;
}

std::optional<double> number(const Exiv2::ExifData& exif, const char* key, long component = 0)
{
    auto it = exif.findKey(Exiv2::ExifKey(key));
    if (it == exif.end() || it->count() <= component)
        return std::nullopt;
    const Exiv2::Rational r = it->toRational(component);
    if (r.second == 0)
        return std::nullopt;
    return double(r.first) / double(r.second);
}

std::optional<double> gpsCoordinate(const Exiv2::ExifData& exif, const char* key, const char* refKey, char negative)
{
    auto degrees = number(exif, key, 0);
    if (!degrees)
        return std::nullopt;
    double value = *degrees + number(exif, key, 1).value_or(0) / 60.0 + number(exif, key, 2).value_or(0) / 3600.0;
    const auto ref = text(exif, refKey);
    if (ref && ref->startsWith(QLatin1Char(negative), Qt::CaseInsensitive))
        value = -value;
    return value;
}

// "+02:00" → a fixed-offset zone id "UTC+02:00".
std::optional<QString> zoneFromOffset(const std::optional<QString>& offset)
{
    if (!offset || offset->size() < 6)
        return std::nullopt;
    const QString id = QStringLiteral("UTC") + offset->left(6);
    if (!QTimeZone(id.toUtf8()).isValid())
        return std::nullopt;
    return id;
}

std::optional<QDateTime> captureDate(const Exiv2::ExifData& exif, const std::optional<QString>& zone)
{
    std::optional<QString> stamp = text(exif, "Exif.Photo.DateTimeOriginal");
    if (!stamp)
        stamp = text(exif, "Exif.Image.DateTime");
    if (!stamp)
        return std::nullopt;
    QDateTime local = QDateTime::fromString(stamp->left(19), QStringLiteral("yyyy:MM:dd HH:mm:ss"));
    if (!local.isValid())
        return std::nullopt;
    if (auto subSeconds = text(exif, "Exif.Photo.SubSecTimeOriginal")) {
        const QString digits = subSeconds->left(3).leftJustified(3, QLatin1Char('0'));
        local = local.addMSecs(digits.toInt());
    }
    // The camera's clock: its recorded zone when there is one, else this computer's zone.
    const QDateTime dated = zone ? QDateTime(local.date(), local.time(), QTimeZone(zone->toUtf8())) : local;
    return dated.toUTC();
}

void readExif(const Exiv2::ExifData& exif, PHAssetRecord& record)
{
    record.timeZoneIdentifier = zoneFromOffset(text(exif, "Exif.Photo.OffsetTimeOriginal"));
    if (!record.timeZoneIdentifier)
        record.timeZoneIdentifier = zoneFromOffset(text(exif, "Exif.Photo.OffsetTime"));
    record.creationDate = captureDate(exif, record.timeZoneIdentifier);

    if (auto width = number(exif, "Exif.Photo.PixelXDimension"))
        record.pixelWidth = int(*width);
    if (auto height = number(exif, "Exif.Photo.PixelYDimension"))
        record.pixelHeight = int(*height);

    const auto latitude = gpsCoordinate(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", 'S');
    const auto longitude = gpsCoordinate(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", 'W');
    if (latitude && longitude && std::abs(*latitude) <= 90 && std::abs(*longitude) <= 180) {
        PHLocation location(*latitude, *longitude);
        if (auto altitude = number(exif, "Exif.GPSInfo.GPSAltitude")) {
            const auto ref = exif.findKey(Exiv2::ExifKey("Exif.GPSInfo.GPSAltitudeRef"));
            location.altitude = (ref != exif.end() && ref->toLong() == 1) ? -*altitude : *altitude;
        }
        if (auto error = number(exif, "Exif.GPSInfo.GPSHPositioningError"))
            location.horizontalAccuracy = *error;
        if (auto course = number(exif, "Exif.GPSInfo.GPSImgDirection"))
            location.course = *course;
        record.location = location;
    }

    PHAssetExtendedProperties& e = record.extended;
    e.cameraMake = text(exif, "Exif.Image.Make");
    e.cameraModel = text(exif, "Exif.Image.Model");
    e.lensMake = text(exif, "Exif.Photo.LensMake");
    e.lensModel = text(exif, "Exif.Photo.LensModel");
    e.focalLength = number(exif, "Exif.Photo.FocalLength");
    if (auto focal35 = exif.findKey(Exiv2::ExifKey("Exif.Photo.FocalLengthIn35mmFilm")); focal35 != exif.end())
        e.focalLengthIn35mm = double(focal35->toLong());
    e.aperture = number(exif, "Exif.Photo.FNumber");
    e.exposureTime = number(exif, "Exif.Photo.ExposureTime");
    e.exposureBias = number(exif, "Exif.Photo.ExposureBiasValue");
    if (auto iso = exif.findKey(Exiv2::ExifKey("Exif.Photo.ISOSpeedRatings")); iso != exif.end())
        e.iso = int(iso->toLong());
    if (auto flash = exif.findKey(Exiv2::ExifKey("Exif.Photo.Flash")); flash != exif.end())
        e.flashFired = (flash->toLong() & 1) != 0;
    if (auto description = text(exif, "Exif.Image.ImageDescription"))
        record.assetDescription = description;
}

QString typeIdentifier(const QString& suffix, FileKind kind)
{
    static const QMap<QString, QString> known{{"jpg", "public.jpeg"},  {"jpeg", "public.jpeg"}, {"png", "public.png"},
                                              {"tif", "public.tiff"},  {"tiff", "public.tiff"}, {"heic", "public.heic"},
                                              {"mp4", "public.mpeg-4"}};
    const QString known_ = known.value(suffix);
    if (!known_.isEmpty())
        return known_;
    return kind == FileKind::Video ? QStringLiteral("public.movie") : QStringLiteral("public.image");
}

} // namespace

FileKind kindOf(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (videoSuffixes().contains(suffix))
        return FileKind::Video;
    if (imageSuffixes().contains(suffix))
        return FileKind::Image;
    return FileKind::Unsupported;
}

bool read(const QString& path, PHAssetRecord& record, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return fail(QStringLiteral("cannot read the file"));
    const FileKind kind = kindOf(path);
    if (kind == FileKind::Unsupported)
        return fail(QStringLiteral("not a photo or video"));

    record.originalFilename = info.fileName();
    record.originalPath = info.absoluteFilePath();
    record.fileSize = info.size();
    record.uniformTypeIdentifier = typeIdentifier(info.suffix().toLower(), kind);
    record.mediaType = kind == FileKind::Video ? PHAssetMediaType::Video : PHAssetMediaType::Image;

    bool haveMetadata = false;
    MetadataLibrary::ensureInitialised();
    try {
        auto image = Exiv2::ImageFactory::open(info.absoluteFilePath().toStdString());
        if (image.get()) {
            image->readMetadata();
            readExif(image->exifData(), record);
            if (record.pixelWidth <= 0 || record.pixelHeight <= 0) {
                record.pixelWidth = image->pixelWidth();
                record.pixelHeight = image->pixelHeight();
            }
            haveMetadata = true;
        }
    } catch (const std::exception& exception) {
        if (kind == FileKind::Image && !QImageReader(path).canRead())
            return fail(QString::fromUtf8(exception.what()));
    }
    if (kind == FileKind::Image) {
        if (record.pixelWidth <= 0 || record.pixelHeight <= 0 || !haveMetadata) {
            QImageReader reader(path);
            const QSize size = reader.size();
            if (!reader.canRead() || !size.isValid())
                return fail(reader.errorString().isEmpty() ? QStringLiteral("not a readable image") : reader.errorString());
            record.pixelWidth = size.width();
            record.pixelHeight = size.height();
        }
    }
    if (!record.creationDate)
        record.creationDate = info.lastModified().toUTC();
    record.modificationDate = info.lastModified().toUTC();
    return true;
}

} // namespace PhotoMetadataReader
