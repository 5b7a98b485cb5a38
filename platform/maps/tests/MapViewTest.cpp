/*
 * Shows real map views and drives them with mouse and key events, then compares what they report,
 * hit and draw with what their camera says. The fixture's tests start from a 600 by 400 map
 * centred on 48 north, 2 east at zoom 6, with a delegate that records its calls in order. A pin's
 * head is looked for about 20 points above the place it marks, so the tests aim there. The later
 * tests make maps of their own, because they are about size, focus and window state when a map
 * first appears. The last one starts this test program again as a child process.
 */
#include "platform/core/WebEngineAccess.h"
#include "platform/maps/MapView.h"
#include "platform/testing/MouseDrag.h"

#include <marble/MarbleWidget.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <cstdio>
#include <unistd.h>
#include <QProcess>
#include <QVBoxLayout>
#include <QWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Recorder : MapViewDelegate {
    // The new state comes first and the old one second, in the order the delegate receives them.
    std::vector<std::pair<AnnotationDragState, AnnotationDragState>> drags;
    std::vector<QString> events;
    std::vector<QPointF> clicks;
    void mapViewDidClick(MapView&, const QPointF& point) override { clicks.push_back(point); }
    void didChangeDragState(MapView&, AnnotationView&, AnnotationDragState n, AnnotationDragState o) override
    {
        drags.emplace_back(n, o);
    }
    void regionWillChange(MapView&, bool) override { events.push_back(QStringLiteral("will")); }
    void regionDidChange(MapView&, bool) override { events.push_back(QStringLiteral("did")); }
    void didSelectAnnotationView(MapView&, AnnotationView& view) override
    {
        events.push_back(QStringLiteral("select ") + view.annotation->title);
    }
};

PinAnnotationPtr pin(const QString& title, Coordinate at)
{
    auto p = std::make_shared<PinAnnotation>();
    p->title = title;
    p->setCoordinate(at);
    return p;
}

class MapViewTest : public ::testing::Test {
protected:
    // Setting up the camera moves the map and may report to the recorder, so the events are
    // cleared last and a test sees just its own. If the window is not exposed in time, the fatal
    // failure here keeps the test body from running.
    void SetUp() override
    {
        map.resize(600, 400);
        map.setDelegate(&recorder);
        map.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
        map.setCenterCoordinate({48, 2}, false);
        map.setZoomLevel(6, false);
        recorder.events.clear();
    }
    MapView map;
    Recorder recorder;
};

TEST_F(MapViewTest, StartsOfflineInMercatorWithThePlainMap)
{
    EXPECT_TRUE(map.worksOffline());
    EXPECT_EQ(map.mapType(), MapType::Standard);
    EXPECT_EQ(MapView::themeIdForMapType(MapType::HybridFlyover), QStringLiteral("earth/bluemarble/bluemarble.dgml"));
}

TEST_F(MapViewTest, PointsAndCoordinatesConvertBothWays)
{
    const QPointF center = map.convertCoordinate(map.centerCoordinate());
    EXPECT_NEAR(center.x(), 300, 1e-6);
    EXPECT_NEAR(center.y(), 200, 1e-6);
    // Going from point to coordinate and back must not round to whole pixels, which the fractional
    // point would reveal.
    for (const QPointF p : {QPointF(10, 10), QPointF(590, 390), QPointF(123.5, 300.25)}) {
        const QPointF back = map.convertCoordinate(map.convertPoint(p));
        EXPECT_NEAR(back.x(), p.x(), 1e-6);
        EXPECT_NEAR(back.y(), p.y(), 1e-6);
    }
    // East is right, north is up.
    EXPECT_GT(map.convertCoordinate({48, 3}).x(), 300);
    EXPECT_LT(map.convertCoordinate({49, 2}).y(), 200);
}

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Returning false lets the event go on to the widget; returning true would swallow the
        // paint being waited for.
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

