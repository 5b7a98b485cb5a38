#include "library/FetchedAssetCollection.h"

#include "library/AssetCollectionSupport.h"

#include "platform/photos/PHFetchOptions.h"

FetchedAssetCollection::FetchedAssetCollection(std::optional<QString> identifier, CollectionFilterOptions options,
                                               QObject* parent)
    : AssetCollection(parent), m_identifier(std::move(identifier)), m_filterOptions(std::move(options))
{
}

void FetchedAssetCollection::reload()
{
    setFetchResult(fetch());
    notifyObservers(nullptr);
}

PHFetchResult<PHAsset> FetchedAssetCollection::fetch() const
{
    PHFetchOptions options = AssetCollectionSupport::makeFetchOptions();
    options.setInternalPredicate(filterOptions().fetchPredicate());
    options.setSortDescriptors(filterOptions().sortDescriptors);
    // Titles and grid data come with the fetch instead of photo by photo.
    options.addFetchPropertySets({PHPropertySet::Description, PHPropertySet::GridMetadata});
    return PHAsset::fetchAssets(options);
}
