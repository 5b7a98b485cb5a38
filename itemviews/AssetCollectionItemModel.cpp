/*
 * Presents the photos of an asset collection as a table, reading photos and keywords in blocks
 * when rows are asked for and keeping the most recently used blocks. Reads go from data() through
 * rowData() to a block. A change of the collection becomes row removals and insertions where its
 * details allow, otherwise a reset. m_rows is the count the views have been told and m_result the
 * list behind it; while an update makes them differ, m_transition answers reads instead of the
 * cache. Title searches may finish in the background and are numbered so that a late answer can be
 * dropped.
 */
#include "itemviews/AssetCollectionItemModel.h"

#include "library/AssetCollection.h"
#include "library/AssetCollectionSupport.h"
#include "library/AssetPasteboard.h"
#include "library/PHAssetExtension.h"

#include "platform/core/Dispatch.h"
#include "platform/photos/PHAssetSubset.h"
#include "platform/photos/PHFetchResultChangeDetails.h"
#include "platform/photos/PHKeyword.h"

#include <QItemSelectionModel>
#include <QMimeData>
#include <QSize>

#include <algorithm>
#include <functional>

namespace {

// No text gives an invalid variant, while an empty text stays a valid, empty string.
QVariant optionalString(const std::optional<QString>& text)
{
    return text ? QVariant(*text) : QVariant();
}

// Calls `step(first, last)` for each run of consecutive values of a sorted list, lowest run first.
template <class Step> void forEachRun(const std::vector<int>& sorted, Step step)
{
    // {2, 3, 4, 7} gives (2, 4) and then (7, 7). A repeated value would split a run and report it
    // twice: {2, 2, 3} gives (2, 2) and (2, 3), so the lists must hold each value once.
    for (size_t i = 0; i < sorted.size();) {
        size_t j = i + 1;
        while (j < sorted.size() && sorted[j] == sorted[j - 1] + 1)
            ++j;
        step(sorted[i], sorted[j - 1]);
        i = j;
    }
}

std::vector<int> sortedUnique(std::vector<int> values)
{
    // Change details list their rows in order already: a million of them need no sort.
    if (!std::is_sorted(values.begin(), values.end()))
        std::sort(values.begin(), values.end());
    // std::unique drops only equal neighbours, which is why the order is settled first.
    values.erase(std::unique(values.begin(), values.end()), values.end());
    return values;
}

// The rows of `rows` within 0 … count − 1, ascending and each once. Change details list them so already: then `rows`
// itself is the answer, and a million of them are neither copied nor sorted; otherwise they are put in `scratch`.
const std::vector<int>& rowsWithin(const std::vector<int>& rows, int count, std::vector<int>& scratch)
{
    // Finding no neighbours with left >= right proves the list strictly ascending, so its two ends
    // bound the rest. With count 5, {1, 4} is returned as it is, while {4, 1, 9, 1} goes through
    // scratch and becomes {1, 4}. The result refers to one of the two arguments, so both must
    // outlive its use.
    if (std::adjacent_find(rows.begin(), rows.end(), std::greater_equal<int>()) == rows.end()
        && (rows.empty() || (rows.front() >= 0 && rows.back() < count)))
        return rows;
    scratch.clear();
    for (int row : rows)
        if (row >= 0 && row < count)
            scratch.push_back(row);
    scratch = sortedUnique(std::move(scratch));
    return scratch;
}

// Ordered by Unicode code point, as plain string comparison orders them (UTF-16 units would put the characters
// above U+E000 after those outside the basic plane).
QStringList sortedByCodePoint(QStringList titles)
{
    // U+FF5E comes before U+1F600 here, although the latter begins with the lower UTF-16 unit
    // 0xD83D.
    std::sort(titles.begin(), titles.end(), [](const QString& a, const QString& b) { return a.toUcs4() < b.toUcs4(); });
    return titles;
}

// Looks at the two ends alone, so the list must be ascending; an empty one passes.
bool allBelow(const std::vector<int>& sorted, int count)
{
    return sorted.empty() || (sorted.front() >= 0 && sorted.back() < count);
}

} // namespace

