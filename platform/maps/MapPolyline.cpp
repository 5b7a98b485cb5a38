#include "platform/maps/MapPolyline.h"

#include <algorithm>
#include <cmath>

namespace {

// Below a few hundred vertices walking them all costs less than keeping copies.
constexpr std::size_t kThinnedFrom = 512;

void thin(const std::vector<MapPoint>& points, double tolerance, std::vector<MapPoint>& kept)
{
    kept.clear();
    kept.push_back(points.front());
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const MapPoint& last = kept.back();
        if (std::abs(points[i].x - last.x) >= tolerance || std::abs(points[i].y - last.y) >= tolerance)
            kept.push_back(points[i]);
    }
    kept.push_back(points.back());
}

} // namespace

MapPolyline::MapPolyline(std::vector<Coordinate> coordinates) : m_coordinates(std::move(coordinates))
{
    m_points.reserve(m_coordinates.size());
    for (const Coordinate& c : m_coordinates) {
        const MapPoint p = MapGeometry::mapPointForCoordinate(c);
        m_points.push_back(p);
        m_bounds = m_bounds.united({p, {0, 0}});
    }
    // The same points with the western half of the world moved one world east.
    MapRect shifted = MapRect::null();
    for (const MapPoint& p : m_points)
        shifted = shifted.united({{p.x < MapGeometry::kWorldSize / 2 ? p.x + MapGeometry::kWorldSize : p.x, p.y}, {0, 0}});
    m_shortestBounds = shifted.size.width < m_bounds.size.width ? shifted : m_bounds;
    m_levelList.fill(-1);
    if (m_points.size() < kThinnedFrom)
        return;
    m_thinned.reserve(kLevels);  // `source` points into it
    const std::vector<MapPoint>* source = &m_points;
    int sourceIndex = -1;
    std::vector<MapPoint> kept;
    for (int level = 0; level < kLevels; ++level) {
        // Half a view point at the finest scale of this level.
        thin(*source, std::ldexp(1.0, level) / 2, kept);
        if (kept.size() * 2 <= source->size()) {
            m_thinned.push_back(kept);
            sourceIndex = int(m_thinned.size()) - 1;
            source = &m_thinned.back();
        }
        m_levelList[std::size_t(level)] = sourceIndex;
    }
}

const std::vector<MapPoint>& MapPolyline::pointsForScale(double mapPointsPerViewPoint) const
{
    if (!(mapPointsPerViewPoint >= 1))
        return m_points;
    const int level = std::min(kLevels - 1, int(std::floor(std::log2(mapPointsPerViewPoint))));
    const int list = m_levelList[std::size_t(level)];
    return list < 0 ? m_points : m_thinned[std::size_t(list)];
}
