#pragma once

#include "platform/photos/PHAsset.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHObjectPlaceholder.h"
#include "platform/photos/PHOrderedAssets.h"

#include <memory>
#include <optional>
#include <vector>

namespace PhotosInternal {
class ChangeBlock;
}

// Creating, changing and deleting albums inside a change block.
// Index-based edits (insert, move) refer to the photo list given with changeRequest(collection, assets) (the
// album's photos in its own order), else to the album's manual order. A move takes the photos out and puts them
// back at `toIndex` of what is left (clamped), so moving several photos to the end is toIndex = count - moved.
class PHAssetCollectionChangeRequest {
public:
    // Null outside a change block.
    static std::shared_ptr<PHAssetCollectionChangeRequest> creationRequestForAssetCollection(const std::optional<QString>& title);
    // Null outside a change block and for albums that cannot be edited: smart albums of the library, shared
    // albums of others, transient collections.
    static std::shared_ptr<PHAssetCollectionChangeRequest> changeRequest(const PHAssetCollection& collection);
    static std::shared_ptr<PHAssetCollectionChangeRequest> changeRequest(const PHAssetCollection& collection,
                                                                         const PHFetchResult<PHAsset>& assets);
    static void deleteAssetCollections(const std::vector<PHAssetCollectionPtr>& collections);

    PHObjectPlaceholderPtr placeholderForCreatedAssetCollection() const { return m_placeholder; }

    void setTitle(const std::optional<QString>& title);
    void setCustomSortKey(quint32 key);
    void setCustomSortAscending(bool ascending);
    void addAssets(const std::vector<PHAssetPtr>& assets);
    // The same by rows, for many photos: those not in the album yet are appended in the given order; photos no longer
    // in the library are skipped.
    void addAssets(const PHOrderedAssets& assets);
    void removeAssets(const std::vector<PHAssetPtr>& assets);
    void insertAssets(const std::vector<PHAssetPtr>& assets, const std::vector<int>& indexes);
    void moveAssets(const std::vector<int>& indexes, int toIndex);

    PHAssetCollectionChangeRequest(std::shared_ptr<PhotosInternal::ChangeBlock> block, QString collection,
                                   PHObjectPlaceholderPtr placeholder, std::optional<std::vector<qint64>> reference,
                                   bool holdsAssets);

private:
    std::shared_ptr<PhotosInternal::ChangeBlock> m_block;
    QString m_collection;
    PHObjectPlaceholderPtr m_placeholder;
    std::optional<std::vector<qint64>> m_reference; // row ids of the photo list the indexes refer to
    bool m_holdsAssets;
};
