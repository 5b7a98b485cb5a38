/*
 * Runs a map pane that shows where the selected photos were taken and writes new places to the
 * photo library. A selection change enters through assetsDidSet, which decides whether the map may
 * jump and then loads one pin per photo or, for a large selection, a point cloud read in the
 * background. A movable target pin supplies the coordinate that geocodeAction gives to the photos;
 * map moves and pin drags keep the pin and the map centre together. These paths share
 * m_suspendJump: while it is set, a reload leaves the map where it is, and assetsDidSet clears it
 * after use.
 */
#include "geotagging/views/LocationControlViewController.h"

#include "geotagging/views/CrosshairsImageView.h"
#include "geotagging/views/GeotaggingViewStrings.h"
#include "geotagging/views/MapSearchField.h"
#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"
#include "platform/actions/ActionRouter.h"
#include "platform/core/Dispatch.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/photos/PHChange.h"
#include "platform/photos/PHPhotoLibrary.h"
#include "ui/base/Alert.h"
#include "ui/base/AssetDraggingSource.h"
#include "ui/base/MorvaneDefaults.h"
#include "ui/drawing/CoordinateText.h"
#include "ui/images/PhotoImageLoader.h"
#include "ui/images/PhotoImageView.h"
#include "ui/window/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QDebug>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Whether the event being handled is a drag with the left button: the last mouse event the application saw was a
// move with that button held.
class LeftDragTracker : public QObject {
public:
    // Created at the first call and kept for the life of the process. The application object must
    // exist by then, because the tracker installs itself as a filter on it. The controller's
    // constructor calls this so that drags are followed before the first reload asks about them.
    static LeftDragTracker& shared()
    {
        static LeftDragTracker* tracker = [] {
            auto* t = new LeftDragTracker;
            qApp->installEventFilter(t);
            return t;
        }();
        return *tracker;
    }
    bool isDragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove:
            // A move without the left button clears the flag too, so a release that was missed is
            // made good by the next plain move.
            m_dragging = static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            m_dragging = false;
            break;
        default:
            break;
        }
        // False lets the event go on to its receiver; the tracker only watches.
        return false;
    }

private:
    bool m_dragging = false;
};

// Compares position by position: the same photos in another order count as different, and a null
// entry equals nothing, not even another null.
bool sameAssets(const AssetList& a, const AssetList& b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](const PHAssetPtr& x, const PHAssetPtr& y) {
               return x && y && x->isEqual(*y);
           });
}

// Holds the one alert function that all panes share, so setAlertRunner replaces it for each of
// them. The default blocks in a message box until the user closes it and returns 0 whichever
// button was pressed.
AlertRunner& runner()
{
    static AlertRunner run = [](const Alert& alert) {
        QMessageBox box(alert.style == Alert::Style::Critical ? QMessageBox::Critical : QMessageBox::Warning,
                        QString(), alert.messageText);
        box.setInformativeText(alert.informativeText);
        for (const QString& title : alert.buttons)
            box.addButton(title, QMessageBox::AcceptRole);
        box.exec();
        return 0;
    };
    return run;
}

PHLocation locationAt(const Coordinate& c) { return PHLocation(c.latitude, c.longitude); }

Coordinate coordinateOf(const PHLocation& location) { return {location.latitude, location.longitude}; }

} // namespace

// Keeps the handle of one postponed reload, so that a later reload or the destructor can cancel
// it.
class DeferredReload {
public:
    std::shared_ptr<Dispatch::DelayedCall> call;
};

// Carries library changes over to the pane on the main thread. The guarded pointer turns null when
// the pane is destroyed, so a notice that comes too late is dropped.
class LocationControlViewController::LibraryObserver final : public PHPhotoLibraryChangeObserver {
public:
    explicit LibraryObserver(LocationControlViewController* pane) : m_pane(pane) { }
    void photoLibraryDidChange(const PHChange& change) override
    {
        QPointer<LocationControlViewController> pane = m_pane;
        // The call must be synchronous: change is captured by reference and has to stay alive
        // until the pane has handled it.
        Dispatch::runOnMainSync([pane, &change] {
            if (pane)
                pane->photoLibraryDidChange(change);
        });
    }

private:
    QPointer<LocationControlViewController> m_pane;
};

LocationControlViewController::LocationControlViewController(QObject* parent) : ControlViewController(parent)
{
    setObjectName(QStringLiteral("LocationControlViewController"));
    LeftDragTracker::shared();
    // The sender may be a menu action, whose tag the router knows, or another object with a "tag"
    // property. No sender, or no such property, gives 0.
    const auto tagOf = [](QObject* sender) {
        auto* action = qobject_cast<QAction*>(sender);
        return action ? int(ActionRouter::tag(action)) : int(sender ? sender->property("tag").toInt() : 0);
    };
    addActionHandler("geocodeAction:", [this](QObject* sender) { geocodeAction(sender); });
    addActionHandler("centerAction:", [this](QObject* sender) { centerAction(sender); });
    addActionHandler("moveCenterAnnotation:", [this, tagOf](QObject* sender) { moveCenterAnnotation(tagOf(sender)); });
    addActionHandler("moveMap:", [this, tagOf](QObject* sender) { moveMap(tagOf(sender)); });
    addActionHandler("switchMapType:", [this, tagOf](QObject* sender) { switchMapType(tagOf(sender)); });
    addActionHandler("zoomAction:", [this, tagOf](QObject* sender) {
        // Menu items: tag 2 zooms in, tag 1 out.
        const int tag = tagOf(sender);
        // Any other tag, such as the 0 of a sender without one, leaves the zoom alone.
        if (tag == 2 || tag == 1)
            zoomAction(tag == 2);
    });
    addActionHandler("toggleJumpToSelection:", [this](QObject*) { toggleJumpToSelection(); });
    addActionHandler("toggleAutomaticallyProceedToNext:", [this](QObject*) { toggleAutomaticallyProceedToNext(); });
    addActionHandler("restoreDefaults:", [this](QObject*) { restoreDefaults(); });
    addActionHandler("showTargetAnnotation:", [this](QObject*) { showTargetAnnotation(); });
    addActionHandler("hideTargetAnnotation:", [this](QObject*) { hideTargetAnnotation(); });
    addActionHandler("toggleTargetAnnotation:", [this](QObject*) { showTargetAnnotation(); });
    connect(this, &ControlViewController::acceptsAssetAttributesChanged, this,
            [this](bool accepts) { setAcceptsAssetAttributesAndTarget(accepts); });
}

