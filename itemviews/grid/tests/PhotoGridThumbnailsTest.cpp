/*
 * Drives PhotoGridThumbnails without decoding any file, with the test standing in for the image
 * loader. updateVisible makes the cache call the fake source, which only stores the request;
 * deliver and fail then run the stored handler at once, and thumbnail shows what the cache made of
 * it. Request ids start at 1 and rise, so a test can name a request by the order in which it was
 * made.
 */
#include "itemviews/grid/PhotoGridThumbnails.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>

namespace {

// Records requests and lets the test deliver their images.
class FakeSource : public PhotoGridThumbnails::Source {
public:
    struct Request {
        QString identifier;
        QSize target;
        PHImageResultHandler handler;
        // Cancelled requests stay in the map, marked, so that tests can still look at them and
        // requests.size() counts the requests made so far.
        bool cancelled = false;
    };
    std::map<PHImageRequestID, Request> requests;
    PHImageRequestID next = 1;

    PHImageRequestID request(const PHAssetPtr& asset, QSize target, PHImageResultHandler handler) override
    {
        requests[next] = {asset->localIdentifier(), target, std::move(handler)};
        return next++;
    }
    void cancel(PHImageRequestID id) override { requests[id].cancelled = true; }

    int live() const
    {
        int n = 0;
        for (const auto& [id, request] : requests)
            n += request.cancelled ? 0 : 1;
        return n;
    }
    // The handler stays stored after a call because one request may deliver twice, first degraded
    // and then final.
    void deliver(PHImageRequestID id, QSize size, bool degraded)
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::red);
        PHImageResultInfo info;
        info.requestID = id;
        info.degraded = degraded;
        requests[id].handler(image, info);
    }
    void fail(PHImageRequestID id)
    {
        PHImageResultInfo info;
        info.requestID = id;
        info.error = PHError{};
        requests[id].handler(QImage(), info);
    }
};

PHAssetPtr photo(const QString& uuid)
{
    PHAssetRecord record;
    record.uuid = uuid;
    return PHAsset::make(record);
}

// source is declared before thumbnails, which is built from it; members are initialised in that
// order.
struct Thumbs {
    std::shared_ptr<FakeSource> source = std::make_shared<FakeSource>();
    PhotoGridThumbnails thumbnails{source};
    PHAssetPtr a = photo(QStringLiteral("A1A1A1A1-0000-0000-0000-000000000001"));
    PHAssetPtr b = photo(QStringLiteral("B2B2B2B2-0000-0000-0000-000000000002"));
    Thumbs() { thumbnails.setItemSize({110, 87}, 2); }
};

TEST(PhotoGridThumbnailsTest, RequestsAreSizedToTheItemInDevicePixels)
{
    Thumbs t;
    t.thumbnails.updateVisible({t.a, t.b});
    ASSERT_EQ(t.source->requests.size(), 2u);
    // Request 1 belongs to a, the first photo listed. An item of 110 by 87 at ratio 2 gives 220 by
    // 174.
    EXPECT_EQ(t.source->requests[1].target, QSize(220, 174));
    // Asking again while the requests run asks nothing more.
    t.thumbnails.updateVisible({t.a, t.b});
    EXPECT_EQ(t.source->requests.size(), 2u);
}

TEST(PhotoGridThumbnailsTest, DegradedFirstThenFinalAndNoRequestOnceCurrent)
{
    Thumbs t;
    QSignalSpy arrived(&t.thumbnails, &PhotoGridThumbnails::thumbnailArrived);
    t.thumbnails.updateVisible({t.a});
    // A degraded delivery leaves request 1 open, so the final image below comes in under the same
    // id.
    t.source->deliver(1, {40, 30}, true);
    auto shown = t.thumbnails.thumbnail(t.a->localIdentifier());
    EXPECT_FALSE(shown.image.isNull());
    EXPECT_FALSE(shown.current); // a degraded image never counts as final
    EXPECT_EQ(t.thumbnails.pendingRequestCount(), 1);
    t.source->deliver(1, {232, 174}, false);
    shown = t.thumbnails.thumbnail(t.a->localIdentifier());
    EXPECT_TRUE(shown.current);
    EXPECT_EQ(t.thumbnails.pendingRequestCount(), 0);
    EXPECT_EQ(arrived.count(), 2);
    // Scrolled away and back at the same size: shown at once, nothing asked.
    t.thumbnails.updateVisible({t.b});
    t.thumbnails.updateVisible({t.a});
    EXPECT_EQ(t.source->requests.size(), 2u); // only b's was new
}

