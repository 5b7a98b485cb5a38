/*
 * Stages image loads against a view and checks what the view shows and what the completion
 * reports. The fixture builds a small photo library in a temporary folder. Most tests pass the
 * loader a fake manager that only records requests, so each test delivers degraded, final, late or
 * empty results itself, in the order it wants to examine. Completions land in one shared vector,
 * whose length therefore also counts the calls. The geometry test needs no library, and the last
 * test runs the real shared manager, pumping events until the completion arrives.
 */
#include "ui/images/PhotoImageLoader.h"
#include "ui/images/PhotoImageView.h"
#include "ui/images/tests/FakeImageManager.h"

#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHLibraryBuilder.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "platform/testing/EventPump.h"

#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QImage filled(int width, int height, Qt::GlobalColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// Two photos of a library made in a temporary folder; their originals are real JPEG files.
class PhotoImageLoaderTest : public ::testing::Test {
protected:
    // Declared first so that it is destroyed last: the folder outlives the library stored in it.
    QTemporaryDir dir;
    PHPhotoLibraryPtr library;
    PHAssetPtr photoA, photoB, missing;
    // Each test's loader is a local, so it goes before the manager and the view it points to.
    FakeImageManager manager;
    PhotoImageView view;
    std::vector<bool> completions;

    void SetUp() override
    {
        library = PHPhotoLibrary::create(dir.filePath(QStringLiteral("Loader.photolibrary")));
        ASSERT_TRUE(library);
        QImage original = filled(1600, 1200, Qt::darkCyan);
        // The temporary painter ends with this statement, so the image is no longer being painted
        // on when it is saved.
        QPainter(&original).fillRect(0, 0, 800, 600, Qt::yellow);
        ASSERT_TRUE(original.save(dir.filePath(QStringLiteral("a.jpg")), "jpeg", 85));
        ASSERT_TRUE(filled(900, 1200, Qt::red).save(dir.filePath(QStringLiteral("b.jpg")), "jpeg", 85));
        PHLibraryBuilder builder(library);
        // Registers a photo by path and stated size without checking that the file exists.
        auto add = [&](const QString& name, int width, int height) {
            PHAssetRecord record;
            record.originalPath = dir.filePath(name);
            record.pixelWidth = width;
            record.pixelHeight = height;
            record.locallyAvailable = true;
            return builder.addAsset(record);
        };
        photoA = add(QStringLiteral("a.jpg"), 1600, 1200);
        photoB = add(QStringLiteral("b.jpg"), 900, 1200);
        // No gone.jpg is ever written: the library knows this photo, but there is no original to
        // decode.
        missing = add(QStringLiteral("gone.jpg"), 1600, 1200);
        ASSERT_TRUE(photoA && photoB && missing);
        // Loads without an explicit size take theirs from the view, so the expected request sizes
        // below follow from 300 × 200.
        view.resize(300, 200);
    }

    // The callback captures the fixture and appends one entry per call, so a completion called
    // twice shows up as two entries.
    PhotoImageLoader::Completion record()
    {
        return [this](bool shown) { completions.push_back(shown); };
    }
};