// Postponed reloads are cancelled and the delegate pointers cleared, because widgets that still
// exist would otherwise call into a destroyed pane.
LocationControlViewController::~LocationControlViewController()
{
    for (const auto& reload : m_pendingReloads)
        reload->call->cancel();
    // Called by hand, since a hide event need not have come before the pane goes. If the pane has
    // already disappeared, this returns at once.
    viewDidDisappear();
    if (m_dragHandle)
        m_dragHandle->setDelegate(nullptr);
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
    if (m_container)
        m_container->setDelegate(nullptr);
}

QWidget* LocationControlViewController::view() const
{
    return const_cast<LocationControlViewController*>(this)->PlatformViewController::view();
}

const AlertRunner& LocationControlViewController::alertRunner() { return runner(); }

void LocationControlViewController::setAlertRunner(AlertRunner run) { runner() = std::move(run); }

// Null until the view is loaded and sits in a MainWindow. The loaded check comes first so that
// asking for the undo manager does not build the view.
UndoManager* LocationControlViewController::undoManager() const
{
    const MainWindow* window = isViewLoaded() ? MainWindow::of(view()) : nullptr;
    return window ? window->undoManager() : nullptr;
}

// The view --------------------------------------------------------------------------------------------------------

QWidget* LocationControlViewController::loadView()
{
    namespace S = GeotaggingViewStrings;
    auto* container = new MapContainerView;
    m_container = container;
    container->setMinimumHeight(160);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 4, 8, 4);
    m_searchField = new MapSearchField(container);
    m_searchField->setPlaceholderText(S::searchPlaceholder());
    m_searchField->setMinimumWidth(180);
    bar->addWidget(m_searchField, 1);

    m_mapTypeControl = new QButtonGroup(container);
    m_mapTypeControl->setObjectName(QStringLiteral("mapTypeControl"));
    m_mapTypeControl->setExclusive(true);
    int segment = 0;
    for (const QString& title : {S::standardMap(), S::satelliteMap()}) {
        auto* button = new QToolButton(container);
        button->setObjectName(QStringLiteral("mapTypeSegment%1").arg(segment));
        button->setText(title);
        button->setCheckable(true);
        // The ids are 0 for the plain map and 1 for satellite, the same numbers that switchMapType
        // takes from menu tags and updateMapTypeControl looks up. Changing the order of the titles
        // would break both.
        m_mapTypeControl->addButton(button, segment++);
        bar->addWidget(button);
    }
    connect(m_mapTypeControl, &QButtonGroup::idClicked, this, [this](int id) { switchMapType(id); });

    auto* zoomOut = new QToolButton(container);
    zoomOut->setObjectName(QStringLiteral("zoomOutSegment"));
    zoomOut->setText(S::zoomOut());
    auto* zoomIn = new QToolButton(container);
    zoomIn->setObjectName(QStringLiteral("zoomInSegment"));
    zoomIn->setText(S::zoomIn());
    connect(zoomOut, &QToolButton::clicked, this, [this] { zoomAction(false); });
    connect(zoomIn, &QToolButton::clicked, this, [this] { zoomAction(true); });
    bar->addWidget(zoomOut);
    bar->addWidget(zoomIn);

    auto* showTarget = new QToolButton(container);
    showTarget->setObjectName(QStringLiteral("showTargetButton"));
    showTarget->setText(S::showTarget());
    auto* hideTarget = new QToolButton(container);
    hideTarget->setObjectName(QStringLiteral("hideTargetButton"));
    hideTarget->setText(S::hideTarget());
    m_showTargetButton = showTarget;
    m_hideTargetButton = hideTarget;
    bar->addWidget(showTarget);
    bar->addWidget(hideTarget);

    auto* center = new QPushButton(S::centerButton(), container);
    center->setObjectName(QStringLiteral("centerButton"));
    auto* geocode = new QPushButton(S::geocodeButton(), container);
    geocode->setObjectName(QStringLiteral("geocodeButton"));
    geocode->setDefault(false);
    m_centerButton = center;
    m_geocodeButton = geocode;
    bar->addWidget(center);
    bar->addWidget(geocode);
    // The buttons send their actions through the responder chain, as menu items do.
    const auto send = [this](QAbstractButton* button, const QByteArray& action) {
        connect(button, &QAbstractButton::clicked, this,
                [this, button, action] { ActionRouter::shared().sendAction(action, this, button); });
    };
    send(center, "centerAction:");
    send(geocode, "geocodeAction:");
    send(showTarget, "showTargetAnnotation:");
    send(hideTarget, "hideTargetAnnotation:");
    layout->addLayout(bar);

    m_mapView = new MapView(container);
    m_mapView->setMinimumHeight(100);
    layout->addWidget(m_mapView, 1);
    // A child of the map view, so its position is in the map's own coordinates; the filter
    // installed below centres it again whenever the map is resized.
    m_centeredCrosshairs = new CrosshairsImageView(m_mapView);
    m_mapView->installEventFilter(this);

    m_dragHandle = new DragHandle(container);
    m_dragHandle->setObjectName(QStringLiteral("dragHandle"));
    layout->addWidget(m_dragHandle);

    // The pane's keys work while the focus is anywhere in the window.
    const std::pair<QByteArray, QKeySequence> keys[] = {
        {"geocodeAction:", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Return)},
        // Ctrl+Alt with an arrow belongs to the desktop (it switches workspaces).
        {"centerAction:", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Up)},
    };
    for (const auto& [selector, key] : keys) {
        auto* action = new QAction(container);
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        // The selector is copied because the keys array ends with this method. Validation is asked
        // at each key press, so the shortcut does nothing while its action is not allowed, even
        // though the QAction itself stays enabled.
        connect(action, &QAction::triggered, this, [this, selector = selector, action] {
            if (ActionRouter::shared().validate(action))
                performAction(selector, action);
        });
        ActionRouter::setSelector(action, selector);
        ActionRouter::setTarget(action, this);
        container->addAction(action);
    }
    return container;
}

