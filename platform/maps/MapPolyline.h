#pragma once

#include "platform/maps/MapGeometry.h"

#include <QColor>

#include <memory>
#include <vector>

// A line over the map (a recorded track), drawn under the pins, with its vertices' map points kept for hit tests.
class MapPolyline {
public:
    explicit MapPolyline(std::vector<Coordinate> coordinates);

    const std::vector<Coordinate>& coordinates() const { return m_coordinates; }
    const std::vector<MapPoint>& points() const { return m_points; }
    MapRect boundingMapRect() const { return m_bounds; }

    QColor strokeColor = QColor(0xe5, 0x39, 0x35);
    double lineWidth = 3;

private:
    std::vector<Coordinate> m_coordinates;
    std::vector<MapPoint> m_points;
    MapRect m_bounds = MapRect::null();
};

using MapPolylinePtr = std::shared_ptr<MapPolyline>;
