/*
 * Holds a list of photos with the selected positions in it, and carries the selection over when
 * the list is exchanged. Selection changes here go through setSelectionIndexes, which emits the
 * signal; setFetchResult drops the selection unless it runs inside internalUpdate. Code that
 * exchanges the list therefore captures the old selection first, installs the new list, and then
 * places the selection in it. Where positions are the fetch result's own, the work is done by rows
 * and ranges; otherwise it goes through photo objects and the virtual asset() and index().
 */
#include "library/AssetCollection.h"

#include "library/AssetCollectionIndexMapping.h"
#include "library/AssetCollectionLibraryObserver.h"
#include "library/AssetCollectionSupport.h"

#include "platform/core/Dispatch.h"
#include "platform/photos/PHKeyword.h"

#include <QHash>
#include <QSet>

#include <algorithm>

AssetCollection::AssetCollection(QObject* parent)
    : QObject(parent), m_libraryObserver(std::make_shared<AssetCollectionLibraryObserver>(this))
{
    startObservingWhenAuthorized();
}

AssetCollection::~AssetCollection() = default;

void AssetCollection::setFetchResult(const PHFetchResult<PHAsset>& result)
{
    Q_ASSERT(Dispatch::isMainThread());
    m_fetchResult = result;
    m_libraryObserver->setObservedResult(result);
    // Old positions would point at unrelated photos in the new list, so the selection becomes
    // absent, not merely empty. An internal update skips this because its caller sets the
    // selection itself.
    if (!m_internalUpdate)
        setSelectionIndexes(std::nullopt);
}

void AssetCollection::setSelectionIndexes(const std::optional<IndexSet>& indexes)
{
    Q_ASSERT(Dispatch::isMainThread());
    m_selectionIndexes = indexes;
    // Emitted on each call, even when the new indexes equal the old ones.
    emit selectionIndexesChanged();
}

AssetList AssetCollection::selectedAssets() const
{
    AssetList assets;
    if (!m_selectionIndexes)
        return assets;
    assets.reserve(size_t(m_selectionIndexes->count()));
    if (positionsFollowFetchResult()) {
        // One read for the photos not made yet, instead of every batch of the list that the selection touches.
        for (PHAssetPtr& photo : fetchResult().objectsAt(m_selectionIndexes->toVector()))
            if (photo)
                assets.push_back(std::move(photo));
        return assets;
    }
    // A position without a photo is skipped, so the result can be shorter than the selection.
    for (int index : *m_selectionIndexes)
        if (auto photo = asset(index))
            assets.push_back(std::move(photo));
    return assets;
}

AssetSelection AssetCollection::selection() const
{
    if (!m_selectionIndexes)
        return AssetSelection();
    if (positionsFollowFetchResult())
        return AssetSelection(fetchResult(), *m_selectionIndexes);
    return AssetSelection(selectedAssets());
}

std::vector<QStringList> AssetCollection::selectedKeywordTitles(std::optional<int> limit) const
{
    if (!m_selectionIndexes)
        return {};
    const PHFetchResult<PHAsset> result = fetchResult();
    // Positions that are not the fetch result's own are mapped through the photos they show.
    std::vector<int> indexes;
    indexes.reserve(size_t(m_selectionIndexes->count()));
    const bool ownPositions = positionsFollowFetchResult();
    for (int position : *m_selectionIndexes) {
        // The limit counts photos found, not positions visited: with a limit of 2 and positions 4,
        // 7 and 9, where 4 shows no photo, 7 and 9 are read.
        if (limit && int(indexes.size()) >= *limit)
            break;
        if (ownPositions) {
            if (position >= 0 && position < result.count())
                indexes.push_back(position);
        } else if (const PHAssetPtr photo = asset(position)) {
            const int index = result.indexOf(*photo);
            if (index != PHNotFound)
                indexes.push_back(index);
        }
    }
    return PHKeyword::fetchKeywordTitlesForAssets(result, indexes, AssetCollectionSupport::makeFetchOptions());
}

void AssetCollection::setSelectedAssets(const AssetList& assets)
{
    // Photos still at a selected position are found through that position; only the others are searched for.
    QHash<QString, int> selectedPositions;
    // During replaceFetchResult the new list is already installed while these are still the old
    // positions. Say 2 and 5 were selected, the first photo stayed and the second moved to 6: the
    // first is found here at once, the second by the search below. A stranger now at 5 does no
    // harm, because its identifier is not among those asked for.
    if (m_selectionIndexes) {
        for (int position : *m_selectionIndexes)
            if (auto photo = asset(position))
                selectedPositions.insert(photo->localIdentifier(), position);
    }
    // Identifiers still waiting for a position. Each is taken out once handled, so a photo given
    // twice is handled once.
    QSet<QString> toPlace;
    for (const PHAssetPtr& photo : assets)
        if (photo)
            toPlace.insert(photo->localIdentifier());

    IndexSet selection;
    AssetList searched;
    for (const PHAssetPtr& photo : assets) {
        if (!photo || !toPlace.contains(photo->localIdentifier()))
            continue;
        const auto found = selectedPositions.constFind(photo->localIdentifier());
        if (found != selectedPositions.constEnd()) {
            selection.add(found.value());
            toPlace.remove(photo->localIdentifier());
        }
    }
    for (const PHAssetPtr& photo : assets) {
        if (!photo || !toPlace.contains(photo->localIdentifier()))
            continue;
        // Taken out before the search, so a photo missing from the list is not searched for again
        // when it is repeated.
        toPlace.remove(photo->localIdentifier());
        if (auto position = index(*photo))
            selection.add(*position);
    }
    setSelectionIndexes(selection);
}

