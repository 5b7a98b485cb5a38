/*
 * Sets favorite marks, locations and titles on photos as undoable changes. The overloads for photo
 * objects describe how a value is read, written and set again, and leave the work to
 * changeEachPhoto. The subset overloads build a LibraryChange around one request for all the
 * photos; after the change has run, that request tells the inverse what to put back. Undoing a
 * title or location goes through restoreValues, which records an inverse of the same form, so redo
 * works the same way.
 */
#include "library/PhotoLibraryValueOperations.h"

#include "library/LibraryStrings.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoValueChange.h"
#include "platform/core/Dispatch.h"
#include "platform/photos/PHAssetChangeRequest.h"

namespace S = LibraryStrings;

void PhotoLibraryValueOperations::setFavorites(const AssetList& assets, const FavoritesByAsset& favorites,
                                               UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoValueChange<bool> how;
    how.actionName = S::kSetFavorite;
    how.failureLine = S::kFailedToSetFavorite;
    how.currentValue = [](const PHAsset& photo) { return std::optional<bool>(photo.isFavorite()); };
    // A null pointer takes the mark off, just as false does.
    how.apply = [](PHAssetChangeRequest& request, const bool* favorite) { request.setFavorite(favorite && *favorite); };
    // Runs the public method again with the values it is handed; the caller's completion is not
    // passed on, so it hears only of the first change.
    how.operation = [](const AssetList& photos, const FavoritesByAsset& values, UndoManager* manager) {
        setFavorites(photos, values, manager);
    };
    changeEachPhoto(std::move(how), assets, favorites, undoManager, std::move(completion));
}

void PhotoLibraryValueOperations::setFavorite(const PHAssetSubset& assets, bool favorite, UndoManager* undoManager,
                                              ChangeCompletion completion)
{
    // The request knows, once applied, which photos it changed: the undo sets those back.
    auto request = std::make_shared<std::shared_ptr<PHAssetChangeRequest>>();
    LibraryChange change;
    change.actionName = S::kSetFavorite;
    change.failureLine = S::kFailedToSetFavorite;
    // The request doesn't exist until this block runs. Both lambdas therefore share an outer
    // pointer, and the block fills the inner one; capturing the inner pointer directly would leave
    // the inverse with null.
    change.changes = [assets, favorite, request] {
        *request = PHAssetChangeRequest::changeRequest(assets);
        if (*request)
            (*request)->setFavorite(favorite);
    };
    change.inverse = [request, favorite](UndoManager* manager) {
        // Flipping the value is enough, since a changed photo must have had the opposite one. If 4
        // of 10 photos are already favorites, setting true changes 6, and undo sets those 6 to
        // false. Without a request the undo gets an empty subset.
        setFavorite(*request ? (*request)->changedAssets() : PHAssetSubset(), !favorite, manager);
    };
    performLibraryChange(std::move(change), undoManager, std::move(completion));
}

void PhotoLibraryValueOperations::setLocations(const AssetList& assets, const LocationsByAsset& locations,
                                               UndoManager* undoManager, ChangeCompletion completion)
{
    PhotoValueChange<PHLocation> how;
    // An empty map gives no photo a location, so the step is named as a clear.
    how.actionName = locations.empty() ? S::kClearLocation : S::kSetLocation;
    how.failureLine = S::kFailedToSetLocation;
    how.currentValue = [](const PHAsset& photo) { return photo.location(); };
    // A null pointer is passed on as nullopt, which clears the location.
    how.apply = [](PHAssetChangeRequest& request, const PHLocation* location) {
        request.setLocation(location ? std::optional<PHLocation>(*location) : std::nullopt);
    };
    how.operation = [](const AssetList& photos, const LocationsByAsset& values, UndoManager* manager) {
        setLocations(photos, values, manager);
    };
    changeEachPhoto(std::move(how), assets, locations, undoManager, std::move(completion));
}