TEST_F(MapViewTest, KeepsItsCameraWhenFirstShown)
{
    MapView other;
    auto* library = other.findChild<Marble::MarbleWidget*>();
    ASSERT_TRUE(library);
    PaintCounter frames;
    // The filter has to be in place before show(), or the first frame could pass uncounted and the
    // wait below would depend on a second one.
    library->installEventFilter(&frames);
    other.resize(500, 300);
    other.show();
    other.setCenterCoordinate({48, 6.5}, false);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    // The map library has laid itself out and drawn its first frame, where it would move its own view.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.paints > 0; }, 10000));
    // Delivers events still queued after that frame, so that a late layout request cannot move the
    // camera after the checks.
    QCoreApplication::sendPostedEvents();
    EXPECT_NEAR(other.centerCoordinate().latitude, 48, 1e-9);
    EXPECT_NEAR(other.centerCoordinate().longitude, 6.5, 1e-9);
}

TEST_F(MapViewTest, ZoomStepsHalveTheDistanceAndKeepTheCentre)
{
    // The zoom is read back and not assumed to be exactly 6, since setting the value just read
    // must leave the distance unchanged. From distance d, one step in gives d / 2 and one step out
    // gives 2d; the map returns to the start in between so that both are measured from d.
    const double zoom = map.zoomLevel();
    EXPECT_NEAR(zoom, 6, 0.01);
    const double distance = map.cameraDistance();
    const Coordinate center = map.centerCoordinate();
    map.setZoomLevel(zoom, false);
    EXPECT_DOUBLE_EQ(map.cameraDistance(), distance);
    map.setZoomLevel(zoom + 1, false);
    EXPECT_NEAR(map.cameraDistance(), distance / 2, distance * 1e-3);
    map.setZoomLevel(zoom, false);
    map.setZoomLevel(zoom - 1, false);
    EXPECT_NEAR(map.cameraDistance(), distance * 2, distance * 1e-3);
    EXPECT_NEAR(map.centerCoordinate().latitude, center.latitude, 1e-9);
    EXPECT_NEAR(map.centerCoordinate().longitude, center.longitude, 1e-9);
}

TEST_F(MapViewTest, ProgrammaticMovesReportWillAndDidChange)
{
    // A move with animation asked for must still have made both reports by the time the call
    // returns, since the test runs no event loop before looking.
    map.setCenterCoordinate({40, 10}, true);
    EXPECT_EQ(recorder.events, (std::vector<QString>{"will", "did"}));
    recorder.events.clear();
    map.setCenterCoordinate(map.centerCoordinate(), false);
    EXPECT_TRUE(recorder.events.empty()) << "no move, no report";
}

TEST_F(MapViewTest, DraggingTheMapPansAndReportsOnceAtEachEnd)
{
    const Coordinate before = map.centerCoordinate();
    // The map follows the hand: pulling it 100 points to the left brings places further east to
    // the centre. The drag must not count as a click as well.
    dragMouse(&map, QPoint(300, 200), QPoint(200, 200));
    EXPECT_EQ(recorder.events, (std::vector<QString>{"will", "did"}));
    EXPECT_GT(map.centerCoordinate().longitude, before.longitude);
    EXPECT_TRUE(recorder.clicks.empty());
}

TEST_F(MapViewTest, PinsAreHitAtTheirHeadsTopmostFirst)
{
    const auto low = pin(QStringLiteral("low"), {48, 2});
    const auto high = pin(QStringLiteral("high"), {48, 2});
    // Both pins mark the same place, so their heads coincide and just the stacking rules decide
    // which one is hit. The steps below go from adding order to zPosition, then alpha, then
    // display priority.
    map.addAnnotations({high, low});
    EXPECT_EQ(map.annotationAt(map.convertCoordinate({48, 2}) - QPointF(0, 20)), low) << "added last, drawn on top";
    map.viewForAnnotation(high.get())->zPosition = 1000;
    EXPECT_EQ(map.annotationAt(map.convertCoordinate({48, 2}) - QPointF(0, 20)), high);
    map.viewForAnnotation(high.get())->alpha = 0;
    EXPECT_EQ(map.annotationAt(map.convertCoordinate({48, 2}) - QPointF(0, 20)), low) << "invisible pins take no clicks";
    EXPECT_EQ(map.annotationAt(map.convertCoordinate({48, 2}) + QPointF(30, 30)), nullptr);
    // At one height, the higher display priority is on top whatever the order of adding.
    map.viewForAnnotation(high.get())->alpha = 1;
    // Height and alpha are put back first, so that display priority is the one thing that can
    // outweigh the order of adding, which favours the other pin.
    map.viewForAnnotation(high.get())->zPosition = 0;
    map.viewForAnnotation(high.get())->displayPriority = PinAnnotation::kRequiredPriority;
    map.viewForAnnotation(low.get())->displayPriority = PinAnnotation::kDefaultHighPriority;
    EXPECT_EQ(map.annotationAt(map.convertCoordinate({48, 2}) - QPointF(0, 20)), high);
}

