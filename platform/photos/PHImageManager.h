#pragma once

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHError.h"

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

using PHImageRequestID = qint32;
inline constexpr PHImageRequestID PHInvalidImageRequestID = 0;
// As a target size: the original's full size.
inline const QSize PHImageManagerMaximumSize(-1, -1);

enum class PHImageContentMode { AspectFit, AspectFill };

struct PHImageRequestOptions {
    enum class DeliveryMode { Opportunistic, HighQualityFormat, FastFormat };
    enum class ResizeMode { None, Fast, Exact };
    DeliveryMode deliveryMode = DeliveryMode::Opportunistic;
    ResizeMode resizeMode = ResizeMode::Fast;
    bool networkAccessAllowed = false; // originals are local or missing; accepted for the callers' sake
    bool synchronous = false;          // deliver once, on the calling thread, before requestImage returns
};

// What comes with an image: degraded marks a first, lower-quality result that a better one follows.
struct PHImageResultInfo {
    PHImageRequestID requestID = PHInvalidImageRequestID;
    bool degraded = false;
    bool cancelled = false;
    std::optional<PHError> error; // the original is missing, not local, or cannot be decoded
};

using PHImageResultHandler = std::function<void(const QImage& image, const PHImageResultInfo& info)>;

namespace PhotosInternal {
class ImagePipeline;
}

// Images of photos at a requested size, decoded on a thread pool. Results of asynchronous requests arrive on the
// main thread; with opportunistic delivery a degraded image may come first, then the final one. Nothing arrives
// after cancelImageRequest. Small renditions (256 and 1024 pixels on the long side) are kept on disk in the
// library's thumbnail folder and in a memory cache capped in bytes; the last few full-size decodes are kept in memory
// too. An original of more than 32 megapixels is delivered shrunk to that size, never decoded whole.
class PHImageManager {
public:
    PHImageManager();
    virtual ~PHImageManager();
    PHImageManager(const PHImageManager&) = delete;
    PHImageManager& operator=(const PHImageManager&) = delete;

    static PHImageManager& defaultManager();

    // `targetSize` in pixels, or PHImageManagerMaximumSize.
    // Virtual so that a test can stand in a manager that answers when it is told to.
    virtual PHImageRequestID requestImage(const PHAssetPtr& asset, QSize targetSize, PHImageContentMode contentMode,
                                          const PHImageRequestOptions& options, PHImageResultHandler handler);
    virtual void cancelImageRequest(PHImageRequestID requestID);

    void setMemoryCacheLimit(qint64 bytes);
    qint64 memoryCacheLimit() const;
    qint64 memoryCacheCost() const;
    void clearMemoryCache();

    // Waits until every decode and caching job of every image manager has ended, those queued included: after it,
    // nothing lands in a memory cache until the next request. Their results for the main thread may still be queued.
    static void waitForDecodes();

protected:
    std::shared_ptr<PhotosInternal::ImagePipeline> m_pipeline;
};

// An image manager that can prepare the images of a list of photos ahead of their requests.
class PHCachingImageManager : public PHImageManager {
public:
    void startCachingImages(const std::vector<PHAssetPtr>& assets, QSize targetSize, PHImageContentMode contentMode,
                            const PHImageRequestOptions& options);
    void stopCachingImages(const std::vector<PHAssetPtr>& assets, QSize targetSize, PHImageContentMode contentMode,
                           const PHImageRequestOptions& options);
    void stopCachingImagesForAllAssets();
    bool allowsCachingHighQualityImages() const { return m_allowsHighQuality; }
    void setAllowsCachingHighQualityImages(bool allows) { m_allowsHighQuality = allows; }

private:
    bool m_allowsHighQuality = true;
};