void LocationControlViewController::viewDidLoad()
{
    ControlViewController::viewDidLoad();
    if (!m_registeredDefaults) {
        m_registeredDefaults = true;
        // Registered before the two settings are read below, so that a setting the user has not
        // stored yet reads as on.
        UserDefaults::standard().registerDefaults(
            {{QStringLiteral("automaticallyProceedToNextAsset"), true}, {QStringLiteral("automaticallyJumpToSelection"), true}});
    }
    const MorvaneDefaults defaults = MorvaneDefaults::standard();
    setAutomaticallyProceedToNextAsset(defaults.automaticallyProceedToNextAsset());
    setAutomaticallyJumpToSelection(defaults.automaticallyJumpToSelection());
    m_mapView->showsZoomControls = true;
    m_mapView->showsCompass = false;
    // Set before the target is added further down, so that configureAnnotationView can already be
    // reached when the map makes the pin's view.
    m_mapView->setDelegate(this);
    m_container->setDelegate(this);
    updateMapTypeControl();
    // A pane that accepts attributes starts with the target in the middle of the map. Later
    // changes of that flag arrive through setAcceptsAssetAttributesAndTarget.
    if (acceptsAssetAttributes())
        showCenterAnnotation(true, m_mapView->centerCoordinate());
    m_mapSearchWindowController = std::make_unique<MapSearchWindowController>(m_searchField, this);
    namespace S = GeotaggingViewStrings;
    m_centerButton->setToolTip(m_centerButton->text() + QStringLiteral(" - ") + S::centerShortcut());
    m_geocodeButton->setToolTip(m_geocodeButton->text() + QStringLiteral(" - ") + S::geocodeShortcut());
    m_dragHandle->setDelegate(this);
    // From here on, showing and hiding the view drive viewDidAppear and viewDidDisappear through
    // eventFilter.
    view()->installEventFilter(this);
    updateEnabledStates();
}

bool LocationControlViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Keeps the crosshairs in the middle. In a map of 801 by 400 the 32-wide label goes to x = 400
    // - 16 = 384 and y = 200 - 16 = 184.
    if (watched == m_mapView && event->type() == QEvent::Resize && m_centeredCrosshairs)
        m_centeredCrosshairs->move(m_mapView->width() / 2 - m_centeredCrosshairs->width() / 2,
                                   m_mapView->height() / 2 - m_centeredCrosshairs->height() / 2);
    // The loaded check has to come before view(), which loads the view on demand: the map's events
    // can arrive while loadView is still running.
    if (isViewLoaded() && watched == view()) {
        if (event->type() == QEvent::Show)
            viewDidAppear();
        else if (event->type() == QEvent::Hide)
            viewDidDisappear();
    }
    return ControlViewController::eventFilter(watched, event);
}

void LocationControlViewController::viewDidAppear()
{
    // The flag pairs each registration with one removal, however often the view reports that it
    // was shown or hidden.
    if (m_appeared)
        return;
    m_appeared = true;
    if (const PHPhotoLibraryPtr library = PhotoLibraryManager::photoLibrary()) {
        if (!m_libraryObserver)
            m_libraryObserver = std::make_shared<LibraryObserver>(this);
        library->registerChangeObserver(m_libraryObserver);
    }
}

void LocationControlViewController::viewDidDisappear()
{
    if (!m_appeared)
        return;
    m_appeared = false;
    // Only the registration ends here; the observer object is kept and registered again at the
    // next appearance.
    if (m_libraryObserver) {
        if (const PHPhotoLibraryPtr library = PhotoLibraryManager::photoLibrary())
            library->unregisterChangeObserver(m_libraryObserver.get());
    }
}

// Properties ------------------------------------------------------------------------------------------------------

void LocationControlViewController::setAutomaticallyProceedToNextAsset(bool proceed)
{
    m_automaticallyProceedToNextAsset = proceed;
    // Field, stored value and signal change together. This also holds for viewDidLoad and
    // restoreDefaults, so a default read there is written back as a stored value.
    MorvaneDefaults::standard().setAutomaticallyProceedToNextAsset(proceed);
    emit automaticallyProceedToNextAssetChanged();
}

void LocationControlViewController::setAutomaticallyJumpToSelection(bool jump)
{
    m_automaticallyJumpToSelection = jump;
    MorvaneDefaults::standard().setAutomaticallyJumpToSelection(jump);
    emit automaticallyJumpToSelectionChanged();
}

void LocationControlViewController::setAcceptsAssetAttributesAndTarget(bool accepts)
{
    // Nothing is lost before the view is loaded: viewDidLoad looks at acceptsAssetAttributes and
    // adds the target then.
    if (!isViewLoaded() || !m_mapView)
        return;
    if (accepts) {
        showCenterAnnotation(true, m_mapView->centerCoordinate());
        return;
    }
    hideTargetAnnotation();
}

void LocationControlViewController::updateEnabledStates()
{
    // Setting a location needs photos and a target, centring needs a photo with a place, and the
    // show and hide buttons take turns. Code that changes m_hasAssets, m_hasAssetLocation or
    // m_centerAnnotation has to call this afterwards, as nothing else refreshes the buttons.
    if (m_geocodeButton)
        m_geocodeButton->setEnabled(m_hasAssets && m_centerAnnotation);
    if (m_centerButton)
        m_centerButton->setEnabled(m_hasAssetLocation);
    if (m_showTargetButton)
        m_showTargetButton->setVisible(!m_centerAnnotation);
    if (m_hideTargetButton)
        m_hideTargetButton->setVisible(bool(m_centerAnnotation));
}

// Selection changes -----------------------------------------------------------------------------------------------

