/*
 * Decides where a dragged sidebar row or a set of photos may land, and carries the drop out.
 * Validation and acceptance both branch on whether the data holds the collection format, then read
 * the identifiers from it and look up the row or photos again. Validation answers with an
 * operation and a target, and acceptance expects that target, since it relies on the retargeting
 * already done. Positions count the rows shown, so acceptance converts them to fetch result
 * positions before it calls the library manager.
 */
#include "viewer/sidebar/MainSidebarDrops.h"

#include "library/AssetPasteboard.h"
#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHAsset.h"
#include "viewer/sidebar/MainSidebarStrings.h"
#include "viewer/sidebar/MainSidebarTree.h"

#include <QMimeData>

namespace MainSidebarDrops {

namespace {

// Null for a missing item, for an item without a value and for a value that is not a collection
// list, so callers can test the result alone.
PHCollectionListPtr folderOf(const MainSidebarItem* item)
{
    const PHCollectionPtr value = item ? item->value() : nullptr;
    return value ? value->asCollectionList() : nullptr;
}

bool sameIdentifier(const PHCollectionPtr& a, const PHCollectionPtr& b)
{
    // Two null collections do not count as the same.
    return a && b && a->localIdentifier() == b->localIdentifier();
}

// A folder may not go into itself nor into any folder below it.
bool isInsideFolder(const MainSidebarItem* destination, const PHCollectionPtr& folder)
{
    if (!folder || !folder->asCollectionList())
        return false;
    // The walk starts at the destination itself, which also catches a folder dropped onto its own
    // row. With A holding B and B holding C, dragging A onto C visits C, B and A, and matches at
    // A.
    for (const MainSidebarItem* step = destination; step; step = step->parent()) {
        if (sameIdentifier(step->value(), folder))
            return true;
    }
    return false;
}

int childCount(MainSidebarItem* item)
{
    return int(item->children()->size());
}

// Both pointers are borrowed from the tree and hold only as long as its items do.
struct DraggedCollection {
    MainSidebarFetchedSidebarItem* row = nullptr;    // D
    MainSidebarFetchedSidebarItem* parent = nullptr; // O, when a fetched item
};

std::optional<DraggedCollection> draggedCollection(const MainSidebarItemList& topLevelItems, const QMimeData& data)
{
    const QString identifier = QString::fromUtf8(data.data(MainSidebarStrings::kCollectionPasteboardType));
    if (identifier.isEmpty())
        return std::nullopt;
    DraggedCollection dragged;
    dragged.row = MainSidebarTree::itemWithLocalIdentifier(topLevelItems, identifier);
    if (!dragged.row || !dragged.row->value())
        return std::nullopt;
    dragged.parent = asFetchedItem(dragged.row->parent());
    return dragged;
}

bool isCollectionDrag(const QMimeData& data)
{
    return data.hasFormat(MainSidebarStrings::kCollectionPasteboardType);
}

// The photos a drag carries; none when it carries no photos or names one the library no longer has.
std::optional<AssetList> draggedAssets(const QMimeData& data)
{
    const QStringList identifiers = AssetPasteboard::localIdentifiers(data);
    if (identifiers.isEmpty())
        return std::nullopt;
    AssetList assets = PhotoLibraryManager::fetchAssetsByLocalIdentifier(identifiers);
    // Compares counts: three identifiers that yield two photos refuse the whole drag rather than
    // dropping part of it.
    if (assets.size() != size_t(identifiers.size()))
        return std::nullopt;
    return assets;
}

// The first matching rule decides, so their order matters. A child index of 0 or more is an
// insertion between rows and keeps the proposed target; -1 is a drop onto a row and may be
// retargeted.
Validation validateCollectionDrop(const MainSidebarItemList& topLevelItems, const QMimeData& data, Target proposed)
{
    const Validation refuse{Operation::None, proposed};
    const auto dragged = draggedCollection(topLevelItems, data);
    if (!dragged)
        return refuse;
    const PHCollectionPtr moved = dragged->row->value();
    MainSidebarFetchedSidebarItem* origin = dragged->parent;
    auto* destination = asFetchedItem(proposed.item);
    const Validation move{Operation::Move, proposed};

    if (proposed.childIndex >= 0) {
        if (!destination || !origin)
            return refuse;
        // Reordering inside the row's own list, which needs no folder checks.
        if (destination->isSameItem(*origin))
            return move;
        // Moving out of a folder to the top level. This stands before the value test so that it
        // holds whether or not the top-level row has a value.
        if (destination->id() == MainSidebarStrings::kUserAlbumsId && folderOf(origin))
            return move;
        if (!destination->value())
            return refuse;
        if (isInsideFolder(destination, moved))
            return refuse;
        const PHCollectionListPtr destinationFolder = folderOf(destination);
        if (destinationFolder && origin->id() == MainSidebarStrings::kUserAlbumsId)
            return move;
        if (!destinationFolder || destinationFolder->collectionListType() != PHCollectionListType::Folder)
            return refuse;
        const PHCollectionListPtr originFolder = folderOf(origin);
        // The same folder on both sides is no move between folders; acceptance makes the same
        // comparison.
        if (!originFolder || originFolder->localIdentifier() == destinationFolder->localIdentifier())
            return refuse;
        return move;
    }

    if (!destination)
        return refuse;
    // Dropping onto the row's own parent moves it to the end: with four children the target's
    // child index becomes 4.
    if (origin && origin->isSameItem(*destination))
        return {Operation::Move, {destination, childCount(destination)}};
    // A folder row takes the drop into the folder, as its highlight shows; other rows of the dragged row's own
    // list stand for their place in it.
    const PHCollectionListPtr folder = folderOf(destination);
    const bool intoFolder = folder && folder->collectionListType() == PHCollectionListType::Folder;
    if (intoFolder && !isInsideFolder(destination, moved))
        return {Operation::Move, {destination, childCount(destination)}};
    if (auto* grandparent = asFetchedItem(destination->parent())) {
        const auto position = positionAmongChildren(*grandparent, *destination);
        // The dragged row goes before the row it was dropped on. In the list A, B, C, D, dropping
        // A onto C gives index 2 and, once accepted, the order B, A, C, D.
        if (position && origin && origin->isSameItem(*grandparent))
            return {Operation::Move, {grandparent, *position}};
    }
    return refuse;
}

Validation validatePhotoDrop(const QMimeData& data, Target proposed)
{
    const Validation refuse{Operation::None, proposed};
    // Photos go onto a row, not between rows or onto the outline's root.
    if (proposed.childIndex >= 0 || !proposed.item)
        return refuse;
    // Folders and rows without a value skip these album tests; a drop there creates a new album.
    if (const PHCollectionPtr value = proposed.item->value()) {
        if (const auto album = value->asAssetCollection()) {
            if (album->assetCollectionType() == PHAssetCollectionType::SmartAlbum)
                return refuse;
            if (album->assetCollectionSubtype() == PHAssetCollectionSubtype::AlbumMyPhotoStream)
                return refuse;
            if (album->assetCollectionSubtype() == PHAssetCollectionSubtype::AlbumCloudShared
                && !album->canContributeToCloudSharedAlbum())
                return refuse;
        }
    }
    // Looked up only after the cheaper tests on the row have passed.
    const auto assets = draggedAssets(data);
    if (!assets)
        return refuse;
    for (const PHAssetPtr& asset : *assets) {
        // One photo from another source refuses the whole drag.
        if (asset->sourceType() != PHAssetSourceType::UserLibrary)
            return refuse;
    }
    return {Operation::Copy, proposed};
}

bool acceptCollectionDrop(const MainSidebarItemList& topLevelItems, const QMimeData& data, Target target,
                          UndoManager* undoManager)
{
    const auto dragged = draggedCollection(topLevelItems, data);
    if (!dragged || !dragged->parent)
        return false;
    const PHCollectionPtr moved = dragged->row->value();
    MainSidebarFetchedSidebarItem* origin = dragged->parent;
    MainSidebarFetchedSidebarItem* destination = asFetchedItem(target.item);
    // With no fetched item as destination, the drop is treated as a reorder within the row's own
    // list.
    if (!destination)
        destination = origin;
    // Refused here too, in case the tree changed since validation.
    if (isInsideFolder(destination, moved))
        return false;
    const int k = target.childIndex;
    const PHCollectionListPtr originFolder = folderOf(origin);
    const PHCollectionListPtr destinationFolder = folderOf(destination);

    // From a folder to the top level: the null argument stands for having no destination folder.
    if (destination->id() == MainSidebarStrings::kUserAlbumsId && originFolder && !destination->fetchResult().isNull()) {
        PhotoLibraryManager::reparentCollection(moved, originFolder, origin->fetchOptions(), nullptr,
                                                destination->fetchResult(), destination->fetchOptions(),
                                                indexInDestination(destination->fetchResult(), k), undoManager);
        return true;
    }
    const bool fromTopLevel = destinationFolder && origin->id() == MainSidebarStrings::kUserAlbumsId;
    const bool betweenFolders = destinationFolder && originFolder
        && destinationFolder->localIdentifier() != originFolder->localIdentifier();
    if (fromTopLevel || betweenFolders) {
        // Called for its effect, not its return value: the row's fetch result is read next and may
        // not exist until the children have been asked for.
        destination->children();
        if (destination->fetchResult().isNull())
            return false;
        PhotoLibraryManager::reparentCollection(moved, fromTopLevel ? nullptr : originFolder, origin->fetchOptions(),
                                                destinationFolder, destination->fetchResult(),
                                                destination->fetchOptions(),
                                                indexInDestination(destination->fetchResult(), k), undoManager);
        return true;
    }
    // What remains is a reorder. The moved collection is passed along because it still occupies a
    // place in the list being indexed.
    if (destination == origin) {
        if (origin->fetchResult().isNull())
            return false;
        PhotoLibraryManager::moveCollection(moved, originFolder, indexInDestination(origin->fetchResult(), k, moved.get()),
                                            origin->fetchOptions(), undoManager);
        return true;
    }
    return false;
}

bool acceptPhotoDrop(const QMimeData& data, Target target, UndoManager* undoManager)
{
    const auto assets = draggedAssets(data);
    if (!assets || !target.item)
        return false;
    const PHCollectionPtr value = target.item->value();
    if (const auto album = value ? value->asAssetCollection() : nullptr) {
        PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
        AssetList missing;
        for (const PHAssetPtr& asset : *assets) {
            // One fetch per photo finds the albums holding it, so photos already in this album are
            // not added twice.
            const auto holding = PHAssetCollection::fetchAssetCollectionsContainingAsset(*asset, PHAssetCollectionType::Album,
                                                                                         options);
            if (!holding.contains(*album))
                missing.push_back(asset);
        }
        // With nothing to add, no library change is started.
        if (missing.empty())
            return false;
        PhotoLibraryManager::addAssetsToAlbum(missing, album, undoManager);
        return true;
    }
    // A row that is not an album gets a new album, placed in its folder when it has one.
    PhotoLibraryManager::createAlbumWithAssets(*assets, std::nullopt, folderOf(target.item), undoManager);
    return true;
}

} // namespace

bool isDraggable(MainSidebarItem* item)
{
    // asFetchedItem is tested first, so the item is not dereferenced when that gives null.
    const PHCollectionPtr value = asFetchedItem(item) ? item->value() : nullptr;
    return value && isSidebarCollection(*value);
}

QMimeData* pasteboardWriter(MainSidebarItem* item)
{
    if (!isDraggable(item))
        return nullptr;
    // The data has no parent, so the caller takes ownership. Its UTF-8 identifier is what
    // draggedCollection reads back.
    auto* data = new QMimeData;
    data->setData(MainSidebarStrings::kCollectionPasteboardType, item->value()->localIdentifier().toUtf8());
    return data;
}

Validation validateDrop(const MainSidebarItemList& topLevelItems, const QMimeData& data, Target proposed)
{
    // Data with both a collection and photos counts as a collection drag. acceptDrop makes the
    // same test, so both take the same branch.
    if (isCollectionDrag(data))
        return validateCollectionDrop(topLevelItems, data, proposed);
    return validatePhotoDrop(data, proposed);
}

bool acceptDrop(const MainSidebarItemList& topLevelItems, const QMimeData& data, Target target, UndoManager* undoManager)
{
    if (isCollectionDrag(data))
        return acceptCollectionDrop(topLevelItems, data, target, undoManager);
    return acceptPhotoDrop(data, target, undoManager);
}

// With the result A, H, B, C, where H is not shown, k = 1 means B and gives 2. Moving A to k = 2
// leaves B, C and lowers k to 1, which means C and gives 3. The answer counts positions in the
// result with the moved collection still in it.
int indexInDestination(const PHFetchResult<PHCollection>& result, int k, const PHCollection* moved)
{
    std::vector<PHCollectionPtr> shown;
    for (const PHCollectionPtr& collection : result) {
        if (collection && isSidebarCollection(*collection))
            shown.push_back(collection);
    }
    if (moved) {
        for (size_t i = 0; i < shown.size(); ++i) {
            if (shown[i]->localIdentifier() != moved->localIdentifier())
                continue;
            shown.erase(shown.begin() + qsizetype(i));
            // Taking out an earlier row shifts the later ones up by one; a row at or after k
            // leaves k as it is.
            if (int(i) < k)
                --k;
            break;
        }
    }
    // An index of -1, or one past the last shown row, falls through to the end of the result,
    // after hidden objects too.
    if (k >= 0 && k < int(shown.size())) {
        const int index = result.indexOf(*shown[size_t(k)]);
        return index == PHNotFound ? result.count() : index;
    }
    return result.count();
}

} // namespace MainSidebarDrops
