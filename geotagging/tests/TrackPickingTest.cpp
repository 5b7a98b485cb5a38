/*
 * Checks how a position on the map is turned into a moment on a track line. Lines are built from
 * offsets around the world's centre and times counted from noon, so expected values read as small
 * numbers. nearestPoint works on one line and gives the closest point, its interpolated time and
 * the distance; pick chooses among several lines, limited by the visible rectangle and the drawn
 * width. A line lacking usable times can yield a point but no date, and so cannot be picked.
 */
#include "geotagging/TrackPicking.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 12:00:00 on some day; the lines sit at the centre of the world so that map points are nearly square in metres.
constexpr double noon = 1714564800;
constexpr double c = MapGeometry::kWorldSize / 2;

MapPoint mp(double x, double y) { return {c + x, c + y}; }

// The two vectors may differ in length, which the tests use to build lines without usable times.
TrackLine line(std::vector<MapPoint> points, std::vector<std::optional<GPXDate>> times)
{
    return TrackLine::make(std::move(points), std::move(times));
}

} // namespace

TEST(TrackPicking, NearestPointInterpolatesTheTimeByMetres)
{
    // The line covers 100 map units in 100 seconds, so an offset of 25 along it means 25 seconds
    // after noon. The sideways offset of the click does not change the time, and positions past an
    // end are clamped to that end.
    const TrackLine walk = line({mp(0, 0), mp(100, 0)}, {noon, noon + 100});
    struct Case {
        const char* name;
        MapPoint p;
        MapPoint expectedPoint;
        double expectedSeconds;  // after noon
    } const cases[] = {
        {"a quarter of the way", mp(25, 10), mp(25, 0), 25},
        {"before the start takes the first time", mp(-20, 5), mp(0, 0), 0},
        {"beyond the end takes the last time", mp(130, 0), mp(100, 0), 100},
        {"on the line", mp(50, 0), mp(50, 0), 50},
    };
    for (const Case& k : cases) {
        const NearestTrackPoint n = TrackPicking::nearestPoint(walk, k.p);
        ASSERT_TRUE(n.point) << k.name;
        EXPECT_NEAR(n.point->x, k.expectedPoint.x, 1e-6) << k.name;
        EXPECT_NEAR(n.point->y, k.expectedPoint.y, 1e-6) << k.name;
        ASSERT_TRUE(n.date) << k.name;
        // Doubles near 1.7e9 are about 2e-7 seconds apart, so the tolerance of a millisecond
        // leaves room for rounding.
        EXPECT_NEAR(*n.date - noon, k.expectedSeconds, 1e-3) << k.name;
        EXPECT_GE(n.meters, 0) << k.name;
    }
}

TEST(TrackPicking, LinesWithoutTimesOrVerticesGiveNoTime)
{
    // Two times for three vertices leave the geometry usable but the time unknown. One vertex, or
    // two in the same place, form no stretch to project onto, so even the point is missing.
    struct Case {
        const char* name;
        TrackLine line;
        bool point;
    } const cases[] = {
        {"timestamps shorter than the vertices", line({mp(0, 0), mp(100, 0), mp(200, 0)}, {noon, noon}), true},
        {"a single vertex", line({mp(0, 0)}, {noon}), false},
        {"coinciding vertices only", line({mp(5, 5), mp(5, 5)}, {noon, noon + 1}), false},
    };
    for (const Case& k : cases) {
        const NearestTrackPoint n = TrackPicking::nearestPoint(k.line, mp(10, 1));
        EXPECT_EQ(bool(n.point), k.point) << k.name;
        EXPECT_FALSE(n.date) << k.name;
        if (!k.point) {
            // With an infinite distance, a line without a point loses to any line that has one.
            EXPECT_TRUE(std::isinf(n.meters)) << k.name;
        }
    }
}

TEST(TrackPicking, AClickPicksWithinThreePointsOfTheDrawnLineAndTheFirstLineOnATie)
{
    // first and second share their vertices and differ in their times, so the index and the date
    // both reveal which one won.
    const TrackLine first = line({mp(0, 0), mp(100, 0)}, {noon, noon + 100});
    const TrackLine second = line({mp(0, 0), mp(100, 0)}, {noon + 1000, noon + 1100});
    const TrackLine untimed = line({mp(0, 50), mp(100, 50)}, {});
    const TrackLine* lines[] = {&first, &second, &untimed};
    const MapRect visible{mp(-1000, -1000), {2000, 2000}};
    const double halfWidth = 3;  // three screen points at one map point per screen point
    // The limit is 3: a click 2 off the line hits, one 3.5 off misses. At (-2, 0) the nearest
    // point is the line's start, 2 away, hence second 0. A click exactly on the untimed line still
    // picks nothing, since there is no date to return.
    struct Case {
        const char* name;
        MapPoint p;
        std::optional<std::size_t> line;
        double seconds;
    } const cases[] = {
        {"on the overlapping lines: the first added wins", mp(50, 2), 0, 50},
        {"more than three points away", mp(50, 3.5), std::nullopt, 0},
        {"beside the round cap", mp(-2, 0), 0, 0},
        {"on a line without times", mp(50, 50), std::nullopt, 0},
    };
    for (const Case& k : cases) {
        // A square of side 3 centred on the click.
        const MapRect hit{{k.p.x - 1.5, k.p.y - 1.5}, {3, 3}};
        const std::optional<TrackPicking::Pick> pick = TrackPicking::pick(lines, k.p, visible, hit, halfWidth);
        ASSERT_EQ(pick.has_value(), k.line.has_value()) << k.name;
        if (!pick)
            continue;
        EXPECT_EQ(pick->lineIndex, *k.line) << k.name;
        EXPECT_NEAR(pick->date - noon, k.seconds, 1e-3) << k.name;
    }
    // A line outside the visible rectangle is not picked.
    const MapRect elsewhere{mp(5000, 5000), {10, 10}};
    // The click lies exactly on the lines, so the visible rectangle alone rules them out.
    EXPECT_FALSE(TrackPicking::pick(lines, mp(50, 0), elsewhere, {mp(48.5, -1.5), {3, 3}}, halfWidth));
}
