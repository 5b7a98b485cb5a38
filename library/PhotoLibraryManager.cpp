/*
 * Opens the photo library once for the process and is the front door to the operations on it. A
 * caller on any thread gets the cached library or is taken to a serial manager queue, where
 * openPhotoLibrary asks PhotoLibraryChoice and publishes the result. A failed attempt caches
 * nothing, so a later call tries again, which is how choosing the system library takes effect. The
 * reading and editing methods hand their arguments to the class that does the work, so a change in
 * their behaviour belongs there.
 */
#include "library/PhotoLibraryManager.h"

#include "library/LibraryStrings.h"
#include "library/PhotoLibraryAlbumOperations.h"
#include "library/PhotoLibraryAlbumOrderOperations.h"
#include "library/PhotoLibraryAssetOperations.h"
#include "library/PhotoLibraryRatingOperations.h"
#include "library/PhotoLibraryValueOperations.h"
#include "platform/core/Dispatch.h"
#include "platform/core/SerialQueue.h"
#include "platform/photos/PHAsset.h"

#include <atomic>

namespace {

// The cached library: written once on the manager queue, then read by any thread without the queue. The holder
// keeps it alive for the process; the pointer publishes it.
PHPhotoLibraryPtr& cachedLibraryHolder()
{
    // Touched only on the manager queue. Other threads go through cached(), because a shared_ptr
    // must not be read while another thread assigns it.
    static PHPhotoLibraryPtr holder;
    return holder;
}
// Null until a library has opened. Nothing here sets it back, so the first library to be opened
// remains the one in use.
std::atomic<PHPhotoLibrary*> cachedLibrary{nullptr};

PHPhotoLibraryPtr cached()
{
    // The acquire pairs with the release in openPhotoLibrary: a thread that sees the pointer also
    // sees the finished library behind it. shared_from_this then gives the caller a share in the
    // ownership that the holder already has.
    PHPhotoLibrary* library = cachedLibrary.load(std::memory_order_acquire);
    return library ? library->shared_from_this() : nullptr;
}

} // namespace

// As the queue is serial, simultaneous requests to open run one after the other, and the later one
// finds the library cached.
SerialQueue& PhotoLibraryManager::managerQueue()
{
    // Kept for the process: it closes with the application (see SerialQueue), never by a static destructor.
    static SerialQueue* queue = new SerialQueue(QString::fromLatin1(LibraryStrings::kManagerQueueLabel));
    return *queue;
}

bool PhotoLibraryManager::isOnManagerQueue()
{
    return managerQueue().isCurrent();
}

// Does not open anything and does not wait; null means that no library has been opened so far. Use
// it where opening one would be an unwanted side effect.
PHPhotoLibraryPtr PhotoLibraryManager::openedPhotoLibrary()
{
    return cached();
}

// May block the calling thread until the library has opened, which includes reading the
// preferences file. The result is null when the opening failed, so callers have to allow for that.
PHPhotoLibraryPtr PhotoLibraryManager::photoLibrary()
{
    if (PHPhotoLibraryPtr library = cached())
        return library;
    // Code already on the queue must not wait for it: the sync block could start only after the
    // very task that is waiting had ended.
    if (isOnManagerQueue())
        return openPhotoLibrary();
    PHPhotoLibraryPtr opened;
    // Capturing the local by reference works because sync returns only after the block has run.
    managerQueue().sync([&opened] { opened = openPhotoLibrary(); });
    return opened;
}

// Off the queue this hands over to photoLibrary, which calls back here on the queue. The two do
// not go round in circles, because the second time the queue test succeeds.
PHPhotoLibraryPtr PhotoLibraryManager::openPhotoLibrary()
{
    if (!isOnManagerQueue())
        return photoLibrary();
    // A second look at the cache is needed here. Two threads may both have found it empty and
    // queued up; the first opens the library, and the second must take that one and not open
    // another.
    if (PHPhotoLibraryPtr library = cached())
        return library;
    PHPhotoLibraryPtr library = PhotoLibraryChoice::choosePhotoLibrary();
    // Nothing is stored on failure. After chooseSystemLibraryInstead, the next call therefore
    // comes through here again and gets the system library.
    if (!library)
        return nullptr;
    // The holder takes its share before the pointer is published, so a reader can't meet a pointer
    // without a lasting owner.
    cachedLibraryHolder() = library;
    cachedLibrary.store(library.get(), std::memory_order_release);
    return library;
}

