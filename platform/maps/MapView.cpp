/*
 * Shows a map with pins, lines and a cloud of places over it, under a camera held here as a centre
 * and a whole-number radius and pushed to the map backend. The public camera setters end in
 * applyCamera, which wraps and clamps the target, tells the delegate and repaints; a mouse pan
 * writes the centre itself and reports only at its start and end. The backend calls paintOverlay
 * back to draw the lines from a cached layer, then the cloud, then the pins. Hit tests use the
 * same conversions and pin frames as the drawing. Delegate calls may remove pins, so the drag code
 * looks its entry up again after each one.
 */
#include "platform/maps/MapView.h"

#include "platform/maps/MapBackend.h"
#include "platform/maps/ZoomLevel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// The map library's flat maps are four radii wide (2r/π pixels per radian), not 2πr.
constexpr double kWorldRadii = 4;
// The radius of zoom -1, which makes the world 64 view points wide; clampedRadius raises this
// floor for views taller than that.
constexpr double kMinRadius = 16;
constexpr double kMaxRadius = 33554432; // zoom 20
constexpr double kMaxFitZoom = 15;      // fitting a single point stops here
// Camera distance times radius: a radius of 6378137 stands for a distance of 1000 metres, and
// doubling the radius halves the distance.
constexpr double kDistanceUnit = 6378137.0 * 1000;

// A pin: a round head on a short needle whose tip is the point.
constexpr double kPinWidth = 18;
// frameAt, the pixmap and the cloud's hit test all take the pin's size from these two values, so
// that what is clicked is what was drawn.
constexpr double kPinHeight = 30;

// The world is 128 view points wide at zoom 0 and doubles with each step: zoom 0 gives radius 32,
// zoom 2 gives 128 (512 points wide), zoom 20 gives kMaxRadius.
double radiusForZoom(double zoom) { return 128 * std::exp2(zoom) / kWorldRadii; }

// View points per map point. With a world of 2^28 map points, the radius of zoom 15 (1048576)
// gives 1/64 and the largest radius gives 0.5, so even the closest view has two map points to a
// view point.
double scaleForRadius(double radius) { return kWorldRadii * radius / MapGeometry::kWorldSize; }

// The map library's zoom value for a radius.
long libraryZoom(int radius) { return std::lround(200 * std::log(double(radius))); }

// Draws a colour's pin once and keeps it for later frames. The reference points into the cache, so
// use it before asking for another colour. QPixmap belongs to the GUI thread, and so does this
// function.
const QPixmap& pinPixmap(const QColor& color)
{
    static QHash<QRgb, QPixmap> cache;
    const auto found = cache.constFind(color.rgba());
    if (found != cache.constEnd())
        return *found;
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(int(kPinWidth * ratio), int(kPinHeight * ratio)));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const double headRadius = kPinWidth / 2 - 1.5;
    // The head is centred at (9, 9) with a radius of 7.5, which leaves 1.5 points for its outline;
    // the needle runs from there down to y 29.5, so its tip is at the bottom centre of the pixmap,
    // where frameAt puts the point.
    const QPointF head(kPinWidth / 2, headRadius + 1.5);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.drawLine(QPointF(kPinWidth / 2, head.y()), QPointF(kPinWidth / 2, kPinHeight - 0.5));
    p.setPen(QPen(color.darker(140), 1.5));
    p.setBrush(color);
    p.drawEllipse(head, headRadius, headRadius);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawEllipse(head + QPointF(-2.5, -2.5), 2.5, 2.5);
    // The painter has to finish before the pixmap is copied into the cache, as a pixmap still
    // being painted on can't simply be shared.
    p.end();
    return *cache.insert(color.rgba(), pixmap);
}

// Projects p on the line through a and b and holds the result between the two ends. For a = (0,
// 0), b = (10, 0) and p = (13, 4), t is 1.3, held to 1, so the nearest point is b and the distance
// 5. When a and b coincide, t stays 0 and the distance to a comes out, without a division by zero.
double segmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
    const QPointF nearest = a + t * ab;
    return std::hypot(p.x() - nearest.x(), p.y() - nearest.y());
}

} // namespace

// A pin stands on its point while an image is centred on it: for the point (100, 100) the pin's
// frame is (91, 70) with a size of 18 by 30. The image's size is divided by its pixel ratio,
// because frames are in view points.
QRectF AnnotationView::frameAt(const QPointF& point) const
{
    if (isPin())
        return {point.x() - kPinWidth / 2, point.y() - kPinHeight, kPinWidth, kPinHeight};
    const QSizeF size = QSizeF(image.size()) / image.devicePixelRatio();
    return {point.x() - size.width() / 2, point.y() - size.height() / 2, size.width(), size.height()};
}

// What the view keeps for each pin. Entries are held through unique_ptr, so a pointer to one stays
// good while others come and go, until its own annotation is removed.
struct MapView::Entry {
    AnnotationView view;
    // Taken from a rising counter, so no two entries share a value and the drawing order has no
    // ties left.
    quint64 order = 0;
    AnnotationDragState dragState = AnnotationDragState::None;
    // Kept so that removal can cut it: the annotation is shared and may live on, and its later
    // moves must no longer repaint this map.
    QMetaObject::Connection moved;
};

MapView::MapView(QWidget* parent)
    : QWidget(parent)
    , m_backend(makeMapBackend(this, {[this](QPainter& painter) { paintOverlay(painter); }, [this] { pushCamera(); }}))
{
    setObjectName(QStringLiteral("mapView"));
    // Focus by click lets keyPressEvent hear Escape while a pin is being dragged.
    setFocusPolicy(Qt::ClickFocus);
    setMinimumSize(60, 40);
    // The theme is set before the camera, since pushCamera reads the backend's zoom limits to
    // choose a radius at which the centre can be moved.
    m_backend->setTheme(themeIdForMapType(m_mapType));
    m_radius = clampedRadius(radiusForZoom(2));
    m_center = {20, 0};
    pushCamera();
}