void LocationControlViewController::assetsDidSet()
{
    // Back to a few photos: the large selection's state and point cloud are dropped. Raising the
    // generation makes the answer of a background read that is still running stale, so it cannot
    // put its cloud back on the map.
    if (!hasLargeSelection()) {
        m_largeSelectionPinned.reset();
        m_previousLargeSelection.reset();
        m_largeSelectionFirstLocation.reset();
        ++m_largeSelectionGeneration;
        if (m_mapView && m_mapView->pointCloud())
            m_mapView->setPointCloud(nullptr, {});
        assetsDidSet(m_assetsBefore);
        return;
    }
    // The few photos' pins go; the map draws every located photo of this selection once its places are read.
    m_largeSelectionPinned = AssetList();
    // A flag already set by the caller stands. Otherwise the map keeps still only when the same
    // large selection is set again.
    if (!m_suspendJump)
        m_suspendJump = m_previousLargeSelection && m_previousLargeSelection->isSame(*selection());
    m_previousLargeSelection = selection();
    // With this empty, the next small selection is compared with m_previousAssets, the last one
    // that held photos.
    m_assetsBefore.reset();
    loadValuesUnlessInDrag();
    // Copies m_suspendJump for its later answer, so it must run before the flag is cleared below.
    loadLargeSelectionPlaces();
    m_suspendJump = false;
}

void LocationControlViewController::loadLargeSelectionPlaces()
{
    // Each read gets a fresh number, which makes earlier reads stale: of several quick selection
    // changes only the last one reaches the map.
    const quint64 generation = ++m_largeSelectionGeneration;
    if (!hasLargeSelection())
        return;
    // What the background block needs is copied here on the main thread. The block itself touches
    // no member of the pane; self is looked at again only back on the main thread.
    const PHAssetSubset subset = selection()->subset();
    const bool suspendJump = m_suspendJump;
    const std::optional<Coordinate> target =
        m_centerAnnotation ? std::optional<Coordinate>(m_centerAnnotation->coordinate()) : std::nullopt;
    QPointer<LocationControlViewController> self(this);
    Dispatch::runOnGlobal(
        [self, subset, generation, suspendJump, target] {
            LocatedPlaces places = LocatedPlaces::read(subset);
            // Whether a photo lies more than 10 km from the target: usually the first place looked at says so.
            bool far = true;
            // Without a target far stays true and the map will frame the photos alone. With a
            // target but no located photo, any_of over an empty list makes it false.
            if (target) {
                const MapPointCloud::Places& all = places.cloud->places();
                far = std::any_of(all.begin(), all.end(), [&](const MapPointCloud::Place& place) {
                    return MapGeometry::distanceInMeters(MapGeometry::coordinateForMapPoint(place.point), *target)
                        > 10000;
                });
            }
            Dispatch::runOnMain([self, places = std::move(places), generation, suspendJump, far] {
                // Meanwhile the pane may have been destroyed or another selection made; either way
                // the places are thrown away.
                if (self && self->m_largeSelectionGeneration == generation)
                    self->showLargeSelectionPlaces(places, suspendJump, far);
            });
        },
        Dispatch::Priority::UserInitiated);
}

MapPointCloudPtr LocationControlViewController::largeSelectionPlaces() const
{
    return m_mapView ? m_mapView->pointCloud() : nullptr;
}

// The jump rules of a few photos' pins, over every located photo's place.
void LocationControlViewController::showLargeSelectionPlaces(const LocatedPlaces& places, bool suspendJump, bool farPlace)
{
    if (!m_mapView)
        return;
    const MapPointCloudPtr& cloud = places.cloud;
    m_largeSelectionFirstLocation = places.first;
    // The new cloud is shown even when it is empty or the jump is suspended. Those two cases only
    // stop the map from moving further down.
    m_mapView->setPointCloud(cloud, PinColors::red());
    const bool hasLocation = cloud && !cloud->empty();
    if (hasLocation != m_hasAssetLocation) {
        m_hasAssetLocation = hasLocation;
        emit hasAssetLocationChanged();
    }
    updateEnabledStates();
    if (!hasLocation || suspendJump)
        return;
    const MapRect bounds = cloud->shortestBoundingMapRect();
    const QMarginsF padding(20, 40, 20, 10); // room for the pin heads, as when the map shows pins
    // With automatic jumping on, a single located photo is centred even if it is already in view,
    // and the target moves onto it.
    if (m_automaticallyJumpToSelection && cloud->size() == 1) {
        const Coordinate at = MapGeometry::coordinateForMapPoint(cloud->places().front().point);
        m_mapView->setCenterCoordinate(at, true);
        if (m_centerAnnotation)
            m_centerAnnotation->setCoordinate(at);
        return;
    }
    const MapRect visible = m_mapView->visibleMapRect();
    // The same place repeats one world width apart, so the bounds are tried as they are and
    // shifted one width to the left. In a world 1000 units wide, bounds from 990 to 1010 also fit
    // a view from -20 to 20, where they lie at -10 to 10.
    const bool inView = visible.contains(bounds)
        || visible.contains(MapRect{{bounds.origin.x - MapGeometry::kWorldSize, bounds.origin.y}, bounds.size});
    if (inView)
        return;
    MapRect withTarget = bounds;
    // A rectangle of no size at the target's point stretches the bounds just far enough to take
    // the target in.
    if (m_centerAnnotation)
        withTarget = bounds.united({MapGeometry::mapPointForCoordinate(m_centerAnnotation->coordinate()), {0, 0}});
    // Asks for the pin as it is now, because the target may have been hidden since the background
    // read began.
    farPlace = farPlace || !m_centerAnnotation;
    // Reached with one place only when automatic jumping is off. A single point has no extent to
    // fit, so the map is centred on it and keeps its zoom.
    if (farPlace && cloud->size() == 1)
        m_mapView->setCenterCoordinate(MapGeometry::coordinateForMapPoint(cloud->places().front().point), false);
    else
        m_mapView->setVisibleMapRect(farPlace ? bounds : withTarget, true, padding);
}

const std::optional<AssetList>& LocationControlViewController::pinnedAssets() const
{
    // For a large selection this is the empty list set in assetsDidSet, which makes the pin code
    // remove the old pins and draw no new ones.
    return hasLargeSelection() ? m_largeSelectionPinned : assets();
}