TEST_F(MapViewTest, DraggingAPinMovesItAndReportsTheDragStates)
{
    const auto p = pin(QStringLiteral("p"), {48, 2});
    map.addAnnotation(p);
    // A press has to land on the head to take hold of the pin. The pin keeps its offset from the
    // pointer, so its place moves by the same 50 and 30 points as the mouse.
    const QPoint head = (map.convertCoordinate({48, 2}) - QPointF(0, 20)).toPoint();
    dragMouse(&map, head, head + QPoint(50, 30));
    using S = AnnotationDragState;
    // Each pair's old state is the new state of the pair before it, and the chain starts and ends
    // at None. A skipped or repeated step would break it.
    const std::vector<std::pair<S, S>> expected{
        {S::Starting, S::None}, {S::Dragging, S::Starting}, {S::Ending, S::Dragging}, {S::None, S::Ending}};
    EXPECT_EQ(recorder.drags, expected);
    const QPointF moved = map.convertCoordinate(p->coordinate());
    EXPECT_NEAR(moved.x(), map.convertCoordinate({48, 2}).x() + 50, 1);
    EXPECT_NEAR(moved.y(), map.convertCoordinate({48, 2}).y() + 30, 1);
    EXPECT_TRUE(recorder.events.empty()) << "a pin drag leaves the map where it is";
}

TEST_F(MapViewTest, APinThatIsNotDraggableLetsTheMapPan)
{
    const auto p = pin(QStringLiteral("p"), {48, 2});
    p->isDraggable = false;
    map.addAnnotation(p);
    const QPoint head = (map.convertCoordinate({48, 2}) - QPointF(0, 20)).toPoint();
    // The press lands on the pin's head, yet it has to start a pan: no drag states, an unchanged
    // coordinate, and one will and did pair from the map.
    dragMouse(&map, head, head + QPoint(50, 0));
    EXPECT_TRUE(recorder.drags.empty());
    EXPECT_EQ(p->coordinate(), (Coordinate{48, 2}));
    EXPECT_EQ(recorder.events, (std::vector<QString>{"will", "did"}));
}

TEST_F(MapViewTest, ClicksSelectPinsOrReachTheDelegate)
{
    const auto p = pin(QStringLiteral("Photo"), {48, 2});
    p->subtitle = QStringLiteral("48.0000° N, 2.0000° E");
    p->canShowCallout = true;
    map.addAnnotation(p);
    // A click on a pin is used up by the selection, so the delegate's click list stays empty. The
    // click on bare map further down does the opposite: it clears the selection, closes the
    // callout and reaches the delegate.
    QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, (map.convertCoordinate({48, 2}) - QPointF(0, 20)).toPoint());
    EXPECT_EQ(map.selectedAnnotations(), std::vector<PinAnnotationPtr>{p});
    ASSERT_TRUE(map.calloutView());
    EXPECT_EQ(map.calloutView()->findChild<QLabel*>(QStringLiteral("calloutTitle"))->text(), QStringLiteral("Photo"));
    EXPECT_TRUE(recorder.clicks.empty());

    QTest::mouseClick(&map, Qt::LeftButton, Qt::NoModifier, QPoint(40, 350));
    EXPECT_TRUE(map.selectedAnnotations().empty());
    EXPECT_FALSE(map.calloutView());
    ASSERT_EQ(recorder.clicks.size(), 1u);
    EXPECT_EQ(recorder.clicks[0], QPointF(40, 350)) << "the map is its own window here";
}

