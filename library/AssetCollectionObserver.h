#pragma once

#include <memory>

class AssetCollection;
class PHAsset;
template <class T> class PHFetchResultChangeDetails;

// Told on the main queue after a collection's content changed, once it has installed its new list and carried its
// selection over. `details` describes the change of the old list; null after a refetch or a full reload, when the
// whole list counts as changed. Adopters are QObjects that put themselves into the collection's observer table.
class AssetCollectionObserver {
public:
    virtual ~AssetCollectionObserver() = default;
    virtual void assetCollectionDidChange(AssetCollection* collection,
                                          const PHFetchResultChangeDetails<PHAsset>* details) = 0;
};
