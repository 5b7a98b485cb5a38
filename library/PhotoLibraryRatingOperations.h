#pragma once

#include "library/LibraryTypes.h"
#include "platform/photos/PHAssetSubset.h"

class UndoManager;

// Star ratings, kept as the rating keywords "1 Star" to "5 Star".
class PhotoLibraryRatingOperations {
public:
    PhotoLibraryRatingOperations() = delete;

    static void setStarRating(int rating, const AssetList& assets, UndoManager* undoManager = nullptr);
    // The same for many photos by their rows (a large selection), without a photo object each.
    static void setStarRating(int rating, const PHAssetSubset& assets, UndoManager* undoManager = nullptr);
};
