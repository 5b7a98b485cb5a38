/*
 * Derives a segment's date range and timestamp flags from its points, and a track's range from its
 * segments, so that tests need not set them by hand.
 */
#pragma once

#include "geotagging/GPXTrack.h"

#include <algorithm>
#include <cmath>
#include <vector>

// Segments and tracks built in code with the dates and flags a reader would give them.
inline GPXSegment segmentOf(const std::vector<GPXPoint>& points)
{
    GPXSegment result;
    for (const GPXPoint& point : points) {
        if (const auto t = point.timestamp()) {
            result.beginDate = result.beginDate ? std::min(*result.beginDate, *t) : *t;
            result.endDate = result.endDate ? std::max(*result.endDate, *t) : *t;
            result.hasPointsWithTimestamp = true;
        } else {
            result.hasPointsWithoutTimestamp = true;
        }
        // Keeps times parallel to points: a point without a timestamp gets a NaN, not a gap.
        result.times.push_back(point.timestamp().value_or(std::nan("")));
    }
    result.points.assign(points.begin(), points.end());
    return result;
}

inline GPXTrack trackOf(const QString& name, std::vector<GPXSegment> segments)
{
    GPXTrack result;
    result.name = name;
    for (const GPXSegment& s : segments) {
        // An undated segment has no dates to dereference and must not touch the range.
        if (!s.isDated())
            continue;
        result.beginDate = result.beginDate ? std::min(*result.beginDate, *s.beginDate) : *s.beginDate;
        result.endDate = result.endDate ? std::max(*result.endDate, *s.endDate) : *s.endDate;
    }
    // Moved only now, since the loop still reads the segments.
    result.segments = std::move(segments);
    return result;
}
