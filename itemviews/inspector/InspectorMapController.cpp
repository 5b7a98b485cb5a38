/*
 * Shows the places of photos on a map, either as one draggable pin per photo or as a single point
 * cloud. The map view is made the first time there is something to show, and its box is hidden
 * when there is nothing. Both update functions first lay the map out, then replace its contents,
 * and move the visible part only if the new places do not fit in it. A dropped pin goes the other
 * way: its photo is looked up and the new location written to the library.
 */
#include "itemviews/inspector/InspectorMapController.h"

#include "library/PHAssetExtension.h"
#include "library/PhotoLibraryManager.h"

#include <QFrame>
#include <QLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The map and its box shown and laid out at once, so that what is fitted next measures the size the user sees.
void showLaidOut(QWidget* map, QFrame* box)
{
    map->show();
    if (!box)
        return;
    box->show();
    // Qt would otherwise lay the box out on a later event, and the map would still have its old
    // size when it is measured.
    if (box->layout())
        box->layout()->activate();
}

} // namespace

InspectorMapController::InspectorMapController(QFrame* mapViewBox, std::function<UndoManager*()> undoManager,
                                               QObject* parent)
    : QObject(parent)
    , m_mapViewBox(mapViewBox)
    , m_undoManager(std::move(undoManager))
{
    // The first photo with a location or the first large selection shows the map: its library is loaded meanwhile,
    // once the window has come up, instead of then, on the main thread.
    QTimer::singleShot(0, this, [] { MapView::preloadLibrary(); });
}

InspectorMapController::~InspectorMapController()
{
    // The map belongs to the box, not to this object, and can outlive it; without this it would
    // call a destroyed delegate.
    if (m_mapView)
        m_mapView->setDelegate(nullptr);
}

