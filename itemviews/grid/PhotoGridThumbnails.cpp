/*
 * Fetches and caches thumbnails for the photos on screen. The view sets the item size and passes
 * the visible photos to updateVisible, which drops requests no longer needed and starts those
 * missing; results come back through deliver, which fills the cache and emits a signal so the cell
 * can be repainted. Cached entries and pending requests both carry the item size they were made
 * for, and comparing it with the present size decides whether to ask again.
 */
#include "itemviews/grid/PhotoGridThumbnails.h"

#include "platform/core/Dispatch.h"

#include <QPointer>
#include <QSet>

#include <cmath>

namespace {

// Cost in KiB, rounded down plus one, so even a null image costs something: 160000 bytes give 156
// + 1 = 157.
int costOf(const QImage& image)
{
    return int(image.sizeInBytes() / 1024) + 1;
}

} // namespace

PhotoGridThumbnails::PhotoGridThumbnails(std::shared_ptr<Source> source, QObject* parent)
    : QObject(parent), m_source(std::move(source))
{
    setByteLimit(kDefaultByteLimit);
}

PhotoGridThumbnails::~PhotoGridThumbnails()
{
    for (const Pending& pending : std::as_const(m_pending))
        m_source->cancel(pending.id);
}

void PhotoGridThumbnails::setByteLimit(qint64 bytes)
{
    // The default of 256 MiB becomes a cost of 262144. Limits under 1 KiB, negative ones included,
    // become 1.
    m_cache.setMaxCost(int(std::max<qint64>(bytes / 1024, 1)));
}

qint64 PhotoGridThumbnails::cachedBytes() const
{
    return qint64(m_cache.totalCost()) * 1024;
}

void PhotoGridThumbnails::setItemSize(QSizeF itemSize, double devicePixelRatio)
{
    // Nothing is requested here; images for the new size are asked for at the next updateVisible.
    m_itemSize = itemSize;
    m_devicePixelRatio = devicePixelRatio > 0 ? devicePixelRatio : 2;
}

bool PhotoGridThumbnails::isCurrent(const Entry& entry) const
{
    // A failure mark for the present size counts as current, which is what stops repeated requests
    // for a photo without an image.
    return !entry.degraded && entry.requestedItemSize == m_itemSize;
}

PhotoGridThumbnails::Shown PhotoGridThumbnails::thumbnail(const QString& localIdentifier) const
{
    // Looking an entry up also marks it as recently used in QCache, so photos being painted are
    // the last to be evicted.
    const Entry* entry = m_cache.object(localIdentifier);
    if (!entry)
        return {};
    return {entry->image, entry->failed, isCurrent(*entry)};
}

void PhotoGridThumbnails::updateVisible(const std::vector<PHAssetPtr>& visible)
{
    Q_ASSERT(Dispatch::isMainThread());
    QSet<QString> shown;
    shown.reserve(int(visible.size()));
    for (const PHAssetPtr& asset : visible)
        if (asset)
            shown.insert(asset->localIdentifier());
    // Photos that left the view stop their requests.
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        // A source may report the cancellation through the handler during this call. As deliver
        // returns at once for cancelled results, the hash is not changed under the iterator.
        m_source->cancel(it->id);
        it = m_pending.erase(it);
    }
    for (const PHAssetPtr& asset : visible) {
        if (!asset)
            continue;
        const QString& identifier = asset->localIdentifier();
        const Entry* entry = m_cache.object(identifier);
        if (entry && isCurrent(*entry))
            continue;
        const auto pending = m_pending.constFind(identifier);
        // A request already running for this size is left alone. One made for another size is
        // replaced in request.
        if (pending != m_pending.constEnd() && pending->itemSize == m_itemSize)
            continue;
        request(asset);
    }
}