// Annotations can outlive the view. Cutting the connections first means that no move reaches the
// lambda while the members it uses are being destroyed.
MapView::~MapView()
{
    for (auto& entry : m_entries)
        disconnect(entry->moved);
}

void MapView::preloadLibrary() { preloadMapBackend(); }

// Six map types share two themes, which is why setMapType compares theme names and not types:
// going from Standard to MutedStandard loads nothing.
QString MapView::themeIdForMapType(MapType type)
{
    switch (type) {
    case MapType::Standard:
    case MapType::MutedStandard:
        return QStringLiteral("earth/plain/plain.dgml");
    case MapType::Satellite:
    case MapType::Hybrid:
    case MapType::SatelliteFlyover:
    case MapType::HybridFlyover:
        return QStringLiteral("earth/bluemarble/bluemarble.dgml");
    }
    return QStringLiteral("earth/plain/plain.dgml");
}

void MapView::setMapType(MapType type)
{
    if (type == m_mapType)
        return;
    const QString oldTheme = themeIdForMapType(m_mapType);
    m_mapType = type;
    if (themeIdForMapType(type) != oldTheme) {
        m_backend->setTheme(themeIdForMapType(type));
        // A new theme may bring other zoom limits or a moved view, so the camera is pushed again;
        // this returns at once if the backend still stands where it should.
        pushCamera();
    }
}

bool MapView::worksOffline() const { return m_backend->worksOffline(); }

void MapView::setWorksOffline(bool offline) { m_backend->setWorksOffline(offline); }

// Camera ---------------------------------------------------------------------------------------------------------

Coordinate MapView::centerCoordinate() const { return m_center; }

double MapView::scale() const { return scaleForRadius(m_radius); }

// Our zoom range, and no radius so small that the world is shorter than the view.
int MapView::clampedRadius(double radius) const
{
    // The world is as high as it is wide, four radii, so a view 600 points high needs a radius of
    // at least 150. The limit follows the height, which is why resizeEvent clamps again. An
    // infinite or NaN radius becomes the largest one.
    const double low = std::max(kMinRadius, std::ceil(height() / kWorldRadii));
    return int(std::lround(std::clamp(std::isfinite(radius) ? radius : kMaxRadius, low, kMaxRadius)));
}

// The map library may move its own view (when it first lays out, when its theme loads): ours stays the one shown.
void MapView::pushCamera()
{
    // Until the backend is made, the library's view has nothing to follow.
    MapBackend* widget = m_backend.get();
    // The calls below can make the backend report a move, which leads back here through the
    // callback given in the constructor; the flag ends that inner call instead of letting it
    // recurse.
    if (!widget || m_pushingCamera)
        return;
    // Latitude and longitude are compared with a tolerance because the backend may return them
    // slightly rounded; an exact test could push the same camera over and over.
    if (widget->radius() == m_radius && std::abs(widget->centerLatitude() - m_center.latitude) < 1e-9
        && std::abs(widget->centerLongitude() - m_center.longitude) < 1e-9)
        return;
    m_pushingCamera = true;
    // The library moves its centre only at a radius inside its theme's zoom range (it takes any radius): centre
    // at the nearest such radius, then set ours.
    int inRange = std::max(1, m_radius);
    // Steps down by a quarter until the zoom fits. With a maximum of 2000, radius 30000 has zoom
    // 2062, 22500 has 2004, and 16875 has 1947 and is taken.
    while (inRange > 1 && libraryZoom(inRange) > widget->maximumZoom())
        inRange = inRange * 3 / 4;
    // The added 1 keeps small radii growing: a quarter of 1 is 0 in whole numbers, and without it
    // the loop would never end.
    while (libraryZoom(inRange) < widget->minimumZoom())
        inRange = inRange + inRange / 4 + 1;
    widget->setRadius(inRange);
    widget->centerOn(m_center.longitude, m_center.latitude);
    widget->setRadius(m_radius);
    m_pushingCamera = false;
}

// Sets the camera for the setters, the fit and the resize. The move happens at once; `animated` is
// only handed on to the delegate. Unless `keepFit` is set, a remembered fit is dropped even if the
// camera turns out not to move.
void MapView::applyCamera(const MapPoint& center, double radius, bool animated, bool keepFit)
{
    if (!keepFit)
        m_fit.reset();
    const int newRadius = clampedRadius(radius);
    // The double fmod brings x into the world from either side, as fmod keeps the sign: -10
    // becomes the world's width less 10, and 5 past the east edge becomes 5. North and south don't
    // repeat, so y is held at the edge.
    const Coordinate target = MapGeometry::coordinateForMapPoint(
        {std::fmod(std::fmod(center.x, MapGeometry::kWorldSize) + MapGeometry::kWorldSize, MapGeometry::kWorldSize),
         std::clamp(center.y, 0.0, MapGeometry::kWorldSize)});
    // Nothing changed means no delegate calls and no signal, so a caller that sets the same camera
    // again from a region callback doesn't start a loop.
    if (newRadius == m_radius && std::abs(m_center.latitude - target.latitude) < 1e-12
        && std::abs(m_center.longitude - target.longitude) < 1e-12)
        return;
    if (m_delegate)
        m_delegate->regionWillChange(*this, animated);
    m_center = target;
    m_radius = newRadius;
    pushCamera();
    repaintMap();
    updateCallout();
    if (m_delegate)
        m_delegate->regionDidChange(*this, animated);
    emit regionDidChange();
}

void MapView::setCenterCoordinate(const Coordinate& center, bool animated)
{
    if (!center.isValid())
        return;
    applyCamera(MapGeometry::mapPointForCoordinate(center), m_radius, animated);
}

CoordinateRegion MapView::region() const { return MapGeometry::regionForMapRect(visibleMapRect()); }

void MapView::setRegion(const CoordinateRegion& region, bool animated)
{
    setVisibleMapRect(MapGeometry::mapRectForRegion(region), animated);
}

