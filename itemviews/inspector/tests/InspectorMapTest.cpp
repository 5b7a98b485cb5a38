/*
 * Drives the inspector's map in a shown window: when its box appears, when it moves to fit the
 * pins, and how dragging a pin writes a new location. Photos are added to the shared test library
 * and handed to setAssets(); the map is then read through the inspector's map controller. That
 * controller or its view can be missing until a located photo is shown, so the tests wait for it
 * before using it. The drag test also follows the change into the library and back through undo.
 */
#include "itemviews/inspector/tests/InspectorTestSupport.h"

#include "itemviews/inspector/InspectorMapController.h"
#include "platform/testing/MouseDrag.h"

#include <QFrame>

#include <gtest/gtest.h>

namespace {

PHAssetPtr addPhotoAt(const QString& title, double latitude, double longitude)
{
    PHAssetRecord record;
    record.title = title;
    record.originalFilename = title + QStringLiteral(".JPG");
    record.location = PHLocation(latitude, longitude);
    return ManagedLibrary::instance().addPhoto(record);
}

// Fetches the photo anew to read the location the library holds now. A photo that is gone and one
// without a location both give no value.
std::optional<PHLocation> locationOf(const PHAssetPtr& photo)
{
    const PHAssetPtr now = refetched(photo);
    return now ? now->location() : std::nullopt;
}

TEST(InspectorMapTest, TheBoxShowsOnlyWhileAShownPhotoHasALocation)
{
    ShownInspector shown;
    auto* box = shown.field<QFrame>("mapViewBox");
    ASSERT_TRUE(box);
    shown.inspector->setAssets(AssetList{addPhoto()});
    EXPECT_FALSE(box->isVisible());
    // Photos without a location must not cause a map view to be made.
    EXPECT_FALSE(shown.inspector->mapController() && shown.inspector->mapController()->mapView());
    const PHAssetPtr located = addPhotoAt(QStringLiteral("Harbour"), 60.17, 24.94);
    shown.inspector->setAssets(AssetList{located});
    ASSERT_TRUE(pumpUntil([&] { return box->isVisible(); }));
    MapView* map = shown.inspector->mapController()->mapView();
    ASSERT_TRUE(map);
    // Must hold before front() is used on the list.
    ASSERT_EQ(map->annotations().size(), 1u);
    EXPECT_EQ(map->annotations().front()->title, QStringLiteral("Harbour"));
    EXPECT_TRUE(map->visibleMapRect().contains(MapGeometry::mapPointForCoordinate({60.17, 24.94})))
        << "the first located photo is brought into view";
    shown.inspector->setAssets(AssetList{addPhoto()});
    EXPECT_TRUE(pumpUntil([&] { return !box->isVisible(); }));
    // The same view is read after its box was hidden: it is kept, but emptied of pins.
    EXPECT_TRUE(map->annotations().empty());
}

TEST(InspectorMapTest, FitRulesMoveTheMapOnlyWhenPinsWouldBeOutOfView)
{
    ShownInspector shown;
    const PHAssetPtr a = addPhotoAt(QStringLiteral("A"), 48.85, 2.35);
    const PHAssetPtr b = addPhotoAt(QStringLiteral("B"), 48.86, 2.36);
    const PHAssetPtr far = addPhotoAt(QStringLiteral("Far"), -33.9, 151.2);
    shown.inspector->setAssets(AssetList{a, b});
    ASSERT_TRUE(pumpUntil([&] { return shown.inspector->mapController() && shown.inspector->mapController()->mapView(); }));
    MapView* map = shown.inspector->mapController()->mapView();
    const Coordinate fitted = map->centerCoordinate();
    shown.inspector->setAssets(AssetList{a});
    // The view was fitted to both pins, so the pin of A is already in it and showing A alone gives
    // no reason to move.
    EXPECT_EQ(map->centerCoordinate(), fitted) << "one pin already in view: the map stays";
    // Taken before the jump to the far photo, which may change the centre but not this.
    const double zoom = map->zoomLevel();
    shown.inspector->setAssets(AssetList{far});
    EXPECT_NEAR(map->centerCoordinate().latitude, -33.9, 1e-6) << "one pin out of view: recentred";
    EXPECT_NEAR(map->zoomLevel(), zoom, 1e-9) << "with the zoom kept";
    shown.inspector->setAssets(AssetList{a, far});
    // The two places lie in different hemispheres, so both fit just when the map has zoomed out.
    for (const Coordinate c : {Coordinate{48.85, 2.35}, Coordinate{-33.9, 151.2}})
        EXPECT_TRUE(map->visibleMapRect().contains(MapGeometry::mapPointForCoordinate(c)));
    const Coordinate wide = map->centerCoordinate();
    shown.inspector->setAssets(AssetList{a, b});
    // The wide view is far larger than these two close pins need, yet it is not tightened around
    // them.
    EXPECT_EQ(map->centerCoordinate(), wide) << "several pins already in view: the map stays";
}

TEST(InspectorMapTest, DraggingOneOfThreePinsMovesOnlyThatPhotoInOneStep)
{
    ShownInspector shown;
    const AssetList photos{addPhotoAt(QStringLiteral("One"), 47.37, 8.54), addPhotoAt(QStringLiteral("Two"), 47.38, 8.56),
                           addPhotoAt(QStringLiteral("Three"), 47.36, 8.52)};
    shown.inspector->setAcceptsAssetAttributes(true);
    shown.inspector->setAssets(photos);
    ASSERT_TRUE(pumpUntil([&] {
        return shown.inspector->mapController() && shown.inspector->mapController()->annotations().size() == 3;
    }));
    // Lets outstanding library changes and their refreshes finish first, so that none disturbs the
    // map between aiming and dragging.
    settleLibrary();
    pumpEvents(10);
    MapView* map = shown.inspector->mapController()->mapView();
    // The three pins are in the first view, all on one spot; the user zooms in to pick one.
    map->setCenterCoordinate({47.37, 8.54}, false);
    map->setZoomLevel(12, false);
    // Pins are looked up by the photo's local identifier, which ties the dragged pin to photo Two.
    const PinAnnotationPtr pin = shown.inspector->mapController()->annotations().value(photos[1]->localIdentifier());
    ASSERT_TRUE(pin);
    // The coordinate converts to the pin's foot, so the point is raised by 20 pixels to land on
    // its head; the next check confirms that this pin is hit there.
    const QPoint head = (map->convertCoordinate(pin->coordinate()) - QPointF(0, 20)).toPoint();
    ASSERT_EQ(map->annotationAt(head), pin);
    dragMouse(map, head, head + QPoint(30, 20));
    // Exact comparison works because an untouched latitude comes back as the very number that was
    // stored.
    ASSERT_TRUE(pumpUntil([&] { return locationOf(photos[1])->latitude != 47.38; }, 10000));
    settleLibrary();
    EXPECT_EQ(locationOf(photos[0])->latitude, 47.37);
    EXPECT_EQ(locationOf(photos[2])->latitude, 47.36);
    EXPECT_EQ(shown.undoManager()->undoActionName(), QStringLiteral("Set Location"));
    shown.undoManager()->undo();
    ASSERT_TRUE(pumpUntil([&] { return locationOf(photos[1])->latitude == 47.38; }, 10000));
    settleLibrary();
    EXPECT_FALSE(shown.undoManager()->canUndo()) << "one step";
}

} // namespace
