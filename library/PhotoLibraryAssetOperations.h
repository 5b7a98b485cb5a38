#pragma once

#include "library/LibraryChange.h"
#include "library/LibraryTypes.h"
#include "platform/photos/PHAssetCollection.h"

#include <vector>

class UndoManager;

// Which photos an album holds, and which photos the library holds (restoring is the undo of deleting).
class PhotoLibraryAssetOperations {
public:
    PhotoLibraryAssetOperations() = delete;

    static void addAssetsToAlbum(const AssetList& assets, const PHAssetCollectionPtr& album,
                                 UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    static void removeAssetsFromAlbum(const AssetList& assets, const PHAssetCollectionPtr& album,
                                      UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    // Puts the photos into the album at those positions of its own order (the undo of a removal).
    static void insertAssetsIntoAlbum(const AssetList& assets, const std::vector<int>& positions,
                                      const PHAssetCollectionPtr& album, UndoManager* undoManager = nullptr,
                                      ChangeCompletion completion = {});
    static void deleteAssets(const AssetList& assets, UndoManager* undoManager = nullptr,
                             ChangeCompletion completion = {});
    static void restoreAssets(const AssetList& assets, UndoManager* undoManager = nullptr,
                              ChangeCompletion completion = {});
};