TEST(PhotoGridThumbnailsTest, PhotosLeavingTheViewCancelTheirRequests)
{
    Thumbs t;
    t.thumbnails.updateVisible({t.a, t.b});
    t.thumbnails.updateVisible({t.b});
    EXPECT_TRUE(t.source->requests[1].cancelled);
    EXPECT_FALSE(t.source->requests[2].cancelled);
    // A degraded image whose final delivery was cancelled stays shown, and the photo is asked again when it returns.
    t.source->deliver(2, {40, 30}, true);
    t.thumbnails.updateVisible({t.a});
    EXPECT_TRUE(t.source->requests[2].cancelled);
    EXPECT_FALSE(t.thumbnails.thumbnail(t.b->localIdentifier()).image.isNull());
    t.thumbnails.updateVisible({t.b});
    // The last entry of the map has the highest id and so is the newest request. If b had not been
    // asked for again, it would be a's.
    EXPECT_EQ(t.source->requests.rbegin()->second.identifier, t.b->localIdentifier());
}

TEST(PhotoGridThumbnailsTest, AZoomAsksAgainWhileTheOldImageStaysShown)
{
    Thumbs t;
    t.thumbnails.updateVisible({t.a});
    t.source->deliver(1, {232, 174}, false);
    // The new size makes the held image out of date but does not drop it. The next target is 186 *
    // 2 by 203 * 2, or 372 by 406.
    t.thumbnails.setItemSize({186, 203}, 2);
    const auto stale = t.thumbnails.thumbnail(t.a->localIdentifier());
    EXPECT_FALSE(stale.image.isNull());
    EXPECT_FALSE(stale.current);
    t.thumbnails.updateVisible({t.a});
    ASSERT_EQ(t.source->requests.size(), 2u);
    EXPECT_EQ(t.source->requests[2].target, QSize(372, 406));
}

TEST(PhotoGridThumbnailsTest, AMissingOriginalIsMarkedFailedAndNotAskedAgain)
{
    Thumbs t;
    t.thumbnails.updateVisible({t.a});
    t.source->fail(1);
    const auto shown = t.thumbnails.thumbnail(t.a->localIdentifier());
    EXPECT_TRUE(shown.failed);
    EXPECT_TRUE(shown.image.isNull());
    t.thumbnails.updateVisible({t.a});
    EXPECT_EQ(t.source->requests.size(), 1u);
}

TEST(PhotoGridThumbnailsTest, ClearingForgetsImagesAndCancelsRequests)
{
    Thumbs t;
    t.thumbnails.updateVisible({t.a, t.b});
    // With a delivered and b still running, clear has both an image to drop and a request to
    // cancel.
    t.source->deliver(1, {232, 174}, false);
    t.thumbnails.clear();
    EXPECT_TRUE(t.source->requests[2].cancelled);
    EXPECT_TRUE(t.thumbnails.thumbnail(t.a->localIdentifier()).image.isNull());
    EXPECT_EQ(t.thumbnails.cachedBytes(), 0);
}

TEST(PhotoGridThumbnailsTest, TheCacheIsCappedInBytes)
{
    Thumbs t;
    // At four bytes a pixel a 232 by 174 image takes 161,472 bytes. The limit is 307,200, so one
    // fits and two, 322,944 bytes, do not; the later delivery must be the one that stays.
    t.thumbnails.setByteLimit(300 * 1024); // room for about one 232 × 174 image
    t.thumbnails.updateVisible({t.a, t.b});
    t.source->deliver(1, {232, 174}, false);
    t.source->deliver(2, {232, 174}, false);
    EXPECT_LE(t.thumbnails.cachedBytes(), 300 * 1024);
    EXPECT_FALSE(t.thumbnails.thumbnail(t.b->localIdentifier()).image.isNull());
}

} // namespace
