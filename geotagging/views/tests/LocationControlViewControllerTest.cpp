/*
 * Drives the pane that assigns places to photos through its buttons, keys, mouse events and drags,
 * and checks the outcome in the photo library, on the map and on the undo stack. A typical test
 * adds photos to the library, selects them in a ShownLocationPane, acts, pumps events until the
 * effect shows, and calls settleLibrary() before it reads the rest of the state through
 * locationOf(). The later tests cover the place search, where HeldSearches puts the timing of
 * answers in the test's hands, and the last one checks the popup's rectangle by arithmetic alone.
 * The object limit, the search runner and the place data folder outlive a test, so the tests that
 * change them put them back.
 */
#include "geotagging/views/tests/LocationPaneTestSupport.h"

#include "geotagging/views/MapSearchField.h"
#include "geotagging/views/MapSearchTableView.h"
#include "ui/controls/MapSearchScroller.h"
#include "geotagging/views/MapSearchWindow.h"

#include <QApplication>
#include <QDrag>
#include <QGuiApplication>
#include <QPixmap>
#include <QTimer>
#include <QWindow>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include "platform/core/Dispatch.h"
#include "platform/maps/places/LocalSearch.h"
#include "platform/maps/places/PlaceIndex.h"
#include "platform/testing/MouseDrag.h"

#include <gtest/gtest.h>

namespace {

// Compares latitude and longitude separately, in degrees and with a strict less-than, so a
// difference equal to the limit already fails. The default of 1e-6 degrees is about 11 centimetres
// of latitude. Longitudes are not wrapped: 180 and -180 count as 360 degrees apart.
bool near(const Coordinate& a, const Coordinate& b, double degrees = 1e-6)
{
    return std::abs(a.latitude - b.latitude) < degrees && std::abs(a.longitude - b.longitude) < degrees;
}

// Fetches the photo again before reading, so the answer is what the library holds now and not what
// the caller's object was loaded with. An empty result means either that the photo can't be
// fetched any more or that it has no location; the two are not told apart.
std::optional<Coordinate> locationOf(const PHAssetPtr& photo)
{
    const PHAssetPtr now = refetched(photo);
    if (!now || !now->location())
        return std::nullopt;
    return Coordinate{now->location()->latitude, now->location()->longitude};
}

TEST(LocationControlViewControllerTest, SetLocationGivesAllSelectedPhotosTheTargetInOneStepAndMovesOn)
{
    ShownLocationPane shown;
    // Four photos with three selected: the fourth shows both that an unselected photo is left
    // alone and that there is a next photo to move on to.
    shown.viewer->photos = {addLocatedPhoto("Quay 1", std::nullopt), addLocatedPhoto("Quay 2", std::nullopt),
                            addLocatedPhoto("Quay 3", std::nullopt), addLocatedPhoto("Quay 4", std::nullopt)};
    shown.viewer->selectFirst(3);
    shown.map()->setCenterCoordinate({45.76, 4.84}, false);
    // Read back from the map instead of reusing 45.76, 4.84, so the later checks compare with the
    // place the map really took.
    const Coordinate mapCenter = shown.map()->centerCoordinate();
    ASSERT_TRUE(shown.pane->centerAnnotation());
    // Kept as a value before the click, so the photos are compared with where the target stood at
    // that moment.
    const Coordinate target = shown.pane->centerAnnotation()->coordinate();
    EXPECT_TRUE(near(target, mapCenter)) << "the target rides at the map's centre";

    auto* geocode = shown.find<QPushButton>("geocodeButton");
    ASSERT_TRUE(geocode && geocode->isEnabled());
    QTest::mouseClick(geocode, Qt::LeftButton);
    // Moving on is the event waited for. The locations are read after that, once the library has
    // settled.
    ASSERT_TRUE(pumpUntil([&] { return shown.viewer->selectNextCount == 1; }, 60000));
    settleLibrary();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(locationOf(shown.viewer->photos[size_t(i)])) << i;
        EXPECT_TRUE(near(*locationOf(shown.viewer->photos[size_t(i)]), target)) << i;
    }
    EXPECT_FALSE(locationOf(shown.viewer->photos[3]));
    EXPECT_EQ(shown.undoManager()->undoActionName(), QStringLiteral("Set Location"));
    EXPECT_EQ(shown.pane->assets()->size(), 1u);
    EXPECT_TRUE(shown.pane->assets()->front()->isEqual(*shown.viewer->photos[3])) << "the next photo is selected";
    EXPECT_TRUE(near(shown.map()->centerCoordinate(), mapCenter)) << "the map stays where it was";

    shown.undoManager()->undo();
    // Waits on the middle photo alone, then settles the library before looking at its neighbours.
    // An undo that covered only one of the three photos would fail on photo 0 or 2.
    ASSERT_TRUE(pumpUntil([&] { return !locationOf(shown.viewer->photos[1]); }, 60000));
    settleLibrary();
    EXPECT_FALSE(locationOf(shown.viewer->photos[0]));
    EXPECT_FALSE(locationOf(shown.viewer->photos[2]));
    // A single undo has emptied the stack, so the three photos shared one step, and adding the
    // photos to the library left no step of its own here.
    EXPECT_FALSE(shown.undoManager()->canUndo()) << "one step for the three photos";
}

