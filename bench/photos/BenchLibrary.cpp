/*
 * Builds a photo library on disk for the benchmarks and hands out one shared instance per size.
 * The first request for a size runs the constructor, which either reopens a library kept from an
 * earlier run or writes eight images and fills a new library with keywords, photos and albums.
 * Random draws come from a fixed seed, so each fresh build of a given size gets the same mix. A
 * failure to create or commit ends the process.
 */
#include "bench/photos/BenchLibrary.h"

#include "platform/photos/PHLibraryBuilder.h"
#include "tools/photolibrary/DemoLibraryGenerator.h"

#include <QDir>
#include <QRandomGenerator>

#include <cstdio>
#include <map>
#include <memory>

BenchLibrary& BenchLibrary::shared() { return withPhotos(100000); }

BenchLibrary& BenchLibrary::withPhotos(int photos)
{
    // The map owns the libraries until the process exits, so returned references stay valid when
    // other sizes are added. Nothing here locks it.
    static std::map<int, std::unique_ptr<BenchLibrary>> libraries;
    std::unique_ptr<BenchLibrary>& library = libraries[photos];
    if (!library)
        library.reset(new BenchLibrary(photos));
    return *library;
}

BenchLibrary::BenchLibrary(int photos)
{
    // MORVANE_BENCH_DATA keeps the library between runs (it takes a few seconds to make).
    const QString keep = qEnvironmentVariable("MORVANE_BENCH_DATA");
    const QString folder = keep.isEmpty() ? dir.path() : keep;
    // The size is part of the name so that several sizes can share one kept folder: 1000000 gives
    // Bench-1000000.photolibrary.
    path = folder + (photos == 100000 ? QStringLiteral("/Bench.photolibrary")
                                       : QStringLiteral("/Bench-%1.photolibrary").arg(photos));
    // Filled before the early return, because a reopened library needs these paths too.
    for (int i = 0; i < 8; ++i)
        imageFiles.append(folder + QStringLiteral("/image%1.jpg").arg(i));
    // A kept library is reused as it stands, so changes to the generation below show only once the
    // kept one is deleted.
    if (!keep.isEmpty() && PHPhotoLibrary::open(path)) {
        photoCount = photos;
        return;
    }
    QDir().mkpath(folder);
    QDir(path).removeRecursively();
    QString error;
    auto library = PHPhotoLibrary::create(path, &error);
    if (!library) {
        std::fprintf(stderr, "Cannot make the benchmark library: %s\n", qPrintable(error));
        std::abort();
    }
    for (int i = 0; i < 8; ++i) {
        DemoLibraryGenerator::ImageSpec spec;
        spec.seed = quint32(i + 1);
        spec.width = 1600;
        spec.height = 1200;
        spec.localDateTime = QStringLiteral("2020:01:01 12:00:00");
        DemoLibraryGenerator::writeImage(imageFiles[i], spec, &error);
    }

    QRandomGenerator random(42);
    PHLibraryBuilder builder(library);
    builder.deferIndexes();
    QStringList keywords;
    // Order matters: the common and rare keywords must stay at indexes 0 and 1, which the photo
    // loop uses directly.
    for (const char* title : {kCommonKeyword, kRareKeyword, "City", "Food", "Sunset", "Street", "Mountains", "Café"})
        keywords.append(builder.addKeyword(QString::fromUtf8(title)));
    for (int stars = 1; stars <= 5; ++stars)
        keywords.append(builder.addKeyword(QStringLiteral("%1 Star").arg(stars)));
    for (int i = 0; i < 30; ++i)
        keywords.append(builder.addKeyword(QStringLiteral("Keyword %1").arg(i)));

    const QDateTime start(QDate(2010, 1, 1), QTime(0, 0), Qt::UTC);
    QStringList albumPhotos;
    for (int i = 0; i < photos; ++i) {
        PHAssetRecord record;
        record.originalPath = imageFiles[i % imageFiles.size()];
        record.originalFilename = QStringLiteral("IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0'));
        record.fileSize = 300000;
        record.creationDate = start.addSecs(qint64(random.bounded(400000000)));
        // Later than every creation date, and one second apart in insertion order.
        record.addedDate = start.addSecs(400000000 + i);
        record.pixelWidth = 1600;
        record.pixelHeight = 1200;
        record.favorite = random.bounded(5) == 0;
        if (random.bounded(3) == 0)
            record.title = QStringLiteral("Photo %1").arg(i);
        if (random.bounded(10) < 3)
            record.location = PHLocation(random.bounded(180.0) - 90, random.bounded(360.0) - 180);
        record.extended.cameraMake = QStringLiteral("Lumetra");
        record.extended.cameraModel = QStringLiteral("LX-7");
        auto asset = builder.addAsset(record);
        QStringList own;
        if (random.bounded(3) == 0)
            own.append(keywords[0]);
        if (random.bounded(10) == 0)
            own.append(keywords[1]);
        // Picks from index 2 up, so the shares of the first two keywords stay as drawn and no
        // photo gets a keyword twice.
        if (random.bounded(2) == 0)
            own.append(keywords[2 + int(random.bounded(int(keywords.size()) - 2))]);
        if (!own.isEmpty())
            builder.addKeywordsToAsset(asset->localIdentifier(), own);
        if (i % 10 == 0)
            albumPhotos.append(asset->localIdentifier());
    }
    const QString albums = builder.addFolder(QStringLiteral("Albums"));
    // 100,000 photos give 10,000 candidates, exactly 50 albums of 200. With fewer photos the last
    // albums come out short or empty.
    for (int a = 0; a < 50; ++a)
        builder.addAlbum(QStringLiteral("Album %1").arg(a), albumPhotos.mid(a * 200, 200), albums);
    if (!builder.commit(&error)) {
        std::fprintf(stderr, "Cannot fill the benchmark library: %s\n", qPrintable(error));
        std::abort();
    }
    photoCount = photos;
}
