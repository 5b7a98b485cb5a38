/*
 * Changes which photos an album or the library holds, with every operation described as a
 * LibraryChange and handed to performLibraryChange. The inverses link the operations: adding and
 * inserting are undone by removing, removing by inserting at the old positions, and deleting and
 * restoring undo each other. As an inverse hands its undo manager to the operation it calls, that
 * operation sets up an inverse in turn. The lambdas hold copies of the photo lists, so they do not
 * depend on the caller's.
 */
#include "library/PhotoLibraryAssetOperations.h"

#include "library/LibraryStrings.h"
#include "library/PhotoLibraryReads.h"
#include "platform/photos/PHAssetChangeRequest.h"
#include "platform/photos/PHAssetCollectionChangeRequest.h"

#include <algorithm>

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
        // As in addAssetsToAlbum, no request means that nothing changes.
        if (const auto request = PHAssetCollectionChangeRequest::changeRequest(*album))
            request->removeAssets(assets);
    };
    // The undo puts each photo back where it was: the positions are read before the photos leave.
    const PHFetchResult<PHAsset> list = PhotoLibraryReads::albumList(*album);
    std::vector<std::pair<int, PHAssetPtr>> placed;
    for (const PHAssetPtr& asset : assets) {
        // A photo that the album does not hold has no place to return to and is left out of the
        // undo.
        const int position = list.indexOf(*asset);
        if (position != PHNotFound)
            placed.emplace_back(position, asset);
    }
    // Lowest position first, since a position counts the photos put back before it. Taking D and B
    // out of A B C D E leaves A C E; B at 1 gives A B C E, then D at 3 gives A B C D E. With D
    // first, it would land after E.
    std::sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Two lists in step: `positions[i]` is the place of `held[i]`, as insertAssetsIntoAlbum
    // expects.
    AssetList held;
    std::vector<int> positions;
    for (const auto& [position, asset] : placed) {
        held.push_back(asset);
        positions.push_back(position);
    }
    change.inverse = [held, positions, album](UndoManager* manager) {
        insertAssetsIntoAlbum(held, positions, album, manager);
    };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}

void PhotoLibraryAssetOperations::insertAssetsIntoAlbum(const AssetList& assets, const std::vector<int>& positions,
                                                        const PHAssetCollectionPtr& album, UndoManager* undoManager,
                                                        ChangeCompletion completion)
{
    LibraryChange change;
    change.actionName = S::kAddPhotosToAlbum;
    change.failureLine = S::kFailedToAddAssetsToAlbum;
    // The positions count in the album's own order, as it is when the photos go back.
    const PHFetchResult<PHAsset> list = PhotoLibraryReads::albumList(*album);
    // The request is built on `list`, so the positions refer to the order fetched above, before
    // the change is handed over.
    change.changes = [assets, positions, album, list] {
        if (const auto request = PHAssetCollectionChangeRequest::changeRequest(*album, list))
            request->insertAssets(assets, positions);
    };
    // No positions are kept here: removeAssetsFromAlbum reads them afresh for its own inverse.
    change.inverse = [assets, album](UndoManager* manager) { removeAssetsFromAlbum(assets, album, manager); };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}

void PhotoLibraryAssetOperations::deleteAssets(const AssetList& assets, UndoManager* undoManager,
                                               ChangeCompletion completion)
{
    LibraryChange change;
    change.actionName = S::kDeletePhotos;
    change.failureLine = S::kFailedToDeleteAssets;
    // Works on the library and not on one album, so no album or position is recorded for the undo.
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
    // Takes the same photo objects that deleteAssets was given, so the undo relies on the library
    // still being able to undelete them.
    change.changes = [assets] { PHAssetChangeRequest::undeleteAssets(assets); };
    change.inverse = [assets](UndoManager* manager) { deleteAssets(assets, manager); };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}