// At least one row to a block, because row numbers are divided by this value.
AssetCollectionItemModel::AssetCollectionItemModel(QObject* parent, int blockRows)
    : QAbstractTableModel(parent), m_blockRows(std::max(blockRows, 1))
{
}

// The collection must not go on notifying an observer that no longer exists.
AssetCollectionItemModel::~AssetCollectionItemModel()
{
    if (m_collection)
        m_collection->assetCollectionObservers().removeObject(this);
}

AssetCollection* AssetCollectionItemModel::assetCollection() const
{
    return m_collection;
}

// Leaves the old collection before joining the new one, so setting the same one again does not
// register this model twice. Null leaves an empty table.
void AssetCollectionItemModel::setAssetCollection(AssetCollection* collection)
{
    Q_ASSERT(Dispatch::isMainThread());
    if (m_collection)
        m_collection->assetCollectionObservers().removeObject(this);
    m_collection = collection;
    if (collection)
        collection->assetCollectionObservers().addObject(this);
    resetTo(collection ? collection->fetchResult() : PHFetchResult<PHAsset>());
}

int AssetCollectionItemModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int AssetCollectionItemModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant AssetCollectionItemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case TitleColumn: return tr("Title");
    case DateColumn: return tr("Date");
    case RatingColumn: return tr("Rating");
    case KeywordsColumn: return tr("Keywords");
    case PlaceColumn: return tr("Place");
    // LocationColumn has no heading and ends here too.
    default: return {};
    }
}

// False while the collection holds a newer list than the one shown, and while an update is between
// its steps and the row count is not yet final.
bool AssetCollectionItemModel::isCurrent() const
{
    return m_collection && m_collection->fetchResult() == m_result && m_rows == m_result.count();
}

PHAssetPtr AssetCollectionItemModel::asset(int row) const
{
    const RowData* data = rowData(row);
    return data ? data->asset : nullptr;
}

// A row counts as selected when any of its cells is, and ranges that share a row yield it once.
std::set<int> AssetCollectionItemModel::selectedRows(const QItemSelectionModel* selection)
{
    std::set<int> rows;
    if (!selection)
        return rows;
    for (const QItemSelectionRange& range : selection->selection())
        for (int row = range.top(); row <= range.bottom(); ++row)
            rows.insert(row);
    return rows;
}

std::optional<int> AssetCollectionItemModel::firstSelectedRow(const QItemSelectionModel* selection)
{
    std::optional<int> first;
    if (!selection)
        return first;
    // Compares only the tops of the ranges, so a selection of very many rows costs no more than
    // its number of ranges.
    for (const QItemSelectionRange& range : selection->selection())
        if (range.isValid() && (!first || range.top() < *first))
            first = range.top();
    return first;
}

// Photos come in ascending row order. Rows without a photo are skipped, so a position in the
// result need not match a position in the set.
AssetList AssetCollectionItemModel::assets(const std::set<int>& rows) const
{
    AssetList photos;
    photos.reserve(rows.size());
    for (int row : rows)
        if (PHAssetPtr photo = asset(row))
            photos.push_back(std::move(photo));
    return photos;
}

// The pointer is good only until the next read: reading another block may evict this one, and
// during an update each call overwrites the same m_transitionRow. Null means the row is out of
// range or the list and the row count disagree.
const AssetCollectionItemModel::RowData* AssetCollectionItemModel::rowData(int row) const
{
    if (row < 0 || row >= m_rows)
        return nullptr;
    if (m_transition.active)
        return transitionRowData(row);
    if (m_rows != m_result.count())
        return nullptr;
    // With 50 rows to a block, row 130 is in block 2 at offset 30.
    const Block& found = block(row / m_blockRows);
    const size_t offset = size_t(row % m_blockRows);
    return offset < found.rows.size() ? &found.rows[offset] : nullptr;
}

