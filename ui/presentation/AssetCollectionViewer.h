#pragma once

#include <memory>

class AssetCollection;
using AssetCollectionPtr = std::shared_ptr<AssetCollection>;

// An object that shows an asset collection: the viewer, its header and its four presentations. Whoever shows a
// collection keeps it alive; setting a new one first lets go of the old one's observers.
class AssetCollectionViewer {
public:
    virtual ~AssetCollectionViewer() = default;
    virtual AssetCollectionPtr assetCollection() const = 0;
    virtual void setAssetCollection(const AssetCollectionPtr& collection) = 0;
};