TEST_F(MapViewTest, ShowingAnnotationsFitsThemAll)
{
    const auto a = pin(QStringLiteral("a"), {40, -5});
    const auto b = pin(QStringLiteral("b"), {55, 20});
    map.addAnnotations({a, b});
    map.showAnnotations({a, b}, false);
    const MapRect visible = map.visibleMapRect();
    for (const auto& p : {a, b})
        EXPECT_TRUE(visible.contains(MapGeometry::mapPointForCoordinate(p->coordinate())));
    // One pin has no extent, so fitting it would put no limit on the zoom by itself; the map has
    // to stop at about 15.
    map.showAnnotations({a}, false);
    EXPECT_LE(map.zoomLevel(), 15.01) << "a single pin is shown at a bounded zoom";
    EXPECT_NEAR(map.centerCoordinate().longitude, -5, 0.5);
}

TEST_F(MapViewTest, LinesAreHitWithinThreePoints)
{
    // Both ends have the same latitude, which makes the line horizontal on a Mercator map. The
    // vertical offsets below are therefore its true distances, one on either side of the limit of
    // three.
    auto line = std::make_shared<MapPolyline>(std::vector<Coordinate>{{48, 0}, {48, 4}});
    map.addOverlay(line);
    const QPointF onLine = map.convertCoordinate({48, 2});
    EXPECT_EQ(map.overlayAt(onLine + QPointF(0, 2.9)), line);
    EXPECT_EQ(map.overlayAt(onLine + QPointF(0, 3.5)), nullptr);
    map.removeOverlay(line);
    EXPECT_EQ(map.overlayAt(onLine), nullptr);
}

TEST_F(MapViewTest, DrawsPinsOverTheMap)
{
    const auto p = pin(QStringLiteral("p"), map.centerCoordinate());
    p->pinTintColor = QColor(Qt::green);
    map.addAnnotation(p);
    // Qt's green is (0, 255, 0), so a pixel of the head with much green and little red shows both
    // the tint and that the pin was painted after the map.
    const QImage frame = map.grab().toImage();
    const QColor head = frame.pixelColor((map.convertCoordinate(p->coordinate()) - QPointF(0, 22)).toPoint());
    EXPECT_GT(head.green(), 150);
    EXPECT_LT(head.red(), 100);
}

} // namespace

TEST_F(MapViewTest, ALineOfManyVerticesIsDrawnWithoutGaps)
{
    // Vertices several view points apart across the view, more than one drawing run holds.
    std::vector<Coordinate> coordinates;
    const Coordinate west = map.convertPoint({20, 200});
    const Coordinate east = map.convertPoint({580, 200});
    // Makes 101 vertices over 560 view points, so neighbours are about 5.6 points apart and a
    // missing piece between two of them leaves pixels uncovered.
    for (int i = 0; i <= 100; ++i)
        coordinates.push_back({west.latitude, west.longitude + (east.longitude - west.longitude) * i / 100});
    auto line = std::make_shared<MapPolyline>(coordinates);
    line->strokeColor = QColor(255, 0, 255);
    map.addOverlay(line);
    // A second line, 150 points lower, stays on the map to the end. The last check thus covers
    // removing one overlay while others are still drawn, not emptying the map.
    auto other = std::make_shared<MapPolyline>(std::vector<Coordinate>{map.convertPoint({20, 350}), map.convertPoint({580, 350})});
    map.addOverlay(other);
    // Drawn where the line is, then where it has moved to after a pan, then not at all once removed.
    const auto uncovered = [&](int from, int to) {
        const QImage frame = map.grab().toImage();
        // The row is worked out again on each call from the line's own coordinate, so the scan
        // follows the line when the map has moved.
        const int y = int(std::lround(map.convertCoordinate(west).y()));
        int count = 0;
        for (int x = from; x <= to; ++x) {
            const QColor c = frame.pixelColor(x, y);
            // Counts pixels that are not close to magenta: 0 means an unbroken line, and the full
            // width means no line.
            count += c.red() > 200 && c.blue() > 200 && c.green() < 80 ? 0 : 1;
        }
        return count;
    };
    // The range stops two pixels short of each end of the line, which runs from 20 to 580.
    EXPECT_EQ(uncovered(22, 578), 0);
    // The point (340, 230) becomes the centre, so the content moves 40 to the left and 30 up. The
    // line then runs from -20 to 540, and the scan from 2 to 536 lies within it.
    map.setCenterCoordinate(map.convertPoint({300 + 40, 200 + 30}), false);
    EXPECT_EQ(uncovered(2, 578 - 40 - 2), 0) << "moved with the map";
    map.removeOverlay(line);
    EXPECT_EQ(uncovered(22, 578), 578 - 22 + 1) << "gone once removed, while another line stays";
}

