#include "platform/maps/MapPointCloud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>
#include <set>
#include <utility>

namespace {

// Enough places to be made in several parts, clustered as photos are: some around a few towns, the rest anywhere,
// with a few invalid ones and many on the same point.
MapPointCloud::Inputs clusteredPlaces(std::size_t count)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    MapPointCloud::Inputs places;
    places.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        Coordinate at;
        if (i % 1000 == 0)
            at = {NAN, NAN};
        else if (i % 7 == 0)
            at = {45.5, 6.25}; // one point shared by many
        else if (i % 3 == 0)
            at = {unit(random) * 160 - 80, unit(random) * 360 - 180};
        else {
            const double town = double(i % 40);
            at = {-60 + town * 3 + unit(random) * 0.05, -170 + town * 8.5 + unit(random) * 0.05};
        }
        places.push_back({at, qint64(i) + 1});
    }
    return places;
}

std::pair<qint64, qint64> cellOf(const MapPoint& p, double size)
{
    return {qint64(std::floor(p.x / size)), qint64(std::floor(p.y / size))};
}

bool same(const MapPointCloud::Places& x, const MapPointCloud::Places& y)
{
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& p, const auto& q) {
        return p.id == q.id && p.point.x == q.point.x && p.point.y == q.point.y;
    });
}

TEST(MapPointCloudTest, EveryCellOfEveryScaleKeepsOnePlaceAndNoneIsLost)
{
    const MapPointCloud::Inputs inputs = clusteredPlaces(300000);
    const MapPointCloud cloud(inputs);
    const std::size_t valid = std::size_t(std::count_if(inputs.begin(), inputs.end(),
                                                        [](const auto& input) { return input.coordinate.isValid(); }));
    ASSERT_EQ(cloud.size(), valid) << "one place per valid input";
    std::set<qint64> ids;
    for (const MapPointCloud::Place& place : cloud.places())
        ids.insert(place.id);
    EXPECT_EQ(ids.size(), valid) << "each input once";

    // The places of a cell of any power-of-two size are neighbours in places(), and a level keeps the first of each
    // cell of its size. A level is made only when it keeps at most half the places of the finer one made before it (or
    // of all); a scale gets the coarsest level made within its size, or every place.
    const MapPointCloud::Places& all = cloud.places();
    std::vector<MapPointCloud::Places> firsts;
    for (int level = 0; level <= 28; ++level) {
        const double size = std::exp2(level);
        MapPointCloud::Places kept;
        std::set<std::pair<qint64, qint64>> seen;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const auto at = cellOf(all[i].point, size);
            if (i > 0 && at == cellOf(all[i - 1].point, size))
                continue;
            ASSERT_TRUE(seen.insert(at).second) << "the places of a cell of " << size << " are apart";
            kept.push_back(all[i]);
        }
        firsts.push_back(std::move(kept));
    }
    std::vector<const MapPointCloud::Places*> forLevel;
    const MapPointCloud::Places* made = &all;
    for (const MapPointCloud::Places& level : firsts) {
        if (level.size() * 2 <= made->size())
            made = &level;
        forLevel.push_back(made);
    }
    for (double cell : {0.5, 1.0, 64.0, 100.0, 4096.0, 262144.0, 16777216.0, 134217728.0, 268435456.0}) {
        const MapPointCloud::Places& expected = cell < 1 ? all : *forLevel[std::size_t(std::floor(std::log2(cell)))];
        EXPECT_TRUE(same(cloud.placesForCell(cell), expected)) << "the places kept for a cell of " << cell;
    }
}

// Places that tie: many in each of a few thousand cells of one map point (half of them on one point, the rest a
// fraction of a point apart), their ids in no relation to where they lie, with the clustered places around them.
MapPointCloud::Inputs tiedPlaces()
{
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    constexpr int kCells = 6000, kPerCell = 40;
    std::vector<qint64> ids(std::size_t(kCells * kPerCell));
    std::iota(ids.begin(), ids.end(), qint64(1000000));
    std::shuffle(ids.begin(), ids.end(), random);
    MapPointCloud::Inputs places = clusteredPlaces(60000);
    for (int cell = 0; cell < kCells; ++cell) {
        // Away from the poles, where the map clamps.
        const MapPoint corner{std::floor(unit(random) * (MapGeometry::kWorldSize - 1)),
                              std::floor((0.2 + 0.6 * unit(random)) * MapGeometry::kWorldSize)};
        for (int i = 0; i < kPerCell; ++i) {
            const double dx = i % 2 ? 0.5 : 0.25 + 0.5 * unit(random);
            const double dy = i % 2 ? 0.5 : 0.25 + 0.5 * unit(random);
            const Coordinate at = MapGeometry::coordinateForMapPoint({corner.x + dx, corner.y + dy});
            places.push_back({at, ids[std::size_t(cell * kPerCell + i)]});
        }
    }
    return places;
}

