/*
 * Exercises image requests against a small library built afresh for each test, holding one good
 * photo and several assets that must fail in different ways. A request collects deliveries while
 * the main event loop is pumped, since results arrive there, and stops at the first one not marked
 * degraded. The tests compare the number, size and origin of deliveries to tell apart the memory
 * cache, the 256-pixel rendition on disk and a new decode of the original. Several of them clear
 * the cache or make a new manager first, because a warm cache changes how many deliveries come.
 */
#include "platform/testing/EventPump.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHImageManager.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/photos/tests/HostileJpeg.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// One call of the result handler, with the thread it ran on so that a test can check where results
// are handed over.
struct Delivery {
    QImage image;
    PHImageResultInfo info;
    QThread* thread;
};

class PHImageManagerTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    PHPhotoLibraryPtr library;
    PHAssetPtr photo, missing, notLocal, broken, video, hostile;

    void SetUp() override
    {
        library = PHPhotoLibrary::create(dir.filePath("Images.photolibrary"));
        ASSERT_TRUE(library);
        QImage image(2000, 1500, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // The painter is a temporary that ends with this statement, so painting is finished before
        // the image is saved.
        QPainter(&image).fillRect(0, 0, 1000, 750, Qt::yellow);
        ASSERT_TRUE(image.save(dir.filePath("photo.jpg"), "jpeg", 80));
        QFile garbage(dir.filePath("broken.jpg"));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        // The first bytes are those of a JPEG, so a look at the start of the file is not enough to
        // reject it. The space after the last escape also ends it, as a hex escape takes in all
        // hex digits that follow.
        garbage.write("\xff\xd8\xff\xe0 this is no JPEG at all");
        garbage.close();
        QFile huge(dir.filePath("huge.jpg"));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        // The claimed size comes to about 4.29 billion pixels, so the request has to fail on the
        // header instead of allocating room for the picture.
        huge.write(HostileJpeg::claiming({true, 65500, 65500, 3}));
        huge.close();

        PHLibraryBuilder builder(library);
        // Each record claims 2000 x 1500 whatever its file holds, so the recorded size gives no
        // hint of which asset is bad.
        auto add = [&](const QString& path, bool local, PHAssetMediaType type = PHAssetMediaType::Image) {
            PHAssetRecord record;
            record.originalPath = path;
            record.pixelWidth = 2000;
            record.pixelHeight = 1500;
            record.locallyAvailable = local;
            record.mediaType = type;
            return builder.addAsset(record);
        };
        photo = add(dir.filePath("photo.jpg"), true);
        missing = add(dir.filePath("gone.jpg"), true);
        // The file does exist, so the flag in the record is the one thing that can make this
        // request fail. The video below likewise points to a readable JPEG and differs in its
        // media type.
        notLocal = add(dir.filePath("photo.jpg"), false);
        broken = add(dir.filePath("broken.jpg"), true);
        video = add(dir.filePath("photo.jpg"), true, PHAssetMediaType::Video);
        hostile = add(dir.filePath("huge.jpg"), true);
        ASSERT_TRUE(builder.commit());
    }

    // Requests and collects deliveries on the main thread until a final one (or the time runs out).
    std::vector<Delivery> request(PHImageManager& manager, const PHAssetPtr& asset, QSize size,
                                  PHImageRequestOptions options = {}, PHImageContentMode mode = PHImageContentMode::AspectFit)
    {
        std::vector<Delivery> deliveries;
        bool done = false;
        manager.requestImage(asset, size, mode, options, [&](const QImage& image, const PHImageResultInfo& info) {
            deliveries.push_back({image, info, QThread::currentThread()});
            // An error also ends the wait, as long as it is not marked degraded.
            done = !info.degraded;
        });
        spin([&] { return done; });
        return deliveries;
    }

    static void spin(const std::function<bool()>& until, int milliseconds = 10000) { pumpUntil(until, milliseconds); }
};

TEST_F(PHImageManagerTest, SmallRequestIsOneFinalResultOnTheMainThreadAndLandsOnDisk)
{
    PHCachingImageManager manager;
    const auto deliveries = request(manager, photo, QSize(200, 200));
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_FALSE(deliveries[0].info.degraded);
    EXPECT_FALSE(deliveries[0].info.error);
    // Fitting 2000 x 1500 into 200 x 200 scales by 0.1, which gives 200 x 150.
    EXPECT_EQ(deliveries[0].image.size(), QSize(200, 150));
    EXPECT_EQ(deliveries[0].thread, QCoreApplication::instance()->thread());
    const QString uuid = photo->uuid();
    // Renditions are stored in subfolders named after the first two characters of the uuid.
    EXPECT_TRUE(QFile::exists(library->thumbnailsPath() + "/" + uuid.left(2) + "/" + uuid + "_256.jpg"));

    // Aspect fill covers the target.
    const auto filled = request(manager, photo, QSize(100, 100), {}, PHImageContentMode::AspectFill);
    ASSERT_EQ(filled.size(), 1u);
    // Filling takes the larger scale, 100 / 1500, so the width becomes 133.3 and is cut to 133.
    // The image overhangs the target and is not cropped to it.
    EXPECT_EQ(filled[0].image.size(), QSize(133, 100));
}