TEST(MapPolyline, ALongLineIsDrawnFromFewerVerticesWhenZoomedOut)
{
    std::vector<Coordinate> coordinates;
    for (int i = 0; i < 10000; ++i)
        coordinates.push_back({47 + i * 1e-6, 8});
    const MapPolyline line(coordinates);
    // At one map point per view point the vertices (about a map point apart) are all kept; far out, the ends.
    const std::vector<MapPoint>& near = line.pointsForScale(1);
    // The line is roughly 10000 map points long, about a hundredth of a view point at this scale,
    // so nothing between its ends can be seen.
    const std::vector<MapPoint>& far = line.pointsForScale(1 << 20);
    EXPECT_EQ(near.size(), line.points().size());
    EXPECT_EQ(far.size(), 2u);
    // The references near and far are still used after lists for other scales have been asked for,
    // so making a new list must not move or free those handed out before.
    EXPECT_GT(line.pointsForScale(64).size(), far.size());
    EXPECT_LT(line.pointsForScale(64).size(), near.size());
    EXPECT_EQ(near.front(), line.points().front());
    EXPECT_EQ(far.back(), line.points().back());
    // Kept, not made again.
    EXPECT_EQ(&line.pointsForScale(1.5), &near);
}

namespace {

// Where the map library itself draws a coordinate in the map's view.
QPointF librarysPoint(const MapView& map, const Coordinate& at)
{
    auto* widget = map.findChild<Marble::MarbleWidget*>();
    qreal x = NAN, y = NAN;
    // Marble takes longitude before latitude, the reverse of Coordinate. When it cannot place the
    // point the result is NAN, which makes the comparison in the caller fail and not pass by
    // chance.
    if (!widget || !widget->screenCoordinates(at.longitude, at.latitude, x, y))
        return {NAN, NAN};
    return {x, y};
}

struct RegionCase {
    // Becomes the last part of the test's name, so it must be unique among the cases and hold just
    // letters, digits or underscores, as GoogleTest requires.
    const char* name;
    QSize size;
    bool regionBeforeShown;
    double spanAroundParis; // 0: Reykjavik to Cape Town
};

} // namespace

class MapViewRegionTest : public ::testing::TestWithParam<RegionCase> { };

TEST_P(MapViewRegionTest, PinsSitWhereTheMapDrawsTheirPlaces)
{
    const Coordinate reykjavik{64.1466, -21.9426}, capeTown{-33.9249, 18.4241}, paris{48.8566, 2.3522},
        lima{-12.0464, -77.0428};
    CoordinateRegion region;
    region.center = {(reykjavik.latitude + capeTown.latitude) / 2, (reykjavik.longitude + capeTown.longitude) / 2};
    // North minus south and east minus west keep both spans positive: about 98 degrees of latitude
    // and 40 of longitude. This works because the region does not cross the 180th meridian.
    region.span = {reykjavik.latitude - capeTown.latitude, capeTown.longitude - reykjavik.longitude};
    if (const double span = GetParam().spanAroundParis; span > 0)
        region = {paris, {span, span}};
    MapView map;
    // A region set before the view has its size is fitted again when it gets it.
    if (GetParam().regionBeforeShown)
        map.setRegion(region, false);
    map.resize(GetParam().size);
    map.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&map));
    if (!GetParam().regionBeforeShown)
        map.setRegion(region, false);
    // The places, and what lies under points spread over the whole view.
    std::vector<Coordinate> places{reykjavik, capeTown, paris, lima};
    // Nine points near the edges and in the middle are turned into coordinates. Converting them
    // back gives the same points, so comparing them with the library's drawing shows a projection
    // or scale that drifts apart away from the centre.
    for (const double fx : {0.05, 0.5, 0.95}) {
        for (const double fy : {0.05, 0.5, 0.95})
            places.push_back(map.convertPoint({fx * map.width(), fy * map.height()}));
    }
    for (const Coordinate& at : places) {
        ASSERT_TRUE(at.isValid());
        const QPointF ours = map.convertCoordinate(at);
        // The region may be a little more than the map shows at its smallest zoom.
        if (!QRectF(map.rect()).contains(ours))
            continue;
        const QPointF drawn = librarysPoint(map, at);
        EXPECT_NEAR(ours.x(), drawn.x(), 2) << at.latitude << "," << at.longitude;
        EXPECT_NEAR(ours.y(), drawn.y(), 2) << at.latitude << "," << at.longitude;
    }
    // The loop above skips places outside the view, so it could pass with no named city showing.
    // Lima, at 77 west, lies well outside the region, which ends near 22 west. The region is
    // taller than wide on the map and the views are wider than tall, so fitting its height leaves
    // room at the sides that has to reach Lima. The close views hold just Paris.
    for (const Coordinate& at : GetParam().spanAroundParis > 0 ? std::vector{paris} : std::vector{paris, lima})
        EXPECT_TRUE(QRectF(map.rect()).contains(map.convertCoordinate(at))) << at.latitude << "," << at.longitude;
    // The map fills the view from top to bottom: nothing shows beyond the world's edges.
    const MapRect shown = map.visibleMapRect();
    EXPECT_GE(shown.minY(), -1 / map.scale());
    EXPECT_LE(shown.maxY(), MapGeometry::kWorldSize + 1 / map.scale());
}

