#pragma once

#include "platform/maps/MapGeometry.h"

#include <QColor>

#include <map>
#include <memory>
#include <vector>

// A line over the map (a recorded track), drawn under the pins, with its vertices' map points kept for hit tests.
class MapPolyline {
public:
    explicit MapPolyline(std::vector<Coordinate> coordinates);

    const std::vector<Coordinate>& coordinates() const { return m_coordinates; }
    const std::vector<MapPoint>& points() const { return m_points; }
    MapRect boundingMapRect() const { return m_bounds; }
    // The vertices as drawn at a scale of `mapPointsPerViewPoint`: those closer than half a view point to the last
    // kept one left out, the last vertex always kept. Made once per power-of-two scale and kept, so that a line of a
    // million points is not walked whole for every frame. Main thread.
    const std::vector<MapPoint>& pointsForScale(double mapPointsPerViewPoint) const;

    QColor strokeColor = QColor(0xe5, 0x39, 0x35);
    double lineWidth = 3;

private:
    std::vector<Coordinate> m_coordinates;
    std::vector<MapPoint> m_points;
    MapRect m_bounds = MapRect::null();
    mutable std::map<int, std::vector<MapPoint>> m_simplified;
};

using MapPolylinePtr = std::shared_ptr<MapPolyline>;
