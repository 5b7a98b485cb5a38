/*
 * Decides which drawn track line a click hits, and at what place and time. Cheap rectangle tests
 * come first, then the distance to the drawn line in map points, and only lines that pass both are
 * searched for their nearest point, which is compared in metres.
 */
#include "geotagging/TrackPicking.h"

#include <cmath>
#include <limits>

namespace {

double metersBetween(const MapPoint& a, const MapPoint& b)
{
    return MapGeometry::distanceInMeters(MapGeometry::coordinateForMapPoint(a), MapGeometry::coordinateForMapPoint(b));
}

// Edges that merely touch count as meeting, so the flat bounds of a straight horizontal or
// vertical line still work.
bool intersects(const MapRect& a, const MapRect& b)
{
    if (a.isNull() || b.isNull())
        return false;
    return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

double segmentDistance(const MapPoint& p, const MapPoint& a, const MapPoint& b)
{
    const double sx = b.x - a.x;
    const double sy = b.y - a.y;
    const double ss = sx * sx + sy * sy;
    // t is the share of the way from a to b; clamping it gives the round caps. With a = (0, 0), b
    // = (10, 0) and p = (13, 4), t falls from 1.3 to 1 and the distance is 5. Equal ends count as
    // a single point.
    double t = ss > 0 ? ((p.x - a.x) * sx + (p.y - a.y) * sy) / ss : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * sx), p.y - (a.y + t * sy));
}

} // namespace

TrackLine TrackLine::make(std::vector<MapPoint> points, std::vector<std::optional<GPXDate>> timestamps)
{
    TrackLine line;
    // The bounds must be gathered before the points are moved away below.
    for (const MapPoint& point : points)
        line.bounds = line.bounds.united({point, {0, 0}});
    line.points = std::move(points);
    line.timestamps = std::move(timestamps);
    return line;
}

namespace TrackPicking {

NearestTrackPoint nearestPoint(const TrackLine& line, const MapPoint& p)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const std::vector<MapPoint>& v = line.points;
    if (v.size() < 2)
        return {std::nullopt, infinity, std::nullopt};
    const bool timed = line.timestamps.size() == v.size();
    std::optional<MapPoint> best;
    double bestDistance = infinity;
    std::optional<GPXDate> t1, t2;
    MapPoint bestA, bestB;
    for (std::size_t i = 0; i + 1 < v.size(); ++i) {
        const MapPoint& a = v[i];
        const MapPoint& b = v[i + 1];
        const double sx = b.x - a.x;
        const double sy = b.y - a.y;
        // A repeated vertex has no direction, and t would be 0 / 0.
        if (sx == 0 && sy == 0)
            continue;
        const double t = ((p.x - a.x) * sx + (p.y - a.y) * sy) / (sx * sx + sy * sy);
        const std::optional<GPXDate> ta = timed ? line.timestamps[i] : std::nullopt;
        const std::optional<GPXDate> tb = timed ? line.timestamps[i + 1] : std::nullopt;
        MapPoint n;
        std::optional<GPXDate> n1, n2;
        // Beyond an end only that vertex's time is kept, in one of the two slots, so nothing is
        // interpolated later.
        if (t < 0) {
            n = a;
            n2 = ta;
        } else if (t > 1) {
            n = b;
            n1 = tb;
        } else {
            n = {a.x + t * sx, a.y + t * sy};
            n1 = ta;
            n2 = tb;
        }
        const double d = std::abs(metersBetween(n, p));
        if (d < bestDistance) {
            best = n;
            bestDistance = d;
            t1 = n1;
            t2 = n2;
            bestA = a;
            bestB = b;
        }
    }
    if (!best)
        return {std::nullopt, infinity, std::nullopt};
    std::optional<GPXDate> date;
    // With one time missing the other is taken as it is; with both missing the date stays empty.
    if (!t1) {
        date = t2;
    } else if (!t2) {
        date = t1;
    } else {
        const double d1 = metersBetween(bestA, *best);
        const double d2 = metersBetween(*best, bestB);
        // Times 100 and 160 with 10 m before and 30 m after the point give 100 + 60 * 10 / 40 =
        // 115. The test avoids dividing by zero.
        date = d1 + d2 > 0 ? *t1 + (*t2 - *t1) * d1 / (d1 + d2) : *t1;
    }
    return {best, bestDistance, date};
}

double distanceToLine(std::span<const MapPoint> points, const MapPoint& p)
{
    double best = std::numeric_limits<double>::infinity();
    // The last vertex is paired with itself, so a line of one vertex still has a distance; no
    // vertices give infinity.
    for (std::size_t i = 0; i < points.size(); ++i)
        best = std::min(best, segmentDistance(p, points[i], points[i + 1 < points.size() ? i + 1 : i]));
    return best;
}

std::optional<Pick> pick(std::span<const TrackLine* const> lines, const MapPoint& p, const MapRect& visibleRect,
                         const MapRect& hitRect, double halfWidth)
{
    double bestDistance = std::numeric_limits<double>::infinity();
    std::optional<Pick> best;
    std::optional<GPXDate> bestDate;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const TrackLine& line = *lines[i];
        // The drawn line is as wide as the hit tolerance: its bounds grow by it before meeting the hit rectangle.
        if (line.points.empty() || !intersects(line.bounds, visibleRect)
            || !intersects(line.bounds.insetBy(-halfWidth, -halfWidth), hitRect))
            continue;
        if (distanceToLine(line.points, p) > halfWidth)
            continue;
        const NearestTrackPoint nearest = nearestPoint(line, p);
        // A line of one vertex can pass the hit test yet has no nearest point, so it is passed
        // over here.
        if (nearest.point && nearest.meters < bestDistance) {
            bestDistance = nearest.meters;
            best = Pick{i, *nearest.point, 0};
            bestDate = nearest.date;
        }
    }
    // The date belongs to the nearest line; if that has none, a farther line with times does not
    // step in.
    if (!best || !bestDate)
        return std::nullopt;
    best->date = *bestDate;
    return best;
}

} // namespace TrackPicking
