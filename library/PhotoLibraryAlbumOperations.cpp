/*
 * Creates, deletes, renames and moves albums and folders by building a LibraryChange and handing
 * it to performLibraryChange. The change's block makes the photo library requests; its inverse
 * calls an operation of this class again with the undo manager, so an undo is performed as a
 * change that has its own inverse. Facts known once the block runs, such as a new album's
 * identifier, an old title or the positions of a move, pass to the inverse through a shared_ptr
 * that both lambdas capture. A null folder stands for the top level throughout.
 */
#include "library/PhotoLibraryAlbumOperations.h"

#include "library/LibraryLog.h"
#include "library/LibraryStrings.h"
#include "library/PhotoLibraryManager.h"
#include "library/PhotoLibraryReads.h"
#include "platform/photos/PHAssetCollectionChangeRequest.h"
#include "platform/photos/PHCollectionListChangeRequest.h"

#include <algorithm>
#include <memory>

namespace S = LibraryStrings;

namespace {

// The albums and folders in `folder`, or at the top level.
PHFetchResult<PHCollection> childrenOf(const PHCollectionListPtr& folder, const PHFetchOptions& options)
{
    return folder ? PHCollection::fetchCollectionsInCollectionList(*folder, options)
                  : PHCollectionList::fetchTopLevelUserCollections(options);
}

// The top level has no folder object to build on, so its request takes the children list; a folder
// can go without one when `children` is null. Callers check the result for null before using it.
std::shared_ptr<PHCollectionListChangeRequest> arrangementRequest(const PHCollectionListPtr& folder,
                                                                  const PHFetchResult<PHCollection>& children)
{
    if (!folder)
        return PHCollectionListChangeRequest::changeRequestForTopLevelCollectionListUserCollections(children);
    return children.isNull() ? PHCollectionListChangeRequest::changeRequest(*folder)
                             : PHCollectionListChangeRequest::changeRequest(*folder, children);
}

// Matches by local identifier, since the fetched child may be another object for the same
// collection. Gives PHNotFound when the collection is not among the children.
int indexOfCollection(const PHFetchResult<PHCollection>& children, const PHCollection& collection)
{
    int found = PHNotFound;
    children.enumerateObjects([&](const PHCollectionPtr& child, int index, bool& stop) {
        if (child->localIdentifier() == collection.localIdentifier()) {
            found = index;
            stop = true;
        }
    });
    return found;
}

// Albums and folders rename alike: the change records the old title, the undo gives it back. A title that was
// empty or absent is not given back.
template <class Collection, class Request>
void renameCollection(const QString& title, const std::shared_ptr<const Collection>& object, const char* actionName,
                      const char* failureLine, UndoManager* undoManager, ChangeCompletion completion,
                      void (*operation)(const QString&, const std::shared_ptr<const Collection>&, UndoManager*,
                                        ChangeCompletion))
{
    // Shared, because the change writes it and the inverse reads it from a separate lambda; a
    // plain captured copy would stay empty in the inverse.
    auto oldTitle = std::make_shared<QString>();
    LibraryChange change;
    change.actionName = actionName;
    change.failureLine = failureLine;
    // An undo before completion is dropped and the rename still happens.
    change.madeDespiteEarlyUndo = true;
    change.changes = [title, object, oldTitle] {
        // `object` is null when the caller's refetch found nothing: the change then does nothing,
        // and so does the inverse.
        if (!object)
            return;
        // The old title is kept just when a request exists, so a rename that could not be asked
        // for leaves it empty and has nothing to undo.
        if (const auto request = Request::changeRequest(*object)) {
            *oldTitle = object->localizedTitle().value_or(QString());
            request->setTitle(title);
        }
    };
    // `operation` is the public rename that began this, so the undo refetches the object and
    // records the title it replaces in turn. Renaming "Lakes" to "Rivers" keeps "Lakes"; the undo
    // calls the operation with "Lakes" and keeps "Rivers" for its own inverse.
    change.inverse = [object, oldTitle, operation](UndoManager* manager) {
        if (object && !oldTitle->isEmpty())
            operation(*oldTitle, object, manager, {});
    };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}

} // namespace

