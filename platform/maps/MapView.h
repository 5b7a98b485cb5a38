#pragma once

#include "platform/maps/MapCloudGrid.h"
#include "platform/maps/MapGeometry.h"
#include "platform/maps/MapPointCloud.h"
#include "platform/maps/MapPolyline.h"
#include "platform/maps/PinAnnotation.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <any>
#include <memory>
#include <optional>
#include <vector>

class MapBackend;
class MapView;

enum class MapType { Standard = 0, Satellite = 1, Hybrid = 2, SatelliteFlyover = 3, HybridFlyover = 4, MutedStandard = 5 };

// The drag states a pin goes through, numbered as the map framework numbers them.
enum class AnnotationDragState { None = 0, Starting = 1, Dragging = 2, Canceling = 3, Ending = 4 };

// How one pin shows on the map: a coloured pin, or an image centred on its point. The map makes one when the pin
// is added, from the pin's settings, and lets its delegate adjust it.
struct AnnotationView {
    PinAnnotationPtr annotation;
    QString reuseIdentifier;
    QImage image;
    QColor pinTintColor;
    float displayPriority = PinAnnotation::kRequiredPriority;
    double zPosition = 0;
    double alpha = 1;
    bool isDraggable = true;
    bool canShowCallout = false;
    bool animatesDrop = false;
    std::optional<QString> clusteringIdentifier;
    QPointer<QWidget> leftCalloutAccessoryView;
    QPointer<QWidget> rightCalloutAccessoryView;
    QPointer<QWidget> detailCalloutAccessoryView;
    std::any owned; // what the delegate keeps with the view (an image loader)

    bool isPin() const { return image.isNull(); }
    // Where the view sits around its point, in the map view's coordinates.
    QRectF frameAt(const QPointF& point) const;
};

// What a map tells its owner. Every call comes on the main thread; all have empty defaults.
class MapViewDelegate {
public:
    virtual ~MapViewDelegate() = default;
    // A plain click on the map (no pin under it), in the coordinates of the view's window, after the map has
    // deselected its pins.
    virtual void mapViewDidClick(MapView&, const QPointF& /*windowPoint*/) { }
    virtual void configureAnnotationView(MapView&, AnnotationView&) { }
    virtual void didAddAnnotationViews(MapView&) { }
    virtual void didSelectAnnotationView(MapView&, AnnotationView&) { }
    virtual void didDeselectAnnotationView(MapView&, AnnotationView&) { }
    virtual void didChangeDragState(MapView&, AnnotationView&, AnnotationDragState, AnnotationDragState) { }
    virtual void regionWillChange(MapView&, bool /*animated*/) { }
    virtual void regionDidChange(MapView&, bool /*animated*/) { }
    virtual void didFailLoadingMap(MapView&, const QString& /*error*/) { }
};

// The map: a Mercator map drawn by the map library (offline by default), with our own pins, lines and callouts on
// it, and the camera and conversions the geotagging views reason with (map points of a world 2^28 points wide).
// The user pans by dragging the map, zooms with the wheel or a double click, selects and drags pins.
class MapView : public QWidget {
    Q_OBJECT
public:
    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;

    MapViewDelegate* delegate() const { return m_delegate; }
    void setDelegate(MapViewDelegate* delegate) { m_delegate = delegate; }

    MapType mapType() const { return m_mapType; }
    void setMapType(MapType type);
    // The map library's theme for a type: "plain" for the standard map, "bluemarble" for the satellite ones.
    static QString themeIdForMapType(MapType type);
    // Has the map library loaded in the background, ahead of the first map view (see makeMapBackend).
    static void preloadLibrary();
    // Online map data only as a setting: offline unless asked.
    bool worksOffline() const;
    void setWorksOffline(bool offline);
    bool showsZoomControls = true;
    bool showsCompass = false;

    // Camera.
    Coordinate centerCoordinate() const;
    void setCenterCoordinate(const Coordinate& center, bool animated);
    CoordinateRegion region() const;
    void setRegion(const CoordinateRegion& region, bool animated);
    MapRect visibleMapRect() const;
    // Shows the rectangle whole (padded by the edge insets), centred.
    void setVisibleMapRect(const MapRect& rect, bool animated, const QMarginsF& edgePadding = {});
    // View points per map point.
    double scale() const;
    // The camera's height above the centre, in metres; halves with each zoom step.
    double cameraDistance() const;
    void setCameraDistance(double metres, bool animated);
    double zoomLevel() const;
    void setZoomLevel(double zoom, bool animated);

    // Conversions in the view's own coordinates.
    QPointF convertCoordinate(const Coordinate& coordinate) const;
    Coordinate convertPoint(const QPointF& point) const;
    CoordinateRegion convertRect(const QRectF& rect) const;
    QPointF viewPointForMapPoint(const MapPoint& point) const;
    MapPoint mapPointForViewPoint(const QPointF& point) const;

