#pragma once

#include <QString>
#include <QtGlobal>

// The names of the submenus the viewer fills each time they open, shared by everyone who puts such a submenu in a
// menu (the main menu, the photos' action menu). A submenu with one of these identifiers (object names) is filled
// with items that carry `onDemandTag`; a refill removes exactly those.
namespace OnDemandMenus {

inline constexpr qint64 onDemandTag = 1001;
inline const QString addKeywordMenu = QStringLiteral("addKeyword");
inline const QString removeKeywordMenu = QStringLiteral("removeKeyword");
inline const QString addToAlbumMenu = QStringLiteral("addToAlbum");
inline const QString moveToAlbumMenu = QStringLiteral("moveToAlbum");
inline const QString removeFromAlbumMenu = QStringLiteral("removeFromAlbum");
// The desktop's services for the originals of the photos (platform/sharing/ShareMenu.h).
inline const QString shareMenu = QStringLiteral("share");

} // namespace OnDemandMenus
