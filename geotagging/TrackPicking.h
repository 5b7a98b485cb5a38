#pragma once

#include "geotagging/GPXPoint.h"
#include "platform/maps/MapGeometry.h"

#include <optional>
#include <span>
#include <vector>

// A drawn track segment as the picking reasons about it: its vertices in map points and one optional time per
// vertex (a list of another length means the line has no times).
struct TrackLine {
    std::vector<MapPoint> points;
    std::vector<std::optional<GPXDate>> timestamps;
    MapRect bounds = MapRect::null();

    static TrackLine make(std::vector<MapPoint> points, std::vector<std::optional<GPXDate>> timestamps);
};

struct NearestTrackPoint {
    std::optional<MapPoint> point;
    double meters = 0;
    std::optional<GPXDate> date;
};

namespace TrackPicking {

// The point of the line nearest to `p`, its distance in metres and the time the track was there: interpolated by
// metres between the two vertices around it, a vertex's own time beyond the line's ends.
NearestTrackPoint nearestPoint(const TrackLine& line, const MapPoint& p);

// Where a click at `p` picks a track: among the lines whose bounds meet the visible rectangle and the hit rectangle
// and whose drawn line (`halfWidth` map points either side, round caps and joins) covers `p`, the nearest point
// of the nearest line, the earlier line on a tie. None when no line is hit or the hit line has no time there.
struct Pick {
    std::size_t lineIndex = 0;
    MapPoint point;
    GPXDate date = 0;
};
std::optional<Pick> pick(std::span<const TrackLine* const> lines, const MapPoint& p, const MapRect& visibleRect,
                         const MapRect& hitRect, double halfWidth);

// Distance in map points from `p` to the line drawn through the vertices.
double distanceToLine(std::span<const MapPoint> points, const MapPoint& p);

} // namespace TrackPicking
