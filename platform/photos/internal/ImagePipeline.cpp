/*
 * Turns a photo and a target size into an image, using decoded images in memory, JPEG renditions
 * on disk or the original file. A request is first planned into a needed size and a tier, where
 * tier 0 means decoding the original at that size; run() then fetches the source through
 * rendition(), shrinks it with fitted() and reports through deliver(). Asynchronous requests and
 * caching ahead share one thread pool, while synchronous requests run on the caller's thread.
 * m_mutex guards the tables of open requests and caching flags, and the full-size list has a mutex
 * of its own.
 */
#include "platform/photos/internal/ImagePipeline.h"

#include "platform/core/Dispatch.h"
#include "platform/photos/PHStrings.h"
#include "platform/photos/internal/LibraryCore.h"
#include "platform/photos/internal/OriginalDecoding.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace PhotosInternal {

namespace {

PHError imageError(int code, const QString& description)
{
    return PHError{PHStrings::errorDomain(), code, description};
}

// Writes a rendition next to the others under a name of the writing thread's own, then renames it into place, so a
// reader never sees half a file. Not synced to the disk (that would cost more than the decoding): a rendition
// damaged by a crash fails to decode and is made again from the original.
void storeThumbnail(const QString& path, const QImage& image)
{
    // Only inside an existing thumbnail folder: a library removed meanwhile is not brought back.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && !QDir().mkdir(folder))
        return;
    // Encoded in memory first, so an image that cannot be encoded leaves no file behind.
    QByteArray encoded;
    {
        QBuffer buffer(&encoded);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(85);
        if (!writer.write(image))
            return;
    }
    QFile file(path + QStringLiteral(".part-%1").arg(reinterpret_cast<quintptr>(QThread::currentThreadId()), 0, 16));
    const bool written = file.open(QIODevice::WriteOnly) && file.write(encoded) == encoded.size() && file.flush();
    file.close();
    // The rename replaces an older rendition in one step. If writing or renaming fails, the
    // partial file is removed and the old rendition stays.
    if (!written || ::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        file.remove();
}

} // namespace

// One decoding pool for every image manager; it lives as long as the process, so a manager released by its last
// task never waits for itself. When the application object goes, decodes not yet started are dropped and running
// ones finish: after it, the process's exit tears down what they use (Qt's own scaling pool, the caches).
QThreadPool& decodingPool()
{
    static QThreadPool* pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
        made->setExpiryTimeout(5000);
        // Registered once, when the pool is first used, and only if an application object exists
        // by then.
        if (QCoreApplication::instance())
            qAddPostRoutine([] {
                QThreadPool& running = decodingPool();
                running.clear();
                running.waitForDone();
            });
        return made;
    }();
    return *pool;
}

// This limit of 134,217,728 bytes covers the tiered renditions only; full-size images are kept in
// a separate list with its own bounds.
ImagePipeline::ImagePipeline() : cache(128 * 1024 * 1024) { }

ImagePipeline::~ImagePipeline() = default;

QString ImagePipeline::thumbnailPath(const PHAsset& asset, int tier)
{
    auto core = asset.libraryCore();
    if (!core)
        return {};
    // The first two characters of the UUID name a subfolder, so a UUID starting with AB is stored
    // under AB.
    return QStringLiteral("%1/%2/%3_%4.jpg").arg(core->thumbnailsPath(), asset.uuid().left(2), asset.uuid()).arg(tier);
}

QString ImagePipeline::cacheKey(const PHAsset& asset, int tier) const
{
    return asset.localIdentifier() + QLatin1Char('#') + QString::number(tier);
}

// Gives the size at which the whole original covers the target (AspectFill) or fits inside it,
// never enlarged. For 4000x3000 and a 400x400 target, fill takes the larger scale, 0.133, and
// gives 533x400, while fit takes 0.1 and gives 400x300. The original must not be empty, since its
// sides are divisors. The floor of 1 matters for very long images: 10000x10 fitted into 100x100
// would otherwise get a height of 0.
QSize ImagePipeline::neededSize(QSize original, QSize target, PHImageContentMode mode)
{
    if (target.width() <= 0 || target.height() <= 0)
        return original;
    const double scaleX = double(target.width()) / original.width();
    const double scaleY = double(target.height()) / original.height();
    const double scale = std::min(1.0, mode == PHImageContentMode::AspectFill ? std::max(scaleX, scaleY) : std::min(scaleX, scaleY));
    return QSize(std::max(1, int(std::lround(original.width() * scale))),
                 std::max(1, int(std::lround(original.height() * scale))));
}