// The rectangle isn't wrapped: with the centre at x = 100 and a view 1000 map points wide it
// starts at -400. Callers must expect it to reach past the world's edges.
MapRect MapView::visibleMapRect() const
{
    const double s = scale();
    const MapPoint center = MapGeometry::mapPointForCoordinate(centerCoordinate());
    const double w = width() / s;
    const double h = height() / s;
    return {{center.x - w / 2, center.y - h / 2}, {w, h}};
}

void MapView::setVisibleMapRect(const MapRect& rect, bool animated, const QMarginsF& edgePadding)
{
    if (rect.isNull())
        return;
    // Fitted again when the view changes size (it may not have its final size yet), until the camera moves.
    m_fit = Fit{rect, edgePadding};
    // The fit is stored first, and fitCamera asks applyCamera to keep it; otherwise this very call
    // would drop it again.
    fitCamera(rect, edgePadding, animated);
}

// Finds the largest scale at which the rectangle fits between the paddings. In a 400 by 300 view
// with margins of 20 left and right, 40 above and 10 below, 360 by 250 points are free; a
// rectangle of 36000 by 50000 map points would allow 0.01 across but only 0.005 down, so 0.005 is
// used.
void MapView::fitCamera(const MapRect& rect, const QMarginsF& edgePadding, bool animated)
{
    // At least one point, so that padding larger than the view can't give a zero or negative
    // scale.
    const double w = std::max(1.0, width() - edgePadding.left() - edgePadding.right());
    const double h = std::max(1.0, height() - edgePadding.top() - edgePadding.bottom());
    // A side of no length sets no limit and leaves the choice to the other one. For a single point
    // both are infinite, and the zoom 15 limit below decides.
    double s = std::min(rect.size.width > 0 ? w / rect.size.width : INFINITY,
                        rect.size.height > 0 ? h / rect.size.height : INFINITY);
    const double maxScale = scaleForRadius(radiusForZoom(kMaxFitZoom));
    if (!std::isfinite(s) || s > maxScale)
        s = maxScale;
    // Rounded down, because a radius rounded up could push the edges of the rectangle out of the
    // padded area.
    const double radius = std::floor(s * MapGeometry::kWorldSize / kWorldRadii);
    // The padding shifts the centre by half the difference between opposite insets.
    const double actual = scaleForRadius(clampedRadius(radius));
    // A fitted region shows nothing beyond the top or bottom edge of the world: the map has nothing to draw there.
    const double halfHeight = std::min(height() / 2.0 / actual, MapGeometry::kWorldSize / 2);
    // With 40 points of padding above and 10 below, the centre moves 15 points north, so the
    // rectangle appears 15 points lower. The shift uses the scale of the clamped radius, which can
    // differ from the one asked for. Capping halfHeight at half the world keeps the clamp's lower
    // limit from passing its upper one.
    const MapPoint center{rect.midX() - (edgePadding.left() - edgePadding.right()) / 2 / actual,
                          std::clamp(rect.midY() - (edgePadding.top() - edgePadding.bottom()) / 2 / actual, halfHeight,
                                     MapGeometry::kWorldSize - halfHeight)};
    applyCamera(center, radius, animated, true);
}

double MapView::cameraDistance() const { return kDistanceUnit / m_radius; }

void MapView::setCameraDistance(double metres, bool animated)
{
    // Written this way round so that NaN is turned away along with zero and negative values. Very
    // short distances end at the largest radius: 1 metre gives about 190, not 1.
    if (!(metres > 0))
        return;
    applyCamera(MapGeometry::mapPointForCoordinate(centerCoordinate()), kDistanceUnit / metres, animated);
}

double MapView::zoomLevel() const
{
    // The rectangle has no height and runs along the whole bottom edge, so only the span of
    // longitude carries information. setZoomLevel measures the same one, so that both start from
    // the same zoom.
    return ZoomLevel::zoomLevel(width(), convertRect(QRectF(0, height(), width(), 0)));
}

void MapView::setZoomLevel(double zoom, bool animated)
{
    // A map not laid out yet shows no longitude; it keeps its camera.
    if (width() <= 0)
        return;
    // The wanted zoom is turned into a factor on the present camera distance, so the result passes
    // through the same clamping as the other setters and may stop short of the zoom asked for.
    const double factor = ZoomLevel::distanceFactor(width(), convertRect(QRectF(0, height(), width(), 0)), zoom);
    if (!std::isfinite(factor) || factor <= 0)
        return;
    setCameraDistance(cameraDistance() * factor, animated);
}

// Conversions ----------------------------------------------------------------------------------------------------

QPointF MapView::viewPointForMapPoint(const MapPoint& point) const
{
    const double s = scale();
    const MapPoint center = MapGeometry::mapPointForCoordinate(centerCoordinate());
    // For a centre 100 map points short of the east edge and a point 100 past the west edge, dx is
    // 200 less a world; adding a world gives 200, just right of the centre. One correction is
    // enough as long as both lie inside the world.
    double dx = point.x - center.x;
    // The map repeats east and west: take the copy nearest the centre.
    if (dx > MapGeometry::kWorldSize / 2)
        dx -= MapGeometry::kWorldSize;
    else if (dx < -MapGeometry::kWorldSize / 2)
        dx += MapGeometry::kWorldSize;
    return {width() / 2.0 + dx * s, height() / 2.0 + (point.y - center.y) * s};
}

// Not wrapped and not clamped, so the result may lie outside the world; convertPoint deals with
// that, while convertRect needs it in order to span the edge.
MapPoint MapView::mapPointForViewPoint(const QPointF& point) const
{
    const double s = scale();
    const MapPoint center = MapGeometry::mapPointForCoordinate(centerCoordinate());
    return {center.x + (point.x() - width() / 2.0) / s, center.y + (point.y() - height() / 2.0) / s};
}

QPointF MapView::convertCoordinate(const Coordinate& coordinate) const
{
    return viewPointForMapPoint(MapGeometry::mapPointForCoordinate(coordinate));
}

