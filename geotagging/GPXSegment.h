#pragma once

#include "geotagging/GPXPoint.h"
#include "geotagging/LargeBlockAllocator.h"

#include <optional>
#include <vector>

// The points of a segment: an array that may hold millions.
using GPXPoints = std::vector<GPXPoint, LargeBlockAllocator<GPXPoint>>;

// One track segment, a plain value.
struct GPXSegment {
    GPXPoints points;
    std::optional<GPXDate> beginDate;  // earliest timestamp among the points
    std::optional<GPXDate> endDate;    // latest timestamp among the points
    bool hasPointsWithTimestamp = false;
    bool hasPointsWithoutTimestamp = false;

    bool isDated() const { return beginDate && endDate; }
};
