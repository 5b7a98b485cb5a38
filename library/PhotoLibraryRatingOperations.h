#pragma once

#include "library/LibraryTypes.h"

class UndoManager;

// Star ratings, kept as the rating keywords "1 Star" to "5 Star".
class PhotoLibraryRatingOperations {
public:
    PhotoLibraryRatingOperations() = delete;

    static void setStarRating(int rating, const AssetList& assets, UndoManager* undoManager = nullptr);
};
