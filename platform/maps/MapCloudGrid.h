#pragma once

#include "platform/maps/MapGeometry.h"

#include <QMarginsF>
#include <QPointF>
#include <QSizeF>

#include <cmath>

// Where a map frame puts the pins of a point cloud: the view (its size, the map point at its centre, its scale) cut
// into square spots, from as far beyond its edges as a pin's point may lie and its pin still show. Each spot shows
// at most one pin, at the point of the first place of the cloud looked at in it. The drawing and whoever checks what
// it drew project and place with this one grid.
class MapCloudGrid {
public:
    // The side of a spot, in view points: places closer than that on the screen share one pin.
    static constexpr double kSpot = 6;

    MapCloudGrid() = default;
    // `reach`: how far beyond each edge of the view the grid goes.
    MapCloudGrid(const MapPoint& center, double scale, const QSizeF& view, const QMarginsF& reach)
        : m_center(center)
        , m_scale(scale)
        , m_halfWidth(view.width() / 2)
        , m_halfHeight(view.height() / 2)
        , m_left(-reach.left())
        , m_top(-reach.top())
        , m_right(view.width() + reach.right())
        , m_bottom(view.height() + reach.bottom())
        , m_columns(int(std::ceil((m_right - m_left) / kSpot)) + 1)
        , m_rows(int(std::ceil((m_bottom - m_top) / kSpot)) + 1)
    {
    }

    // The point's place in the view, on the copy of the world nearest the centre (the map repeats east and west).
    QPointF viewPoint(const MapPoint& point) const
    {
        double dx = point.x - m_center.x;
        if (dx > MapGeometry::kWorldSize / 2)
            dx -= MapGeometry::kWorldSize;
        else if (dx < -MapGeometry::kWorldSize / 2)
            dx += MapGeometry::kWorldSize;
        return {m_halfWidth + dx * m_scale, m_halfHeight + (point.y - m_center.y) * m_scale};
    }
    // The spot holding a point of the view, numbered row by row from the top left; -1 beyond the grid.
    int spotAt(const QPointF& at) const
    {
        if (!(at.x() >= m_left && at.x() < m_right && at.y() >= m_top && at.y() < m_bottom))
            return -1;
        return int((at.y() - m_top) / kSpot) * m_columns + int((at.x() - m_left) / kSpot);
    }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    int spotCount() const { return m_columns * m_rows; }
    int column(int spot) const { return spot % m_columns; }
    int row(int spot) const { return spot / m_columns; }
    // The size of the cloud's cells this grid looks at (MapPointCloud::placesForCell): a cell is at most half a spot
    // across, so the place kept for a cell lies within one spot, in each direction, of every place in the cell.
    double cloudCell() const { return kSpot / 2 / m_scale; }
    // The part of the map under the grid, in map points (it may reach beyond the world's east or west edge).
    MapRect mapRect() const
    {
        return {{m_center.x + (m_left - m_halfWidth) / m_scale, m_center.y + (m_top - m_halfHeight) / m_scale},
                {(m_right - m_left) / m_scale, (m_bottom - m_top) / m_scale}};
    }

private:
    MapPoint m_center;
    double m_scale = 1;
    double m_halfWidth = 0, m_halfHeight = 0;
    double m_left = 0, m_top = 0, m_right = 0, m_bottom = 0;
    int m_columns = 0, m_rows = 0;
};
