#pragma once

#include "library/LibraryTypes.h"
#include "platform/maps/MapView.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QFrame;
class UndoManager;

// The inspector's map: one pin per shown photo with a location, titled with the photo's title; dragging a pin
// moves that photo, with undo. The map is made on the first refresh with a located photo and keeps the pins in view
// without moving when it does not have to.
class InspectorMapController : public QObject, public MapViewDelegate {
    Q_OBJECT
public:
    // The box receives the map; the undo manager is asked for at each drag.
    InspectorMapController(QFrame* mapViewBox, std::function<UndoManager*()> undoManager, QObject* parent = nullptr);
    ~InspectorMapController() override;

    MapView* mapView() const { return m_mapView; }
    MapView* makeMapViewIfNeeded();
    // Rebuilds the pins from the shown photos, fits the region when pins would lie outside it, shows or hides the box.
    void updateMapAnnotations(const AssetList& fetchedAssets);
    // Pins every place of a large selection's located photos (none: no located photo), as the map's point cloud;
    // fits the region when they would lie outside it.
    void updateMapPlaces(const MapPointCloudPtr& places);
    // The pins by photo identifier, as the last refresh put them on the map.
    const QHash<QString, PinAnnotationPtr>& annotations() const { return m_annotations; }

    // MapViewDelegate.
    void configureAnnotationView(MapView& map, AnnotationView& view) override;
    void didChangeDragState(MapView& map, AnnotationView& view, AnnotationDragState newState,
                            AnnotationDragState oldState) override;

private:
    QPointer<QFrame> m_mapViewBox;
    std::function<UndoManager*()> m_undoManager;
    QPointer<MapView> m_mapView;
    QHash<QString, PinAnnotationPtr> m_annotations;
    QHash<const PinAnnotation*, PHAssetPtr> m_assetsByPin;
};
