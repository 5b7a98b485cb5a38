/*
 * Shows a track log on a map and turns clicks on its lines into a pin carrying the time at that
 * point. Loading hands each segment to a background job, and blocks on the main thread add the
 * finished lines to the map and to two lists kept in step, one for drawing and one for picking. A
 * click picks from the second list, places a pin and selects it a little later; the selection
 * callback then fills the callout, from which cameraButtonTime() reads the time back. The photo
 * pin is separate and is raised again after changes to the map.
 */
#include "geotagging/views/TrackLogTrackDisplay.h"

#include "geotagging/views/GeotaggingViewStrings.h"
#include "geotagging/views/TrackPointCalloutViewController.h"
#include "platform/core/Dispatch.h"
#include "ui/drawing/CoordinateText.h"

#include <QAbstractButton>

#include <atomic>
#include <iostream>

namespace {

constexpr int kPinToFrontDelay = 200;
constexpr int kSelectTrackPointDelay = 200;

// One segment's result on its way from the background job to the main thread, where its two halves
// go to m_trackPolylines and m_trackLines.
struct BuiltLine {
    MapPolylinePtr polyline;
    TrackLine line;
};

// The segment's points with usable coordinates, as a line with one time per vertex.
std::optional<BuiltLine> makeTrackPolyline(const GPXSegment& segment)
{
    if (segment.points.empty())
        return std::nullopt;
    std::vector<Coordinate> coordinates;
    std::vector<std::optional<GPXDate>> times;
    coordinates.reserve(segment.points.size());
    times.reserve(segment.points.size());
    for (const GPXPoint& point : segment.points) {
        const std::optional<Decimal> latitude = point.latitude();
        const std::optional<Decimal> longitude = point.longitude();
        // A point is skipped before either vector grows, so both keep the same length and one
        // index means the same point in each. Of five points with the third unusable, four
        // coordinates and four times remain, and index 2 is the fourth point in both.
        if (!latitude || !longitude)
            continue;
        const Coordinate c{latitude->toDouble(), longitude->toDouble()};
        if (!c.isValid())
            continue;
        coordinates.push_back(c);
        times.push_back(point.timestamp());
    }
    auto polyline = std::make_shared<MapPolyline>(std::move(coordinates));
    polyline->strokeColor = QColor::fromRgbF(1.0, 58 / 255.0, 48 / 255.0, 0.8);
    polyline->lineWidth = 3.0;
    // The coordinates have been moved into the polyline by now, so the picking line is made from
    // the polyline's own points; what can be picked is thus what is drawn.
    TrackLine line = TrackLine::make(polyline->points(), std::move(times));
    return BuiltLine{std::move(polyline), std::move(line)};
}

} // namespace

// One load's builders: cancelled together when a new load starts; the last one to finish asks for the first view.
struct TrackLogTrackDisplay::Build {
    // Set on the main thread and read by the jobs as well, hence atomic. It is not cleared again:
    // a new load gets a new Build.
    std::atomic<bool> cancelled{false};
    // Starts at the number of segments; each job counts down once, even when cancelled, and the
    // one that reaches 0 is the last.
    std::atomic<int> remaining{0};
};

TrackLogTrackDisplay::TrackLogTrackDisplay(MapView* mapView, Responder* cameraTarget, DateFormatter formatDate,
                                           QObject* parent)
    : QObject(parent)
    , m_mapView(mapView)
    , m_cameraTarget(cameraTarget)
    , m_formatDate(std::move(formatDate))
    , m_callout(std::make_unique<TrackPointCalloutViewController>())
{
    Q_ASSERT(m_mapView);
    m_mapView->setDelegate(this);
}

TrackLogTrackDisplay::~TrackLogTrackDisplay()
{
    // Jobs still running share ownership of the Build, so they can read the flag after this object
    // is gone and skip their work.
    if (m_build)
        m_build->cancelled = true;
    // The map may have been given another delegate since, and that one must stay in place.
    if (m_mapView && m_mapView->delegate() == this)
        m_mapView->setDelegate(nullptr);
}

