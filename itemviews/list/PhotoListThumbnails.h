#pragma once

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHImageManager.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSize>

#include <vector>

// The thumbnails of the rows on screen, as a table's cells hold theirs: asked for when a row comes on screen, at
// the cell's size in device pixels with fast resizing and opportunistic delivery (a quick image first, then the
// final one), and let go with their request when the row leaves. A late result for a photo no longer on screen is
// dropped. Each image is also kept as the cell draws it (cropped to fill, corners rounded) so that painting a row
// is a copy. A photo whose original is missing gets a failure mark, so the cell draws a placeholder. Main thread only.
class PhotoListThumbnails : public QObject {
    Q_OBJECT
public:
    explicit PhotoListThumbnails(PHImageManager& manager, QObject* parent = nullptr);
    ~PhotoListThumbnails() override;

    // The thumbnail cell's size and corner radius in device pixels; a change asks again for the rows on screen.
    void setTargetSize(QSize pixels, qreal cornerRadius);

    struct Shown {
        QImage image;
        QImage drawn; // the image as the cell shows it, at the target size
        bool failed = false;
    };
    // An image cropped to fill `pixels`, with corners rounded by `radius` pixels.
    static QImage roundedCrop(const QImage& image, QSize pixels, qreal radius);
    Shown thumbnail(const QString& localIdentifier) const;

    // The photos of the rows on screen now: asks for those that entered, forgets those that left.
    void updateVisible(const std::vector<PHAssetPtr>& visible);
    void clear();

    int requestCount() const { return m_requests; }
    int heldCount() const { return int(m_entries.size()); }

signals:
    void thumbnailArrived(const QString& localIdentifier);

private:
    struct Entry {
        QImage image;
        QImage drawn;
        bool failed = false;
        bool final = false;
        PHImageRequestID request = PHInvalidImageRequestID;
        quint64 generation = 0;
    };
    void request(const PHAssetPtr& asset, Entry& entry);

    PHImageManager& m_manager;
    QSize m_targetSize{96, 96};
    qreal m_cornerRadius = 8;
    QHash<QString, Entry> m_entries;
    quint64 m_generation = 0;
    int m_requests = 0;
};
