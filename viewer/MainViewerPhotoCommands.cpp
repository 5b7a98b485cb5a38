/*
 * Registers the handlers that change the action photos: ratings, favourites, keywords, album
 * membership and deletion. A handler asks the viewer for its photos when the command runs, not
 * when it is registered, and then calls PhotoLibraryManager with the window's undo manager. Two
 * wrappers, withPhotos and withPhotoList, fetch the photo list and drop the command when there is
 * none. The rating and favourite handlers first ask for a large selection and pass on its rows
 * instead. Stepping ratings and moving between albums can take several library changes, so those
 * run inside one undo group.
 */
#include "viewer/MainViewerPhotoCommands.h"

#include "library/CollectionAssetCollection.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/UndoManager.h"
#include "viewer/CommandSender.h"
#include "viewer/MainViewerStrings.h"
#include "viewer/MainViewerViewController.h"

#include <algorithm>
#include <map>

namespace {

// The shown album when the viewer shows one (type album), else null.
PHAssetCollectionPtr shownAlbum(const AssetCollectionPtr& collection)
{
    const PHAssetCollectionPtr album = albumOf(collection.get());
    // A collection of another type gives null even if albumOf finds one, so
    // removeFromCurrentAlbum: and moveToAlbum: do nothing there.
    return album && album->assetCollectionType() == PHAssetCollectionType::Album ? album : nullptr;
}

// Names the open group after the command unless it is being undone or redone.
void nameUndoGroup(UndoManager* undoManager, const QString& name)
{
    if (undoManager && !undoManager->isUndoing() && !undoManager->isRedoing())
        undoManager->setActionName(name);
}

// One undo step around several library changes.
template <class Changes> void inUndoGroup(UndoManager* undoManager, const QString& name, Changes changes)
{
    // Without an undo manager the changes still run, just ungrouped and unnamed.
    if (undoManager)
        undoManager->beginUndoGrouping();
    changes();
    // Named after the changes but before the group closes, so this name comes last should a
    // library call inside set its own.
    nameUndoGroup(undoManager, name);
    if (undoManager)
        undoManager->endUndoGrouping();
}

// Every photo one step up or down, within no rating and five stars. Photos that reach the same rating change
// together, so a large selection makes a handful of library changes, all in one undo step.
void stepStarRatings(const AssetList& photos, int step, UndoManager* undoManager, const QString& name)
{
    // Keyed by the rating a photo ends with. With step +1, ratings 0, 3, 4 and 5 become 1, 4, 5
    // and 5: three groups, so three library changes. The clamp allows at most six keys.
    std::map<int, AssetList> byNewRating;
    const std::vector<int> ratings = PHAssetExtension::starRatings(photos);
    // Ratings and photos are matched by index, so `starRatings` must give one rating per photo in
    // the same order. A photo already at the limit stays in its group and is set to the same
    // rating again.
    for (size_t i = 0; i < photos.size(); ++i)
        byNewRating[std::clamp(ratings[i] + step, 0, 5)].push_back(photos[i]);
    inUndoGroup(undoManager, name, [&] {
        for (const auto& [rating, group] : byNewRating)
            PhotoLibraryManager::setStarRating(rating, group, undoManager);
    });
}

} // namespace

