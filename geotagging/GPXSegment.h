#pragma once

#include "geotagging/GPXPoint.h"

#include <optional>
#include <vector>

// One track segment, a plain value.
struct GPXSegment {
    std::vector<GPXPoint> points;
    std::optional<GPXDate> beginDate;  // earliest timestamp among the points
    std::optional<GPXDate> endDate;    // latest timestamp among the points
    bool hasPointsWithTimestamp = false;
    bool hasPointsWithoutTimestamp = false;

    bool isDated() const { return beginDate && endDate; }
};
