#pragma once

#include "geotagging/GPXPoint.h"
#include "geotagging/LargeBlockAllocator.h"

#include <optional>
#include <span>
#include <vector>

// The points of a segment: an array that may hold millions.
using GPXPoints = std::vector<GPXPoint, LargeBlockAllocator<GPXPoint>>;
// Their times, one word each.
using GPXTimes = std::vector<GPXDate, LargeBlockAllocator<GPXDate>>;

// One track segment, a plain value.
struct GPXSegment {
    GPXPoints points;
    // The points' times in order (NaN for a point without one), filled by the reader: finding a moment in a long
    // log then reads a few lines of this compact array instead of a scattered line per point looked at. Code that
    // builds or changes `points` itself may leave it empty; it is used only while it matches them in size.
    GPXTimes times;
    std::optional<GPXDate> beginDate;  // earliest timestamp among the points
    std::optional<GPXDate> endDate;    // latest timestamp among the points
    bool hasPointsWithTimestamp = false;
    bool hasPointsWithoutTimestamp = false;

    bool isDated() const { return beginDate && endDate; }
    std::span<const GPXDate> pointTimes() const
    {
        return times.size() == points.size() ? std::span<const GPXDate>(times) : std::span<const GPXDate>();
    }
};
