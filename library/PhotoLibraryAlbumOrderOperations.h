#pragma once

#include "library/LibraryChange.h"
#include "library/LibraryTypes.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHFetchResult.h"

#include <set>

class UndoManager;

// The order of the photos in an album: reordering by drag and drop, replacing the order, and the album's sort key.
class PhotoLibraryAlbumOrderOperations {
public:
    PhotoLibraryAlbumOrderOperations() = delete;

    static void replaceAlbumAssets(const PHFetchResult<PHAsset>& present, const PHAssetCollectionPtr& album,
                                   const PHFetchResult<PHAsset>& reordered, quint32 sortKey, bool ascending,
                                   UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    static void moveAssets(const std::set<int>& indexes, const PHAssetCollectionPtr& album, const AssetList& shown,
                           int targetIndex, UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    static void setAlbumSortOrder(quint32 sortKey, bool ascending, const PHAssetCollectionPtr& album,
                                  UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
};
