/*
 * Builds the three top-level groups and translates between rows and stored paths. The groups get
 * their fetch results here, while the rows below My Albums and Shared Albums come into being when
 * children are read. itemPath walks from a row up to its group, and itemForPath follows the same
 * steps down again, so both must agree on what names a row. itemWithLocalIdentifier searches by
 * the library's own identifier instead.
 */
#include "viewer/sidebar/MainSidebarTree.h"

#include "library/PHCollectionPersistentIdentifier.h"
#include "library/PhotoLibraryManager.h"
#include "platform/photos/PHAsset.h"
#include "viewer/sidebar/MainSidebarStrings.h"

#include <deque>

namespace MainSidebarTree {

namespace Strings = MainSidebarStrings;

MainSidebarItemList buildTopLevelItems()
{
    auto photos = std::make_shared<MainSidebarListItem>(Strings::photosHeader(), Strings::kPhotosId);

    PHFetchOptions libraryOptions = PhotoLibraryManager::makeFetchOptions();
    // Oldest assets first.
    libraryOptions.setSortDescriptors({PHSortDescriptor{QStringLiteral("creationDate"), true}});
    libraryOptions.addFetchPropertySets({PHPropertySet::Description, PHPropertySet::GridMetadata});
    const auto libraryCollection = PHAssetCollection::transientAssetCollection(PHAsset::fetchAssets(libraryOptions),
                                                                                Strings::libraryTitle());
    // Library and Recents get fixed identifiers on the collection as well as on the row.
    setPersistentIdentifier(*libraryCollection, Strings::kLibraryId);
    auto library = std::make_shared<MainSidebarFetchedSidebarItem>();
    library->setName(libraryCollection->localizedTitle().value_or(QString()));
    library->setValue(libraryCollection);
    library->setId(Strings::kLibraryId);
    photos->appendChild(library);

    const auto recents = PHAssetCollection::fetchAssetCollections(
        PHAssetCollectionType::SmartAlbum, PHAssetCollectionSubtype::SmartAlbumUserLibrary,
        PhotoLibraryManager::makeFetchOptions()).firstObject();
    // Without a user-library smart album the group simply has no Recents row.
    if (recents) {
        setPersistentIdentifier(*recents, Strings::kRecentsId);
        auto item = std::make_shared<MainSidebarFetchedSidebarItem>();
        item->setName(Strings::recentsTitle());
        item->setValue(recents);
        item->setId(Strings::kRecentsId);
        photos->appendChild(item);
    }

    PHFetchOptions options = PhotoLibraryManager::makeFetchOptions();
    // Both album fetches below use these options.
    options.setIncludeUserSmartAlbums(true);
    auto shared = std::make_shared<MainSidebarFetchedSidebarItem>();
    shared->setName(Strings::sharedAlbumsHeader());
    shared->setId(Strings::kSharedAlbumsId);
    const auto sharedAlbums = PHAssetCollection::fetchAssetCollections(
        PHAssetCollectionType::Album, PHAssetCollectionSubtype::AlbumCloudShared, options);
    // The row takes a result of PHCollection, so the album result is wrapped again as one.
    shared->setFetchResult(PHFetchResult<PHCollection>(sharedAlbums.data()));

    auto userAlbums = std::make_shared<MainSidebarFetchedSidebarItem>();
    userAlbums->setName(Strings::myAlbumsHeader());
    userAlbums->setId(Strings::kUserAlbumsId);
    userAlbums->setFetchResult(PHCollectionList::fetchTopLevelUserCollections(options));
    userAlbums->setFetchOptions(options);

    return {photos, userAlbums, shared};
}

std::optional<QStringList> itemPath(MainSidebarItem* item)
{
    // Only the row asked about must be a fetched one; a plain group such as Photos may still be
    // its ancestor.
    if (!asFetchedItem(item))
        return std::nullopt;
    QStringList path;
    // Steps are prepended, so the path reads from the group down. A collection's key wins over the
    // row's id when a row has both.
    for (MainSidebarItem* step = item; step; step = step->parent()) {
        if (const PHCollectionPtr value = step->value())
            path.prepend(collectionKey(*value));
        else if (const auto id = step->id())
            path.prepend(*id);
        else
            return std::nullopt;
    }
    return path;
}

// Follows the path one level per element. For Photos, Library it finds the Photos group by id,
// then looks among its children for Library. An element that matches nothing ends the walk with
// null; a shorter match is not returned.
MainSidebarItem* itemForPath(const MainSidebarItemList& topLevelItems, const QStringList& path)
{
    if (path.isEmpty())
        return nullptr;
    MainSidebarItem* current = nullptr;
    for (const MainSidebarItemPtr& item : topLevelItems) {
        // Top-level rows are matched by id alone.
        if (item->id() == path.first()) {
            current = item.get();
            break;
        }
    }
    for (int i = 1; current && i < path.size(); ++i) {
        MainSidebarItem* found = nullptr;
        for (const MainSidebarItemPtr& child : *current->children()) {
            const PHCollectionPtr value = child->value();
            // Accepts the key or the id, the two forms itemPath can write.
            if ((value && collectionKey(*value) == path[i]) || child->id() == path[i]) {
                found = child.get();
                break;
            }
        }
        // A row below the top level must be a fetched one to count; the top-level match is not
        // tested, so callers may get a plain group back.
        current = asFetchedItem(found) ? found : nullptr;
    }
    return current;
}

MainSidebarFetchedSidebarItem* itemWithLocalIdentifier(const MainSidebarItemList& topLevelItems,
                                                        const QString& localIdentifier)
{
    std::deque<MainSidebarFetchedSidebarItem*> queue;
    for (const MainSidebarItemPtr& item : topLevelItems) {
        // Plain groups are left out together with their children, so Library and Recents are not
        // searched.
        if (auto* fetched = asFetchedItem(item.get()))
            queue.push_back(fetched);
    }
    while (!queue.empty()) {
        MainSidebarFetchedSidebarItem* item = queue.front();
        queue.pop_front();
        if (item->value() && item->value()->localIdentifier() == localIdentifier)
            return item;
        // Reading children can create rows not loaded before, so a search without a match loads
        // every fetched group.
        for (const MainSidebarItemPtr& child : *item->children()) {
            if (auto* fetched = asFetchedItem(child.get()))
                queue.push_back(fetched);
        }
    }
    return nullptr;
}

} // namespace MainSidebarTree
