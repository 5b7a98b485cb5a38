#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>

#include <memory>

class MainSidebarModel;
class PHAsset;
class PhotoImageLoader;
class PhotoImageView;
class QTreeView;
class QModelIndex;
class QPixmap;

// The key photos of the album rows, loaded through the photo image loader into one off-screen image view per
// album shown. Rows ask while they are painted; on the next turn of the event loop (never while painting) the key
// photo is looked up off the main thread, then requested. Requests of rows that left the visible area are
// cancelled; an album without a key photo keeps showing the default symbol.
class MainSidebarKeyPhotos : public QObject {
    Q_OBJECT
public:
    MainSidebarKeyPhotos(QTreeView* view, MainSidebarModel* model);
    ~MainSidebarKeyPhotos() override;

    // The album's key photo at that size, or a null pixmap while none is there (yet).
    QPixmap keyPhoto(const QModelIndex& index, const QSize& size);
    // Whether a request for the album is running (tests and the visibility check).
    bool isLoading(const QString& collectionIdentifier) const;
    // Forgets every key photo, or one album's (its key photo is looked up again when its row is painted next).
    void clear();
    void forget(const QString& collectionIdentifier);

private:
    struct Entry;
    void startRequested();
    void startLoading(const std::shared_ptr<Entry>& entry, const std::shared_ptr<const PHAsset>& keyAsset);
    void cancelHiddenRequests();
    QSet<QString> visibleCollectionIdentifiers() const;

    QPointer<QTreeView> m_view;
    MainSidebarModel* m_model;
    QHash<QString, std::shared_ptr<Entry>> m_entries;
    QSet<QString> m_requested;
    QSize m_size;
    bool m_startScheduled = false;
    quint64 m_generation = 0; // moves when every key photo is forgotten: lookups asked for before are dropped
};
