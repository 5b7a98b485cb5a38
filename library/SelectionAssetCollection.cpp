/*
 * Copies another collection's selection into runs of positions over one fetched list, then maps
 * between that list and the snapshot's own order. The constructor picks the list and fills the
 * runs through append; setFetchResult translates them when the list is replaced. The runs, their
 * starts, the count and the ascending flag change together, and they mean something only against
 * the list the base class holds, so they are brought up to date before a new list is handed to it.
 */
#include "library/SelectionAssetCollection.h"

#include "library/AssetCollectionSupport.h"
#include "library/CollectionAssetCollection.h"

#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHFetchOptions.h"

#include <QStringList>

#include <algorithm>

namespace {

// The list a snapshot of `source` keeps its positions in: the source's own list when it shows its album unfiltered
// (nothing is read), else the whole album without the filter, so that a photo edited out of the filter stays in the
// snapshot; null for sources that are not an album's.
PHFetchResult<PHAsset> albumList(const AssetCollection& source)
{
    const auto* album = dynamic_cast<const CollectionAssetCollection*>(&source);
    if (!album || !album->collection())
        return {};
    if (!album->filterOptions().isFiltering())
        return album->fetchResult();
    PHFetchOptions options = PHQuery::fetchOptionsForFetchingAssetsFromAssetCollection(
        *album->collection(), AssetCollectionSupport::makeFetchOptions());
    options.addFetchPropertySets({PHPropertySet::Description, PHPropertySet::GridMetadata});
    return PHAsset::fetchAssets(*album->collection(), options);
}

} // namespace

SelectionAssetCollection::SelectionAssetCollection(const AssetCollection* source, std::optional<int> focusIndex,
                                                   QObject* parent)
    : AssetCollection(parent)
{
    PHFetchResult<PHAsset> list;
    std::optional<int> focus;
    const AssetSelection selection = source ? source->selection() : AssetSelection();
    if (source && selection.hasPositions()) {
        // Positions in the source's list are carried over by row, without making the photos; in the source's own
        // list they are taken over range by range.
        list = albumList(*source);
        // A null list means the source is no album, so the selection's own list is used and its
        // positions already fit.
        const bool ownList = list.isNull() || list == selection.fetchResult();
        if (list.isNull())
            list = selection.fetchResult();
        // Indexed by position in the selection's list: if the photo at 4 there stands at 9 in the
        // whole album, moved[4] is 9.
        const std::vector<int> moved = ownList ? std::vector<int>() : list.indexesOf(selection.fetchResult());
        for (const auto& [begin, end] : selection.positions().ranges()) {
            if (ownList) {
                // Worked out before append raises m_count. With ranges [2, 5) and [8, 10) and
                // focusIndex 9, m_count is 3 at the second range, so focus is 3 + (9 − 8) = 4.
                if (focusIndex && *focusIndex >= begin && *focusIndex < end)
                    focus = m_count + (*focusIndex - begin);
                append(begin, end - begin);
                continue;
            }
            for (int position = begin; position < end; ++position) {
                // A focused photo that is missing here sets no focus, so the first photo is
                // selected instead.
                if (moved[size_t(position)] == PHNotFound)
                    continue;
                if (focusIndex == position)
                    focus = m_count;
                append(moved[size_t(position)]);
            }
        }
    } else if (source && !selection.isEmpty()) {
        // A list of photos: found again by identifier.
        PHFetchOptions options = AssetCollectionSupport::makeFetchOptions();
        options.addFetchPropertySets({PHPropertySet::Description});
        list = PHAsset::fetchAssets(selection.localIdentifiers(), options);
        const PHAssetPtr focused = focusIndex ? source->asset(*focusIndex) : nullptr;
        // Walks the selection, not the fetched list, to keep the selection's order; the rows found
        // may therefore go backwards.
        for (const PHAssetPtr& photo : selection.assets()) {
            const int here = list.indexOf(*photo);
            if (here == PHNotFound)
                continue;
            if (focused && focused->localIdentifier() == photo->localIdentifier())
                focus = m_count;
            append(here);
        }
    }
    // The base version is named because this class's override would take the runs just built for
    // positions in the previous list, and clear or translate them.
    internalUpdate([&] { AssetCollection::setFetchResult(list); });

    if (focus)
        setSelectionIndexes(IndexSet{*focus});
    else if (count() > 0)
        setSelectionIndexes(IndexSet{0});

    if (source) {
        setCanProvideCleanTitles(source->canProvideCleanTitles());
        setAcceptsAssetAttributes(source->acceptsAssetAttributes());
    }
}