ImagePipeline::Plan ImagePipeline::plan(const PHAsset& asset, QSize target, PHImageContentMode mode) const
{
    Plan p;
    p.target = target;
    p.original = QSize(asset.pixelWidth(), asset.pixelHeight());
    // Without a recorded size, the dimensions come from the file; if that fails too, a square
    // stands in so that neededSize never divides by zero.
    if (p.original.isEmpty()) {
        QImageReader reader(asset.originalPath());
        p.original = displayedSize(reader);
    }
    if (p.original.isEmpty()) {
        p.original = QSize(kLargeTier, kLargeTier);
    }
    p.needed = neededSize(p.original, target, mode);
    if (qint64(p.needed.width()) * p.needed.height() > kMaximumDecodedPixels) {
        // The area grows with the square of the scale, hence the root: at four times the pixel
        // limit, each side is halved.
        const double shrink = std::sqrt(double(kMaximumDecodedPixels) / (double(p.needed.width()) * p.needed.height()));
        p.needed = QSize(std::max(1, int(p.needed.width() * shrink)), std::max(1, int(p.needed.height() * shrink)));
    }
    if (target.width() <= 0 || target.height() <= 0) {
        p.tier = 0;
        return p;
    }
    // Picks the smallest tier whose long side covers the needed one; anything larger than the
    // large tier is decoded from the original.
    const int longSide = std::max(p.needed.width(), p.needed.height());
    p.tier = longSide <= kSmallTier ? kSmallTier : longSide <= kLargeTier ? kLargeTier : 0;
    return p;
}

// Libraries made before orientation was kept hold the stored, not the displayed, size of turned photos: the
// decoded image, always upright, tells which way round the original is.
void ImagePipeline::matchOrientation(Plan& plan, const QImage& decoded, PHImageContentMode mode)
{
    // A square image, or a square original, cannot show which way round the photo is.
    if (decoded.isNull() || decoded.width() == decoded.height() || plan.original.width() == plan.original.height())
        return;
    if ((decoded.width() > decoded.height()) == (plan.original.width() > plan.original.height()))
        return;
    plan.original.transpose();
    // Keeps the size that already respects the pixel limit, turned, in case the recomputed one
    // exceeds it. An original of 4000x3000 fitted into 400x400 needs 400x300; once a portrait
    // decode turns it to 3000x4000, it needs 300x400.
    const QSize bounded = plan.needed.transposed();
    plan.needed = neededSize(plan.original, plan.target, mode);
    if (qint64(plan.needed.width()) * plan.needed.height() > kMaximumDecodedPixels)
        plan.needed = bounded;
}

std::optional<QImage> ImagePipeline::findFullSize(const QString& key)
{
    std::lock_guard lock(m_fullSizeMutex);
    const auto found = std::find_if(m_fullSize.begin(), m_fullSize.end(), [&](const FullSizeEntry& e) { return e.key == key; });
    if (found == m_fullSize.end())
        return std::nullopt;
    // Moves the hit to the front and shifts the ones before it back by one, which keeps the list
    // in order of use.
    std::rotate(m_fullSize.begin(), found, found + 1);
    return m_fullSize.front().image;
}

// Puts the image in front and then cuts the tail by entry count and total bytes. The newest entry
// stays even if it alone exceeds the byte limit. When a second entry would take the total over,
// the loop stops with kept at 1 and the rest are dropped.
void ImagePipeline::keepFullSize(const QString& key, const QImage& image)
{
    std::lock_guard lock(m_fullSizeMutex);
    m_fullSize.erase(std::remove_if(m_fullSize.begin(), m_fullSize.end(), [&](const FullSizeEntry& e) { return e.key == key; }),
                     m_fullSize.end());
    m_fullSize.insert(m_fullSize.begin(), FullSizeEntry{key, image});
    qint64 bytes = 0;
    size_t kept = 0;
    for (; kept < m_fullSize.size() && int(kept) < kFullSizeEntries; ++kept) {
        bytes += m_fullSize[kept].image.sizeInBytes();
        if (kept > 0 && bytes > kFullSizeBytes)
            break;
    }
    m_fullSize.resize(std::max<size_t>(kept, 1));
}

bool ImagePipeline::hasFullSize(const PHAsset& asset, QSize size) const
{
    // Must be spelled exactly like the tier 0 key in rendition(), or kept images would not be
    // found here.
    const QString key = asset.localIdentifier() + QStringLiteral("#0#%1x%2").arg(size.width()).arg(size.height());
    std::lock_guard lock(m_fullSizeMutex);
    return std::any_of(m_fullSize.begin(), m_fullSize.end(), [&](const FullSizeEntry& e) { return e.key == key; });
}

void ImagePipeline::clearFullSize()
{
    std::lock_guard lock(m_fullSizeMutex);
    m_fullSize.clear();
}


