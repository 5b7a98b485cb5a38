// PhotoLibraryManager: a new album from photos, first in a folder or at the top level.

#include "library/LibraryStrings.h"
#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHAssetCollectionChangeRequest.h"
#include "platform/photos/PHCollectionListChangeRequest.h"

#include <memory>

namespace S = LibraryStrings;

void PhotoLibraryManager::createAlbumWithAssets(const AssetList& assets, const std::optional<QString>& title,
                                                const PHCollectionListPtr& folder, UndoManager* undoManager,
                                                ChangeCompletion completion)
{
    // The new album's local identifier; set by the change.
    auto created = std::make_shared<QString>();
    // The change and its inverse share the string above: the change fills it when it runs, after
    // both closures are made, so a plain copy in the inverse would stay empty.
    LibraryChange change;
    change.actionName = S::kCreateAlbum;
    change.failureLine = S::kFailedToCreateAlbum;
    change.changes = [assets, title, folder, created] {
        const auto request = PHAssetCollectionChangeRequest::creationRequestForAssetCollection(
            title ? *title : S::untitledAlbum());
        // Without a request the identifier stays empty, and the inverse then does nothing.
        if (!request)
            return;
        const PHObjectPlaceholderPtr placeholder = request->placeholderForCreatedAssetCollection();
        // The placeholder stands for the album inside this change, before it exists, and already
        // carries its local identifier.
        if (placeholder) {
            *created = placeholder->localIdentifier();
            const auto arrangement =
                folder ? PHCollectionListChangeRequest::changeRequest(*folder)
                       : PHCollectionListChangeRequest::changeRequestForTopLevelCollectionListUserCollections(
                             PHCollectionList::fetchTopLevelUserCollections(makeFetchOptions()));
            // Index 0 puts the album before its siblings. Without an arrangement the album is
            // still created and filled, just not moved to the front.
            if (arrangement)
                arrangement->insertChildCollections({placeholder}, {0});
        }
        request->addAssets(assets);
    };
    // Deletes the album made; nothing when it is gone by then.
    change.inverse = [created](UndoManager* manager) {
        if (created->isEmpty())
            return;
        // Looks the album up by identifier when undo runs, so an album deleted in the meantime
        // gives null and is skipped.
        if (const PHAssetCollectionPtr album =
                PHAssetCollection::fetchAssetCollections({*created}, makeFetchOptions()).firstObject())
            deleteAlbum(album, manager);
    };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}