void AssetCollection::setSelectedAssetsOf(const PHFetchResult<PHAsset>& photos)
{
    // Photos still at a selected position are found there first; that search needs their objects.
    if (!positionsFollowFetchResult() || (m_selectionIndexes && !m_selectionIndexes->isEmpty())) {
        setSelectedAssets(photos.allObjects());
        return;
    }
    const PHFetchResult<PHAsset> result = fetchResult();
    // A missing list on either side gives no positions, which makes the selection empty rather
    // than absent.
    std::vector<int> positions = result.isNull() || photos.isNull() ? std::vector<int>() : result.indexesOf(photos);
    // The rows come in the order of `photos`; sorting lets the set be built in ascending order.
    std::sort(positions.begin(), positions.end());
    IndexSet selection;
    for (int position : positions)
        if (position != PHNotFound)
            selection.add(position);
    setSelectionIndexes(selection);
}

void AssetCollection::setSelectedAssetsOf(const AssetSelection& selection)
{
    // Rows can be matched only when both selections are positions in fetch results. Without a list
    // here, the photo path finds nothing and leaves an empty selection.
    if (!selection.hasPositions() || !positionsFollowFetchResult() || fetchResult().isNull()) {
        setSelectedAssets(selection.assets());
        return;
    }
    setSelectionIndexes(positionsOfRows(fetchResult(), selection.fetchResult(), selection.positions()));
}

// indexesOf gives, for each row of `other`, its row in `result`. With A B C D before and D B A
// now, that is 2, 1, not found, 0; positions 0, 2 and 3 become 2 and 0, sorted to 0 and 2.
// `anyInRange` is set even for a photo that is gone, and is never reset, so the caller must start
// it at false.
IndexSet AssetCollection::positionsOfRows(const PHFetchResult<PHAsset>& result, const PHFetchResult<PHAsset>& other,
                                          const IndexSet& positions, bool* anyInRange)
{
    const std::vector<int> moved = result.indexesOf(other);
    std::vector<int> found;
    // Ranges are half-open, and positions past the end of `other` are cut off.
    for (const auto& [first, end] : positions.ranges())
        for (int old = first; old < end && old < int(moved.size()); ++old) {
            if (anyInRange)
                *anyInRange = true;
            if (moved[size_t(old)] != PHNotFound)
                found.push_back(moved[size_t(old)]);
        }
    std::sort(found.begin(), found.end());
    IndexSet selection;
    for (int position : found)
        selection.add(position);
    return selection;
}

PHAssetPtr AssetCollection::singleSelectedAsset() const
{
    if (!m_selectionIndexes || m_selectionIndexes->isEmpty())
        return nullptr;
    return asset(m_selectionIndexes->first());
}

PHAssetPtr AssetCollection::asset(int index) const
{
    const PHFetchResult<PHAsset> result = fetchResult();
    if (result.isNull() || index < 0 || index >= result.count())
        return nullptr;
    return result.objectAt(index);
}

std::optional<int> AssetCollection::index(const PHAsset& asset) const
{
    const PHFetchResult<PHAsset> result = fetchResult();
    if (result.isNull())
        return std::nullopt;
    const int position = result.indexOf(asset);
    if (position == PHNotFound)
        return std::nullopt;
    return position;
}

AssetSequence AssetCollection::assets() const { return AssetSequence(fetchResult()); }

// An absent selection stays absent, while an empty one becomes position 0 whichever end was asked
// for.
void AssetCollection::selectSingleWithFirst(bool first)
{
    if (!m_selectionIndexes || count() == 0)
        return;
    if (m_selectionIndexes->isEmpty())
        setSelectionIndexes(IndexSet{0});
    else
        setSelectionIndexes(IndexSet{first ? m_selectionIndexes->first() : m_selectionIndexes->last()});
}

// Steps back from the lowest selected position: 4 and 7 give 3, and 0 stays 0.
void AssetCollection::selectSinglePrevious()
{
    if (!m_selectionIndexes || count() == 0)
        return;
    if (m_selectionIndexes->isEmpty())
        setSelectionIndexes(IndexSet{0});
    else
        setSelectionIndexes(IndexSet{std::max(m_selectionIndexes->first() - 1, 0)});
}