void LocationControlViewController::assetsDidSet(const std::optional<AssetList>& oldAssets)
{
    const std::optional<AssetList>& newAssets = assets();
    // An empty old selection falls back to the last one that held photos. Selecting A, then
    // nothing, then A again thus compares A with A, and the map stays where the user left it.
    const std::optional<AssetList> comparison = oldAssets && !oldAssets->empty() ? oldAssets : m_previousAssets;
    // The map also keeps still when the caller has set the flag and when there is nothing to show.
    if (m_suspendJump || !newAssets || newAssets->empty())
        m_suspendJump = true;
    else
        m_suspendJump = comparison && sameAssets(*comparison, *newAssets);
    if (newAssets && !newAssets->empty())
        m_previousAssets = newAssets;
    // This must stay below the comparison: when called from assetsDidSet(), oldAssets refers to
    // this very member and changes with it.
    m_assetsBefore = newAssets;
    loadValuesUnlessInDrag();
    // The flag counts for one selection change; the next one decides afresh.
    m_suspendJump = false;
}

void LocationControlViewController::loadValuesUnlessInDrag()
{
    if (LeftDragTracker::shared().isDragging()) {
        // Reloading pins while the user drags (a rubber band over the grid) would fight the drag: try again later.
        auto reload = std::make_shared<DeferredReload>();
        QPointer<LocationControlViewController> self(this);
        // The retry runs the same check again, so the reload keeps being put off until the drag is
        // over.
        reload->call = Dispatch::runAfter(200, [self] {
            if (self)
                self->loadValuesUnlessInDrag();
        });
        m_pendingReloads.push_back(reload);
        return;
    }
    // The reload below reads the current selection, so it stands for all those put off before it.
    for (const auto& pending : m_pendingReloads)
        pending->call->cancel();
    m_pendingReloads.clear();
    loadValues();
}

void LocationControlViewController::loadValues()
{
    // Loads the view if that has not happened yet; without a map loadAssetLocations would return
    // without doing anything.
    view();
    loadAssetLocations();
    const std::optional<AssetList>& photos = pinnedAssets();
    const bool hasAssets = selection() && !selection()->isEmpty();
    // A large selection's located photos are known when their places have been read.
    const bool hasLocation = hasLargeSelection()
        ? m_hasAssetLocation
        : photos && std::any_of(photos->begin(), photos->end(), [](const PHAssetPtr& photo) {
              return photo && PHAssetExtension::hasLocation(*photo);
          });
    // The signal goes out only when the value really changes, and after the field is set, so a
    // listener that reads it back sees the new value.
    if (hasAssets != m_hasAssets) {
        m_hasAssets = hasAssets;
        emit hasAssetsChanged();
    }
    if (hasLocation != m_hasAssetLocation) {
        m_hasAssetLocation = hasLocation;
        emit hasAssetLocationChanged();
    }
    updateEnabledStates();
}

PinAnnotationPtr LocationControlViewController::makeAssetAnnotation(const PHAssetPtr& asset, PinAnnotationPtr pin) const
{
    // An old pin is refilled instead of replaced, so a photo that stays selected keeps the pin
    // object the map already has.
    if (!pin)
        pin = std::make_shared<PinAnnotation>();
    // The photo must have a location here; loadAssetLocations skips those without one before
    // calling.
    const PHLocation location = *asset->location();
    // Through this reference didSelectAnnotationView and didChangeDragState find the photo behind
    // a pin. The target pin leaves it empty, which is how they tell the two kinds apart.
    pin->reference = asset;
    pin->title = PHAssetExtension::cachedTitle(*asset).value_or(QString());
    QString subtitle;
    appendCoordinateText(location.latitude, location.longitude, subtitle);
    pin->subtitle = subtitle;
    pin->setCoordinate(coordinateOf(location));
    pin->pinTintColor = PinColors::red();
    pin->displayPriority = PinAnnotation::kRequiredPriority;
    pin->canShowCallout = true;
    // Pins drop in for up to four selected items; from five on they appear without the animation.
    pin->animatesDrop = selection() && selection()->count() < 5;
    return pin;
}

void LocationControlViewController::loadAssetLocations()
{
    if (!m_mapView)
        return;
    // Pins that are still wanted are taken out of this copy one by one, so what remains in it are
    // the pins to remove.
    QHash<QString, PinAnnotationPtr> oldPins = m_assetAnnotations;
    const std::optional<AssetList>& photos = pinnedAssets();
    if (!photos || photos->empty()) {
        std::vector<PinAnnotationPtr> gone;
        for (const PinAnnotationPtr& pin : std::as_const(oldPins))
            gone.push_back(pin);
        m_mapView->removeAnnotations(gone);
        m_assetAnnotations.clear();
        return;
    }
    QHash<QString, PinAnnotationPtr> pins;
    std::vector<PinAnnotationPtr> ordered;
    for (const PHAssetPtr& photo : *photos) {
        if (!photo || !PHAssetExtension::hasLocation(*photo))
            continue;
        const QString key = photo->localIdentifier();
        // A photo that occurs twice in the list gets one pin.
        if (pins.contains(key))
            continue;
        // take() gives null for a photo without an old pin, and a new one is made. With pins for A
        // and B and a new selection of B and C, B's pin is reused, C gets a new one, and A's is
        // left over and removed.
        PinAnnotationPtr pin = makeAssetAnnotation(photo, oldPins.take(key));
        pins.insert(key, pin);
        ordered.push_back(pin);
    }
    std::vector<PinAnnotationPtr> gone;
    for (const PinAnnotationPtr& pin : std::as_const(oldPins))
        gone.push_back(pin);
    m_mapView->removeAnnotations(gone);
    m_mapView->addAnnotations(ordered);

    if (m_automaticallyJumpToSelection && !m_suspendJump && ordered.size() == 1) {
        const Coordinate at = ordered.front()->coordinate();
        m_mapView->setCenterCoordinate(at, true);
        if (m_centerAnnotation)
            m_centerAnnotation->setCoordinate(at);
    } else if (!ordered.empty() && !m_suspendJump) {
        // Each pin adds a small rectangle around itself, so even a single pin gives bounds with an
        // extent, and a pin on the very edge of the map does not count as visible.
        MapRect bounds = MapRect::null();
        for (const PinAnnotationPtr& pin : ordered)
            bounds = bounds.united(MapGeometry::mapRectAround(pin->coordinate(), 0.01, 0.01));
        const bool visible = m_mapView->visibleMapRect().contains(bounds);
        if (m_centerAnnotation) {
            // One photo more than 10,000 m from the target is enough for the map to frame the
            // photos alone. If all are nearer, the last branch frames every pin on the map, the
            // target among them.
            const Coordinate target = m_centerAnnotation->coordinate();
            const bool farPhoto = std::any_of(photos->begin(), photos->end(), [&](const PHAssetPtr& photo) {
                return photo && photo->location()
                    && MapGeometry::distanceInMeters(coordinateOf(*photo->location()), target) > 10000;
            });
            if (visible) {
                // The photos are in view: the map stays.
            } else if (farPhoto && ordered.size() == 1) {
                m_mapView->showAnnotations(ordered, false);
                m_mapView->setCenterCoordinate(ordered.front()->coordinate(), false);
            } else if (farPhoto) {
                m_mapView->showAnnotations(ordered, true);
            } else {
                m_mapView->showAnnotations(m_mapView->annotations(), true);
            }
        } else if (!visible) {
            m_mapView->showAnnotations(ordered, true);
        }
    }
    m_assetAnnotations = pins;
}