// Bypasses the cache and fetches keywords for this one photo. An index outside the list gives a
// row with a null photo, for which data() returns nothing.
AssetCollectionItemModel::RowData AssetCollectionItemModel::readRow(const PHFetchResult<PHAsset>& result, int index)
{
    RowData row;
    if (index < 0 || index >= result.count())
        return row;
    row.asset = result.objectAt(index);
    const std::vector<QStringList> keywords =
        PHKeyword::fetchKeywordTitlesForAssets(result, {index}, AssetCollectionSupport::makeFetchOptions());
    if (!keywords.empty())
        row.keywords = keywords.front();
    row.starRating = PHAssetExtension::starRatingOfKeywordTitles(row.keywords);
    return row;
}

const AssetCollectionItemModel::RowData* AssetCollectionItemModel::transitionRowData(int row) const
{
    // Rows are read one by one here: only views that look between the steps of an update come this way.
    int index = row;
    // Turns a row the views know now into its index in the old list, stepping over the rows
    // already removed. With 1 and 3 removed, row 2 becomes 3 and then 4. This works only because
    // the removed rows are in ascending order.
    if (!m_transition.inserting) {
        for (int removed : m_transition.removed)
            if (removed <= index)
                ++index;
        m_transitionRow = readRow(m_transition.before, index);
    } else {
        // Here the index is in the new list and the rows stepped over are those not inserted yet.
        // With row 2 still to come, the views' row 2 is index 3 of the new list.
        for (int entering : m_transition.entering)
            if (entering <= index)
                ++index;
        m_transitionRow = readRow(m_result, index);
    }
    return &m_transitionRow;
}

const AssetCollectionItemModel::Block& AssetCollectionItemModel::block(int blockIndex) const
{
    auto found = m_blocks.find(blockIndex);
    if (found == m_blocks.end()) {
        readBlocks({blockIndex});
        found = m_blocks.find(blockIndex);
    }
    // Marks the block as the most recently used. Splicing moves the list node without invalidating
    // iterators, so the one stored in the block still holds.
    m_recency.splice(m_recency.begin(), m_recency, found->second.recency);
    return found->second;
}

void AssetCollectionItemModel::readBlocks(const std::vector<int>& blockIndexes) const
{
    std::vector<int> indexes;
    std::vector<int> blocks;
    for (int blockIndex : blockIndexes) {
        // Taking no more new blocks than the cache can hold keeps one batch from evicting blocks
        // it has just read itself.
        if (m_blocks.count(blockIndex) || int(blocks.size()) >= kCachedBlocks)
            continue;
        blocks.push_back(blockIndex);
        const int first = blockIndex * m_blockRows;
        const int last = std::min(first + m_blockRows, m_result.count());
        for (int row = first; row < last; ++row)
            indexes.push_back(row);
    }
    if (blocks.empty())
        return;
    ++m_blockReads;
    // One read for the keywords of all the blocks' rows, and just their photos: a view that jumps far (a scroll
    // bar dragged) reads only the rows it shows. The star rating is the highest rating keyword among a row's.
    const std::vector<QStringList> keywords =
        PHKeyword::fetchKeywordTitlesForAssets(m_result, indexes, AssetCollectionSupport::makeFetchOptions());
    std::vector<PHAssetPtr> photos = m_result.objectsAt(indexes);
    // Runs on across the blocks: photos and keywords are matched to rows by position, in the order
    // in which the indexes were gathered above.
    size_t i = 0;
    for (int blockIndex : blocks) {
        // The back of m_recency is the block unused for longest; it leaves both containers before
        // the new one enters.
        if (int(m_blocks.size()) >= kCachedBlocks) {
            m_blocks.erase(m_recency.back());
            m_recency.pop_back();
        }
        const int first = blockIndex * m_blockRows;
        Block made;
        // The last block may be short: 120 photos in blocks of 50 leave 20 rows for block 2. This
        // must be the number of indexes gathered for the block, or the rows after it would get
        // other rows' photos.
        made.rows.resize(size_t(std::max(std::min(first + m_blockRows, m_result.count()) - first, 0)));
        for (RowData& row : made.rows) {
            // A result shorter than asked for leaves the photo null instead of reading past the
            // end.
            row.asset = i < photos.size() ? std::move(photos[i]) : nullptr;
            if (i < keywords.size()) {
                row.keywords = keywords[i];
                row.starRating = PHAssetExtension::starRatingOfKeywordTitles(row.keywords);
            }
            ++i;
        }
        m_recency.push_front(blockIndex);
        // Each block remembers its place in the recency list, so it can be moved or erased there
        // without a search.
        made.recency = m_recency.begin();
        m_blocks.emplace(blockIndex, std::move(made));
    }
}

