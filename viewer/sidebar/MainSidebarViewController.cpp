/*
 * Ties the sidebar's model and view to the photo library, the window and the stored defaults.
 * Loading starts when the view is shown or after a short delay, asks for authorization, then
 * builds the rows and restores expansion and selection, in that order. Selecting a row hands its
 * collection to the window and stores its path. Library changes reach the observer on another
 * thread and are applied on the main thread, where groups are refreshed and the shown collection
 * is selected again. Two flags keep the view's own signals from being taken for user actions
 * during such updates.
 */
#include "viewer/sidebar/MainSidebarViewController.h"

#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PHChange.h"
#include "ui/base/MorvaneDefaults.h"
#include "ui/window/MainWindow.h"
#include "viewer/sidebar/MainSidebarKeyPhotos.h"
#include "viewer/sidebar/MainSidebarModel.h"
#include "viewer/sidebar/MainSidebarOutlineView.h"
#include "viewer/sidebar/MainSidebarRowDelegate.h"
#include "viewer/sidebar/MainSidebarStrings.h"
#include "viewer/sidebar/MainSidebarTree.h"

#include <QEvent>
#include <QPixmap>
#include <QGuiApplication>

#include <ctime>
#include <deque>
#include <mutex>

namespace {

// The longest wait before loading starts; showing the view earlier cuts it short.
constexpr int kInitialLoadDelayMs = 500;
constexpr int kPushSelectionDelayMs = 250;

} // namespace

// Library changes arrive on the library's notification thread. There the observer works out what the change did to
// the rows' fetch results (the library keeps the answers with the change); then the sidebar applies it on the main
// thread while that thread waits.
class MainSidebarViewController::ChangeObserver : public PHPhotoLibraryChangeObserver {
public:
    explicit ChangeObserver(MainSidebarViewController* controller) : m_controller(controller) { }
    void photoLibraryDidChange(const PHChange& change) override
    {
        std::vector<PHFetchResult<PHCollection>> results;
        {
            // The list is copied so that the lock is free before the wait below. The main thread
            // takes the same lock in setFetchResults while applying the change, and holding it
            // here would deadlock the two.
            std::lock_guard lock(m_mutex);
            results = m_fetchResults;
        }
        for (const auto& result : results)
            change.changeDetails(result);
        // Capturing the change by reference works because this call returns only after the block
        // has run.
        Dispatch::runOnMainSync([this, &change] {
            if (!m_controller)
                return;
            m_controller->photoLibraryDidChange(change);
            // Counted after the change has been applied, also when there were no rows to refresh.
            ++m_controller->m_libraryChangeCount;
        });
    }
    // Called on the main thread whenever the rows' results change, so the next notification is
    // worked out against current ones.
    void setFetchResults(std::vector<PHFetchResult<PHCollection>> results)
    {
        std::lock_guard lock(m_mutex);
        m_fetchResults = std::move(results);
    }
    // Called on the main thread; a notification still waiting for that thread then finds no
    // controller and does nothing.
    void detach() { m_controller = nullptr; }

private:
    QPointer<MainSidebarViewController> m_controller; // read on the main thread only
    std::mutex m_mutex;
    std::vector<PHFetchResult<PHCollection>> m_fetchResults;
};

MainSidebarViewController::MainSidebarViewController(QObject* parent)
    : ViewController(parent), m_model(new MainSidebarModel(this))
{
    // Asked for at each use, since the window that owns the undo manager is known only once the
    // view is inside it.
    m_model->setUndoManagerProvider([this] { return undoManager(); });
    connect(m_model, &MainSidebarModel::titleEdited, this, &MainSidebarViewController::endEditing);
    addActionHandler("rename:", [this](QObject*) { rename(); });
    addActionHandler("openPrivacyPreferences:", [this](QObject*) { openPrivacyPreferences(); });
}

MainSidebarViewController::~MainSidebarViewController()
{
    if (m_scheduledInitialLoad)
        m_scheduledInitialLoad->cancel();
    if (m_scheduledPush)
        m_scheduledPush->cancel();
    // Detached before it is unregistered, so a notification already under way cannot reach the
    // controller being destroyed.
    if (m_changeObserver) {
        m_changeObserver->detach();
        if (const PHPhotoLibraryPtr library = PhotoLibraryManager::photoLibrary())
            library->unregisterChangeObserver(m_changeObserver.get());
    }
}