void LocationControlViewController::showCenterAnnotation(bool tracking, const Coordinate& coordinate)
{
    // There is one target at most; a second call leaves the present one where it is.
    if (!m_mapView || m_centerAnnotation)
        return;
    auto pin = std::make_shared<PinAnnotation>();
    pin->setCoordinate(coordinate.isValid() ? coordinate : m_mapView->centerCoordinate());
    pin->pinTintColor = PinColors::green();
    pin->displayPriority = PinAnnotation::kRequiredPriority;
    pin->isDraggable = true;
    // Ties pin and map together: a finished drag centres the map on the pin, and a finished map
    // move brings the pin to the centre.
    pin->draggingTracksView = tracking;
    pin->canShowCallout = false;
    pin->clusteringIdentifier = QStringLiteral("Geocoding");
    m_centerAnnotation = pin;
    m_mapView->addAnnotation(pin);
    for (const PinAnnotationPtr& selected : m_mapView->selectedAnnotations())
        m_mapView->deselectAnnotation(selected, false);
    updateEnabledStates();
}

// Actions ---------------------------------------------------------------------------------------------------------

void LocationControlViewController::geocodeAction(QObject*)
{
    // A large selection is changed by its rows, without a photo object each.
    const bool large = hasLargeSelection();
    // A large selection has no photo list to check, so only a small one is refused for lack of it.
    if (!m_centerAnnotation || (!large && !assets()))
        return;
    const Coordinate at = m_centerAnnotation->coordinate();
    if (!at.isValid())
        return;
    // Keeps a selection reload that arrives while the places are being saved from moving the map.
    m_suspendJump = true;
    QPointer<LocationControlViewController> self(this);
    // Saving may finish after the pane is gone, hence the guarded pointer.
    const ChangeCompletion completion = [self](bool success, const PHError& error) {
        if (!self)
            return;
        if (!success) {
            // The photo keeps its old place: staying on it lets the user try again.
            Alert alert;
            alert.messageText = GeotaggingViewStrings::tr("The location could not be set.");
            alert.informativeText = error.description;
            alert.buttons = QStringList{GeotaggingViewStrings::tr("OK")};
            LocationControlViewController::alertRunner()(alert);
            return;
        }
        // Raised again around selectNext:, because a reload may have cleared it meanwhile. A
        // selection that changes during that call then leaves map and target in place, ready for
        // the next photo.
        self->m_suspendJump = true;
        if (self->m_automaticallyProceedToNextAsset)
            ActionRouter::shared().sendAction("selectNext:", nullptr, self, self->isViewLoaded() ? self->view() : nullptr);
        self->m_suspendJump = false;
    };
    if (large) {
        PhotoLibraryManager::setLocation(selection()->subset(), locationAt(at), undoManager(), completion);
        return;
    }
    // Copied, because a library change can replace the pane's own list through setAssets.
    const AssetList photos = *assets();
    LocationsByAsset locations;
    for (const PHAssetPtr& photo : photos)
        locations.insert_or_assign(photo, locationAt(at));
    PhotoLibraryManager::setLocations(photos, locations, undoManager(), completion);
}

void LocationControlViewController::centerAction(QObject*)
{
    // The first location is known once the background read has answered. Until then the code below
    // meets an empty pinned list and the action does nothing.
    if (hasLargeSelection() && m_largeSelectionFirstLocation && m_mapView) {
        m_mapView->setCenterCoordinate(*m_largeSelectionFirstLocation, true);
        if (m_centerAnnotation)
            m_centerAnnotation->setCoordinate(*m_largeSelectionFirstLocation);
        return;
    }
    if (!pinnedAssets() || !m_mapView)
        return;
    // The first photo with a place wins, in selection order. The target moves along, so a
    // following geocodeAction would save that place.
    for (const PHAssetPtr& photo : *pinnedAssets()) {
        if (photo && photo->location()) {
            const Coordinate at = coordinateOf(*photo->location());
            m_mapView->setCenterCoordinate(at, true);
            if (m_centerAnnotation)
                m_centerAnnotation->setCoordinate(at);
            return;
        }
    }
}

namespace {
// Moves a point by 10 along one axis. With sign 1, tag 0 goes right, 1 left, 2 up and 3 down; sign
// -1 turns each direction round, so (100, 100) with tag 0 becomes (90, 100). Other tags leave the
// point alone.
QPointF shifted(QPointF point, int tag, int sign)
{
    switch (tag) {
    case 0:
        point.rx() += 10 * sign;
        break;
    case 1:
        point.rx() -= 10 * sign;
        break;
    case 2:
        point.ry() -= 10 * sign;
        break;
    case 3:
        point.ry() += 10 * sign;
        break;
    default:
        break;
    }
    return point;
}
} // namespace

