#pragma once

#include "geotagging/GPXPoint.h"
#include "geotagging/GPXTrack.h"
#include "geotagging/GPXValueKey.h"

#include <optional>
#include <vector>

// Finds where the photographer was at `date` in a loaded track log: a fix of the log, or a point interpolated
// between two fixes less than four minutes apart. A pure function, callable from any thread.
class TrackPointMatcher {
public:
    static std::optional<GPXPoint> matchTrackPoint(GPXDate date, const std::vector<GPXTrack>& tracks,
                                                   const GPXValueKeySet& trackValueKeyPaths);

    static constexpr double windowSeconds = 5 * 60;      // a recording this close still counts
    static constexpr double gapSeconds = 30 * 60;        // recordings closer than this are joined
    static constexpr double interpolationSeconds = 240;  // fixes closer than this are interpolated
};