Coordinate MapView::convertPoint(const QPointF& point) const
{
    MapPoint p = mapPointForViewPoint(point);
    // There is no map above or below the world. The pin drag relies on the invalid coordinate to
    // leave the pin where it last was.
    if (p.y < 0 || p.y > MapGeometry::kWorldSize)
        return invalidCoordinate();
    p.x = std::fmod(std::fmod(p.x, MapGeometry::kWorldSize) + MapGeometry::kWorldSize, MapGeometry::kWorldSize);
    return MapGeometry::coordinateForMapPoint(p);
}

CoordinateRegion MapView::convertRect(const QRectF& rect) const
{
    const MapPoint a = mapPointForViewPoint(rect.topLeft());
    const MapPoint b = mapPointForViewPoint(rect.bottomRight());
    // The corners can come in any order, so the origin is the smaller of each pair and the size
    // the absolute difference.
    return MapGeometry::regionForMapRect({{std::min(a.x, b.x), std::min(a.y, b.y)},
                                          {std::abs(b.x - a.x), std::abs(b.y - a.y)}});
}

// Pins -----------------------------------------------------------------------------------------------------------

MapView::Entry* MapView::entryFor(const PinAnnotation* annotation) const
{
    for (const auto& entry : m_entries) {
        if (entry->view.annotation.get() == annotation)
            return entry.get();
    }
    return nullptr;
}

void MapView::addAnnotation(const PinAnnotationPtr& annotation) { addAnnotations({annotation}); }

void MapView::addAnnotations(const std::vector<PinAnnotationPtr>& annotations)
{
    bool added = false;
    for (const PinAnnotationPtr& annotation : annotations) {
        // Null and already added annotations are skipped; a repeat within the same list is caught
        // too, as each one is stored before the next is checked.
        if (!annotation || entryFor(annotation.get()))
            continue;
        auto entry = std::make_unique<Entry>();
        AnnotationView& view = entry->view;
        // The view takes the annotation's settings once, here. The connection below follows only
        // its coordinate.
        view.annotation = annotation;
        view.reuseIdentifier = annotation->clusteringIdentifier.value_or(QStringLiteral("pin"));
        view.pinTintColor = annotation->pinTintColor.value_or(PinColors::red());
        view.displayPriority = annotation->displayPriority;
        view.isDraggable = annotation->isDraggable;
        view.canShowCallout = annotation->canShowCallout;
        view.animatesDrop = annotation->animatesDrop;
        view.clusteringIdentifier = annotation->clusteringIdentifier;
        entry->order = m_nextOrder++;
        entry->moved = connect(annotation.get(), &PinAnnotation::coordinateChanged, this, [this] {
            repaintMap();
            updateCallout();
        });
        // Stored before the delegate is called, so that lookups from configureAnnotationView find
        // it. The local pointer is empty after the move, hence back(). What the delegate sets now
        // overrides the annotation's values.
        m_entries.push_back(std::move(entry));
        if (m_delegate)
            m_delegate->configureAnnotationView(*this, m_entries.back()->view);
        added = true;
    }
    if (!added)
        return;
    repaintMap();
    if (m_delegate)
        m_delegate->didAddAnnotationViews(*this);
}

void MapView::removeAnnotation(const PinAnnotationPtr& annotation) { removeAnnotations({annotation}); }

void MapView::removeAnnotations(const std::vector<PinAnnotationPtr>& annotations)
{
    bool removed = false;
    for (const PinAnnotationPtr& annotation : annotations) {
        const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                        [&](const auto& entry) { return entry->view.annotation == annotation; });
        if (found == m_entries.end())
            continue;
        disconnect((*found)->moved);
        // A delegate may remove the pin that is being dragged; ending the gesture here makes the
        // mouse moves that follow do nothing.
        if (m_pressedPin == annotation) {
            m_pressedPin.reset();
            m_gesture = Gesture::None;
        }
        m_entries.erase(found);
        if (m_selected == annotation) {
            // The selection is cleared before the callout is updated, which then finds no selected
            // pin and hides it.
            m_selected.reset();
            updateCallout();
        }
        removed = true;
    }
    if (removed)
        repaintMap();
}

std::vector<PinAnnotationPtr> MapView::annotations() const
{
    std::vector<PinAnnotationPtr> all;
    all.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        all.push_back(entry->view.annotation);
    return all;
}

AnnotationView* MapView::viewForAnnotation(const PinAnnotation* annotation) const
{
    Entry* entry = entryFor(annotation);
    return entry ? &entry->view : nullptr;
}

std::vector<PinAnnotationPtr> MapView::annotationsInMapRect(const MapRect& rect) const
{
    std::vector<PinAnnotationPtr> inside;
    for (const auto& entry : m_entries) {
        if (rect.contains(MapGeometry::mapPointForCoordinate(entry->view.annotation->coordinate())))
            inside.push_back(entry->view.annotation);
    }
    return inside;
}

void MapView::bringToFront(const PinAnnotation* annotation)
{
    if (Entry* entry = entryFor(annotation)) {
        // A new highest number lifts the pin only above those of equal zPosition and
        // displayPriority, which are compared first.
        entry->order = m_nextOrder++;
        repaintMap();
    }
}

// Sorted from bottom to top: painting goes forwards so that later pins cover earlier ones, and
// annotationAt goes backwards so that the pin on top is hit first.
std::vector<MapView::Entry*> MapView::entriesInDrawingOrder() const
{
    std::vector<Entry*> ordered;
    ordered.reserve(m_entries.size());
    for (const auto& entry : m_entries)
        ordered.push_back(entry.get());
    std::sort(ordered.begin(), ordered.end(), [](const Entry* a, const Entry* b) {
        if (a->view.zPosition != b->view.zPosition)
            return a->view.zPosition < b->view.zPosition;
        if (a->view.displayPriority != b->view.displayPriority)
            return a->view.displayPriority < b->view.displayPriority;
        return a->order < b->order;
    });
    return ordered;
}