// Reads the preferences file anew on each call and may bring up the settings alert. The result is
// what the settings name, which can differ from the library in use, for example after the user has
// chosen the system library.
std::optional<QUrl> PhotoLibraryManager::photoLibraryURL()
{
    return PhotoLibraryChoice::readPhotosLibraryURL();
}

// Only the opening happens on the manager queue; the closure itself runs on the main thread
// afterwards. It also runs when the opening failed, so it has to check for a library if it needs
// one.
void PhotoLibraryManager::performOnManagerQueue(std::function<void()> closure)
{
    // `mutable` lets the closure be moved out of the capture; in a const call operator std::move
    // would only copy it.
    managerQueue().async([closure = std::move(closure)]() mutable {
        openPhotoLibrary();
        Dispatch::runOnMain(std::move(closure));
    });
}

// Like performOnManagerQueue, but also starts a fetch of the assets by creation date once the
// library is open. The fetch's result is dropped, and the closure is passed on whether or not
// there is a library.
void PhotoLibraryManager::openForLaunch(std::function<void()> closure)
{
    managerQueue().async([closure = std::move(closure)]() mutable {
        if (const PHPhotoLibraryPtr library = openPhotoLibrary()) {
            // The fetch is sent to a global queue so that the manager queue stays free for others.
            // The captured pointer keeps the library at hand without asking for it again.
            Dispatch::runOnGlobal([library] {
                PHFetchOptions options(library);
                options.setSortDescriptors({PHSortDescriptor{QStringLiteral("creationDate"), true}});
                PHAsset::fetchAssets(options);
            });
        }
        Dispatch::runOnMain(std::move(closure));
    });
}

// Asks for the opened library only, so quitting before one was needed does not open it just to
// finish nothing.
void PhotoLibraryManager::finishChanges()
{
    // A change still being written after a second is given up whole, so the process ends soon after the quit.
    if (const PHPhotoLibraryPtr library = openedPhotoLibrary())
        library->finishChanges(kFinishChangesMs);
}

// Goes through photoLibrary, so the first call may open the library and block. When opening fails,
// the options are built with a null library.
PHFetchOptions PhotoLibraryManager::makeFetchOptions()
{
    return PHFetchOptions(photoLibrary());
}

std::optional<QUrl> PhotoLibraryManager::readPhotosLibraryURL()
{
    return PhotoLibraryChoice::readPhotosLibraryURL();
}

// Bypasses both the cache and the queue: the library returned does not become the shared one, and
// the recorded open failure is reset. Use photoLibrary for ordinary access.
PHPhotoLibraryPtr PhotoLibraryManager::choosePhotoLibrary()
{
    return PhotoLibraryChoice::choosePhotoLibrary();
}

// Tells why the latest attempt to open the settings' library failed; empty when that attempt did
// not record a failure.
std::optional<PhotoLibraryManager::LibraryOpenFailure> PhotoLibraryManager::libraryOpenFailure()
{
    return PhotoLibraryChoice::libraryOpenFailure();
}

// Only notes the answer, so the caller must ask for the library again afterwards. Once a library
// is cached the answer no longer matters to photoLibrary, which looks at the cache first.
void PhotoLibraryManager::chooseSystemLibraryInstead()
{
    PhotoLibraryChoice::chooseSystemLibraryInstead();
}

// Has to be called on the main thread; the built-in alert is modal and returns only when it has
// been dismissed.
void PhotoLibraryManager::showPhotosSettingsAlert()
{
    PhotoLibraryChoice::showPhotosSettingsAlert();
}

// An empty function brings back the built-in message box.
void PhotoLibraryManager::setPhotosSettingsAlertPresenter(std::function<void()> presenter)
{
    PhotoLibraryChoice::setPhotosSettingsAlertPresenter(std::move(presenter));
}

// An empty function brings back reading from disk. Even with a reader set, the preferences file
// must exist and be readable, as that is checked before the reader is called.
void PhotoLibraryManager::setPreferencesReader(std::function<std::optional<QByteArray>(const QString& path)> reader)
{
    PhotoLibraryChoice::setPreferencesReader(std::move(reader));
}

