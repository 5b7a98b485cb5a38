/*
 * Builds a photo library in fixed stages: draw the specs of the image files, write the JPEGs in
 * parallel, read them back as records, add keywords, assets and albums through a builder, and
 * commit last. One random generator runs through the whole of generate(), so adding, removing or
 * reordering a draw changes what comes after it. The worker threads don't touch that generator;
 * writeImage() paints from the seed stored in its own spec. Once the library has been created, a
 * failure goes through one lambda that deletes the library folder, so a half-filled library isn't
 * left behind.
 */
#include "tools/photolibrary/DemoLibraryGenerator.h"

#include "tools/photolibrary/MetadataLibrary.h"

#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/PHPredicate.h"
#include "tools/photolibrary/PhotoImporter.h"
#include "tools/photolibrary/PhotoMetadataReader.h"

#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentMap>

#include <exiv2/exiv2.hpp>

#include <algorithm>
#include <cmath>

namespace DemoLibraryGenerator {

namespace {

// See generate(): photos past this many share the image files of the first ones.
constexpr int kMostImageFiles = 2000;

// One row of the place table. City and country are read as UTF-8 because some hold accented
// letters; the country code, zone and album are read as Latin-1 and so must stay plain ASCII.
struct Place {
    const char* city;
    const char* country;
    const char* isoCountry;
    // Signed degrees: south and west are negative, and setGps() turns the sign into the hemisphere
    // letter.
    double latitude;
    double longitude;
    double altitude;
    // An IANA zone name, from which the local capture time and its offset at that instant are
    // worked out.
    const char* zone;
    const char* album; // the travel album it goes into
};

// A row is picked by index with std::size, so rows can be added freely, though this shifts the
// random choices. The album of a new row must be one that generate() creates near its end, or its
// photos are collected under a name that nothing reads.
const Place kPlaces[] = {
    {"Paris", "France", "FR", 48.8566, 2.3522, 35, "Europe/Paris", "Europe"},
    {"Reykjavík", "Iceland", "IS", 64.1466, -21.9426, 20, "Atlantic/Reykjavik", "Europe"},
    {"Zürich", "Switzerland", "CH", 47.3769, 8.5417, 408, "Europe/Zurich", "Europe"},
    {"Kyoto", "Japan", "JP", 35.0116, 135.7681, 50, "Asia/Tokyo", "Asia"},
    {"Hanoi", "Vietnam", "VN", 21.0278, 105.8342, 12, "Asia/Ho_Chi_Minh", "Asia"},
    {"Cape Town", "South Africa", "ZA", -33.9249, 18.4241, 15, "Africa/Johannesburg", "Africa"},
    {"Marrakesh", "Morocco", "MA", 31.6295, -7.9811, 466, "Africa/Casablanca", "Africa"},
    {"Vancouver", "Canada", "CA", 49.2827, -123.1207, 70, "America/Vancouver", "North"},
    {"Buenos Aires", "Argentina", "AR", -34.6037, -58.3816, 25, "America/Argentina/Buenos_Aires", "South"},
    {"Lima", "Peru", "PE", -12.0464, -77.0428, 154, "America/Lima", "South"},
    {"Sydney", "Australia", "AU", -33.8688, 151.2093, 3, "Australia/Sydney", "Oceania"},
};

const char* const kKeywords[] = {"Beach", "Mountains", "City", "Food", "Family", "Sunset", "Café", "Street"};
// Runs parallel to kKeywords: entry k is the shortcut of keyword k, so both arrays need the same
// length and order. A nullptr means the keyword gets no shortcut.
const char* const kShortcuts[] = {"b", "m", "c", "f", nullptr, "s", nullptr, nullptr};
const char* const kAdjectives[] = {"morning", "at dusk", "in the rain", "from above", "old town", "by the water",
                                   "market", "skyline", "harbour", "garden"};

// Written to EXIF as one group. The strings are read as Latin-1, so keep them ASCII; the focal
// length is in millimetres and survives to a tenth, so 4.2 is stored as 42/10.
struct Camera {
    const char* make;
    const char* model;
    const char* lens;
    double focal;
};
const Camera kCameras[] = {
    {"Lumetra", "LX-7", "Lumetra 24-70mm f/2.8", 35},
    {"Kestrel", "K20 Mark II", "Kestrel 50mm f/1.8", 50},
    {"Ondine", "Pocket 3", "Ondine 4.2mm f/1.9", 4.2},
};

// Turns a value into an unsigned EXIF fraction, rounded to the nearest 1/denominator: 35 with 10
// gives 350/10. The sign is dropped, so a caller that needs it must record it separately. The
// scaled value has to fit in 32 bits.
Exiv2::URational rational(double value, int denominator)
{
    return Exiv2::URational(uint32_t(std::llround(std::abs(value) * denominator)), uint32_t(denominator));
}

void setGps(Exiv2::ExifData& exif, const char* key, const char* refKey, double value, const char* positive,
            const char* negative)
{
    const double absolute = std::abs(value);
    const double degrees = std::floor(absolute);
    const double minutes = std::floor((absolute - degrees) * 60);
    const double seconds = ((absolute - degrees) * 60 - minutes) * 60;
    Exiv2::URationalValue v;
    v.value_.push_back(rational(degrees, 1));
    v.value_.push_back(rational(minutes, 1));
    // Seconds carry four decimals, which keeps the position far finer than the random scatter that
    // generate() puts around a city.
    v.value_.push_back(rational(seconds, 10000));
    exif[key] = v;
    exif[refKey] = value < 0 ? negative : positive;
}

// Paints a sky, a sun and three ridges from the seed alone, so equal seeds and sizes give equal
// pictures. Painting runs from back to front: the ridges come last and may cover the sun. The
// width must be at least 8, because the ridge loop advances by w / 8.
void paintScene(QImage& image, quint32 seed)
{
    QRandomGenerator random(seed);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const int w = image.width();
    const int h = image.height();
    const QColor sky = QColor::fromHsv(int(random.bounded(360)), 90 + int(random.bounded(100)), 200 + int(random.bounded(55)));
    QLinearGradient gradient(0, 0, 0, h);
    gradient.setColorAt(0, sky.lighter(130));
    gradient.setColorAt(1, sky.darker(140));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromHsv(int(random.bounded(60)), 160, 255, 220));
    // The radius lies between h/6 and about h/3, and the centre in the second quarter from the
    // top. For a height of 800 that is a radius of 133 to 266 and a centre 200 to 400 pixels down.
    const int sun = h / 6 + int(random.bounded(h / 6 + 1));
    painter.drawEllipse(QPoint(int(random.bounded(w)), h / 4 + int(random.bounded(h / 4 + 1))), sun, sun);
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath ridge;
        ridge.moveTo(0, h);
        // Each layer starts h/8 lower than the one before: 400, 500 and 600 for a height of 800.
        // Its peaks rise up to h/4 above that line, and the brush below gets darker with each
        // layer, so the front ridge looks nearest.
        const int base = h / 2 + layer * h / 8;
        for (int x = 0; x <= w; x += w / 8)
            ridge.lineTo(x, base - int(random.bounded(h / 4 + 1)));
        ridge.lineTo(w, h);
        ridge.closeSubpath();
        painter.setBrush(QColor::fromHsv(int(random.bounded(360)), 80 + layer * 40, 140 - layer * 35));
        painter.drawPath(ridge);
    }
}

} // namespace

