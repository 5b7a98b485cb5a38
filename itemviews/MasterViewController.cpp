/*
 * Carries out what the grid and list presentations share: selection commands, edits of one photo,
 * and scroll positions kept per album. Selection commands only write an index set into the
 * collection; its selectionIndexesChanged signal then reaches the presentation through the
 * connection made by followSelection. Calls meant for the viewer go to a hook where one is set,
 * otherwise to the presentation host or the action router. When the collection changes,
 * assetCollectionWillChange has to run while assetCollection() still returns the old one, because
 * the scroll position is saved under that album's key.
 */
#include "itemviews/MasterViewController.h"

#include "library/AssetCollection.h"
#include "library/CollectionAssetCollection.h"
#include "library/PHCollectionPersistentIdentifier.h"
#include "library/PhotoLibraryManager.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UndoManager.h"
#include "ui/presentation/ViewerPresentationHost.h"
#include "ui/window/MainWindow.h"

#include <QTimer>

MasterViewController::MasterViewController(QObject* parent) : ViewerPresentationController(parent)
{
    // invertSelection is virtual, so an override in a presentation runs from the menu command too.
    addActionHandler("invertSelection:", [this](QObject*) { invertSelection(); });
    addActionHandler("selectAll:", [this](QObject*) { selectAll(); });
}

void MasterViewController::selectAll()
{
    // An empty collection is left untouched, so no selection is written for it.
    if (const AssetCollectionPtr collection = assetCollection(); collection && collection->count() > 0)
        collection->setSelectionIndexes(IndexSet::range(0, collection->count()));
}

void MasterViewController::invertSelection()
{
    const AssetCollectionPtr collection = assetCollection();
    if (!collection)
        return;
    const int count = collection->count();
    // A collection without a selection value counts as having nothing selected, so inverting it
    // selects every photo.
    const IndexSet selected = collection->selectionIndexes().value_or(IndexSet());
    IndexSet inverted;
    // Walks the list's own positions: of 5 photos with 1 and 3 selected, 0, 2 and 4 become
    // selected.
    for (int index = 0; index < count; ++index)
        if (!selected.contains(index))
            inverted.add(index);
    collection->setSelectionIndexes(inverted);
}

bool MasterViewController::validateMenuItem(QAction* item)
{
    // An empty collection still enables this command; inverting there writes an empty selection.
    if (ActionRouter::selector(item) == "invertSelection:")
        return assetCollection() != nullptr;
    if (ActionRouter::selector(item) == "selectAll:")
        return assetCollection() && assetCollection()->count() > 0;
    return true;
}

PHAssetCollectionPtr MasterViewController::shownAlbum() const
{
    return albumOf(assetCollection().get());
}

bool MasterViewController::acceptsAssetAttributes() const
{
    return assetCollection() && assetCollection()->acceptsAssetAttributes();
}

bool MasterViewController::canReorder() const
{
    const PHAssetCollectionPtr album = shownAlbum();
    return album && acceptsAssetAttributes()
        && album->canPerformEditOperation(PHCollectionEditOperation::RearrangeContent);
}

UndoManager* MasterViewController::undoManager() const
{
    // The pointer is a QPointer, so once a test's manager is destroyed it reads as null and the
    // window's manager is used again.
    if (m_undoManagerForTesting)
        return m_undoManagerForTesting;
    const QWidget* content = contentWidget();
    const MainWindow* window = content ? MainWindow::of(content) : nullptr;
    return window ? window->undoManager() : nullptr;
}

void MasterViewController::setUndoManagerForTesting(UndoManager* manager)
{
    m_undoManagerForTesting = manager;
}

bool MasterViewController::isKeywordHotKey(const QKeyEvent& event) const
{
    if (m_hotKeyTest)
        return m_hotKeyTest(event);
    const ViewerPresentationHost* viewer = presentationHost();
    return viewer && viewer->isKeywordHotKey(event);
}

void MasterViewController::tellSelectedAssets(const AssetSelection& selected, bool toViewer)
{
    // A hook receives the photos whatever `toViewer` says; the flag only holds back the call to
    // the host.
    if (m_hooks.publishSelectedAssets)
        m_hooks.publishSelectedAssets(selected.assets());
    else if (ViewerPresentationHost* viewer = presentationHost(); viewer && toViewer)
        viewer->setSelection(selected);
}