AssetList PhotoLibraryManager::fetchAssetsByLocalIdentifier(const QStringList& localIdentifiers,
                                                           const std::optional<PHFetchOptions>& options)
{
    return PhotoLibraryReads::fetchAssetsByLocalIdentifier(localIdentifiers, options);
}

AssetList PhotoLibraryManager::refetchAssets(const AssetList& assets, const std::optional<PHFetchOptions>& options)
{
    return PhotoLibraryReads::refetchAssets(assets, options);
}

std::vector<PHAssetCollectionPtr> PhotoLibraryManager::refetchAssetCollections(
    const std::vector<PHAssetCollectionPtr>& collections, const std::optional<PHFetchOptions>& options)
{
    return PhotoLibraryReads::refetchAssetCollections(collections, options);
}

std::vector<PHKeywordPtr> PhotoLibraryManager::refetchKeywords(const std::vector<PHKeywordPtr>& keywords,
                                                               const std::optional<PHFetchOptions>& options)
{
    return PhotoLibraryReads::refetchKeywords(keywords, options);
}

bool PhotoLibraryManager::collectionContainsAllAssets(const AssetList& assets, const PHAssetCollection& collection)
{
    return PhotoLibraryReads::collectionContainsAllAssets(assets, collection);
}

// The editing methods from here on pass their arguments along unchanged. A completion is taken by
// value and moved on, because nothing here uses it afterwards.
void PhotoLibraryManager::addAssetsToAlbum(const AssetList& assets, const PHAssetCollectionPtr& album,
                                           UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryAssetOperations::addAssetsToAlbum(assets, album, undoManager, std::move(completion));
}

void PhotoLibraryManager::removeAssetsFromAlbum(const AssetList& assets, const PHAssetCollectionPtr& album,
                                                UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryAssetOperations::removeAssetsFromAlbum(assets, album, undoManager, std::move(completion));
}

void PhotoLibraryManager::deleteAssets(const AssetList& assets, UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryAssetOperations::deleteAssets(assets, undoManager, std::move(completion));
}

void PhotoLibraryManager::restoreAssets(const AssetList& assets, UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryAssetOperations::restoreAssets(assets, undoManager, std::move(completion));
}

void PhotoLibraryManager::setFavorite(const PHAssetSubset& assets, bool favorite, UndoManager* undoManager,
                                      ChangeCompletion completion)
{
    PhotoLibraryValueOperations::setFavorite(assets, favorite, undoManager, std::move(completion));
}

// Takes a value per photo in a map, where setFavorite gives a single value to the whole subset.
void PhotoLibraryManager::setFavorites(const AssetList& assets, const FavoritesByAsset& favorites,
                                       UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryValueOperations::setFavorites(assets, favorites, undoManager, std::move(completion));
}

void PhotoLibraryManager::setLocations(const AssetList& assets, const LocationsByAsset& locations,
                                       UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryValueOperations::setLocations(assets, locations, undoManager, std::move(completion));
}

void PhotoLibraryManager::setTitles(const AssetList& assets, const TitlesByAsset& titles, UndoManager* undoManager,
                                    ChangeCompletion completion)
{
    PhotoLibraryValueOperations::setTitles(assets, titles, undoManager, std::move(completion));
}

void PhotoLibraryManager::setTitle(const PHAssetSubset& assets, const std::optional<QString>& title,
                                   UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryValueOperations::setTitle(assets, title, undoManager, std::move(completion));
}

void PhotoLibraryManager::setLocation(const PHAssetSubset& assets, const std::optional<PHLocation>& location,
                                      UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryValueOperations::setLocation(assets, location, undoManager, std::move(completion));
}

// Photos that already carry a title to add, or lack one to remove, are not recorded as changed, so
// the undo leaves those titles alone.
void PhotoLibraryManager::editKeywords(const AssetList& assets, const QStringList& titlesToAdd,
                                       const QStringList& titlesToRemove, UndoManager* undoManager)
{
    PhotoLibraryKeywordOperations::editKeywords(assets, titlesToAdd, titlesToRemove, undoManager);
}

// Each photo has its own set of titles; titles without a keyword get a new one.
void PhotoLibraryManager::addKeywords(const KeywordTitlesByAsset& titles, UndoManager* undoManager)
{
    PhotoLibraryKeywordOperations::addKeywords(titles, undoManager);
}

