#pragma once

// The sidebar's texts, identifiers and keys, in one place.

#include "library/LibraryStrings.h"

#include <QString>

namespace MainSidebarStrings {

using LibraryStrings::localized;

// Fixed row identifiers; they also start the stored item paths.
inline const QString kPhotosId = QStringLiteral("Photos");
inline const QString kLibraryId = QStringLiteral("Library");
inline const QString kRecentsId = QStringLiteral("Recents");
inline const QString kUserAlbumsId = QStringLiteral("UserAlbums");
inline const QString kSharedAlbumsId = QStringLiteral("SharedAlbums");

inline QString photosHeader() { return localized("Photos", "Sidebar header: Photos"); }
inline QString myAlbumsHeader() { return localized("My Albums", "Sidebar header: My Albums"); }
inline QString sharedAlbumsHeader() { return localized("Shared Albums", "Sidebar header: Shared Albums"); }
inline QString libraryTitle() { return localized("Library", "Library"); }
inline QString recentsTitle() { return localized("Recents", "Sidebar item: Recents smart album"); }

// The outline's autosave name; the expanded rows are stored under the platform's key for it.
inline const QString kAutosaveName = QStringLiteral("SidebarSourceList");
inline QString expandedItemsKey() { return QStringLiteral("NSOutlineView Items ") + kAutosaveName; }

// The private drag type of one sidebar collection (its local identifier).
inline const QString kCollectionPasteboardType = QStringLiteral("com.quorvel.Morvane.Collection");

// Row icons: symbol name and accessible description.
inline constexpr const char* kLibraryAlbum = "Library Album";
inline constexpr const char* kRecentsAlbum = "Recents Album";
inline constexpr const char* kRecentlyAddedAlbum = "Recently Added Album";
inline constexpr const char* kSmartAlbum = "Smart Album";
inline constexpr const char* kAlbum = "Album";

// The placeholder shown without access to the library.
inline QString privacyTitle() { return localized("Photos Access Needed", "Sidebar privacy placeholder: title"); }
inline QString privacyExplanation()
{
    return localized("Morvane needs full access to your photo library to show your albums.",
                     "Sidebar privacy placeholder: explanation");
}
inline QString privacyButton() { return localized("Open Privacy Settings…", "Sidebar privacy placeholder: button"); }

// Context menus.
inline QString renameMenuItem() { return localized("Rename", "Sidebar context menu: Rename"); }

} // namespace MainSidebarStrings