// The target given to a large selection goes by its rows: every photo gets it in one step, and the undo gives each
// photo its own place back (none to those that had none).
TEST(LocationControlViewControllerTest, SetLocationOnALargeSelectionUndoesEachPhotoToItsOwnPlace)
{
    ShownLocationPane shown;
    // Places and gaps alternate, so the undo has to restore two different coordinates and also
    // clear two photos that had none.
    const std::vector<std::optional<Coordinate>> before = {Coordinate{59.91, 10.75}, std::nullopt,
                                                           Coordinate{-12.05, -77.04}, std::nullopt};
    QStringList identifiers;
    AssetList photos;
    for (size_t i = 0; i < before.size(); ++i) {
        photos.push_back(addLocatedPhoto(QStringLiteral("Large target %1").arg(i), before[i]));
        identifiers.append(photos.back()->localIdentifier());
    }
    const PHFetchResult<PHAsset> result = PHAsset::fetchAssets(identifiers, PhotoLibraryManager::makeFetchOptions());
    // With the limit at 1, four photos already make a large selection. The old limit is read
    // first, and the guard puts it back even when a failing ASSERT leaves the test early.
    const int limit = AssetSelection::objectLimit();
    AssetSelection::setObjectLimitForTesting(1);
    const auto restoreLimit = qScopeGuard([limit] { AssetSelection::setObjectLimitForTesting(limit); });
    shown.pane->setSelection(AssetSelection(result, IndexSet::range(0, result.count())));
    ASSERT_TRUE(shown.pane->hasLargeSelection());
    shown.map()->setCenterCoordinate({45.76, 4.84}, false);
    ASSERT_TRUE(shown.pane->centerAnnotation());
    const Coordinate target = shown.pane->centerAnnotation()->coordinate();
    // Empties the stack before the click, so that canUndo() further down speaks of this one step.
    shown.undoManager()->removeAllActions();

    auto* geocode = shown.find<QPushButton>("geocodeButton");
    // Waits for the button instead of checking it at once, which allows the pane to finish its
    // validation some time after setSelection() has returned.
    ASSERT_TRUE(pumpUntil([&] { return geocode->isEnabled(); }));
    QTest::mouseClick(geocode, Qt::LeftButton);
    // True once all the photos have a location near the target. It fetches from the library on
    // each call, and the && keeps an empty location from being dereferenced, so it can be polled
    // while the change is still under way.
    const auto placed = [&] {
        return std::all_of(photos.begin(), photos.end(), [&](const PHAssetPtr& photo) {
            return locationOf(photo) && near(*locationOf(photo), target);
        });
    };
    ASSERT_TRUE(pumpUntil(placed, 60000));
    settleLibrary();
    EXPECT_EQ(shown.undoManager()->undoActionName(), QStringLiteral("Set Location"));
    // Pairs photos and old places by index. The has_value() comparison comes first, so before[i]
    // is dereferenced only when both sides hold a place. Example: photo 1 had none, so while it
    // still sits at the target the comparison is true against false and the answer is "not yet".
    const auto asBefore = [&] {
        for (size_t i = 0; i < photos.size(); ++i) {
            const std::optional<Coordinate> now = locationOf(photos[i]);
            if (now.has_value() != before[i].has_value() || (now && !near(*now, *before[i])))
                return false;
        }
        return true;
    };
    shown.undoManager()->undo();
    EXPECT_TRUE(pumpUntil(asBefore, 60000));
    settleLibrary();
    EXPECT_FALSE(shown.undoManager()->canUndo()) << "one step";
    // The redo must give the target to the photos again, and the undo after it must still find the
    // original places. Had the redo recorded the wrong starting places, asBefore would not come
    // true the second time.
    shown.undoManager()->redo();
    EXPECT_TRUE(pumpUntil(placed, 60000));
    settleLibrary();
    shown.undoManager()->undo();
    EXPECT_TRUE(pumpUntil(asBefore, 60000));
    settleLibrary();
}

TEST(LocationControlViewControllerTest, WithoutAutomaticAdvanceTheSelectionStays)
{
    ShownLocationPane shown;
    shown.pane->setAutomaticallyProceedToNextAsset(false);
    // Two photos, so that there would be a next one to move on to if the setting were ignored.
    shown.viewer->photos = {addLocatedPhoto("Stay 1", std::nullopt), addLocatedPhoto("Stay 2", std::nullopt)};
    shown.viewer->select(0);
    QTest::mouseClick(shown.find<QPushButton>("geocodeButton"), Qt::LeftButton);
    // The location is the event to wait for here: the counter is expected to stay at 0, so waiting
    // for it would prove nothing. It is checked after the library has settled, when a late move
    // would have had time to show.
    ASSERT_TRUE(pumpUntil([&] { return bool(locationOf(shown.viewer->photos[0])); }, 60000));
    settleLibrary();
    EXPECT_EQ(shown.viewer->selectNextCount, 0);
    shown.pane->restoreDefaults();
    EXPECT_TRUE(shown.pane->automaticallyProceedToNextAsset()) << "the factory value is back";
}

TEST(LocationControlViewControllerTest, ValidationFollowsSelectionAndTarget)
{
    ShownLocationPane shown;
    auto* geocode = shown.find<QPushButton>("geocodeButton");
    auto* center = shown.find<QPushButton>("centerButton");
    EXPECT_FALSE(geocode->isEnabled()) << "no photos";
    EXPECT_FALSE(center->isEnabled());
    shown.pane->setAssets(AssetList{addLocatedPhoto("Valid 1", Coordinate{59.33, 18.07})});
    EXPECT_TRUE(geocode->isEnabled());
    EXPECT_TRUE(center->isEnabled());
    // The photo stays selected while the target goes, so the button's change can be put down to
    // the target alone.
    QTest::mouseClick(shown.find<QAbstractButton>("hideTargetButton"), Qt::LeftButton);
    EXPECT_FALSE(shown.pane->centerAnnotation());
    EXPECT_FALSE(geocode->isEnabled()) << "no target, nothing to assign";
    // The pane accepted edits up to here, so the setting has to go off and on again to produce the
    // change that brings the target back.
    shown.pane->setAcceptsAssetAttributes(false);
    shown.pane->setAcceptsAssetAttributes(true);
    EXPECT_TRUE(shown.pane->centerAnnotation()) << "a collection that allows edits brings the target back";
}

// Ctrl+Alt with an arrow switches workspaces on the desktops: Show Selection answers Ctrl+Shift+Up, and its tool
// tip says so.
TEST(LocationControlViewControllerTest, ShowSelectionTakesTheDesktopSafeKey)
{
    ShownLocationPane shown;
    const Coordinate photo{59.33, 18.07};
    shown.pane->setAssets(AssetList{addLocatedPhoto("Show 1", photo)});
    auto* center = shown.find<QPushButton>("centerButton");
    EXPECT_TRUE(center->toolTip().endsWith(QStringLiteral("Ctrl+Shift+Up"))) << center->toolTip().toStdString();
    // Moves the map far from the photo, presses Up with the given modifiers, and reports whether
    // the map came back to within 0.01 degrees of the photo in time. Moving away first makes each
    // press a fresh trial: without it, a map already on the photo would count as an answer. The
    // key goes to the native window with the focus on the photo viewer, so the pane's shortcut has
    // to work without the focus being in the pane.
    const auto awayAndPress = [&](Qt::KeyboardModifiers modifiers) {
        shown.map()->setCenterCoordinate({-30, -60}, false);
        pumpEvents();
        shown.viewer->setFocus();
        QTest::keyClick(shown.window.windowHandle(), Qt::Key_Up, modifiers);
        return pumpUntil([&] {
            const Coordinate at = shown.map()->centerCoordinate();
            return std::abs(at.latitude - photo.latitude) < 0.01 && std::abs(at.longitude - photo.longitude) < 0.01;
        }, 2000);
    };
    // The refused combination sits out the whole wait, because a map that stays where it is gives
    // no event to wait for.
    EXPECT_FALSE(awayAndPress(Qt::ControlModifier | Qt::AltModifier));
    EXPECT_TRUE(awayAndPress(Qt::ControlModifier | Qt::ShiftModifier));
}