namespace {

// An album made from photos, by identifier or by row: `add` puts them into the creation request.
void createAlbum(std::function<void(PHAssetCollectionChangeRequest&)> add, const std::optional<QString>& title,
                 const PHCollectionListPtr& folder, UndoManager* undoManager, ChangeCompletion completion)
{
    // The new album's local identifier; set by the change.
    auto created = std::make_shared<QString>();
    LibraryChange change;
    change.actionName = S::kCreateAlbum;
    change.failureLine = S::kFailedToCreateAlbum;
    change.changes = [add, title, folder, created] {
        // No title gives the untitled name; an empty title is passed on as it is.
        const auto request = PHAssetCollectionChangeRequest::creationRequestForAssetCollection(
            title ? *title : S::untitledAlbum());
        if (!request)
            return;
        // The album does not exist until the change is over, so its placeholder stands in for it,
        // both as the child to arrange and as the source of the identifier.
        const PHObjectPlaceholderPtr placeholder = request->placeholderForCreatedAssetCollection();
        if (placeholder) {
            *created = placeholder->localIdentifier();
            // Index 0 puts the new album before its siblings. Without an arrangement request the
            // album is still created, but its place is not set here.
            const auto arrangement =
                folder ? PHCollectionListChangeRequest::changeRequest(*folder)
                       : PHCollectionListChangeRequest::changeRequestForTopLevelCollectionListUserCollections(
                             PHCollectionList::fetchTopLevelUserCollections(PhotoLibraryManager::makeFetchOptions()));
            if (arrangement)
                arrangement->insertChildCollections({placeholder}, {0});
        }
        // Outside the placeholder branch, so the photos go in even when the album could not be
        // placed.
        add(*request);
    };
    // Deletes the album made; nothing when it is gone by then.
    change.inverse = [created](UndoManager* manager) {
        // Empty when the change got no request or no placeholder, or has not run.
        if (created->isEmpty())
            return;
        // Fetched again by identifier, as deleteAlbum needs an album object and the change had
        // just a placeholder.
        if (const PHAssetCollectionPtr album =
                PHAssetCollection::fetchAssetCollections({*created}, PhotoLibraryManager::makeFetchOptions())
                    .firstObject())
            PhotoLibraryAlbumOperations::deleteAlbum(album, manager);
    };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}

} // namespace

void PhotoLibraryAlbumOperations::createAlbumWithAssets(const AssetList& assets, const std::optional<QString>& title,
                                                        const PHCollectionListPtr& folder, UndoManager* undoManager,
                                                        ChangeCompletion completion)
{
    // Captures the list by value, so the photos are still there if the change runs after the
    // caller's list is gone. Differs from the overload by rows just in the type given to
    // addAssets.
    createAlbum([assets](PHAssetCollectionChangeRequest& request) { request.addAssets(assets); }, title, folder,
                undoManager, std::move(completion));
}

void PhotoLibraryAlbumOperations::createAlbumWithAssets(const PHOrderedAssets& assets,
                                                        const std::optional<QString>& title,
                                                        const PHCollectionListPtr& folder, UndoManager* undoManager,
                                                        ChangeCompletion completion)
{
    createAlbum([assets](PHAssetCollectionChangeRequest& request) { request.addAssets(assets); }, title, folder,
                undoManager, std::move(completion));
}