void TrackLogTrackDisplay::loadTrackPolylines(const std::shared_ptr<const std::vector<GPXTrack>>& tracks)
{
    Q_ASSERT(Dispatch::isMainThread());
    if (!m_mapView || !tracks)
        return;
    // Blocks of the previous load may still be queued for the main thread; the flag stops them
    // from adding old lines among the new ones.
    if (m_build)
        m_build->cancelled = true;
    // Read before the lists are cleared. Lines already on the map mean a reload, which keeps the
    // current view instead of zooming.
    const bool hadPolylines = !m_trackPolylines.empty();
    if (hadPolylines)
        m_mapView->removeOverlays(m_trackPolylines);
    m_trackPolylines.clear();
    m_trackLines.clear();
    auto build = std::make_shared<Build>();
    m_build = build;
    std::vector<const GPXSegment*> segments;
    for (const GPXTrack& track : *tracks)
        for (const GPXSegment& segment : track.segments)
            segments.push_back(&segment);
    // Without segments there is no job to finish last, so the signal is sent from here, before
    // this call returns.
    if (segments.empty()) {
        emit trackPolylinesLoaded();
        return;
    }
    // Set before the first job is dispatched; otherwise an early job could reach 0 while others
    // are still to come.
    build->remaining = int(segments.size());
    // Built in parallel, added in track and segment order: each result waits for those before it.
    auto results = std::make_shared<std::vector<std::optional<BuiltLine>>>(segments.size());
    // Index of the next slot to add. Only the blocks on the main thread touch it, so it needs no
    // atomic.
    auto added = std::make_shared<std::size_t>(0);
    // Kept apart from the results because an empty result is also a valid outcome, for a segment
    // without points. The flag is set after the result is stored, so whoever sees it set can read
    // the slot.
    auto finished = std::make_shared<std::vector<std::atomic<bool>>>(segments.size());
    QPointer<TrackLogTrackDisplay> weakSelf(this);
    // The segments are read in the background from the log the sheet shares, never a copy of it.
    const std::shared_ptr<const std::vector<GPXTrack>> copy = tracks;
    std::size_t index = 0;
    for (const GPXTrack& track : *copy) {
        for (const GPXSegment& segment : track.segments) {
            const std::size_t i = index++;
            // The job holds a plain pointer to its segment; capturing the shared log beside it
            // keeps that pointer valid until the job is done, even if the owner has let go of the
            // log.
            Dispatch::runOnGlobal(
                [weakSelf, build, results, added, finished, copy, i, segment = &segment, hadPolylines] {
                    if (!build->cancelled)
                        (*results)[i] = makeTrackPolyline(*segment);
                    (*finished)[i] = true;
                    const bool last = --build->remaining == 0;
                    Dispatch::runOnMain([weakSelf, build, results, added, finished, last, hadPolylines] {
                        // Checked on the main thread, where loads start, so no newer load can
                        // begin between this test and the additions below.
                        if (!weakSelf || build->cancelled || weakSelf->m_build != build)
                            return;
                        // Adds the unbroken run of finished slots. If three segments finish in the
                        // order 2, 0, 1 and each block runs straight after its job, the first
                        // block adds nothing, the second adds slot 0, and the third adds slots 1
                        // and 2.
                        while (*added < results->size() && (*finished)[*added]) {
                            if (std::optional<BuiltLine>& built = (*results)[*added]) {
                                weakSelf->m_mapView->addOverlay(built->polyline);
                                weakSelf->m_trackPolylines.push_back(built->polyline);
                                weakSelf->m_trackLines.push_back(std::move(built->line));
                                built.reset();
                            }
                            ++*added;
                        }
                        // Each job sets its flag before counting down, so when the last job's
                        // block runs, all flags are set and the loop has reached the end. The
                        // signal therefore goes out once for a load that is not cancelled.
                        if (last && *added == results->size()) {
                            if (!hadPolylines)
                                weakSelf->zoomToTrackPolylines();
                            emit weakSelf->trackPolylinesLoaded();
                        }
                    });
                },
                Dispatch::Priority::UserInitiated);
        }
    }
}

void TrackLogTrackDisplay::zoomToTrackPolylines()
{
    if (m_trackPolylines.empty() || !m_mapView)
        return;
    // The first line added decides the first view, the short way round the world; the right edge leaves room for
    // the callout.
    m_mapView->setVisibleMapRect(m_trackPolylines.front()->shortestBoundingMapRect(), false, QMarginsF(10, 10, 101, 10));
}