TEST(LocationControlViewControllerTest, JumpRulesMoveTheMapOnlyForNewSelections)
{
    ShownLocationPane shown;
    // The switch lives in the standard defaults, where an earlier round of this test left it off.
    shown.pane->setAutomaticallyJumpToSelection(true);
    const PHAssetPtr oslo = addLocatedPhoto("Oslo", Coordinate{59.91, 10.75});
    const PHAssetPtr lima = addLocatedPhoto("Lima", Coordinate{-12.05, -77.04});
    shown.pane->setAssets(AssetList{oslo});
    EXPECT_TRUE(near(shown.map()->centerCoordinate(), {59.91, 10.75}, 1e-4)) << "one located photo: centred on it";
    EXPECT_TRUE(near(shown.pane->centerAnnotation()->coordinate(), {59.91, 10.75}, 1e-4)) << "with the target";

    // The map is moved to 0, 0 by hand, a place with no photo, so that a jump back to Oslo would
    // show. The same spot serves the next check too, as neither selection may move the map.
    shown.map()->setCenterCoordinate({0, 0}, false);
    shown.pane->setAssets(AssetList{oslo});
    EXPECT_TRUE(near(shown.map()->centerCoordinate(), {0, 0})) << "the same photos again: no jump";
    // An empty selection in between does not make Oslo new again: the pane compares the photos
    // with the last ones it showed, not with the empty selection.
    shown.pane->setAssets(AssetList{});
    EXPECT_TRUE(shown.pane->assetAnnotations().isEmpty());
    shown.pane->setAssets(AssetList{oslo});
    EXPECT_TRUE(near(shown.map()->centerCoordinate(), {0, 0})) << "back to the previous photos: no jump";

    // Turning the switch off does not rule out all movement. Photos that are new and out of view
    // are still fitted, so both map points must lie within the visible rectangle afterwards.
    shown.pane->setAutomaticallyJumpToSelection(false);
    shown.pane->setAssets(AssetList{oslo, lima});
    const MapRect visible = shown.map()->visibleMapRect();
    for (const Coordinate c : {Coordinate{59.91, 10.75}, Coordinate{-12.05, -77.04}})
        EXPECT_TRUE(visible.contains(MapGeometry::mapPointForCoordinate(c))) << "new photos out of view: fitted";
    const Coordinate fitted = shown.map()->centerCoordinate();
    // Lima alone is a new selection, but it is visible after the fit above, and with the switch
    // off that is enough for the map to stay.
    shown.pane->setAssets(AssetList{lima});
    EXPECT_TRUE(near(shown.map()->centerCoordinate(), fitted)) << "already in view: the map stays";
    // The switch is kept in the defaults, so it is turned on again for whatever runs next.
    shown.pane->setAutomaticallyJumpToSelection(true);
}

TEST(LocationControlViewControllerTest, PinsShowTheSelectedLocatedPhotosWithDropAnimationForFew)
{
    ShownLocationPane shown;
    AssetList photos;
    // Latitudes run from 40.00 to 40.04 in steps of 0.01, so each pin has a place of its own, and
    // all of them are north, which the subtitle check relies on.
    for (int i = 0; i < 5; ++i)
        photos.push_back(addLocatedPhoto(QStringLiteral("Pin %1").arg(i), Coordinate{40.0 + i * 0.01, 3.0}));
    photos.push_back(addLocatedPhoto("Nowhere", std::nullopt));
    shown.pane->setAssets(AssetList(photos.begin(), photos.begin() + 3));
    ASSERT_EQ(shown.pane->assetAnnotations().size(), 3);
    for (const PinAnnotationPtr& pin : shown.pane->assetAnnotations()) {
        EXPECT_TRUE(pin->animatesDrop);
        EXPECT_TRUE(pin->canShowCallout);
        EXPECT_EQ(pin->pinTintColor, PinColors::red());
        EXPECT_TRUE(pin->subtitle.contains(QStringLiteral("° N")));
    }
    // Now all six photos are selected, five of them with a location. Three pins drop with
    // animation and this selection does not; the test leaves open where between the two the change
    // lies.
    shown.pane->setAssets(photos);
    EXPECT_EQ(shown.pane->assetAnnotations().size(), 5) << "the photo without a location has no pin";
    for (const PinAnnotationPtr& pin : shown.pane->assetAnnotations())
        EXPECT_FALSE(pin->animatesDrop) << "six photos: no drop animation";
    // The target is an annotation of the map like the photo pins, so the map holds 5 + 1 = 6,
    // while assetAnnotations() counts the photos' pins alone.
    EXPECT_EQ(shown.map()->annotations().size(), 6u) << "five photo pins and the target";
}