void PhotoGridThumbnails::request(const PHAssetPtr& asset)
{
    const QString identifier = asset->localIdentifier();
    if (const auto old = m_pending.constFind(identifier); old != m_pending.constEnd())
        m_source->cancel(old->id);
    const QSizeF itemSize = m_itemSize;
    // Points become device pixels: a 50 by 50 item at ratio 2 asks for 100 by 100.
    const QSize target(int(std::lround(itemSize.width() * m_devicePixelRatio)),
                       int(std::lround(itemSize.height() * m_devicePixelRatio)));
    // The handler may run after this object is gone, so it holds a guarded pointer.
    QPointer<PhotoGridThumbnails> self(this);
    // The pending entry is made before asking, as a source may deliver before it returns.
    m_pending.insert(identifier, {PHInvalidImageRequestID, itemSize});
    const PHImageRequestID id = m_source->request(
        asset, target, [self, identifier, itemSize](const QImage& image, const PHImageResultInfo& info) {
            if (self)
                self->deliver(identifier, itemSize, image, info);
        });
    // Looked up afresh, because a delivery during the call may have erased or replaced the entry.
    // The id is stored only if the entry is still the one made above, so that a later cancel can
    // reach the request.
    const auto pending = m_pending.find(identifier);
    if (pending != m_pending.end() && pending->itemSize == itemSize && pending->id == PHInvalidImageRequestID)
        pending->id = id;
}

QImage PhotoGridThumbnails::displayImage(const QImage& delivered) const
{
    if (!m_displayBounds || delivered.isNull())
        return delivered;
    // With bounds of 100 by 100 points at ratio 2, a 400 by 300 image is fitted into 200 by 200
    // pixels and becomes 200 by 150.
    const QSizeF bounds = m_displayBounds(QSizeF(delivered.size())) * m_devicePixelRatio;
    const QSize target = QSizeF(delivered.size()).scaled(bounds, Qt::KeepAspectRatio).toSize();
    // Images are never enlarged here; one no wider than its target is kept as delivered.
    if (target.isEmpty() || target.width() >= delivered.width())
        return delivered;
    // Scaled once here, so painting draws it pixel for pixel.
    QImage scaled = delivered.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(m_devicePixelRatio);
    return scaled;
}

void PhotoGridThumbnails::deliver(const QString& localIdentifier, QSizeF itemSize, const QImage& image,
                                  const PHImageResultInfo& info)
{
    if (info.cancelled)
        return;
    const auto pending = m_pending.find(localIdentifier);
    // An answer for an earlier item size must not end the request now running for the new size. A
    // degraded answer leaves the entry too, as the final image is still to come.
    const bool ours = pending != m_pending.end() && pending->itemSize == itemSize;
    if (ours && !info.degraded)
        m_pending.erase(pending);
    if (image.isNull()) {
        // Only a final answer without an image is a failure; a better image may still replace a degraded one.
        if (info.degraded)
            return;
        const Entry* old = m_cache.object(localIdentifier);
        if (old && !old->image.isNull() && !old->failed) {
            // Keep showing what arrived before, but never count it as current again.
            auto* kept = new Entry(*old);
            // The copy is made before the insert, which deletes the old entry under the same key.
            // Marked degraded, it is asked for again at the next updateVisible.
            kept->degraded = true;
            m_cache.insert(localIdentifier, kept, costOf(kept->image));
        } else {
            // Not degraded and tied to this item size, the mark holds until the size changes or
            // the entry leaves the cache.
            m_cache.insert(localIdentifier, new Entry{QImage(), itemSize, false, true}, 1);
        }
        emit thumbnailArrived(localIdentifier);
        return;
    }
    auto* entry = new Entry{displayImage(image), itemSize, info.degraded, false};
    // The cache owns the entry from here and deletes it at once if it costs more than the limit,
    // so it must not be used after this call.
    m_cache.insert(localIdentifier, entry, costOf(entry->image));
    emit thumbnailArrived(localIdentifier);
}

void PhotoGridThumbnails::clear()
{
    for (const Pending& pending : std::as_const(m_pending))
        m_source->cancel(pending.id);
    m_pending.clear();
    m_cache.clear();
}

PHImageRequestID PhotoGridImageManagerSource::request(const PHAssetPtr& asset, QSize targetPixels,
                                                      PHImageResultHandler handler)
{
    PHImageRequestOptions options;
    options.resizeMode = PHImageRequestOptions::ResizeMode::Fast;
    // Opportunistic delivery may call the handler more than once, so deliver waits for a result
    // that is not degraded before it closes the request.
    options.deliveryMode = PHImageRequestOptions::DeliveryMode::Opportunistic;
    options.networkAccessAllowed = true;
    options.synchronous = false;
    return m_manager.requestImage(asset, targetPixels, PHImageContentMode::AspectFill, options, std::move(handler));
}

void PhotoGridImageManagerSource::cancel(PHImageRequestID request)
{
    // A pending entry holds the invalid id until its request call has returned, so there may be
    // nothing to cancel yet.
    if (request != PHInvalidImageRequestID)
        m_manager.cancelImageRequest(request);
}
