#include "platform/maps/MapPolyline.h"

MapPolyline::MapPolyline(std::vector<Coordinate> coordinates) : m_coordinates(std::move(coordinates))
{
    m_points.reserve(m_coordinates.size());
    for (const Coordinate& c : m_coordinates) {
        const MapPoint p = MapGeometry::mapPointForCoordinate(c);
        m_points.push_back(p);
        m_bounds = m_bounds.united({p, {0, 0}});
    }
}
