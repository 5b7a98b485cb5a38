#pragma once

#include "geotagging/GPXSegment.h"

#include <QString>

#include <optional>
#include <vector>

// One track, a plain value; a loaded log is an ordered list of them with its value set.
struct GPXTrack {
    std::vector<GPXSegment> segments;
    std::optional<QString> name;
    std::optional<GPXDate> beginDate;  // earliest begin among the segments
    std::optional<GPXDate> endDate;    // latest end among the segments

    bool isDated() const { return beginDate && endDate; }
};
