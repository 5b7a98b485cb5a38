/*
 * Runs the photo list: it ties the table, its item model and the thumbnails to the shown
 * collection, and holds that collection just while the list is on screen. Show and Hide events of
 * the view lead to appeared() and disappeared(), which attach and detach it. Selection travels
 * both ways between table and collection, each direction writing only on a difference so that the
 * two do not chase each other. updateVisibleRows() is the one place that decides which photos are
 * watched for keyword changes and which thumbnails are wanted. m_suspendSelectionPush blocks the
 * way from table to collection while rows change.
 */
#include "itemviews/list/PhotoListViewController.h"

#include "itemviews/ActionMenuController.h"
#include "itemviews/AssetCollectionItemModel.h"
#include "ui/images/PhotoImageLoader.h"
#include "itemviews/list/PhotoListDrop.h"
#include "itemviews/list/PhotoListItemDelegate.h"
#include "itemviews/list/PhotoListTableView.h"
#include "itemviews/list/PhotoListThumbnails.h"

#include "library/CollectionAssetCollection.h"
#include "library/PHCollectionPersistentIdentifier.h"
#include "library/PhotoLibraryManager.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UndoManager.h"
#include "ui/window/MainWindow.h"

#include <QEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using Model = AssetCollectionItemModel;

// Keyword changes found by scanning look this far above and below the rows on screen.
constexpr int kScanMargin = 30;
// About a screenful of rows is on screen at once: the model reads rows in blocks of this many.
constexpr int kBlockRows = 16;

} // namespace

PhotoListViewController::PhotoListViewController(QObject* parent)
    : MasterViewController(parent),
      m_model(new AssetCollectionItemModel(this, kBlockRows)),
      m_thumbnails(new PhotoListThumbnails(PhotoImageLoader::sharedImageManager(), this))
{
    setObjectName(QStringLiteral("PhotoListViewController"));
    m_visibleRowsTimer.setSingleShot(true);
    // Zero interval and single shot: several schedule calls within one turn of the event loop end
    // in one update.
    m_visibleRowsTimer.setInterval(0);
    connect(&m_visibleRowsTimer, &QTimer::timeout, this, &PhotoListViewController::updateVisibleRows);
    // This handler lowers the flag that the three connections below raise, once the collection's
    // change is complete.
    connect(m_model, &Model::collectionChanged, this, &PhotoListViewController::collectionContentChanged);
    // While the rows themselves change, the table's interim selections are not the user's.
    auto suspend = [this] { m_suspendSelectionPush = true; };
    connect(m_model, &Model::rowsAboutToBeInserted, this, suspend);
    connect(m_model, &Model::rowsAboutToBeRemoved, this, suspend);
    connect(m_model, &Model::modelAboutToBeReset, this, suspend);
    connect(m_thumbnails, &PhotoListThumbnails::thumbnailArrived, this, [this](const QString& identifier) {
        // The row comes from the last updateVisibleRows(); a photo that is not recorded there has
        // no cell to repaint.
        const auto found = m_observed.constFind(identifier);
        if (m_tableView && found != m_observed.constEnd())
            m_tableView->viewport()->update(m_tableView->visualRect(m_model->index(found->row, Model::PhotoColumn)));
    });
}

PhotoListViewController::~PhotoListViewController()
{
    // Observers are registered with `this`, so they must go before the object does. The table is
    // disconnected here because QObject's own clean-up comes only after this class's members are
    // gone, and a late signal would reach them.
    m_visibleRowsTimer.stop();
    stopObservingAll();
    if (m_tableView)
        disconnect(m_tableView, nullptr, this, nullptr);
}

PhotoListTableView* PhotoListViewController::tableView()
{
    // m_tableView gets its value in loadView(), so the view is asked for first.
    view();
    return m_tableView;
}

QWidget* PhotoListViewController::loadView()
{
    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("PhotoListView"));
    auto* box = new QVBoxLayout(container);
    box->setContentsMargins(0, 0, 0, 0);
    m_tableView = new PhotoListTableView(container);
    box->addWidget(m_tableView);
    return container;
}