void LocationControlViewController::moveCenterAnnotation(int tag)
{
    if (!m_centerAnnotation || !m_mapView)
        return;
    // The step is taken on screen and converted back, so one press moves the target equally far to
    // the eye at any zoom level.
    const Coordinate moved = m_mapView->convertPoint(shifted(m_mapView->convertCoordinate(m_centerAnnotation->coordinate()), tag, 1));
    if (!moved.isValid())
        return;
    // Negative insets enlarge the rectangle by 200,000 on each side. If that much room around the
    // target is not wholly in view, the map is centred on the target.
    const MapRect room = MapGeometry::mapRectAround(moved, 0.01, 0.01).insetBy(-200000, -200000);
    if (!m_mapView->visibleMapRect().contains(room))
        m_mapView->setCenterCoordinate(moved, false);
    m_centerAnnotation->setCoordinate(moved);
}

void LocationControlViewController::moveMap(int tag)
{
    if (!m_mapView)
        return;
    // The sign is turned round: tag 0 moves the centre 10 to the left, so the map's picture shifts
    // to the right.
    const Coordinate moved = m_mapView->convertPoint(shifted(m_mapView->convertCoordinate(m_mapView->centerCoordinate()), tag, -1));
    if (!moved.isValid())
        return;
    m_mapView->setCenterCoordinate(moved, true);
    if (m_centerAnnotation)
        m_centerAnnotation->setCoordinate(m_mapView->centerCoordinate());
}

void LocationControlViewController::switchMapType(int segmentOrTag)
{
    if (!m_mapView)
        return;
    // The segment ids and the menu tags agree that 1 is satellite; any other value gives the plain
    // map.
    m_mapView->setMapType(segmentOrTag == 1 ? MapType::HybridFlyover : MapType::Standard);
    updateMapTypeControl();
}

void LocationControlViewController::updateMapTypeControl()
{
    if (!m_mapView || !m_mapTypeControl)
        return;
    const MapType type = m_mapView->mapType();
    // The control has two segments, so a map of another type is set back to Standard before one of
    // them is checked.
    if (type != MapType::Standard && type != MapType::HybridFlyover)
        m_mapView->setMapType(MapType::Standard);
    // setChecked does not emit idClicked, so this does not lead back into switchMapType.
    if (QAbstractButton* button = m_mapTypeControl->button(m_mapView->mapType() == MapType::HybridFlyover ? 1 : 0))
        button->setChecked(true);
}

void LocationControlViewController::zoomAction(bool zoomIn)
{
    if (m_mapView)
        m_mapView->setZoomLevel(m_mapView->zoomLevel() + (zoomIn ? 1 : -1), true);
}

void LocationControlViewController::toggleJumpToSelection() { setAutomaticallyJumpToSelection(!m_automaticallyJumpToSelection); }

void LocationControlViewController::toggleAutomaticallyProceedToNext()
{
    setAutomaticallyProceedToNextAsset(!m_automaticallyProceedToNextAsset);
}

void LocationControlViewController::restoreDefaults()
{
    // Removing the stored values lets the registered ones show through, and the setters then carry
    // them to the fields and the listeners. This relies on viewDidLoad having registered them.
    UserDefaults::standard().removeObject(QStringLiteral("automaticallyProceedToNextAsset"));
    UserDefaults::standard().removeObject(QStringLiteral("automaticallyJumpToSelection"));
    const MorvaneDefaults defaults = MorvaneDefaults::standard();
    setAutomaticallyProceedToNextAsset(defaults.automaticallyProceedToNextAsset());
    setAutomaticallyJumpToSelection(defaults.automaticallyJumpToSelection());
}

void LocationControlViewController::showTargetAnnotation()
{
    if (m_mapView && !m_centerAnnotation)
        showCenterAnnotation(true, m_mapView->centerCoordinate());
}

void LocationControlViewController::hideTargetAnnotation()
{
    if (!m_centerAnnotation)
        return;
    // The pin is taken off the map before the pointer is given up, since the pointer is what tells
    // the map which pin to remove.
    if (m_mapView)
        m_mapView->removeAnnotation(m_centerAnnotation);
    m_centerAnnotation.reset();
    updateEnabledStates();
}

bool LocationControlViewController::validateUserInterfaceItem(QAction* item)
{
    // The same conditions as in updateEnabledStates, for menu items and shortcuts instead of
    // buttons; a change to one belongs in the other.
    const QByteArray action = ActionRouter::selector(item);
    if (action == "centerAction:")
        return m_hasAssetLocation;
    if (action == "geocodeAction:")
        return m_hasAssets && m_centerAnnotation;
    return ControlViewController::validateUserInterfaceItem(item);
}

bool LocationControlViewController::validateMenuItem(QAction* item)
{
    // Asking whether an item is allowed also sets its check mark, taken from the pane's state and
    // not from the item's last click.
    const QByteArray action = ActionRouter::selector(item);
    if (action == "toggleJumpToSelection:") {
        item->setChecked(m_automaticallyJumpToSelection);
        return true;
    }
    if (action == "toggleAutomaticallyProceedToNext:") {
        item->setChecked(m_automaticallyProceedToNextAsset);
        return true;
    }
    if (action == "switchMapType:") {
        const bool hybrid = m_mapView && m_mapView->mapType() == MapType::HybridFlyover;
        const qint64 tag = ActionRouter::tag(item);
        item->setChecked((hybrid && tag == 1) || (!hybrid && tag == 0));
        return bool(m_mapView);
    }
    return validateUserInterfaceItem(item);
}

// The library -----------------------------------------------------------------------------------------------------