void TrackLogTrackDisplay::setPhotoLocation(const std::optional<Coordinate>& location)
{
    Q_ASSERT(m_mapView);
    if (!location || !location->isValid()) {
        if (m_annotation)
            m_mapView->removeAnnotation(m_annotation);
        m_annotation.reset();
        return;
    }
    // A move reuses the same pin object, so annotation() keeps its identity; the pin is off the
    // map while its coordinate changes.
    if (m_annotation) {
        m_mapView->removeAnnotation(m_annotation);
        m_annotation->setCoordinate(*location);
        m_mapView->addAnnotation(m_annotation);
    } else {
        auto pin = std::make_shared<PinAnnotation>();
        pin->pinTintColor = PinColors::red();
        pin->displayPriority = PinAnnotation::kDefaultHighPriority;
        pin->canShowCallout = false;
        pin->isDraggable = false;
        // configureAnnotationView() also uses this as the view's reuse identifier, which keeps
        // photo pins apart from the "Tracks" pins.
        pin->clusteringIdentifier = QStringLiteral("photo");
        pin->setCoordinate(*location);
        m_annotation = pin;
        m_mapView->addAnnotation(pin);
    }
    // The view moves only when the small area around the location is not wholly visible, so
    // stepping between nearby photos leaves the map still.
    if (!m_mapView->visibleMapRect().contains(MapGeometry::mapRectAround(*location, 0.01, 0.01)))
        m_mapView->setCenterCoordinate(*location, false);
    schedulePhotoPinToFront();
}

// Requests are not merged: each caller gets its own delayed call. Repeats do no harm, since
// raising the pin only sets fixed values again.
void TrackLogTrackDisplay::schedulePhotoPinToFront()
{
    QPointer<TrackLogTrackDisplay> weakSelf(this);
    Dispatch::runAfter(kPinToFrontDelay, [weakSelf] {
        if (weakSelf)
            weakSelf->bringPhotoPinToFront();
    });
}

void TrackLogTrackDisplay::bringPhotoPinToFront()
{
    if (!m_annotation || !m_mapView)
        return;
    AnnotationView* view = m_mapView->viewForAnnotation(m_annotation.get());
    if (!view)
        return;
    view->zPosition = 1000;
    view->alpha = 1.0;
    m_mapView->bringToFront(m_annotation.get());
}

void TrackLogTrackDisplay::deselectAllAnnotations()
{
    if (!m_mapView)
        return;
    for (const PinAnnotationPtr& pin : m_mapView->selectedAnnotations())
        m_mapView->deselectAnnotation(pin, false);
}

void TrackLogTrackDisplay::mapViewDidClick(MapView& map, const QPointF& windowPoint)
{
    // Without lines the click changes nothing, so an existing track pin and the selection stay.
    if (m_trackLines.empty())
        return;
    // The integer mapping would lose the fraction, so it is added back afterwards. With the map 40
    // to the right of the window's edge, x = 100.6 rounds to 101, maps to 61, and the remainder of
    // -0.4 gives 60.6.
    const QPointF p = map.mapFrom(map.window(), windowPoint.toPoint()) + (windowPoint - windowPoint.toPoint());
    const MapPoint P = map.mapPointForViewPoint(p);
    // Map units per view pixel; the minimum of 1 avoids dividing by zero for a map without width.
    // With 8000 units across 800 pixels it is 10, and the 3 * r passed to the picking is 30, or
    // three pixels.
    const double r = map.visibleMapRect().size.width / std::max(1, map.width());
    const MapPoint a = map.mapPointForViewPoint(p - QPointF(1.5, 1.5));
    const MapPoint b = map.mapPointForViewPoint(p + QPointF(1.5, 1.5));
    // A square of three by three pixels around the click. Minimum and absolute value make it a
    // proper rectangle whichever way the map's axes run against the view's.
    const MapRect hit{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::abs(b.x - a.x), std::abs(b.y - a.y)}};
    std::vector<const TrackLine*> lines;
    lines.reserve(m_trackLines.size());
    // These pointers go into m_trackLines itself and hold only while that vector is unchanged, so
    // they must not outlive this call.
    for (const TrackLine& line : m_trackLines)
        lines.push_back(&line);
    const std::optional<TrackPicking::Pick> pick = TrackPicking::pick(lines, P, map.visibleMapRect(), hit, 3 * r);
    if (!pick)
        return;
    deselectAllAnnotations();
    if (m_trackPointAnnotation)
        map.removeAnnotation(m_trackPointAnnotation);
    m_trackPointAnnotation.reset();
    const Coordinate coordinate = MapGeometry::coordinateForMapPoint(pick->point);
    auto pin = std::make_shared<PinAnnotation>();
    pin->pinTintColor = PinColors::purple();
    pin->displayPriority = 250;
    pin->canShowCallout = true;
    pin->isDraggable = false;
    pin->clusteringIdentifier = QStringLiteral("Tracks");
    // cameraButtonTime() reads this back with any_cast<double>, which matches that exact type
    // only; storing another type would make the button give no time.
    pin->reference = pick->date;
    // The instant is in seconds since the epoch and is rounded to whole milliseconds: 10.25
    // becomes 10250.
    pin->timestamp = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(pick->date * 1000)), Qt::UTC);
    pin->setCoordinate(coordinate);
    pin->title = m_formatDate ? m_formatDate(pick->date) : QString();
    QString subtitle;
    appendCoordinateText(coordinate.latitude, coordinate.longitude, subtitle);
    pin->subtitle = subtitle;
    map.addAnnotation(pin);
    m_trackPointAnnotation = pin;
    QPointer<TrackLogTrackDisplay> weakSelf(this);
    std::weak_ptr<PinAnnotation> weakPin = pin;
    Dispatch::runAfter(kSelectTrackPointDelay, [weakSelf, weakPin] {
        // A second click within the delay replaces the pin, and the comparison makes the first
        // click's call do nothing. The expiry test is needed too: with the pin gone and none set,
        // two null pointers would compare equal.
        if (weakSelf && weakSelf->m_mapView && !weakPin.expired() && weakSelf->m_trackPointAnnotation == weakPin.lock())
            weakSelf->selectTrackPointPin();
    });
}