MapView* InspectorMapController::makeMapViewIfNeeded()
{
    if (m_mapView)
        return m_mapView;
    if (!m_mapViewBox)
        return nullptr;
    auto* map = new MapView(m_mapViewBox);
    map->setObjectName(QStringLiteral("inspectorMapView"));
    map->setMapType(MapType::Standard);
    map->showsCompass = false;
    map->setDelegate(this);
    QLayout* layout = m_mapViewBox->layout();
    // A layout already on the box is reused, since a widget can have only one; a new one installs
    // itself through its parent argument.
    if (!layout) {
        layout = new QVBoxLayout(m_mapViewBox);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(map);
    m_mapView = map;
    return map;
}

void InspectorMapController::updateMapAnnotations(const AssetList& fetchedAssets)
{
    QHash<QString, PinAnnotationPtr> pins;
    QHash<const PinAnnotation*, PHAssetPtr> assets;
    // The hashes have no order, so this list keeps the pins in the order of the photos.
    std::vector<PinAnnotationPtr> ordered;
    for (const PHAssetPtr& photo : fetchedAssets) {
        // Repeated identifiers are skipped, so a photo listed twice gets one pin.
        if (!photo || !photo->location() || pins.contains(photo->localIdentifier()))
            continue;
        auto pin = std::make_shared<PinAnnotation>();
        pin->title = PHAssetExtension::cachedTitle(*photo).value_or(QString());
        pin->setCoordinate({photo->location()->latitude, photo->location()->longitude});
        pin->clusteringIdentifier = QStringLiteral("InspectorPinAnnotationView");
        pins.insert(photo->localIdentifier(), pin);
        // The key is a bare pointer, valid only while m_annotations shares ownership of the pin.
        // Both tables must therefore be replaced together.
        assets.insert(pin.get(), photo);
        ordered.push_back(pin);
    }
    if (ordered.empty()) {
        if (m_mapView)
            m_mapView->removeAnnotations(m_mapView->annotations());
        m_annotations.clear();
        m_assetsByPin.clear();
        if (m_mapViewBox)
            m_mapViewBox->hide();
        return;
    }
    MapView* map = makeMapViewIfNeeded();
    if (!map)
        return;
    // The fit rules measure the map at its shown size.
    showLaidOut(map, m_mapViewBox);
    // Counted before the old pins go. Taken afterwards it would be 0, and a single pin would
    // always be refitted instead of keeping the user's zoom.
    const size_t previousCount = map->annotations().size();
    map->removeAnnotations(map->annotations());
    map->addAnnotations(ordered);
    if (previousCount != 0 && ordered.size() == 1) {
        // One pin: recentre (keeping the zoom) only when it is not well inside the visible map.
        const MapRect inside = map->visibleMapRect().insetBy(20, 20);
        const std::vector<PinAnnotationPtr> seen = map->annotationsInMapRect(inside);
        if (std::find(seen.begin(), seen.end(), ordered.front()) == seen.end())
            map->setCenterCoordinate(ordered.front()->coordinate(), false);
    } else {
        MapRect bounds = MapRect::null();
        // Each pin adds a small area around itself, so one pin, or several on the same spot, still
        // gives a rectangle with some extent to fit.
        for (const PinAnnotationPtr& pin : ordered)
            bounds = bounds.united(MapGeometry::mapRectAround(pin->coordinate(), 0.01, 0.01));
        if (!map->visibleMapRect().contains(bounds))
            map->showAnnotations(map->annotations(), false);
    }
    m_annotations = pins;
    m_assetsByPin = assets;
    map->show();
    if (m_mapViewBox)
        m_mapViewBox->show();
}

void InspectorMapController::updateMapPlaces(const MapPointCloudPtr& places)
{
    // The point cloud has no pins to drag, so no pin may lead to a photo any longer.
    m_annotations.clear();
    m_assetsByPin.clear();
    if (!places || places->empty()) {
        if (m_mapView) {
            m_mapView->removeAnnotations(m_mapView->annotations());
            m_mapView->setPointCloud(nullptr, {});
        }
        if (m_mapViewBox)
            m_mapViewBox->hide();
        return;
    }
    MapView* map = makeMapViewIfNeeded();
    if (!map)
        return;
    showLaidOut(map, m_mapViewBox);
    map->removeAnnotations(map->annotations());
    map->setPointCloud(places, QColor(0xe5, 0x39, 0x35));
    const MapRect bounds = places->shortestBoundingMapRect();
    const MapRect visible = map->visibleMapRect();
    // The map repeats sideways, so the same places may be in view one world width further left.
    // With a world width of 1, bounds from 0.98 to 1.02 are also visible in a view from -0.05 to
    // 0.05, because the shifted bounds run from -0.02 to 0.02. The map moves only if neither
    // position fits.
    if (!visible.contains(bounds)
        && !visible.contains(MapRect{{bounds.origin.x - MapGeometry::kWorldSize, bounds.origin.y}, bounds.size}))
        map->setVisibleMapRect(bounds, false, QMarginsF(20, 40, 20, 10));
}

void InspectorMapController::configureAnnotationView(MapView&, AnnotationView& view)
{
    view.canShowCallout = true;
    view.isDraggable = true;
    view.displayPriority = PinAnnotation::kDefaultHighPriority;
    // The same identifier as on the pins made in updateMapAnnotations(); the two have to stay
    // equal for view and pin to agree on their cluster group.
    view.clusteringIdentifier = QStringLiteral("InspectorPinAnnotationView");
}

void InspectorMapController::didChangeDragState(MapView&, AnnotationView& view, AnnotationDragState newState,
                                                AnnotationDragState oldState)
{
    // Only the step from Ending to None stores a location, so one drag makes one library edit and
    // the states passed on the way make none.
    if (newState != AnnotationDragState::None || oldState != AnnotationDragState::Ending)
        return;
    // An annotation that is not in the table gives null here and changes nothing.
    const PHAssetPtr photo = m_assetsByPin.value(view.annotation.get());
    if (!photo)
        return;
    const Coordinate at = view.annotation->coordinate();
    if (!at.isValid())
        return;
    LocationsByAsset locations;
    locations.insert_or_assign(photo, PHLocation(at.latitude, at.longitude));
    // Without an undo callback the edit is still made, with a null undo manager.
    PhotoLibraryManager::setLocations({photo}, locations, m_undoManager ? m_undoManager() : nullptr);
}