// A selection too large for photo objects still pins every located photo: 150 of them, with a limit of 10 photo
// objects, each on a spot of its own.
TEST(LocationControlViewControllerTest, ALargeSelectionPinsEveryLocatedPhoto)
{
    ShownLocationPane shown;
    QStringList identifiers;
    std::vector<Coordinate> places;
    for (int i = 0; i < 160; ++i) {
        // Builds a grid of 15 latitudes by 11 longitudes. Photo 17 has 17 % 15 = 2 and 17 / 15 =
        // 1, which puts it at 33, -7. Photos 3, 19, 35 and so on up to 147 get no place, ten in
        // all, which leaves 150 of the 160.
        std::optional<Coordinate> at;
        if (i % 16 != 3) // a few photos without a location
            at = Coordinate{30.0 + (i % 15) * 1.5, -10.0 + (i / 15) * 3.0};
        // Holds the located photos' places alone, so its size is the number of pins the pane has
        // to show.
        if (at)
            places.push_back(*at);
        identifiers.append(addLocatedPhoto(QStringLiteral("Large %1").arg(i), at)->localIdentifier());
    }
    const PHFetchResult<PHAsset> result = PHAsset::fetchAssets(identifiers, PhotoLibraryManager::makeFetchOptions());
    // Checked before the selection is made, since the range of rows 0 to 160 relies on the fetch
    // finding each of the photos.
    ASSERT_EQ(result.count(), 160);
    // Far from the photos: the pane brings them into view, where each has a spot of its own.
    shown.map()->setCenterCoordinate({-40, 120}, false);
    shown.map()->setZoomLevel(6, false);
    // The selection stays large for the whole test: the pane asks again when the places arrive from their thread.
    const int limit = AssetSelection::objectLimit();
    AssetSelection::setObjectLimitForTesting(10);
    const auto restoreLimit = qScopeGuard([limit] { AssetSelection::setObjectLimitForTesting(limit); });
    shown.pane->setSelection(AssetSelection(result, IndexSet::range(0, 160)));
    // The places are gathered on another thread, so the cloud may be missing or incomplete at
    // first. The null check comes before the size for that reason.
    ASSERT_TRUE(pumpUntil([&] {
        const MapPointCloudPtr cloud = shown.pane->largeSelectionPlaces();
        return cloud && cloud->size() == places.size();
    }));
    EXPECT_TRUE(shown.pane->hasAssetLocation());
    EXPECT_TRUE(shown.find<QPushButton>("centerButton")->isEnabled());
    // The map moved to show them all, and a frame draws a pin at each place.
    ASSERT_TRUE(pumpUntil([&] {
        (void)shown.map()->grab();
        // The count belongs to the last frame drawn. grab() renders a new frame on each pass, so
        // the wait doesn't depend on the window being repainted by itself.
        return shown.map()->pointCloudPinsDrawn() == int(places.size());
    }, 10000)) << shown.map()->pointCloudPinsDrawn();
    for (const Coordinate& at : places) {
        const QPointF point = shown.map()->convertCoordinate(at);
        // A pin's tip stands on its coordinate and its head is above it, so the hit test looks 20
        // points higher than the converted place.
        EXPECT_TRUE(shown.map()->pointCloudPlaceAt(point - QPointF(0, 20))) << at.latitude << " " << at.longitude;
    }
    // Back to a few photos: their pins are objects again, and the cloud goes.
    shown.pane->setAssets(AssetList{addLocatedPhoto("Few", Coordinate{48, 2})});
    // The limit is still 10 here, and one photo is below it, so the pane goes back from the cloud
    // to annotation objects. The cloud must go, or the old pins would stay on the map beside the
    // new one.
    EXPECT_FALSE(shown.pane->largeSelectionPlaces());
    EXPECT_EQ(shown.pane->assetAnnotations().size(), 1);
}

TEST(LocationControlViewControllerTest, MovingTheTargetAndTheMapByTenPoints)
{
    ShownLocationPane shown;
    shown.map()->setCenterCoordinate({48, 2}, false);
    shown.map()->setZoomLevel(14, false); // the visible map is narrower than 400000 map points: every move re-centres
    const struct {
        int tag;
        QPointF target;
    } cases[] = {{0, {10, 0}}, {1, {-10, 0}}, {2, {0, -10}}, {3, {0, 10}}, {7, {0, 0}}};
    // The cases run on one pane without a reset, so each starts at the centre the previous move
    // left. Tags 0 to 3 must really move the target, and 7, which is outside that range, just has
    // to leave it at the centre.
    for (const auto& c : cases) {
        const Coordinate centre = shown.map()->centerCoordinate();
        shown.pane->moveCenterAnnotation(c.tag);
        const Coordinate now = shown.pane->centerAnnotation()->coordinate();
        // The distance from the map's centre to the target in points on screen. It is taken after
        // the move, so 0 means that the map followed the target, not that nothing moved; the check
        // on the coordinates below rules that out.
        const QPointF shift = shown.map()->convertCoordinate(now) - shown.map()->convertCoordinate(shown.map()->centerCoordinate());
        // Re-centred on the moved target, which stays under the map's centre.
        EXPECT_NEAR(shift.x(), 0, 0.5) << c.tag;
        EXPECT_NEAR(shift.y(), 0, 0.5) << c.tag;
        if (c.tag <= 3) {
            EXPECT_FALSE(near(now, centre, 1e-9)) << c.tag;
        }
    }
    shown.map()->setZoomLevel(12, false);
    // The screen point of the centre before the move. Afterwards the old centre coordinate is
    // converted again: if it stood at x = 200, it must now be at about x = 210.
    const QPointF start = shown.map()->convertCoordinate(shown.map()->centerCoordinate());
    const Coordinate before = shown.map()->centerCoordinate();
    shown.pane->moveMap(0);
    const QPointF was = shown.map()->convertCoordinate(before);
    EXPECT_NEAR(was.x() - start.x(), 10, 0.5) << "the map's content moves right: its old centre is 10 points right";
    EXPECT_TRUE(near(shown.pane->centerAnnotation()->coordinate(), shown.map()->centerCoordinate()));
}

TEST(LocationControlViewControllerTest, MapTypesAndZoom)
{
    ShownLocationPane shown;
    auto* satellite = shown.find<QAbstractButton>("mapTypeSegment1");
    auto* standard = shown.find<QAbstractButton>("mapTypeSegment0");
    EXPECT_TRUE(standard->isChecked());
    QTest::mouseClick(satellite, Qt::LeftButton);
    EXPECT_EQ(shown.map()->mapType(), MapType::HybridFlyover);
    // Sets a type directly on the map, different from the one the second segment gives, to show
    // that switching back to the first segment works from there too.
    shown.map()->setMapType(MapType::Satellite);
    shown.pane->switchMapType(0);
    EXPECT_EQ(shown.map()->mapType(), MapType::Standard);
    EXPECT_TRUE(standard->isChecked());
    // The starting zoom is read, not assumed. One click in adds a whole level, and one click out
    // must come back to this value.
    const double zoom = shown.map()->zoomLevel();
    QTest::mouseClick(shown.find<QAbstractButton>("zoomInSegment"), Qt::LeftButton);
    EXPECT_NEAR(shown.map()->zoomLevel(), zoom + 1, 0.01);
    QTest::mouseClick(shown.find<QAbstractButton>("zoomOutSegment"), Qt::LeftButton);
    EXPECT_NEAR(shown.map()->zoomLevel(), zoom, 0.01);
}

