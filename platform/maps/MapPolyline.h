#pragma once

#include "platform/maps/MapGeometry.h"

#include <QColor>

#include <array>
#include <memory>
#include <vector>

// A line over the map (a recorded track), drawn under the pins, with its vertices' map points kept for hit tests.
class MapPolyline {
public:
    explicit MapPolyline(std::vector<Coordinate> coordinates);

    const std::vector<Coordinate>& coordinates() const { return m_coordinates; }
    const std::vector<MapPoint>& points() const { return m_points; }
    MapRect boundingMapRect() const { return m_bounds; }
    // The bounds the short way round the world: for a line across the 180th meridian, a rectangle that starts in the
    // east and reaches past the world's east edge (the map repeats there), instead of one the width of the world.
    MapRect shortestBoundingMapRect() const { return m_shortestBounds; }
    // The vertices as drawn at a scale of `mapPointsPerViewPoint`: those closer than half a view point to the last
    // kept one left out (within a view point of the line, as each coarser scale is thinned from the finer one), the
    // last vertex always kept. Every power-of-two scale is thinned when the line is made, which a track's builder
    // does in the background, so that no frame walks a line of a million points whole and the first frame of a
    // scale does not thin it on the main thread; the line never changes afterwards, so any thread may read it.
    const std::vector<MapPoint>& pointsForScale(double mapPointsPerViewPoint) const;

    QColor strokeColor = QColor(0xe5, 0x39, 0x35);
    double lineWidth = 3;

private:
    std::vector<Coordinate> m_coordinates;
    std::vector<MapPoint> m_points;
    MapRect m_bounds = MapRect::null();
    MapRect m_shortestBounds = MapRect::null();
    // Scales up to 2^24 map points per view point: the whole world in 16 view points.
    static constexpr int kLevels = 25;
    // A thinned list is kept only when it has at most half the vertices of the next finer one; a scale without its
    // own list draws the finer one (`m_levelList`: index into `m_thinned`, -1 for every vertex).
    std::vector<std::vector<MapPoint>> m_thinned;
    std::array<int, kLevels> m_levelList{};
};

using MapPolylinePtr = std::shared_ptr<MapPolyline>;