// Does nothing during an update, when row numbers match neither the old list nor the new one. The
// range is inclusive and is cut to the existing rows.
void AssetCollectionItemModel::prefetch(int first, int last) const
{
    if (m_transition.active || m_rows != m_result.count())
        return;
    first = std::max(first, 0);
    last = std::min(last, m_rows - 1);
    if (first > last)
        return;
    // More blocks than the cache holds would only evict each other.
    const int lastBlock = std::min(last / m_blockRows, first / m_blockRows + kCachedBlocks - 1);
    std::vector<int> blocks;
    for (int b = first / m_blockRows; b <= lastBlock; ++b)
        blocks.push_back(b);
    // One call for the whole range lets the missing blocks share a single keyword fetch.
    readBlocks(blocks);
    for (int b : blocks)
        block(b); // the range is the most recently used
}

// Both containers are emptied together because the blocks hold iterators into m_recency.
void AssetCollectionItemModel::clearCache()
{
    m_blocks.clear();
    m_recency.clear();
}

void AssetCollectionItemModel::forgetBlocksOf(const std::vector<int>& rows)
{
    // More rows than blocks read (a change of every photo): each block asks whether a row falls in it.
    if (rows.size() > m_blocks.size() && std::is_sorted(rows.begin(), rows.end())) {
        for (auto block = m_blocks.begin(); block != m_blocks.end();) {
            const int first = block->first * m_blockRows;
            // The first changed row at or after the block's start decides. For rows 50 to 99 and
            // changes {10, 120} it is 120, beyond the block's end, so the block stays.
            const auto row = std::lower_bound(rows.begin(), rows.end(), first);
            if (row != rows.end() && *row < first + m_blockRows) {
                // The recency entry goes first, since its iterator is stored in the block erased
                // next.
                m_recency.erase(block->second.recency);
                block = m_blocks.erase(block);
            } else {
                ++block;
            }
        }
        return;
    }
    // When several rows fall in one block, the first of them drops it and the others find nothing
    // left to do.
    for (int row : rows) {
        const auto found = m_blocks.find(row / m_blockRows);
        if (found == m_blocks.end())
            continue;
        m_recency.erase(found->second.recency);
        m_blocks.erase(found);
    }
}

// Sends one signal across all columns for each run: rows {4, 5, 9} give two signals, not three.
// The rows must be ascending and without repeats.
void AssetCollectionItemModel::announceRows(const std::vector<int>& sortedRows)
{
    forEachRun(sortedRows, [&](int first, int last) { emit dataChanged(index(first, 0), index(last, ColumnCount - 1)); });
}

// Rereads rows whose list has not changed. Only the given rows are replaced in their cached
// blocks, so their neighbours need no new read. During an update the call is ignored, because the
// row numbers would be ambiguous.
void AssetCollectionItemModel::reloadRows(const std::vector<int>& rows)
{
    Q_ASSERT(Dispatch::isMainThread());
    if (m_transition.active || m_rows != m_result.count())
        return;
    std::vector<int> scratch;
    const std::vector<int>& valid = rowsWithin(rows, m_rows, scratch);
    for (int row : valid) {
        const auto found = m_blocks.find(row / m_blockRows);
        if (found == m_blocks.end())
            continue; // read when first shown
        const size_t offset = size_t(row % m_blockRows);
        if (offset < found->second.rows.size())
            found->second.rows[offset] = readRow(m_result, row);
    }
    // Rows outside the cache are announced as well; a view that shows them then reads them afresh.
    announceRows(valid);
}

