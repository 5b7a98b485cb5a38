#pragma once

#include "library/AssetCollectionObserver.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResult.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QStringList>

#include <list>
#include <memory>
#include <unordered_map>
#include <vector>

class AssetCollection;
template <class T> class PHFetchResultChangeDetails;

// The rows of an asset collection for the item views: one row per photo, in the collection's order. It follows
// the collection's change reports with the matching row insertions, removals and data changes, and resets only
// when a report does not describe the step from the rows it shows (or the collection replaced its list). What a
// row needs beyond the photo object (keyword titles, star rating) is read for a block of rows at once and kept
// for a bounded number of blocks, so data() never reads the library per row. Main thread only.
class AssetCollectionItemModel : public QAbstractListModel, public AssetCollectionObserver {
    Q_OBJECT
public:
    enum Role {
        LocalIdentifierRole = Qt::UserRole + 1,
        TitleRole,           // the photo's own title; invalid without one
        CachedTitleRole,     // the title this program set last, else the title, else the file name
        CachedCleanTitleRole, // as above with the clean title
        StarRatingRole,      // 0 to 5
        FavoriteRole,
        HasLocationRole,
        LocationRole,        // a PHLocation; invalid without one
        KeywordsRole,        // the keyword titles, in the library's order
        IsVideoRole,
        PixelSizeRole,       // QSize
    };

    explicit AssetCollectionItemModel(QObject* parent = nullptr);
    ~AssetCollectionItemModel() override;

    AssetCollection* assetCollection() const;
    // Shows another collection (or none): the rows are reset and the model observes the new collection.
    void setAssetCollection(AssetCollection* collection);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    // The photo of a row; null out of range or while the rows are being brought up to date.
    PHAssetPtr asset(int row) const;
    // Reads what rows first … last need, a block at a time; the views call it for their visible range.
    void prefetch(int first, int last) const;
    // The first row from `start` on (wrapping round) whose title begins with `prefix`, ignoring case; −1 for none.
    int rowForTitlePrefix(const QString& prefix, int start) const;
    // Whether the rows show the collection's list as it is now.
    bool isCurrent() const;

    void assetCollectionDidChange(AssetCollection* collection, const PHFetchResultChangeDetails<PHAsset>* details) override;

    // How many rows a block read covers, and how many blocks stay cached.
    static constexpr int kBlockRows = 256;
    static constexpr int kCachedBlocks = 32;

signals:
    // The rows followed a change of the collection: `incremental` when they were updated in place, false after a
    // reset. Views push the collection's selection after it.
    void collectionChanged(bool incremental);

private:
    struct RowData {
        PHAssetPtr asset;
        QStringList keywords;
        int starRating = 0;
    };
    struct Block {
        std::vector<RowData> rows;
        std::list<int>::iterator recency;
    };

    // While an update runs, the row's photo sits in the old list (removals) or the new one (insertions).
    struct Transition {
        bool active = false;
        bool inserting = false;
        PHFetchResult<PHAsset> before;
        std::vector<int> removed;  // old indexes taken out so far, ascending
        std::vector<int> entering; // new indexes not inserted yet, ascending
    };
    const RowData* rowData(int row) const;
    const RowData* transitionRowData(int row) const;
    static RowData readRow(const PHFetchResult<PHAsset>& result, int index);
    const Block& block(int blockIndex) const;
    void clearCache();
    void resetTo(const PHFetchResult<PHAsset>& result);
    bool applyIncrementally(const PHFetchResultChangeDetails<PHAsset>& details);

    QPointer<AssetCollection> m_collection;
    PHFetchResult<PHAsset> m_result;
    int m_rows = 0; // follows each insertion and removal step, so it can differ from m_result while they run
    Transition m_transition;
    mutable RowData m_transitionRow;
    mutable std::unordered_map<int, Block> m_blocks;
    mutable std::list<int> m_recency; // block indexes, most recently used first
};