// The narrow and the very wide shape are run with the region set both before and after the view
// has its size, since the two paths must end in the same fit.
INSTANTIATE_TEST_SUITE_P(Views, MapViewRegionTest,
                         ::testing::Values(RegionCase{"inspector", {230, 175}, false, 0},
                                           RegionCase{"strip", {900, 120}, false, 0},
                                           RegionCase{"pane", {700, 500}, false, 0},
                                           RegionCase{"inspectorBeforeShown", {230, 175}, true, 0},
                                           RegionCase{"stripBeforeShown", {900, 120}, true, 0},
                                           RegionCase{"streets", {600, 400}, false, 0.01},
                                           RegionCase{"city", {230, 175}, false, 0.2}),
                         [](const auto& info) { return std::string(info.param.name); });

// The map library makes a hidden popup window of its own when its widget is made; a map that appears in a shown
// window (the inspector's, on a new selection) must leave that window active, or its keys stop reaching the menus.
TEST(MapViewWindow, AMapMadeInAnActiveWindowLeavesItActive)
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Taken before the map is made, so that the loop below looks just at top-level widgets that
    // came with it. The list includes hidden ones, and a widget without a native window has no
    // handle, hence the test for null first.
    const QWidgetList before = QApplication::topLevelWidgets();
    auto* map = new MapView(&window);
    map->resize(200, 150);
    map->show();
    // Lets work that the map has put off until the event loop run happen before the windows are
    // looked at.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    for (QWidget* each : QApplication::topLevelWidgets()) {
        if (!before.contains(each)) {
            EXPECT_FALSE(each->windowHandle() && each->windowHandle()->isVisible())
                << each->objectName().toStdString() << " shows as a window of its own";
        }
    }
    EXPECT_EQ(QApplication::activeWindow(), &window);
}

// A map that appears beside a list (the inspector's, on the first located photo) leaves the keyboard with the list:
// the arrows the window receives keep moving through the list, and only a click gives the map the focus.
TEST(MapViewWindow, AMapNeverTakesTheKeyboardUnlessClicked)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* list = new QListWidget(&window);
    list->addItems({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
    layout->addWidget(list);
    window.resize(400, 400);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    list->setFocus();
    list->setCurrentRow(0);
    ASSERT_TRUE(list->hasFocus());

    for (int round = 0; round < 2; ++round) {  // the first map loads the map library; the second is made at once
        auto* map = new MapView(&window);
        layout->addWidget(map);
        map->setMinimumSize(200, 150);
        // The test does not show the map itself: a layout shows a widget added to a visible parent
        // once events are handled. Without this wait, focus would be checked before the map had
        // appeared.
        QTest::qWait(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), list) << "round " << round;
        // The key goes to the window and not to the list, so Qt passes it to whichever widget has
        // the focus. A map that had taken it would leave the row where it was; otherwise the row
        // goes from 0 to 1 in the first round and to 2 in the second.
        QTest::keyClick(window.windowHandle(), Qt::Key_Down);
        EXPECT_EQ(list->currentRow(), round + 1) << "round " << round;
        // The click comes in the last round because it moves the focus to the map, while a further
        // round would expect it on the list.
        if (round == 1) {
            // The event is sent to the window, so the map's centre has to be given in the window's
            // coordinates.
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, map->mapTo(&window, map->rect().center()));
            EXPECT_EQ(QApplication::focusWidget(), map);
        }
    }
}