QVariant AssetCollectionItemModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.column() < 0 || index.column() >= ColumnCount)
        return {};
    const RowData* row = rowData(index.row());
    if (!row || !row->asset)
        return {};
    const PHAsset& photo = *row->asset;
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case TitleColumn: return optionalString(PHAssetExtension::cachedTitle(photo));
        case DateColumn: return PHAssetExtension::displayCreationDateString(photo);
        case KeywordsColumn: return sortedByCodePoint(row->keywords).join(QStringLiteral(", "));
        case PlaceColumn: {
            const std::optional<QStringList> names = PHAssetExtension::locationNames(photo);
            return names ? QVariant(names->join(QLatin1Char('\n'))) : QVariant();
        }
        // These two columns have no text; their values are had through StarRatingRole and
        // LocationRole.
        case RatingColumn:
        case LocationColumn: return {};
        default: break;
        }
    }
    // The display role gets this far only for a column the switch above does not name, and then
    // yields the clean title.
    switch (role) {
    case Qt::DisplayRole:
    case CachedCleanTitleRole:
        return optionalString(PHAssetExtension::cachedCleanTitle(photo));
    case LocalIdentifierRole:
        return photo.localIdentifier();
    case TitleRole:
        return optionalString(photo.title());
    case CachedTitleRole:
        return optionalString(PHAssetExtension::cachedTitle(photo));
    case StarRatingRole:
        return row->starRating;
    case FavoriteRole:
        return photo.isFavorite();
    case HasLocationRole:
        return PHAssetExtension::hasLocation(photo);
    case LocationRole:
        return photo.location() ? QVariant::fromValue(*photo.location()) : QVariant();
    case KeywordsRole:
        return row->keywords;
    case IsVideoRole:
        return photo.mediaType() == PHAssetMediaType::Video;
    case PixelSizeRole:
        return QSize(photo.pixelWidth(), photo.pixelHeight());
    case LocationNamesRole: {
        const std::optional<QStringList> names = PHAssetExtension::locationNames(photo);
        return names ? QVariant(*names) : QVariant();
    }
    case CreationDateTextRole:
        return PHAssetExtension::displayCreationDateString(photo);
    case SortedKeywordsRole:
        return sortedByCodePoint(row->keywords);
    default:
        return {};
    }
}

// Rows can be dragged but neither edited nor dropped on; without the drag flag, views would not
// start a drag from them.
Qt::ItemFlags AssetCollectionItemModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> AssetCollectionItemModel::roleNames() const
{
    // Qt's own role names are kept. A role added to data() needs an entry here before it can be
    // read by name, as QML delegates do.
    QHash<int, QByteArray> names = QAbstractTableModel::roleNames();
    names.insert(LocalIdentifierRole, "localIdentifier");
    names.insert(TitleRole, "title");
    names.insert(CachedTitleRole, "cachedTitle");
    names.insert(CachedCleanTitleRole, "cachedCleanTitle");
    names.insert(StarRatingRole, "starRating");
    names.insert(FavoriteRole, "isFavorite");
    names.insert(HasLocationRole, "hasLocation");
    names.insert(LocationRole, "location");
    names.insert(KeywordsRole, "keywords");
    names.insert(IsVideoRole, "isVideo");
    names.insert(PixelSizeRole, "pixelSize");
    names.insert(LocationNamesRole, "locationNames");
    names.insert(CreationDateTextRole, "creationDateText");
    names.insert(SortedKeywordsRole, "sortedKeywords");
    return names;
}

QStringList AssetCollectionItemModel::mimeTypes() const
{
    return AssetPasteboard::writableTypes();
}