void PhotoLibraryAlbumOperations::deleteAlbum(const PHAssetCollectionPtr& album, UndoManager* undoManager,
                                              ChangeCompletion completion)
{
    // Looked up before the album is deleted, while a folder still contains it; null when no folder
    // does.
    const PHCollectionListPtr folder =
        PHCollectionList::fetchCollectionListsContainingCollection(*album, PhotoLibraryManager::makeFetchOptions())
            .firstObject();
    // The album's photos in its order, read as rows when the change runs (no photo object each, nothing read on
    // the main thread): what the undo puts into the album it makes again.
    auto photos = std::make_shared<PHOrderedAssets>();

    LibraryChange change;
    change.actionName = S::kDeleteAlbum;
    change.failureLine = S::kFailedToDeleteAlbum;
    change.changes = [album, photos] {
        *photos = PHOrderedAssets(PHAsset::fetchAssets(*album, PhotoLibraryManager::makeFetchOptions()));
        // Must follow the read above it: once deleted, the album could no longer tell which photos
        // it held.
        PHAssetCollectionChangeRequest::deleteAssetCollections({album});
    };
    // A new album with the title and photos, first in the same folder.
    change.inverse = [album, photos, folder](UndoManager* manager) {
        // `*photos` picks the overload by rows. The title comes from the album object, which the
        // lambda keeps alive after the deletion; a missing title becomes the untitled name.
        createAlbumWithAssets(*photos, album->localizedTitle(), folder, manager);
    };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}

void PhotoLibraryAlbumOperations::renameAlbum(const QString& title, const PHAssetCollectionPtr& album,
                                              UndoManager* undoManager, ChangeCompletion completion)
{
    // Fetched anew so that the old title kept for the undo is the library's present one, not what
    // the caller's object last saw. An album no longer found gives null, which renameCollection
    // takes as nothing to do.
    const auto refetched = PhotoLibraryReads::refetchAssetCollections({album});
    const PHAssetCollectionPtr object = refetched.empty() ? nullptr : refetched.front();
    renameCollection<PHAssetCollection, PHAssetCollectionChangeRequest>(
        title, object, S::kRenameAlbum, S::kFailedToSetAlbumTitle, undoManager, std::move(completion), &renameAlbum);
}

void PhotoLibraryAlbumOperations::renameFolder(const QString& title, const PHCollectionListPtr& folder,
                                               UndoManager* undoManager, ChangeCompletion completion)
{
    // The lambda tells the shared refetch how folders are fetched by identifier; the outcome is
    // used as in renameAlbum.
    const auto refetched = PhotoLibraryReads::refetch<PHCollectionList>(
        {folder}, std::nullopt, [](const QStringList& ids, const PHFetchOptions& options) {
            return PHCollectionList::fetchCollectionLists(ids, options);
        });
    const PHCollectionListPtr object = refetched.empty() ? nullptr : refetched.front();
    renameCollection<PHCollectionList, PHCollectionListChangeRequest>(
        title, object, S::kRenameFolder, S::kFailedToSetFolderTitle, undoManager, std::move(completion), &renameFolder);
}

void PhotoLibraryAlbumOperations::moveCollection(const PHCollectionPtr& collection, const PHCollectionListPtr& folder,
                                                 int targetIndex, const std::optional<PHFetchOptions>& options,
                                                 UndoManager* undoManager, ChangeCompletion completion)
{
    // `targetIndex` counts among the siblings as these options list them, so the caller's options
    // must be those of the list the index came from.
    const PHFetchOptions siblingOptions = options ? *options : PhotoLibraryManager::makeFetchOptions();
    // Where the collection was and where the move put it; filled by the change.
    struct Positions {
        // Stays PHNotFound when nothing was moved, which tells the inverse to do nothing.
        int from = PHNotFound;
        int to = PHNotFound;
    };
    auto positions = std::make_shared<Positions>();

    LibraryChange change;
    change.actionName = S::kMoveAlbum;
    change.failureLine = S::kFailedToMoveCollection;
    change.changes = [collection, folder, targetIndex, siblingOptions, positions] {
        // Read within the change, so the positions match the list the request is made with.
        const PHFetchResult<PHCollection> siblings = childrenOf(folder, siblingOptions);
        const auto request = arrangementRequest(folder, siblings);
        if (!request)
            return;
        const int found = indexOfCollection(siblings, *collection);
        if (found == PHNotFound)
            return;
        // The target is a gap in the list before the move, from 0 to the count, so the count
        // itself means the end.
        const int clamped = std::clamp(targetIndex, 0, siblings.count());
        // The request wants the index after the collection is taken out, one less when it comes
        // from before the gap. In A B C D E, moving B (1) to gap 4 gives 3: A C D B E. Moving D
        // (3) to gap 1 stays 1: A D B C E.
        const int to = found < clamped ? clamped - 1 : clamped;
        positions->from = found;
        positions->to = to;
        request->moveChildCollections({found}, to);
    };
    // Back where it was, whichever way it went: a collection that went up is put before the sibling after its old
    // place, one that went down before the sibling at its old place.
    change.inverse = [collection, folder, options, positions](UndoManager* manager) {
        if (positions->from == PHNotFound)
            return;
        // Turns the old index back into a gap for moveCollection. B went from 1 to 3, so gap 1
        // brings it back to 1; D went from 3 to 1, so gap 4 is needed, which moveCollection lowers
        // to 3.
        const int target = positions->from > positions->to ? positions->from + 1 : positions->from;
        moveCollection(collection, folder, target, options, manager);
    };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}