// Tries memory, then disk, then the original, and fills the faster stores on the way back. A null
// image is returned only after *error has been set; on success *error is left untouched.
QImage ImagePipeline::rendition(const PHAsset& asset, int tier, QSize scaled, PHError* error)
{
    if (tier > 0) {
        if (auto cached = cache.find(cacheKey(asset, tier)))
            return *cached;
        const QString path = thumbnailPath(asset, tier);
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            QString ignored; // a damaged rendition is made again from the original
            QImage image = decodedOriginal(path, tier, {}, &ignored);
            if (!image.isNull()) {
                cache.insert(cacheKey(asset, tier), image);
                return image;
            }
        }
    }
    // Checked only after the stored renditions, so a photo whose original is absent can still be
    // shown at a tier that was made earlier.
    if (!asset.isLocallyAvailable() || asset.originalPath().isEmpty() || !QFileInfo::exists(asset.originalPath())) {
        *error = imageError(PHErrorCode::NotAvailableLocally, QStringLiteral("The original of the photo is not available"));
        return {};
    }
    if (asset.mediaType() != PHAssetMediaType::Image) {
        *error = imageError(PHErrorCode::UnreadableImage, QStringLiteral("Videos have no still image here"));
        return {};
    }
    // The size is part of the key because tier 0 images are decoded to the requested size, so two
    // sizes of one photo are different entries.
    const QString fullSizeKey = tier == 0 ? asset.localIdentifier() + QStringLiteral("#0#%1x%2").arg(scaled.width()).arg(scaled.height())
                                          : QString();
    if (tier == 0)
        if (auto kept = findFullSize(fullSizeKey))
            return *kept;
    QString reason;
    QImage image = decodedOriginal(asset.originalPath(), tier, scaled, &reason);
    if (image.isNull()) {
        *error = imageError(PHErrorCode::UnreadableImage, QStringLiteral("The original cannot be decoded: %1").arg(reason));
        return {};
    }
    // Fresh decodes are brought to one of two 32-bit formats, the one with alpha only if the image
    // has an alpha channel.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    if (tier == 0)
        keepFullSize(fullSizeKey, image);
    if (tier > 0) {
        cache.insert(cacheKey(asset, tier), image);
        const QString path = thumbnailPath(asset, tier);
        if (!path.isEmpty())
            storeThumbnail(path, image);
    }
    return image;
}