// Works in two passes: Qt encodes the pixels, then Exiv2 opens the finished JPEG and adds the
// metadata. A failure in the second pass returns false but leaves the picture on disk; generate()
// clears it away with the whole library. `error` may be null.
bool writeImage(const QString& path, const ImageSpec& spec, QString* error)
{
    QImage image(spec.width, spec.height, QImage::Format_RGB32);
    paintScene(image, spec.seed);
    QImageWriter writer(path, "jpeg");
    writer.setQuality(85);
    if (!writer.write(image)) {
        if (error)
            *error = writer.errorString();
        return false;
    }
    try {
        // Declared first in the try block so that it lives through everything done with Exiv2
        // here, from opening the file to writing it.
        const MetadataLibrary::FileAccess access; // photos are written on several threads
        auto file = Exiv2::ImageFactory::open(path.toStdString());
        Exiv2::ExifData exif;
        if (!spec.localDateTime.isEmpty()) {
            exif["Exif.Image.DateTime"] = spec.localDateTime.toStdString();
            exif["Exif.Photo.DateTimeOriginal"] = spec.localDateTime.toStdString();
        }
        // Written independently of the date, so a spec can have a capture time without an offset,
        // as the shared photos in generate() do.
        if (!spec.offset.isEmpty())
            exif["Exif.Photo.OffsetTimeOriginal"] = spec.offset.toStdString();
        exif["Exif.Photo.PixelXDimension"] = uint32_t(spec.width);
        exif["Exif.Photo.PixelYDimension"] = uint32_t(spec.height);
        if (spec.hasLocation) {
            setGps(exif, "Exif.GPSInfo.GPSLatitude", "Exif.GPSInfo.GPSLatitudeRef", spec.latitude, "N", "S");
            setGps(exif, "Exif.GPSInfo.GPSLongitude", "Exif.GPSInfo.GPSLongitudeRef", spec.longitude, "E", "W");
            exif["Exif.GPSInfo.GPSAltitude"] = rational(spec.altitude, 10);
            exif["Exif.GPSInfo.GPSAltitudeRef"] = Exiv2::byte(spec.altitude < 0 ? 1 : 0);
        }
        // The make decides for the whole camera group: without one, the model, lens and exposure
        // values of the spec are ignored.
        if (!spec.make.isEmpty()) {
            exif["Exif.Image.Make"] = spec.make.toStdString();
            exif["Exif.Image.Model"] = spec.model.toStdString();
            exif["Exif.Photo.LensModel"] = spec.lens.toStdString();
            exif["Exif.Photo.FocalLength"] = rational(spec.focalLength, 10);
            exif["Exif.Photo.FNumber"] = rational(spec.aperture, 10);
            // The fraction has a fixed numerator of 1: 1/60 s becomes round(60), stored as 1/60. A
            // spec with a make therefore needs an exposure time above zero, and the form suits
            // times of up to a second.
            exif["Exif.Photo.ExposureTime"] = Exiv2::URational(1, uint32_t(std::llround(1.0 / spec.exposureTime)));
            exif["Exif.Photo.ISOSpeedRatings"] = uint16_t(spec.iso);
        }
        Exiv2::XmpData xmp;
        Exiv2::IptcData iptc;
        // The key's prefix picks the container. A key that Exiv2 rejects throws, which the catch
        // block below turns into an error message.
        for (const ImageSpec::Tag& tag : spec.tags) {
            const std::string key = tag.key.toStdString();
            const std::string value = tag.value.toStdString();
            if (tag.key.startsWith(QLatin1String("Xmp."))) {
                xmp[key] = value;
            } else if (tag.key.startsWith(QLatin1String("Iptc."))) {
                iptc[key] = value;
            } else if (tag.asText) {
                // Setting a Value object replaces the entry's type along with its content.
                // Assigning a plain string, as in the branch below, has Exiv2 parse the text into
                // the type the entry already has or the tag's default one.
                const Exiv2::AsciiValue text(value);
                exif[key].setValue(&text);
            } else {
                exif[key] = value;
            }
        }
        file->setExifData(exif);
        if (spec.xmpPacket.isEmpty()) {
            file->setXmpData(xmp);
        } else {
            file->setXmpPacket(spec.xmpPacket.toStdString());
            // Tells Exiv2 to write the packet text itself; otherwise it would serialise the XMP
            // anew from the parsed properties and lose the packet's own form.
            file->writeXmpFromPacket(true);
        }
        file->setIptcData(iptc);
        // The set calls above only change the image object in memory; this is the step that puts
        // the metadata into the file.
        file->writeMetadata();
    } catch (const std::exception& exception) {
        if (error)
            *error = QString::fromUtf8(exception.what());
        return false;
    }
    return true;
}