PinAnnotationPtr MapView::annotationAt(const QPointF& point) const
{
    const std::vector<Entry*> ordered = entriesInDrawingOrder();
    for (auto it = ordered.rbegin(); it != ordered.rend(); ++it) {
        const AnnotationView& view = (*it)->view;
        // Fully transparent pins are skipped here as in paintOverlay, so that a pin that isn't
        // drawn can't catch a click.
        if (view.alpha <= 0)
            continue;
        if (view.frameAt(convertCoordinate(view.annotation->coordinate())).contains(point))
            return view.annotation;
    }
    return nullptr;
}

void MapView::selectAnnotation(const PinAnnotationPtr& annotation, bool)
{
    Entry* entry = annotation ? entryFor(annotation.get()) : nullptr;
    // At most one pin is selected. One that isn't on the map, or already is the selected one,
    // changes nothing.
    if (!entry || m_selected == annotation)
        return;
    if (m_selected)
        deselectAnnotation(m_selected, false);
    m_selected = annotation;
    if (m_delegate)
        m_delegate->didSelectAnnotationView(*this, entry->view);
    // After the delegate, so that accessories it sets on the view in didSelectAnnotationView are
    // there when the callout is built.
    updateCallout();
}

void MapView::deselectAnnotation(const PinAnnotationPtr& annotation, bool)
{
    if (!annotation || m_selected != annotation)
        return;
    m_selected.reset();
    if (Entry* entry = entryFor(annotation.get()); entry && m_delegate)
        m_delegate->didDeselectAnnotationView(*this, entry->view);
    updateCallout();
}

std::vector<PinAnnotationPtr> MapView::selectedAnnotations() const
{
    return m_selected ? std::vector<PinAnnotationPtr>{m_selected} : std::vector<PinAnnotationPtr>{};
}

void MapView::showAnnotations(const std::vector<PinAnnotationPtr>& annotations, bool animated)
{
    // Each pin adds a rectangle of no size, so a single pin gives a point, which fitCamera shows
    // at its closest fitting zoom. With no pins at all the camera stays.
    MapRect bounds = MapRect::null();
    for (const PinAnnotationPtr& annotation : annotations) {
        if (annotation)
            bounds = bounds.united({MapGeometry::mapPointForCoordinate(annotation->coordinate()), {0, 0}});
    }
    if (bounds.isNull())
        return;
    // Room for the pin heads above their points and a margin all round.
    setVisibleMapRect(bounds, animated, QMarginsF(20, kPinHeight + 10, 20, 10));
}

// The callout: title and subtitle between the accessories the delegate set, above the selected pin.
void MapView::updateCallout()
{
    Entry* entry = m_selected ? entryFor(m_selected.get()) : nullptr;
    if (!entry || !entry->view.canShowCallout) {
        if (m_callout)
            m_callout->hide();
        return;
    }
    AnnotationView& view = entry->view;
    // The callout remembers its pin by address. For the same pin it is only moved, as happens on
    // every pan step; its texts and accessories are read when it is built.
    if (!m_callout || m_callout->property("annotation").value<quintptr>() != quintptr(view.annotation.get())) {
        // The accessories belong to the delegate, which hands the same ones to every callout: they leave the old
        // callout before it goes, or they would go with it.
        for (QWidget* accessory : {view.leftCalloutAccessoryView.data(), view.rightCalloutAccessoryView.data(),
                                   view.detailCalloutAccessoryView.data()})
            if (accessory && m_callout && m_callout->isAncestorOf(accessory))
                accessory->setParent(nullptr);
        delete m_callout;
        auto* callout = new QFrame(this);
        callout->setObjectName(QStringLiteral("mapCallout"));
        callout->setFrameShape(QFrame::StyledPanel);
        callout->setAutoFillBackground(true);
        callout->setProperty("annotation", QVariant::fromValue(quintptr(view.annotation.get())));
        auto* row = new QHBoxLayout(callout);
        row->setContentsMargins(6, 4, 6, 4);
        if (view.leftCalloutAccessoryView)
            row->addWidget(view.leftCalloutAccessoryView);
        auto* texts = new QVBoxLayout;
        auto* title = new QLabel(view.annotation->title, callout);
        title->setObjectName(QStringLiteral("calloutTitle"));
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        texts->addWidget(title);
        if (!view.annotation->subtitle.isEmpty()) {
            auto* subtitle = new QLabel(view.annotation->subtitle, callout);
            subtitle->setObjectName(QStringLiteral("calloutSubtitle"));
            texts->addWidget(subtitle);
        }
        if (view.detailCalloutAccessoryView)
            texts->addWidget(view.detailCalloutAccessoryView);
        row->addLayout(texts);
        if (view.rightCalloutAccessoryView)
            row->addWidget(view.rightCalloutAccessoryView);
        m_callout = callout;
    }
    // The size has to be settled before the move, which uses it. For a pin tip at (200, 150) the
    // pin's top is at 120, so a callout of 120 by 40 goes to (140, 78), centred with a gap of 2
    // points.
    m_callout->adjustSize();
    const QRectF pin = view.frameAt(convertCoordinate(view.annotation->coordinate()));
    m_callout->move(int(pin.center().x() - m_callout->width() / 2.0), int(pin.top() - m_callout->height() - 2));
    m_callout->show();
    m_callout->raise();
}

// Also null while the map itself isn't shown, because a child of a hidden widget doesn't count as
// visible.
QWidget* MapView::calloutView() const { return m_callout && m_callout->isVisible() ? m_callout.data() : nullptr; }

// Lines ----------------------------------------------------------------------------------------------------------

void MapView::addOverlay(const MapPolylinePtr& polyline)
{
    if (!polyline || std::find(m_overlays.begin(), m_overlays.end(), polyline) != m_overlays.end())
        return;
    m_overlays.push_back(polyline);
    // Tells drawLines that its cached layer is out of date. A change to m_overlays without it
    // would leave the old lines on the screen.
    ++m_overlayGeneration;
    repaintMap();
}

void MapView::removeOverlay(const MapPolylinePtr& polyline) { removeOverlays({polyline}); }

void MapView::removeOverlays(const std::vector<MapPolylinePtr>& polylines)
{
    for (const MapPolylinePtr& polyline : polylines)
        m_overlays.erase(std::remove(m_overlays.begin(), m_overlays.end(), polyline), m_overlays.end());
    ++m_overlayGeneration;
    repaintMap();
}