TEST_F(PHImageManagerTest, OpportunisticDeliversADegradedImageFirst)
{
    PHCachingImageManager manager;
    const auto deliveries = request(manager, photo, QSize(800, 800));
    ASSERT_EQ(deliveries.size(), 2u);
    EXPECT_TRUE(deliveries[0].info.degraded);
    EXPECT_LE(std::max(deliveries[0].image.width(), deliveries[0].image.height()), 256);
    EXPECT_FALSE(deliveries[1].info.degraded);
    EXPECT_EQ(deliveries[1].image.size(), QSize(800, 600));

    PHImageRequestOptions highQuality;
    highQuality.deliveryMode = PHImageRequestOptions::DeliveryMode::HighQualityFormat;
    // With the cache emptied, a single delivery must come from the delivery mode and not from an
    // image kept by the request above.
    manager.clearMemoryCache();
    const auto single = request(manager, photo, QSize(800, 800), highQuality);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_FALSE(single[0].info.degraded);

    const auto full = request(manager, photo, PHImageManagerMaximumSize, highQuality);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_EQ(full[0].image.size(), QSize(2000, 1500));
}

TEST_F(PHImageManagerTest, AFullSizeImageAskedForAgainIsNotDecodedAgain)
{
    PHCachingImageManager manager;
    const auto first = request(manager, photo, PHImageManagerMaximumSize);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first[0].info.degraded);
    ASSERT_EQ(first[1].image.size(), QSize(2000, 1500));

    // The same photo again (a view resized, a second view): the kept decode at once, with no degraded picture.
    const auto again = request(manager, photo, PHImageManagerMaximumSize);
    ASSERT_EQ(again.size(), 1u);
    EXPECT_FALSE(again[0].info.degraded);
    // Equal cache keys mean that both images share the same pixel data, which a second decode
    // could not produce.
    EXPECT_EQ(again[0].image.cacheKey(), first[1].image.cacheKey());

    manager.clearMemoryCache();
    const auto cold = request(manager, photo, PHImageManagerMaximumSize);
    ASSERT_EQ(cold.size(), 2u);
    EXPECT_NE(cold[1].image.cacheKey(), first[1].image.cacheKey());
}

TEST_F(PHImageManagerTest, NothingArrivesAfterCancel)
{
    PHCachingImageManager manager;
    int delivered = 0;
    const PHImageRequestID id = manager.requestImage(photo, QSize(800, 800), PHImageContentMode::AspectFit, {},
                                                     [&](const QImage&, const PHImageResultInfo&) { ++delivered; });
    EXPECT_NE(id, PHInvalidImageRequestID);
    // The main loop has not run since the request, so no result can have been delivered before the
    // cancel.
    manager.cancelImageRequest(id);
    manager.cancelImageRequest(id);     // twice is harmless
    manager.cancelImageRequest(123456); // unknown too
    // The condition is never met, so this pumps for the full 400 ms and gives a late delivery time
    // to show up.
    spin([] { return false; }, 400);
    EXPECT_EQ(delivered, 0);
}

TEST_F(PHImageManagerTest, ErrorsInsteadOfImages)
{
    PHCachingImageManager manager;
    const struct {
        const char* name;
        PHAssetPtr asset;
        int code;
    } cases[] = {
        {"missing original", missing, PHErrorCode::NotAvailableLocally},
        {"not on this computer", notLocal, PHErrorCode::NotAvailableLocally},
        {"broken file", broken, PHErrorCode::UnreadableImage},
        {"video", video, PHErrorCode::UnreadableImage},
        {"header claiming 65500 x 65500", hostile, PHErrorCode::UnreadableImage},
    };
    // Each failure must come as one delivery with a null image and a code, with no degraded
    // picture ahead of it, even at a size where a good photo gives two.
    for (const auto& c : cases) {
        const auto deliveries = request(manager, c.asset, QSize(800, 800));
        ASSERT_EQ(deliveries.size(), 1u) << c.name;
        EXPECT_TRUE(deliveries[0].image.isNull()) << c.name;
        ASSERT_TRUE(deliveries[0].info.error) << c.name;
        EXPECT_EQ(deliveries[0].info.error->code, c.code) << c.name;
    }
}

