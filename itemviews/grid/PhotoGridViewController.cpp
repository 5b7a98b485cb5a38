/*
 * Drives a grid of photos, moving selection, zoom and scroll position between the grid view, its
 * layout and model, the asset collection and the viewer. viewDidLoad wires the parts once; after
 * that the view's Show and Hide events lead to appeared, which attaches the collection, and
 * disappeared, which saves the scroll position and then detaches it. Two single-shot timers shape
 * the selection traffic: one delays the grid's push after a drag, the other gathers changes into
 * one report to the viewer. Zoom changes start at the layout or the header, and both paths meet in
 * setGridZoomValue.
 */
#include "itemviews/grid/PhotoGridViewController.h"

#include "itemviews/ActionMenuController.h"
#include "itemviews/AssetCollectionItemModel.h"
#include "itemviews/grid/PhotoGridCellGeometry.h"
#include "itemviews/grid/PhotoGridCollectionView.h"
#include "itemviews/grid/PhotoGridCollectionViewLayout.h"
#include "itemviews/grid/PhotoGridItemDelegate.h"
#include "itemviews/grid/PhotoGridThumbnails.h"
#include "ui/images/PhotoImageLoader.h"

#include "library/CollectionAssetCollection.h"
#include "library/PHCollectionPersistentIdentifier.h"
#include "library/PhotoLibraryManager.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/Dispatch.h"
#include "platform/core/UndoManager.h"
#include "ui/base/MorvaneDefaults.h"
#include "ui/window/MainWindow.h"

#include <QMenu>
#include <QEvent>
#include <QItemSelectionModel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int kDragEndSelectionDelayMs = 200;
// Four steps span the whole range from 0 to 1, so from 0.25 three zoom-ins reach the top.
constexpr double kZoomStep = 0.25;

// Turns Qt's inclusive row ranges into start and length: rows 3 to 5 become the pair (3, 6) and
// then addRange(3, 3). Only rows are read, not columns. A selection lists its ranges in no fixed
// order, so they are sorted and added from the lowest row up.
IndexSet indexSetOf(const QItemSelection& selection)
{
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& range : selection)
        ranges.emplace_back(range.top(), range.bottom() + 1);
    std::sort(ranges.begin(), ranges.end());
    IndexSet set;
    for (const auto& [first, end] : ranges)
        set.addRange(first, end - first);
    return set;
}

// The reverse of indexSetOf, clipped to the rows the model has now. With 10 rows, the range from 8
// up to but not including 15 selects rows 8 and 9, while one starting at 12 gives last = 9 and is
// dropped.
QItemSelection selectionOf(const IndexSet& set, const QAbstractItemModel& model)
{
    QItemSelection selection;
    const int rows = model.rowCount();
    for (const auto& [first, end] : set.ranges()) {
        const int last = std::min(end, rows) - 1;
        if (first <= last)
            selection.append(QItemSelectionRange(model.index(first, 0), model.index(last, 0)));
    }
    return selection;
}

} // namespace

PhotoGridViewController::PhotoGridViewController(QObject* parent)
    : MasterViewController(parent),
      m_layout(new PhotoGridCollectionViewLayout(this)),
      m_model(new AssetCollectionItemModel(this)),
      m_thumbnails(new PhotoGridThumbnails(std::make_shared<PhotoGridImageManagerSource>(PhotoImageLoader::sharedImageManager()), this))
{
    setObjectName(QStringLiteral("PhotoGridViewController"));
    m_layout->setSizeDelta(PhotoGridCellGeometry::kSizeDelta);
    m_delayedPush.setSingleShot(true);
    m_delayedPush.setInterval(kDragEndSelectionDelayMs);
    connect(&m_delayedPush, &QTimer::timeout, this, &PhotoGridViewController::pushGridSelectionToAssetCollection);
    // The viewer hears of the selection once per turn of the event loop: a selection of every photo makes a photo
    // object for each, which should not hold up the grid's own response.
    m_publishTimer.setSingleShot(true);
    m_publishTimer.setInterval(0);
    connect(&m_publishTimer, &QTimer::timeout, this, &PhotoGridViewController::publishSelectedAssetsNow);
    connect(m_model, &AssetCollectionItemModel::collectionChanged, this, &PhotoGridViewController::collectionContentChanged);
    // These selector strings must match the ones validateMenuItem compares, or the menu items lose
    // their enabled state logic.
    addActionHandler("zoomIn:", [this](QObject*) { zoomIn(); });
    addActionHandler("zoomOut:", [this](QObject*) { zoomOut(); });
}