void MainViewerPhotoCommands::registerCommands(MainViewerViewController& viewer,
                                        const MainViewerCommands::AddHandler& addHandler)
{
    // Photo commands that need at least one action photo.
    const auto withPhotos = [&viewer](auto command) {
        // The command is copied into the handler because this function has returned by the time it
        // runs. The viewer is held by reference and must outlive the handlers.
        return [&viewer, command](QObject* sender) {
            const std::optional<AssetList> photos = viewer.actionAssets();
            if (photos && !photos->empty())
                command(*photos, sender);
        };
    };
    // Those that also run for an empty list (which changes nothing).
    const auto withPhotoList = [&viewer](auto command) {
        return [&viewer, command](QObject* sender) {
            // Only a missing list stops the command here; an empty one is passed on.
            if (const std::optional<AssetList> photos = viewer.actionAssets())
                command(*photos, sender);
        };
    };

    addHandler("removeAssets:", [&viewer](QObject* sender) {
        const PHAssetCollectionPtr shown = albumOf(viewer.assetCollection().get());
        // Removal from the album is chosen only if the shown collection allows it; otherwise the
        // photos are deleted from the library.
        const bool removesFromAlbum = shown && shown->canPerformEditOperation(PHCollectionEditOperation::RemoveContent);
        // Goes through the viewer by command name, so the chosen handler fetches the photos and
        // checks its own conditions.
        viewer.performAction(removesFromAlbum ? "removeFromCurrentAlbum:" : "deletePhotos:", sender);
    });
    addHandler("removeFromCurrentAlbum:", withPhotoList([&viewer](const AssetList& photos, QObject*) {
        if (const PHAssetCollectionPtr album = shownAlbum(viewer.assetCollection()))
            PhotoLibraryManager::removeAssetsFromAlbum(photos, album, viewer.windowUndoManager());
    }));
    addHandler("deletePhotos:", withPhotos([&viewer](const AssetList& photos, QObject*) {
        PhotoLibraryManager::deleteAssets(photos, viewer.windowUndoManager());
    }));

    // A large selection is changed by its rows, without a photo object each.
    const auto largeSelection = [&viewer] { return MainViewerCommands::largeActionSubset(viewer); };
    addHandler("applyStarRating:", [&viewer, withPhotos, largeSelection](QObject* sender) {
        // The sender's tag is the rating itself; a sender without one changes nothing.
        const std::optional<qint64> rating = CommandSender::tag(sender);
        if (!rating)
            return;
        // Has to come before the list path and return, or the same change would be made a second
        // time through photo objects.
        if (const std::optional<PHAssetSubset> photos = largeSelection()) {
            PhotoLibraryManager::setStarRating(int(*rating), *photos, viewer.windowUndoManager());
            return;
        }
        // The wrapper only builds a handler, which is called at once with the same sender.
        withPhotos([&viewer, rating](const AssetList& photos, QObject*) {
            PhotoLibraryManager::setStarRating(int(*rating), photos, viewer.windowUndoManager());
        })(sender);
    });
    // Builds the handler for one direction; both commands share it and differ in the sign of the
    // step and the undo name.
    const auto stepRatings = [&viewer, withPhotoList, largeSelection](int step, const QString& name) {
        return [&viewer, withPhotoList, largeSelection, step, name](QObject* sender) {
            UndoManager* undoManager = viewer.windowUndoManager();
            if (const std::optional<PHAssetSubset> photos = largeSelection()) {
                // The library's own stepping takes no name, so the group and name are given here,
                // as the local `stepStarRatings` does for a photo list.
                inUndoGroup(undoManager, name, [&] { PhotoLibraryManager::stepStarRatings(step, *photos, undoManager); });
                return;
            }
            withPhotoList([step, name, undoManager](const AssetList& photos, QObject*) {
                stepStarRatings(photos, step, undoManager, name);
            })(sender);
        };
    };
    // The undo names are looked up once, at registration, and kept in the handlers.
    addHandler("increaseStarRating:", stepRatings(+1, MainViewerStrings::increaseStarRating()));
    addHandler("decreaseStarRating:", stepRatings(-1, MainViewerStrings::decreaseStarRating()));
    addHandler("toggleFavorite:", [&viewer, withPhotoList, largeSelection](QObject* sender) {
        const std::optional<qint64> tag = CommandSender::tag(sender);
        // Tag 2 marks the photos as favourites and tag 1 takes the mark away. A missing tag equals
        // neither, so it ends here too.
        if (tag != 1 && tag != 2)
            return;
        if (const std::optional<PHAssetSubset> photos = largeSelection()) {
            PhotoLibraryManager::setFavorite(*photos, *tag == 2, viewer.windowUndoManager());
            return;
        }
        withPhotoList([&viewer, tag](const AssetList& photos, QObject*) {
            FavoritesByAsset favorites;
            // Every photo gets the same value: the command sets a state given by the tag and does
            // not flip each photo's own.
            for (const PHAssetPtr& photo : photos)
                favorites[photo] = *tag == 2;
            PhotoLibraryManager::setFavorites(photos, favorites, viewer.windowUndoManager());
        })(sender);
    });

    addHandler("addKeyword:", withPhotos([&viewer](const AssetList& photos, QObject* sender) {
        const std::optional<QString> title = CommandSender::representedString(sender);
        // An empty title is refused, so no keyword without a name is added.
        if (!title || title->isEmpty())
            return;
        PhotoLibraryManager::KeywordTitlesByAsset titles;
        // The library takes a set of titles per photo; here each set holds just the one title.
        for (const PHAssetPtr& photo : photos)
            titles[photo] = {*title};
        PhotoLibraryManager::addKeywords(titles, viewer.windowUndoManager());
    }));
    addHandler("removeKeyword:", withPhotos([&viewer](const AssetList& photos, QObject* sender) {
        const std::optional<QString> title = CommandSender::representedString(sender);
        if (title && !title->isEmpty())
            PhotoLibraryManager::removeKeywordTitles({*title}, photos, viewer.windowUndoManager());
    }));
    addHandler("removeAllKeywords:", withPhotos([&viewer](const AssetList& photos, QObject*) {
        PhotoLibraryManager::KeywordTitlesByAsset titles;
        // Each photo is listed with its own titles: one with "sea" and "sun" loses both, one with
        // "sun" loses that. A photo whose titles could not be fetched is left out of the map.
        for (const PHAssetPtr& photo : photos) {
            if (std::optional<QSet<QString>> own = PHAssetExtension::morvaneFetchKeywordTitles(*photo))
                titles[photo] = std::move(*own);
        }
        PhotoLibraryManager::removeKeywords(titles, {}, viewer.windowUndoManager());
    }));

    addHandler("addToAlbum:", withPhotos([&viewer](const AssetList& photos, QObject* sender) {
        if (const PHAssetCollectionPtr album = CommandSender::representedAlbum(sender))
            PhotoLibraryManager::addAssetsToAlbum(photos, album, viewer.windowUndoManager());
    }));
    addHandler("removeFromAlbum:", withPhotos([&viewer](const AssetList& photos, QObject* sender) {
        // The album comes from the sender and need not be the one shown.
        if (const PHAssetCollectionPtr album = CommandSender::representedAlbum(sender))
            PhotoLibraryManager::removeAssetsFromAlbum(photos, album, viewer.windowUndoManager());
    }));
    addHandler("moveToAlbum:", withPhotos([&viewer](const AssetList& photos, QObject* sender) {
        const PHAssetCollectionPtr target = CommandSender::representedAlbum(sender);
        const PHAssetCollectionPtr current = shownAlbum(viewer.assetCollection());
        // Both albums are needed before anything changes; otherwise photos could leave one album
        // without reaching the other.
        if (!target || !current)
            return;
        UndoManager* undoManager = viewer.windowUndoManager();
        // Removing and adding are two library changes, and the group lets one undo take back the
        // whole move.
        inUndoGroup(undoManager, MainViewerStrings::movePhotosToAlbum(), [&] {
            PhotoLibraryManager::removeAssetsFromAlbum(photos, current, undoManager);
            PhotoLibraryManager::addAssetsToAlbum(photos, target, undoManager);
        });
    }));
}