void LocationControlViewController::photoLibraryDidChange(const PHChange& change)
{
    // A large selection comes again from the viewer when its list changes.
    if (hasLargeSelection() || !assets())
        return;
    // Changed photos are swapped in a copy at their old positions, so order and length stay. A
    // photo that has no object after the change keeps its old entry.
    AssetList updated = *assets();
    bool replaced = false;
    for (PHAssetPtr& photo : updated) {
        const auto details = change.changeDetailsForObject(photo);
        if (details && details->objectAfterChanges()) {
            photo = details->objectAfterChanges();
            replaced = true;
        }
    }
    if (!replaced)
        return;
    // setAssets leads to assetsDidSet, and the flag makes this a refresh of the pins that leaves
    // the map where it is.
    m_suspendJump = true;
    setAssets(updated);
    m_suspendJump = false;
}

// Pins on the map -------------------------------------------------------------------------------------------------

void LocationControlViewController::configureAnnotationView(MapView&, AnnotationView& view)
{
    // The target uses the same picture as the fixed crosshairs, so exchanging the two during a map
    // move does not change how it looks.
    if (view.annotation == m_centerAnnotation) {
        view.image = CrosshairsImageView::crosshairsImage();
        view.isDraggable = true;
    }
    view.zPosition = 0;
}

void LocationControlViewController::didAddAnnotationViews(MapView& map)
{
    if (!m_centerAnnotation)
        return;
    // Photo pins lie at 0, so 1000 puts the target above them. This is repeated whenever views are
    // added, and skipped while the map has no view for the target.
    if (AnnotationView* view = map.viewForAnnotation(m_centerAnnotation.get())) {
        view->zPosition = 1000;
        map.bringToFront(m_centerAnnotation.get());
    }
}

void LocationControlViewController::didSelectAnnotationView(MapView&, AnnotationView& view)
{
    // Emptied first, so that a pin without a photo does not show what an earlier selection left in
    // this view.
    view.leftCalloutAccessoryView.clear();
    view.rightCalloutAccessoryView.clear();
    view.detailCalloutAccessoryView.clear();
    // The pointer form of any_cast gives null instead of throwing when the reference holds no
    // photo, as with the target pin.
    const PHAssetPtr* photo = std::any_cast<PHAssetPtr>(&view.annotation->reference);
    if (!photo || !*photo || !view.isPin())
        return;
    auto* image = new PhotoImageView;
    image->setObjectName(QStringLiteral("calloutThumbnail"));
    image->setFixedSize(32, 32);
    auto loader = std::make_shared<PhotoImageLoader>(image);
    loader->loadImage(*photo, true, QSize(32, 32), true);
    view.leftCalloutAccessoryView = image;
    // The view has to hold the loader: the local pointer ends with this method, possibly before
    // the thumbnail has arrived.
    view.owned = loader;
}

void LocationControlViewController::didChangeDragState(MapView& map, AnnotationView& view, AnnotationDragState newState,
                                                       AnnotationDragState oldState)
{
    // Only the step from Ending to None counts, so a drag saves one place when it is finished and
    // none on the way.
    if (newState != AnnotationDragState::None || oldState != AnnotationDragState::Ending)
        return;
    const PinAnnotationPtr pin = view.annotation;
    if (const PHAssetPtr* photo = std::any_cast<PHAssetPtr>(&pin->reference); photo && *photo) {
        const Coordinate at = pin->coordinate();
        if (!at.isValid())
            return;
        LocationsByAsset locations;
        locations.insert_or_assign(*photo, locationAt(at));
        // Stays set after this method until the next assetsDidSet clears it, so the reload that
        // follows the save does not move the map.
        m_suspendJump = true;
        PhotoLibraryManager::setLocations({*photo}, locations, undoManager());
        return;
    }
    if (pin == m_centerAnnotation && pin->draggingTracksView)
        map.setCenterCoordinate(pin->coordinate(), false);
}

void LocationControlViewController::regionWillChange(MapView& map, bool)
{
    if (!m_centerAnnotation)
        return;
    // During a move the target's own view turns transparent and the fixed crosshairs stand in for
    // it. The pin's coordinate is brought to the centre only afterwards, so the pin would
    // otherwise drift away with the map.
    if (AnnotationView* view = map.viewForAnnotation(m_centerAnnotation.get())) {
        view->alpha = 0;
        if (m_centeredCrosshairs)
            m_centeredCrosshairs->show();
    }
}

void LocationControlViewController::regionDidChange(MapView& map, bool)
{
    if (!m_centerAnnotation)
        return;
    if (AnnotationView* view = map.viewForAnnotation(m_centerAnnotation.get())) {
        view->zPosition = 1000;
        map.bringToFront(m_centerAnnotation.get());
        view->alpha = 1;
        if (m_centeredCrosshairs)
            m_centeredCrosshairs->hide();
    }
    // The target takes the map's centre once the move is over, so the place the user pans to is
    // the one geocodeAction saves.
    if (m_centerAnnotation->draggingTracksView)
        m_centerAnnotation->setCoordinate(map.centerCoordinate());
}

void LocationControlViewController::didFailLoadingMap(MapView&, const QString& error)
{
    qWarning().noquote() << GeotaggingViewStrings::mapFailedToLoad() + error;
}

// Drops -----------------------------------------------------------------------------------------------------------

bool LocationControlViewController::dropAssets(const AssetList& photos, AssetDraggingSource* source,
                                               const QPointF& windowPoint)
{
    // False tells the caller that the drop was not taken; nothing has been changed by then.
    if (!acceptsAssetAttributes() || !m_mapView || photos.empty())
        return false;
    // Turns a window point into a map point by subtracting the map's corner. A drop at (500, 300)
    // on a map whose corner is at (200, 100) lands at (300, 200).
    const QPointF inMap = windowPoint - QPointF(m_mapView->mapTo(m_mapView->window(), QPoint(0, 0)));
    const Coordinate at = m_mapView->convertPoint(inMap);
    if (!at.isValid())
        return false;
    LocationsByAsset locations;
    for (const PHAssetPtr& photo : photos)
        locations.insert_or_assign(photo, locationAt(at));
    // The dropped photos become the pane's selection, and the flag keeps the map from jumping to
    // their old places just before the new ones are saved.
    m_suspendJump = true;
    setAssets(photos);
    PhotoLibraryManager::setLocations(photos, locations, undoManager());
    if (source)
        source->selectDraggedAssets();
    return true;
}