// A selected row arrives as one index per column, so rows are reduced to one each before their
// photos are written. With no photo to give, the result is null and Qt's views start no drag.
QMimeData* AssetCollectionItemModel::mimeData(const QModelIndexList& indexes) const
{
    std::vector<int> rows;
    for (const QModelIndex& index : indexes)
        if (index.isValid() && index.model() == this)
            rows.push_back(index.row());
    rows = sortedUnique(std::move(rows));
    AssetList assets;
    for (int row : rows)
        if (PHAssetPtr photo = asset(row))
            assets.push_back(std::move(photo));
    if (assets.empty())
        return nullptr;
    // The caller takes ownership.
    auto* mime = new QMimeData;
    AssetPasteboard::write(assets, *mime);
    return mime;
}

Qt::DropActions AssetCollectionItemModel::supportedDragActions() const
{
    return Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
}

// Calls `found` with the matching row or −1, either before returning or later on the main thread.
// A search overtaken by a newer one, or by a change of the list, never calls it.
void AssetCollectionItemModel::findRowForTitlePrefix(const QString& prefix, int start, std::function<void(int row)> found)
{
    Q_ASSERT(Dispatch::isMainThread());
    // Counted before the early returns, so that even an empty prefix cancels a search still
    // running in the background.
    const int search = ++m_titleSearch;
    const int count = m_result.count();
    if (prefix.isEmpty() || count == 0 || m_rows != count) {
        found(-1);
        return;
    }
    bool settled = false;
    // A quick look near `start` comes first; only when it neither finds a row nor settles the
    // matter is the whole list searched in the background.
    const std::optional<int> near = PHAssetSubset::indexOfTitlePrefixNearby(m_result, prefix, start, &settled);
    if (near || settled) {
        found(near.value_or(-1));
        return;
    }
    // The background work keeps its own copy of the list, since m_result may be replaced
    // meanwhile, and uses the model through a guarded pointer that turns null if the model goes
    // away.
    const PHFetchResult<PHAsset> result = m_result;
    QPointer<AssetCollectionItemModel> self(this);
    Dispatch::runOnGlobal([self, result, prefix, start, search, found = std::move(found)] {
        std::vector<qint64> rows = PHAssetSubset::rowsWithTitlePrefix(result, prefix).value_or(std::vector<qint64>());
        // Returns to the main thread before touching the model's members or calling `found`.
        Dispatch::runOnMain([self, result, start, search, found, rows = std::move(rows)] {
            // Only the newest search over the list it was made for.
            if (!self || self->m_titleSearch != search || self->m_result.data() != result.data()
                || self->m_rows != result.count())
                return;
            found(PHAssetSubset::firstIndexOfRows(result, rows, start).value_or(-1));
        });
    });
}

// List, count and cache change together between the two reset calls, so views that read afterwards
// find them in agreement.
void AssetCollectionItemModel::resetTo(const PHFetchResult<PHAsset>& result)
{
    beginResetModel();
    m_result = result;
    m_rows = result.count();
    clearCache();
    endResetModel();
}

void AssetCollectionItemModel::assetCollectionDidChange(AssetCollection* collection,
                                                        const PHFetchResultChangeDetails<PHAsset>* details)
{
    Q_ASSERT(Dispatch::isMainThread());
    // A notice from a collection other than the one shown is ignored.
    if (!collection || collection != m_collection)
        return;
    if (details && applyIncrementally(*details)) {
        emit collectionChanged(true);
        return;
    }
    // Reached without details, or when they were refused before anything was altered, so the reset
    // starts from a consistent state. The signal's flag tells listeners whether the rows were
    // changed step by step.
    resetTo(collection->fetchResult());
    emit collectionChanged(false);
}

