/*
 * Keeps one entry per visible photo, keyed by its local identifier, with the delivered image and a
 * rounded copy ready to paint. updateVisible() drives the work: it cancels and erases entries
 * whose photos left, then starts requests where an entry has neither a final image nor a request
 * under way. Answers come to the handler in request(), which fills the entry and emits
 * thumbnailArrived(). A new target size just marks entries as not final, so updateVisible() has to
 * run after it for new requests to start.
 */
#include "itemviews/list/PhotoListThumbnails.h"

#include "platform/core/Dispatch.h"

#include <QPainter>
#include <QPointer>
#include <QSet>

#include <algorithm>

PhotoListThumbnails::PhotoListThumbnails(PHImageManager& manager, QObject* parent) : QObject(parent), m_manager(manager) { }

PhotoListThumbnails::~PhotoListThumbnails()
{
    clear();
}

void PhotoListThumbnails::setTargetSize(QSize pixels, qreal cornerRadius)
{
    if ((pixels == m_targetSize && cornerRadius == m_cornerRadius) || pixels.isEmpty())
        return;
    m_targetSize = pixels;
    m_cornerRadius = cornerRadius;
    // What is shown stays until the image at the new size arrives.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        it->final = false;
}

PhotoListThumbnails::Shown PhotoListThumbnails::thumbnail(const QString& localIdentifier) const
{
    const auto found = m_entries.constFind(localIdentifier);
    if (found == m_entries.constEnd())
        return {};
    return {found->image, found->drawn, found->failed};
}

QImage PhotoListThumbnails::roundedCrop(const QImage& image, QSize pixels, qreal radius)
{
    if (image.isNull() || pixels.isEmpty())
        return {};
    // The middle of the image with the cell's proportions, scaled once; the rounded rectangle is filled with it.
    const double scale = std::max(double(pixels.width()) / image.width(), double(pixels.height()) / image.height());
    // The part of the image that covers the cell: a 384 by 192 image for 96 by 96 pixels gives
    // scale max(0.25, 0.5) = 0.5, so 192 by 192 is cut out at x 96, y 0. The clamp keeps rounding
    // from giving an empty cut.
    const QSize used(std::clamp(int(pixels.width() / scale), 1, image.width()), std::clamp(int(pixels.height() / scale), 1, image.height()));
    const QImage cropped = image.copy(QRect(QPoint((image.width() - used.width()) / 2, (image.height() - used.height()) / 2), used))
                               .scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QImage drawn(pixels, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(cropped));
    painter.drawRoundedRect(QRectF(QPointF(0, 0), QSizeF(pixels)), radius, radius);
    return drawn;
}

void PhotoListThumbnails::updateVisible(const std::vector<PHAssetPtr>& visible)
{
    Q_ASSERT(Dispatch::isMainThread());
    QSet<QString> shown;
    shown.reserve(int(visible.size()));
    for (const PHAssetPtr& asset : visible)
        if (asset)
            shown.insert(asset->localIdentifier());
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (shown.contains(it.key())) {
            ++it;
            continue;
        }
        if (it->request != PHInvalidImageRequestID)
            m_manager.cancelImageRequest(it->request);
        it = m_entries.erase(it);
    }
    for (const PHAssetPtr& asset : visible) {
        if (!asset)
            continue;
        // A photo shown in two rows has one entry, so its second turn finds the request running
        // and does not ask twice.
        Entry& entry = m_entries[asset->localIdentifier()];
        if (!entry.final && entry.request == PHInvalidImageRequestID)
            request(asset, entry);
    }
}

void PhotoListThumbnails::request(const PHAssetPtr& asset, Entry& entry)
{
    PHImageRequestOptions options;
    options.resizeMode = PHImageRequestOptions::ResizeMode::Fast;
    options.deliveryMode = PHImageRequestOptions::DeliveryMode::Opportunistic;
    options.networkAccessAllowed = true;
    options.synchronous = false;
    const QString identifier = asset->localIdentifier();
    // Its own number for each request tells a late answer to an earlier one from the answer to
    // this one.
    const quint64 generation = ++m_generation;
    entry.generation = generation;
    ++m_requests;
    QPointer<PhotoListThumbnails> self(this);
    const PHImageRequestID id = m_manager.requestImage(
        asset, m_targetSize, PHImageContentMode::AspectFill, options,
        [self, identifier, generation](const QImage& image, const PHImageResultInfo& info) {
            if (!self || info.cancelled)
                return;
            const auto found = self->m_entries.find(identifier);
            // The row left the screen (or asked again) since: the result is for a cell that shows something else.
            if (found == self->m_entries.end() || found->generation != generation)
                return;
            // A quick image leaves the request in place, so updateVisible() does not ask again and
            // can still cancel it.
            if (!info.degraded)
                found->request = PHInvalidImageRequestID;
            if (image.isNull()) {
                if (info.degraded)
                    return;
                // If a quick image is already held, it stays and the photo does not count as
                // failed. Being final keeps the photo from being asked for again on every scroll.
                found->failed = found->image.isNull();
                found->final = true;
            } else {
                found->image = image;
                found->drawn = roundedCrop(image, self->m_targetSize, self->m_cornerRadius);
                found->failed = false;
                found->final = !info.degraded;
            }
            emit self->thumbnailArrived(identifier);
        });
    // Looked up anew instead of using `entry`: the handler may have run already, and a slot on its
    // signal may have changed the hash. An id stored after the final answer would block later
    // requests.
    const auto found = m_entries.find(identifier);
    // A source may have answered finally before returning.
    if (found != m_entries.end() && found->generation == generation && !found->final)
        found->request = id;
}

void PhotoListThumbnails::clear()
{
    // m_generation keeps counting, so answers still on their way cannot match entries made later.
    for (const Entry& entry : std::as_const(m_entries))
        if (entry.request != PHInvalidImageRequestID)
            m_manager.cancelImageRequest(entry.request);
    m_entries.clear();
}