PhotoGridViewController::~PhotoGridViewController()
{
    m_delayedPush.stop();
    // QObject drops connections only at the end of destruction, when this class's members are
    // already gone, so the grid's signals are cut here while they still exist. The pointer is null
    // if the grid was destroyed first.
    if (m_collectionView)
        disconnect(m_collectionView, nullptr, this, nullptr);
}

// Asking for the view first gives loadView its chance to create the grid; until then the member is
// null.
PhotoGridCollectionView* PhotoGridViewController::collectionView()
{
    view();
    return m_collectionView;
}

QWidget* PhotoGridViewController::loadView()
{
    // The container has no parent here and is handed to the caller. The grid is its child and dies
    // with it, which is why this class holds the grid through a QPointer.
    auto* container = new QWidget;
    container->setObjectName(QStringLiteral("PhotoGridView"));
    auto* box = new QVBoxLayout(container);
    box->setContentsMargins(0, 0, 0, 0);
    m_collectionView = new PhotoGridCollectionView(container);
    box->addWidget(m_collectionView);
    return container;
}

void PhotoGridViewController::viewDidLoad()
{
    MasterViewController::viewDidLoad();
    PhotoGridCollectionView* grid = m_collectionView;
    // The model must be set before the selection model is connected below: setModel gives an item
    // view a new selection model, and a connection made earlier would miss it.
    grid->setModel(m_model);
    grid->setGridLayout(m_layout);
    grid->setThumbnails(m_thumbnails);
    grid->setReorderTest([this] { return canReorder(); });
    grid->setHotKeyTest([this](const QKeyEvent& event) { return isKeywordHotKey(event); });
    connect(grid->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // Skips changes that pushSelectionToCollectionView is making itself, which would otherwise
        // be sent straight back to the collection.
        if (!m_pushingToView)
            pushGridSelectionToAssetCollection();
    });
    connect(grid, &PhotoGridCollectionView::showSingleRequested, this, [this](int row) { showSingle(row); });
    // Removing and deleting are the viewer's commands, found along the responder chain from the grid.
    connect(grid, &PhotoGridCollectionView::removeAssetsRequested, this, [this] { removeAssets(m_collectionView); });
    connect(grid, &PhotoGridCollectionView::deletePhotosRequested, this, [this] { deletePhotos(m_collectionView); });
    connect(grid, &PhotoGridCollectionView::photoDoubleClicked, this, [this](int row) {
        // The collection gets the selection first, so whatever the double click opens starts from
        // what the grid shows. A negative row means no photo was hit and is passed on as nullopt.
        pushGridSelectionToAssetCollection();
        doubleClickPhoto(row >= 0 ? std::optional<int>(row) : std::nullopt);
    });
    // The shared photo menu (share item kept), opened once the collection has the grid's selection.
    QMenu* actionMenu = ActionMenuController::shared().makeActionMenu(true, grid);
    connect(grid, &PhotoGridCollectionView::contextMenuRequested, this, [this, actionMenu](const QPoint& at) {
        pushGridSelectionToAssetCollection();
        if (m_publishTimer.isActive())
            publishSelectedAssetsNow();
        actionMenu->popup(at);
    });
    connect(grid, &PhotoGridCollectionView::favoriteClicked, this, &PhotoGridViewController::toggleFavorite);
    connect(grid, &PhotoGridCollectionView::ratingClicked, this,
            [this](int row, int rating) { setStarRating(m_model->asset(row), rating); });
    connect(grid, &PhotoGridCollectionView::reorderRequested, this, &PhotoGridViewController::reorder);
    connect(grid, &PhotoGridCollectionView::dragStarted, this, &PhotoGridViewController::dragStarted);
    connect(grid, &PhotoGridCollectionView::dragEnded, this, &PhotoGridViewController::dragEnded);
    // The filter sees only events that come after this point, so a grid that already counts as
    // shown is attached at the end of this method instead of waiting for a Show event.
    view()->installEventFilter(this);

    // The stored zoom applies to the layout too, so the grid opens as it was left.
    const double stored = MorvaneDefaults::standard().gridZoomValue();
    m_layout->setZoomValue(std::clamp(stored, 0.0, 1.0));
    // Connected only after the stored value is in place; the explicit call below then brings the
    // member, the defaults and the header into line without relying on a signal. A stored 1.4, for
    // example, reaches the layout as 1.0 and is not kept as 1.4.
    connect(m_layout, &PhotoGridCollectionViewLayout::zoomValueChanged, this, &PhotoGridViewController::setGridZoomValue);
    setGridZoomValue(m_layout->zoomValue());
    if (isShown())
        attachAssetCollection();
}