// The owner and the setter are both needed before a selection is pushed. The getter may be empty
// for a push, in which case nothing counts as shown and the collection is handed over.
void MainSidebarViewController::setWindowController(QObject* owner, std::function<CollectionPtr()> collection,
                                                     std::function<void(const CollectionPtr&)> setCollection)
{
    m_windowController = owner;
    m_windowCollection = std::move(collection);
    m_setWindowCollection = std::move(setCollection);
}

MainSidebarOutlineView* MainSidebarViewController::outlineView() const
{
    return m_outlineView;
}

const std::optional<MainSidebarItemList>& MainSidebarViewController::topLevelItems() const
{
    return m_model->topLevelItems();
}

// Null until the view is loaded and sits in a MainWindow.
UndoManager* MainSidebarViewController::undoManager() const
{
    const MainWindow* window = m_outlineView ? MainWindow::of(m_outlineView) : nullptr;
    return window ? window->undoManager() : nullptr;
}

bool MainSidebarViewController::validateMenuItem(QAction*)
{
    return true;
}

QWidget* MainSidebarViewController::loadView()
{
    m_outlineView = new MainSidebarOutlineView;
    m_outlineView->setModel(m_model);
    m_outlineView->setMenuProvider([this](const QPoint& position) { return menuForEvent(position); });
    m_keyPhotos = new MainSidebarKeyPhotos(m_outlineView, m_model);
    if (auto* delegate = qobject_cast<MainSidebarRowDelegate*>(m_outlineView->itemDelegate())) {
        // The delegate can outlive the key photos, so the callback holds a guarded pointer and
        // answers with a null pixmap afterwards, which paints the default symbol.
        QPointer<MainSidebarKeyPhotos> keyPhotos = m_keyPhotos;
        delegate->setKeyPhotoSource([keyPhotos](const QModelIndex& index, const QSize& size) {
            return keyPhotos ? keyPhotos->keyPhoto(index, size) : QPixmap();
        });
    }
    return m_outlineView;
}

void MainSidebarViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    // Connected here and not earlier because setModel in loadView gives the view a new selection
    // model.
    connect(m_outlineView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainSidebarViewController::outlineViewSelectionDidChange);
    connect(m_outlineView, &QTreeView::expanded, this, &MainSidebarViewController::saveExpandedItems);
    connect(m_outlineView, &QTreeView::collapsed, this, &MainSidebarViewController::saveExpandedItems);
    makeMenus();
    m_outlineView->installEventFilter(this);
    QPointer<MainSidebarViewController> self(this);
    // The guarded pointer covers a controller destroyed before the delay is over.
    m_scheduledInitialLoad = Dispatch::runAfter(kInitialLoadDelayMs, [self] {
        if (self)
            self->scheduledInitialLoad();
    });
}

bool MainSidebarViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The view's show event stands in for a call to viewWillAppear; the event itself is passed on.
    if (watched == m_outlineView && event->type() == QEvent::Show)
        viewWillAppear();
    return ViewController::eventFilter(watched, event);
}

void MainSidebarViewController::viewWillAppear()
{
    if (m_scheduledInitialLoad)
        m_scheduledInitialLoad->cancel();
    // Showing the sidebar again keeps the rows it already has.
    if (!topLevelItems())
        scheduledInitialLoad();
}

void MainSidebarViewController::scheduledInitialLoad()
{
    QPointer<MainSidebarViewController> self(this);
    PHPhotoLibrary::requestAuthorization(PHAccessLevel::ReadWrite, [self](PHAuthorizationStatus status) {
        // The answer may arrive on another thread, so the controller is looked at only after the
        // hop to the main thread. A status other than Authorized leads to the placeholder.
        Dispatch::runOnMain([self, status] {
            if (!self)
                return;
            if (status == PHAuthorizationStatus::Authorized)
                self->buildAndShow();
            else
                self->showPlaceholder();
        });
    });
}