MapPolylinePtr MapView::overlayAt(const QPointF& point, double tolerance) const
{
    const MapPoint p = mapPointForViewPoint(point);
    // The tolerance in map points: 10 view points at a scale of 0.01 are 1000. Growing the bounds
    // by it lets most far lines be passed over without walking their vertices.
    const double reach = tolerance / scale();
    for (auto it = m_overlays.rbegin(); it != m_overlays.rend(); ++it) {
        const MapPolyline& line = **it;
        if (line.points().empty() || !line.boundingMapRect().insetBy(-reach, -reach).contains(p))
            continue;
        const std::vector<MapPoint>& pts = line.points();
        for (size_t i = 0; i < pts.size(); ++i) {
            const QPointF a = viewPointForMapPoint(pts[i]);
            // The last vertex is paired with itself, so a line of a single vertex is still tested,
            // as a segment of no length.
            const QPointF b = viewPointForMapPoint(pts[std::min(i + 1, pts.size() - 1)]);
            if (segmentDistance(point, a, b) <= tolerance)
                return *it;
        }
    }
    return nullptr;
}

// Drawing --------------------------------------------------------------------------------------------------------

void MapView::paintOverlay(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // One pin larger than the view on each side; pins whose frames lie wholly beyond that are not
    // painted.
    const QRectF bounds(-kPinWidth, -kPinHeight, width() + 2 * kPinWidth, height() + 2 * kPinHeight);
    drawLines(painter);
    drawPointCloud(painter);
    for (const Entry* entry : entriesInDrawingOrder()) {
        const AnnotationView& view = entry->view;
        if (view.alpha <= 0)
            continue;
        const QRectF frame = view.frameAt(convertCoordinate(view.annotation->coordinate()));
        if (!bounds.intersects(frame))
            continue;
        painter.setOpacity(view.alpha);
        if (view.isPin())
            painter.drawPixmap(frame.topLeft(), pinPixmap(view.pinTintColor));
        else
            painter.drawImage(frame, view.image);
    }
    painter.restore();
}

void MapView::setPointCloud(MapPointCloudPtr cloud, const QColor& tint)
{
    m_pointCloud = std::move(cloud);
    m_cloudTint = tint;
    // These are places of the old cloud. Without clearing them, a click before the next paint
    // would be answered with one of them.
    m_cloudDrawn.clear();
    repaintMap();
}

std::vector<QPointF> MapView::pointCloudPins() const
{
    std::vector<QPointF> pins;
    pins.reserve(m_cloudDrawn.size());
    for (const DrawnPlace& drawn : m_cloudDrawn)
        pins.push_back(drawn.at);
    return pins;
}

// Answers from the pins of the last painted frame, last drawn first, so the pin on top wins and
// places that got no pin of their own can't be hit.
std::optional<MapPointCloud::Place> MapView::pointCloudPlaceAt(const QPointF& point) const
{
    for (auto it = m_cloudDrawn.rbegin(); it != m_cloudDrawn.rend(); ++it) {
        const QRectF pin(it->at.x() - kPinWidth / 2, it->at.y() - kPinHeight, kPinWidth, kPinHeight);
        if (pin.contains(point))
            return it->place;
    }
    return std::nullopt;
}

// Only the places the view can show are looked at, at a level of the cloud with a place per half spot at most, and
// each spot of the view gets one pin: a frame costs about what the view has room for, not what the cloud holds.
void MapView::drawPointCloud(QPainter& painter) const
{
    m_cloudDrawn.clear();
    if (!m_pointCloud || m_pointCloud->empty())
        return;
    // Pins reach above and to both sides of their points; a spot above the view holds the pins of places just above
    // its top edge, so that every place in the view has a pin within a spot of it.
    m_cloudGrid = MapCloudGrid(MapGeometry::mapPointForCoordinate(centerCoordinate()), scale(), size(),
                               QMarginsF(kPinWidth / 2, kCloudSpot, kPinWidth / 2, kPinHeight));
    const MapCloudGrid& grid = m_cloudGrid;
    m_cloudSpots.assign(std::size_t(grid.spotCount()), 0);
    const MapPointCloud::Places& places = m_pointCloud->placesForCell(grid.cloudCell());
    for (const MapPointCloud::Run& run : MapPointCloud::runsIn(places, grid.mapRect()))
        for (std::size_t i = run.begin; i < run.end; ++i) {
            const MapPointCloud::Place& place = places[i];
            const QPointF at = grid.viewPoint(place.point);
            const int spot = grid.spotAt(at);
            // The runs also bring some places from just outside, for which spotAt gives a negative
            // number. In a spot already taken, the first place in the cloud's order keeps it.
            if (spot < 0 || m_cloudSpots[std::size_t(spot)])
                continue;
            m_cloudSpots[std::size_t(spot)] = 1;
            m_cloudDrawn.push_back({at, place});
        }
    // Northern pins first, so that a pin's head is never hidden by the stem of one above it.
    std::sort(m_cloudDrawn.begin(), m_cloudDrawn.end(),
              [](const DrawnPlace& a, const DrawnPlace& b) { return a.at.y() < b.at.y(); });
    const QPixmap& pin = pinPixmap(m_cloudTint);
    for (const DrawnPlace& drawn : m_cloudDrawn)
        painter.drawPixmap(QPointF(drawn.at.x() - kPinWidth / 2, drawn.at.y() - kPinHeight), pin);
}