TEST(LocationControlViewControllerTest, DraggingAPhotoPinMovesOnlyThatPhotoInOneStepWithoutAJump)
{
    ShownLocationPane shown;
    const PHAssetPtr a = addLocatedPhoto("Drag A", Coordinate{46.2, 6.14});
    const PHAssetPtr b = addLocatedPhoto("Drag B", Coordinate{46.21, 6.16});
    shown.pane->setAutomaticallyJumpToSelection(false);
    shown.pane->setAssets(AssetList{a, b});
    shown.map()->setCenterCoordinate({46.23, 6.2}, false); // the target at the centre stays clear of the pins
    shown.map()->setZoomLevel(12, false);
    const Coordinate centre = shown.map()->centerCoordinate();
    // The pins are looked up by the photo's local identifier. value() gives a null pointer when
    // there is no such pin, hence the assertion before it is used.
    const PinAnnotationPtr pin = shown.pane->assetAnnotations().value(a->localIdentifier());
    ASSERT_TRUE(pin);
    // Computed after the centre and zoom are set, as the conversion depends on both. The press has
    // to land on the pin's head, 20 points above its tip; at the tip it could miss the pin and pan
    // the map instead.
    const QPoint head = (shown.map()->convertCoordinate(pin->coordinate()) - QPointF(0, 20)).toPoint();
    dragMouse(shown.map(), head, head + QPoint(40, 25));
    ASSERT_TRUE(pumpUntil([&] { return locationOf(a) && !near(*locationOf(a), {46.2, 6.14}); }, 60000));
    // The pane hears of the change after the library has written it: wait until it shows the moved photo.
    ASSERT_TRUE(pumpUntil(
        [&] {
            // The pane may have no photos at the moment, so the optional is tested first. Photos
            // are matched with isEqual() because the pane can hold another object for the same
            // photo, one fetched after the change.
            const auto& shownPhotos = shown.pane->assets();
            if (!shownPhotos)
                return false;
            for (const PHAssetPtr& photo : *shownPhotos)
                if (photo->isEqual(*a) && photo->location()
                    && !near({photo->location()->latitude, photo->location()->longitude}, {46.2, 6.14}))
                    return true;
            return false;
        },
        60000));
    settleLibrary();
    EXPECT_TRUE(near(*locationOf(b), {46.21, 6.16})) << "the other photo keeps its place";
    EXPECT_TRUE(near(shown.map()->centerCoordinate(), centre)) << "the map does not jump";
    EXPECT_EQ(shown.undoManager()->undoActionName(), QStringLiteral("Set Location"));
    // The jump is held back while the dragged photo's change makes its way to the pane. The flag
    // has to be clear again by now, or later selections would not move the map either.
    EXPECT_FALSE(shown.pane->suspendJump());
}

