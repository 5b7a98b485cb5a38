#pragma once

#include "library/LibraryTypes.h"
#include "platform/photos/PHAssetCollection.h"
#include "platform/photos/PHCollectionList.h"
#include "ui/menus/OnDemandMenuNames.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class FetchedAssetCollection;
class MainViewerViewController;
class QAction;
class QMenu;

// The menus the viewer fills each time they open: keyword items for filtering, adding and removing, and album
// items for adding, moving and removing photos. Every item made here carries the tag 1001; a refill removes exactly
// those, so the menus' fixed items stay. Main thread only.
namespace OnDemandMenus {

// The tag and the identifiers (object names) of the submenus filled here: ui/menus/OnDemandMenuNames.h.

// The remove-from-album submenu lists common albums only for fewer photos than this (one fetch per photo).
inline constexpr int removeFromAlbumLimit = 100;

// Removes the tag-1001 items from the last to the first; answers the index of the first one removed, or the item
// count when there was none.
int removeOnDemandItems(QMenu* menu);

// The keyword list of the first palette (none without a store, palettes or keywords).
QStringList firstPaletteKeywords();
// The palette keywords in their order, then the shown collection's include and exclude filter titles and the
// `extra` titles that are not among them, in code-point order. `filterable` null: a collection that cannot be
// filtered.
QStringList keywordTitles(const QStringList& paletteKeywords, const FetchedAssetCollection* filterable,
                          const std::vector<QStringList>& extra = {});
// The filter menu also offers the keywords of this many of the lowest selected photos.
inline constexpr int filterMenuSelectedPhotoLimit = 6;

// The keyword items of the filter menu, where the previous ones were.
void fillFilterMenu(QMenu* menu, const QStringList& titles);
// The keyword items of the "addKeyword" and "removeKeyword" submenus, before the menu's fixed items.
void fillKeywordMenu(QMenu* menu, const QStringList& titles);
// The albums and folders of the "addToAlbum" and "moveToAlbum" submenus after the fixed items: the top level, or
// the folder attached to the menu. A folder's item opens a submenu with the same identifier and the folder attached,
// handed to `adoptSubmenu` so that whoever fills this menu fills it the same way as it opens. The move menu never
// lists `currentAlbum`.
using SubmenuAdopter = std::function<void(QMenu* submenu)>;
void fillAlbumMenu(QMenu* menu, const PHAssetCollectionPtr& currentAlbum, const SubmenuAdopter& adoptSubmenu);
// The albums that hold every one of the photos, by title, or one "Too Many Photos Selected" item.
void fillRemoveFromAlbumMenu(QMenu* menu, const std::optional<AssetList>& photos);

// The original files of the photos that are on this computer, in the photos' order.
QStringList originalsOnDisk(const AssetList& photos);

// What the viewer does as one of its menus is about to open: the viewer's filter menu (told by identity) and the
// keyword, album and share submenus (told by identifier) are filled from its shown collection, its action photos
// (up to the batch limit, for sharing) and the first keyword palette; any other menu stays as it is.
void fillViewerMenu(MainViewerViewController& viewer, QMenu* menu, const SubmenuAdopter& adoptSubmenu);

// The folder whose content a submenu lists; null for a top-level menu.
PHCollectionListPtr attachedFolder(const QMenu* menu);

} // namespace OnDemandMenus
