/*
 * Checks that images come out upright and in the right proportions for the eight EXIF
 * orientations, and that a library with an older schema is upgraded when opened. The first test
 * writes one JPEG per orientation with a red quarter in the stored top-left, requests it at
 * several sizes and looks for the corner where the red ends up. The second takes a new library
 * back to schema version 1 through SQL and opens it again.
 */
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHImageManager.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/internal/Schema.h"
#include "platform/photos/internal/Sql.h"
#include "platform/photos/tests/OrientedJpeg.h"
#include "platform/testing/EventPump.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A JPEG whose pixels are stored 400×300 with the top-left quarter red, carrying EXIF orientation `orientation`.
QByteArray orientedJpeg(int orientation)
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, 200, 150, Qt::red);
    // The orientation is added after encoding, so the stored pixels are the same for each value
    // and the tag alone says how to turn them.
    return OrientedJpeg::withOrientation(OrientedJpeg::encoded(image), orientation);
}

// Where the stored top-left pixel is seen for each orientation: 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left.
constexpr int kRedCorner[9] = {-1, 0, 1, 2, 3, 0, 1, 2, 3};

class PHImageOrientationTest : public ::testing::Test {
protected:
    QTemporaryDir dir;

    // Pumps the main loop until a delivery that is not degraded arrives and returns its image. An
    // error on any delivery fails the test, and a timeout gives a null image.
    QImage requestFinal(PHImageManager& manager, const PHAssetPtr& asset, QSize size, PHImageContentMode mode,
                        PHImageRequestOptions::DeliveryMode delivery = PHImageRequestOptions::DeliveryMode::Opportunistic)
    {
        PHImageRequestOptions options;
        options.deliveryMode = delivery;
        QImage result;
        bool done = false;
        manager.requestImage(asset, size, mode, options, [&](const QImage& image, const PHImageResultInfo& info) {
            EXPECT_FALSE(info.error) << (info.error ? info.error->description.toStdString() : std::string());
            if (!info.degraded) {
                result = image;
                done = true;
            }
        });
        pumpUntil([&] { return done; }, 20000);
        EXPECT_TRUE(done);
        return result;
    }

    // Loose limits instead of exact colours, because JPEG compression and scaling shift the
    // values.
    static bool isRed(QRgb pixel) { return qRed(pixel) > 200 && qBlue(pixel) < 80; }

    // Samples one pixel an eighth of the way in from each corner, away from blurred edges; for 256
    // x 192 these are x 32 and 223, y 24 and 167. Returns the index of the one red corner,
    // numbered clockwise from the top-left as in kRedCorner, -1 if none is red and -2 if several
    // are.
    static int redCorner(const QImage& image)
    {
        const int x0 = image.width() / 8, x1 = image.width() - 1 - image.width() / 8;
        const int y0 = image.height() / 8, y1 = image.height() - 1 - image.height() / 8;
        const QPoint corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
        int found = -1;
        for (int i = 0; i < 4; ++i) {
            if (isRed(image.pixel(corners[i])))
                found = found == -1 ? i : -2;
        }
        return found;
    }
};