void PhotoListViewController::viewDidLoad()
{
    MasterViewController::viewDidLoad();
    PhotoListTableView* table = m_tableView;
    table->setItemModel(m_model);
    table->itemDelegate()->setThumbnails(m_thumbnails);
    table->setReorderTest([this] { return canReorder(); });
    table->setHotKeyTest([this](const QKeyEvent& event) { return isKeywordHotKey(event); });
    // A Qt item view gets a new selection model along with its model, so this connection has to
    // come after setItemModel().
    connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &PhotoListViewController::pushTableSelectionToAssetCollection);
    connect(table, &PhotoListTableView::visibleRowsMayHaveChanged, this, &PhotoListViewController::updateVisibleRows);
    connect(table, &PhotoListTableView::showSingleRequested, this, [this](int row) { showSingle(row); });
    connect(table, &PhotoListTableView::removeAssetsRequested, this, [this] { removeAssets(m_tableView); });
    connect(table, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        doubleClickPhoto(index.isValid() ? std::optional<int>(index.row()) : std::nullopt);
    });
    // The shared photo menu without the share item; its commands ask actionSelection() for the photos.
    QMenu* actionMenu = ActionMenuController::shared().makeActionMenu(false, table);
    actionMenu->setObjectName(QStringLiteral("PhotoListActionMenu"));
    connect(table, &PhotoListTableView::contextMenuRequested, this, [this, actionMenu](const QPoint& at) {
        // Set before the menu opens, because actionSelection() heeds the clicked row only while
        // this is true.
        m_menuOpen = true;
        actionMenu->popup(at);
    });
    // A chosen item runs after the menu hid, so the clicked row is let go one turn later.
    connect(actionMenu, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, [this] {
            m_menuOpen = false;
            if (m_tableView)
                m_tableView->forgetClickedRow();
        });
    });
    PhotoListItemDelegate* delegate = table->itemDelegate();
    connect(delegate, &PhotoListItemDelegate::favoriteClicked, this, &PhotoListViewController::toggleFavorite);
    connect(delegate, &PhotoListItemDelegate::ratingClicked, this,
            [this](int row, int rating) { setStarRating(m_model->asset(row), rating); });
    connect(table, &PhotoListTableView::reorderRequested, this, &PhotoListViewController::reorder);
    // The filter sees only later Show events, so a list that is on screen by now is attached right
    // here.
    view()->installEventFilter(this);
    if (isShown())
        attachAssetCollection();
}

void PhotoListViewController::assetCollectionDidChange()
{
    // Off screen the list holds no collection; it takes the new one when it appears.
    if (!isShown()) {
        detachAssetCollection();
        return;
    }
    attachAssetCollection();
    pushSelectionToTable();
}

// Takes the current collection into the model, also when another one was attached before. Watched
// photos and thumbnails are dropped first, since their recorded rows belong to the old content.
void PhotoListViewController::attachAssetCollection()
{
    if (!isViewLoaded() || !m_tableView)
        return;
    AssetCollection* collection = assetCollection().get();
    followSelection(collection);
    stopObservingAll();
    m_thumbnails->clear();
    m_model->setAssetCollection(collection);
    // A model reset during setAssetCollection() raises this flag; left up, it would keep the
    // user's selections from reaching the collection.
    m_suspendSelectionPush = false;
    setAttached(true);
    m_tableView->itemDelegate()->setAcceptsAssetAttributes(acceptsAssetAttributes());
    m_tableView->viewport()->update();
    restoreScrollPosition();
    scheduleVisibleRowsUpdate();
}

// A second call does nothing, so both disappeared() and a collection change off screen may call
// it.
void PhotoListViewController::detachAssetCollection()
{
    if (!isAttached())
        return;
    followSelection(nullptr);
    stopObservingAll();
    m_thumbnails->clear();
    m_model->setAssetCollection(nullptr);
    m_suspendSelectionPush = false;
    setAttached(false);
}