// A title in `titlesToDelete` has its keyword deleted only if it is also named in `titles` and
// every photo carrying it loses it in this call.
void PhotoLibraryManager::removeKeywords(const KeywordTitlesByAsset& titles, const QStringList& titlesToDelete,
                                         UndoManager* undoManager)
{
    PhotoLibraryKeywordOperations::removeKeywords(titles, titlesToDelete, undoManager);
}

// Leaves the keywords in the library, even those that no photo carries afterwards.
void PhotoLibraryManager::removeKeywordTitles(const QStringList& titles, const AssetList& assets,
                                              UndoManager* undoManager)
{
    PhotoLibraryKeywordOperations::removeKeywordTitles(titles, assets, undoManager);
}

void PhotoLibraryManager::setStarRating(int rating, const AssetList& assets, UndoManager* undoManager)
{
    PhotoLibraryRatingOperations::setStarRating(rating, assets, undoManager);
}

void PhotoLibraryManager::setStarRating(int rating, const PHAssetSubset& assets, UndoManager* undoManager)
{
    PhotoLibraryRatingOperations::setStarRating(rating, assets, undoManager);
}

void PhotoLibraryManager::stepStarRatings(int step, const PHAssetSubset& assets, UndoManager* undoManager)
{
    PhotoLibraryRatingOperations::stepStarRatings(step, assets, undoManager);
}

void PhotoLibraryManager::addKeywordToAssets(const QString& title, const AssetList& assets, UndoManager* undoManager,
                                             KeywordChangeCompletion completion)
{
    PhotoLibraryOneKeywordOperations::addKeywordToAssets(title, assets, undoManager, std::move(completion));
}

void PhotoLibraryManager::addKeywordToAssets(const QString& title, const PHAssetSubset& assets, UndoManager* undoManager,
                                             KeywordChangeCompletion completion)
{
    PhotoLibraryOneKeywordOperations::addKeywordToAssets(title, assets, undoManager, std::move(completion));
}

void PhotoLibraryManager::removeKeywordFromAssets(const QString& title, const PHAssetSubset& assets, bool deleteUnused,
                                                  UndoManager* undoManager, KeywordChangeCompletion completion)
{
    PhotoLibraryOneKeywordOperations::removeKeywordFromAssets(title, assets, deleteUnused, undoManager,
                                                              std::move(completion));
}

void PhotoLibraryManager::removeKeywordFromAssets(const QString& title, const AssetList& assets, bool deleteUnused,
                                                  UndoManager* undoManager, KeywordChangeCompletion completion)
{
    PhotoLibraryOneKeywordOperations::removeKeywordFromAssets(title, assets, deleteUnused, undoManager,
                                                              std::move(completion));
}

// Does not look for an existing keyword with the title, so a caller that wants titles to be unique
// has to check first.
void PhotoLibraryManager::createKeyword(const QString& title, UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryKeywordLibraryOperations::createKeyword(title, undoManager, std::move(completion));
}

// The undo returns to the title the library held at the time of the call, not the one in the given
// object.
void PhotoLibraryManager::setKeywordTitle(const std::optional<QString>& title, const PHKeywordPtr& keyword,
                                          UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryKeywordLibraryOperations::setKeywordTitle(title, keyword, undoManager, std::move(completion));
}

void PhotoLibraryManager::setKeywordShortcut(const std::optional<QString>& shortcut, const PHKeywordPtr& keyword,
                                             UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryKeywordLibraryOperations::setKeywordShortcut(shortcut, keyword, undoManager, std::move(completion));
}

// Replaces the shortcuts of all the given keywords; one without an entry in the map ends up with
// none.
void PhotoLibraryManager::setKeywordShortcuts(const std::vector<PHKeywordPtr>& keywords,
                                              const ShortcutsByKeyword& shortcuts, UndoManager* undoManager,
                                              ChangeCompletion completion)
{
    PhotoLibraryKeywordLibraryOperations::setKeywordShortcuts(keywords, shortcuts, undoManager, std::move(completion));
}

// Reports no outcome. Keywords whose photos could not be read are left in place with a line in the
// log, while the others are still deleted.
void PhotoLibraryManager::deleteKeywords(const std::vector<PHKeywordPtr>& keywords, UndoManager* undoManager)
{
    PhotoLibraryKeywordLibraryOperations::deleteKeywords(keywords, undoManager);
}