TEST_F(PHImageOrientationTest, SizesAndPixelsFollowEveryOrientation)
{
    auto library = PHPhotoLibrary::create(dir.filePath("Oriented.photolibrary"));
    ASSERT_TRUE(library);
    PHLibraryBuilder builder(library);
    // Nine slots let the orientation serve as the index; slot 0 stays null.
    std::vector<PHAssetPtr> assets(9), legacy(9);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QString path = dir.filePath(QStringLiteral("o%1.jpg").arg(orientation));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(orientedJpeg(orientation));
        file.close();
        // Orientations 5 to 8 include a quarter turn, so the displayed width and height are
        // swapped against the stored ones.
        const bool turned = orientation >= 5;
        PHAssetRecord record;
        record.originalPath = path;
        record.pixelWidth = turned ? 300 : 400;
        record.pixelHeight = turned ? 400 : 300;
        record.orientation = orientation;
        assets[size_t(orientation)] = builder.addAsset(record);
        // As libraries made before orientation was kept store it: the stored size, orientation unknown.
        record.pixelWidth = 400;
        record.pixelHeight = 300;
        record.orientation = 1;
        // Both assets share one file, so the tag in the JPEG still tells the true orientation that
        // this record lacks.
        legacy[size_t(orientation)] = builder.addAsset(record);
    }
    ASSERT_TRUE(builder.commit());

    PHCachingImageManager manager;
    using Delivery = PHImageRequestOptions::DeliveryMode;
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        const bool turned = orientation >= 5;
        const PHAssetPtr& asset = assets[size_t(orientation)];
        EXPECT_EQ(asset->orientation(), orientation);
        const QSize shown = turned ? QSize(300, 400) : QSize(400, 300);

        const QImage thumbnail = requestFinal(manager, asset, QSize(256, 256), PHImageContentMode::AspectFit);
        EXPECT_EQ(thumbnail.size(), turned ? QSize(192, 256) : QSize(256, 192));
        // Size alone could not tell a mirrored or half-turned image from an upright one; the red
        // corner does.
        EXPECT_EQ(redCorner(thumbnail), kRedCorner[orientation]);

        const QImage filled = requestFinal(manager, asset, QSize(100, 50), PHImageContentMode::AspectFill);
        // Upright, the larger scale is 100 / 400, giving 100 x 75. Turned, it is 100 / 300, giving
        // 100 x 133.
        EXPECT_EQ(filled.size(), turned ? QSize(100, 133) : QSize(100, 75));

        const QImage full = requestFinal(manager, asset, PHImageManagerMaximumSize, PHImageContentMode::AspectFit,
                                         Delivery::HighQualityFormat);
        EXPECT_EQ(full.size(), shown);
        EXPECT_EQ(redCorner(full), kRedCorner[orientation]);

        const QImage half = requestFinal(manager, asset, QSize(200, 200), PHImageContentMode::AspectFit, Delivery::FastFormat);
        EXPECT_EQ(half.size(), turned ? QSize(150, 200) : QSize(200, 150));

        // A stored size from before orientation was kept still gives the displayed proportions.
        const QImage old = requestFinal(manager, legacy[size_t(orientation)], QSize(256, 256), PHImageContentMode::AspectFit);
        // The record says 400 x 300 and upright, so 192 x 256 for a turned photo can come only
        // from the file itself.
        EXPECT_EQ(old.size(), turned ? QSize(192, 256) : QSize(256, 192));
    }
}

TEST_F(PHImageOrientationTest, LibrariesFromBeforeOrientationOpenAndReadAsUpright)
{
    const QString path = dir.filePath("Older.photolibrary");
    {
        // The library and builder end with this block, so neither is still open when the tables
        // are changed below.
        auto library = PHPhotoLibrary::create(path);
        ASSERT_TRUE(library);
        PHLibraryBuilder builder(library);
        PHAssetRecord record;
        // No such file is written; the test reads back the record and requests no image.
        record.originalPath = dir.filePath("old.jpg");
        record.pixelWidth = 640;
        record.pixelHeight = 480;
        ASSERT_TRUE(builder.addAsset(record));
        ASSERT_TRUE(builder.commit());
    }
    {
        // The library as the previous version wrote it.
        auto db = PhotosInternal::SqlConnection::open(path + "/database/Photos.sqlite", false, false, nullptr);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->execute("ALTER TABLE asset DROP COLUMN orientation"));
        // The triggers and the index go before the column, since SQLite refuses to drop a column
        // that an index or trigger still uses.
        ASSERT_TRUE(db->execute("DROP TRIGGER album_asset_date; DROP TRIGGER asset_date_in_albums; "
                                "DROP INDEX album_asset_by_date; ALTER TABLE album_asset DROP COLUMN creation_date"));
        // The stored version must match the reduced tables, so that opening takes this for an old
        // library and upgrades it.
        ASSERT_TRUE(db->execute("UPDATE meta SET value = '1' WHERE key = 'schema_version'"));
    }
    QString error;
    auto library = PHPhotoLibrary::open(path, &error);
    ASSERT_TRUE(library) << error.toStdString();
    const auto asset = PHAsset::fetchAssets(PHFetchOptions(library)).firstObject();
    ASSERT_TRUE(asset);
    // 1 is the upright orientation, the value a photo gets when its row had no orientation column.
    EXPECT_EQ(asset->orientation(), 1);
    EXPECT_EQ(asset->pixelWidth(), 640);

    auto db = PhotosInternal::SqlConnection::open(path + "/database/Photos.sqlite", false, false, nullptr);
    ASSERT_TRUE(db);
    auto version = db->prepare("SELECT value FROM meta WHERE key = 'schema_version'");
    ASSERT_TRUE(version.next());
    // Read over a separate connection, this shows that the upgrade was written to the database and
    // not just applied in memory.
    EXPECT_EQ(version.text(0), QString::number(PhotosInternal::kSchemaVersion));
}

} // namespace
