/*
 * Narrows a collection to an album or a folder and fetches the children of a folder.
 */
#include "platform/photos/PHCollection.h"

#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHCollectionList.h"
#include "platform/photos/internal/Fetching.h"

using namespace PhotosInternal;

std::shared_ptr<const PHAssetCollection> PHCollection::asAssetCollection() const
{
    // The kind check is what makes the static cast below valid, so a class must report its own
    // kind. The result shares ownership with this object, which must already be held by a
    // shared_ptr.
    if (objectKind() != PHObjectKind::AssetCollection)
        return nullptr;
    return std::static_pointer_cast<const PHAssetCollection>(shared_from_this());
}

std::shared_ptr<const PHCollectionList> PHCollection::asCollectionList() const
{
    if (objectKind() != PHObjectKind::CollectionList)
        return nullptr;
    return std::static_pointer_cast<const PHCollectionList>(shared_from_this());
}

PHFetchResult<PHCollection> PHCollection::fetchCollectionsInCollectionList(const PHCollectionList& list,
                                                                           const PHFetchOptions& options)
{
    return fetchRelated<PHCollection>(FetchKind::CollectionsInList, list, options);
}
