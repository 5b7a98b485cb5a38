#pragma once

#include <cmath>
#include <limits>

// Map values as the geotagging views reason about them: coordinates in degrees, and planar map points of a
// Web-Mercator world 2^28 points wide and high (x grows east from the 180th meridian, y grows south from the top),
// so that distances written in map points keep one meaning at every zoom.

struct Coordinate {
    double latitude = 0;
    double longitude = 0;

    bool isValid() const
    {
        return std::isfinite(latitude) && std::isfinite(longitude) && latitude >= -90 && latitude <= 90
            && longitude >= -180 && longitude <= 180;
    }
    friend bool operator==(const Coordinate&, const Coordinate&) = default;
};

// The invalid coordinate (what a conversion answers when a point lies off the map).
inline Coordinate invalidCoordinate() { return {std::nan(""), std::nan("")}; }

struct CoordinateSpan {
    double latitudeDelta = 0;
    double longitudeDelta = 0;
};

struct CoordinateRegion {
    Coordinate center;
    CoordinateSpan span;
};

struct MapPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const MapPoint&, const MapPoint&) = default;
};

struct MapSize {
    double width = 0;
    double height = 0;
};

struct MapRect {
    MapPoint origin;
    MapSize size;

    // The null rectangle: the neutral start of a union.
    static MapRect null()
    {
        const double inf = std::numeric_limits<double>::infinity();
        return {{inf, inf}, {0, 0}};
    }
    bool isNull() const { return std::isinf(origin.x) || std::isinf(origin.y); }
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }

    MapRect united(const MapRect& other) const;
    bool contains(const MapRect& other) const;
    bool contains(const MapPoint& point) const;
    // Grown (positive) or shrunk (negative) by dx and dy on each side.
    MapRect insetBy(double dx, double dy) const;
};

namespace MapGeometry {

// The world's width and height in map points.
inline constexpr double kWorldSize = 268435456.0; // 2^28
// Web Mercator reaches the poles nowhere; latitudes are clamped to this.
inline constexpr double kMaxLatitude = 85.05112877980659;

MapPoint mapPointForCoordinate(const Coordinate& coordinate);
Coordinate coordinateForMapPoint(const MapPoint& point);
// A rectangle of the given size around a coordinate's map point (the pins' 0.01-point rectangles).
MapRect mapRectAround(const Coordinate& coordinate, double width, double height);
// Map points per metre at a latitude.
double mapPointsPerMeter(double latitude);
// Great-circle distance in metres (the mean earth radius).
double distanceInMeters(const Coordinate& a, const Coordinate& b);

MapRect mapRectForRegion(const CoordinateRegion& region);
CoordinateRegion regionForMapRect(const MapRect& rect);

} // namespace MapGeometry