bool AssetCollectionItemModel::applyIncrementally(const PHFetchResultChangeDetails<PHAsset>& details)
{
    const PHFetchResult<PHAsset> after = m_collection->fetchResult();
    // The counts must balance: 10 rows with 3 removed and 1 inserted have to leave 8. The old
    // count must also be the one the views know.
    const int beforeCount = details.fetchResultBeforeChanges().count();
    const int afterCount = details.fetchResultAfterChanges().count();
    const auto& removed = details.removedIndexes();
    const auto& inserted = details.insertedIndexes();
    // Details that do not add up, or that start from other rows than these, cannot be applied step by step.
    if (!details.hasIncrementalChanges() || beforeCount != m_rows || after.count() != afterCount
        || beforeCount + int(inserted.size()) - int(removed.size()) != afterCount)
        return false;

    // A moved photo leaves its old row and enters its new one; the rows that stay keep their order.
    std::vector<int> leaving = removed;
    std::vector<int> entering = inserted;
    // A move from 2 to 5 is carried out as row 2 leaving and row 5 entering, so a view's selection
    // of that row is lost as with any removal.
    for (const auto& [from, to] : details.moves()) {
        leaving.push_back(from);
        entering.push_back(to);
    }
    leaving = sortedUnique(std::move(leaving));
    entering = sortedUnique(std::move(entering));
    // Merging repeats can upset the balance checked above. If row 4 of 10 is listed both as
    // removed and as moved to 6, one row leaves and one enters, which gives 10 instead of the
    // expected 9, and the details are refused.
    if (!allBelow(leaving, beforeCount) || !allBelow(entering, afterCount)
        || beforeCount - int(leaving.size()) + int(entering.size()) != afterCount)
        return false;

    if (leaving.empty() && entering.empty()) {
        // Only photos changed: the other rows keep what was read for them, so a change off screen reads nothing.
        std::vector<int> scratch;
        const std::vector<int>& changed = rowsWithin(details.changedIndexes(), m_rows, scratch);
        // The new list is in place before the signals go out, because views may read the changed
        // rows at once.
        m_result = after;
        forgetBlocksOf(changed);
        announceRows(changed);
        return true;
    }

    // Keeps the old list before m_result is replaced. From here until the transition is cleared,
    // reads bypass the cached blocks, whose row numbers no longer hold.
    m_transition = {true, false, m_result, {}, entering};
    m_result = after;
    clearCache();
    // Runs are gathered first because forEachRun goes upwards and the removals must go downwards:
    // {1, 2, 6} removes 6 and then 1 to 2.
    std::vector<std::pair<int, int>> leavingRuns;
    forEachRun(leaving, [&](int first, int last) { leavingRuns.emplace_back(first, last); });
    // Highest rows first, so that the lower row numbers still hold.
    for (auto run = leavingRuns.rbegin(); run != leavingRuns.rend(); ++run) {
        beginRemoveRows({}, run->first, run->second);
        // Changed between the begin and end calls, so that rowCount() is already right when views
        // react to the end of the removal.
        m_rows -= run->second - run->first + 1;
        std::vector<int> removed;
        for (int index = run->first; index <= run->second; ++index)
            removed.push_back(index);
        // The run just removed lies below the earlier ones, so putting it in front keeps the list
        // ascending, as transitionRowData() needs.
        removed.insert(removed.end(), m_transition.removed.begin(), m_transition.removed.end());
        m_transition.removed = std::move(removed);
        endRemoveRows();
    }
    // Lowest rows first: each insertion lands where the rows before it are already final.
    m_transition.inserting = true;
    forEachRun(entering, [&](int first, int last) {
        // With four rows left and {0, 1, 5} entering, 0 to 1 go in first and make six rows; 5 is
        // then a valid place at which to insert.
        beginInsertRows({}, first, last);
        m_rows += last - first + 1;
        // Runs arrive in ascending order, so this one is at the front of the rows still pending.
        m_transition.entering.erase(m_transition.entering.begin(), m_transition.entering.begin() + (last - first + 1));
        endInsertRows();
    });
    // Reads go through the blocks again; the count checks at the start ensure that m_rows now
    // equals the new list's count.
    m_transition = {};
    std::vector<int> changed;
    // Changed rows are numbered in the new list. Those that have just entered are left out, as
    // their insertion already made views read them.
    for (int row : details.changedIndexes())
        if (row >= 0 && row < m_rows && !std::binary_search(entering.begin(), entering.end(), row))
            changed.push_back(row);
    announceRows(sortedUnique(std::move(changed)));
    return true;
}
