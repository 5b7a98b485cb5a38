// A library holding photos whose files claim sizes they do not hold opens in the grid: those show as photos that
// cannot be read, the others get their thumbnails, and the program's memory stays small. A program of its own, so
// that its peak resident memory is this test's alone.
#include "itemviews/grid/PhotoGridThumbnails.h"
#include "itemviews/grid/PhotoGridViewController.h"

#include "library/CollectionAssetCollection.h"
#include "library/tests/ManagedLibrary.h"
#include "platform/photos/tests/HostileJpeg.h"
#include "platform/testing/EventPump.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <cstdio>

#include <sys/resource.h>

namespace {

// Builds an album of 21 photos, three rounds of six hostile files and one good JPEG, shows it in a
// real grid, waits until every photo has either failed or has a final thumbnail, then reads the
// peak memory of the process.
TEST(PhotoGridHostilePhotosTest, HostileFilesShowAsUnreadableWhileTheOthersGetThumbnails)
{
    using HostileJpeg::claiming;
    ManagedLibrary& managed = ManagedLibrary::instance();
    QTemporaryDir dir;
    // Writes the bytes and returns the full path. The QFile closes when the lambda returns, so the
    // file is complete on disk before a record points at it.
    const auto fileWith = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    // Each of these alone took the program past 2 GB; the import stores the sizes the headers claim.
    const struct {
        const char* name;
        QByteArray bytes;
        // Copied into the record below. scans.jpg claims only 8 by 8, so it has to fail for
        // something other than its dimensions.
        QSize claimed;
    } hostile[] = {
        {"progressive-65500.jpg", claiming({true, 65500, 65500, 1}), {65500, 65500}},
        {"progressive-colour-32000.jpg", claiming({true, 32000, 32000, 3}), {32000, 32000}},
        {"baseline-14856.jpg", claiming({false, 14856, 16320, 1}), {14856, 16320}},
        {"cmyk-30000.jpg", claiming({true, 30000, 30000, 4}), {30000, 30000}},
        {"progressive-colour-10000.jpg", claiming({true, 10000, 10000, 3}, 600'000), {10000, 10000}},
        {"scans.jpg", HostileJpeg::withScans(500), {8, 8}},
    };
    AssetList photos;
    QStringList unreadable;
    // The round's number goes into each file name, as in 0-scans.jpg and 1-scans.jpg, so no round
    // overwrites the files of another.
    for (int copy = 0; copy < 3; ++copy) {
        for (const auto& h : hostile) {
            PHAssetRecord record;
            record.originalPath = fileWith(QStringLiteral("%1-%2").arg(copy).arg(QLatin1String(h.name)), h.bytes);
            record.pixelWidth = h.claimed.width();
            record.pixelHeight = h.claimed.height();
            photos.push_back(managed.addPhoto(record));
            // The record is given no identifier here, so it is taken from the asset that addPhoto
            // returns.
            unreadable.append(photos.back()->localIdentifier());
        }
        QImage picture(640, 480, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        PHAssetRecord record;
        record.originalPath = dir.filePath(QStringLiteral("good-%1.jpg").arg(copy));
        ASSERT_TRUE(picture.save(record.originalPath, "jpeg"));
        record.pixelWidth = 640;
        record.pixelHeight = 480;
        photos.push_back(managed.addPhoto(record));
    }
    const auto album = managed.addAlbum(QStringLiteral("Hostile photos"), photos);
    auto collection = std::make_shared<CollectionAssetCollection>(album, CollectionFilterOptions{});
    QThreadPool::globalInstance()->waitForDone();

    PhotoGridViewController controller;
    controller.view()->resize(1200, 1000);
    controller.headerDidChangeZoom(0.0); // the smallest thumbnails: every photo in view
    controller.setAssetCollection(collection);
    controller.view()->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller.view()));
    PhotoGridThumbnails* thumbnails = controller.thumbnails();
    // A photo counts as settled once it has failed or holds an image at the current size; an
    // interim image alone keeps the wait going.
    const auto settled = [&] {
        for (const PHAssetPtr& photo : photos) {
            const auto shown = thumbnails->thumbnail(photo->localIdentifier());
            if (!shown.failed && !shown.current)
                return false;
        }
        return true;
    };
    ASSERT_TRUE(pumpUntil(settled, 60000));
    for (const PHAssetPtr& photo : photos) {
        const QString id = photo->localIdentifier();
        SCOPED_TRACE(photo->originalPath().toStdString());
        const auto shown = thumbnails->thumbnail(id);
        // The two checks work in both directions: a hostile photo must fail and have no image, a
        // good one must have an image and no failure.
        EXPECT_EQ(shown.failed, unreadable.contains(id));
        EXPECT_EQ(shown.image.isNull(), unreadable.contains(id));
    }
    rusage usage {};
    ASSERT_EQ(getrusage(RUSAGE_SELF, &usage), 0);
    std::printf("peak resident memory: %ld MiB\n", usage.ru_maxrss / 1024);
    // Linux reports ru_maxrss in KiB, so 1024 * 1024 is 1 GiB. It is a high-water mark, which
    // catches a brief peak during decoding even after the memory was freed.
    EXPECT_LT(usage.ru_maxrss, 1024 * 1024) << "peak resident memory in KiB";
}

} // namespace
