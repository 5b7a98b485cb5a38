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
    // Every photo `step` stars up or down from its own rating, within no rating and five stars, by their rows: one
    // change and one undo step, the photos grouped by rating when the change runs.
    static void stepStarRatings(int step, const PHAssetSubset& assets, UndoManager* undoManager = nullptr);
};