void SelectionAssetCollection::setFetchResult(const PHFetchResult<PHAsset>& result)
{
    // The snapshot keeps its own order whatever the new list's order; photos the list no longer holds drop out.
    const PHFetchResult<PHAsset> before = fetchResult();
    // Without two lists there is nothing to translate between, so the snapshot becomes empty, and
    // a later list does not refill it.
    if (result.isNull() || before.isNull()) {
        clearOrder();
    } else if (result != before) {
        const std::vector<int> moved = result.indexesOf(before);
        // The old runs are taken out first because append writes to m_runs. If row 4 was deleted,
        // the run [3, 6) maps to 3, not found and 4, which append joins into [3, 5).
        const std::vector<std::pair<int, int>> runs = std::move(m_runs);
        clearOrder();
        for (const auto& [begin, end] : runs)
            for (int position = begin; position < end; ++position)
                if (const int here = moved[size_t(position)]; here != PHNotFound)
                    append(here);
    }
    AssetCollection::setFetchResult(result);
}

// Appending 4, 5 and 9 in turn gives the runs [4, 6) and [9, 10) with starts 0 and 2.
void SelectionAssetCollection::append(int first, int count)
{
    if (count <= 0)
        return;
    if (!m_runs.empty() && m_runs.back().second == first) {
        m_runs.back().second += count;
    } else {
        // One step backwards, such as 2 after [5, 8), rules out bisection until clearOrder.
        // Lengthening the last run needs no such test.
        if (!m_runs.empty() && first < m_runs.back().second)
            m_ascending = false;
        m_runs.emplace_back(first, first + count);
        m_runStarts.push_back(m_count);
    }
    m_count += count;
}

void SelectionAssetCollection::clearOrder()
{
    m_runs.clear();
    m_runStarts.clear();
    m_count = 0;
    m_ascending = true;
}

PHAssetPtr SelectionAssetCollection::asset(int index) const
{
    if (index < 0 || index >= m_count)
        return nullptr;
    // The run before the first one that starts past the index holds it. With runs [2, 5) and [8,
    // 10) the starts are 0 and 3, so index 4 falls in run 1 and gives 8 + (4 − 3) = 9. The range
    // check above ensures there is a first run, starting at 0, so the subtraction cannot go below
    // zero.
    const size_t run = size_t(std::upper_bound(m_runStarts.begin(), m_runStarts.end(), index) - m_runStarts.begin()) - 1;
    return fetchResult().objectAt(m_runs[run].first + (index - m_runStarts[run]));
}

std::optional<int> SelectionAssetCollection::index(const PHAsset& asset) const
{
    const int position = fetchResult().indexOf(asset);
    if (position == PHNotFound)
        return std::nullopt;
    const auto holds = [position](const std::pair<int, int>& run) { return position >= run.first && position < run.second; };
    auto found = m_runs.end();
    if (m_ascending) {
        // The first run that ends past the position.
        found = std::upper_bound(m_runs.begin(), m_runs.end(), position,
                                 [](int wanted, const std::pair<int, int>& run) { return wanted < run.second; });
        // The position may lie in a gap: for 6 between [2, 5) and [8, 10) the search stops at the
        // second run, which does not hold it.
        if (found != m_runs.end() && !holds(*found))
            found = m_runs.end();
    } else {
        found = std::find_if(m_runs.begin(), m_runs.end(), holds);
    }
    if (found == m_runs.end())
        return std::nullopt;
    const size_t run = size_t(found - m_runs.begin());
    // The inverse of asset(): position 9 in the run [8, 10) that starts at 3 gives 4.
    return m_runStarts[run] + (position - found->first);
}

AssetSequence SelectionAssetCollection::assets() const
{
    std::vector<int> positions;
    positions.reserve(size_t(m_count));
    for (const auto& [begin, end] : m_runs)
        for (int position = begin; position < end; ++position)
            positions.push_back(position);
    AssetList photos;
    photos.reserve(positions.size());
    // Photos that come back null are left out, so the sequence can be shorter than count() and its
    // indexes can then differ from those of asset().
    for (PHAssetPtr& photo : fetchResult().objectsAt(positions))
        if (photo)
            photos.push_back(std::move(photo));
    return AssetSequence(std::move(photos));
}

// The list passed in is not consulted. The answer comes from the current runs, so it is a position
// after the change only once setFetchResult has translated them.
std::optional<int> SelectionAssetCollection::positionAfterChange(const PHFetchResult<PHAsset>&, const PHAsset& asset) const
{
    return index(asset);
}