TEST(MapPointCloudTest, TheOrderOfTheInputChangesNothing)
{
    const MapPointCloud::Inputs inputs = tiedPlaces();
    MapPointCloud::Inputs reversed(inputs.rbegin(), inputs.rend());
    MapPointCloud::Inputs shuffled = inputs;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    const MapPointCloud a(inputs);
    const MapPointCloud b(reversed);
    const MapPointCloud c(shuffled);
    ASSERT_EQ(a.size(), std::size_t(std::count_if(inputs.begin(), inputs.end(),
                                                   [](const auto& input) { return input.coordinate.isValid(); })));
    // The places of one cell of one map point come by their ids: the first of them stands for the cell at every
    // scale, whichever came first in the input.
    std::size_t tied = 0;
    const MapPointCloud::Places& all = a.places();
    for (std::size_t i = 1; i < all.size(); ++i)
        if (cellOf(all[i].point, 1) == cellOf(all[i - 1].point, 1)) {
            ++tied;
            if (all[i].id <= all[i - 1].id) {
                ADD_FAILURE() << "place " << all[i].id << " after " << all[i - 1].id << " in one cell";
                break;
            }
        }
    EXPECT_GT(tied, std::size_t(200000));
    for (const MapPointCloud* other : {&b, &c}) {
        EXPECT_TRUE(same(a.places(), other->places()));
        for (double cell : {1.0, 16.0, 65536.0, 16777216.0})
            EXPECT_TRUE(same(a.placesForCell(cell), other->placesForCell(cell))) << "cell " << cell;
        EXPECT_EQ(a.boundingMapRect().origin, other->boundingMapRect().origin);
    }
}

// What a frame looks at: every place of a scale's list inside the rectangle is in one of the runs, for views across
// the world's east and west edge, at its top and bottom, thin ones and ones of a few map points.
TEST(MapPointCloudTest, TheRunsInARectangleHoldEveryPlaceInIt)
{
    const MapPointCloud cloud(clusteredPlaces(200000));
    const double world = MapGeometry::kWorldSize;
    const MapPoint town = cloud.placesForCell(0).front().point;
    const std::vector<MapRect> rects = {
        {{world * 0.3, world * 0.4}, {world * 0.1, world * 0.03}},
        {{world - world * 0.02, world * 0.45}, {world * 0.05, world * 0.02}}, // across the 180th meridian
        {{-world * 0.01, world * 0.2}, {world * 0.03, world * 0.4}},         // across it from the west
        {{world * 0.1, -world * 0.001}, {world * 0.4, world * 0.0015}},       // the top edge cuts it thin
        {{world * 0.2, world - 10}, {world * 0.3, 40}},                         // the bottom edge
        {{town.x - 3, town.y - 2}, {6, 4}},                                     // a few map points
        {{town.x - 5000, town.y - 1800}, {10000, 3600}},
        {{0, 0}, {world * 0.6, world * 0.2}},                                   // more than half the world
    };
    for (const MapRect& rect : rects)
        for (double cell : {0.0, 8.0, 4096.0, 1048576.0}) {
            const MapPointCloud::Places& list = cloud.placesForCell(cell);
            const std::vector<MapPointCloud::Run> runs = MapPointCloud::runsIn(list, rect);
            for (std::size_t i = 0; i < runs.size(); ++i) {
                ASSERT_LT(runs[i].begin, runs[i].end);
                ASSERT_LE(runs[i].end, list.size());
                if (i > 0) {
                    ASSERT_LT(runs[i - 1].end, runs[i].begin) << "in order, apart";
                }
            }
            std::size_t inside = 0, looked = 0;
            for (const MapPointCloud::Run& run : runs)
                looked += run.end - run.begin;
            for (std::size_t i = 0; i < list.size(); ++i) {
                const MapPoint p = list[i].point;
                const bool in = (rect.contains(p) || rect.contains(MapPoint{p.x + world, p.y})
                                 || rect.contains(MapPoint{p.x - world, p.y}));
                if (!in)
                    continue;
                ++inside;
                const bool held = std::any_of(runs.begin(), runs.end(),
                                              [&](const MapPointCloud::Run& run) { return i >= run.begin && i < run.end; });
                if (!held) {
                    ADD_FAILURE() << "place " << list[i].id << " in rect " << rect.origin.x << "," << rect.origin.y
                                  << " of cell " << cell << " is in no run";
                    break;
                }
            }
            if (rect.size.width < world / 2 && inside > 0) {
                EXPECT_LT(looked, std::max<std::size_t>(inside * 40, 2000)) << "looks at about what is inside";
            }
        }
}

TEST(MapPointCloudTest, BoundsTheShortWayRoundTheWorld)
{
    MapPointCloud::Inputs across;
    for (int i = 0; i < 150000; ++i)
        across.push_back({{10 + (i % 10) * 0.1, i % 2 ? 179.5 : -179.5}, i});
    const MapPointCloud cloud(across);
    EXPECT_LT(cloud.shortestBoundingMapRect().size.width, MapGeometry::kWorldSize / 100) << "across the 180th meridian";
    EXPECT_GT(cloud.boundingMapRect().size.width, MapGeometry::kWorldSize * 0.99);
    EXPECT_TRUE(MapPointCloud(MapPointCloud::Inputs{}).empty());
}

} // namespace
