#pragma once

#include "geotagging/GPXTrack.h"
#include "geotagging/TrackPicking.h"
#include "platform/maps/MapView.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Responder;
class TrackPointCalloutViewController;

// The setup sheet's map: every track segment as a line (built in the background, added in track and segment
// order, the first view showing them all), a red pin on the location derived for the photo on show, and a purple
// pin on the point of a track the user clicks, with the time the track was there and a camera button in its
// callout that sends "matchAssetCreationDateToTrackTimestamp:" to the sheet.
class TrackLogTrackDisplay : public QObject, public MapViewDelegate {
    Q_OBJECT
public:
    using DateFormatter = std::function<QString(double instant)>;
    TrackLogTrackDisplay(MapView* mapView, Responder* cameraTarget, DateFormatter formatDate, QObject* parent);
    ~TrackLogTrackDisplay() override;

    MapView* mapView() const { return m_mapView; }
    const std::vector<MapPolylinePtr>& trackPolylines() const { return m_trackPolylines; }
    const PinAnnotationPtr& annotation() const { return m_annotation; }
    const PinAnnotationPtr& trackPointAnnotation() const { return m_trackPointAnnotation; }
    TrackPointCalloutViewController* trackPointCalloutViewController() const { return m_callout.get(); }

    void loadTrackPolylines(const std::shared_ptr<const std::vector<GPXTrack>>& tracks);
    // Follows the sheet's derived location: moves, adds or removes the photo pin.
    void setPhotoLocation(const std::optional<Coordinate>& location);
    void deselectAllAnnotations();
    // The time of the track-point pin whose camera button sent `sender`; none for any other sender.
    std::optional<double> cameraButtonTime(QObject* sender) const;

    // MapViewDelegate.
    void mapViewDidClick(MapView& map, const QPointF& windowPoint) override;
    void configureAnnotationView(MapView& map, AnnotationView& view) override;
    void didAddAnnotationViews(MapView& map) override;
    void didSelectAnnotationView(MapView& map, AnnotationView& view) override;
    void regionDidChange(MapView& map, bool animated) override;
    void didFailLoadingMap(MapView& map, const QString& error) override;

signals:
    // Every polyline of the last load is on the map.
    void trackPolylinesLoaded();

private:
    struct Build;
    void zoomToTrackPolylines();
    void schedulePhotoPinToFront();
    void bringPhotoPinToFront();
    void selectTrackPointPin();

    QPointer<MapView> m_mapView;
    Responder* m_cameraTarget;
    DateFormatter m_formatDate;
    std::unique_ptr<TrackPointCalloutViewController> m_callout;
    std::shared_ptr<Build> m_build;  // the polyline builders of the current load
    std::vector<MapPolylinePtr> m_trackPolylines;
    std::vector<TrackLine> m_trackLines;  // the same lines with their vertices' times, for picking
    PinAnnotationPtr m_annotation;
    PinAnnotationPtr m_trackPointAnnotation;
};