void PhotoGridViewController::setHooks(Hooks hooks)
{
    // Copied out before the hooks are moved to the base. A new hook is told the current zoom at
    // once, so it need not wait for the next change.
    m_showZoomValue = hooks.showZoomValue;
    MasterViewController::setHooks(std::move(hooks));
    if (m_showZoomValue)
        m_showZoomValue(m_gridZoomValue);
}

void PhotoGridViewController::assetCollectionDidChange()
{
    // Off screen the grid holds no collection; it takes the new one when it appears.
    if (!isShown()) {
        detachAssetCollection();
        return;
    }
    attachAssetCollection();
    // Follows the attach because the selection is clipped to the model's rows, which must already
    // be those of the new collection.
    pushSelectionToCollectionView();
}

void PhotoGridViewController::attachAssetCollection()
{
    if (!isViewLoaded() || !m_collectionView)
        return;
    // May be null. The grid still counts as attached then, with an empty model, and titles are
    // shown by default.
    AssetCollection* collection = assetCollection().get();
    followSelection(collection);
    m_model->setAssetCollection(collection);
    setAttached(true);

    PhotoGridItemDelegate* delegate = m_collectionView->gridDelegate();
    delegate->setAcceptsAssetAttributes(acceptsAssetAttributes());
    delegate->setShowsTitles(!collection || collection->canProvideCleanTitles());

    // Another album (or a collection without a key) starts with empty thumbnails.
    const std::optional<QString> key = collectionKey();
    if (!key || !m_imageCachePersistentIdentifier || *key != *m_imageCachePersistentIdentifier)
        m_thumbnails->clear();
    // Attaching again with the same key keeps the thumbnails. Detaching resets the key, so the
    // next attach starts empty even for the same album.
    m_imageCachePersistentIdentifier = key;
    restoreScrollPosition(key);
    m_collectionView->viewport()->update();
}

void PhotoGridViewController::detachAssetCollection()
{
    // Makes repeated calls harmless, such as a collection change while the grid is already off
    // screen.
    if (!isAttached())
        return;
    followSelection(nullptr);
    m_model->setAssetCollection(nullptr);
    m_imageCachePersistentIdentifier.reset();
    m_thumbnails->clear();
    setAttached(false);
}

// Uses the first of these that applies: the remembered position, the selection, the end for the
// keys Library and Recents, the beginning for other keys or none. The key is captured by value, so
// the closure does not depend on the caller's reference whenever it runs.
void PhotoGridViewController::restoreScrollPosition(const std::optional<QString>& key)
{
    auto scroll = [this, key] {
        if (!m_collectionView)
            return;
        if (const std::optional<QPointF> remembered = rememberedScrollPosition(key)) {
            m_collectionView->scrollToPoint(*remembered);
            return;
        }
        if (m_collectionView->selectionModel() && m_collectionView->selectionModel()->hasSelection()) {
            scrollSelectionToVisible();
            return;
        }
        if (key && (*key == QLatin1String("Library") || *key == QLatin1String("Recents")))
            m_collectionView->scrollToEndOfDocument();
        else
            m_collectionView->scrollToBeginningOfDocument();
    };
    restoreScrolling(scroll);
}

QWidget* PhotoGridViewController::contentWidget() const
{
    return m_collectionView;
}

QPointF PhotoGridViewController::currentScrollPosition() const
{
    return m_collectionView ? m_collectionView->scrollPosition() : QPointF();
}

void PhotoGridViewController::scrollSelectionToVisible()
{
    if (!m_collectionView)
        return;
    // The ends of the selection's ranges, not a set of every selected row: a select-all of a million photos is one
    // range.
    const IndexSet rows = indexSetOf(m_collectionView->selectionModel()->selection());
    if (rows.isEmpty())
        return;
    // The two frames are joined into one rectangle, so everything between the first and last
    // selected rows counts as visible. With rows 0 to 5000 selected and the view somewhere in the
    // middle, the grid stays where it is.
    const QRectF frames = m_layout->itemFrame(rows.first()).united(m_layout->itemFrame(rows.last()));
    if (!frames.intersects(m_collectionView->visibleRect()))
        m_collectionView->scrollTo(m_model->index(rows.first()), QAbstractItemView::PositionAtTop);
}

