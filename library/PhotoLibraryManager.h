#pragma once

#include "library/LibraryChange.h"
#include "library/LibraryTypes.h"
#include "library/PhotoLibraryChoice.h"
#include "library/PhotoLibraryKeywordLibraryOperations.h"
#include "library/PhotoLibraryKeywordOperations.h"
#include "library/PhotoLibraryOneKeywordOperations.h"
#include "library/PhotoLibraryReads.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHCollectionList.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/photos/PHKeyword.h"
#include "platform/photos/PHLocation.h"
#include "platform/photos/PHOrderedAssets.h"
#include "platform/photos/PHPhotoLibrary.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <set>
#include <unordered_map>

class SerialQueue;
class UndoManager;

// The one gateway to the photo library: which library to open (the one the photo application uses, else the
// system's), opening it once on the manager queue, fetch options bound to it, the reads several views share, and
// every change (the operations, each an undoable change frame). All members are static; the change operations and
// their completions belong to the main thread. The manager keeps the library and its queue; the choice of library,
// the reads and each domain's operations are collaborators of their own (PhotoLibraryChoice, PhotoLibraryReads,
// PhotoLibrary…Operations), to which it delegates.
class PhotoLibraryManager {
public:
    PhotoLibraryManager() = delete;

    // The library: the cached one from any thread, else opened on the manager queue (the caller waits).
    static PHPhotoLibraryPtr photoLibrary();
    // The cached library from any thread, else none: never opens it, never waits.
    static PHPhotoLibraryPtr openedPhotoLibrary();
    // The photo application's current library as its settings name it now (read again on every call).
    static std::optional<QUrl> photoLibraryURL();
    // The library, opened and cached on the first call; runs on the manager queue (a call from elsewhere waits for
    // it there). Null only when not even the system library can be opened; nothing is cached then.
    static PHPhotoLibraryPtr openPhotoLibrary();
    // Opens the library on the manager queue, then runs `closure` on the main queue.
    static void performOnManagerQueue(std::function<void()> closure);
    // The same for start-up: once the library is open, its photos' date order (what the first view of the whole
    // library shows) is read on another thread while the main thread makes the window; the view finds it read, or
    // waits only for the rest of that one read.
    static void openForLaunch(std::function<void()> closure);
    static SerialQueue& managerQueue();
    static bool isOnManagerQueue();
    // Waits until the changes handed to the opened library so far have been applied (each whole, or not at all);
    // at once when no library was opened. For the end of the process: a change still being written after
    // kFinishChangesMs is given up whole, and those queued after it are not made.
    static constexpr int kFinishChangesMs = 1000;
    static void finishChanges();
    // New fetch options bound to the manager's library: every fetch of the application starts from these.
    static PHFetchOptions makeFetchOptions();

    // Choosing the library. The current library from the photo application's settings, when they name one.
    static std::optional<QUrl> readPhotosLibraryURL();
    // The library to open now, without the cache: the settings' library when it opens; none when it exists but does
    // not open (see libraryOpenFailure); else the system library.
    static PHPhotoLibraryPtr choosePhotoLibrary();
    // Why the settings' library could not be opened at the last choice; none when it was not tried or opened.
    using LibraryOpenFailure = PhotoLibraryChoice::LibraryOpenFailure;
    static std::optional<LibraryOpenFailure> libraryOpenFailure();
    // From now on the system library is chosen, whatever the settings name (the user's answer to a failure).
    static void chooseSystemLibraryInstead();
    // Tells the user the settings could not be read; on the main queue, modal.
    static void showPhotosSettingsAlert();
    // Seams: how the settings alert is shown, and how the settings file is read (a refusal gives none).
    static void setPhotosSettingsAlertPresenter(std::function<void()> presenter);
    static void setPreferencesReader(std::function<std::optional<QByteArray>(const QString& path)> reader);

    // Reads; absent options mean makeFetchOptions().
    // The photos for the identifiers in the identifiers' order; unknown ones skipped, repeated ones repeated.
    static AssetList fetchAssetsByLocalIdentifier(const QStringList& localIdentifiers,
                                                  const std::optional<PHFetchOptions>& options = std::nullopt);
    // The same objects read again by local identifier, in the library's order; vanished ones missing.
    template <class T, class Fetch>
    static std::vector<std::shared_ptr<const T>> refetch(const std::vector<std::shared_ptr<const T>>& objects,
                                                         const std::optional<PHFetchOptions>& options, Fetch fetch);
    static AssetList refetchAssets(const AssetList& assets,
                                   const std::optional<PHFetchOptions>& options = std::nullopt);
    static std::vector<PHAssetCollectionPtr>
    refetchAssetCollections(const std::vector<PHAssetCollectionPtr>& collections,
                            const std::optional<PHFetchOptions>& options = std::nullopt);
    static std::vector<PHKeywordPtr> refetchKeywords(const std::vector<PHKeywordPtr>& keywords,
                                                     const std::optional<PHFetchOptions>& options = std::nullopt);
    // For each index in ascending order: where the source's object at it sits in the target (PHNotFound when not).
    template <class T>
    static std::vector<int> translateIndexes(const std::set<int>& indexes, const PHFetchResult<T>& source,
                                             const PHFetchResult<T>& target);
    // True when the list is not empty and the collection holds every photo of it (counts compared).
    static bool collectionContainsAllAssets(const AssetList& assets, const PHAssetCollection& collection);
    template <class T> static QStringList localIdentifiers(const std::vector<std::shared_ptr<const T>>& objects);

