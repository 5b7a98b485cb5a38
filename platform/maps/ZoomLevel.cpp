/*
 * Reads the map's rotation from the slope of its bottom edge in projected map points, uses it to
 * correct the longitude span, and converts that extent to a zoom level. distanceFactor reverses
 * the last step.
 */
#include "platform/maps/ZoomLevel.h"

#include <cmath>

namespace ZoomLevel {

double rotationAngle(const CoordinateRegion& bottomEdge)
{
    const double phi = bottomEdge.center.latitude;
    const double dPhi = bottomEdge.span.latitudeDelta;
    const double dLambda = bottomEdge.span.longitudeDelta;
    const MapPoint p1 = MapGeometry::mapPointForCoordinate({phi + dPhi / 2, -dLambda / 2});
    const MapPoint p2 = MapGeometry::mapPointForCoordinate({phi - dPhi / 2, dLambda / 2});
    const double length = std::hypot(p2.x - p1.x, p2.y - p1.y);
    // An edge without extent has no slope, and dividing by its zero length would give NaN.
    return length > 0 ? std::asin((p2.y - p1.y) / length) : 0;
}

double longitudeExtent(const CoordinateRegion& bottomEdge)
{
    return bottomEdge.span.longitudeDelta / std::cos(rotationAngle(bottomEdge));
}

double zoomLevel(double frameWidth, const CoordinateRegion& bottomEdge)
{
    // A view 256 points wide over 360 degrees gives 256 / 128 = 2, so level 1.
    return std::log2(frameWidth * 360 / (longitudeExtent(bottomEdge) * 128));
}

double distanceFactor(double frameWidth, const CoordinateRegion& bottomEdge, double zoom)
{
    // Gives 1 when zoom is the level already shown; one level more halves it.
    return (frameWidth * 360 / (std::exp2(zoom) * 128)) / longitudeExtent(bottomEdge);
}

} // namespace ZoomLevel