TEST_F(PHImageManagerTest, SynchronousRequestsAnswerBeforeReturning)
{
    PHCachingImageManager manager;
    PHImageRequestOptions options;
    // Nothing pumps the event loop in this test, so the handler must have run inside requestImage.
    // The default delivery mode would otherwise send a degraded image first, but a synchronous
    // request gives the final one alone.
    options.synchronous = true;
    std::vector<Delivery> deliveries;
    manager.requestImage(photo, QSize(800, 800), PHImageContentMode::AspectFit, options,
                         [&](const QImage& image, const PHImageResultInfo& info) {
                             deliveries.push_back({image, info, QThread::currentThread()});
                         });
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_FALSE(deliveries[0].info.degraded);
    EXPECT_EQ(deliveries[0].image.size(), QSize(800, 600));
}

TEST_F(PHImageManagerTest, MemoryCacheIsCappedInBytesAndCachingCanStop)
{
    PHCachingImageManager manager;
    manager.setMemoryCacheLimit(300 * 1024);
    request(manager, photo, QSize(900, 900)); // a 1024 rendition (3 MB) does not fit
    EXPECT_LE(manager.memoryCacheCost(), 300 * 1024);
    manager.setMemoryCacheLimit(64 * 1024 * 1024);

    manager.startCachingImages({photo}, QSize(200, 200), PHImageContentMode::AspectFit, {});
    // Caching goes on in the background, so its effect has to be waited for.
    spin([&] { return manager.memoryCacheCost() > 0; });
    EXPECT_GT(manager.memoryCacheCost(), 0);
    // Size, mode and options repeat those given at the start, and the cost must be zero at once,
    // without pumping.
    manager.stopCachingImages({photo}, QSize(200, 200), PHImageContentMode::AspectFit, {});
    EXPECT_EQ(manager.memoryCacheCost(), 0);

    // The disk rendition still answers.
    const auto deliveries = request(manager, photo, QSize(200, 200));
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_FALSE(deliveries[0].image.isNull());
}

// Waiting for the decodes: the caching job has filled the cache from its own thread, and the request's result waits
// for the main loop, which has not run.
TEST_F(PHImageManagerTest, WaitingForDecodesLeavesNothingUnderWay)
{
    PHCachingImageManager manager;
    manager.startCachingImages({photo}, QSize(200, 200), PHImageContentMode::AspectFit, {});
    int delivered = 0;
    PHImageRequestOptions options;
    // This mode sends no degraded image, so the count at the end must be exactly one.
    options.deliveryMode = PHImageRequestOptions::DeliveryMode::HighQualityFormat;
    manager.requestImage(photo, QSize(300, 300), PHImageContentMode::AspectFit, options,
                         [&](const QImage&, const PHImageResultInfo&) { ++delivered; });
    PHImageManager::waitForDecodes();
    EXPECT_GT(manager.memoryCacheCost(), 0);
    EXPECT_EQ(delivered, 0);
    spin([&] { return delivered > 0; });
    EXPECT_EQ(delivered, 1);
}

TEST_F(PHImageManagerTest, StoredRenditionsAreWholeAndADamagedOneIsMadeAgain)
{
    const QString uuid = photo->uuid();
    const QString folder = library->thumbnailsPath() + "/" + uuid.left(2);
    const QString stored = folder + "/" + uuid + "_256.jpg";
    {
        // The manager lives in its own block, so it is gone before the folder is looked at.
        PHCachingImageManager manager;
        ASSERT_EQ(request(manager, photo, QSize(200, 200)).size(), 1u);
    }
    // Comparing the whole listing also catches a temporary file left behind by the write.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{uuid + "_256.jpg"}) << "nothing but the rendition is left";
    // The longer side becomes 256 and the other 1500 * 256 / 2000 = 192.
    EXPECT_EQ(QImage(stored).size(), QSize(256, 192));

    // As a crash can leave a file that was never written out: empty, or cut short.
    const QByteArray whole = [&] {
        QFile file(stored);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Two bytes keep the start of a JPEG and nothing more, while the empty case leaves a file that
    // exists but has no content. Existence alone must therefore not count as a usable rendition.
    for (const QByteArray& damaged : {QByteArray(), whole.left(2)}) {
        {
            QFile file(stored);
            // Opening for writing alone truncates the file, so none of the good rendition remains
            // behind the damaged bytes.
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(damaged);
        }
        PHCachingImageManager manager; // nothing in memory
        const auto deliveries = request(manager, photo, QSize(200, 200));
        ASSERT_EQ(deliveries.size(), 1u);
        // The caller sees a normal result, and the damage does not surface as an error.
        EXPECT_EQ(deliveries[0].image.size(), QSize(200, 150));
        EXPECT_EQ(QImage(stored).size(), QSize(256, 192)) << "made again from the original";
    }
}

} // namespace
