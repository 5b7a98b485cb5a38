/*
 * Fills a photo library with generated records, or reopens a kept one, and hands out one instance
 * per size. The constructor does the making when a size is first asked for; use() then points the
 * collections at that library, a shared setting, so code that alternates between sizes calls it
 * before each turn. A version file beside the library is written last and tells a later run that
 * the kept library can be reopened. A library that cannot be made or filled ends the process.
 */
#include "library/bench/CollectionBenchLibrary.h"

#include "library/AssetCollectionSupport.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHLibraryBuilder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cstdio>
#include <cstdlib>

CollectionBenchLibrary& CollectionBenchLibrary::shared()
{
    CollectionBenchLibrary& library = ofSize(kPhotos);
    library.use();
    return library;
}

CollectionBenchLibrary& CollectionBenchLibrary::ofSize(int photos)
{
    // Each static is built when control first reaches it, so the million is made only if asked
    // for. Any other size gets the 100,000.
    if (photos == kMillion) {
        static CollectionBenchLibrary million(kMillion);
        return million;
    }
    static CollectionBenchLibrary library(kPhotos);
    return library;
}

void CollectionBenchLibrary::use() const
{
    // The collections read this library, not the one the gateway would choose.
    AssetCollectionSupport::setLibraryForTesting(library);
}

PHAssetCollectionPtr CollectionBenchLibrary::libraryCollection() const
{
    return PHAssetCollection::transientAssetCollection(PHAsset::fetchAssets(PHFetchOptions(library)), QStringLiteral("Library"));
}

namespace {

// Raised whenever the library made below changes: a kept library made by another version is made again.
constexpr int kGeneratorVersion = 2;

QString versionPath(const QString& library) { return library + QStringLiteral(".version"); }

bool madeByThisVersion(const QString& library)
{
    QFile file(versionPath(library));
    return file.open(QIODevice::ReadOnly) && file.readAll().trimmed() == QByteArray::number(kGeneratorVersion);
}

} // namespace

CollectionBenchLibrary::CollectionBenchLibrary(int photos) : photoCount(photos)
{
    const QString keep = qEnvironmentVariable("MORVANE_BENCH_DATA");
    // Without the variable the library lives in the temporary folder, which is removed along with
    // this object.
    const QString folder = keep.isEmpty() ? dir.path() : keep;
    path = folder + (photos == kPhotos ? QStringLiteral("/Collections.photolibrary")
                                       : QStringLiteral("/Collections%1.photolibrary").arg(photos));
    // A kept library that fails to open is made again below, like one of another version.
    if (!keep.isEmpty() && madeByThisVersion(path) && (library = PHPhotoLibrary::open(path)))
        return;
    QDir().mkpath(folder);
    // The version file goes first, so that a run broken off halfway leaves none and the next one
    // starts over.
    QFile::remove(versionPath(path));
    QDir(path).removeRecursively();
    QString error;
    library = PHPhotoLibrary::create(path, &error);
    if (!library) {
        std::fprintf(stderr, "Cannot make the benchmark library: %s\n", qPrintable(error));
        std::abort();
    }
    // The fixed seed gives the same photos each time. Adding, dropping or reordering a draw shifts
    // the ones after it, which changes the library and calls for a new kGeneratorVersion.
    QRandomGenerator random(7);
    PHLibraryBuilder builder(library);
    builder.deferIndexes();
    const QString beach = builder.addKeyword(QStringLiteral("Beach"));
    const QString family = builder.addKeyword(QStringLiteral("Family"));
    QStringList stars;
    for (int rating = 1; rating <= 5; ++rating)
        stars.append(builder.addKeyword(QStringLiteral("%1 Star").arg(rating)));
    QStringList others;
    for (int i = 0; i < 30; ++i)
        others.append(builder.addKeyword(QStringLiteral("Keyword %1").arg(i)));

    const QDateTime start(QDate(2012, 1, 1), QTime(0, 0), Qt::UTC);
    for (int i = 0; i < photos; ++i) {
        PHAssetRecord record;
        record.originalPath = QStringLiteral("/nonexistent/IMG_%1.JPG").arg(i);
        record.originalFilename = QStringLiteral("IMG_%1.JPG").arg(i, 6, 10, QLatin1Char('0'));
        record.creationDate = start.addSecs(qint64(random.bounded(300000000)));
        // Creation dates are random within the first 300,000,000 seconds; added dates begin after
        // them and rise by one second per photo, so sorting by added date gives the order of
        // making.
        record.addedDate = start.addSecs(300000000 + i);
        record.pixelWidth = 4000;
        record.pixelHeight = 3000;
        record.favorite = random.bounded(5) == 0;
        record.mediaType = random.bounded(20) == 0 ? PHAssetMediaType::Video : PHAssetMediaType::Image;
        if (random.bounded(3) == 0)
            record.title = QStringLiteral("Photo %1").arg(i);
        if (random.bounded(10) < 3)
            record.location = PHLocation(random.bounded(180.0) - 90, random.bounded(360.0) - 180);
        const auto asset = builder.addAsset(record);
        if (!asset) {
            std::fprintf(stderr, "Cannot add a photo: %s\n", qPrintable(builder.lastError()));
            std::abort();
        }
        QStringList keywords;
        if (random.bounded(3) == 0)
            keywords.append(beach);
        if (random.bounded(10) == 0)
            keywords.append(family);
        // Two draws: one photo in five gets a rating, then one of five is picked, so each rating
        // falls on about 4,000 of 100,000 photos.
        if (random.bounded(5) == 0)
            keywords.append(stars[int(random.bounded(5))]);
        if (random.bounded(2) == 0)
            keywords.append(others[int(random.bounded(int(others.size())))]);
        if (!keywords.isEmpty())
            builder.addKeywordsToAsset(asset->localIdentifier(), keywords);
    }
    if (!builder.commit(&error)) {
        std::fprintf(stderr, "Cannot fill the benchmark library: %s\n", qPrintable(error));
        std::abort();
    }
    // If this cannot be written, the library still serves this run but is made again by the next.
    QFile version(versionPath(path));
    if (version.open(QIODevice::WriteOnly))
        version.write(QByteArray::number(kGeneratorVersion) + '\n');
}