TEST_F(PhotoImageLoaderTest, NewestRequestWinsAndOlderCompletionIsNeverCalled)
{
    PhotoImageLoader loader(&view, &manager);
    bool aCompleted = false;
    loader.loadImage(photoA, false, std::nullopt, false, [&](bool) { aCompleted = true; });
    const PHImageRequestID first = manager.lastId();
    loader.loadImage(photoB, false, std::nullopt, false, record());
    const PHImageRequestID second = manager.lastId();

    EXPECT_TRUE(manager.cancelled.contains(first));
    EXPECT_EQ(loader.imageRequestID(), second);
    EXPECT_EQ(loader.assetIdentifier(), photoB->localIdentifier());

    // The newer photo is delivered first, so anything the older request still manages to do would
    // visibly overwrite the red picture.
    manager.deliver(second, filled(30, 40, Qt::red), false);
    // A's result comes late, even past the cancel (a manager may have been delivering already).
    manager.deliver(first, filled(40, 30, Qt::blue), false, true);
    // Calling the handler directly skips the cancelled mark and request id that deliver() fills
    // in. The loader must therefore recognise the stale result by its own means, not by what the
    // manager says about it.
    PHImageResultInfo uncancelled;
    manager.requests.at(first).handler(filled(40, 30, Qt::blue), uncancelled);

    EXPECT_FALSE(aCompleted);
    EXPECT_EQ(view.image().pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(PhotoImageLoaderTest, DegradedThenFinalCallsCompletionOnceForTheFinal)
{
    PhotoImageLoader loader(&view, &manager);
    view.setImage(filled(10, 10, Qt::green)); // the previous photo
    loader.loadImage(photoA, false, QSize(800, 600), true, record());
    EXPECT_FALSE(view.hasImage()) << "opportunistic loads clear the previous photo at once";
    // The reference stays good through the deliveries below, since a std::map never moves its
    // entries.
    const auto& request = manager.requests.at(manager.lastId());
    EXPECT_EQ(request.options.deliveryMode, PHImageRequestOptions::DeliveryMode::Opportunistic);
    EXPECT_EQ(request.options.resizeMode, PHImageRequestOptions::ResizeMode::None);
    EXPECT_TRUE(request.options.networkAccessAllowed);
    EXPECT_EQ(request.contentMode, PHImageContentMode::AspectFit);
    EXPECT_EQ(request.targetSize, QSize(800, 600));

    // A degraded picture is shown but is not the end of the load, so the completion must wait for
    // the final one.
    manager.deliver(manager.lastId(), filled(80, 60, Qt::gray), true);
    EXPECT_EQ(view.image().size(), QSize(80, 60));
    EXPECT_TRUE(completions.empty());

    manager.deliver(manager.lastId(), filled(800, 600, Qt::white), false);
    EXPECT_EQ(view.image().size(), QSize(800, 600));
    EXPECT_EQ(completions, std::vector<bool>{true});
}

TEST_F(PhotoImageLoaderTest, HighQualityLoadKeepsThePreviousImageUntilTheNewOneArrives)
{
    PhotoImageLoader loader(&view, &manager);
    view.setImage(filled(10, 10, Qt::green));
    // The fourth argument is false here, which asks for a single high-quality result. Nothing is
    // delivered in this test, so the 10 × 10 picture must still be in place.
    loader.loadImage(photoA, false, PHImageManagerMaximumSize, false, record());
    EXPECT_EQ(manager.requests.at(manager.lastId()).options.deliveryMode,
              PHImageRequestOptions::DeliveryMode::HighQualityFormat);
    EXPECT_EQ(manager.requests.at(manager.lastId()).targetSize, PHImageManagerMaximumSize);
    EXPECT_EQ(view.image().size(), QSize(10, 10));
}

TEST_F(PhotoImageLoaderTest, NilPhotoClearsTheViewCancelsAndCallsNoCompletion)
{
    PhotoImageLoader loader(&view, &manager);
    view.setImage(filled(10, 10, Qt::green));
    loader.loadImage(photoA, false, std::nullopt, false, record());
    const PHImageRequestID running = manager.lastId();
    // Even an opportunistic load with a completion makes no request for a null photo. Both loads
    // record into the same vector, so its staying empty covers the cancelled one too.
    loader.loadImage(nullptr, false, std::nullopt, true, record());
    EXPECT_TRUE(manager.cancelled.contains(running));
    EXPECT_FALSE(loader.imageRequestID());
    EXPECT_FALSE(view.hasImage());
    EXPECT_TRUE(completions.empty());
}

TEST_F(PhotoImageLoaderTest, NoImageLeavesTheViewEmptyAndReportsFailure)
{
    PhotoImageLoader loader(&view, &manager);
    loader.loadImage(missing, false, std::nullopt, true, record());
    // A null image that is not degraded is a final answer, so it completes the load with false.
    manager.deliver(manager.lastId(), QImage(), false);
    EXPECT_FALSE(view.hasImage());
    EXPECT_EQ(completions, std::vector<bool>{false});
}

TEST_F(PhotoImageLoaderTest, SquareCropAsksForTheShorterSideAndShowsTheCentredSquare)
{
    PhotoImageLoader loader(&view, &manager); // the view is 300 × 200
    loader.loadImage(photoA, true, std::nullopt, true, record());
    EXPECT_EQ(manager.requests.at(manager.lastId()).targetSize, QSize(200, 200));

    QImage delivered = filled(200, 150, Qt::black);
    // The centred square of a 200 × 150 picture starts at x = (200 - 150) / 2 = 25. Only that part
    // is white, so a crop shifted by a single pixel would bring a black column to one of the
    // corners checked below.
    QPainter(&delivered).fillRect(25, 0, 150, 150, Qt::white);
    manager.deliver(manager.lastId(), delivered, false);
    ASSERT_EQ(view.image().size(), QSize(150, 150));
    EXPECT_EQ(view.image().pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(view.image().pixelColor(149, 149), QColor(Qt::white));
}

TEST(PhotoImageLoaderGeometry, RequestSizeAndFitTable)
{
    // With cropping, both sides become the shorter one: 300 × 200 gives 200 × 200, and a view of
    // zero width gives 0 × 0. Without it the size passes unchanged.
    struct Case {
        QSize size;
        bool crop;
        QSize expected;
    } cases[] = {
        {{300, 200}, true, {200, 200}}, {{200, 300}, true, {200, 200}}, {{300, 200}, false, {300, 200}},
        {{64, 64}, true, {64, 64}},     {{0, 40}, true, {0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhotoImageLoader::requestSize(c.size, c.crop), c.expected) << c.size.width() << "x" << c.size.height();

    // The last argument allows enlarging. Here 400 × 200 is halved to 200 × 100 and centred at y =
    // (200 - 100) / 2 = 50. A 50 × 100 picture keeps its size when enlarging is off, and doubles
    // to 100 × 200 when it is on.
    EXPECT_EQ(PhotoImageView::fittedRect({400, 200}, {0, 0, 200, 200}, true), QRectF(0, 50, 200, 100));
    EXPECT_EQ(PhotoImageView::fittedRect({50, 100}, {0, 0, 200, 200}, false), QRectF(75, 50, 50, 100));
    EXPECT_EQ(PhotoImageView::fittedRect({50, 100}, {0, 0, 200, 200}, true), QRectF(50, 0, 100, 200));
    EXPECT_TRUE(PhotoImageView::fittedRect({}, {0, 0, 10, 10}, true).isEmpty());
    EXPECT_EQ(PhotoImageLoader::squareCropped(filled(10, 10, Qt::red)).size(), QSize(10, 10));
    EXPECT_TRUE(PhotoImageLoader::squareCropped(QImage()).isNull());
}

TEST_F(PhotoImageLoaderTest, DestroyingTheLoaderCancelsItsRequestAndDropsLateResults)
{
    // Kept outside the block because the loader is destroyed at its end, before the late result is
    // delivered. The handler then runs without its loader and must touch neither the view nor the
    // completion.
    PHImageRequestID running = 0;
    {
        PhotoImageLoader loader(&view, &manager);
        loader.loadImage(photoA, false, std::nullopt, false, record());
        running = manager.lastId();
    }
    EXPECT_TRUE(manager.cancelled.contains(running));
    manager.deliver(running, filled(20, 20, Qt::red), false, true);
    EXPECT_FALSE(view.hasImage());
    EXPECT_TRUE(completions.empty());
}

// Through the real shared manager: the photo's image arrives and the completion reports it once.
TEST_F(PhotoImageLoaderTest, SharedManagerDeliversTheRealPhoto)
{
    PhotoImageLoader loader(&view);
    EXPECT_EQ(&PhotoImageLoader::sharedImageManager(), &PhotoImageLoader::sharedImageManager());
    loader.loadImage(photoB, true, std::nullopt, true, record());
    ASSERT_TRUE(pumpUntil([&] { return !completions.empty(); }, 20000));
    EXPECT_EQ(completions, std::vector<bool>{true});
    ASSERT_TRUE(view.hasImage());
    EXPECT_EQ(view.image().width(), view.image().height());
    const QColor centre = view.image().pixelColor(view.image().width() / 2, view.image().height() / 2);
    // JPEG is lossy, so the red is checked against a threshold rather than for equality.
    EXPECT_GT(centre.red(), 200);

    // Emptied so that the next wait ends on the second load's completion, not on the first one's.
    completions.clear();
    loader.loadImage(missing, false, std::nullopt, false, record());
    ASSERT_TRUE(pumpUntil([&] { return !completions.empty(); }, 20000));
    EXPECT_EQ(completions, std::vector<bool>{false});
    // The previous photo was still on show, so a failed load has to clear it even without the
    // opportunistic mode.
    EXPECT_FALSE(view.hasImage());
}

} // namespace