// Also steps from the lowest position: in a list of ten, 4 and 7 give 5. An empty selection takes
// the last photo, and the last photo stays selected.
void AssetCollection::selectSingleNext()
{
    const int n = count();
    if (!m_selectionIndexes || n == 0)
        return;
    if (m_selectionIndexes->isEmpty())
        setSelectionIndexes(IndexSet{n - 1});
    else
        setSelectionIndexes(IndexSet{std::min(m_selectionIndexes->first() + 1, n - 1)});
}

void AssetCollection::replaceFetchResult(const PHFetchResult<PHAsset>& result)
{
    const PHFetchResult<PHAsset> oldResult = fetchResult();
    if (positionsFollowFetchResult() && m_selectionIndexes && !oldResult.isNull() && !result.isNull()) {
        // The selected rows are found in the new list by row, without making a photo object per selected photo
        // (a filter set over a select-all of a million photos).
        const std::optional<IndexSet> oldSelection = m_selectionIndexes;
        internalUpdate([&] {
            setFetchResult(result);
            bool anyOld = false;
            // If 3 and 5 were selected and neither photo is in the new list, position 3 is
            // selected when the list has at least four photos; with fewer the selection ends
            // empty.
            IndexSet selection = positionsOfRows(result, oldResult, *oldSelection, &anyOld);
            // The old lowest position stands in for lost photos only while it is in range (no clamping here).
            if (selection.isEmpty() && anyOld && oldSelection->first() < count())
                selection.add(oldSelection->first());
            setSelectionIndexes(selection);
        });
        return;
    }
    // Must be read before the new list is installed, since afterwards the same positions give
    // other photos. An absent selection yields no photos here and ends as an empty set.
    const AssetList oldSelected = selectedAssets();
    const std::optional<IndexSet> oldSelection = m_selectionIndexes;
    internalUpdate([&] {
        setFetchResult(result);
        setSelectedAssets(oldSelected);
        // The old lowest position stands in for lost photos only while it is in range (no clamping here).
        const bool lostEverything = m_selectionIndexes && m_selectionIndexes->isEmpty();
        if (lostEverything && oldSelection && !oldSelection->isEmpty() && !oldSelected.empty() && !result.isNull()
            && oldSelection->first() < count())
            setSelectionIndexes(IndexSet{oldSelection->first()});
    });
}

void AssetCollection::carrySelectionIncrementally(const PHFetchResult<PHAsset>& result,
                                                  const PHFetchResultChangeDetails<PHAsset>* details)
{
    const std::optional<IndexSet> oldSelection = m_selectionIndexes;
    // With details and own positions the index lists are enough; otherwise the selected photos are
    // collected now, while their positions still refer to the old list.
    const bool byIndexes = details && positionsFollowFetchResult();
    AssetList oldSelected;
    if (oldSelection && !byIndexes) {
        oldSelected.reserve(size_t(oldSelection->count()));
        for (int position : *oldSelection)
            if (auto photo = asset(position))
                oldSelected.push_back(std::move(photo));
    }
    internalUpdate([&] {
        setFetchResult(result);
        // Counted after the installation, so it bounds positions in the new list.
        const int n = count();
        IndexSet selection;
        if (oldSelection && byIndexes) {
            // By ranges: a million selected positions are one range.
            const IndexSet after = indexesAfterChange(*oldSelection, *details);
            // addRange takes a start and a length: the range 2 to 9 in a list of 6 photos is cut
            // to start 2, length 4.
            for (const auto& [begin, end] : after.ranges())
                if (begin < n)
                    selection.addRange(begin, std::min(end, n) - begin);
        } else if (!result.isNull()) {
            for (const PHAssetPtr& photo : oldSelected) {
                const auto position = positionAfterChange(result, *photo);
                if (position && *position >= 0 && *position < n)
                    selection.add(*position);
            }
        }
        // Every selected photo is gone: keep the old lowest position, clamped to the last photo.
        if (selection.isEmpty() && oldSelection && !oldSelection->isEmpty() && n >= 1)
            selection.add(std::min(oldSelection->first(), n - 1));
        // An empty result becomes absent here, unlike in replaceFetchResult. If 4 and 6 were
        // selected and lost, and three photos remain, position 2 has been chosen above; so nothing
        // is left only when the list is empty or nothing was selected before.
        setSelectionIndexes(selection.isEmpty() ? std::nullopt : std::optional<IndexSet>(selection));
    });
}

// The default takes the row in the fetch result as the position; a subclass whose positions differ
// from those rows has to override it.
std::optional<int> AssetCollection::positionAfterChange(const PHFetchResult<PHAsset>& result, const PHAsset& asset) const
{
    const int position = result.indexOf(asset);
    if (position == PHNotFound)
        return std::nullopt;
    return position;
}

void AssetCollection::notifyObservers(const PHFetchResultChangeDetails<PHAsset>* details)
{
    Q_ASSERT(Dispatch::isMainThread());
    // The table hands out plain QObjects, so the observer interface is looked up at run time and
    // objects without it are passed over.
    for (QObject* object : m_observers.allObjects())
        if (auto* observer = dynamic_cast<AssetCollectionObserver*>(object))
            observer->assetCollectionDidChange(this, details);
}
