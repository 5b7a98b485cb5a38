/*
 * Supplies the viewer commands with translated texts, and with fixed keys that must stay the same
 * in every language. The texts are functions, so each call asks `localized` again, while the keys
 * are compile-time constants.
 */
#pragma once

// The viewer commands' texts, keys and pasteboard types, in one place.

#include "library/LibraryStrings.h"

#include <QString>

namespace MainViewerStrings {

using LibraryStrings::localized;
using LibraryStrings::untitledAlbum;

// The property list {"latitude", "longitude"} of a copied location.
inline constexpr const char* kCoordinatesPasteboardType = "MorvaneCoordinatesPasteboardItem";
// Names inside the copied property list, not texts for the user.
inline constexpr const char* kLatitudeKey = "latitude";
inline constexpr const char* kLongitudeKey = "longitude";
// The folder the GPX open panel starts in.
inline constexpr const char* kTrackLogsPathKey = "trackLogsPath";

inline QString increaseStarRating()
{
    return localized("Increase Star Rating", "Undoable action: Increase Star Rating");
}
inline QString decreaseStarRating()
{
    return localized("Decrease Star Rating", "Undoable action: Decrease Star Rating");
}
// Names the undo group that holds both the removal and the addition.
inline QString movePhotosToAlbum() { return localized("Move Photos to Album", "Undoable action: Move Photos to Album"); }

inline QString createNewAlbum() { return localized("Create New Album", "Create New Album"); }
inline QString ok() { return localized("OK", "OK"); }
inline QString cancel() { return localized("Cancel", "Cancel"); }

inline QString notFoundInAnyAlbums()
{
    // Stands in for the whole list when no album contains the photo.
    return localized("The item was not found in any albums", "The item was not found in any albums");
}
inline QString foundInAlbums()
{
    // Ends without a line break, because the code that lists the albums adds one here and another
    // before each title.
    return localized("The item was found in the following albums:", "The item was found in the following albums:");
}

inline QString trackLogPanelPrompt() { return localized("Load", "Open panel: track log selection button"); }
inline QString trackLogPanelMessage()
{
    return localized("Select GPX track log files", "Open panel: track log selection message");
}

} // namespace MainViewerStrings