// Run by the test below in a process of its own: maps shown as the program shows them, with the web engine's
// sandbox left on.
TEST(MapViewWindow, RootChildShowsMaps)
{
    if (!qEnvironmentVariableIsSet("MORVANE_MAP_ROOT_CHILD"))
        GTEST_SKIP() << "run by AsRootWithTheSandboxOnMapsShowAndTheProgramGoesOn";
    // The child inherits its parent's environment, where this may be set. It must be gone before
    // the first map is made, or the case under test would not arise.
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    window.resize(400, 400);
    window.show();
    // Two maps are made so that the parent can check that the advice about the sandbox is printed
    // once and not per map.
    for (int i = 0; i < 2; ++i) {
        auto* map = new MapView(&window);
        layout->addWidget(map);
        auto pin = std::make_shared<PinAnnotation>();
        pin->setCoordinate(map->centerCoordinate());
        pin->pinTintColor = QColor(Qt::green);
        map->addAnnotation(pin);
        QTest::qWait(50);
        // Without a map the pins still show, on an empty background.
        const QImage frame = map->grab().toImage();
        const QColor head = frame.pixelColor((map->convertCoordinate(pin->coordinate()) - QPointF(0, 22)).toPoint());
        EXPECT_GT(head.green(), 150) << "map " << i;
        EXPECT_LT(head.red(), 100) << "map " << i;
    }
    // The parent looks for this line because a skipped test also exits with 0; the line shows that
    // the body ran to its end.
    std::fprintf(stdout, "maps shown\n");
}

TEST(MapViewWindow, AsRootWithTheSandboxOnMapsShowAndTheProgramGoesOn)
{
    // A refusal needs the first argument to be true and no sign that the sandbox is off. That sign
    // can be the second argument, --no-sandbox among the flags, even after another switch, or the
    // same switch among the program's arguments.
    EXPECT_TRUE(webEngineRefusal(true, false, {}, {}));
    EXPECT_FALSE(webEngineRefusal(true, true, {}, {}));
    EXPECT_FALSE(webEngineRefusal(true, false, "--disable-gpu --no-sandbox", {}));
    EXPECT_FALSE(webEngineRefusal(true, false, {}, {QStringLiteral("app"), QStringLiteral("--no-sandbox")}));
    EXPECT_FALSE(webEngineRefusal(false, false, {}, {}));
    // The checks above are plain function calls and run for any user; from here on the process
    // must really be root.
    if (geteuid() != 0)
        GTEST_SKIP() << "the web engine refuses only root";
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MORVANE_MAP_ROOT_CHILD"), QStringLiteral("1"));
    // Inherited flags could contain --no-sandbox, and then there would be no refusal to test. The
    // changes are made to a copy, so this process keeps its own environment.
    environment.remove(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"));
    child.setProcessEnvironment(environment);
    // A separate process is needed because an engine that ends its process would take the
    // remaining tests with it. The filter limits the child to the one test, so it does not come
    // back here and start another child.
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=MapViewWindow.RootChildShowsMaps")});
    ASSERT_TRUE(child.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
    const QString errors = QString::fromLocal8Bit(child.readAllStandardError());
    // A crash shows up here and a failed expectation in the exit code, so the two can be told
    // apart.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("maps shown"))) << output.toStdString();
    // Exactly one mention, although the child made two maps: the user is told how to go on, and is
    // not told again.
    EXPECT_EQ(errors.count(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1")), 1) << errors.toStdString();
}
