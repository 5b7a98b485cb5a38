/*
 * Checks the flat map's arithmetic against values that can be worked out by hand. The first group
 * takes coordinates to map points and back, then covers rectangles, regions and distances. The
 * second reads a zoom and a distance factor from a view's width and the region spanned by its
 * bottom edge. The tests share no state and need no window, so their order does not matter.
 */
#include "platform/maps/MapGeometry.h"
#include "platform/maps/ZoomLevel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RoundTrip {
    Coordinate coordinate;
    // A NAN y means that the row gives no worked value for it; y is then tested through the way
    // back alone.
    MapPoint expected;
};

TEST(MapGeometryTest, ProjectionRoundTrips)
{
    const double w = MapGeometry::kWorldSize;
    // The expected x is w * (longitude + 180) / 360, so 90 degrees east gives 270 / 360 = 0.75 of
    // the world. y grows southwards, from 0 at kMaxLatitude to w at its negative.
    const RoundTrip cases[] = {
        {{0, 0}, {w / 2, w / 2}},
        {{0, -180}, {0, w / 2}},
        {{0, 90}, {w * 0.75, w / 2}},
        {{MapGeometry::kMaxLatitude, 0}, {w / 2, 0}},
        {{-MapGeometry::kMaxLatitude, 0}, {w / 2, w}},
        {{48.8566, 2.3522}, {w * (182.3522 / 360), NAN}},
        {{-33.8688, 151.2093}, {w * (331.2093 / 360), NAN}},
    };
    for (const RoundTrip& c : cases) {
        const MapPoint p = MapGeometry::mapPointForCoordinate(c.coordinate);
        EXPECT_NEAR(p.x, c.expected.x, 1e-3) << c.coordinate.latitude;
        // Comparing with NAN would fail whatever p.y is, so such rows must be left out here.
        if (!std::isnan(c.expected.y)) {
            EXPECT_NEAR(p.y, c.expected.y, 1e-3) << c.coordinate.latitude;
        }
        const Coordinate back = MapGeometry::coordinateForMapPoint(p);
        EXPECT_NEAR(back.latitude, c.coordinate.latitude, 1e-9);
        EXPECT_NEAR(back.longitude, c.coordinate.longitude, 1e-9);
    }
}

TEST(MapGeometryTest, NorthIsUpAndLatitudesBeyondTheMapClamp)
{
    EXPECT_LT(MapGeometry::mapPointForCoordinate({50, 0}).y, MapGeometry::mapPointForCoordinate({10, 0}).y);
    EXPECT_NEAR(MapGeometry::mapPointForCoordinate({89.9, 0}).y, 0, 1e-6);
}

TEST(MapGeometryTest, RectsUniteFromNullAndContain)
{
    MapRect r = MapRect::null();
    EXPECT_TRUE(r.isNull());
    // The null rectangle must add nothing to a union. If it counted as a point at the origin, minX
    // below would be 0 and not 10.
    r = r.united({{10, 20}, {0.01, 0.01}});
    EXPECT_FALSE(r.isNull());
    r = r.united({{30, 5}, {0.01, 0.01}});
    EXPECT_DOUBLE_EQ(r.minX(), 10);
    EXPECT_DOUBLE_EQ(r.minY(), 5);
    EXPECT_NEAR(r.maxX(), 30.01, 1e-9);
    EXPECT_NEAR(r.maxY(), 20.01, 1e-9);
    const MapRect outer{{0, 0}, {100, 100}};
    EXPECT_TRUE(outer.contains(r));
    EXPECT_FALSE(r.contains(outer));
    EXPECT_FALSE(outer.contains(MapRect::null()));
    // Insetting by 20 leaves 20 to 80, so x = 10 falls outside although y = 50 does not. A
    // negative inset grows the rectangle, here to -5 to 105.
    EXPECT_FALSE(outer.insetBy(20, 20).contains(MapRect{{10, 50}, {1, 1}}));
    EXPECT_TRUE(outer.insetBy(-5, -5).contains(MapRect{{-4, -4}, {1, 1}}));
}

TEST(MapGeometryTest, RegionsAndRectsConvertBothWays)
{
    const CoordinateRegion region{{45, 10}, {4, 8}};
    const CoordinateRegion back = MapGeometry::regionForMapRect(MapGeometry::mapRectForRegion(region));
    EXPECT_NEAR(back.span.longitudeDelta, 8, 1e-9);
    EXPECT_NEAR(back.span.latitudeDelta, 4, 1e-9);
    EXPECT_NEAR(back.center.longitude, 10, 1e-9);
    EXPECT_NEAR(back.center.latitude, 45, 0.05); // Mercator's middle lies a little off the latitudes' middle
}

TEST(MapGeometryTest, DistancesInMetres)
{
    EXPECT_NEAR(MapGeometry::distanceInMeters({48.8566, 2.3522}, {51.5074, -0.1278}), 343500, 1500);
    EXPECT_DOUBLE_EQ(MapGeometry::distanceInMeters({1, 2}, {1, 2}), 0);
    // On a sphere of radius 6371 km, 0.09 degrees of the equator is about 10007.5 m. The
    // equatorial radius of 6378.137 km would give 10018.8 m, which is outside the margin.
    EXPECT_NEAR(MapGeometry::distanceInMeters({0, 0}, {0, 0.09}), 10008, 10);
}

struct ZoomCase {
    double width;
    double longitudeSpan;
    double latitude;
    double zoom;
};

TEST(ZoomLevelTest, ReadsOneStepPerDoublingOfScale)
{
    // The zoom is log2(width * 360 / (span * 128)): 512 points over 90 degrees give log2(16) = 4.
    // The second row repeats this at latitude 60 to show that latitude does not count.
    const ZoomCase cases[] = {
        {512, 90, 0, 4},  {512, 90, 60, 4}, {128, 360, 0, 0}, {256, 360, 0, 1},
        {512, 45, 0, 5},  {800, 0.1, 48, std::log2(800 * 360 / (0.1 * 128))},
    };
    for (const ZoomCase& c : cases) {
        const CoordinateRegion bottomEdge{{c.latitude, 0}, {0, c.longitudeSpan}};
        EXPECT_DOUBLE_EQ(ZoomLevel::rotationAngle(bottomEdge), 0);
        EXPECT_NEAR(ZoomLevel::zoomLevel(c.width, bottomEdge), c.zoom, 1e-12) << c.width << " " << c.longitudeSpan;
    }
}

TEST(ZoomLevelTest, DistanceFactorHalvesPerStep)
{
    // This edge is at zoom 4 for a width of 512, so the factor for a target zoom z is 2^(4 - z).
    const CoordinateRegion edge{{0, 0}, {0, 90}};
    EXPECT_NEAR(ZoomLevel::distanceFactor(512, edge, 4), 1, 1e-12);
    EXPECT_NEAR(ZoomLevel::distanceFactor(512, edge, 5), 0.5, 1e-12);
    EXPECT_NEAR(ZoomLevel::distanceFactor(512, edge, 3), 2, 1e-12);
}

TEST(ZoomLevelTest, RotatedEdgeWidensTheExtent)
{
    // A bottom edge that climbs north-east: the map is turned, and the extent is read along the edge.
    const CoordinateRegion edge{{0, 0}, {10, 10}};
    const double theta = ZoomLevel::rotationAngle(edge);
    EXPECT_GT(theta, 0);
    EXPECT_NEAR(ZoomLevel::longitudeExtent(edge), 10 / std::cos(theta), 1e-12);
}

} // namespace