void MainSidebarViewController::registerChangeObserver()
{
    const PHPhotoLibraryPtr library = PhotoLibraryManager::photoLibrary();
    if (!library)
        return;
    // One observer is kept and registered again when the rows are rebuilt.
    if (!m_changeObserver)
        m_changeObserver = std::make_shared<ChangeObserver>(this);
    library->registerChangeObserver(m_changeObserver);
}

void MainSidebarViewController::buildAndShow()
{
    // Makes sure the view is loaded, since the steps below use the outline.
    view();
    // Registered before the rows are read, so that a change committed after the read is heard.
    registerChangeObserver();
    MainSidebarItemList items = MainSidebarTree::buildTopLevelItems();
    m_model->setTopLevelItems(std::move(items));
    m_outlineView->setRootIsDecorated(true);
    // Needs the new rows in the model, as it walks them to gather what the observer watches.
    collectFetchResults();
    // Comes before the groups are expanded: each expansion below saves the expanded rows, which
    // would overwrite the stored list before it was read.
    restoreExpandedItems();
    for (int row = 0; row < m_model->rowCount(); ++row)
        m_outlineView->expand(m_model->index(row, 0));
    // Comes last because it looks only at rows that are visible, which depends on the expansion.
    restoreSelection();
}

// Selects the stored row, or the first fetched row when no path is stored or the path leads
// nowhere. On a fresh tree that is Library, as the Photos group above it is passed over. A stored
// row inside a collapsed folder is not reached by indexBelow, and then nothing is selected.
void MainSidebarViewController::restoreSelection()
{
    MainSidebarItem* wanted = nullptr;
    if (const auto path = MorvaneDefaults::standard().selectedCollectionIdentifiers())
        wanted = asFetchedItem(MainSidebarTree::itemForPath(*topLevelItems(), *path));
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = m_outlineView->indexBelow(index)) {
        MainSidebarItem* item = m_model->itemForIndex(index);
        if (!asFetchedItem(item))
            continue;
        if (!wanted || item->isEqualItem(*wanted)) {
            // The selection signal then pushes the collection to the window and stores its path.
            selectItemAlone(item);
            return;
        }
    }
}

MainSidebarItem* MainSidebarViewController::selectedItem() const
{
    if (!m_outlineView)
        return nullptr;
    const QModelIndexList selected = m_outlineView->selectionModel()->selectedRows();
    // Null for an empty selection as well as for one of several rows.
    return selected.size() == 1 ? m_model->itemForIndex(selected.first()) : nullptr;
}