bool generate(const QString& libraryPath, int photoCount, QString* error)
{
    if (photoCount < 0) {
        if (error)
            *error = QStringLiteral("The number of photos must not be negative.");
        return false;
    }
    auto library = PHPhotoLibrary::create(libraryPath, error);
    if (!library)
        return false;
    // For use only once the library exists, since it deletes the library's folder. The returns
    // above don't go through it, so a path at which create() failed is left alone. It returns
    // false so that callers can write `return fail(...)`.
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        QDir(library->path()).removeRecursively();
        return false;
    };

    // Everything random comes from one seeded generator, so a count always gives the same library.
    QRandomGenerator random(20240601u + quint32(photoCount));
    // Up to 500 photos get pictures of 1200 by 800 pixels; larger libraries get 480 by 320, which
    // keeps writing time and disk use down.
    const bool small = photoCount <= 500;
    const QString folder = library->originalsPath() + QStringLiteral("/demo");
    QDir().mkpath(folder);

    // Carries one image file through the stages: the spec and path go to the writing threads,
    // `error` comes back from them, and place and zone wait for the record. A place of -1 means
    // the photo has no location.
    struct Photo {
        ImageSpec spec;
        QString path;
        int place = -1;
        QString zone;
        QString error;
    };
    // Past kMostImageFiles photos the others are rows only: each shares the file of one of the first ones and gets
    // its own date, place and flags, so that a library of a million photos takes a minute, not a disk of images.
    const int imageFiles = std::min(photoCount, kMostImageFiles);
    std::vector<Photo> photos(static_cast<size_t>(imageFiles));
    const QDateTime start(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC);
    // In seconds. A draw below this span puts each capture instant from the start of 2015 up to,
    // but not including, 31 December 2024 in UTC.
    const qint64 span = QDateTime(QDate(2024, 12, 31), QTime(0, 0), Qt::UTC).toSecsSinceEpoch() - start.toSecsSinceEpoch();
    for (int i = 0; i < imageFiles; ++i) {
        Photo& photo = photos[size_t(i)];
        ImageSpec& spec = photo.spec;
        spec.seed = random.generate();
        const bool portrait = random.bounded(5) == 0;
        spec.width = small ? (portrait ? 800 : 1200) : (portrait ? 320 : 480);
        spec.height = small ? (portrait ? 1200 : 800) : (portrait ? 480 : 320);
        const bool located = random.bounded(10) < 8;
        photo.place = located ? int(random.bounded(int(std::size(kPlaces)))) : -1;
        const QDateTime instant = start.addSecs(qint64(random.bounded(double(span))));
        // Photos without a location still need a zone for their local time, so they all take the
        // same one.
        const QTimeZone zone(located ? QByteArray(kPlaces[photo.place].zone) : QByteArray("Europe/Berlin"));
        const QDateTime local = instant.toTimeZone(zone);
        spec.localDateTime = QLocale::c().toString(local, QStringLiteral("yyyy:MM:dd HH:mm:ss"));   // EXIF's own form
        // Taken at the photo's own instant, so daylight saving is included: Paris gives 7200 in
        // July and 3600 in January. The local time above comes from the same instant and zone, so
        // the two EXIF fields agree.
        const int offset = zone.offsetFromUtc(instant);
        // The sign is set apart and the rest uses the absolute value, so that hours and minutes
        // don't come out negative: -18000 gives "-", 18000 / 3600 = 05 and a remainder of 00, that
        // is "-05:00".
        spec.offset = QStringLiteral("%1%2:%3")
                          .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                          .arg(std::abs(offset) / 3600, 2, 10, QLatin1Char('0'))
                          .arg(std::abs(offset) % 3600 / 60, 2, 10, QLatin1Char('0'));
        photo.zone = QString::fromLatin1(zone.id());
        if (located) {
            const Place& place = kPlaces[photo.place];
            spec.hasLocation = true;
            // Scatters photos by up to 0.025 degrees either way, under 3 km in latitude, so those
            // from one city don't all sit on a single point.
            spec.latitude = place.latitude + (random.generateDouble() - 0.5) * 0.05;
            spec.longitude = place.longitude + (random.generateDouble() - 0.5) * 0.05;
            spec.altitude = place.altitude;
        }
        const Camera& camera = kCameras[random.bounded(int(std::size(kCameras)))];
        spec.make = QString::fromLatin1(camera.make);
        spec.model = QString::fromLatin1(camera.model);
        spec.lens = QString::fromLatin1(camera.lens);
        spec.focalLength = camera.focal;
        // Whole steps from f/1.8 to f/8.8. The next two lines double instead: exposures run from
        // 1/30 to 1/960 s and ISO from 100 to 1600.
        spec.aperture = 1.8 + random.bounded(8);
        spec.exposureTime = 1.0 / double(30 << random.bounded(6));
        spec.iso = 100 << random.bounded(5);
        photo.path = QStringLiteral("%1/IMG_%2.JPG").arg(folder).arg(i + 1, 4, 10, QLatin1Char('0'));
    }
    // All random values were drawn in the loop above, so the order in which threads finish can't
    // change the result. Each call works on its own element and needs no lock for it. The return
    // value is dropped; a failure stays in the photo's `error` and is raised when the asset loop
    // reaches it.
    QtConcurrent::blockingMap(photos, [](Photo& photo) { writeImage(photo.path, photo.spec, &photo.error); });

    PHLibraryBuilder builder(library);
    builder.deferIndexes();
    // Maps a keyword's name to the identifier the builder returned. The asset loop looks keywords
    // up by these exact names, including "1 Star" to "5 Star", so all of them must be added before
    // it starts.
    QMap<QString, QString> keywords;
    for (size_t k = 0; k < std::size(kKeywords); ++k)
        keywords[QString::fromUtf8(kKeywords[k])] = builder.addKeyword(
            QString::fromUtf8(kKeywords[k]), kShortcuts[k] ? std::optional<QString>(QString::fromLatin1(kShortcuts[k])) : std::nullopt);
    for (int stars = 1; stars <= 5; ++stars)
        keywords[QStringLiteral("%1 Star").arg(stars)] = builder.addKeyword(QStringLiteral("%1 Star").arg(stars), QString::number(stars));

    QMap<QString, QStringList> byAlbum;
    QStringList all, favourites;
    // The rows-only photos come in the order of their capture dates, as a library imported over the years does.
    std::vector<qint64> rowDates(static_cast<size_t>(photoCount - imageFiles));
    for (qint64& seconds : rowDates)
        seconds = qint64(random.bounded(double(span)));
    // Row i reads entry i - imageFiles, so sorting here is what makes the dates rise with i. With
    // no more photos than image files the vector is empty.
    std::sort(rowDates.begin(), rowDates.end());
    // Filled while the image files are handled, which come first in the loop, so a rows-only photo
    // finds its record and content key here without reading the file again.
    std::vector<PHAssetRecord> fileRecords(static_cast<size_t>(imageFiles));
    std::vector<QString> fileKeys(static_cast<size_t>(imageFiles));
    for (int i = 0; i < photoCount; ++i) {
        // Past the image files the index wraps round: with 2000 files, photo 4500 shares file 500.
        // With a count of zero the loop body doesn't run, so there is no division by zero.
        Photo& photo = photos[size_t(i % imageFiles)];
        PHAssetRecord record;
        if (i < imageFiles) {
            if (!photo.error.isEmpty())
                return fail(QStringLiteral("Cannot write \"%1\": %2").arg(photo.path, photo.error));
            QString readError;
            // The record is taken from the file just written rather than from the spec, so it
            // holds what the reader finds in the metadata.
            if (!PhotoMetadataReader::read(photo.path, record, &readError))
                return fail(QStringLiteral("Cannot read back \"%1\": %2").arg(photo.path, readError));
            // Saved before the zone, flags, title and description are set below, so a later row
            // that copies it draws its own and doesn't inherit them.
            fileRecords[size_t(i)] = record;
            fileKeys[size_t(i)] = PhotoImporter::contentKey(photo.path);
        } else {
            // A row only: the file's own record with its own date and a position near the file's place.
            record = fileRecords[size_t(i % imageFiles)];
            record.creationDate = start.addSecs(rowDates[size_t(i - imageFiles)]);
            if (record.location) {
                record.location->latitude += (random.generateDouble() - 0.5) * 0.05;
                record.location->longitude += (random.generateDouble() - 0.5) * 0.05;
            }
        }
        // EXIF stores just an offset, which doesn't identify a zone, so the name kept from the
        // spec stage is put in here.
        record.timeZoneIdentifier = photo.zone;
        record.favorite = random.bounded(100) < 15;
        // Photos 97, 194 and so on go to the trash. The first photo is spared, so a library of up
        // to 97 photos has an empty trash.
        record.trashed = i > 0 && i % 97 == 0;
        if (photo.place >= 0) {
            const Place& place = kPlaces[photo.place];
            record.reverseLocation.isValid = true;
            record.reverseLocation.placeNames = QStringList{QString::fromUtf8(place.city), QString::fromUtf8(place.country)};
            PHPostalAddress address;
            address.city = QString::fromUtf8(place.city);
            address.country = QString::fromUtf8(place.country);
            address.isoCountryCode = QString::fromLatin1(place.isoCountry);
            record.reverseLocation.postalAddress = address;
            if (random.bounded(3) == 0)
                record.title = QStringLiteral("%1 %2").arg(QString::fromUtf8(place.city),
                                                           QString::fromLatin1(kAdjectives[random.bounded(int(std::size(kAdjectives)))]));
        }
        if (random.bounded(10) == 0)
            record.assetDescription = QStringLiteral("Photo number %1").arg(i + 1);
        auto asset = builder.addAsset(record, fileKeys[size_t(i % imageFiles)]);
        if (!asset)
            return fail(builder.lastError());
        QStringList ids;
        // Zero to two topic keywords, then a star rating for four photos in ten. The same topic
        // can be drawn twice, which is why duplicates are removed before the identifiers are
        // handed over.
        const int count = int(random.bounded(3));
        for (int k = 0; k < count; ++k)
            ids.append(keywords.value(QString::fromUtf8(kKeywords[random.bounded(int(std::size(kKeywords)))])));
        if (random.bounded(10) < 4)
            ids.append(keywords.value(QStringLiteral("%1 Star").arg(1 + random.bounded(5))));
        ids.removeDuplicates();
        builder.addKeywordsToAsset(asset->localIdentifier(), ids);
        // Trashed photos keep their keywords but leave the loop before the lists are filled, so
        // none of the albums built from those lists contains one.
        if (record.trashed)
            continue;
        all.append(asset->localIdentifier());
        if (record.favorite)
            favourites.append(asset->localIdentifier());
        if (photo.place >= 0)
            byAlbum[QString::fromLatin1(kPlaces[photo.place].album)].append(asset->localIdentifier());
    }

    // A Fisher-Yates shuffle on its own copy of the list, giving an album an order unlike that of
    // its dates. It draws from the shared generator, so the order of the album calls below is part
    // of what makes a library repeatable. Lists of one or no entries come back unchanged without a
    // draw.
    auto shuffled = [&random](QStringList list) {
        for (int i = int(list.size()) - 1; i > 0; --i)
            list.swapItemsAt(i, int(random.bounded(i + 1)));
        return list;
    };
    // Folders come before their contents because their identifiers are passed on as parents;
    // Americas sits inside Travel this way. The names looked up in byAlbum must match those in
    // kPlaces. A name that no photo used yields an empty list, so small libraries still get every
    // album, some of them empty.
    const QString travel = builder.addFolder(QStringLiteral("Travel"));
    builder.addAlbum(QStringLiteral("Europe"), shuffled(byAlbum.value("Europe")), travel);
    builder.addAlbum(QStringLiteral("Asia"), shuffled(byAlbum.value("Asia")), travel);
    builder.addAlbum(QStringLiteral("Africa"), byAlbum.value("Africa"), travel, 1, false);
    const QString americas = builder.addFolder(QStringLiteral("Americas"), travel);
    builder.addAlbum(QStringLiteral("North"), byAlbum.value("North"), americas);
    builder.addAlbum(QStringLiteral("South"), shuffled(byAlbum.value("South")), americas);
    builder.addAlbum(QStringLiteral("Oceania"), byAlbum.value("Oceania"), travel);
    builder.addAlbum(QStringLiteral("Best of"), shuffled(favourites));
    builder.addAlbum(QStringLiteral("Newest first"), all.mid(0, std::min<int>(40, int(all.size()))), {}, 1, false);
    builder.addUserSmartAlbum(QStringLiteral("Favourites"),
                              PHPredicate::comparison(PHPredicate::Key::Favorite, PHPredicate::Operator::Equal, 1).toJson());
    // Shuffling a copy of the whole list and taking the front gives up to 12 different photos at
    // random.
    builder.addSharedAlbum(QStringLiteral("Family"), true, true, shuffled(all).mid(0, std::min<int>(12, int(all.size()))));

    // A shared album of someone else's, holding photos that are not in the library itself.
    QStringList theirs;
    for (int i = 0; i < 3 && photoCount > 0; ++i) {
        const QString path = QStringLiteral("%1/SHARED_%2.JPG").arg(folder).arg(i + 1);
        ImageSpec spec;
        spec.seed = random.generate();
        spec.width = 480;
        spec.height = 320;
        // The day is a single digit after a fixed zero, giving 1 to 3 July 2023; this form holds
        // for at most nine photos.
        spec.localDateTime = QStringLiteral("2023:07:0%1 18:30:00").arg(i + 1);
        QString writeError;
        PHAssetRecord record;
        // The read is skipped if the write fails, so writeError holds the message of whichever
        // step went wrong.
        if (!writeImage(path, spec, &writeError) || !PhotoMetadataReader::read(path, record, &writeError))
            return fail(writeError);
        record.sourceType = PHAssetSourceType::CloudShared;
        // These assets go into `theirs` and not into `all`, and the albums made from the user's
        // own photos are already built. One that the builder turns down is left out of the album
        // without ending the run.
        if (auto asset = builder.addAsset(record, PhotoImporter::contentKey(path)))
            theirs.append(asset->localIdentifier());
    }
    builder.addSharedAlbum(QStringLiteral("From a friend"), false, true, theirs);

    QString commitError;
    // Comes after everything has been added; if it fails, the image files are removed along with
    // the library.
    if (!builder.commit(&commitError))
        return fail(commitError);
    return true;
}

} // namespace DemoLibraryGenerator
