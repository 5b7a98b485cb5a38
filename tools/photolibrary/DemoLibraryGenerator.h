#pragma once

#include <QString>

#include <vector>

// Makes a library of generated photos to try the application on: JPEG files with capture dates spread over
// years, GPS positions on several continents with place names, camera data, titles for some, keywords and star
// keywords, favourites, a few photos in the trash, albums in folders with manual order, an album sorted by date,
// a user smart album and shared albums (one owned, one not). The same count gives the same library.
namespace DemoLibraryGenerator {

// `libraryPath` must not exist yet. The images are written into the library's originals folder.
bool generate(const QString& libraryPath, int photoCount, QString* error);

// One generated JPEG with EXIF metadata (for the demo and for tests of the importer).
struct ImageSpec {
    int width = 1200;
    int height = 800;
    quint32 seed = 1;
    QString localDateTime;  // "yyyy:MM:dd HH:mm:ss", empty: no date
    QString offset;         // "+02:00", empty: no offset
    bool hasLocation = false;
    double latitude = 0;
    double longitude = 0;
    double altitude = 0;
    QString make, model, lens;
    double focalLength = 0, aperture = 0, exposureTime = 0;
    int iso = 0;
    // Further metadata, written after the fields above (so a tag here replaces one of theirs): "Exif.…" keys in
    // their tag's own type unless `asText` (then as ASCII text, as some writers do), "Xmp.…" and "Iptc.…" keys.
    struct Tag {
        QString key;
        QString value;
        bool asText = false;
    };
    std::vector<Tag> tags;
    // A whole XMP packet, written as it stands in place of the "Xmp.…" tags (namespaces of its own, as cameras and
    // editors write them).
    QString xmpPacket;
};
bool writeImage(const QString& path, const ImageSpec& spec, QString* error);

} // namespace DemoLibraryGenerator