void MainSidebarViewController::selectItemAlone(MainSidebarItem* item)
{
    const QModelIndex index = m_model->indexForItem(item);
    // An item the model does not know leaves the selection alone.
    if (!index.isValid())
        return;
    // Sets the current index too, which the outline's drag starts from.
    m_outlineView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

void MainSidebarViewController::outlineViewSelectionDidChange()
{
    if (m_suspendSelectionPush)
        return;
    // A fresh selection replaces a push still waiting from a library change.
    m_pendingSelection = nullptr;
    MainSidebarItem* item = selectedItem();
    const PHCollectionPtr value = asFetchedItem(item) ? item->value() : nullptr;
    // A row whose value is not an asset collection counts as no collection: the window is given
    // null and the stored path is removed.
    const CollectionPtr collection = value ? value->asAssetCollection() : nullptr;
    const bool hasWindow = m_windowController && m_setWindowCollection;
    if (!collection) {
        if (hasWindow)
            m_setWindowCollection(nullptr);
        MorvaneDefaults::standard().setSelectedCollectionIdentifiers(std::nullopt);
        return;
    }
    pushSelectedCollection(item);
    MorvaneDefaults::standard().setSelectedCollectionIdentifiers(MainSidebarTree::itemPath(item));
}

// The immediate push, used for a selection and after a library change. Any delayed push is dropped
// first, even if the collection then needs no handing over.
void MainSidebarViewController::pushSelectedCollection(MainSidebarItem* item)
{
    m_pendingSelection = nullptr;
    const CollectionPtr collection = item->value() ? item->value()->asAssetCollection() : nullptr;
    if (!collection || !m_windowController || !m_setWindowCollection)
        return;
    const CollectionPtr shown = m_windowCollection ? m_windowCollection() : nullptr;
    // An equal album is handed over again only when its order changed.
    if (!shown || !shown->isEqual(*collection) || shown->customSortKey() != collection->customSortKey()
        || shown->customSortAscending() != collection->customSortAscending())
        m_setWindowCollection(collection);
}

// The delayed push. It compares the collection alone, not its sort order, and leaves the window
// untouched when it already shows an equal one.
void MainSidebarViewController::pushSelection()
{
    if (!m_pendingSelection)
        return;
    // Cleared as it is taken, so when several calls were scheduled the first one uses it and the
    // later ones return at the test above.
    const CollectionPtr pending = std::exchange(m_pendingSelection, nullptr);
    if (!m_windowController || !m_setWindowCollection)
        return;
    const CollectionPtr shown = m_windowCollection ? m_windowCollection() : nullptr;
    if (shown && shown->isEqual(*pending))
        return;
    m_setWindowCollection(pending);
}

// Walks the fetched rows breadth-first. With loadedChildrenOnly false it also reads children not
// loaded before, which may create rows; with true it stays with what exists. A plain group is
// skipped with everything below it. The queue holds bare pointers, so visit may replace the
// children of its own item but must not remove rows already queued.
void MainSidebarViewController::forEachFetchedItem(bool loadedChildrenOnly,
                                                   const std::function<void(MainSidebarFetchedSidebarItem*)>& visit)
{
    if (!topLevelItems())
        return;
    std::deque<MainSidebarItem*> queue;
    for (const MainSidebarItemPtr& item : *topLevelItems())
        queue.push_back(item.get());
    while (!queue.empty()) {
        auto* item = asFetchedItem(queue.front());
        queue.pop_front();
        if (!item)
            continue;
        // Visited before its children are taken, so a refresh here decides which children follow.
        visit(item);
        if (loadedChildrenOnly && !item->childrenAreLoaded())
            continue;
        for (const MainSidebarItemPtr& child : *item->children())
            queue.push_back(child.get());
    }
}

void MainSidebarViewController::photoLibraryDidChange(const PHChange& change)
{
    Q_ASSERT(Dispatch::isMainThread());
    if (!topLevelItems())
        return;
    // Each row's result is checked separately; a result without details did not change, and its
    // row keeps its children.
    forEachFetchedItem(false, [&](MainSidebarFetchedSidebarItem* item) {
        if (item->fetchResult().isNull())
            return;
        if (const auto details = change.changeDetails(item->fetchResult())) {
            // An album that changed may have another key photo now.
            for (const PHCollectionPtr& changed : details->changedObjects()) {
                if (m_keyPhotos && changed)
                    m_keyPhotos->forget(changed->localIdentifier());
            }
            refreshItem(item, details->fetchResultAfterChanges());
        }
    });
    // Hands the replaced results to the observer, so the next change is compared with them and not
    // with outdated ones.
    collectFetchResults();
}

void MainSidebarViewController::collectFetchResults()
{
    if (!m_changeObserver || !topLevelItems())
        return;
    std::vector<PHFetchResult<PHCollection>> results;
    // Loaded children only, so gathering the results does not itself set off fetches.
    forEachFetchedItem(true, [&](MainSidebarFetchedSidebarItem* item) {
        if (!item->fetchResult().isNull())
            results.push_back(item->fetchResult());
    });
    m_changeObserver->setFetchResults(std::move(results));
}

// The new result is set before the children are asked for, so that they can follow from it.
// Replacing rows can move or drop the view's selection; with the flag up, that passing state
// reaches neither the window nor the stored path. The flag is down again before the shown
// collection is reselected, since that step has to push.
void MainSidebarViewController::refreshItem(MainSidebarFetchedSidebarItem* item, const PHFetchResult<PHCollection>& result)
{
    item->setFetchResult(result);
    MainSidebarItemList children = item->refreshedChildren();
    m_suspendSelectionPush = true;
    m_model->replaceChildren(item, std::move(children));
    m_suspendSelectionPush = false;
    reselectShownCollection(result);
}

// Brings the selection back to the collection the window shows, in three attempts: keep the
// selected row if it shows it, else select a visible row that does, else clear the selection.
void MainSidebarViewController::reselectShownCollection(const PHFetchResult<PHCollection>& result)
{
    if (!m_windowController || !m_windowCollection)
        return;
    const CollectionPtr shown = m_windowCollection();
    if (!shown)
        return;
    if (result.contains(*shown)) {
        // Kept as a fallback. The first two outcomes below clear it again, by pushing directly or
        // through the selection signal. It survives to the delayed push only when no visible row
        // shows the collection.
        m_pendingSelection = shown;
        QPointer<MainSidebarViewController> self(this);
        m_scheduledPush = Dispatch::runAfter(kPushSelectionDelayMs, [self] {
            if (self)
                self->pushSelection();
        });
    }
    // A collection has one row, so the selected row, when it shows the collection, is the row looked for.
    MainSidebarItem* selected = selectedItem();
    if (asFetchedItem(selected) && selected->value() && selected->value()->isEqual(*shown)) {
        // Selecting it again would change nothing the view reports: push it directly (its path is unchanged).
        pushSelectedCollection(selected);
        return;
    }
    // indexBelow steps through visible rows only, so a row in a collapsed folder is not found
    // here.
    for (QModelIndex index = m_model->index(0, 0); index.isValid(); index = m_outlineView->indexBelow(index)) {
        MainSidebarItem* item = m_model->itemForIndex(index);
        if (asFetchedItem(item) && item->value() && item->value()->isEqual(*shown)) {
            selectItemAlone(item);
            return;
        }
    }
    // Its row is hidden (inside a collapsed folder): no row is selected, not the one the change put in its place,
    // and the viewer keeps showing the collection.
    m_suspendSelectionPush = true;
    // The signal this sends would otherwise give the window null and remove the stored path.
    m_outlineView->selectionModel()->clear();
    m_suspendSelectionPush = false;
}

void MainSidebarViewController::restoreExpandedItems()
{
    const auto stored = UserDefaults::standard().arrayForKey(MainSidebarStrings::expandedItemsKey());
    if (!stored)
        return;
    // Each expand below emits the signal that saves the expanded rows; the flag holds that back
    // until the whole list has been applied.
    m_restoringExpansion = true;
    for (const QVariant& entry : *stored) {
        // Accepts both list types, since saveExpandedItems stores string lists and a plain variant
        // list may come back. Entries of another type are skipped and the rest still apply.
        if (entry.userType() != QMetaType::QVariantList && entry.userType() != QMetaType::QStringList)
            continue;
        QStringList path;
        bool valid = true;
        for (const QVariant& element : entry.toList()) {
            // One element that is not a string rejects the whole path, as a shortened path would
            // name another row.
            valid = valid && element.userType() == QMetaType::QString;
            path.append(element.toString());
        }
        if (!valid)
            continue;
        // Paths of rows that no longer exist are passed over, and they are gone from the list at
        // the next save.
        if (MainSidebarItem* item = MainSidebarTree::itemForPath(*topLevelItems(), path))
            m_outlineView->expand(m_model->indexForItem(item));
    }
    m_restoringExpansion = false;
}

// Rewrites the whole list on each expansion or collapse, parents before their children. Expanded
// rows without a path, such as the Photos group, are not stored; buildAndShow expands the
// top-level rows anyway.
void MainSidebarViewController::saveExpandedItems()
{
    if (m_restoringExpansion || !topLevelItems() || !m_outlineView)
        return;
    QVariantList paths;
    std::deque<MainSidebarItem*> queue;
    for (const MainSidebarItemPtr& item : *topLevelItems())
        queue.push_back(item.get());
    while (!queue.empty()) {
        MainSidebarItem* item = queue.front();
        queue.pop_front();
        // Rows inside a collapsed folder keep their own expansion, as the view does.
        if (m_outlineView->isExpanded(m_model->indexForItem(item))) {
            if (const auto path = MainSidebarTree::itemPath(item))
                paths.append(QVariant(*path));
        }
        // Rows whose children were never read have no expanded rows below them.
        auto* fetched = asFetchedItem(item);
        if (fetched && !fetched->childrenAreLoaded())
            continue;
        for (const MainSidebarItemPtr& child : *item->children())
            queue.push_back(child.get());
    }
    // With nothing expanded an empty list is stored, which replaces the earlier one.
    UserDefaults::standard().setObject(paths, MainSidebarStrings::expandedItemsKey());
}