void PhotoLibraryValueOperations::setTitles(const AssetList& assets, const TitlesByAsset& titles,
                                            UndoManager* undoManager, ChangeCompletion completion)
{
    // The value type is itself optional, to tell two cases apart: the outer optional says that a
    // title was recorded, the inner one that the photo had none.
    PhotoValueChange<std::optional<QString>> how;
    how.actionName = S::kRename;
    how.failureLine = S::kFailedToSetTitles;
    // Every photo records its title, also an absent one, so the inverse clears what was untitled.
    how.currentValue = [](const PHAsset& photo) { return std::optional<std::optional<QString>>(photo.title()); };
    how.apply = [](PHAssetChangeRequest& request, const std::optional<QString>* title) {
        // A missing entry and a recorded absent title both end as nullopt and clear the title.
        request.setTitle(title ? *title : std::nullopt);
    };
    how.operation = [](const AssetList& photos, const TitlesByAsset& values, UndoManager* manager) {
        setTitles(photos, values, manager);
    };
    // Views bound to the caller's objects show the new titles before the library's change reaches them.
    how.afterSuccess = [](const AssetList& photos, const TitlesByAsset& values) {
        Q_ASSERT(Dispatch::isMainThread());
        // A photo without an entry in the map gets no title here either, matching what apply asks
        // of the library.
        for (const PHAssetPtr& photo : photos) {
            const auto found = values.find(photo);
            PHAssetExtension::setModifiedTitle(*photo, found != values.end() ? found->second : std::nullopt);
        }
    };
    changeEachPhoto(std::move(how), assets, titles, undoManager, std::move(completion));
}

namespace {

// A change to many photos by their rows whose undo gives each changed photo the value it had: `apply` makes the
// request's change; the request keeps what it replaced, which the inverse restores.
template <class Apply>
LibraryChange valuesChange(const PHAssetSubset& assets, const char* actionName, const char* failureLine, Apply apply,
                           void (*restore)(const PHAssetValues&, const char*, UndoManager*))
{
    // Null until the change block runs, so the inverse is of use only after it. The two lambdas
    // share this holder and nothing else that changes.
    auto request = std::make_shared<std::shared_ptr<PHAssetChangeRequest>>();
    LibraryChange change;
    change.actionName = actionName;
    change.failureLine = failureLine;
    change.changes = [assets, request, apply] {
        *request = PHAssetChangeRequest::changeRequest(assets);
        if (*request)
            apply(**request);
    };
    // The action name is kept as a bare pointer for as long as the undo step lives, so callers
    // must pass a string that outlasts it, such as the LibraryStrings constants.
    change.inverse = [request, actionName, restore](UndoManager* manager) {
        // If no request was made, there is nothing to put back and the restore gets empty values.
        restore(*request ? (*request)->replacedValues() : PHAssetValues(), actionName, manager);
    };
    return change;
}

} // namespace

// Gives all the photos one title, or clears it for nullopt. Undo still restores them one by one:
// after photos titled A and B are both set to C, it gives back A and B.
void PhotoLibraryValueOperations::setTitle(const PHAssetSubset& assets, const std::optional<QString>& title,
                                           UndoManager* undoManager, ChangeCompletion completion)
{
    performLibraryChange(valuesChange(
                             assets, S::kRename, S::kFailedToSetTitles,
                             [title](PHAssetChangeRequest& request) { request.setTitle(title); }, &restoreValues),
                         undoManager, std::move(completion));
}

void PhotoLibraryValueOperations::setLocation(const PHAssetSubset& assets, const std::optional<PHLocation>& location,
                                              UndoManager* undoManager, ChangeCompletion completion)
{
    // The name follows the value: nullopt makes the step a clear. Undo and redo keep that name,
    // because valuesChange passes it on to restoreValues.
    performLibraryChange(valuesChange(
                             assets, location ? S::kSetLocation : S::kClearLocation, S::kFailedToSetLocation,
                             [location](PHAssetChangeRequest& request) { request.setLocation(location); },
                             &restoreValues),
                         undoManager, std::move(completion));
}

// Serves as the undo of setTitle and setLocation and, by naming itself as the restore function, as
// its own redo. After a title goes from A to C, undo writes A and keeps C in its request, and redo
// then writes C and keeps A. The photos come from the values, so just those that were changed are
// touched.
void PhotoLibraryValueOperations::restoreValues(const PHAssetValues& values, const char* actionName,
                                                UndoManager* undoManager)
{
    // Any kind other than Title takes the location message, so a further kind of value would need
    // its own case here.
    const char* failureLine =
        values.kind() == PHAssetValues::Kind::Title ? S::kFailedToSetTitles : S::kFailedToSetLocation;
    // The redo restores what this step replaces, in turn.
    performLibraryChange(valuesChange(
                             values.assets(), actionName, failureLine,
                             [values](PHAssetChangeRequest& request) { request.restoreValues(values); },
                             &restoreValues),
                         undoManager, {});
}
