/*
 * Holds the texts that library operations show, log or use as names. Action names and failure
 * lines are untranslated literals: an operation such as createAlbumWithAssets puts one of each
 * into its change. Texts shown directly, such as the alert's, go through localized when they are
 * asked for, so they follow the translators installed at that moment. The names in Keys are what
 * PHAssetExtension looks up for bindings and sends out in change notifications.
 */
#pragma once

// The library gateway's texts, keys and log lines, in one place.

#include <QCoreApplication>
#include <QString>

namespace LibraryStrings {

// Localised through the main string table: the English text is the key, the comment tells translators where it is.
inline QString localized(const char* key, const char* comment)
{
    // Qt returns the key itself when it finds no translation, so a missing entry shows the English
    // text rather than nothing. The comment takes part in the lookup, which lets one English text
    // have different translations in different places.
    return QCoreApplication::translate("Main", key, comment);
}

// The action name of an undoable library change ("Rename" → "Undoable action: Rename").
QString undoableActionName(const QString& englishName);

// Action names (English keys).
inline constexpr const char* kAddPhotosToAlbum = "Add Photos to Album";
// The constants stay in English; undoableActionName turns one into the user's language. The
// wording is also the lookup key, so rewording a name here separates it from its existing
// translation.
inline constexpr const char* kRemovePhotosFromAlbum = "Remove Photos from Album";
inline constexpr const char* kDeletePhotos = "Delete Photos";
inline constexpr const char* kRestorePhotos = "Restore Photos";
inline constexpr const char* kSetFavorite = "Set Favorite";
inline constexpr const char* kSetLocation = "Set Location";
inline constexpr const char* kClearLocation = "Clear Location";
inline constexpr const char* kRename = "Rename";

// Failure lines; the error's description follows.
inline constexpr const char* kFailedToAddAssetsToAlbum = "Failed to add assets to album. Error: ";
// The line ends in a colon and a space so that the description can be appended as it is: "Failed
// to delete assets. Error: " followed by "disk full" reads as one line.
inline constexpr const char* kFailedToRemoveAssetsFromAlbum = "Failed to remove assets from album. Error: ";
inline constexpr const char* kFailedToDeleteAssets = "Failed to delete assets. Error: ";
inline constexpr const char* kFailedToUndeleteAssets = "Failed to undelete assets. Error: ";
inline constexpr const char* kFailedToSetFavorite = "Failed to set isFavorite. Error: ";
inline constexpr const char* kFailedToSetLocation = "Failed to set location. Error: ";
inline constexpr const char* kFailedToSetTitles = "Failed to set titles. Error: ";

// Keyword, star-rating, keyword-library and album-structure operations.
inline constexpr const char* kEditKeywords = "Edit Keywords";
inline constexpr const char* kAddKeyword = "Add Keyword";
inline constexpr const char* kRemoveKeyword = "Remove Keyword";
inline constexpr const char* kSetStarRating = "Set Star Rating";
inline constexpr const char* kCreateKeyword = "Create Keyword";
inline constexpr const char* kDeleteKeyword = "Delete Keyword";
inline constexpr const char* kReorderPhotos = "Reorder Photos";
inline constexpr const char* kSortPhotos = "Sort Photos";
inline constexpr const char* kDeleteAlbum = "Delete Album";
inline constexpr const char* kRenameAlbum = "Rename Album";
inline constexpr const char* kRenameFolder = "Rename Folder";
inline constexpr const char* kMoveAlbum = "Move Album";
inline constexpr const char* kCreateAlbum = "Create Album";
// The failure lines of this group keep the same "Error: " ending, so code that appends a
// description can treat them all alike.
inline constexpr const char* kFailedToSetKeywords = "Failed to set keywords. Error: ";
inline constexpr const char* kFailedToAddKeywords = "Failed to add keywords. Error: ";
inline constexpr const char* kFailedToRemoveKeywords = "Failed to remove keywords. Error: ";
inline constexpr const char* kFailedToCreateKeyword = "Failed to create keyword. Error: ";
inline constexpr const char* kFailedToDeleteKeywords = "Failed to delete keywords. Error: ";
inline constexpr const char* kFailedToReplaceAssetsInAlbum = "Failed to replace assets in album. Error: ";
inline constexpr const char* kFailedToMoveAssetsInAlbum = "Failed to move assets in album. Error: ";
inline constexpr const char* kFailedToSortAssetsInAlbum = "Failed to sort assets in album. Error: ";
inline constexpr const char* kFailedToDeleteAlbum = "Failed to delete album. Error: ";
inline constexpr const char* kFailedToSetAlbumTitle = "Failed to set album title. Error: ";
inline constexpr const char* kFailedToSetFolderTitle = "Failed to set folder title. Error: ";
inline constexpr const char* kFailedToMoveCollection = "Failed to move collection. Error: ";
inline constexpr const char* kFailedToReparentCollection = "Failed to reparent collection. Error: ";
inline constexpr const char* kFailedToCreateAlbum = "Failed to create album with assets. Error: ";
// The one-keyword changes name their keyword: prefix, title, then ". Error: " and the error.
inline QString failedToAddKeyword(const QString& title) { return QStringLiteral("Failed to add keyword: %1. Error: ").arg(title); }
// A function rather than a constant, because the title goes into the middle of the line: "Paris"
// gives "Failed to remove keyword: Paris. Error: ". The single arg call does not scan the inserted
// title again, so a title containing "%1" comes out unchanged.
inline QString failedToRemoveKeyword(const QString& title)
{
    return QStringLiteral("Failed to remove keyword: %1. Error: ").arg(title);
}
// A complete sentence without the "Error: " ending, since no error description belongs after it.
inline constexpr const char* kReparentUndoSkipped =
    "reparentCollection undo: original source folder appears empty or inaccessible; skipping undo.";
// The title of an album made without one.
inline QString untitledAlbum() { return localized("Untitled Album", "Untitled Album"); }

// Choosing the library.
inline constexpr const char* kManagerQueueLabel = "org.morvane.photolibrarymanager";
// Tells a preference that could not be retrieved from the next constant's case, where the bookmark
// is there but its data does not resolve.
inline constexpr const char* kBookmarkMissing = "Failed to retrieve IPXDefaultLibraryURLBookmark preference";
inline constexpr const char* kBookmarkUnresolvable = "Failed to resolve IPXDefaultLibraryURLBookmark bookmark data";
// Written right before the description of a library opened from the photo application's settings.
inline constexpr const char* kOpenedLibraryPrefix = "**";
// Needs two values. Filling both with one arg(first, second) call keeps a "%2" that happens to
// stand in the first value from being replaced by the second; two chained arg calls would replace
// it.
inline constexpr const char* kCannotOpenLibrary = "Cannot open the library %1: %2";

// The settings alert.
inline QString photosSettingsAlertMessage()
{
    // The suffixes "- message" and "- informative" keep the comments of the alert's two texts
    // apart in the string table.
    return localized("Failed to Read Photos Settings", "Failed to Read Photos Settings - message");
}
inline QString photosSettingsAlertInformative()
{
    // The first two literals join into one string, and that whole string is the lookup key. The
    // space before the first closing quote belongs to it; dropping it would run the sentences
    // together and miss the existing translation.
    return localized("Morvane was not allowed to check Photos settings for the currently active Photos library. "
                     "Morvane will open the default system Photos library.",
                     "Failed to Read Photos Settings - informative");
}
inline QString photosSettingsAlertContinue() { return localized("Continue", "Continue"); }

// The pasteboard form of a photo: its local identifier.
inline const QString kAssetPasteboardType = QStringLiteral("Morvane.Asset");

// Key-value names of the photo additions, as bindings and change notifications name them.
namespace Keys {
// The spelling is what counts: value in PHAssetExtension looks these names up at run time, and a
// name it does not know is passed on to the photo's own keys instead of being rejected.
inline const QString morvaneTitle = QStringLiteral("morvaneTitle");
inline const QString morvaneCleanTitle = QStringLiteral("morvaneCleanTitle");
// The name that bindings see, distinct from "morvane.modifiedTitle", the attachment slot in which
// the value is kept.
inline const QString modifiedTitle = QStringLiteral("modifiedTitle");
// Both cached keys give the title set by this program first and the fallback title second, so
// setModifiedTitle announces them together with modifiedTitle.
inline const QString cachedTitle = QStringLiteral("cachedTitle");
inline const QString cachedCleanTitle = QStringLiteral("cachedCleanTitle");
inline const QString morvaneFetchKeywordTitles = QStringLiteral("morvaneFetchKeywordTitles");
inline const QString starRating = QStringLiteral("starRating");
inline const QString assetCaption = QStringLiteral("assetCaption");
inline const QString hasLocation = QStringLiteral("hasLocation");
inline const QString locationCity = QStringLiteral("locationCity");
inline const QString locationNames = QStringLiteral("locationNames");
inline const QString locationNamesString = QStringLiteral("locationNamesString");
inline const QString displayCreationDateString = QStringLiteral("displayCreationDateString");
inline const QString displayTimeZone = QStringLiteral("displayTimeZone");
} // namespace Keys

} // namespace LibraryStrings
