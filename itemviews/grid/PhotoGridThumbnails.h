#pragma once

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHImageManager.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

// The grid's thumbnails: images kept by photo, each remembering the item size it was requested for, so a zoom
// change asks again at the new size while scrolling at the same size costs nothing. Requests are sized to the item
// in device pixels, delivered opportunistically (a quick degraded image first), and cancelled when their photo
// leaves the view. A degraded image is shown but never counts as final. A photo whose original is missing or
// cannot be decoded gets a failure mark, so the grid draws a placeholder instead of asking again and again. The
// cache is capped in bytes. Main thread only.
class PhotoGridThumbnails : public QObject {
    Q_OBJECT
public:
    // Where images come from: the program's shared image manager, or a test's fake.
    class Source {
    public:
        virtual ~Source() = default;
        virtual PHImageRequestID request(const PHAssetPtr& asset, QSize targetPixels, PHImageResultHandler handler) = 0;
        virtual void cancel(PHImageRequestID request) = 0;
    };

    static constexpr qint64 kDefaultByteLimit = 256ll * 1024 * 1024;

    explicit PhotoGridThumbnails(std::shared_ptr<Source> source, QObject* parent = nullptr);
    ~PhotoGridThumbnails() override;

    // The item size in points and the device pixel ratio requests are made for. A change makes every cached image
    // out of date (still shown until its successor arrives).
    void setItemSize(QSizeF itemSize, double devicePixelRatio);
    QSizeF itemSize() const { return m_itemSize; }
    // How large images are scaled once on arrival, in points (the drawn picture's bounds for the item size).
    void setDisplayBounds(std::function<QSizeF(QSizeF imageSize)> bounds) { m_displayBounds = std::move(bounds); }
    void setByteLimit(qint64 bytes);

    struct Shown {
        QImage image;        // what to draw now; null when nothing arrived yet
        bool failed = false; // the photo has no image: draw the placeholder
        bool current = false;
    };
    Shown thumbnail(const QString& localIdentifier) const;

    // The photos now on screen: requests those without a current image, cancels the requests of all others.
    void updateVisible(const std::vector<PHAssetPtr>& visible);
    // Forgets every image and cancels every request (another collection is shown).
    void clear();

    int pendingRequestCount() const { return int(m_pending.size()); }
    qint64 cachedBytes() const;

signals:
    // An image (or a failure) arrived for the photo.
    void thumbnailArrived(const QString& localIdentifier);

private:
    struct Entry {
        QImage image;
        QSizeF requestedItemSize;
        bool degraded = false;
        bool failed = false;
    };
    struct Pending {
        PHImageRequestID id = PHInvalidImageRequestID;
        QSizeF itemSize;
    };

    void request(const PHAssetPtr& asset);
    void deliver(const QString& localIdentifier, QSizeF itemSize, const QImage& image, const PHImageResultInfo& info);
    QImage displayImage(const QImage& delivered) const;
    bool isCurrent(const Entry& entry) const;

    std::shared_ptr<Source> m_source;
    QSizeF m_itemSize{50, 50};
    double m_devicePixelRatio = 2;
    std::function<QSizeF(QSizeF)> m_displayBounds;
    QCache<QString, Entry> m_cache;   // cost in KiB
    QHash<QString, Pending> m_pending;
};

// The program's image manager as a thumbnail source.
class PhotoGridImageManagerSource : public PhotoGridThumbnails::Source {
public:
    explicit PhotoGridImageManagerSource(PHImageManager& manager) : m_manager(manager) { }
    PHImageRequestID request(const PHAssetPtr& asset, QSize targetPixels, PHImageResultHandler handler) override;
    void cancel(PHImageRequestID request) override;

private:
    PHImageManager& m_manager;
};
