#include "library/PhotoLibraryAssetOperations.h"

#include "library/LibraryStrings.h"
#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHAssetCollectionChangeRequest.h"

namespace S = LibraryStrings;

void PhotoLibraryAssetOperations::addAssetsToAlbum(const AssetList& assets, const PHAssetCollectionPtr& album,
                                                   UndoManager* undoManager, ChangeCompletion completion)
{
    LibraryChange change;
    change.actionName = S::kAddPhotosToAlbum;
    change.failureLine = S::kFailedToAddAssetsToAlbum;
    // An album that cannot be edited yields no request, and the change makes nothing.
    change.changes = [assets, album] {
        if (const auto request = PHAssetCollectionChangeRequest::changeRequest(*album))
            request->addAssets(assets);
    };
    change.inverse = [assets, album](UndoManager* manager) { removeAssetsFromAlbum(assets, album, manager); };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}

void PhotoLibraryAssetOperations::removeAssetsFromAlbum(const AssetList& assets, const PHAssetCollectionPtr& album,
                                                        UndoManager* undoManager, ChangeCompletion completion)
{
    LibraryChange change;
    change.actionName = S::kRemovePhotosFromAlbum;
    change.failureLine = S::kFailedToRemoveAssetsFromAlbum;
    change.changes = [assets, album] {
        if (const auto request = PHAssetCollectionChangeRequest::changeRequest(*album))
            request->removeAssets(assets);
    };
    change.inverse = [assets, album](UndoManager* manager) { addAssetsToAlbum(assets, album, manager); };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}

void PhotoLibraryAssetOperations::deleteAssets(const AssetList& assets, UndoManager* undoManager,
                                               ChangeCompletion completion)
{
    LibraryChange change;
    change.actionName = S::kDeletePhotos;
    change.failureLine = S::kFailedToDeleteAssets;
    change.changes = [assets] { PHAssetChangeRequest::deleteAssets(assets); };
    change.inverse = [assets](UndoManager* manager) { restoreAssets(assets, manager); };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}

void PhotoLibraryAssetOperations::restoreAssets(const AssetList& assets, UndoManager* undoManager,
                                                ChangeCompletion completion)
{
    LibraryChange change;
    change.actionName = S::kRestorePhotos;
    change.failureLine = S::kFailedToUndeleteAssets;
    change.changes = [assets] { PHAssetChangeRequest::undeleteAssets(assets); };
    change.inverse = [assets](UndoManager* manager) { deleteAssets(assets, manager); };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}