TEST(LocationControlViewControllerTest, PanningHidesTheTargetAndItComesBackAtTheNewCentre)
{
    ShownLocationPane shown;
    shown.map()->setCenterCoordinate({48, 2}, false);
    // The same annotation object is kept for the whole test, so the checks show that the target is
    // hidden and moved, not replaced by a new one.
    const PinAnnotationPtr target = shown.pane->centerAnnotation();
    auto* crosshairs = shown.find<QWidget>("centeredCrosshairs");
    ASSERT_TRUE(crosshairs);
    const QPoint from(100, 100);
    QTest::mousePress(shown.map(), Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 4; ++i) {
        // The move is built by hand so that it reports no button as its cause and the left one as
        // held down, which is how Qt describes movement during a drag. Four steps of 20 points
        // carry the cursor from x = 100 to x = 180.
        QMouseEvent move(QEvent::MouseMove, from + QPoint(20 * i, 0), shown.map()->mapToGlobal(from + QPoint(20 * i, 0)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(shown.map(), &move);
    }
    EXPECT_EQ(shown.map()->viewForAnnotation(target.get())->alpha, 0) << "hidden while the map moves";
    EXPECT_TRUE(crosshairs->isVisible());
    // Released where the last move ended, at 80 points from the start, so the release itself adds
    // no movement. The target is back as soon as the event has been handled, and no waiting is
    // needed.
    QTest::mouseRelease(shown.map(), Qt::LeftButton, Qt::NoModifier, from + QPoint(80, 0));
    EXPECT_EQ(shown.map()->viewForAnnotation(target.get())->alpha, 1);
    EXPECT_FALSE(crosshairs->isVisible());
    EXPECT_TRUE(near(target->coordinate(), shown.map()->centerCoordinate()));
    EXPECT_EQ(shown.map()->viewForAnnotation(target.get())->zPosition, 1000) << "drawn above the photo pins";
}

// Drops ---------------------------------------------------------------------------------------------------------------

// A drag of photos as the grid makes one: the source view says it is dragging, the events carry the photos' type.
struct DropResult {
    bool entered = false;
    // Stays false when the enter event was refused, because no drop is sent then.
    bool dropped = false;
};

// Sends the enter and drop events straight to the target, without the platform's drag. The source
// stands for where the drag began, and a null one for another program. The point is in the target
// widget's own coordinates. The source is registered before the first event, since the target may
// ask for it while handling either one.
DropResult dragOnto(QWidget* target, QWidget* source, const AssetList& photos, const QPoint& at)
{
    // Lives on the stack: the events carry just a pointer to it, and sendEvent() returns after
    // they have been handled.
    QMimeData data;
    QStringList ids;
    for (const PHAssetPtr& photo : photos)
        ids.append(photo->localIdentifier());
    data.setData(QStringLiteral("Morvane.Asset"), ids.join(QLatin1Char('\n')).toUtf8());
    AssetDraggingSource::setCurrentDragView(source);
    DropResult result;
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    result.entered = enter.isAccepted();
    // As in a real drag, a target that refuses the enter event never gets the drop.
    if (result.entered) {
        QDropEvent drop(at, Qt::CopyAction | Qt::LinkAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        result.dropped = drop.isAccepted();
    }
    // The source is shared by the whole program, so it is cleared here; otherwise the next drag
    // could be taken for one from this window.
    AssetDraggingSource::setCurrentDragView(nullptr);
    return result;
}

TEST(LocationControlViewControllerTest, PhotosDroppedFromTheSameWindowGoUnderTheCursorAndBecomeTheSelection)
{
    ShownLocationPane shown;
    const PHAssetPtr a = addLocatedPhoto("Drop A", std::nullopt);
    const PHAssetPtr b = addLocatedPhoto("Drop B", Coordinate{10, 10});
    shown.viewer->dragged = AssetList{a, b};
    shown.map()->setCenterCoordinate({41.9, 12.5}, false);
    shown.map()->setZoomLevel(8, false);
    const Coordinate centre = shown.map()->centerCoordinate();
    auto* container = shown.find<QWidget>("mapContainerView");
    const QPoint inMap(200, 120);
    // The container receives the drop, but the place is worked out by the map. The same spot is
    // therefore expressed twice: in the container's coordinates for the event, and in the map's
    // own for the expected place.
    const QPoint at = shown.map()->mapTo(container, inMap);
    const Coordinate expected = shown.map()->convertPoint(inMap);
    const DropResult result = dragOnto(container, shown.viewer, {a, b}, at);
    EXPECT_TRUE(result.entered);
    EXPECT_TRUE(result.dropped);
    // Photo B starts with a location at 10, 10, so having one proves nothing and its value must be
    // compared. Photo A started without one and is compared after the library has settled.
    ASSERT_TRUE(pumpUntil([&] { return locationOf(a) && locationOf(b) && near(*locationOf(b), expected, 1e-6); }, 60000));
    settleLibrary();
    EXPECT_TRUE(near(*locationOf(a), expected, 1e-6));
    EXPECT_EQ(shown.viewer->selectDraggedCount, 1) << "the dropped photos become the selection";
    EXPECT_EQ(shown.pane->assets()->size(), 2u);
    EXPECT_TRUE(near(shown.map()->centerCoordinate(), centre)) << "no jump after a drop";
    EXPECT_EQ(shown.undoManager()->undoActionName(), QStringLiteral("Set Location"));
}

// A real drag from the photos, through the platform's drag: its thumbnail follows the cursor over the photos, hides
// over the map, where only the cursor shows, and comes back when the drag leaves the map.
TEST(LocationControlViewControllerTest, DraggedThumbnailsHideOverTheMap)
{
    ShownLocationPane shown;
    const PHAssetPtr a = addLocatedPhoto("Drag A", std::nullopt);
    shown.viewer->dragged = AssetList{a};
    QWindow* window = shown.window.windowHandle();
    const QPoint onViewer = shown.viewer->mapTo(&shown.window, shown.viewer->rect().center());
    const QPoint onMap = shown.map()->mapTo(&shown.window, QPoint(150, 100));
    // The dragged thumbnail is a window of its own, of a class private to Qt, so it is recognised
    // by its class name among the program's windows.
    const auto pictureShown = [] {
        for (QWindow* each : QGuiApplication::allWindows())
            if (each->inherits("QShapedPixmapWindow") && each->isVisible())
                return true;
        return false;
    };
    std::vector<bool> seen;
    QTest::mousePress(window, Qt::LeftButton, {}, onViewer);
    AssetDraggingSource::setCurrentDragView(shown.viewer);
    // Created on the heap and not deleted here: Qt disposes of the drag after exec(), and the drag
    // owns its mime data.
    auto* drag = new QDrag(shown.viewer);
    auto* data = new QMimeData;
    data->setData(QStringLiteral("Morvane.Asset"), a->localIdentifier().toUtf8());
    drag->setMimeData(data);
    QPixmap picture(48, 48);
    picture.fill(Qt::red);
    drag->setPixmap(picture);
    // exec() doesn't return until the drag ends, so the cursor has to be moved from within its
    // event loop. The timer is started just before and fires once the loop runs.
    QTimer during;
    during.setSingleShot(true);
    QObject::connect(&during, &QTimer::timeout, [&] {
        // Visits the photos, the map twice and the photos again. Events are processed after each
        // move, so that the thumbnail has been shown or hidden before its state is recorded.
        for (const QPoint& at : {onViewer + QPoint(4, 4), onMap, onMap + QPoint(6, 6), onViewer}) {
            QTest::mouseMove(window, at);
            QCoreApplication::processEvents();
            seen.push_back(pictureShown());
        }
        // Ends the drag and lets exec() return. It happens over the photos, so no drop reaches the
        // map.
        QTest::mouseRelease(window, Qt::LeftButton, {}, onViewer);
    });
    during.start(0);
    drag->exec(Qt::CopyAction | Qt::LinkAction);
    // If exec() came back at once, the timer is still waiting, and it must not move the mouse
    // after the drag is over.
    during.stop();
    AssetDraggingSource::setCurrentDragView(nullptr);
    // Nothing recorded means that the timer's function never ran, so the button pressed above is
    // still down and is released here.
    if (seen.empty())
        QTest::mouseRelease(window, Qt::LeftButton, {}, onViewer);
    if (seen.empty()) {
        // On a virtual desktop a drag is expected to work, so the variable turns a drag that never
        // starts into a failure. Elsewhere the test is skipped.
        if (qEnvironmentVariableIsSet("MORVANE_TEST_ON_DESKTOP"))
            FAIL() << "the drag did not start on the desktop (" << qPrintable(QGuiApplication::platformName()) << ")";
        GTEST_SKIP() << "this platform drags nothing (the offscreen one): ctest runs it on a virtual desktop";
    }
    EXPECT_EQ(seen, (std::vector<bool>{true, false, false, true}));
    settleLibrary();
    EXPECT_FALSE(locationOf(a)) << "released over the photos: nothing dropped";
}

TEST(LocationControlViewControllerTest, DropsFromAnotherWindowOrProgramOrIntoALockedCollectionAreRefused)
{
    ShownLocationPane shown;
    const PHAssetPtr a = addLocatedPhoto("Foreign", std::nullopt);
    auto* container = shown.find<QWidget>("mapContainerView");
    const QPoint at = shown.map()->mapTo(container, QPoint(150, 100));
    QWidget otherWindow;
    otherWindow.show();
    EXPECT_FALSE(dragOnto(container, &otherWindow, {a}, at).entered) << "another window";
    // A null source is what the pane sees when no view of this program is dragging.
    EXPECT_FALSE(dragOnto(container, nullptr, {a}, at).entered) << "another program";
    shown.pane->setAcceptsAssetAttributes(false);
    EXPECT_FALSE(dragOnto(container, shown.viewer, {a}, at).entered) << "a collection that allows no edits";
    // A refusal leaves no event to wait for, so the library is settled first; a wrongly started
    // change would have landed by now.
    settleLibrary();
    EXPECT_FALSE(locationOf(a));
    EXPECT_FALSE(shown.undoManager()->canUndo());
}

// The place search ----------------------------------------------------------------------------------------------------

TEST(LocationControlViewControllerTest, TypingSearchesPlacesAndReturnCentresTheMapThere)
{
    ShownLocationPane shown;
    // The map starts far from Paris and zoomed out, so that centring there is a clear change.
    shown.map()->setCenterCoordinate({20, -100}, false);
    shown.map()->setZoomLevel(2, false);
    auto* field = shown.find<MapSearchField>("searchField");
    ASSERT_TRUE(field);
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Par"));
    MapSearchWindowController* search = shown.pane->mapSearchWindowController();
    ASSERT_TRUE(pumpUntil([&] { return search->isPopupVisible(); }, 60000));
    ASSERT_TRUE(search->response() && search->response()->results);
    const auto& results = *search->response()->results;
    // Matches the country as well as the name, since other countries have places called Paris too.
    // The iterator is read until the end of the test, so the results it points into have to
    // outlive the key presses.
    const auto paris = std::find_if(results.begin(), results.end(), [](const Placemark& p) {
        return p.name == QStringLiteral("Paris") && p.isoCountryCode == QStringLiteral("FR");
    });
    ASSERT_NE(paris, results.end()) << "Paris is among the places";
    const int parisRow = int(paris - results.begin());
    const QRect popup = search->window()->geometry();
    const QRect fieldOnScreen(field->mapToGlobal(QPoint(0, 0)), field->size());
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the extra 1. A field
    // at y = 100 and 22 high has its bottom at 121, and the popup starts at 127.
    EXPECT_EQ(popup.top(), fieldOnScreen.bottom() + 1 + 5) << "5 points under the field";
    EXPECT_GE(popup.width(), 300);
    EXPECT_LE(popup.height(), 300);
    EXPECT_TRUE(field->isFirstResponder()) << "typing stays in the field";

    // Nothing is selected at first and the first Down selects row 0, so row 2 takes three presses.
    for (int i = 0; i <= parisRow; ++i)
        QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(search->selectedRow(), parisRow);
    EXPECT_EQ(field->text(), QStringLiteral("Paris")) << "the selected place is previewed";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_FALSE(search->isPopupVisible());
    EXPECT_TRUE(near(shown.map()->centerCoordinate(), paris->coordinate, 1e-6));
    EXPECT_TRUE(near(shown.pane->centerAnnotation()->coordinate(), paris->coordinate, 1e-6)) << "the target moves there";
    // The preview changed the field's text to the full name, but the search string remains what
    // was typed.
    EXPECT_EQ(search->searchString(), QStringLiteral("Par"));
}

// Holds back the searches the pane starts, so that the test runs them and lets their answers reach the pane in an
// order of its own.
struct HeldSearches {
    // In the order they were started. Entries are kept after they have run, so an index keeps its
    // meaning through the test.
    std::vector<std::function<void()>> searches;
    HeldSearches()
    {
        // The runner holds a pointer to this object, so the object must stay where it is while the
        // runner is set. The destructor clears it, and declaring the object after the pane makes
        // it go first.
        LocalSearch::setRunner([this](std::function<void()> search) { searches.push_back(std::move(search)); });
    }
    ~HeldSearches() { LocalSearch::setRunner({}); }
    // Lets the answers on their way reach the pane: a call queued after them runs after them.
    static void deliver()
    {
        // Relies on the main thread's queue running in order: when this flag is set, the answers
        // queued before it have been handled.
        bool delivered = false;
        Dispatch::runOnMain([&delivered] { delivered = true; });
        EXPECT_TRUE(pumpUntil([&] { return delivered; }));
    }
    // Runs the search on the calling thread and returns when its answer has reached the pane, so
    // the caller can check the result at once.
    void answer(size_t index)
    {
        ASSERT_LT(index, searches.size());
        searches[index]();
        deliver();
    }
};

// Reads the names from the popup's table model, so the tests see what the list displays and not
// just what the response contains.
QStringList namesShown(MapSearchWindowController* search)
{
    QStringList names;
    QAbstractItemModel* rows = search->window()->tableView()->model();
    for (int row = 0; row < rows->rowCount(); ++row)
        names << rows->index(row, 0).data().toString();
    return names;
}

TEST(LocationControlViewControllerTest, AnOlderSearchAnsweringLateNeverReplacesANewerOne)
{
    ShownLocationPane shown;
    shown.map()->setCenterCoordinate({47, 5}, false);
    shown.map()->setZoomLevel(3, false);
    auto* field = shown.find<MapSearchField>("searchField");
    MapSearchWindowController* search = shown.pane->mapSearchWindowController();
    field->setFocus();
    HeldSearches held;
    QTest::keyClicks(field, QStringLiteral("Zu"));
    // Each keystroke starts a search without delay: index 0 is "Z" and index 1 is "Zu".
    ASSERT_EQ(held.searches.size(), 2u);
    // The "Zu" search finds Zurich at once, but its answer reaches the main thread only after the user typed on.
    held.searches[1]();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("Par"));
    // Z, Zu, Z, then P, Pa, Par: an empty field starts no search.
    ASSERT_EQ(held.searches.size(), 6u);
    // Lets the answer for "Zu" through. It must be dropped altogether, so there is neither a
    // response nor a popup until the newest search has answered.
    held.deliver();
    EXPECT_FALSE(search->response()) << "the answer for \"Zu\" came after \"Par\" was typed";
    EXPECT_FALSE(search->isPopupVisible());

    // Index 5 is "Par", the last text typed.
    held.answer(5);
    ASSERT_TRUE(search->isPopupVisible());
    const QStringList newest = namesShown(search);
    ASSERT_TRUE(newest.contains(QStringLiteral("Paris"))) << newest.join(", ").toStdString();
    // The list must be free of Zurich now, or a later change caused by the "Zu" search might go
    // unnoticed.
    ASSERT_FALSE(newest.contains(QStringLiteral("Zurich")));

    // The older searches answer after the newest.
    for (size_t older : {0, 4, 2, 3})
        held.answer(older);
    // Search 1 ran at the start and 5 just above, so with 0, 4, 2 and 3 all six have answered, in
    // an order unlike the one they were started in.
    EXPECT_EQ(namesShown(search), newest) << "the list still shows the newest search's places";
    ASSERT_TRUE(search->response() && search->response()->results);
    // The stored response must belong to the newest search as well as the rows. If just the table
    // were protected, choosing a row would read a place from an older answer.
    EXPECT_EQ(search->response()->results->size(), size_t(newest.size()));
    EXPECT_TRUE(search->isPopupVisible());
    EXPECT_EQ(field->text(), QStringLiteral("Par"));
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(field->text(), newest.front()) << "choosing reads the newest places";
}

TEST(LocationControlViewControllerTest, KeyboardNavigationOfTheResults)
{
    ShownLocationPane shown;
    auto* field = shown.find<MapSearchField>("searchField");
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Ber"));
    MapSearchWindowController* search = shown.pane->mapSearchWindowController();
    ASSERT_TRUE(pumpUntil([&] { return search->isPopupVisible(); }, 60000));
    // The steps below go down to row 1, so three results keep them clear of the end of the list.
    ASSERT_GE(search->response()->results->size(), 3u);
    const struct {
        Qt::Key key;
        // The row expected after the key, with -1 for no selection: Up from row 0 goes back to the
        // field, and the next Down starts at row 0 again.
        int row;
    } steps[] = {{Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_Up, 0}, {Qt::Key_Up, -1}, {Qt::Key_Down, 0}};
    for (const auto& step : steps) {
        QTest::keyClick(field, step.key);
        EXPECT_EQ(search->selectedRow(), step.row);
    }
    // Deleting the text hides the list.
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(pumpUntil([&] { return !search->isPopupVisible(); }, 60000));
}

TEST(LocationControlViewControllerTest, NoPlaceFoundHidesTheListAndMissingDataShowsOneErrorRow)
{
    ShownLocationPane shown;
    auto* field = shown.find<MapSearchField>("searchField");
    field->setFocus();
    MapSearchWindowController* search = shown.pane->mapSearchWindowController();
    QTest::keyClicks(field, QStringLiteral("Xqzzyv"));
    // An answer without places is still a response. It is waited for because the popup, which must
    // stay hidden, gives nothing to wait for.
    ASSERT_TRUE(pumpUntil([&] { return search->response().has_value(); }, 60000));
    EXPECT_FALSE(search->isPopupVisible());

    QTemporaryDir empty;
    const QString folder = PlaceIndex::dataFolder();
    // An empty folder makes the place data unreadable. It is set before typing, so the searches
    // for the next text meet it.
    PlaceIndex::setDataFolder(empty.path());
    field->clear();
    QTest::keyClicks(field, QStringLiteral("Par"));
    // The result is kept and asserted after the folder has been put back. An ASSERT here would
    // leave the test at once, and later searches would find no data.
    const bool shown1 = pumpUntil([&] { return search->isPopupVisible(); }, 60000);
    PlaceIndex::setDataFolder(folder);
    ASSERT_TRUE(shown1);
    ASSERT_TRUE(search->response()->error);
    auto* table = search->window()->tableView();
    EXPECT_EQ(table->model()->rowCount(), 1);
    EXPECT_TRUE(qobject_cast<MapSearchScroller*>(table->verticalScrollBar())) << "the results show only a knob";
    EXPECT_FALSE(table->shouldSelectRow(0)) << "the error row is never selected by the pointer";
    // Return on a list with just the error row must choose nothing, so the target remains at the
    // map's centre.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(near(shown.pane->centerAnnotation()->coordinate(), shown.map()->centerCoordinate())) << "nothing chosen";
}

// One row of the geometry table: where the field and the screen are, how high the rows are
// together, and the popup's rectangle that must result.
struct PopupCase {
    QRect field;
    QRect screen;
    // A height in points, not a number of rows. The expected heights are this plus 28, up to 300:
    // 72 gives 100, 200 gives 228, and 900 gives 300.
    int rows;
    QRect expected;
};

// Calls the static function directly, so no window or search is needed and the screen can have any
// size the case asks for.
TEST(MapSearchWindowControllerTest, PopupGeometry)
{
    const QRect screen(0, 0, 1200, 800);
    // Above the field, the popup ends 5 points over it: 700 - 5 - 100 = 595, because below it
    // would reach 727 + 100 = 827 on a screen 800 high. At the right edge, the field at 1000
    // leaves 200 points, but the width stops at the field's own less 12, so 250 - 12 = 238. The
    // field at 1050 is only 100 wide, its lower limit is 88, and the 150 points left are used in
    // full.
    const PopupCase cases[] = {
        {{100, 100, 250, 22}, screen, 72, {100, 127, 300, 100}},   // under the field, at least 300 wide
        {{100, 100, 500, 22}, screen, 72, {100, 127, 488, 100}},   // the field's width less 12
        {{100, 100, 250, 22}, screen, 900, {100, 127, 300, 300}},  // at most 300 high
        {{100, 700, 250, 22}, screen, 72, {100, 595, 300, 100}},   // near the bottom: above the field
        {{100, 20, 250, 22}, {0, 0, 1200, 100}, 200, {100, 47, 300, 228}}, // no room above either: stays below
        {{1000, 100, 250, 22}, screen, 0, {1000, 127, 238, 28}},   // at the right edge: narrowed, not below 238
        {{1050, 100, 100, 22}, screen, 0, {1050, 127, 150, 28}},   // narrowed to the edge
    };
    for (const PopupCase& c : cases)
        EXPECT_EQ(MapSearchWindowController::popupFrame(c.field, c.screen, c.rows), c.expected) << c.field.x() << "," << c.field.y();
}

} // namespace