QImage ImagePipeline::fitted(const QImage& source, QSize needed, PHImageContentMode mode,
                             PHImageRequestOptions::ResizeMode resize)
{
    if (source.isNull() || resize == PHImageRequestOptions::ResizeMode::None)
        return source;
    const QSize box = source.size().scaled(needed, mode == PHImageContentMode::AspectFill ? Qt::KeepAspectRatioByExpanding
                                                                                            : Qt::KeepAspectRatio);
    // Only shrinks: if either side would not get smaller, the source is returned as it is, so the
    // result can differ from the needed size. Nothing is cropped for AspectFill either.
    if (box.width() >= source.width() || box.height() >= source.height())
        return source;
    // The box already keeps the proportions; scaling into it again would round a side down once more.
    return source.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void ImagePipeline::deliver(const std::shared_ptr<Request>& request, const QImage& image, bool degraded,
                            const std::optional<PHError>& error)
{
    PHImageResultInfo info;
    info.requestID = request->id;
    info.degraded = degraded;
    info.error = error;
    // A preview leaves the request registered, so it can still be cancelled before the final
    // image. The lock ends before the handler runs, so a handler may itself call request() or
    // cancel().
    if (!degraded) {
        std::lock_guard lock(m_mutex);
        m_requests.erase(request->id);
    }
    if (request->synchronous) {
        if (!request->cancelled)
            request->handler(image, info);
        return;
    }
    Dispatch::runOnMain([request, image, info] {
        // Checked on the main thread, where cancelling happens: nothing arrives after a cancel.
        if (!request->cancelled)
            request->handler(image, info);
    });
}

// Delivers one final result, preceded by a degraded preview in opportunistic mode when the final
// image is not in memory. The plan is a copy, so turning it to match a decoded image affects this
// request alone.
void ImagePipeline::run(const std::shared_ptr<Request>& request, const PHAssetPtr& asset, Plan p,
                        PHImageContentMode mode, PHImageRequestOptions options)
{
    if (request->cancelled)
        return;
    using Delivery = PHImageRequestOptions::DeliveryMode;
    PHError error;
    if (options.deliveryMode == Delivery::FastFormat && p.tier != kSmallTier) {
        // Fast: whatever small rendition is quickest, as the only result.
        const QImage small = rendition(*asset, kSmallTier, {}, &error);
        matchOrientation(p, small, mode);
        deliver(request, fitted(small, p.needed, mode, options.resizeMode), false,
                small.isNull() ? std::optional<PHError>(error) : std::nullopt);
        return;
    }
    // If the final image is already in memory, a preview would only cause a flicker of lower
    // quality, so it is skipped.
    const bool finalInMemory = p.tier > 0 ? cache.find(cacheKey(*asset, p.tier)).has_value() : hasFullSize(*asset, p.needed);
    if (options.deliveryMode == Delivery::Opportunistic && !options.synchronous && p.tier != kSmallTier && !finalInMemory) {
        const QImage small = rendition(*asset, kSmallTier, {}, &error);
        // A failed small rendition ends the request with one final error, without trying the
        // larger decode.
        if (small.isNull()) {
            deliver(request, QImage(), false, error);
            return;
        }
        matchOrientation(p, small, mode);
        deliver(request, fitted(small, p.needed, mode, options.resizeMode), true, std::nullopt);
        if (request->cancelled)
            return;
    }
    // If a preview has turned the plan, this asks for the corrected size.
    const QImage source = rendition(*asset, p.tier, p.needed, &error);
    if (source.isNull()) {
        deliver(request, QImage(), false, error);
        return;
    }
    matchOrientation(p, source, mode);
    deliver(request, fitted(source, p.needed, mode, options.resizeMode), false, std::nullopt);
}

PHImageRequestID ImagePipeline::request(const PHAssetPtr& asset, QSize target, PHImageContentMode mode,
                                        const PHImageRequestOptions& options, PHImageResultHandler handler)
{
    auto request = std::make_shared<Request>();
    request->id = m_nextId++;
    request->handler = std::move(handler);
    request->synchronous = options.synchronous;
    // Calling an empty std::function throws, so a missing handler is replaced by one that does
    // nothing.
    if (!request->handler)
        request->handler = [](const QImage&, const PHImageResultInfo&) {};
    if (!asset) {
        deliver(request, QImage(), false, imageError(PHErrorCode::InvalidRequest, QStringLiteral("No photo")));
        return request->id;
    }
    // Planning runs on the calling thread, even for asynchronous requests, and may open the
    // original to learn its size.
    const Plan p = plan(*asset, target, mode);
    // The handler has already run when a synchronous request returns its id, and such a request is
    // never registered for cancelling.
    if (options.synchronous) {
        run(request, asset, p, mode, options);
        return request->id;
    }
    {
        std::lock_guard lock(m_mutex);
        // Registered before the task is queued; otherwise a fast task could finish first and its
        // entry would never be erased.
        m_requests[request->id] = request;
    }
    // Newer requests first: they are for what is on screen now.
    auto self = shared_from_this();
    // The pool starts higher priorities first, so the rising counter puts the latest request
    // ahead. The captured pointer keeps the pipeline alive until the task ends.
    decodingPool().start([self, request, asset, p, mode, options] { self->run(request, asset, p, mode, options); }, ++m_priority);
    return request->id;
}

void ImagePipeline::cancel(PHImageRequestID id)
{
    std::lock_guard lock(m_mutex);
    auto found = m_requests.find(id);
    if (found == m_requests.end())
        return;
    // Sets a flag without interrupting a decode: run() looks at it before starting and after a
    // preview, and deliver() before calling the handler. Unknown or finished ids are ignored.
    found->second->cancelled = true;
    m_requests.erase(found);
}

void ImagePipeline::startCaching(const std::vector<PHAssetPtr>& assets, QSize target, PHImageContentMode mode)
{
    auto self = shared_from_this();
    for (const auto& asset : assets) {
        if (!asset)
            continue;
        const Plan p = plan(*asset, target, mode);
        if (p.tier == 0)
            continue; // full-size images are not cached ahead
        auto stop = std::make_shared<std::atomic<bool>>(false);
        {
            std::lock_guard lock(m_mutex);
            m_caching[asset->localIdentifier()] = stop;
        }
        // Behind every request.
        decodingPool().start([self, asset, p, stop] {
            // Looked at only as the task starts, so a decode already under way finishes and is
            // stored.
            if (*stop)
                return;
            PHError error;
            self->rendition(*asset, p.tier, p.needed, &error);
        }, -1000000);
    }
}

void ImagePipeline::stopCaching(const std::vector<PHAssetPtr>& assets)
{
    std::lock_guard lock(m_mutex);
    for (const auto& asset : assets) {
        if (!asset)
            continue;
        auto found = m_caching.find(asset->localIdentifier());
        if (found != m_caching.end()) {
            *found->second = true;
            m_caching.erase(found);
        }
        // The separator keeps one identifier from matching a longer one that begins with it. This
        // drops the photo's tiers from memory, including those made for ordinary requests, while
        // files on disk stay.
        cache.removeWithPrefix(asset->localIdentifier() + QLatin1Char('#'));
    }
}

void ImagePipeline::stopCachingAll()
{
    {
        std::lock_guard lock(m_mutex);
        for (auto& [identifier, stop] : m_caching)
            *stop = true;
        m_caching.clear();
    }
    // Full-size images are kept apart and survive this; clearFullSize() drops them.
    cache.clear();
}

} // namespace PhotosInternal