void PhotoGridViewController::pushGridSelectionToAssetCollection()
{
    // This call does the work of a pending delayed push, so that one is dropped.
    m_delayedPush.stop();
    // Selections are exchanged as row numbers, which mean the same photos on both sides only while
    // the model is current.
    if (!assetCollection() || !m_collectionView || !m_model->isCurrent())
        return;
    const IndexSet shown = indexSetOf(m_collectionView->selectionModel()->selection());
    const std::optional<IndexSet>& selection = assetCollection()->selectionIndexes();
    // A collection with no selection set differs from one with an empty set, so an empty grid
    // selection is still stored the first time.
    if (!selection || *selection != shown)
        assetCollection()->setSelectionIndexes(shown);
}

void PhotoGridViewController::pushSelectionToCollectionView()
{
    if (!m_collectionView || !m_model->isCurrent())
        return;
    const IndexSet wanted = assetCollection() && assetCollection()->selectionIndexes() ? *assetCollection()->selectionIndexes()
                                                                                       : IndexSet();
    QItemSelectionModel* selectionModel = m_collectionView->selectionModel();
    const QItemSelection target = selectionOf(wanted, *m_model);
    // Compares with the clipped target, not the wanted set. If the collection wants rows beyond
    // the model's end, comparing with those would never match and every call would select again.
    if (indexSetOf(selectionModel->selection()) == indexSetOf(target))
        return;
    // select emits selectionChanged before it returns, so the flag must enclose it.
    m_pushingToView = true;
    selectionModel->select(target, QItemSelectionModel::ClearAndSelect);
    // Moves the current item, where keyboard navigation starts, to the first selected row;
    // NoUpdate keeps the selection as just set.
    if (!target.isEmpty())
        selectionModel->setCurrentIndex(target.first().topLeft(), QItemSelectionModel::NoUpdate);
    m_pushingToView = false;
}

void PhotoGridViewController::collectionSelectionChanged()
{
    // The collection's selection is now the newer one; a push still waiting from a drag could
    // overwrite it with the grid's older rows.
    m_delayedPush.stop();
    publishSelectedAssets();
    pushSelectionToCollectionView();
}

void PhotoGridViewController::publishSelectedAssets()
{
    // Starting a running timer restarts it, so several changes in one turn lead to one report.
    m_publishTimer.start();
}

void PhotoGridViewController::publishSelectedAssetsNow()
{
    // Called directly, this replaces the waiting report, which would otherwise repeat it.
    m_publishTimer.stop();
    // Positions, not photo objects: a select-all of a million photos publishes one range. Hidden behind a detail
    // presentation, the grid leaves the viewer's selection to it.
    const AssetSelection selected = assetCollection() ? assetCollection()->selection() : AssetSelection();
    tellSelectedAssets(selected, isViewLoaded() && isViewInWindow());
}

void PhotoGridViewController::collectionContentChanged(bool incremental)
{
    // The collection's selection wins first; then what the grid could actually hold goes back, so
    // rows past the new end leave the collection too.
    pushSelectionToCollectionView();
    pushGridSelectionToAssetCollection();
    publishSelectedAssets();
    // Copies once more when control is back in the event loop, to settle any difference that arose
    // after this call. Without one it returns at the comparison.
    if (incremental)
        QTimer::singleShot(0, this, &PhotoGridViewController::pushSelectionToCollectionView);
}

HeaderViewController* PhotoGridViewController::header() const
{
    ViewerPresentationHost* viewer = presentationHost();
    return viewer ? viewer->headerViewController() : nullptr;
}

void PhotoGridViewController::setGridZoomValue(double value)
{
    // Records and announces the value but leaves the layout alone, so callers move the layout
    // themselves. The header is written only when it differs, which ends the round trip: a slider
    // moved to 0.5 comes in through headerDidChangeZoom and finds the header already at 0.5.
    m_gridZoomValue = value;
    MorvaneDefaults::standard().setGridZoomValue(value);
    if (m_showZoomValue)
        m_showZoomValue(value);
    if (HeaderViewController* shown = header(); shown && shown->gridZoomValue() != value)
        shown->setGridZoomValue(value);
}

void PhotoGridViewController::headerViewControllerDidChangeZoom(HeaderViewController* changed)
{
    if (changed)
        headerDidChangeZoom(changed->gridZoomValue());
}

