#include "library/CollectionAssetCollection.h"

#include "library/AssetCollectionSupport.h"
#include "library/PHCollectionPersistentIdentifier.h"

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
    options.setInternalPredicate(filterOptions().fetchPredicate());
    options.addFetchPropertySets({PHPropertySet::Description, PHPropertySet::GridMetadata});
    return PHAsset::fetchAssets(*m_collection, options);
}