void TrackLogTrackDisplay::selectTrackPointPin()
{
    const PinAnnotationPtr pin = m_trackPointAnnotation;
    m_mapView->selectAnnotation(pin, false);
    // The inset leaves a margin, so a pin right at the edge counts as out of view and the map is
    // centred on it.
    const std::vector<PinAnnotationPtr> shown = m_mapView->annotationsInMapRect(m_mapView->visibleMapRect().insetBy(2, 5));
    if (std::find(shown.begin(), shown.end(), pin) == shown.end())
        m_mapView->setCenterCoordinate(pin->coordinate(), true);
}

std::optional<double> TrackLogTrackDisplay::cameraButtonTime(QObject* sender) const
{
    // The time belongs to whichever pin the callout was last filled for, so both the sender and
    // that pin are checked before it is read.
    if (!sender || sender != m_callout->trackPointCalloutCameraButton() || !m_callout->annotation())
        return std::nullopt;
    if (const double* time = std::any_cast<double>(&m_callout->annotation()->reference))
        return *time;
    return std::nullopt;
}

void TrackLogTrackDisplay::configureAnnotationView(MapView&, AnnotationView& view)
{
    view.reuseIdentifier = view.annotation->clusteringIdentifier.value_or(QStringLiteral("pin"));
}

void TrackLogTrackDisplay::didAddAnnotationViews(MapView&) { schedulePhotoPinToFront(); }

void TrackLogTrackDisplay::regionDidChange(MapView&, bool) { schedulePhotoPinToFront(); }

void TrackLogTrackDisplay::didSelectAnnotationView(MapView&, AnnotationView& view)
{
    // Cleared for each selected pin before the test below, so a view that served the track-point
    // pin earlier does not show its button for another pin.
    view.leftCalloutAccessoryView = nullptr;
    view.rightCalloutAccessoryView = nullptr;
    view.detailCalloutAccessoryView = nullptr;
    if (!view.annotation || view.annotation != m_trackPointAnnotation)
        return;
    // Target and selector come before setAnnotation(), which decides from them what is shown. The
    // cast goes across from Responder to QObject and gives null for a target that is not a
    // QObject. No jump action is set here, so the jump button stays hidden.
    m_callout->cameraActionTarget = dynamic_cast<QObject*>(m_cameraTarget);
    m_callout->cameraActionSelector = QByteArray("matchAssetCreationDateToTrackTimestamp:");
    m_callout->setAnnotation(m_trackPointAnnotation);
    view.rightCalloutAccessoryView = m_callout->view();
}

void TrackLogTrackDisplay::didFailLoadingMap(MapView&, const QString& error)
{
    std::cout << GeotaggingViewStrings::mapFailedToLoad().toStdString() << error.toStdString() << std::endl;
}