// Picks the scroll position in this order: the remembered one, then the first selected row, then
// the top or bottom. The key is copied into the closure and the table tested again inside it, so
// the closure does not depend on when restoreScrolling() runs it.
void PhotoListViewController::restoreScrollPosition()
{
    if (!m_tableView)
        return;
    const std::optional<QString> key = collectionKey();
    auto scroll = [this, key] {
        if (!m_tableView)
            return;
        if (const std::optional<QPointF> remembered = rememberedScrollPosition(key)) {
            m_tableView->horizontalScrollBar()->setValue(int(remembered->x()));
            m_tableView->verticalScrollBar()->setValue(int(remembered->y()));
            return;
        }
        const std::set<int> rows = m_tableView->selectedRows();
        if (rows.empty()) {
            // The whole library and the recent photos have their newest photos at the bottom.
            if (key && (*key == QLatin1String("Library") || *key == QLatin1String("Recents")))
                m_tableView->scrollToBottom();
            else
                m_tableView->scrollToTop();
            return;
        }
        // Only the first selected row counts. With rows 10 to 25 visible, a selection starting at
        // 12 moves nothing, while one starting at 40 brings row 40 to the top.
        const std::optional<std::pair<int, int>> shown = m_tableView->visibleRows();
        const int first = *rows.begin();
        if (!shown || first < shown->first || first > shown->second)
            m_tableView->scrollTo(m_model->index(first, 0), QAbstractItemView::PositionAtTop);
    };
    restoreScrolling(scroll);
}

QWidget* PhotoListViewController::contentWidget() const
{
    return m_tableView;
}

QPointF PhotoListViewController::currentScrollPosition() const
{
    if (!m_tableView)
        return {};
    return QPointF(m_tableView->horizontalScrollBar()->value(), m_tableView->verticalScrollBar()->value());
}

// Scrolls only if no selected row is completely visible, so a list that already shows part of the
// selection stays put.
void PhotoListViewController::scrollToSelectedRow()
{
    if (!m_tableView)
        return;
    const std::set<int> rows = m_tableView->selectedRows();
    if (rows.empty())
        return;
    const QRect visible = m_tableView->viewport()->rect();
    for (int row : rows) {
        const QRect rect = m_tableView->visualRect(m_model->index(row, 0));
        // Both edges must be inside: in a viewport 400 pixels high (0 to 399), a row from 390 to
        // 419 does not count.
        if (visible.top() <= rect.top() && rect.bottom() <= visible.bottom())
            return;
    }
    m_tableView->scrollTo(m_model->index(*rows.begin(), 0));
}

// Makes the table show the collection's selection; no collection or no selection clears it. While
// the model is not current, its row numbers may not match the collection's indexes, so nothing is
// pushed.
void PhotoListViewController::pushSelectionToTable()
{
    if (!m_tableView || !m_model->isCurrent())
        return;
    const AssetCollectionPtr collection = assetCollection();
    const std::optional<IndexSet> wanted = collection ? collection->selectionIndexes() : std::nullopt;
    const std::set<int> shown = m_tableView->selectedRows();
    if (wanted && wanted->toStdSet() == shown)
        return;
    m_tableView->selectRows(wanted ? wanted->toStdSet() : std::set<int>());
}

// The way back, run on each selection change in the table. After pushSelectionToTable() it finds
// equal sets and stops, which ends the round trip.
void PhotoListViewController::pushTableSelectionToAssetCollection()
{
    const AssetCollectionPtr collection = assetCollection();
    if (m_suspendSelectionPush || !collection || !m_tableView || !m_model->isCurrent())
        return;
    const IndexSet shown = IndexSet(m_tableView->selectedRows());
    const std::optional<IndexSet>& selection = collection->selectionIndexes();
    // A collection without a selection differs even from an empty table, so it then receives an
    // empty set.
    if (!selection || *selection != shown)
        collection->setSelectionIndexes(shown);
}

void PhotoListViewController::pushSelectedAssetsToViewer()
{
    const AssetCollectionPtr collection = assetCollection();
    if (!collection || !isViewLoaded() || !view()->isVisible())
        return;
    tellSelectedAssets(collection->selection(), true); // positions: no photo object is made for the viewer
}

void PhotoListViewController::collectionSelectionChanged()
{
    pushSelectedAssetsToViewer();
    pushSelectionToTable();
}

void PhotoListViewController::collectionContentChanged(bool)
{
    // Lowered first, as pushTableSelectionToAssetCollection() returns early while it is up. The
    // collection's selection goes to the table before the table's is read back, so the collection
    // wins over interim selections.
    m_suspendSelectionPush = false;
    pushSelectionToTable();
    pushTableSelectionToAssetCollection();
    pushSelectedAssetsToViewer();
    scheduleVisibleRowsUpdate();
}

void PhotoListViewController::scheduleVisibleRowsUpdate()
{
    m_visibleRowsTimer.start();
}