    // Changes. Each is undoable through the undo manager when one is given, and reports on the main queue. The
    // photos keep the order given.
    // Which photos an album holds, and which photos the library holds (restoring is the undo of deleting).
    static void addAssetsToAlbum(const AssetList& assets, const PHAssetCollectionPtr& album,
                                 UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    static void removeAssetsFromAlbum(const AssetList& assets, const PHAssetCollectionPtr& album,
                                      UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    static void deleteAssets(const AssetList& assets, UndoManager* undoManager = nullptr,
                             ChangeCompletion completion = {});
    static void restoreAssets(const AssetList& assets, UndoManager* undoManager = nullptr,
                              ChangeCompletion completion = {});
    // A value per photo; a listed photo without an entry gets false, no location or no title.
    static void setFavorites(const AssetList& assets, const FavoritesByAsset& favorites,
                             UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    // Every photo of many (a large selection, by its rows) a favourite or not, without a photo object each.
    static void setFavorite(const PHAssetSubset& assets, bool favorite, UndoManager* undoManager = nullptr,
                            ChangeCompletion completion = {});
    static void setLocations(const AssetList& assets, const LocationsByAsset& locations,
                             UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    // After a success the caller's photo objects carry their new titles (modifiedTitle) before the completion runs.
    static void setTitles(const AssetList& assets, const TitlesByAsset& titles, UndoManager* undoManager = nullptr,
                          ChangeCompletion completion = {});
    // Every photo of many (a large selection, by its rows) the same title or location, none clearing it, without a
    // photo object each; the undo gives each photo its own old value back.
    static void setTitle(const PHAssetSubset& assets, const std::optional<QString>& title,
                         UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    static void setLocation(const PHAssetSubset& assets, const std::optional<PHLocation>& location,
                            UndoManager* undoManager = nullptr, ChangeCompletion completion = {});

    // Keywords and star ratings on photos, the library's own keywords, and the order and shape of albums and
    // folders. Each is undoable as the changes above; the exceptions are told where they are declared.
    using KeywordTitlesByAsset = PhotoLibraryKeywordOperations::KeywordTitlesByAsset;
    using ShortcutsByKeyword = PhotoLibraryKeywordLibraryOperations::ShortcutsByKeyword;
    // Told on the engine's completion thread, and only after a success that changed photos: whether the keyword
    // was added (else removed), its title and how many photos changed.
    using KeywordChangeCompletion = PhotoLibraryOneKeywordOperations::KeywordChangeCompletion;
    // Keywords are found by exact title; a title no keyword has gets a new keyword in the same change.
    static void editKeywords(const AssetList& assets, const QStringList& titlesToAdd, const QStringList& titlesToRemove,
                             UndoManager* undoManager = nullptr);
    static void addKeywords(const KeywordTitlesByAsset& titles, UndoManager* undoManager = nullptr);
    // A keyword of `titlesToDelete` is deleted when every photo that carries it loses it in this change.
    static void removeKeywords(const KeywordTitlesByAsset& titles, const QStringList& titlesToDelete = {},
                               UndoManager* undoManager = nullptr);
    static void removeKeywordTitles(const QStringList& titles, const AssetList& assets,
                                    UndoManager* undoManager = nullptr);
    // 1 to 5 stars, 0 for none: one undo step that replaces the photos' other rating keywords.
    static void setStarRating(int rating, const AssetList& assets, UndoManager* undoManager = nullptr);
    static void setStarRating(int rating, const PHAssetSubset& assets, UndoManager* undoManager = nullptr);
    // Each photo's own rating `step` stars up or down (within 0 and 5), by their rows: one change, one undo step.
    static void stepStarRatings(int step, const PHAssetSubset& assets, UndoManager* undoManager = nullptr);
    // One keyword on or off; `deleteUnused` also deletes the keyword when only these photos carried it.
    static void addKeywordToAssets(const QString& title, const AssetList& assets, UndoManager* undoManager = nullptr,
                                   KeywordChangeCompletion completion = {});
    static void removeKeywordFromAssets(const QString& title, const AssetList& assets, bool deleteUnused,
                                        UndoManager* undoManager = nullptr, KeywordChangeCompletion completion = {});
    // The same for many photos by their rows (a large selection), without a photo object each.
    static void addKeywordToAssets(const QString& title, const PHAssetSubset& assets, UndoManager* undoManager = nullptr,
                                   KeywordChangeCompletion completion = {});
    static void removeKeywordFromAssets(const QString& title, const PHAssetSubset& assets, bool deleteUnused,
                                        UndoManager* undoManager = nullptr, KeywordChangeCompletion completion = {});
    // The library's keywords. Renames and shortcut changes register their undo unnamed and outside the task list.
    static void createKeyword(const QString& title, UndoManager* undoManager = nullptr,
                              ChangeCompletion completion = {});
    static void setKeywordTitle(const std::optional<QString>& title, const PHKeywordPtr& keyword,
                                UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    static void setKeywordShortcut(const std::optional<QString>& shortcut, const PHKeywordPtr& keyword,
                                   UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    // A listed keyword without an entry loses its shortcut.
    static void setKeywordShortcuts(const std::vector<PHKeywordPtr>& keywords, const ShortcutsByKeyword& shortcuts,
                                    UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    // Takes the keywords off every photo, then deletes them.
    static void deleteKeywords(const std::vector<PHKeywordPtr>& keywords, UndoManager* undoManager = nullptr);
    static void deleteKeywordsByLocalIdentifier(const QSet<QString>& localIdentifiers,
                                                UndoManager* undoManager = nullptr);
    // An album's photos in a new order (`present` is the album's list now), with its sort key and direction.
    static void replaceAlbumAssets(const PHFetchResult<PHAsset>& present, const PHAssetCollectionPtr& album,
                                   const PHFetchResult<PHAsset>& reordered, quint32 sortKey, bool ascending,
                                   UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    // Moves the photos at `indexes` of the caller's list `shown` before its photo at `targetIndex` (after the last
    // one when `targetIndex` is past the end), in the album's manual order.
    static void moveAssets(const std::set<int>& indexes, const PHAssetCollectionPtr& album, const AssetList& shown,
                           int targetIndex, UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    static void setAlbumSortOrder(quint32 sortKey, bool ascending, const PHAssetCollectionPtr& album,
                                  UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    // Undone by creating an album with the same title and photos as the first child of the same folder.
    static void deleteAlbum(const PHAssetCollectionPtr& album, UndoManager* undoManager = nullptr,
                            ChangeCompletion completion = {});
    static void renameAlbum(const QString& title, const PHAssetCollectionPtr& album, UndoManager* undoManager = nullptr,
                            ChangeCompletion completion = {});
    static void renameFolder(const QString& title, const PHCollectionListPtr& folder,
                             UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    // Among its siblings in `folder` (null: the top level), before the sibling now at `targetIndex`.
    static void moveCollection(const PHCollectionPtr& collection, const PHCollectionListPtr& folder, int targetIndex,
                               const std::optional<PHFetchOptions>& options = std::nullopt,
                               UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    // From one folder (null: the top level) into another at `targetIndex` of `destinationChildren`. A folder put
    // into itself or one of its subfolders fails as a whole.
    static void reparentCollection(const PHCollectionPtr& collection, const PHCollectionListPtr& sourceFolder,
                                   const std::optional<PHFetchOptions>& sourceOptions,
                                   const PHCollectionListPtr& destinationFolder,
                                   const PHFetchResult<PHCollection>& destinationChildren,
                                   const std::optional<PHFetchOptions>& destinationOptions, int targetIndex,
                                   UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    // A new album holding the photos in their order, first in `folder` (null: the top level); no title gives the
    // default title.
    static void createAlbumWithAssets(const AssetList& assets, const std::optional<QString>& title,
                                      const PHCollectionListPtr& folder, UndoManager* undoManager = nullptr,
                                      ChangeCompletion completion = {});
    // The same for many photos by their rows (a large selection, in the order shown), without a photo object each.
    static void createAlbumWithAssets(const PHOrderedAssets& assets, const std::optional<QString>& title,
                                      const PHCollectionListPtr& folder, UndoManager* undoManager = nullptr,
                                      ChangeCompletion completion = {});
};

template <class T>
QStringList PhotoLibraryManager::localIdentifiers(const std::vector<std::shared_ptr<const T>>& objects)
{
    return PhotoLibraryReads::localIdentifiers(objects);
}

template <class T, class Fetch>
std::vector<std::shared_ptr<const T>> PhotoLibraryManager::refetch(const std::vector<std::shared_ptr<const T>>& objects,
                                                                   const std::optional<PHFetchOptions>& options,
                                                                   Fetch fetch)
{
    return PhotoLibraryReads::refetch<T>(objects, options, std::move(fetch));
}

template <class T>
std::vector<int> PhotoLibraryManager::translateIndexes(const std::set<int>& indexes, const PHFetchResult<T>& source,
                                                       const PHFetchResult<T>& target)
{
    return PhotoLibraryReads::translateIndexes(indexes, source, target);
}
