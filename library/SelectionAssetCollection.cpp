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
        // Positions in the source's list are carried over by row, without making the photos.
        list = albumList(*source);
        const bool ownList = list.isNull() || list == selection.fetchResult();
        if (list.isNull())
            list = selection.fetchResult();
        const std::vector<int> moved = ownList ? std::vector<int>() : list.indexesOf(selection.fetchResult());
        m_order.reserve(size_t(selection.count()));
        for (int position : selection.positions()) {
            const int here = ownList ? position : moved[size_t(position)];
            if (here == PHNotFound)
                continue;
            if (focusIndex == position)
                focus = int(m_order.size());
            m_order.push_back(here);
        }
    } else if (source && !selection.isEmpty()) {
        // A list of photos: found again by identifier.
        PHFetchOptions options = AssetCollectionSupport::makeFetchOptions();
        options.addFetchPropertySets({PHPropertySet::Description});
        list = PHAsset::fetchAssets(selection.localIdentifiers(), options);
        const PHAssetPtr focused = focusIndex ? source->asset(*focusIndex) : nullptr;
        for (const PHAssetPtr& photo : selection.assets()) {
            const int here = list.indexOf(*photo);
            if (here == PHNotFound)
                continue;
            if (focused && focused->localIdentifier() == photo->localIdentifier())
                focus = int(m_order.size());
            m_order.push_back(here);
        }
    }
    m_ascending = std::is_sorted(m_order.begin(), m_order.end());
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
    if (result.isNull() || before.isNull()) {
        m_order.clear();
    } else if (result != before) {
        const std::vector<int> moved = result.indexesOf(before);
        std::vector<int> order;
        order.reserve(m_order.size());
        for (int position : m_order)
            if (const int here = moved[size_t(position)]; here != PHNotFound)
                order.push_back(here);
        m_order = std::move(order);
    }
    m_ascending = std::is_sorted(m_order.begin(), m_order.end());
    AssetCollection::setFetchResult(result);
}

PHAssetPtr SelectionAssetCollection::asset(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return fetchResult().objectAt(m_order[size_t(index)]);
}

std::optional<int> SelectionAssetCollection::index(const PHAsset& asset) const
{
    const int position = fetchResult().indexOf(asset);
    if (position == PHNotFound)
        return std::nullopt;
    const auto found = m_ascending ? std::lower_bound(m_order.begin(), m_order.end(), position)
                                   : std::find(m_order.begin(), m_order.end(), position);
    if (found == m_order.end() || *found != position)
        return std::nullopt;
    return int(found - m_order.begin());
}

AssetSequence SelectionAssetCollection::assets() const
{
    AssetList photos;
    photos.reserve(m_order.size());
    for (PHAssetPtr& photo : fetchResult().objectsAt(m_order))
        if (photo)
            photos.push_back(std::move(photo));
    return AssetSequence(std::move(photos));
}

std::optional<int> SelectionAssetCollection::positionAfterChange(const PHFetchResult<PHAsset>&, const PHAsset& asset) const
{
    return index(asset);
}