void MasterViewController::showSingle(int row)
{
    if (m_hooks.showSingle)
        m_hooks.showSingle(row);
    else if (ViewerPresentationHost* viewer = presentationHost())
        viewer->showSingle(row);
}

void MasterViewController::doubleClickPhoto(std::optional<int> row)
{
    if (m_hooks.doubleClickPhoto)
        m_hooks.doubleClickPhoto(row);
    else if (ViewerPresentationHost* viewer = presentationHost())
        viewer->doubleClickPhoto(row);
}

void MasterViewController::removeAssets(QWidget* from)
{
    // A hook replaces the action entirely, and `from` is then not used.
    if (m_hooks.removeAssets)
        m_hooks.removeAssets();
    else
        ActionRouter::shared().sendAction("removeAssets:", nullptr, from, from);
}

void MasterViewController::deletePhotos(QWidget* from)
{
    if (m_hooks.deletePhotos)
        m_hooks.deletePhotos();
    else
        ActionRouter::shared().sendAction("deletePhotos:", nullptr, from, from);
}

void MasterViewController::assetCollectionWillChange()
{
    Q_ASSERT(Dispatch::isMainThread());
    // Saving comes while the view is still attached to the old collection; after
    // setAttached(false) saveScrollPosition would store nothing.
    if (assetCollection()) {
        saveScrollPosition();
        disconnect(m_selectionWatch);
    }
}

void MasterViewController::followSelection(AssetCollection* collection)
{
    // Dropping the earlier connection first keeps one collection followed at a time; passing null
    // just stops following.
    disconnect(m_selectionWatch);
    if (collection)
        m_selectionWatch = connect(collection, &AssetCollection::selectionIndexesChanged, this,
                                   &MasterViewController::collectionSelectionChanged);
}

void MasterViewController::setFavorite(const PHAssetPtr& asset, bool favorite)
{
    if (!asset || !acceptsAssetAttributes())
        return;
    // The library call takes a list of photos and the wanted state of each, so a single row
    // becomes a list and a map of one entry.
    FavoritesByAsset favorites;
    favorites[asset] = favorite;
    PhotoLibraryManager::setFavorites({asset}, favorites, undoManager());
}

void MasterViewController::setStarRating(const PHAssetPtr& asset, int rating)
{
    if (!asset || !acceptsAssetAttributes())
        return;
    PhotoLibraryManager::setStarRating(rating, {asset}, undoManager());
}

bool MasterViewController::isShown()
{
    // The loaded test comes first, so view() is not asked for before the view has been made.
    return !isViewLoaded() || view()->isVisible();
}

std::optional<QString> MasterViewController::collectionKey() const
{
    const PHAssetCollectionPtr album = shownAlbum();
    if (!album)
        return std::nullopt;
    // The leading :: picks the free function; without it the member of the same name would hide
    // it.
    return ::collectionKey(*album);
}

void MasterViewController::saveScrollPosition()
{
    const std::optional<QString> key = collectionKey();
    // A later save for the same album replaces the earlier position.
    if (key && m_attached && !m_restoringScrollPosition && contentWidget())
        m_scrollPositionByCollectionIdentifier.insert(*key, currentScrollPosition());
}

void MasterViewController::restoreScrolling(const std::function<void()>& scroll)
{
    scroll();
    m_restoringScrollPosition = true;
    // The lambda holds its own copy of `scroll`, since the caller's function may be gone by then,
    // and `this` as context cancels the call if the controller is destroyed first.
    QTimer::singleShot(0, this, [this, scroll] {
        scroll();
        m_restoringScrollPosition = false;
    });
}

std::optional<QPointF> MasterViewController::rememberedScrollPosition(const std::optional<QString>& key) const
{
    // Returning none keeps an album never saved apart from one saved at (0, 0).
    if (!key || !m_scrollPositionByCollectionIdentifier.contains(*key))
        return std::nullopt;
    return m_scrollPositionByCollectionIdentifier.value(*key);
}
