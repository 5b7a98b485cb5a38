#include "library/PhotoLibraryAlbumOrderOperations.h"

#include "library/LibraryStrings.h"
#include "library/PhotoLibraryManager.h"
#include "library/PhotoLibraryReads.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UndoManager.h"
#include "platform/photos/PHAssetCollectionChangeRequest.h"

#include <QPointer>

#include <algorithm>
#include <memory>

namespace S = LibraryStrings;

namespace {

struct SortOrder {
    quint32 key = PHAlbumSortKey::Manual;
    bool ascending = true;
};

// The sort key and direction as the library has them now (the given object's when the album is gone).
SortOrder currentSortOrder(const PHAssetCollectionPtr& album)
{
    const auto refetched = PhotoLibraryReads::refetchAssetCollections({album});
    const PHAssetCollection& now = refetched.empty() ? *album : *refetched.front();
    return {now.customSortKey(), now.customSortAscending()};
}

bool sameList(const PHFetchResult<PHAsset>& a, const PHFetchResult<PHAsset>& b)
{
    if (a.count() != b.count())
        return false;
    for (int i = 0; i < a.count(); ++i)
        if (a.objectAt(i)->localIdentifier() != b.objectAt(i)->localIdentifier())
            return false;
    return true;
}

std::vector<int> leadingIndexes(int count)
{
    std::vector<int> indexes(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        indexes[size_t(i)] = i;
    return indexes;
}

// What a reorder keeps for its undo.
struct MoveRecord {
    PHAssetCollectionPtr album;
    PHFetchResult<PHAsset> before;
    SortOrder sortOrder;
    PHFetchResult<PHAsset> after; // the album's list once the move is over; null until then
};

// Puts the order from before the move back, unless the album changed since: then the library is left alone and
// the reorder stays on the undo stack, to be tried again.
void undoMove(const std::shared_ptr<MoveRecord>& record, UndoManager* undoManager)
{
    if (record->after.isNull())
        return;
    if (sameList(PhotoLibraryReads::albumList(*record->album), record->after)) {
        PhotoLibraryAlbumOrderOperations::replaceAlbumAssets(record->after, record->album, record->before,
                                                             record->sortOrder.key, record->sortOrder.ascending,
                                                             undoManager);
        return;
    }
    if (!undoManager)
        return;
    Dispatch::runOnMain([record, weak = QPointer<UndoManager>(undoManager)] {
        if (weak)
            registerDoneChangeInverse(*weak, S::kReorderPhotos,
                                      [record](UndoManager* manager) { undoMove(record, manager); });
    });
}

} // namespace

void PhotoLibraryAlbumOrderOperations::replaceAlbumAssets(const PHFetchResult<PHAsset>& present,
                                                          const PHAssetCollectionPtr& album,
                                                          const PHFetchResult<PHAsset>& reordered, quint32 sortKey,
                                                          bool ascending, UndoManager* undoManager,
                                                          ChangeCompletion completion)
{
    const SortOrder old = undoManager ? currentSortOrder(album) : SortOrder{};
    LibraryChange change;
    change.actionName = S::kReorderPhotos;
    change.failureLine = S::kFailedToReplaceAssetsInAlbum;
    change.changes = [present, album, reordered, sortKey, ascending] {
        const auto request = PHAssetCollectionChangeRequest::changeRequest(*album, present);
        if (!request)
            return;
        request->removeAssets(present.allObjects());
        request->insertAssets(reordered.allObjects(), leadingIndexes(reordered.count()));
        request->setCustomSortKey(sortKey);
        request->setCustomSortAscending(ascending);
    };
    change.inverse = [present, album, reordered, old](UndoManager* manager) {
        replaceAlbumAssets(reordered, album, present, old.key, old.ascending, manager);
    };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}

void PhotoLibraryAlbumOrderOperations::moveAssets(const std::set<int>& indexes, const PHAssetCollectionPtr& album,
                                                  const AssetList& shown, int targetIndex, UndoManager* undoManager,
                                                  ChangeCompletion completion)
{
    const PHFetchResult<PHAsset> list = PhotoLibraryReads::albumList(*album);
    const int shownCount = int(shown.size());

    // The album positions of the shown photos to move; photos not in the album are left out.
    std::vector<int> positions;
    for (int index : indexes) {
        if (index < 0 || index >= shownCount)
            continue;
        const int position = list.indexOf(shown[size_t(index)]);
        if (position != PHNotFound)
            positions.push_back(position);
    }

    // The engine takes the photos out and puts them back at an index of what is left, so the destination is the
    // anchor's album position less the moved photos before it.
    int anchor = 0;
    if (shownCount > 0) {
        const bool pastTheEnd = targetIndex >= shownCount;
        const PHAssetPtr& photo = shown[size_t(pastTheEnd ? shownCount - 1 : std::max(targetIndex, 0))];
        const int position = list.indexOf(photo);
        anchor = position == PHNotFound ? 0 : position + (pastTheEnd ? 1 : 0);
    }
    const int movedBefore = int(std::count_if(positions.begin(), positions.end(), [&](int p) { return p < anchor; }));
    const int destination = std::clamp(anchor - movedBefore, 0, std::max(list.count() - int(positions.size()), 0));

    auto record = std::make_shared<MoveRecord>();
    record->album = album;
    record->before = list;
    if (undoManager)
        record->sortOrder = currentSortOrder(album);

    LibraryChange change;
    change.actionName = S::kReorderPhotos;
    change.failureLine = S::kFailedToMoveAssetsInAlbum;
    // An undo before completion is dropped and the reorder still happens.
    change.madeDespiteEarlyUndo = true;
    change.changes = [album, list, positions, destination] {
        if (const auto request = PHAssetCollectionChangeRequest::changeRequest(*album, list))
            request->moveAssets(positions, destination);
    };
    change.inverse = [record](UndoManager* manager) { undoMove(record, manager); };
    // The undo compares the album with its list as the move left it, success or not.
    ChangeCompletion done = [record, completion = std::move(completion)](bool success, const PHError& error) {
        record->after = PhotoLibraryReads::albumList(*record->album);
        if (completion)
            completion(success, error);
    };
    performLibraryChange(std::move(change), undoManager, std::move(done));
}

void PhotoLibraryAlbumOrderOperations::setAlbumSortOrder(quint32 sortKey, bool ascending,
                                                         const PHAssetCollectionPtr& album, UndoManager* undoManager,
                                                         ChangeCompletion completion)
{
    const SortOrder old = undoManager ? currentSortOrder(album) : SortOrder{};
    LibraryChange change;
    change.actionName = S::kSortPhotos;
    change.failureLine = S::kFailedToSortAssetsInAlbum;
    change.madeDespiteEarlyUndo = true;
    change.changes = [album, sortKey, ascending] {
        if (const auto request = PHAssetCollectionChangeRequest::changeRequest(*album)) {
            request->setCustomSortKey(sortKey);
            request->setCustomSortAscending(ascending);
        }
    };
    change.inverse = [album, old](UndoManager* manager) { setAlbumSortOrder(old.key, old.ascending, album, manager); };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}