void PhotoListViewController::updateVisibleRows()
{
    // The table's signal also calls this directly; a pending timer run would only repeat the work.
    m_visibleRowsTimer.stop();
    if (!m_tableView || !isAttached() || !m_tableView->isVisible()) {
        // Off screen no row is shown, so no photo is watched.
        stopObservingAll();
        m_thumbnails->clear();
        return;
    }
    // Rows that are being replaced show nothing new to watch; the change that follows brings the set up to date.
    if (!m_model->isCurrent())
        return;
    QHash<QString, Observed> wanted;
    std::vector<PHAssetPtr> photos;
    if (const std::optional<std::pair<int, int>> rows = m_tableView->visibleRows()) {
        // The model gets the whole range before the loop asks for single rows. Both ends are
        // included: rows 10 to 25 are 16 photos.
        m_model->prefetch(rows->first, rows->second);
        photos.reserve(size_t(rows->second - rows->first + 1));
        for (int row = rows->first; row <= rows->second; ++row) {
            PHAssetPtr photo = m_model->asset(row);
            if (!photo)
                continue;
            // For a photo in two visible rows the later row replaces the earlier one here, while
            // `photos` keeps both.
            wanted.insert(photo->localIdentifier(), {photo, row});
            photos.push_back(std::move(photo));
        }
    }
    for (auto it = m_observed.begin(); it != m_observed.end();) {
        const auto now = wanted.constFind(it.key());
        if (now == wanted.constEnd()) {
            removeKeywordObserver(*it->asset, this);
            it = m_observed.erase(it);
            continue;
        }
        // Only the row is renewed. The asset stays the object the observer was added with, and
        // that same object is passed when the observer is removed.
        it->row = now->row;
        ++it;
    }
    // The rows that came into view are watched together: one keyword read for all of them.
    std::vector<PHAssetPtr> entering;
    for (auto it = wanted.constBegin(); it != wanted.constEnd(); ++it) {
        if (m_observed.contains(it.key()))
            continue;
        entering.push_back(it->asset);
        m_observed.insert(it.key(), *it);
    }
    addKeywordObserver(entering, this);
    // Row 0 stands for the height of all rows; an empty table has none, so the delegate's constant
    // steps in.
    const QRect cell = PhotoListItemDelegate::thumbnailRect(
        QRect(0, 0, m_tableView->columnWidth(Model::PhotoColumn), m_tableView->rowHeight(0) > 0 ? m_tableView->rowHeight(0) : PhotoListItemDelegate::kRowHeight));
    const double ratio = m_tableView->devicePixelRatioF() > 0 ? m_tableView->devicePixelRatioF() : 2;
    // The size goes first, so that the requests updateVisible() starts already use it. A cell of
    // 48 by 48 at ratio 2 asks for 96 by 96 pixels.
    m_thumbnails->setTargetSize(cell.size() * ratio, PhotoListItemDelegate::kThumbnailCornerRadius * ratio);
    m_thumbnails->updateVisible(photos);
}

void PhotoListViewController::stopObservingAll()
{
    for (const Observed& observed : std::as_const(m_observed))
        removeKeywordObserver(*observed.asset, this);
    m_observed.clear();
}

std::set<int> PhotoListViewController::observedRows() const
{
    std::set<int> rows;
    for (const Observed& observed : m_observed)
        rows.insert(observed.row);
    return rows;
}

QStringList PhotoListViewController::observedIdentifiers() const
{
    return m_observed.keys();
}

// Reloads the rows showing the photo. The recorded row is tried first, but used only if the model
// still has the same photo there, because rows can move before the next updateVisibleRows().
void PhotoListViewController::assetKeywordsDidChange(const PHAssetPtr& asset, const PHFetchResultChangeDetails<PHKeyword>&)
{
    if (!asset || !m_tableView || !m_tableView->isVisible())
        return;
    const QString identifier = asset->localIdentifier();
    const auto found = m_observed.constFind(identifier);
    if (found != m_observed.constEnd()) {
        const PHAssetPtr shown = m_model->asset(found->row);
        if (shown && shown->localIdentifier() == identifier) {
            m_model->reloadRows({found->row});
            return;
        }
    }
    // The row moved since it was recorded: the rows on screen and a little around them are looked through.
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    const int height = m_tableView->viewport()->height();
    // The margin is in pixels: for a viewport 400 high, the rows at y -30 and y 429 are looked up.
    // rowAt() gives -1 where there is no row, so a list at its top starts from the row at y 0, and
    // one ending above y 429 goes to its last row.
    int first = m_tableView->rowAt(-kScanMargin);
    int last = m_tableView->rowAt(height - 1 + kScanMargin);
    first = first < 0 ? std::max(m_tableView->rowAt(0), 0) : first;
    last = last < 0 ? count - 1 : last;
    // All matches are gathered, since one photo may stand in several rows.
    std::vector<int> rows;
    for (int row = first; row <= last; ++row)
        if (const PHAssetPtr shown = m_model->asset(row); shown && shown->localIdentifier() == identifier)
            rows.push_back(row);
    m_model->reloadRows(rows);
}