// The lines are kept in an image twice the view's size each way, with the view in the middle. For
// a 400 by 300 view it is 800 by 600, so panning up to 200 points sideways or 150 up or down only
// shifts the image.
void MapView::drawLines(QPainter& painter) const
{
    if (m_overlays.empty()) {
        // Frees the image, which is four times the view's area, once there are no lines left.
        m_lineLayer = {};
        return;
    }
    const double s = scale();
    const MapRect visible = visibleMapRect();
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    LineLayer& layer = m_lineLayer;
    const double layerWidth = layer.image.isNull() ? 0 : layer.image.width() / ratio / s;
    const double layerHeight = layer.image.isNull() ? 0 : layer.image.height() / ratio / s;
    // The scale can be compared exactly, since equal radii give equal values. A zoom, a changed
    // set of lines, another pixel ratio or a view that leaves the covered area each cause a new
    // rendering; so does crossing the world's east or west edge, where x jumps by a whole world.
    const bool covers = layer.generation == m_overlayGeneration && layer.scale == s
        && layer.image.devicePixelRatioF() == ratio && visible.minX() >= layer.origin.x
        && visible.minY() >= layer.origin.y && visible.maxX() <= layer.origin.x + layerWidth
        && visible.maxY() <= layer.origin.y + layerHeight;
    if (!covers) {
        layer.image = QImage((QSizeF(2 * width(), 2 * height()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        layer.image.setDevicePixelRatio(ratio);
        layer.origin = {visible.minX() - width() / 2.0 / s, visible.minY() - height() / 2.0 / s};
        layer.scale = s;
        layer.generation = m_overlayGeneration;
        renderLineLayer();
    }
    painter.drawImage(QPointF((layer.origin.x - visible.minX()) * s, (layer.origin.y - visible.minY()) * s), layer.image);
}

void MapView::renderLineLayer() const
{
    LineLayer& layer = m_lineLayer;
    layer.image.fill(Qt::transparent);
    const double s = layer.scale;
    const QSizeF size = QSizeF(layer.image.size()) / layer.image.devicePixelRatioF();
    const MapRect covered{layer.origin, {size.width() / s, size.height() / s}};
    const double centerX = covered.origin.x + covered.size.width / 2;
    // A translucent colour is laid on once over all the lines drawn with it, as one line would be: drawn opaque
    // aside, then put on the layer at the colour's opacity.
    QImage aside;
    for (std::size_t first = 0; first < m_overlays.size();) {
        const QColor colour = m_overlays[first]->strokeColor;
        const double lineWidth = m_overlays[first]->lineWidth;
        std::size_t end = first + 1;
        // Only neighbours in the list are joined into one group. Gathering equal lines from
        // further along would change which line lies on top.
        while (end < m_overlays.size() && m_overlays[end]->strokeColor == colour && m_overlays[end]->lineWidth == lineWidth)
            ++end;
        const bool translucent = colour.alpha() < 255;
        if (translucent) {
            if (aside.isNull()) {
                aside = QImage(layer.image.size(), QImage::Format_ARGB32_Premultiplied);
                aside.setDevicePixelRatio(layer.image.devicePixelRatioF());
            }
            // One image serves all the translucent groups, so the group before must be wiped or it
            // would be laid on a second time.
            aside.fill(Qt::transparent);
        }
        {
            // The block ends this painter before the next step, which reads `aside` and opens a
            // painter on the layer; an image can have only one painter at a time.
            QPainter painter(translucent ? &aside : &layer.image);
            painter.setRenderHint(QPainter::Antialiasing);
            QColor opaque = colour;
            opaque.setAlpha(255);
            painter.setPen(QPen(opaque, lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            for (std::size_t i = first; i < end; ++i) {
                const MapPolyline& line = *m_overlays[i];
                const MapRect lineBounds = line.boundingMapRect();
                if (lineBounds.isNull() || lineBounds.maxX() < covered.minX() || lineBounds.minX() > covered.maxX()
                    || lineBounds.maxY() < covered.minY() || lineBounds.minY() > covered.maxY())
                    continue;
                // At a scale of 0.01 there are 100 map points to a view point, which picks level
                // 6, thinned at 32 map points, or about a third of a view point.
                const std::vector<MapPoint>& points = line.pointsForScale(1 / s);
                QPolygonF polygon;
                polygon.reserve(int(points.size()));
                for (const MapPoint& p : points) {
                    // The map repeats east and west: take the copy nearest the layer's centre.
                    double dx = p.x - centerX;
                    if (dx > MapGeometry::kWorldSize / 2)
                        dx -= MapGeometry::kWorldSize;
                    else if (dx < -MapGeometry::kWorldSize / 2)
                        dx += MapGeometry::kWorldSize;
                    const QPointF v((centerX + dx - covered.origin.x) * s, (p.y - covered.origin.y) * s);
                    // Vertices closer than half a point to the last one drawn add nothing visible.
                    if (!polygon.isEmpty() && std::abs(v.x() - polygon.last().x()) < 0.5
                        && std::abs(v.y() - polygon.last().y()) < 0.5)
                        continue;
                    polygon.append(v);
                }
                // In short runs: the rasteriser's cost grows faster than the vertices of one wide antialiased line
                // that crosses itself (a track of many loops), while short runs cost in proportion. Each run starts
                // on the last vertex of the one before, and the round caps make the joins.
                constexpr int kRun = 64;
                // With 150 vertices the runs cover 0 to 64, 64 to 128 and 128 to 149. The test on
                // k + 1 avoids a last run of a single vertex, for example with exactly 65.
                for (int k = 0; k + 1 < polygon.size(); k += kRun)
                    painter.drawPolyline(polygon.constData() + k, std::min(kRun + 1, int(polygon.size()) - k));
            }
        }
        if (translucent) {
            QPainter painter(&layer.image);
            painter.setOpacity(colour.alphaF());
            painter.drawImage(QPointF(0, 0), aside);
        }
        first = end;
    }
}

// The backend's widget is updated and not this one, because the overlay is painted from there.
void MapView::repaintMap() { m_backend->widget()->update(); }

void MapView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_backend->widget()->setGeometry(rect());
    // Fitting again uses the new size. Without a fit, the same centre and radius are applied once
    // more so that the radius is clamped to the new height.
    if (m_fit)
        fitCamera(m_fit->rect, m_fit->padding, false);
    else
        applyCamera(MapGeometry::mapPointForCoordinate(m_center), m_radius, false, false); // the smallest radius
    // applyCamera returns early when our camera didn't change, though the backend may have moved
    // its own view on being resized.
    pushCamera();
    updateCallout();
}

// The mouse ------------------------------------------------------------------------------------------------------

void MapView::changeDragState(Entry& entry, AnnotationDragState state)
{
    // Both states are settled before the delegate hears of them. It gets a copy of the view, so
    // changes it makes there don't reach the entry. Callers must not use `entry` after this
    // without looking it up again.
    const AnnotationDragState old = entry.dragState;
    entry.dragState = state;
    // The delegate may remove the pin while handling this: it gets a view that outlives the entry.
    AnnotationView view = entry.view;
    if (m_delegate)
        m_delegate->didChangeDragState(*this, view, state, old);
}

void MapView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_gesture = Gesture::Pressed;
    m_pressPoint = event->localPos();
    // Panning is measured from the centre at the press, not from step to step, so rounding doesn't
    // add up.
    m_pressCenter = MapGeometry::mapPointForCoordinate(centerCoordinate());
    m_pressedPin = annotationAt(event->localPos());
    if (m_pressedPin) {
        m_dragStartCoordinate = m_pressedPin->coordinate();
        // Keeps the pin from jumping to the pointer: with the tip at (100, 100) and a press at
        // (104, 85) the offset is (4, -15), and moving the pointer to (154, 85) puts the tip at
        // (150, 100).
        m_dragOffset = event->localPos() - convertCoordinate(m_dragStartCoordinate);
    }
    event->accept();
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_gesture == Gesture::None || !(event->buttons() & Qt::LeftButton))
        return;
    const QPointF delta = event->localPos() - m_pressPoint;
    if (m_gesture == Gesture::Pressed) {
        // Small movements of the hand leave the gesture as Pressed, so the release still counts as
        // a click.
        if (delta.manhattanLength() < QApplication::startDragDistance())
            return;
        Entry* entry = m_pressedPin ? entryFor(m_pressedPin.get()) : nullptr;
        if (entry && entry->view.isDraggable) {
            m_gesture = Gesture::DraggingPin;
            changeDragState(*entry, AnnotationDragState::Starting);
            // The delegate may have removed the pin during Starting, which also clears
            // m_pressedPin; the lookup then returns null and Dragging is not reported.
            if ((entry = entryFor(m_pressedPin.get())))
                changeDragState(*entry, AnnotationDragState::Dragging);
        } else {
            m_gesture = Gesture::Panning;
            if (m_delegate)
                m_delegate->regionWillChange(*this, false);
        }
    }
    if (m_gesture == Gesture::DraggingPin && m_pressedPin) {
        const Coordinate c = convertPoint(event->localPos() - m_dragOffset);
        if (c.isValid())
            m_pressedPin->setCoordinate(c);
    } else if (m_gesture == Gesture::Panning) {
        const double s = scale();
        // The map follows the pointer, so the centre goes the other way: dragging 50 points to the
        // right at a scale of 0.01 moves it 5000 map points west.
        const MapPoint center{m_pressCenter.x - delta.x() / s, m_pressCenter.y - delta.y() / s};
        const Coordinate target = MapGeometry::coordinateForMapPoint(
            {std::fmod(std::fmod(center.x, MapGeometry::kWorldSize) + MapGeometry::kWorldSize, MapGeometry::kWorldSize),
             std::clamp(center.y, 0.0, MapGeometry::kWorldSize)});
        m_center = target;
        pushCamera();
        repaintMap();
        updateCallout();
    }
    event->accept();
}

void MapView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_gesture == Gesture::None) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const Gesture gesture = m_gesture;
    const PinAnnotationPtr pin = m_pressedPin;
    // The gesture is cleared before the delegate is called, so whatever it does finds the view at
    // rest. The local pointer keeps the annotation alive even if the delegate removes it.
    m_gesture = Gesture::None;
    m_pressedPin.reset();
    switch (gesture) {
    case Gesture::DraggingPin:
        if (Entry* entry = pin ? entryFor(pin.get()) : nullptr) {
            changeDragState(*entry, AnnotationDragState::Ending);
            if ((entry = entryFor(pin.get())))
                changeDragState(*entry, AnnotationDragState::None);
        }
        break;
    case Gesture::Panning:
        if (m_delegate)
            m_delegate->regionDidChange(*this, false);
        emit regionDidChange();
        break;
    case Gesture::Pressed:
        if (pin) {
            selectAnnotation(pin, false);
        } else {
            if (m_selected)
                deselectAnnotation(m_selected, false);
            if (m_delegate)
                m_delegate->mapViewDidClick(*this, QPointF(mapTo(window(), QPoint(0, 0))) + event->localPos());
        }
        break;
    case Gesture::None:
        break;
    }
    event->accept();
}

