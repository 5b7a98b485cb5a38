#include "platform/maps/MapPointCloud.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

    for (double cell : {64.0, 4096.0, 262144.0, 16777216.0, 134217728.0}) {
        const MapPointCloud::Places& kept = cloud.placesForCell(cell);
        // Every place has one kept in its cell, and fewer than two are kept for each occupied cell.
        std::set<std::pair<qint64, qint64>> keptCells;
        for (const MapPointCloud::Place& place : kept) {
            keptCells.insert(cellOf(place.point, cell));
            EXPECT_TRUE(ids.count(place.id)) << "cell " << cell;
        }
        EXPECT_LT(kept.size(), 2 * keptCells.size()) << "cell " << cell;
        for (const MapPointCloud::Place& place : cloud.places())
            if (!keptCells.count(cellOf(place.point, cell))) {
                ADD_FAILURE() << "place " << place.id << " has none kept in its cell of " << cell;
                break;
            }
    }
}

TEST(MapPointCloudTest, TheOrderOfTheInputChangesNothing)
{
    const MapPointCloud::Inputs inputs = clusteredPlaces(200000);
    MapPointCloud::Inputs shuffled = inputs;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(3));
    const MapPointCloud a(inputs);
    const MapPointCloud b(shuffled);
    const auto same = [](const MapPointCloud::Places& x, const MapPointCloud::Places& y) {
        return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto& p, const auto& q) {
            return p.id == q.id && p.point.x == q.point.x && p.point.y == q.point.y;
        });
    };
    EXPECT_TRUE(same(a.places(), b.places()));
    for (double cell : {16.0, 65536.0, 16777216.0})
        EXPECT_TRUE(same(a.placesForCell(cell), b.placesForCell(cell))) << "cell " << cell;
    EXPECT_EQ(a.boundingMapRect().origin, b.boundingMapRect().origin);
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