void PhotoGridViewController::headerDidChangeZoom(double value)
{
    if (value == m_gridZoomValue)
        return;
    setGridZoomValue(value);
    m_layout->setZoomValue(value);
}

void PhotoGridViewController::zoomIn()
{
    // Only the layout is changed; its zoomValueChanged signal carries the value to
    // setGridZoomValue. From 0.9 the sum 1.15 is clamped to 1.
    m_layout->setZoomValue(std::clamp(m_layout->zoomValue() + kZoomStep, 0.0, 1.0));
}

void PhotoGridViewController::zoomOut()
{
    m_layout->setZoomValue(std::clamp(m_layout->zoomValue() - kZoomStep, 0.0, 1.0));
}

bool PhotoGridViewController::validateMenuItem(QAction* item)
{
    const QByteArray action = ActionRouter::selector(item);
    // At either end of the range a further step would clamp to the same value, so the item is
    // disabled.
    if (action == "zoomIn:")
        return m_layout->zoomValue() < 1;
    if (action == "zoomOut:")
        return m_layout->zoomValue() > 0;
    return MasterViewController::validateMenuItem(item);
}

void PhotoGridViewController::toggleFavorite(int row)
{
    // The row's shown state, which follows the library, not the state of the photo object the row was made with.
    setFavorite(m_model->asset(row), !m_model->index(row, 0).data(AssetCollectionItemModel::FavoriteRole).toBool());
}

void PhotoGridViewController::reorder(const std::set<int>& rows, int dropIndex)
{
    // A drag's delayed push must not fire in the middle of the move, when row numbers may already
    // mean other photos.
    m_delayedPush.stop();
    const AssetCollectionPtr shown = assetCollection();
    const PHAssetCollectionPtr album = shownAlbum();
    if (!album || shown->fetchResult().isNull() || !canReorder())
        return;
    // The selection is kept as positions, so it is handed over before the move changes them.
    pushGridSelectionToAssetCollection();
    // The library takes the photo the drop lands before and counts the destination itself.
    QPointer<PhotoGridViewController> self(this);
    PhotoLibraryManager::moveAssets(rows, album, shown->fetchResult().allObjects(), dropIndex,
                                    undoManager(), [self, shown](bool success, const PHError&) {
                                        // A refused move leaves the grid as the collection has it.
                                        if (success || !self || self->assetCollection() != shown)
                                            return;
                                        self->m_model->setAssetCollection(shown.get());
                                        self->pushSelectionToCollectionView();
                                    });
}

void PhotoGridViewController::dragStarted() { m_delayedPush.stop(); }

// The push follows after the delay unless a reorder, a new drag or a change of the collection's
// selection stops it first.
void PhotoGridViewController::dragEnded() { m_delayedPush.start(); }

void PhotoGridViewController::appeared()
{
    if (!isAttached())
        attachAssetCollection();
    pushSelectionToCollectionView();
    if (assetCollection())
        publishSelectedAssets();
    // Runs after the scroll position is restored, so a selection outside the view is brought into
    // it even when a position was remembered.
    scrollSelectionToVisible();
    // Focus is taken only the first time, so returning to the grid later does not pull it from
    // another widget.
    if (!m_didAppearOnce && m_collectionView) {
        m_didAppearOnce = true;
        m_collectionView->setFocus();
    }
    // The header shows the zoom slider while the grid is on screen.
    if (HeaderViewController* shown = header()) {
        shown->setSupportsZoom(true);
        shown->setHeaderViewDelegate(this);
        shown->setGridZoomValue(m_gridZoomValue);
    }
}

void PhotoGridViewController::disappeared()
{
    // Another presentation may have taken over the header already; its delegate and slider must
    // then be left alone.
    if (HeaderViewController* shown = header(); shown && shown->headerViewDelegate() == this) {
        shown->setSupportsZoom(false);
        shown->setHeaderViewDelegate(nullptr);
    }
    // The grid left the screen (the viewer shows another presentation, or the window closed).
    saveScrollPosition();
    // Must come after the position is saved, since detaching empties the model that the scroll
    // position depends on.
    detachAssetCollection();
}

bool PhotoGridViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Spontaneous events come from the window system, for example when a window is minimised, and
    // do not detach the collection. The event is passed on to the base in every case.
    if (watched == view() && !event->spontaneous()) {
        if (event->type() == QEvent::Show)
            appeared();
        else if (event->type() == QEvent::Hide)
            disappeared();
    }
    return MasterViewController::eventFilter(watched, event);
}
