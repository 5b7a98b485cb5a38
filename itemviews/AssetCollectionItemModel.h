#pragma once

#include "library/AssetCollectionObserver.h"
#include "library/LibraryTypes.h"

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchResult.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>
#include <QStringList>

#include <list>
#include <memory>
#include <set>
#include <unordered_map>
#include <vector>

class AssetCollection;
class QItemSelectionModel;
template <class T> class PHFetchResultChangeDetails;

// The rows of an asset collection for the item views: one row per photo, in the collection's order. It follows
// the collection's change reports with the matching row insertions, removals and data changes, and resets only
// when a report does not describe the step from the rows it shows (or the collection replaced its list). What a
// row needs beyond the photo object (keyword titles, star rating) is read for a block of rows at once and kept
// for a bounded number of blocks, so data() never reads the library per row. A change that only alters photos
// forgets just the blocks holding them. The grid shows column 0; the list shows every column, each answering all
// roles of its row and its own text as the display role. Main thread only.
class AssetCollectionItemModel : public QAbstractTableModel, public AssetCollectionObserver {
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
        LocationNamesRole,   // the place names, most specific first; invalid when the place data is missing or stale
        CreationDateTextRole, // the creation date in the photo's time zone; empty without one
        SortedKeywordsRole,  // the keyword titles ordered by code point
    };

    // The list's columns; the grid shows the first. Display texts: the photo's title, the date, the keywords
    // joined by ", ", the place names one per line.
    enum Column { PhotoColumn, TitleColumn, DateColumn, RatingColumn, KeywordsColumn, PlaceColumn, LocationColumn, ColumnCount };

    // `blockRows`: how many rows a read covers (a view showing few rows at once reads less with smaller blocks).
    explicit AssetCollectionItemModel(QObject* parent = nullptr, int blockRows = kBlockRows);
    ~AssetCollectionItemModel() override;

    AssetCollection* assetCollection() const;
    // Shows another collection (or none): the rows are reset and the model observes the new collection.
    void setAssetCollection(AssetCollection* collection);

    using QAbstractTableModel::index;
    QModelIndex index(int row) const { return index(row, 0); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override;

    // The photo of a row; null out of range or while the rows are being brought up to date.
    PHAssetPtr asset(int row) const;
    // The rows a selection model holds (none without one), for the views over this model.
    static std::set<int> selectedRows(const QItemSelectionModel* selection);
    // The lowest row a selection model holds, read from its ranges; none when nothing is selected.
    static std::optional<int> firstSelectedRow(const QItemSelectionModel* selection);
    // The photos of these rows in row order (rows without one passed over): what a drag of the rows carries.
    AssetList assets(const std::set<int>& rows) const;
    // Reads what rows first … last need, the blocks not cached yet in one read; the views call it for their
    // visible range.
    void prefetch(int first, int last) const;
    // Type-to-select: the first row from `start` on (wrapping round) whose title begins with `prefix`, ignoring
    // case; −1 for none. `found` gets it on the main thread: at once when a row near `start` matches (or those were
    // all the rows), else once the library's titles have been read on another thread, so that a keystroke never
    // keeps the main thread for a read of every title. A later search, or a new list, drops an earlier answer.
    void findRowForTitlePrefix(const QString& prefix, int start, std::function<void(int row)> found);
    // Whether the rows show the collection's list as it is now.
    bool isCurrent() const;
    // Reads the rows again from the library (their keywords changed) and announces them; rows whose values were
    // never read cost nothing.
    void reloadRows(const std::vector<int>& rows);
    // How many block reads went to the library so far (benchmarks and tests check what a change costs).
    int blockReadCount() const { return m_blockReads; }

    void assetCollectionDidChange(AssetCollection* collection, const PHFetchResultChangeDetails<PHAsset>* details) override;

    // How many rows a block covers unless the view asks for another size, and how many blocks stay cached.
    static constexpr int kBlockRows = 64;
    static constexpr int kCachedBlocks = 64;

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
    // Reads the blocks in one go and caches them (blocks beyond the cache's size are not read).
    void readBlocks(const std::vector<int>& blockIndexes) const;
    void clearCache();
    void forgetBlocksOf(const std::vector<int>& rows);
    void announceRows(const std::vector<int>& sortedRows);
    void resetTo(const PHFetchResult<PHAsset>& result);
    bool applyIncrementally(const PHFetchResultChangeDetails<PHAsset>& details);

    const int m_blockRows;
    QPointer<AssetCollection> m_collection;
    PHFetchResult<PHAsset> m_result;
    int m_rows = 0; // follows each insertion and removal step, so it can differ from m_result while they run
    Transition m_transition;
    mutable RowData m_transitionRow;
    mutable std::unordered_map<int, Block> m_blocks;
    mutable std::list<int> m_recency; // block indexes, most recently used first
    mutable int m_blockReads = 0;
    int m_titleSearch = 0; // counts searches, so that an earlier one's answer is dropped
};