void PhotoLibraryManager::deleteKeywordsByLocalIdentifier(const QSet<QString>& localIdentifiers,
                                                          UndoManager* undoManager)
{
    PhotoLibraryKeywordLibraryOperations::deleteKeywordsByLocalIdentifier(localIdentifiers, undoManager);
}

// `present` and `reordered` have the same type, so the compiler would not notice if they were
// exchanged.
void PhotoLibraryManager::replaceAlbumAssets(const PHFetchResult<PHAsset>& present, const PHAssetCollectionPtr& album,
                                             const PHFetchResult<PHAsset>& reordered, quint32 sortKey, bool ascending,
                                             UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryAlbumOrderOperations::replaceAlbumAssets(present, album, reordered, sortKey, ascending, undoManager,
                                                         std::move(completion));
}

// As a std::set, the indexes are in ascending order and free of duplicates.
void PhotoLibraryManager::moveAssets(const std::set<int>& indexes, const PHAssetCollectionPtr& album,
                                     const AssetList& shown, int targetIndex, UndoManager* undoManager,
                                     ChangeCompletion completion)
{
    PhotoLibraryAlbumOrderOperations::moveAssets(indexes, album, shown, targetIndex, undoManager,
                                                 std::move(completion));
}

void PhotoLibraryManager::setAlbumSortOrder(quint32 sortKey, bool ascending, const PHAssetCollectionPtr& album,
                                            UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryAlbumOrderOperations::setAlbumSortOrder(sortKey, ascending, album, undoManager, std::move(completion));
}

void PhotoLibraryManager::deleteAlbum(const PHAssetCollectionPtr& album, UndoManager* undoManager,
                                      ChangeCompletion completion)
{
    PhotoLibraryAlbumOperations::deleteAlbum(album, undoManager, std::move(completion));
}

void PhotoLibraryManager::renameAlbum(const QString& title, const PHAssetCollectionPtr& album, UndoManager* undoManager,
                                      ChangeCompletion completion)
{
    PhotoLibraryAlbumOperations::renameAlbum(title, album, undoManager, std::move(completion));
}

void PhotoLibraryManager::renameFolder(const QString& title, const PHCollectionListPtr& folder,
                                       UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryAlbumOperations::renameFolder(title, folder, undoManager, std::move(completion));
}

void PhotoLibraryManager::moveCollection(const PHCollectionPtr& collection, const PHCollectionListPtr& folder,
                                         int targetIndex, const std::optional<PHFetchOptions>& options,
                                         UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryAlbumOperations::moveCollection(collection, folder, targetIndex, options, undoManager,
                                                std::move(completion));
}

// Both folders have one type and both sets of options another, so a mix-up of source and
// destination would still compile. Keep the order of the arguments when changing this call.
void PhotoLibraryManager::reparentCollection(const PHCollectionPtr& collection, const PHCollectionListPtr& sourceFolder,
                                             const std::optional<PHFetchOptions>& sourceOptions,
                                             const PHCollectionListPtr& destinationFolder,
                                             const PHFetchResult<PHCollection>& destinationChildren,
                                             const std::optional<PHFetchOptions>& destinationOptions, int targetIndex,
                                             UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoLibraryAlbumOperations::reparentCollection(collection, sourceFolder, sourceOptions, destinationFolder,
                                                    destinationChildren, destinationOptions, targetIndex, undoManager,
                                                    std::move(completion));
}

void PhotoLibraryManager::createAlbumWithAssets(const AssetList& assets, const std::optional<QString>& title,
                                                const PHCollectionListPtr& folder, UndoManager* undoManager,
                                                ChangeCompletion completion)
{
    PhotoLibraryAlbumOperations::createAlbumWithAssets(assets, title, folder, undoManager, std::move(completion));
}

// Separate from the AssetList version only by the type of `assets`, which selects the matching
// overload in PhotoLibraryAlbumOperations.
void PhotoLibraryManager::createAlbumWithAssets(const PHOrderedAssets& assets, const std::optional<QString>& title,
                                                const PHCollectionListPtr& folder, UndoManager* undoManager,
                                                ChangeCompletion completion)
{
    PhotoLibraryAlbumOperations::createAlbumWithAssets(assets, title, folder, undoManager, std::move(completion));
}