void PhotoLibraryAlbumOperations::reparentCollection(
    const PHCollectionPtr& collection, const PHCollectionListPtr& sourceFolder,
    const std::optional<PHFetchOptions>& sourceOptions, const PHCollectionListPtr& destinationFolder,
    const PHFetchResult<PHCollection>& destinationChildren, const std::optional<PHFetchOptions>& destinationOptions,
    int targetIndex, UndoManager* undoManager, ChangeCompletion completion)
{
    const PHFetchOptions fromOptions = sourceOptions ? *sourceOptions : PhotoLibraryManager::makeFetchOptions();
    const PHFetchOptions toOptions = destinationOptions ? *destinationOptions : PhotoLibraryManager::makeFetchOptions();
    int oldPosition = 0;
    // The old position serves the undo alone, so the fetch is left out without an undo manager. It
    // must be read here, before the collection leaves; one not found counts as having been last.
    if (undoManager) {
        const PHFetchResult<PHCollection> children = childrenOf(sourceFolder, fromOptions);
        const int found = indexOfCollection(children, *collection);
        oldPosition = found == PHNotFound ? children.count() : found;
    }

    LibraryChange change;
    change.actionName = S::kMoveAlbum;
    change.failureLine = S::kFailedToReparentCollection;
    change.changes = [collection, sourceFolder, fromOptions, destinationFolder, destinationChildren, toOptions,
                      targetIndex] {
        // A folder needs no children list, as the removal names the collection and not an index;
        // the top level is given one because its request takes it.
        const auto removal = sourceFolder ? PHCollectionListChangeRequest::changeRequest(*sourceFolder)
                                          : arrangementRequest(nullptr, childrenOf(nullptr, fromOptions));
        if (removal)
            removal->removeChildCollections({collection});
        // A null list allows just index 0; with 4 children, a target of 9 becomes 4. The
        // collection comes from another list, so the index is not lowered for its removal as in
        // moveCollection.
        const int index = std::clamp(targetIndex, 0, destinationChildren.isNull() ? 0 : destinationChildren.count());
        // A folder's request is built on `destinationChildren`, the list that also bounds the
        // index; for the top level the children are fetched again with `toOptions`.
        const auto insertion = destinationFolder ? arrangementRequest(destinationFolder, destinationChildren)
                                                 : arrangementRequest(nullptr, childrenOf(nullptr, toOptions));
        if (insertion)
            insertion->insertChildCollections({collection}, {index});
    };
    change.inverse = [collection, sourceFolder, fromOptions, destinationFolder, destinationOptions,
                      oldPosition](UndoManager* manager) {
        // Read when the undo runs, as the folder may have changed since the move.
        const PHFetchResult<PHCollection> sourceChildren = childrenOf(sourceFolder, fromOptions);
        // A source folder that has no children now gets a log line and the collection stays where
        // it is; the top level is exempt from this check.
        if (sourceFolder && sourceChildren.count() == 0) {
            LibraryLog::writeLine(QString::fromUtf8(S::kReparentUndoSkipped));
            return;
        }
        // Source and destination change places. The old position is capped at the present count: 5
        // remembered with 3 children left gives 3, the end.
        reparentCollection(collection, destinationFolder, destinationOptions, sourceFolder, sourceChildren, fromOptions,
                           std::min(sourceChildren.count(), oldPosition), manager);
    };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}
