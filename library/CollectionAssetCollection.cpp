/*
 * Shows the photos of one library collection and follows that collection through library changes.
 * fetch() builds the query from the current collection object and the filter options.
 * applyObjectChange() swaps in the object's new state, or marks the collection deleted, after
 * which it refuses every further change.
 */
#include "library/CollectionAssetCollection.h"

#include "library/AssetCollectionSupport.h"
#include "library/PHCollectionPersistentIdentifier.h"

#include "platform/photos/PHChange.h"

namespace {

std::optional<QString> identifierOf(const PHAssetCollectionPtr& collection)
{
    if (!collection)
        return std::nullopt;
    return collectionKey(*collection);
}

bool isSharedAlbum(const PHAssetCollection& collection)
{
    return collection.assetCollectionType() == PHAssetCollectionType::Album
        && (collection.assetCollectionSubtype() == PHAssetCollectionSubtype::AlbumMyPhotoStream
            || collection.assetCollectionSubtype() == PHAssetCollectionSubtype::AlbumCloudShared);
}

} // namespace

// The base class is initialized before m_collection, so identifierOf() still sees the pointer that
// the last initializer moves away.
CollectionAssetCollection::CollectionAssetCollection(PHAssetCollectionPtr collection, CollectionFilterOptions options,
                                                     QObject* parent)
    : FetchedAssetCollection(identifierOf(collection), std::move(options), parent), m_collection(std::move(collection))
{
    reload();
    // Set after the first reload, so that observers registering afterwards see the final values.
    if (m_collection && isSharedAlbum(*m_collection)) {
        setCanProvideCleanTitles(m_collection->isOwnedCloudSharedAlbum());
        setAcceptsAssetAttributes(false);
        m_canAddAssets = m_collection->canContributeToCloudSharedAlbum();
    }
}

PHFetchResult<PHAsset> CollectionAssetCollection::fetch() const
{
    if (!m_collection)
        return {};
    PHFetchOptions options =
        PHQuery::fetchOptionsForFetchingAssetsFromAssetCollection(*m_collection, AssetCollectionSupport::makeFetchOptions());
    // Only the predicate is taken from the filter options, which leaves the order to the
    // collection.
    options.setInternalPredicate(filterOptions().fetchPredicate());
    options.addFetchPropertySets({PHPropertySet::Description, PHPropertySet::GridMetadata});
    return PHAsset::fetchAssets(*m_collection, options);
}

bool CollectionAssetCollection::applyObjectChange(const PHChange& change)
{
    // Deletion is final: once the flag is set, later changes are turned away before their details
    // are read.
    if (m_collectionDeleted)
        return false;
    const auto details = change.changeDetailsForObject(m_collection);
    // No details means the collection object itself did not change. Its photos still may have, so
    // the answer is true.
    if (!details)
        return true;
    // A missing after-state counts as deletion too, so m_collection is never replaced by null here
    // and keeps its last state.
    if (details->objectWasDeleted() || !details->objectAfterChanges()) {
        m_collectionDeleted = true;
        return false;
    }
    // Replaced before the signal, so that slots calling collection() get the new state.
    m_collection = details->objectAfterChanges();
    emit collectionObjectChanged();
    return true;
}

PHAssetCollectionPtr albumOf(const AssetCollection* collection)
{
    // The cast gives null for a null pointer as well as for another kind of collection, so callers
    // may pass either.
    const auto* shown = dynamic_cast<const CollectionAssetCollection*>(collection);
    return shown ? shown->collection() : nullptr;
}
