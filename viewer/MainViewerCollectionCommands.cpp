/*
 * Registers the menu commands that sort and filter the collection on show. Sort commands look the
 * album up again in the library and pass the change to PhotoLibraryManager with the window's undo
 * manager. Filter commands share a wrapper that finds the fetched collection, lets a small
 * function edit its options and reloads it if that function accepted the sender. Values come from
 * the menu item's tag or represented string through CommandSender, and a sender without one
 * changes nothing.
 */
#include "viewer/MainViewerCollectionCommands.h"

#include "library/CollectionAssetCollection.h"
#include "library/PhotoLibraryManager.h"
#include "viewer/CommandSender.h"
#include "viewer/MainViewerViewController.h"

#include <limits>

namespace {

// The shown album collection as the library has it now (its sort order may have changed since it was shown).
PHAssetCollectionPtr presentAlbum(const AssetCollectionPtr& collection)
{
    // Gives null when the collection on show is not an album, which turns the sort commands into
    // no-ops.
    const PHAssetCollectionPtr shown = albumOf(collection.get());
    if (!shown)
        return nullptr;
    const PHAssetCollectionPtr present =
        PHAssetCollection::fetchAssetCollections({shown->localIdentifier()}, PhotoLibraryManager::makeFetchOptions())
            .firstObject();
    // If the library no longer finds the album, the copy on show is used instead.
    return present ? present : shown;
}

// Wanted value true for tag 1, false for others; choosing the value already set clears the condition.
void toggleThreeState(std::optional<bool>& option, qint64 tag)
{
    // With the option at true, tag 1 clears it and tag 0 makes it false; with the option unset,
    // tag 0 makes it false. An unset option equals neither value, so the first choice always sets
    // one.
    const bool wanted = tag == 1;
    option = option == wanted ? std::nullopt : std::optional<bool>(wanted);
}

} // namespace

// The handlers keep a reference to the viewer, so it must outlive them. They ask it for the
// collection when a command runs, not at registration, and so act on what is on show at that
// moment.
void MainViewerCollectionCommands::registerCommands(MainViewerViewController& viewer,
                                        const MainViewerCommands::AddHandler& addHandler)
{
    addHandler("sortCollection:", [&viewer](QObject* sender) {
        const std::optional<qint64> key = CommandSender::tag(sender);
        const PHAssetCollectionPtr album = presentAlbum(viewer.assetCollection());
        // The range is checked before the tag is narrowed to 32 bits; 4294967296 would otherwise
        // wrap round to key 0.
        if (!key || *key < 0 || *key > qint64(std::numeric_limits<quint32>::max()) || !album)
            return;
        // Changing the key keeps the direction of an album that already has a custom sort. An
        // album without one, where the key is 0, starts descending.
        const bool ascending = album->customSortKey() != 0 ? album->customSortAscending() : false;
        PhotoLibraryManager::setAlbumSortOrder(quint32(*key), ascending, album, viewer.windowUndoManager());
    });
    // Both direction commands share this handler: each reverses the album's present direction and
    // keeps the key, whichever of the two was chosen.
    const auto flipSortDirection = [&viewer](QObject*) {
        if (const PHAssetCollectionPtr album = presentAlbum(viewer.assetCollection()))
            PhotoLibraryManager::setAlbumSortOrder(album->customSortKey(), !album->customSortAscending(), album,
                                                   viewer.windowUndoManager());
    };
    addHandler("toggleSortAscending:", flipSortDirection);
    addHandler("toggleSortDescending:", flipSortDirection);

    // Filter commands: change the options of a fetched collection, then reload it.
    const auto filter = [&viewer](auto change) {
        // The change is copied into the handler because the handler is still called after
        // registration has returned.
        return [&viewer, change](QObject* sender) {
            const AssetCollectionPtr shown = viewer.assetCollection();
            auto* fetched = dynamic_cast<FetchedAssetCollection*>(shown.get());
            // The cast also gives null when nothing is on show. The change runs only on a fetched
            // collection, and its result of false means the sender carried no usable value, so no
            // reload follows.
            if (!fetched || !change(fetched->filterOptions(), sender))
                return;
            fetched->reload();
        };
    };
    // Needs nothing from the sender and always reports a change, so the collection reloads even if
    // none of these filters was set.
    addHandler("clearBaseFilters:", filter([](CollectionFilterOptions& options, QObject*) {
        options.mediaTypes.clear();
        options.isFavorite.reset();
        options.isEdited.reset();
        options.isGeocoded.reset();
        options.starRating.reset();
        options.filterKeywordTitles.reset();
        options.excludeKeywordTitles.reset();
        return true;
    }));
    // Makes the handler for one yes-or-no condition. The pointer to member selects the option, so
    // the three registrations below differ only in that and share the toggling rule.
    const auto threeState = [filter](std::optional<bool> CollectionFilterOptions::*member) {
        return filter([member](CollectionFilterOptions& options, QObject* sender) {
            const std::optional<qint64> tag = CommandSender::tag(sender);
            if (tag)
                toggleThreeState(options.*member, *tag);
            return tag.has_value();
        });
    };
    addHandler("filterWithFavorite:", threeState(&CollectionFilterOptions::isFavorite));
    addHandler("filterWithEdited:", threeState(&CollectionFilterOptions::isEdited));
    addHandler("filterWithGeocoded:", threeState(&CollectionFilterOptions::isGeocoded));
    addHandler("filterWithMediaType:", filter([](CollectionFilterOptions& options, QObject* sender) {
        const std::optional<qint64> tag = CommandSender::tag(sender);
        if (!tag)
            return false;
        const auto type = PHAssetMediaType(*tag);
        // Media types combine: each choice adds its type or takes it out again, leaving the others
        // alone.
        if (options.mediaTypes.contains(type))
            options.mediaTypes.removeAll(type);
        else
            options.mediaTypes.append(type);
        return true;
    }));
    addHandler("filterWithStarRating:", filter([](CollectionFilterOptions& options, QObject* sender) {
        const std::optional<qint64> tag = CommandSender::tag(sender);
        if (!tag)
            return false;
        // Tags 1 to 5 set that rating. Any other tag, such as 0, removes the condition, and this
        // still counts as a change that reloads.
        options.starRating = *tag >= 1 && *tag <= 5 ? std::optional<int>(int(*tag)) : std::nullopt;
        return true;
    }));
    addHandler("filterWithKeyword:", filter([](CollectionFilterOptions& options, QObject* sender) {
        const std::optional<QString> title = CommandSender::representedString(sender);
        if (!title)
            return false;
        // An unset filter starts as an empty list. Choosing "Beach" and then "Snow" gives both
        // titles, and choosing "Beach" again leaves "Snow".
        QStringList titles = options.filterKeywordTitles.value_or(QStringList());
        if (titles.contains(*title))
            titles.removeAll(*title);
        else
            titles.append(*title);
        // Stored even when the last title was just removed, so the option then holds an empty
        // list; clearBaseFilters: is what unsets it.
        options.filterKeywordTitles = titles;
        return true;
    }));
}