void MapView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !annotationAt(event->localPos())) {
        setZoomLevel(zoomLevel() + 1, true);
        event->accept();
        return;
    }
    // On a pin nothing is zoomed: QWidget treats a double click as another press, so the pin can
    // still be clicked or dragged.
    QWidget::mouseDoubleClickEvent(event);
}

void MapView::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch is 120. Division drops the rest towards zero: 240 gives 2 steps, -150
    // gives -1, and 90 gives none and leaves the event to the parent widget.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->ignore();
        return;
    }
    setZoomLevel(zoomLevel() + steps, true);
    event->accept();
}

void MapView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && m_gesture == Gesture::DraggingPin && m_pressedPin) {
        const PinAnnotationPtr pin = m_pressedPin;
        // With the gesture cleared, moves and the release that follow while the button is still
        // down no longer touch the pin. Its coordinate is put back before the delegate hears
        // Canceling, so it already sees the old place.
        m_gesture = Gesture::None;
        m_pressedPin.reset();
        pin->setCoordinate(m_dragStartCoordinate);
        if (Entry* entry = entryFor(pin.get())) {
            changeDragState(*entry, AnnotationDragState::Canceling);
            if ((entry = entryFor(pin.get())))
                changeDragState(*entry, AnnotationDragState::None);
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
