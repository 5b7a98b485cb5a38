/*
 * Passes image requests, cancellations and caching hints to the pipeline each manager creates for
 * itself, so cached images are not shared between managers. Decoding runs on one pool common to
 * them all.
 */
#include "platform/photos/PHImageManager.h"

#include "platform/photos/internal/ImagePipeline.h"

#include <QThreadPool>

PHImageManager::PHImageManager() : m_pipeline(std::make_shared<PhotosInternal::ImagePipeline>()) { }

PHImageManager::~PHImageManager() = default;

PHImageManager& PHImageManager::defaultManager()
{
    static auto* manager = new PHImageManager; // lives as long as the process
    return *manager;
}

PHImageRequestID PHImageManager::requestImage(const PHAssetPtr& asset, QSize targetSize, PHImageContentMode contentMode,
                                              const PHImageRequestOptions& options, PHImageResultHandler handler)
{
    return m_pipeline->request(asset, targetSize, contentMode, options, std::move(handler));
}

void PHImageManager::cancelImageRequest(PHImageRequestID requestID) { m_pipeline->cancel(requestID); }

void PHImageManager::setMemoryCacheLimit(qint64 bytes) { m_pipeline->cache.setLimit(bytes); }
qint64 PHImageManager::memoryCacheLimit() const { return m_pipeline->cache.limit(); }
qint64 PHImageManager::memoryCacheCost() const { return m_pipeline->cache.cost(); }
void PHImageManager::clearMemoryCache()
{
    // Full-size decodes are held apart from `cache`, so emptying the cache alone would leave them
    // in memory.
    m_pipeline->cache.clear();
    m_pipeline->clearFullSize();
}

void PHImageManager::waitForDecodes()
{
    // Blocks the calling thread; a job running on the pool must not call it, as it would wait for
    // itself.
    PhotosInternal::decodingPool().waitForDone();
}

// The options play no part in what is prepared.
void PHCachingImageManager::startCachingImages(const std::vector<PHAssetPtr>& assets, QSize targetSize,
                                               PHImageContentMode contentMode, const PHImageRequestOptions&)
{
    m_pipeline->startCaching(assets, targetSize, contentMode);
}

// Stops by photo alone: size, mode and options are ignored, so a photo cached at two sizes cannot
// be stopped for just one.
void PHCachingImageManager::stopCachingImages(const std::vector<PHAssetPtr>& assets, QSize, PHImageContentMode,
                                              const PHImageRequestOptions&)
{
    m_pipeline->stopCaching(assets);
}

void PHCachingImageManager::stopCachingImagesForAllAssets() { m_pipeline->stopCachingAll(); }