// Gives a photo only for a context menu opened outside the selection. With rows 3 and 4 selected,
// a menu on row 7 yields that row's photo alone, and a menu on row 4 yields nothing.
std::optional<AssetList> PhotoListViewController::actionSelection() const
{
    if (!m_tableView || !m_menuOpen)
        return std::nullopt;
    const std::optional<int> row = m_tableView->clickedRow();
    if (!row || m_tableView->selectedRows().count(*row))
        return std::nullopt;
    const PHAssetPtr photo = m_model->asset(*row);
    if (!photo)
        return std::nullopt;
    return AssetList{photo};
}

void PhotoListViewController::toggleFavorite(int row)
{
    // The new state is the opposite of what the model holds for the row at this moment.
    setFavorite(m_model->asset(row), !m_model->index(row, 0).data(Model::FavoriteRole).toBool());
}

void PhotoListViewController::reorder(const std::set<int>& rows, int dropRow)
{
    const AssetCollectionPtr shown = assetCollection();
    const PHAssetCollectionPtr album = shownAlbum();
    if (rows.empty() || !album || shown->fetchResult().isNull() || !canReorder()
        || !m_model->isCurrent())
        return;
    // The dragged rows become the selection; the collection carries it over to where the library puts them, so
    // rows destination … destination + count − 1 end up selected.
    m_tableView->selectRows(rows);
    // The collection must hold the dragged rows before the move begins. If the table's signal has
    // already delivered them, this call changes nothing.
    pushTableSelectionToAssetCollection();
    // The answer may come after the controller is gone, hence the guarded pointer; `shown` keeps
    // the collection alive for the comparison.
    QPointer<PhotoListViewController> self(this);
    PhotoLibraryManager::moveAssets(rows, album, shown->fetchResult().allObjects(), dropRow, undoManager(),
                                    [self, shown](bool success, const PHError&) {
                                        // A refused move leaves the list as the collection has it.
                                        if (success || !self || self->assetCollection() != shown || !self->isAttached())
                                            return;
                                        // Hands the model the same collection again, then lowers
                                        // the flag a reset may have raised and restores the
                                        // selection.
                                        self->m_model->setAssetCollection(shown.get());
                                        self->m_suspendSelectionPush = false;
                                        self->pushSelectionToTable();
                                        self->scheduleVisibleRowsUpdate();
                                    });
}


void PhotoListViewController::appeared()
{
    // viewDidLoad() or a collection change may have attached it already.
    if (!isAttached())
        attachAssetCollection();
    // The selection has to reach the table before scrollToSelectedRow(), which reads the table's
    // rows.
    pushSelectionToTable();
    pushSelectedAssetsToViewer();
    scrollToSelectedRow();
    if (m_tableView) {
        QWidget* focus = m_tableView->window()->focusWidget();
        // The first appearance always takes the focus. Later ones take it only from another widget
        // of the window outside the table; if no widget has it, it is left so.
        if (!m_didAppearOnce || (focus && focus != m_tableView && !m_tableView->isAncestorOf(focus)))
            m_tableView->setFocus();
        m_didAppearOnce = true;
    }
    scheduleVisibleRowsUpdate();
}

void PhotoListViewController::disappeared()
{
    // The list left the screen (the viewer shows another presentation, or the window closed).
    saveScrollPosition();
    // Comes after saving, because emptying the model also shrinks the scroll bars' range and the
    // position would be lost.
    detachAssetCollection();
}

bool PhotoListViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Spontaneous events come from the window system, for example when the window is minimised.
    // They are passed over, so the list keeps its collection and scroll position then.
    if (watched == view() && !event->spontaneous()) {
        if (event->type() == QEvent::Show)
            appeared();
        else if (event->type() == QEvent::Hide)
            disappeared();
    }
    return MasterViewController::eventFilter(watched, event);
}
