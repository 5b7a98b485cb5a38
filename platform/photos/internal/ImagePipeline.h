#pragma once

#include "platform/photos/PHImageManager.h"
#include "platform/photos/internal/ImageMemoryCache.h"


#include <atomic>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

class QThreadPool;

namespace PhotosInternal {

// The one pool every image manager decodes on.
QThreadPool& decodingPool();

// The work behind an image manager: planning which rendition serves a request, reading it from memory, disk or
// the original, and delivering results.
class ImagePipeline : public std::enable_shared_from_this<ImagePipeline> {
public:
    static constexpr int kSmallTier = 256;
    static constexpr int kLargeTier = 1024;
    // An original larger than this many pixels is decoded, shrinking while decoding, to this many at most: a photo
    // of 30,000 × 20,000 would otherwise take 2.4 GB. Every ordinary camera photo stays whole.
    static constexpr qint64 kMaximumDecodedPixels = 32'000'000;
    // The last few full-size decodes are kept, so a view that asks again (a resize, a second view) is not decoded
    // again. Few, as each is large.
    static constexpr int kFullSizeEntries = 3;
    static constexpr qint64 kFullSizeBytes = 400LL * 1024 * 1024;

    ImagePipeline();
    ~ImagePipeline();

    PHImageRequestID request(const PHAssetPtr& asset, QSize target, PHImageContentMode mode,
                             const PHImageRequestOptions& options, PHImageResultHandler handler);
    void cancel(PHImageRequestID id);
    void startCaching(const std::vector<PHAssetPtr>& assets, QSize target, PHImageContentMode mode);
    void stopCaching(const std::vector<PHAssetPtr>& assets);
    void stopCachingAll();

    ImageMemoryCache cache;

    // The rendition of a tier (its long side at most `tier` pixels; 0: the original at `scaled` size) from memory,
    // disk or the original. Null with an error when the original cannot be read.
    QImage rendition(const PHAsset& asset, int tier, QSize scaled, PHError* error);
    static QString thumbnailPath(const PHAsset& asset, int tier);
    // Whether a full-size decode of the photo at `size` is kept in memory (tests and benchmarks ask).
    bool hasFullSize(const PHAsset& asset, QSize size) const;
    void clearFullSize();

private:
    struct Request {
        PHImageRequestID id;
        std::atomic<bool> cancelled{false};
        PHImageResultHandler handler;
        bool synchronous;
    };
    struct Plan {
        int tier = 0;       // 256, 1024, or 0 for the original
        QSize needed;       // the size of the final image
        QSize original;     // as displayed
        QSize target;
    };
    Plan plan(const PHAsset& asset, QSize target, PHImageContentMode mode) const;
    static QSize neededSize(QSize original, QSize target, PHImageContentMode mode);
    static void matchOrientation(Plan& plan, const QImage& decoded, PHImageContentMode mode);
    void run(const std::shared_ptr<Request>& request, const PHAssetPtr& asset, Plan plan, PHImageContentMode mode,
             PHImageRequestOptions options);
    void deliver(const std::shared_ptr<Request>& request, const QImage& image, bool degraded,
                 const std::optional<PHError>& error);
    static QImage fitted(const QImage& source, QSize needed, PHImageContentMode mode, PHImageRequestOptions::ResizeMode resize);
    QString cacheKey(const PHAsset& asset, int tier) const;
    std::optional<QImage> findFullSize(const QString& key);
    void keepFullSize(const QString& key, const QImage& image);

    struct FullSizeEntry {
        QString key;
        QImage image;
    };
    mutable std::mutex m_fullSizeMutex;
    std::vector<FullSizeEntry> m_fullSize; // most recent first

    std::mutex m_mutex;
    std::unordered_map<PHImageRequestID, std::shared_ptr<Request>> m_requests;
    std::unordered_map<QString, std::shared_ptr<std::atomic<bool>>> m_caching; // pending caching jobs by uuid
    std::atomic<PHImageRequestID> m_nextId{1};
    std::atomic<int> m_priority{0};
};

} // namespace PhotosInternal
