#pragma once

#include "library/LibraryChange.h"
#include "library/LibraryTypes.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHCollectionList.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHOrderedAssets.h"

#include <optional>

class UndoManager;

// The shape of the album tree: making an album from photos, deleting, renaming, moving among siblings, and moving
// into another folder.
class PhotoLibraryAlbumOperations {
public:
    PhotoLibraryAlbumOperations() = delete;

    static void createAlbumWithAssets(const AssetList& assets, const std::optional<QString>& title,
                                      const PHCollectionListPtr& folder, UndoManager* undoManager = nullptr,
                                      ChangeCompletion completion = {});
    // The same by rows, for many photos in a given order (a large selection as shown): no photo object each.
    static void createAlbumWithAssets(const PHOrderedAssets& assets, const std::optional<QString>& title,
                                      const PHCollectionListPtr& folder, UndoManager* undoManager = nullptr,
                                      ChangeCompletion completion = {});
    // The undo makes an album with the same title and photos, in the order they were shown, by their rows.
    static void deleteAlbum(const PHAssetCollectionPtr& album, UndoManager* undoManager = nullptr,
                            ChangeCompletion completion = {});
    static void renameAlbum(const QString& title, const PHAssetCollectionPtr& album, UndoManager* undoManager = nullptr,
                            ChangeCompletion completion = {});
    static void renameFolder(const QString& title, const PHCollectionListPtr& folder,
                             UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    static void moveCollection(const PHCollectionPtr& collection, const PHCollectionListPtr& folder, int targetIndex,
                               const std::optional<PHFetchOptions>& options = std::nullopt,
                               UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    static void reparentCollection(const PHCollectionPtr& collection, const PHCollectionListPtr& sourceFolder,
                                   const std::optional<PHFetchOptions>& sourceOptions,
                                   const PHCollectionListPtr& destinationFolder,
                                   const PHFetchResult<PHCollection>& destinationChildren,
                                   const std::optional<PHFetchOptions>& destinationOptions, int targetIndex,
                                   UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
};
