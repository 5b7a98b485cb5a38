#pragma once

#include "library/LibraryChange.h"
#include "library/LibraryTypes.h"
#include "platform/photos/PHAssetSubset.h"
#include "platform/photos/PHAssetValues.h"
#include "platform/photos/PHLocation.h"

class UndoManager;

// Favourites, locations and titles: a value per photo.
class PhotoLibraryValueOperations {
public:
    PhotoLibraryValueOperations() = delete;

    static void setFavorites(const AssetList& assets, const FavoritesByAsset& favorites,
                             UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    // Every photo of many, by their rows (a large selection), a favourite or not: one statement, no photo object; the
    // undo step holds the rows that changed.
    static void setFavorite(const PHAssetSubset& assets, bool favorite, UndoManager* undoManager = nullptr,
                            ChangeCompletion completion = {});
    static void setLocations(const AssetList& assets, const LocationsByAsset& locations,
                             UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    static void setTitles(const AssetList& assets, const TitlesByAsset& titles, UndoManager* undoManager = nullptr,
                          ChangeCompletion completion = {});
    // Every photo of many, by their rows (a large selection), the same title or location (none clears it): one
    // statement, no photo object; the undo step keeps each changed photo's old value compactly and gives it back.
    static void setTitle(const PHAssetSubset& assets, const std::optional<QString>& title,
                         UndoManager* undoManager = nullptr, ChangeCompletion completion = {});
    static void setLocation(const PHAssetSubset& assets, const std::optional<PHLocation>& location,
                            UndoManager* undoManager = nullptr, ChangeCompletion completion = {});

private:
    // Gives each photo its kept value back (the inverse of the two above, and of itself).
    static void restoreValues(const PHAssetValues& values, const char* actionName, UndoManager* undoManager);
};