    // Pins.
    void addAnnotation(const PinAnnotationPtr& annotation);
    void addAnnotations(const std::vector<PinAnnotationPtr>& annotations);
    void removeAnnotation(const PinAnnotationPtr& annotation);
    void removeAnnotations(const std::vector<PinAnnotationPtr>& annotations);
    std::vector<PinAnnotationPtr> annotations() const;
    AnnotationView* viewForAnnotation(const PinAnnotation* annotation) const;
    std::vector<PinAnnotationPtr> annotationsInMapRect(const MapRect& rect) const;
    // Draws the pin's view above every other one of the same z position.
    void bringToFront(const PinAnnotation* annotation);
    // The topmost visible pin whose view covers the point.
    PinAnnotationPtr annotationAt(const QPointF& point) const;
    void selectAnnotation(const PinAnnotationPtr& annotation, bool animated);
    void deselectAnnotation(const PinAnnotationPtr& annotation, bool animated);
    std::vector<PinAnnotationPtr> selectedAnnotations() const;
    // Chooses a region that holds all the given pins.
    void showAnnotations(const std::vector<PinAnnotationPtr>& annotations, bool animated);
    // The callout of the selected pin, while one shows.
    QWidget* calloutView() const;

    // Lines.
    void addOverlay(const MapPolylinePtr& polyline);
    void removeOverlay(const MapPolylinePtr& polyline);
    void removeOverlays(const std::vector<MapPolylinePtr>& polylines);
    const std::vector<MapPolylinePtr>& overlays() const { return m_overlays; }
    // The topmost line passing within `tolerance` view points of the point.
    MapPolylinePtr overlayAt(const QPointF& point, double tolerance = 3) const;

    // Many pins at once, without an object each (every located photo of a large selection): each spot of the view
    // where some of the cloud's places are shows one pin, under the pins above. None: no such pins.
    void setPointCloud(MapPointCloudPtr cloud, const QColor& tint);
    const MapPointCloudPtr& pointCloud() const { return m_pointCloud; }
    // The place whose cloud pin the last frame drew under the point (the topmost), if any.
    std::optional<MapPointCloud::Place> pointCloudPlaceAt(const QPointF& point) const;
    // How many cloud pins the last frame drew, and where (each pin's point, in the view).
    int pointCloudPinsDrawn() const { return int(m_cloudDrawn.size()); }
    std::vector<QPointF> pointCloudPins() const;
    // The spots the last frame placed the cloud's pins on, and projected its places with.
    const MapCloudGrid& pointCloudGrid() const { return m_cloudGrid; }
    // The side of a spot, in view points: cloud places closer than that on screen share one pin.
    static constexpr double kCloudSpot = MapCloudGrid::kSpot;

    // Draws the pins and lines (the map library calls it over its own drawing).
    void paintOverlay(QPainter& painter) const;

signals:
    void regionDidChange();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Entry;

    Entry* entryFor(const PinAnnotation* annotation) const;
    // Any move but a fit ends the fit that resizing re-applies.
    void applyCamera(const MapPoint& center, double radius, bool animated, bool keepFit = false);
    void fitCamera(const MapRect& rect, const QMarginsF& edgePadding, bool animated);
    int clampedRadius(double radius) const;
    void pushCamera();
    void changeDragState(Entry& entry, AnnotationDragState state);
    void updateCallout();
    void repaintMap();
    std::vector<Entry*> entriesInDrawingOrder() const;
    void drawLines(QPainter& painter) const;
    void drawPointCloud(QPainter& painter) const;
    void renderLineLayer() const;

    std::unique_ptr<MapBackend> m_backend;
    MapViewDelegate* m_delegate = nullptr;
    MapType m_mapType = MapType::Standard;
    Coordinate m_center;
    int m_radius = 100;
    bool m_pushingCamera = false;
    struct Fit {
        MapRect rect;
        QMarginsF padding;
    };
    std::optional<Fit> m_fit; // the rectangle last fitted, while the camera has not moved since
    std::vector<std::unique_ptr<Entry>> m_entries;
    std::vector<MapPolylinePtr> m_overlays;
    quint64 m_overlayGeneration = 1; // counts the changes of the lines
    // The lines as last drawn, over the view and half a view around it, at one scale: a pan within it only moves the
    // picture, so that a frame does not rasterise a long track again. Made again for another scale, another set of
    // lines, or a view beyond it.
    struct LineLayer {
        QImage image;
        MapPoint origin; // the map point at the picture's top left
        double scale = 0;
        quint64 generation = 0;
    };
    mutable LineLayer m_lineLayer;
    MapPointCloudPtr m_pointCloud;
    QColor m_cloudTint;
    struct DrawnPlace {
        QPointF at; // the pin's point in the view
        MapPointCloud::Place place;
    };
    mutable std::vector<DrawnPlace> m_cloudDrawn;
    mutable std::vector<quint8> m_cloudSpots;
    mutable MapCloudGrid m_cloudGrid;
    quint64 m_nextOrder = 0;
    PinAnnotationPtr m_selected;
    QPointer<QWidget> m_callout;

    // Mouse gesture in progress.
    enum class Gesture { None, Pressed, Panning, DraggingPin };
    Gesture m_gesture = Gesture::None;
    QPointF m_pressPoint;
    MapPoint m_pressCenter;
    PinAnnotationPtr m_pressedPin;
    Coordinate m_dragStartCoordinate;
    QPointF m_dragOffset;
};
