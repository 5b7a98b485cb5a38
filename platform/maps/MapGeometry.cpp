/*
 * Converts between degrees and the planar map points of the Web-Mercator world, and does the
 * rectangle arithmetic on those points. Region conversions go through the two point conversions
 * corner by corner, so they share their latitude clamp and their unwrapped longitudes. Nothing
 * here keeps state.
 */
#include "platform/maps/MapGeometry.h"

#include <algorithm>
#include <numbers>

MapRect MapRect::united(const MapRect& other) const
{
    // Must come before the arithmetic: a null rectangle's maxX() is infinite too, so it would
    // stretch the union without end.
    if (isNull())
        return other;
    if (other.isNull())
        return *this;
    const double x0 = std::min(minX(), other.minX());
    const double y0 = std::min(minY(), other.minY());
    const double x1 = std::max(maxX(), other.maxX());
    const double y1 = std::max(maxY(), other.maxY());
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

bool MapRect::contains(const MapRect& other) const
{
    if (isNull() || other.isNull())
        return false;
    // Edges may touch, so a rectangle contains itself.
    return other.minX() >= minX() && other.maxX() <= maxX() && other.minY() >= minY() && other.maxY() <= maxY();
}

bool MapRect::contains(const MapPoint& point) const
{
    // The east and south edges are outside, so a point on an edge shared by two neighbours belongs
    // to one of them.
    return !isNull() && point.x >= minX() && point.x < maxX() && point.y >= minY() && point.y < maxY();
}

MapRect MapRect::insetBy(double dx, double dy) const
{
    if (isNull())
        return *this;
    // Positive values shrink: a width of 10 with dx 2 becomes 6, its origin 2 further east.
    return {{origin.x + dx, origin.y + dy}, {size.width - 2 * dx, size.height - 2 * dy}};
}

namespace MapGeometry {

namespace {
constexpr double kPi = std::numbers::pi;
double radians(double degrees) { return degrees * kPi / 180; }
double degrees(double radians) { return radians * 180 / kPi; }
} // namespace

MapPoint mapPointForCoordinate(const Coordinate& coordinate)
{
    // Keeps y finite, as the projection runs off to infinity at the poles. Longitude is not
    // wrapped: 181 degrees lands just past kWorldSize.
    const double latitude = std::clamp(coordinate.latitude, -kMaxLatitude, kMaxLatitude);
    const double x = (coordinate.longitude + 180) / 360 * kWorldSize;
    const double phi = radians(latitude);
    const double y = (1 - std::log(std::tan(phi) + 1 / std::cos(phi)) / kPi) / 2 * kWorldSize;
    return {x, y};
}

Coordinate coordinateForMapPoint(const MapPoint& point)
{
    const double longitude = point.x / kWorldSize * 360 - 180;
    const double n = kPi * (1 - 2 * point.y / kWorldSize);
    return {degrees(std::atan(std::sinh(n))), longitude};
}

MapRect mapRectAround(const Coordinate& coordinate, double width, double height)
{
    const MapPoint p = mapPointForCoordinate(coordinate);
    return {{p.x, p.y}, {width, height}};
}

double mapPointsPerMeter(double latitude)
{
    constexpr double kEquator = 2 * kPi * 6378137.0;
    // Mercator stretches by 1 / cos(latitude): about 6.7 points per metre at the equator, twice
    // that at 60 degrees.
    return kWorldSize / kEquator / std::cos(radians(std::clamp(latitude, -kMaxLatitude, kMaxLatitude)));
}

double distanceInMeters(const Coordinate& a, const Coordinate& b)
{
    constexpr double kEarthRadius = 6371008.8;
    const double dLat = radians(b.latitude - a.latitude);
    const double dLon = radians(b.longitude - a.longitude);
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2)
        + std::cos(radians(a.latitude)) * std::cos(radians(b.latitude)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root just above 1 for opposite points, where asin would give NaN.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(h)));
}

MapRect mapRectForRegion(const CoordinateRegion& region)
{
    const Coordinate& c = region.center;
    const MapPoint topLeft = mapPointForCoordinate(
        {c.latitude + region.span.latitudeDelta / 2, c.longitude - region.span.longitudeDelta / 2});
    // A region across the 180th meridian keeps a positive width, since its east edge simply runs
    // past the world's.
    const MapPoint bottomRight = mapPointForCoordinate(
        {c.latitude - region.span.latitudeDelta / 2, c.longitude + region.span.longitudeDelta / 2});
    return {topLeft, {bottomRight.x - topLeft.x, bottomRight.y - topLeft.y}};
}

CoordinateRegion regionForMapRect(const MapRect& rect)
{
    const Coordinate topLeft = coordinateForMapPoint(rect.origin);
    const Coordinate bottomRight = coordinateForMapPoint({rect.maxX(), rect.maxY()});
    // The middle in map points, which away from the equator is not the mean of the two edge
    // latitudes.
    const Coordinate center = coordinateForMapPoint({rect.midX(), rect.midY()});
    return {center, {topLeft.latitude - bottomRight.latitude, rect.size.width / kWorldSize * 360}};
}

} // namespace MapGeometry
