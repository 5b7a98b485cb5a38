#include "platform/maps/MapPolyline.h"

#include <cmath>

MapPolyline::MapPolyline(std::vector<Coordinate> coordinates) : m_coordinates(std::move(coordinates))
{
    m_points.reserve(m_coordinates.size());
    for (const Coordinate& c : m_coordinates) {
        const MapPoint p = MapGeometry::mapPointForCoordinate(c);
        m_points.push_back(p);
        m_bounds = m_bounds.united({p, {0, 0}});
    }
}

const std::vector<MapPoint>& MapPolyline::pointsForScale(double mapPointsPerViewPoint) const
{
    // Below a few hundred vertices walking them all costs less than keeping copies.
    if (m_points.size() < 512 || !(mapPointsPerViewPoint > 0))
        return m_points;
    const int level = int(std::floor(std::log2(mapPointsPerViewPoint)));
    auto found = m_simplified.find(level);
    if (found != m_simplified.end())
        return found->second;
    // Half a view point at the finest scale of this level.
    const double tolerance = std::ldexp(1.0, level) / 2;
    std::vector<MapPoint> kept;
    kept.push_back(m_points.front());
    for (std::size_t i = 1; i + 1 < m_points.size(); ++i) {
        const MapPoint& last = kept.back();
        if (std::abs(m_points[i].x - last.x) >= tolerance || std::abs(m_points[i].y - last.y) >= tolerance)
            kept.push_back(m_points[i]);
    }
    kept.push_back(m_points.back());
    return m_simplified.emplace(level, std::move(kept)).first->second;
}
