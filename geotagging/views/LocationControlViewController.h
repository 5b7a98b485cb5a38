#pragma once

#include "geotagging/views/MapContainerView.h"
#include "geotagging/views/MapSearchWindowController.h"
#include "library/LocatedPlaces.h"
#include "platform/maps/MapView.h"
#include "ui/base/Alert.h"
#include "ui/controls/DragHandle.h"
#include "ui/presentation/ControlViewController.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <optional>

class CrosshairsImageView;
class MapSearchField;
class PHChange;
#include <QAbstractButton>
class QButtonGroup;
class UndoManager;

// The map strip over the viewer's photos for geotagging by hand: a red pin for every selected photo with a
// location, a green target pin at the map's centre that the user drags, moves or places by searching, and one
// command that gives the selected photos the target's location (then, when asked, selects the next photo). Pins
// can be dragged and photos dropped on the map. The map never jumps on selection changes the pane causes itself.
class LocationControlViewController : public ControlViewController,
                                      public DragHandleDelegate,
                                      public MapSearchDelegate,
                                      public MapContainerViewDelegate,
                                      public MapViewDelegate {
    Q_OBJECT
    Q_PROPERTY(bool hasAssets READ hasAssets NOTIFY hasAssetsChanged)
    Q_PROPERTY(bool hasAssetLocation READ hasAssetLocation NOTIFY hasAssetLocationChanged)
    Q_PROPERTY(bool automaticallyProceedToNextAsset READ automaticallyProceedToNextAsset WRITE setAutomaticallyProceedToNextAsset NOTIFY automaticallyProceedToNextAssetChanged)
    Q_PROPERTY(bool automaticallyJumpToSelection READ automaticallyJumpToSelection WRITE setAutomaticallyJumpToSelection NOTIFY automaticallyJumpToSelectionChanged)
public:
    explicit LocationControlViewController(QObject* parent = nullptr);
    ~LocationControlViewController() override;

    // The viewer that feeds the pane, held weakly; the pane itself never reads it.
    QObject* mainViewerViewController() const { return m_mainViewerViewController; }
    void setMainViewerViewController(QObject* viewer) { m_mainViewerViewController = viewer; }

    bool hasAssets() const { return m_hasAssets; }
    bool hasAssetLocation() const { return m_hasAssetLocation; }
    bool automaticallyProceedToNextAsset() const { return m_automaticallyProceedToNextAsset; }
    void setAutomaticallyProceedToNextAsset(bool proceed);
    bool automaticallyJumpToSelection() const { return m_automaticallyJumpToSelection; }
    void setAutomaticallyJumpToSelection(bool jump);
    bool suspendJump() const { return m_suspendJump; }
    const std::optional<AssetList>& previousAssets() const { return m_previousAssets; }
    // The photos whose pins the map shows: every selected photo, or for a large selection its first located ones.
    const std::optional<AssetList>& pinnedAssets() const;
    // The red pins now on the map, one per located photo, keyed by the photo's identifier.
    const QHash<QString, PinAnnotationPtr>& assetAnnotations() const { return m_assetAnnotations; }
    MapSearchWindowController* mapSearchWindowController() const { return m_mapSearchWindowController.get(); }

    // How the pane shows its alert (a failed location change); tests answer it.
    static const AlertRunner& alertRunner();
    static void setAlertRunner(AlertRunner runner);

    // The places of a large selection's located photos as the map shows them (null for a selection of few photos).
    MapPointCloudPtr largeSelectionPlaces() const;

    // MapSearchDelegate.
    MapView* mapView() const override { return m_mapView; }
    PinAnnotationPtr centerAnnotation() const override { return m_centerAnnotation; }

    // ControlViewController: the flag also shows or removes the target pin.
    void setAcceptsAssetAttributesAndTarget(bool accepts);

    // Actions (also reachable by selector through the responder chain).
    void geocodeAction(QObject* sender = nullptr);
    void centerAction(QObject* sender = nullptr);
    void moveCenterAnnotation(int tag);
    void moveMap(int tag);
    void switchMapType(int segmentOrTag);
    void zoomAction(bool zoomIn);
    void toggleJumpToSelection();
    void toggleAutomaticallyProceedToNext();
    void restoreDefaults();
    void showTargetAnnotation();
    void hideTargetAnnotation();
    void loadValuesUnlessInDrag();
    void loadAssetLocations();

    // Called on the library's notification thread; the work runs on the main thread while that thread waits.
    void photoLibraryDidChange(const PHChange& change);

    // MapContainerViewDelegate.
    bool acceptsAssetAttributes() const override { return ControlViewController::acceptsAssetAttributes(); }
    bool dropAssets(const AssetList& assets, AssetDraggingSource* source, const QPointF& windowPoint) override;

    // DragHandleDelegate.
    QWidget* view() const override;

    // MapViewDelegate.
    void configureAnnotationView(MapView& map, AnnotationView& view) override;
    void didAddAnnotationViews(MapView& map) override;
    void didSelectAnnotationView(MapView& map, AnnotationView& view) override;
    void didChangeDragState(MapView& map, AnnotationView& view, AnnotationDragState newState,
                            AnnotationDragState oldState) override;
    void regionWillChange(MapView& map, bool animated) override;
    void regionDidChange(MapView& map, bool animated) override;
    void didFailLoadingMap(MapView& map, const QString& error) override;

    bool validateUserInterfaceItem(QAction* item) override;
    bool validateMenuItem(QAction* item) override;

signals:
    void hasAssetsChanged();
    void hasAssetLocationChanged();
    void automaticallyProceedToNextAssetChanged();
    void automaticallyJumpToSelectionChanged();

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void assetsDidSet() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class LibraryObserver;

    void assetsDidSet(const std::optional<AssetList>& oldAssets);
    void loadValues();
    void showCenterAnnotation(bool tracking, const Coordinate& coordinate);
    void updateMapTypeControl();
    void updateEnabledStates();
    void viewDidAppear();
    void viewDidDisappear();
    UndoManager* undoManager() const;
    PinAnnotationPtr makeAssetAnnotation(const PHAssetPtr& asset, PinAnnotationPtr reuse) const;

    QPointer<QObject> m_mainViewerViewController;
    QPointer<MapContainerView> m_container;
    QPointer<MapView> m_mapView;
    QPointer<MapSearchField> m_searchField;
    QPointer<QAbstractButton> m_geocodeButton;
    QPointer<QAbstractButton> m_centerButton;
    QPointer<QAbstractButton> m_showTargetButton;
    QPointer<QAbstractButton> m_hideTargetButton;
    QPointer<QButtonGroup> m_mapTypeControl;
    QPointer<DragHandle> m_dragHandle;
    QPointer<CrosshairsImageView> m_centeredCrosshairs;
    std::unique_ptr<MapSearchWindowController> m_mapSearchWindowController;
    std::shared_ptr<LibraryObserver> m_libraryObserver;

    std::optional<AssetList> m_assetsBefore;
    std::optional<AssetList> m_previousAssets;
    // A large selection pins every located photo without a pin object each: their places are read in one query
    // off the main thread and drawn as the map's point cloud. The selection itself is compared by its positions.
    void loadLargeSelectionPlaces();
    void showLargeSelectionPlaces(const LocatedPlaces& places, bool suspendJump, bool farPlace);
    std::optional<AssetList> m_largeSelectionPinned;
    std::optional<AssetSelection> m_previousLargeSelection;
    std::optional<Coordinate> m_largeSelectionFirstLocation;
    quint64 m_largeSelectionGeneration = 0;
    bool m_automaticallyProceedToNextAsset = true;
    bool m_automaticallyJumpToSelection = true;
    bool m_suspendJump = false;
    bool m_hasAssets = false;
    bool m_hasAssetLocation = false;
    QHash<QString, PinAnnotationPtr> m_assetAnnotations;
    PinAnnotationPtr m_centerAnnotation;
    std::vector<std::shared_ptr<class DeferredReload>> m_pendingReloads;
    bool m_registeredDefaults = false;
    bool m_appeared = false;
};
