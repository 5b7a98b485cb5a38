/*
 * Fills the viewer's menus with items that depend on the library, the shown collection and the
 * selection. An opening menu enters at fillViewerMenu, which tells menus apart and gathers the
 * data; a fill function then removes the items of the previous opening and adds new ones. The tag
 * set on each generated item makes that removal possible and leaves fixed items alone. A menu's
 * object name decides which action its items send, and folder submenus inherit that name, so the
 * same code serves every depth. The fill functions that assert it must run on the main thread.
 */
#include "viewer/OnDemandMenus.h"

#include "keywords/palettes/KeywordPaletteManager.h"
#include "keywords/palettes/KeywordTitleOrder.h"
#include "library/AssetCollectionSupport.h"
#include "library/CollectionAssetCollection.h"
#include "library/FetchedAssetCollection.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/Dispatch.h"
#include "platform/photos/PHAsset.h"
#include "platform/photos/PHFetchOptions.h"
#include "platform/photos/PHFetchResult.h"
#include "platform/sharing/ShareMenu.h"
#include "viewer/MainViewerValidation.h"
#include "viewer/MainViewerViewController.h"
#include "viewer/UserCollectionKinds.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMenu>
#include <QSet>

#include <algorithm>

namespace OnDemandMenus {

namespace {

// Keeps the folder of a folder's submenu alive as long as the submenu.
class AttachedFolder : public QObject {
public:
    AttachedFolder(PHCollectionListPtr folder, QMenu* menu) : QObject(menu), m_folder(std::move(folder))
    {
        setObjectName(QStringLiteral("AttachedFolder"));
    }
    const PHCollectionListPtr& folder() const { return m_folder; }

private:
    PHCollectionListPtr m_folder;
};

// Any name not tested here gets the add action, so addToAlbumMenu needs no branch of its own.
QByteArray actionFor(const QMenu* menu)
{
    const QString identifier = menu->objectName();
    if (identifier == addKeywordMenu)
        return "addKeyword:";
    if (identifier == removeKeywordMenu)
        return "removeKeyword:";
    if (identifier == moveToAlbumMenu)
        return "moveToAlbum:";
    if (identifier == removeFromAlbumMenu)
        return "removeFromAlbum:";
    return "addToAlbum:";
}

// The menu becomes the item's parent, which is what later allows removeOnDemandItems to delete it;
// the tag is how it is recognised there. The represented value travels in the item's data for the
// receiver of the action.
QAction* makeItem(QMenu* menu, const QString& title, const QByteArray& action, const QVariant& represented)
{
    auto* item = new QAction(title, menu);
    ActionRouter::setSelector(item, action);
    ActionRouter::setTag(item, onDemandTag);
    item->setData(represented);
    return item;
}

// Inserts at `index`, the items given later after the earlier ones.
class Inserter {
public:
    // The anchor is an action, not an index, so it stays right while items are added: A and then B
    // inserted before X give A, B, X. An index past the end yields a null anchor, and insertAction
    // then appends.
    Inserter(QMenu* menu, int index) : m_menu(menu), m_before(menu->actions().value(index, nullptr)) { }
    void insert(QAction* item) { m_menu->insertAction(m_before, item); }

private:
    QMenu* m_menu;
    QAction* m_before;
};

void insertKeywordItems(QMenu* menu, int index, const QStringList& titles, const QByteArray& action, bool checkable)
{
    Inserter inserter(menu, index);
    for (const QString& title : titles) {
        QAction* item = makeItem(menu, title, action, title);
        item->setCheckable(checkable);
        inserter.insert(item);
    }
}

// Without an attached folder the menu is a top-level one; with one, only that folder's direct
// content is listed. User smart albums are left out in both cases.
PHFetchResult<PHCollection> collectionsToList(const QMenu* menu)
{
    PHFetchOptions options = AssetCollectionSupport::makeFetchOptions();
    options.setIncludeUserSmartAlbums(false);
    if (const PHCollectionListPtr folder = attachedFolder(menu))
        return PHCollection::fetchCollectionsInCollectionList(*folder, options);
    // The library keeps no separate root folder object: its top level is the user's collections.
    return PHCollectionList::fetchTopLevelUserCollections(options);
}

QString tooManyPhotosTitle()
{
    return QCoreApplication::translate("MainViewerViewController", "Too Many Photos Selected",
                                       "Remove from album - too many items");
}

} // namespace

// Returns where new items should go: the index of the topmost removed item, or the end when
// nothing was removed. With Fixed, A, B, Last, where A and B are tagged, B goes first, then A, and
// the result is 1, the place before Last. Everything above that index was kept, so it is still
// valid after the removals. Separators stay even when tagged.
int removeOnDemandItems(QMenu* menu)
{
    const QList<QAction*> items = menu->actions();
    int position = int(items.size());
    for (int index = int(items.size()) - 1; index >= 0; --index) {
        QAction* item = items[index];
        if (item->isSeparator() || ActionRouter::tag(item) != onDemandTag)
            continue;
        menu->removeAction(item);
        position = index;
        // A folder's item belongs to its submenu, which goes with it.
        if (QMenu* submenu = item->menu(); submenu && submenu->parent() == menu)
            delete submenu;
        else if (item->parent() == menu)
            delete item;
    }
    return position;
}

// Gives an empty list when the store, its palettes or the first palette's keywords are missing;
// the emptiness test must come before front().
QStringList firstPaletteKeywords()
{
    const KeywordPaletteStorePtr store = KeywordPaletteManager::shared().loadPaletteStore();
    if (!store || !store->palettes || store->palettes->isEmpty())
        return {};
    return store->palettes->front()->keywords().value_or(QStringList());
}

// Palette keywords come first in their own order, followed by the remaining titles without
// duplicates. Palette Sea, Art with filter Art, Zoo and exclusion Boat gives Sea, Art and then
// Boat and Zoo as KeywordTitleOrder ranks them. The sort is needed because a QSet has no defined
// order.
QStringList keywordTitles(const QStringList& paletteKeywords, const FetchedAssetCollection* filterable,
                          const std::vector<QStringList>& extra)
{
    QSet<QString> rest;
    if (filterable) {
        const CollectionFilterOptions& options = filterable->filterOptions();
        for (const QString& title : options.filterKeywordTitles.value_or(QStringList()))
            rest.insert(title);
        for (const QString& title : options.excludeKeywordTitles.value_or(QStringList()))
            rest.insert(title);
    }
    for (const QStringList& titles : extra)
        for (const QString& title : titles)
            rest.insert(title);
    QStringList titles;
    for (const QString& keyword : paletteKeywords) {
        titles.append(keyword);
        rest.remove(keyword);
    }
    QStringList sorted(rest.cbegin(), rest.cend());
    KeywordTitleOrder::sort(sorted);
    return titles + sorted;
}

// New items take the place of the old ones, so fixed entries above and below keep their positions.
// The items are checkable, unlike those of the keyword menus.
void fillFilterMenu(QMenu* menu, const QStringList& titles)
{
    Q_ASSERT(Dispatch::isMainThread());
    const int position = removeOnDemandItems(menu);
    insertKeywordItems(menu, position, titles, "filterWithKeyword:", true);
}

void fillKeywordMenu(QMenu* menu, const QStringList& titles)
{
    Q_ASSERT(Dispatch::isMainThread());
    removeOnDemandItems(menu);
    // Index 0 puts the keywords above whatever fixed items the menu has, so the position returned
    // by the removal is not needed.
    insertKeywordItems(menu, 0, titles, actionFor(menu), false);
}

void fillAlbumMenu(QMenu* menu, const PHAssetCollectionPtr& currentAlbum, const SubmenuAdopter& adoptSubmenu)
{
    Q_ASSERT(Dispatch::isMainThread());
    removeOnDemandItems(menu);
    const QByteArray action = actionFor(menu);
    const bool move = menu->objectName() == moveToAlbumMenu;
    // Only a move leaves out the current album; an add menu still lists it. As submenus carry the
    // same object name, the exclusion also holds inside folders.
    const QString excluded = move && currentAlbum ? currentAlbum->localIdentifier() : QString();
    for (const PHCollectionPtr& collection : collectionsToList(menu)) {
        if (!collection)
            continue;
        // The engine's collections are albums and folders only: both follow the sidebar's rule.
        if (!isSidebarCollection(*collection))
            continue;
        const PHAssetCollectionPtr album = collection->asAssetCollection();
        const PHCollectionListPtr folder = collection->asCollectionList();
        if (album && album->localIdentifier() == excluded)
            continue;
        const std::optional<QString> title = collection->localizedTitle();
        if (!title)
            continue;
        if (!folder) {
            menu->addAction(makeItem(menu, *title, action, album ? QVariant::fromValue(album) : QVariant()));
            continue;
        }
        // A folder's submenu is added empty. It carries what a later fill of it needs: the object
        // name selects the action, and the attached folder selects the content. Tagging its menu
        // action lets removeOnDemandItems find it and delete the submenu together with the
        // attached folder.
        auto* submenu = new QMenu(*title, menu);
        submenu->setObjectName(menu->objectName());
        new AttachedFolder(folder, submenu);
        QAction* item = submenu->menuAction();
        ActionRouter::setSelector(item, action);
        ActionRouter::setTag(item, onDemandTag);
        menu->addAction(item);
        if (adoptSubmenu)
            adoptSubmenu(submenu);
    }
}

// Lists the albums that hold every given photo. A missing list counts as too many, so a caller can
// report excess without building the photos; an empty list adds nothing.
void fillRemoveFromAlbumMenu(QMenu* menu, const std::optional<AssetList>& photos)
{
    Q_ASSERT(Dispatch::isMainThread());
    removeOnDemandItems(menu);
    const QByteArray action = "removeFromAlbum:";
    if (!photos || photos->size() >= size_t(removeFromAlbumLimit)) {
        menu->addAction(makeItem(menu, tooManyPhotosTitle(), action, QVariant()));
        return;
    }
    if (photos->empty())
        return;
    const PHFetchOptions options = AssetCollectionSupport::makeFetchOptions();
    std::vector<PHAssetCollectionPtr> common;
    // Tells "no photo seen yet" from "nothing in common", which an empty vector alone could not.
    bool first = true;
    for (const PHAssetPtr& photo : *photos) {
        QSet<QString> holding;
        std::vector<PHAssetCollectionPtr> albums;
        for (const PHAssetCollectionPtr& album :
             PHAssetCollection::fetchAssetCollectionsContainingAsset(*photo, PHAssetCollectionType::Album, options)) {
            if (!album)
                continue;
            holding.insert(album->localIdentifier());
            albums.push_back(album);
        }
        if (first) {
            common = std::move(albums);
            first = false;
        } else {
            // Keeps the running intersection: photos in A, B, C, then B, C, then C leave only C.
            // Albums are matched by identifier because each photo has its own fetch.
            std::erase_if(common, [&](const PHAssetCollectionPtr& album) {
                return !holding.contains(album->localIdentifier());
            });
        }
        // An intersection can't grow again, so the remaining photos need no fetch.
        if (common.empty())
            break;
    }
    // Albums with equal titles keep the order in which the first photo's fetch returned them.
    std::stable_sort(common.begin(), common.end(), [](const PHAssetCollectionPtr& a, const PHAssetCollectionPtr& b) {
        return KeywordTitleOrder::less(a->localizedTitle().value_or(QString()), b->localizedTitle().value_or(QString()));
    });
    for (const PHAssetCollectionPtr& album : common)
        if (const std::optional<QString> title = album->localizedTitle())
            menu->addAction(makeItem(menu, *title, action, QVariant::fromValue(album)));
}

// The filter menu is recognised by pointer, the others by object name; a menu that matches none is
// left untouched.
void fillViewerMenu(MainViewerViewController& viewer, QMenu* menu, const SubmenuAdopter& adoptSubmenu)
{
    if (!menu)
        return;
    const AssetCollectionPtr& shown = viewer.assetCollection();
    // Null when nothing is shown or the collection is of another kind; keywordTitles then adds no
    // filter titles.
    const auto* filterable = dynamic_cast<const FetchedAssetCollection*>(shown.get());
    if (menu == viewer.filterMenu()) {
        // The keywords the user is likely to filter by: also those of the photos selected now.
        const std::vector<QStringList> selected =
            shown ? shown->selectedKeywordTitles(filterMenuSelectedPhotoLimit) : std::vector<QStringList>();
        fillFilterMenu(menu, keywordTitles(firstPaletteKeywords(), filterable, selected));
        return;
    }
    const QString identifier = menu->objectName();
    if (identifier == addKeywordMenu || identifier == removeKeywordMenu) {
        fillKeywordMenu(menu, keywordTitles(firstPaletteKeywords(), filterable));
    } else if (identifier == addToAlbumMenu || identifier == moveToAlbumMenu) {
        PHAssetCollectionPtr current = albumOf(shown.get());
        // A shown collection that is not a plain album is dropped, so a move menu then excludes
        // nothing.
        if (current && current->assetCollectionType() != PHAssetCollectionType::Album)
            current.reset();
        fillAlbumMenu(menu, current, adoptSubmenu);
    } else if (identifier == shareMenu) {
        const std::optional<AssetSelection> photos = viewer.actionSelection();
        // The count is tested before assets() makes the photo objects. A selection of exactly
        // maximumBatchCount is still shared; a larger one gives the share menu no files.
        ShareMenu::setFiles(menu, photos && photos->count() <= MainViewerValidation::maximumBatchCount
                                      ? originalsOnDisk(photos->assets())
                                      : QStringList());
    } else if (identifier == removeFromAlbumMenu) {
        // Past the limit the menu says so and no more: the photos are not made.
        const std::optional<AssetSelection> photos = viewer.actionSelection();
        // The limit itself is already too many, matching the test in fillRemoveFromAlbumMenu.
        fillRemoveFromAlbumMenu(menu, photos && photos->count() < removeFromAlbumLimit
                                          ? std::optional<AssetList>(photos->assets())
                                          : std::nullopt);
    }
}

// The result can be shorter than the input: null photos, those not available locally and paths
// that are not regular files are skipped. A null photo yields an empty path, which stops the test
// before the photo is used again.
QStringList originalsOnDisk(const AssetList& photos)
{
    QStringList paths;
    for (const PHAssetPtr& photo : photos) {
        const QString path = photo ? photo->originalPath() : QString();
        if (!path.isEmpty() && photo->isLocallyAvailable() && QFileInfo(path).isFile())
            paths.append(path);
    }
    return paths;
}

// The search must stay with direct children. Folder submenus are children of their menu and hold
// attached folders of their own, so a recursive search from a top-level menu could return a
// submenu's folder.
PHCollectionListPtr attachedFolder(const QMenu* menu)
{
    const auto* link =
        menu ? menu->findChild<AttachedFolder*>(QStringLiteral("AttachedFolder"), Qt::FindDirectChildrenOnly) : nullptr;
    return link ? link->folder() : nullptr;
}

} // namespace OnDemandMenus
